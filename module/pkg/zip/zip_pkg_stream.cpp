/*
 * Attaches an entry's stream buffer to an iostream, and takes the stream off its file's list on
 * close whether or not the close succeeds.
 */
#include "pkg/zip/zip_pkg_stream.h"

#include "pkg/zip/zip_package.h"
#include "pkg/zip/zip_pkg_file.h"

namespace pkg::zip {

ZipPkgStream::ZipPkgStream(FilePtr handle, ZipPkgFile* file, OpenMode mode, bool raw)
    : handle_(std::move(handle)), buf_(file, mode, raw) {
    init(&buf_);
    // This has to follow init, which resets the exception mask.
    exceptions(std::ios_base::badbit);
}

ZipPkgStream::~ZipPkgStream() {
    try {
        Close();
    } catch (const std::exception& e) {
        ZipPackage* package = buf_.File()->Package();
        if (package && buf_.IsWriting()) package->NoteWriteFailure(e.what());
    } catch (...) {
    }
}

void ZipPkgStream::Close() {
    if (!buf_.IsOpen()) return;
    try {
        buf_.Close();
    } catch (...) {
        // The file keeps a plain pointer to this stream, so it must go even when the close fails.
        buf_.File()->RemoveStream(this);
        throw;
    }
    buf_.File()->RemoveStream(this);
}

}  // namespace pkg::zip
