// The stream buffer of one entry stream. Reading keeps a 4-byte put-back
// area and a 6-byte get area, and bulk reads go straight into the caller's
// buffer. A read of a whole entry (not raw) checks the CRC-32 and the size
// recorded for it at its end; raw streams deliver the compressed bytes
// unchecked. Writing has no put area: every write goes to ZipIO.
#pragma once

#include <streambuf>
#include <string>

#include "pkg/package.h"
#include "pkg/zip/zip_io.h"

namespace pkg::zip {

class ZipPkgFile;
class ZipPackage;

class ZipPkgStreamBuf : public std::streambuf {
public:
    ZipPkgStreamBuf(ZipPkgFile* file, OpenMode mode, bool raw);

    // Archive data [start, end); `check` compares what was read, at its
    // end, with the record's size and CRC-32.
    void OpenReadArchive(const FSFilePtr& archive, uint64_t start, uint64_t end, bool inflate, uint64_t size,
                         bool check, uint32_t crc);
    void OpenReadPlain(const FSFilePtr& file, uint64_t size);
    void OpenWriteTemp(const FSFilePtr& temp);
    // Into the write target after the entry's local header at header_offset.
    void OpenWriteDirect(const FSFilePtr& target, uint64_t header_offset, uint64_t data_start, bool deflate);
    // Finishes the data; a write stream fixes the entry's records.
    void Close();
    bool IsOpen() const { return open_; }
    bool IsWriting() const { return writing_; }
    ZipPkgFile* File() const { return file_; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    int sync() override { return 0; }

private:
    void RequireOpen() const;
    size_t ReadSource(char* s, size_t n);
    void Verify();
    void WriteBytes(const char* s, size_t n);
    void WriteHeader();
    void CloseDirect();
    void MakeSeekable();
    uint64_t Position() const;
    void ResetGetArea() { setg(area_ + kPutBack, area_ + kPutBack, area_ + kPutBack); }

    static constexpr size_t kPutBack = 4;
    static constexpr size_t kGet = 6;

    ZipPkgFile* file_;
    bool raw_;
    bool writing_;
    bool open_ = false;
    bool direct_ = false;
    bool header_written_ = false;
    bool seekable_ = false;
    char area_[kPutBack + kGet];
    uint64_t pos_ = 0;
    uint64_t size_ = 0;
    uint64_t header_offset_ = 0;
    ZipIO io_;

    bool check_ = false;
    bool verified_ = false;
    uint64_t delivered_ = 0;
    uint32_t expected_crc_ = 0;
    uint32_t crc_ = 0;
};

}  // namespace pkg::zip
