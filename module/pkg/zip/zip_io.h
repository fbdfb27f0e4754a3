// The data of one entry stream in its file: a range [start, end) of the
// archive, the write target or a temporary file, read or written plainly
// or through raw deflate (RFC 1951, no zlib header).
#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

#include "pkg/pkg_fs.h"

namespace pkg::zip {

class ZipIO {
public:
    ZipIO() = default;
    ZipIO(const ZipIO&) = delete;
    ZipIO& operator=(const ZipIO&) = delete;
    ~ZipIO();

    void OpenRead(const FSFilePtr& file, uint64_t start, uint64_t end, bool inflate);
    void OpenWrite(const FSFilePtr& file, uint64_t start, bool deflate);

    // Up to n bytes; 0 at the end of the data. A deflate stream that breaks
    // off or is corrupt raises "Zip inflate exception: " + zlib's status.
    size_t Read(char* out, size_t n);
    // After the last expected byte: whether the deflate stream ends there
    // (false: it would deliver more).
    bool EndsHere();
    void Write(const char* in, size_t n);
    // Writes what deflate still holds.
    void FinishDeflate();
    // Ends the zlib state; raises with zlib's message when that fails.
    void End();

    void SetCurrent(uint64_t offset) { current_ = offset; }
    uint64_t Start() const { return start_; }
    uint64_t Current() const { return current_; }
    uint64_t EndOffset() const { return end_; }
    bool Inflating() const { return inflate_; }
    bool Deflating() const { return deflate_; }
    const FSFilePtr& File() const { return file_; }

private:
    void SeekToCurrent();
    void Fill();
    void WriteOut(size_t produced);
    [[noreturn]] void ThrowInflate() const;

    FSFilePtr file_;
    bool inflate_ = false;
    bool deflate_ = false;
    bool zlib_active_ = false;
    bool took_input_ = false;
    bool finished_ = false;
    int status_ = Z_OK;
    uint64_t start_ = 0;
    uint64_t current_ = 0;
    uint64_t end_ = 0;
    z_stream z_{};
    std::vector<unsigned char> buffer_;
};

}  // namespace pkg::zip
