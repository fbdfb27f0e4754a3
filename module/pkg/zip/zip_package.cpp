/*
 * Keeps the entries of one zip archive in a map by UTF-16 key and handles opening, lookup, change
 * tracking and closing. Open or OpenOn loads the central directory, and an entry object is made
 * when a path or record first asks for it. Changes are noted in one of two ways, depending on
 * whether a write pass is running. DoClose ends the streams before the file they work on, and the
 * destructor runs it before it detaches the entries.
 */
#include "pkg/zip/zip_package.h"

#include <algorithm>

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/package_path.h"
#include "pkg/sp_ref_type.h"
#include "pkg/zip/central_dir_reader.h"
#include "pkg/zip/zip_entry_iterator.h"
#include "pkg/zip/zip_pkg_directory.h"
#include "pkg/zip/zip_pkg_file.h"
#include "pkg/zip/zip_pkg_stream.h"

namespace pkg::zip {

namespace {

// Answers null for an empty pointer or a directory, which lets the closing loops skip whatever has
// no streams or temporary file.
ZipPkgFile* AsZipFile(const ZipEntryPtr& e) {
    return e && e->GetKind() == kEntryFile ? static_cast<ZipPkgFile*>(e.get()) : nullptr;
}

}  // namespace

ZipPackage::ZipPackage(FSFileNamePtr name, IPkgFileSystem* fs) : BasePackage(std::move(name), fs) {}

ZipPackage::~ZipPackage() {
    try {
        // A failure is swallowed here because a destructor must not raise; a caller who wants to
        // hear of it calls DoClose first.
        DoClose();
    } catch (...) {
    }
    root_.reset();
    // Callers may still hold entries after the package is gone, so the link back is cut before the
    // map releases them.
    for (auto& [key, entry] : entries_) entry->DetachFromPackage();
    changed_outside_.clear();
    changed_during_.clear();
    entries_.clear();
}

void ZipPackage::Open(OpenMode mode) {
    if (file_) throw PackageException("Package already open");
    mode_ = mode;
    fs_->OpenFile(file_, file_name_, mode);
    Load();
}

void ZipPackage::OpenOn(const FSFilePtr& file) {
    if (file_) throw PackageException("Package already open");
    mode_ = file->GetMode();
    file_ = file;
    Load();
}

void ZipPackage::Load() {
    using std::ios_base;
    // Only a mode that reads without truncating has an archive to load. Plain out, or in with out
    // and trunc, starts from an empty directory instead.
    if ((mode_ & ios_base::in) && !(mode_ & ios_base::trunc)) {
        file_->Seek(0, kSeekStart);
        if (!StartsWithLocalHeader(*file_)) throw PackageException("Not a Zip file");
        read_cd_ = ReadCentralDirectory(*file_);
    } else {
        read_cd_ = std::make_unique<CentralDirState>(true);
    }
    // An archive need not hold a record for its root, so the lookup does not insist on one.
    root_ = GetDirectory(u"/", false);
}

void ZipPackage::DoClose() {
    // Streams first: a stream writing into the target still needs it.
    std::string failure;
    for (auto& [key, entry] : entries_) {
        if (ZipPkgFile* file = AsZipFile(entry)) {
            // Errors come back as text, so one failing stream does not keep the others or the file
            // from being closed; the first text is raised at the very end.
            const std::string text = file->CloseStreams();
            if (failure.empty()) failure = text;
        }
    }
    read_cd_.reset();
    if (file_) {
        try {
            file_->Close();
        } catch (const std::exception& e) {
            if (failure.empty()) failure = e.what();
        }
        // Reset even when Close raised: IsOpen then answers false, and a second DoClose, such as
        // the destructor's, does not close the file again.
        file_.reset();
    }
    DiscardSiblingTarget();
    writing_ = busy_ = false;
    for (auto& [key, entry] : entries_)
        if (ZipPkgFile* file = AsZipFile(entry)) file->DropTempFile();
    if (!failure.empty()) throw PackageException(failure);
}

ZipEntryPtr ZipPackage::FindEntry(const std::u16string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? ZipEntryPtr() : it->second;
}

ZipEntryPtr ZipPackage::AddEntry(ZipPkgEntry* entry) {
    ZipEntryPtr held = SPRefType<ZipPkgEntry>::Adopt(entry);  // the map holds the first reference
    // emplace leaves an existing entry under the same key in place, so callers must have looked
    // the key up first.
    entries_.emplace(entry->GetName(), held);
    return held;
}

// The record's name as it stands, unnormalised: the entry is the record's
// even when the name would not survive NormalizePath.
ZipEntryPtr ZipPackage::EntryForRecord(const CentralDirEntryPtr& record) {
    const std::u16string key = CharConv::FromUtf8(record->name);
    if (ZipEntryPtr found = FindEntry(key)) return found;
    // The trailing separator alone tells the kinds apart: "docs/" becomes a directory, "docs" a
    // file. An empty name goes on to ZipPkgFile, whose key check raises.
    const bool directory = !key.empty() && key.back() == kPathSeparator;
    if (directory) return AddEntry(new ZipPkgDirectory(this, key, false, record));
    return AddEntry(new ZipPkgFile(this, key, false, record));
}

int ZipPackage::GetEntryKind(const std::u16string& path) {
    const std::u16string key = NormalizePath(path);
    // An entry object outranks the central directory, so a removed entry is reported as missing
    // although the archive still lists it. Without an object the directory is asked directly and
    // no entry is made.
    if (ZipEntryPtr e = FindEntry(key)) return e->IsRemoved() ? kEntryNone : e->GetKind();
    if (!read_cd_) return kEntryNone;
    if (!read_cd_->Find(CharConv::ToUtf8(key))) return kEntryNone;
    return key.back() == kPathSeparator ? kEntryDirectory : kEntryFile;
}

FilePtr ZipPackage::GetFile(const std::u16string& path, bool must_exist) {
    const std::u16string key = NormalizePath(path);
    if (ZipEntryPtr e = FindEntry(key)) {
        if (e->GetKind() != kEntryFile) throw PackageException("not a file");
        return SPRefType<IPkgFile>::Make(static_cast<ZipPkgFile*>(e.get()));
    }
    // With must_exist the constructor raises before the entry reaches the map, so a failed lookup
    // leaves nothing behind. A file without a record counts as changed from the start.
    ZipPkgFile* file = new ZipPkgFile(this, key, must_exist);
    AddEntry(file);
    if (!file->Record()) MarkChanged(file, true);
    return SPRefType<IPkgFile>::Make(file);
}

DirectoryPtr ZipPackage::GetDirectory(const std::u16string& path, bool must_exist) {
    std::u16string p = path;
    // The missing separator is added, so "docs" and "docs/" lead to the same entry and an empty
    // path to the root.
    if (p.empty() || p.back() != kPathSeparator) p += kPathSeparator;
    const std::u16string key = NormalizePath(p);
    if (ZipEntryPtr e = FindEntry(key)) {
        if (e->GetKind() != kEntryDirectory) throw PackageException("not a directory");
        return SPRefType<IPkgDirectory>::Make(static_cast<ZipPkgDirectory*>(e.get()));
    }
    // Unlike a new file, a new directory is not marked changed; it stays absent until Create is
    // called on it.
    ZipPkgDirectory* directory = new ZipPkgDirectory(this, key, must_exist);
    AddEntry(directory);
    return SPRefType<IPkgDirectory>::Make(directory);
}

// The entry must already be in entries_, because the lists store the shared pointer found under
// its name. During a pass each entry is queued once, guarded by its flag. Outside a pass only new
// entries are listed; one the archive already holds just gets its flag and sets modified_.
void ZipPackage::MarkChanged(ZipPkgEntry* entry, bool is_new) {
    if (writing_) {
        if (entry->IsChangedDuring()) return;
        entry->SetChangedDuring(true);
        changed_during_.push_back(FindEntry(entry->GetName()));
        return;
    }
    modified_ = true;
    // Read before the flag is set, otherwise a new entry would look listed already and never get
    // onto the list.
    const bool listed = entry->IsChangedOutside();
    entry->MarkChangedOutside();
    if (is_new && !listed) changed_outside_.push_back(FindEntry(entry->GetName()));
}

void ZipPackage::LeaveDuringList(ZipPkgEntry* entry) {
    entry->SetChangedDuring(false);
    changed_during_.erase(std::remove_if(changed_during_.begin(), changed_during_.end(),
                                         [entry](const ZipEntryPtr& e) { return e.get() == entry; }),
                          changed_during_.end());
}

void ZipPackage::NoteWriteFailure(const std::string& what) {
    // The first failure wins. An empty text is replaced because an empty write_failure_ means that
    // nothing failed.
    if (write_failure_.empty()) write_failure_ = what.empty() ? "unknown failure" : what;
}

void ZipPackage::WriteMimeType(const std::u16string& content) {
    IteratorPtr it;
    CreateIterator(it, DirectoryPtr(), u"");
    FilePtr file;
    // An empty package gets the entry made; otherwise it must already be the first one, and
    // anything else in that place raises. Readers of formats with a mimetype entry commonly expect
    // it first and uncompressed, so that the type can be found near the start of the file.
    if (!it->IsValid()) {
        file = GetFile(u"mimetype", false);
    } else {
        EntryPtr first = it->Current();
        if (first->GetName() != u"mimetype") throw PackageException("illegal state");
        file = first->AsFile();
    }
    file->SetMethod(kStored);
    StreamPtr stream;
    file->OpenStream(stream, std::ios_base::out, false);
    *stream << CharConv::ToUtf8(content) << '\n';
    stream->flush();
    stream->Close();
}

std::u16string ZipPackage::ReadMimeType() {
    if (GetEntryKind(u"mimetype") != kEntryFile) return {};
    StreamPtr stream;
    GetFile(u"mimetype", true)->OpenStream(stream, std::ios_base::in, false);
    // Extraction stops at white space, which drops the newline that WriteMimeType appends.
    std::string word;
    *stream >> word;
    return CharConv::FromUtf8(word);
}

IteratorPtr& ZipPackage::CreateIterator(IteratorPtr& out, const DirectoryPtr& directory,
                                        const std::u16string& pattern) {
    // shared_from_this needs the package to be owned by a boost::shared_ptr, as the factory
    // arranges.
    out.reset(new ZipPkgEntryIteratorImpl(shared_from_this(), directory));
    if (!pattern.empty()) throw PackageException("unimplemented");
    return out;
}

}  // namespace pkg::zip
