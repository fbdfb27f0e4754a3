/*
 * Walks the records and then the pending entries with one index, looking ahead so that current_
 * holds the next match or is null at the end. Each candidate passes through Match, which yields
 * the entry, its subdirectory or nothing.
 */
#include "pkg/zip/zip_entry_iterator.h"

#include "pkg/package_path.h"
#include "pkg/sp_ref_type.h"
#include "pkg/zip/zip_package.h"
#include "pkg/zip/zip_pkg_entry.h"

namespace pkg::zip {

ZipPkgEntryIteratorImpl::ZipPkgEntryIteratorImpl(boost::shared_ptr<ZipPackage> package, DirectoryPtr directory)
    : package_(std::move(package)), directory_(std::move(directory)) {
    Advance();
}

void ZipPkgEntryIteratorImpl::Next() {
    // Advance runs only while current_ is null, so without the reset the iterator would stand
    // still.
    current_.reset();
    Advance();
}

void ZipPkgEntryIteratorImpl::Advance() {
    while (!current_) {
        ZipEntryPtr entry;
        if (!in_list_) {
            // The records are asked for again at each step; only the index is kept between calls.
            const CentralDirState* cd = package_->ReadDirectory();
            if (!cd || position_ >= cd->records.size()) {
                in_list_ = true;
                position_ = 0;
                continue;
            }
            entry = package_->EntryForRecord(cd->records[position_++]);
        } else {
            const auto& list = package_->ChangedOutside();
            if (position_ >= list.size()) return;
            entry = list[position_++];
        }
        if (!entry->IsRemoved()) current_ = Match(entry.get());
    }
}

EntryPtr ZipPkgEntryIteratorImpl::Match(IPkgEntry* entry) {
    const std::u16string name = entry->GetName();
    if (!directory_) return SPRefType<IPkgEntry>::Make(entry);

    const std::u16string dir = directory_->GetName();
    const bool root = dir == u"/";
    size_t from = 0;
    if (!root) {
        // The size test also leaves out the directory's own entry.
        if (name.size() <= dir.size() || name.compare(0, dir.size(), dir) != 0) return {};
        from = dir.size() + 1;
    }
    const size_t slash = name.find(kPathSeparator, from);
    if (slash == std::u16string::npos) return SPRefType<IPkgEntry>::Make(entry);

    const std::u16string sub = name.substr(0, slash + 1);
    // Over "a/", both "a/b/c.xml" and "a/b/d.xml" cut to "a/b/"; the second insert fails and is
    // skipped.
    if (!reported_.insert(sub).second) return {};
    // must_exist is false because an archive can hold "a/b/c.xml" with no record for "a/b/".
    DirectoryPtr subdirectory = package_->GetDirectory(sub, false);
    // Names with ".." or a leading "/" can lead back up; a directory is
    // never reported inside itself or its parents, so walks end.
    const std::u16string key = subdirectory->GetName();
    if (key == u"/" || (!root && (key.size() <= dir.size() || key.compare(0, dir.size(), dir) != 0))) return {};
    return SPRefType<IPkgEntry>::Make(subdirectory.get());
}

}  // namespace pkg::zip
