// A zip archive as a package. It reads from its archive file through the
// central directory read at opening; a write pass writes a whole new
// archive into a write target: an attached file, or, to update the archive
// itself, a new file beside it that replaces it once completely written.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "pkg/base_package.h"
#include "pkg/zip/zip_records.h"

namespace pkg::zip {

class ZipPkgEntry;
class ZipPkgFile;
using ZipEntryPtr = boost::shared_ptr<ZipPkgEntry>;

class ZipPackage : public pkg::BasePackage, public boost::enable_shared_from_this<ZipPackage> {
public:
    ZipPackage(FSFileNamePtr name, IPkgFileSystem* fs);
    ~ZipPackage() override;

    // Opens the archive file with the mode and loads it.
    void Open(OpenMode mode);
    // Loads from a file that is already open.
    void OpenOn(const FSFilePtr& file);

    void DoClose() override;
    int GetEntryKind(const std::u16string& path) override;
    FilePtr GetFile(const std::u16string& path, bool must_exist) override;
    DirectoryPtr GetDirectory(const std::u16string& path, bool must_exist) override;
    DirectoryPtr GetRootDirectory() override { return root_; }
    void WriteMimeType(const std::u16string& content) override;
    std::u16string ReadMimeType() override;
    void AttachTarget(const FSFileNamePtr& name, OpenMode mode) override;
    void BeginWrite() override;
    void FinishWrite() override;
    void CancelWrite() override;
    IteratorPtr& CreateIterator(IteratorPtr& out, const DirectoryPtr& directory,
                                const std::u16string& pattern) override;

    // Used by entries, streams and the iterator.
    bool IsOpen() const { return file_ != nullptr; }
    IPkgFileSystem& FileSystem() const { return *fs_; }
    const CentralDirState* ReadDirectory() const { return read_cd_.get(); }
    CentralDirState& WriteDirectory() { return *write_cd_; }
    bool Writing() const { return writing_; }
    bool Busy() const { return busy_; }
    void SetBusy(bool on) { busy_ = on; }
    void SetWritten() { written_ = true; }
    IPkgFSFile& Target();
    const FSFilePtr& TargetFile() const { return target_; }
    bool TargetUnseekable() const { return target_unseekable_; }
    void SetTargetUnseekable() { target_unseekable_ = true; }
    // Marks an entry changed: `is_new` for entries the archive lacks.
    void MarkChanged(ZipPkgEntry* entry, bool is_new);
    void LeaveDuringList(ZipPkgEntry* entry);
    // A failure that could not be raised where it happened (a stream's
    // close in a destructor): the pass that is running can no longer
    // succeed, and FinishWrite says so.
    void NoteWriteFailure(const std::string& what);
    // The entry of a central-directory record, made on first use.
    ZipEntryPtr EntryForRecord(const CentralDirEntryPtr& record);
    const std::vector<ZipEntryPtr>& ChangedOutside() const { return changed_outside_; }

private:
    void Load();
    ZipEntryPtr FindEntry(const std::u16string& key) const;
    ZipEntryPtr AddEntry(ZipPkgEntry* entry);
    void WriteEndRecords(uint64_t cd_offset, uint64_t cd_size);
    void CompletePass();
    void DiscardSiblingTarget();

    std::unique_ptr<CentralDirState> read_cd_;
    DirectoryPtr root_;
    bool writing_ = false;
    bool target_attached_ = false;
    bool busy_ = false;
    bool written_ = false;
    bool target_unseekable_ = false;
    bool in_place_ = false;  // the target is a new file that will replace the archive
    std::string write_failure_;
    // Ordered by UTF-16 code units, as the keys compare.
    std::map<std::u16string, ZipEntryPtr> entries_;
    std::vector<ZipEntryPtr> changed_outside_;
    std::vector<ZipEntryPtr> changed_during_;
    FSFilePtr target_;
    FSFileNamePtr final_name_;  // what a target written beside it replaces
    std::unique_ptr<CentralDirState> write_cd_;
};

}  // namespace pkg::zip
