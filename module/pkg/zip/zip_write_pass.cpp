// Write passes of a zip package. A pass writes a whole archive into its
// target: unchanged entries are copied as their compressed bytes, changed
// and new ones are written anew, then the central directory and the end
// records (APPNOTE 4.3.12 to 4.3.16) follow.
//
// The target is a new file beside the final one, which it replaces by a
// rename only once completely written and flushed: neither the archive
// being updated nor an existing file at the target's name is touched
// before its replacement is safe. Only an archive that has no data yet (a
// package made for writing) is written in place.
#include <vector>

#include "pkg/package_exception.h"
#include "pkg/zip/zip_package.h"
#include "pkg/zip/zip_pkg_entry.h"

namespace pkg::zip {

namespace {

constexpr uint16_t kMadeByZip64 = kVersionZip64;  // host 0: MS-DOS attributes

}  // namespace

IPkgFSFile& ZipPackage::Target() {
    if (!target_) throw PackageException("no write pass is running");
    return *target_;
}

void ZipPackage::AttachTarget(const FSFileNamePtr& name, OpenMode mode) {
    if (!IsOpen()) throw PackageException("Package is closed");
    if (writing_) throw PackageException("a write pass is already running");
    fs_->CreateSiblingFile(target_, name);
    final_name_ = name;
    in_place_ = fs_->SameFile(name, file_name_);
    write_mode_ = mode;
    target_attached_ = true;
    target_unseekable_ = false;
    BeginWrite();
}

void ZipPackage::BeginWrite() {
    using std::ios_base;
    if (!IsOpen()) throw PackageException("Package is closed");
    if (writing_) throw PackageException("a write pass is already running");
    if (!target_attached_) {
        const bool has_data = !read_cd_->records.empty() || ((mode_ & ios_base::in) && !(mode_ & ios_base::trunc));
        write_mode_ = mode_;
        target_unseekable_ = false;
        if (has_data) {
            if (!file_name_)
                throw PackageException("an archive without a file name cannot be updated in place: attach a target");
            fs_->CreateSiblingFile(target_, file_name_);
            final_name_ = file_name_;
            in_place_ = true;
            target_attached_ = true;
        } else {
            target_ = file_;
        }
    }
    write_cd_ = std::make_unique<CentralDirState>(true);
    for (auto& [key, entry] : entries_) entry->DropNewRecords();
    writing_ = true;
    busy_ = written_ = false;

    const bool modified = modified_;
    try {
        // Records are walked by index: making their entries leaves the
        // directory as it is, and a name met twice is written once.
        for (size_t i = 0; i < read_cd_->records.size(); ++i) {
            ZipEntryPtr entry = EntryForRecord(read_cd_->records[i]);
            if (entry->IsRemoved() || entry->NewRecord()) continue;
            entry->Write();
        }
        const std::vector<ZipEntryPtr> added = changed_outside_;
        for (const ZipEntryPtr& entry : added)
            if (!entry->IsRemoved() && !entry->NewRecord()) entry->Write();
    } catch (...) {
        // The pass cannot give a whole archive any more: it ends here.
        writing_ = busy_ = false;
        DiscardSiblingTarget();
        write_failure_.clear();
        throw;
    }
    modified_ = modified;
}

void ZipPackage::FinishWrite() {
    if (!writing_) return;
    try {
        if (busy_) throw PackageException("an entry stream is still writing into the archive");
        const std::vector<ZipEntryPtr> during = changed_during_;
        for (const ZipEntryPtr& entry : during)
            if (!entry->IsRemoved()) entry->Write();
        changed_during_.clear();
        writing_ = false;
        if (!write_failure_.empty()) throw PackageException("the archive could not be written: " + write_failure_);
        CompletePass();
    } catch (...) {
        writing_ = false;
        DiscardSiblingTarget();
        write_failure_.clear();
        throw;
    }
    write_failure_.clear();
}

void ZipPackage::CancelWrite() {
    writing_ = false;
    DiscardSiblingTarget();
    write_failure_.clear();
}

void ZipPackage::WriteEndRecords(uint64_t cd_offset, uint64_t cd_size) {
    IPkgFSFile& t = *target_;
    const uint64_t total = write_cd_->records.size();
    if (total >= kMax16 || cd_size >= kMax32 || cd_offset >= kMax32) {
        const uint64_t zip64_end = uint64_t(t.Tell());
        uint8_t* z = write_cd_->zip64_end.data();
        Put32(z, kZip64EndSignature);
        Put64(z + 4, kZip64EndSize - 12);
        Put16(z + 12, kMadeByZip64);
        Put16(z + 14, kVersionZip64);
        Put32(z + 16, 0);
        Put32(z + 20, 0);
        Put64(z + 24, total);
        Put64(z + 32, total);
        Put64(z + 40, cd_size);
        Put64(z + 48, cd_offset);
        WriteAll(t, z, kZip64EndSize);
        uint8_t* l = write_cd_->locator.data();
        Put32(l, kZip64LocatorSignature);
        Put32(l + 4, 0);
        Put64(l + 8, zip64_end);
        Put32(l + 16, 1);  // the one disk there is
        WriteAll(t, l, kZip64LocatorSize);
    }
    uint8_t* e = write_cd_->end.data();
    Put32(e, kEndSignature);
    Put16(e + 4, 0);
    Put16(e + 6, 0);
    const uint16_t count = total >= kMax16 ? kMax16 : uint16_t(total);
    Put16(e + 8, count);
    Put16(e + 10, count);
    Put32(e + 12, cd_size >= kMax32 ? kMax32 : uint32_t(cd_size));
    Put32(e + 16, cd_offset >= kMax32 ? kMax32 : uint32_t(cd_offset));
    Put16(e + 20, 0);
    WriteAll(t, e, kEndSize);
}

void ZipPackage::CompletePass() {
    using std::ios_base;
    // A removed entry written earlier in this pass stays out of the directory.
    for (auto& [key, entry] : entries_)
        if (entry->IsRemoved() && entry->NewRecord()) write_cd_->Drop(entry->NewRecord());

    IPkgFSFile& t = *target_;
    if (!target_unseekable_) t.Seek(0, kSeekEnd);
    const uint64_t cd_offset = uint64_t(t.Tell());
    for (const CentralDirEntryPtr& record : write_cd_->records) record->Write(t);
    // Measured, so that Zip64 blocks added when the entries closed count.
    const uint64_t cd_size = uint64_t(t.Tell()) - cd_offset;
    write_cd_->total = write_cd_->records.size();
    write_cd_->offset = cd_offset;
    write_cd_->size = cd_size;
    WriteEndRecords(cd_offset, cd_size);
    t.Flush();

    // What was written becomes the archive, open for reading.
    OpenMode reopen = (write_mode_ | ios_base::in) & ~(ios_base::trunc | ios_base::app);
    if (target_attached_) {
        const FSFileNamePtr written = target_->GetFileName();
        target_->Close();
        target_.reset();
        if (in_place_ && file_) {
            file_->Close();
            file_.reset();
        }
        try {
            fs_->ReplaceFile(written, final_name_);
        } catch (...) {
            try {
                fs_->RemoveFile(written);
                if (in_place_) fs_->OpenFile(file_, file_name_, mode_);
            } catch (...) {
            }
            in_place_ = false;
            target_attached_ = false;
            throw;
        }
        file_name_ = final_name_;
        fs_->OpenFile(file_, file_name_, reopen);
    } else if (!(write_mode_ & ios_base::in) && file_name_) {
        target_->Close();
        target_.reset();
        fs_->OpenFile(file_, file_name_, reopen);
    } else {
        file_ = target_;
        reopen = write_mode_;
    }
    mode_ = reopen;
    modified_ = false;
    read_cd_ = std::move(write_cd_);
    read_cd_->RebuildIndex();
    changed_outside_.clear();
    changed_during_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second->IsRemoved()) {
            it->second->ForgetRecords();
            it->second->DetachFromPackage();
            it = entries_.erase(it);
        } else {
            it->second->Commit();
            ++it;
        }
    }
    target_.reset();
    final_name_.reset();
    target_attached_ = false;
    in_place_ = false;
}

void ZipPackage::DiscardSiblingTarget() {
    if (target_attached_ && target_) {
        const FSFileNamePtr name = target_->GetFileName();
        try {
            target_->Close();
        } catch (...) {
        }
        try {
            if (name) fs_->RemoveFile(name);
        } catch (...) {
        }
    }
    target_.reset();
    final_name_.reset();
    target_attached_ = false;
    in_place_ = false;
}

}  // namespace pkg::zip
