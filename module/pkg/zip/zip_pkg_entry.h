// A zip entry: its records as read from the archive and, during a write
// pass, the new ones it is being written with.
#pragma once

#include <memory>

#include "pkg/base_pkg_entry.h"
#include "pkg/zip/zip_records.h"

namespace pkg::zip {

class ZipPackage;

class ZipPkgEntry : public pkg::BasePkgEntry {
public:
    // Writes the entry into the package's write target.
    virtual void Write() = 0;
    // After a pass: the new records become the entry's own.
    virtual void Commit();
    void DropNewRecords();

    const CentralDirEntryPtr& Record() const { return record_; }
    const CentralDirEntryPtr& NewRecord() const { return new_record_; }
    const LocalHeader* Local() const { return local_.get(); }
    LocalHeader* NewLocal() { return new_local_.get(); }
    // Forgets the archive's records (the entry left the package).
    void ForgetRecords();

    // Raises when the package was closed or destroyed.
    ZipPackage& RequirePackage() const;
    ZipPackage* Package() const;

    // Makes the entry's new records and joins the write directory (or
    // takes the place of this entry's earlier record there). Answers the
    // offset where the entry's data will start.
    uint64_t PrepareDirectWrite(bool keep_record, bool allow_descriptor);
    // Sets the final sizes in the new record (Zip64 form when needed).
    void SetNewSizes(uint64_t size, uint64_t compressed);
    // Brings the new local header in line with the new record and writes
    // the data descriptor or patches the header already written.
    void FinishNewLocalHeader();

    void MarkChangedOutside() { changed_outside_ = true; }
    void SetChangedDuring(bool on) { changed_during_ = on; }

protected:
    ZipPkgEntry(ZipPackage* package, std::u16string key, int kind, bool must_exist, CentralDirEntryPtr record);

    std::unique_ptr<LocalHeader> local_;
    std::unique_ptr<LocalHeader> new_local_;
    CentralDirEntryPtr record_;
    CentralDirEntryPtr new_record_;
    uint64_t size_ = 0;
    uint32_t crc_ = 0;
};

}  // namespace pkg::zip
