// A file entry: read and written through entry streams. Data written
// outside a write pass waits in a temporary file; so does the inflated copy
// that seeking in a deflated entry needs.
#pragma once

#include <vector>

#include "pkg/zip/zip_pkg_entry.h"

namespace pkg::zip {

class ZipPkgStream;

class ZipPkgFile final : public ZipPkgEntry, public pkg::IPkgFile {
public:
    ZipPkgFile(ZipPackage* package, std::u16string key, bool must_exist, CentralDirEntryPtr record = {});

    FilePtr AsFile() override;
    DirectoryPtr AsDirectory() override;

    StreamPtr& OpenStream(StreamPtr& out, OpenMode mode, bool raw = false) override;
    uint64_t GetSize() const override;
    uint64_t GetCompressedSize() const override { return GetRecordCompressedSize(); }
    uint64_t GetRecordSize() const override;
    uint64_t GetRecordCompressedSize() const override;
    void SetSize(uint64_t size) override { size_ = size; }
    uint32_t GetCrc() const override;
    void SetCrc(uint32_t crc) override { crc_ = crc; }
    std::u16string ResolveReference(const std::u16string& reference) const override;

    void Write() override;
    void Commit() override;

    // The stream bookkeeping of entry streams.
    void AddStream(ZipPkgStream* stream) { streams_.push_back(stream); }
    void RemoveStream(ZipPkgStream* stream);
    // Closes every open stream; answers the first failure's text, if any.
    std::string CloseStreams();
    void DropTempFile() { temp_.reset(); }
    const FSFilePtr& TempFile() const { return temp_; }
    void SetTempFile(const FSFilePtr& temp) { temp_ = temp; }
    // The entry's data inflated into a temporary file, made once and kept
    // for later streams and seeks.
    FSFilePtr InflatedCopy();
    uint64_t EntrySize() const { return size_; }
    uint32_t EntryCrc() const { return crc_; }

private:
    StreamPtr& OpenRead(StreamPtr& out, bool raw);
    StreamPtr& OpenWrite(StreamPtr& out, bool raw);

    FSFilePtr temp_;
    bool fresh_data_ = false;  // new data went straight into the target
    std::vector<ZipPkgStream*> streams_;
};

}  // namespace pkg::zip
