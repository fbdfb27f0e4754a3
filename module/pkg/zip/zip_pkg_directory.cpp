/*
 * Represents a directory as an entry without data whose key ends in a separator. Of its two flags,
 * absent_ says that the archive has no record and pending_ that Create has not been called yet.
 * Create either writes the entry at once, when a pass runs and no stream occupies the target, or
 * marks it changed; Commit then lets absent_ follow pending_.
 */
#include "pkg/zip/zip_pkg_directory.h"

#include "pkg/package_exception.h"
#include "pkg/package_path.h"
#include "pkg/sp_ref_type.h"
#include "pkg/zip/zip_package.h"

namespace pkg::zip {

namespace {

std::u16string CheckedDirectoryKey(std::u16string key) {
    if (key.empty()) throw PackageException("name is empty");
    if (key.back() != kPathSeparator) throw PackageException("directory must end in \"/\"");
    return key;
}

}  // namespace

ZipPkgDirectory::ZipPkgDirectory(ZipPackage* package, std::u16string key, bool must_exist, CentralDirEntryPtr record)
    : ZipPkgEntry(package, CheckedDirectoryKey(std::move(key)), kEntryDirectory, must_exist, std::move(record)) {
    method_ = kStored;
    absent_ = pending_ = !record_;
}

FilePtr ZipPkgDirectory::AsFile() { throw PackageException("not a file"); }

DirectoryPtr ZipPkgDirectory::AsDirectory() { return SPRefType<IPkgDirectory>::Make(this); }

void ZipPkgDirectory::Create() {
    if (!(absent_ && pending_)) throw PackageException("directory exists");
    ZipPackage& package = RequirePackage();
    pending_ = false;
    if (package.Writing() && !package.Busy())
        Write();
    else
        package.MarkChanged(this, true);
}

void ZipPkgDirectory::Write() {
    ZipPackage& package = RequirePackage();
    PrepareDirectWrite(!absent_, false);
    // The sizes are settled before the local header is built, so the header goes out final and
    // needs no patching later.
    SetNewSizes(0, 0);
    *new_local_ = LocalHeader::FromCentral(*new_record_, false);
    new_local_->Write(package.Target());
    package.SetWritten();
    changed_during_ = false;
}

void ZipPkgDirectory::Commit() {
    ZipPkgEntry::Commit();
    absent_ = pending_;
}

}  // namespace pkg::zip
