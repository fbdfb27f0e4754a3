// An entry stream. It holds a handle to its file, so the file outlives it;
// closing the package closes it. Errors of the stream buffer reach the
// caller as the library's exceptions (badbit is in the exception mask).
#pragma once

#include "pkg/zip/zip_pkg_stream_buf.h"

namespace pkg::zip {

class ZipPkgStream final : public pkg::IPkgStream {
public:
    ZipPkgStream(FilePtr handle, ZipPkgFile* file, OpenMode mode, bool raw);
    // Never throws: a failure of a write stream's close is handed to the
    // package, whose FinishWrite then fails.
    ~ZipPkgStream() override;

    void Close() override;
    IPkgFile* GetFile() const override { return handle_.get(); }
    ZipPkgStreamBuf& Buffer() { return buf_; }

private:
    FilePtr handle_;
    ZipPkgStreamBuf buf_;
};

}  // namespace pkg::zip
