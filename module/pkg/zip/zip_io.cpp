/*
 * Moves the bytes of one entry between a caller and a range of a file, either as they are or
 * through zlib. OpenRead or OpenWrite comes first and fixes the direction and whether zlib takes
 * part; Read and EndsHere then pull data in through Fill, while Write and FinishDeflate push it
 * out through WriteOut. The compressed side passes through one 4096-byte buffer, and current_ is
 * the file offset of the next transfer. A deflating writer has to call FinishDeflate before End,
 * or the tail of the stream stays inside zlib.
 */
#include "pkg/zip/zip_io.h"

#include <algorithm>
#include <limits>
#include <string>

#include "pkg/package_exception.h"
#include "pkg/zlib_alloc.h"

namespace pkg::zip {

namespace {

constexpr size_t kBlock = 4096;
constexpr size_t kMaxCall = size_t(1) << 30;  // one file call moves at most this much

std::string ZlibMessage(const z_stream& z, int status) {
    if (z.msg) return z.msg;
    const char* text = zError(status);
    return text ? text : "zlib error " + std::to_string(status);
}

}  // namespace

ZipIO::~ZipIO() {
    // End clears this flag, so the state is not freed twice; here the result of freeing is
    // ignored, since a destructor must not raise.
    if (!zlib_active_) return;
    if (inflate_)
        inflateEnd(&z_);
    else
        deflateEnd(&z_);
}

void ZipIO::OpenRead(const FSFilePtr& file, uint64_t start, uint64_t end, bool inflate) {
    file_ = file;
    start_ = current_ = start;
    // An end that lies before the start gives an empty range, so that end_ - current_ cannot wrap
    // around.
    end_ = std::max(start, end);
    inflate_ = inflate;
    if (!inflate) return;
    z_ = z_stream{};
    z_.zalloc = &ZlibAlloc::Allocate;
    z_.zfree = &ZlibAlloc::Free;
    // Negative window bits tell zlib to expect neither header nor checksum, so a wrong CRC goes
    // unnoticed at this level.
    const int r = inflateInit2(&z_, -MAX_WBITS);
    if (r != Z_OK) throw PackageException(ZlibMessage(z_, r));
    zlib_active_ = true;
    buffer_.resize(kBlock);
    status_ = Z_OK;
}

void ZipIO::OpenWrite(const FSFilePtr& file, uint64_t start, bool deflate) {
    file_ = file;
    start_ = current_ = end_ = start;
    deflate_ = deflate;
    if (!deflate) return;
    z_ = z_stream{};
    z_.zalloc = &ZlibAlloc::Allocate;
    z_.zfree = &ZlibAlloc::Free;
    const int r = deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    if (r != Z_OK) throw PackageException(ZlibMessage(z_, r));
    zlib_active_ = true;
    buffer_.resize(kBlock);
}

void ZipIO::SeekToCurrent() {
    if (current_ > uint64_t(std::numeric_limits<int64_t>::max()))
        throw PackageIOException("entry data lies beyond any file size");
    // Several streams can share one file and move its position between calls, so it is compared
    // with current_ before each transfer.
    if (file_->Tell() != int64_t(current_)) file_->Seek(int64_t(current_), kSeekStart);
}

[[noreturn]] void ZipIO::ThrowInflate() const {
    std::string text = "Zip inflate exception: " + std::to_string(status_);
    if (z_.msg) text += std::string(" ") + z_.msg;
    throw PackageException(text);
}

void ZipIO::Fill() {
    // New input is fetched only once zlib has used up the old. At the end of the range avail_in
    // stays 0; inflate then reports Z_BUF_ERROR, which the calling loops turn into an exception. A
    // 5000-byte range arrives as 4096 and then 904 bytes.
    if (z_.avail_in != 0 || current_ >= end_) return;
    SeekToCurrent();
    const uint32_t want = uint32_t(std::min<uint64_t>(end_ - current_, kBlock));
    const uint32_t got = file_->Read(buffer_.data(), want);
    current_ += got;
    z_.next_in = buffer_.data();
    z_.avail_in = got;
}

size_t ZipIO::Read(char* out, size_t n) {
    // Capping the request keeps the casts to 32-bit counts below lossless; a larger request is
    // simply answered in part.
    n = std::min(n, kMaxCall);
    if (!inflate_) {
        if (current_ >= end_ || n == 0) return 0;
        n = size_t(std::min<uint64_t>(n, end_ - current_));
        SeekToCurrent();
        const uint32_t got = file_->Read(out, uint32_t(n));
        current_ += got;
        return got;
    }
    z_.next_out = reinterpret_cast<Bytef*>(out);
    z_.avail_out = uInt(n);
    while (z_.avail_out != 0 && status_ != Z_STREAM_END) {
        // The status is judged at the start of the next turn, so an error that arrives together
        // with a full output is raised by the following call.
        if (status_ != Z_OK) ThrowInflate();
        Fill();
        status_ = inflate(&z_, Z_NO_FLUSH);
    }
    return n - z_.avail_out;
}

bool ZipIO::EndsHere() {
    if (!inflate_) return current_ >= end_;
    unsigned char probe;
    // After the last data byte the end mark of the stream may still be unread. Inflating into a
    // single spare byte either reaches that mark or yields a byte, which proves there is more;
    // that byte is used up, so call this only when all expected data has been read.
    while (status_ != Z_STREAM_END) {
        if (status_ != Z_OK) ThrowInflate();
        Fill();
        z_.next_out = &probe;
        z_.avail_out = 1;
        status_ = inflate(&z_, Z_NO_FLUSH);
        if (z_.avail_out == 0) return false;
    }
    return true;
}

void ZipIO::WriteOut(size_t produced) {
    if (!produced) return;
    SeekToCurrent();
    file_->Write(buffer_.data(), uint32_t(produced));
    current_ += produced;
    // SetCurrent can move the offset back, so the end only ever grows.
    end_ = std::max(end_, current_);
}

void ZipIO::Write(const char* in, size_t n) {
    if (n == 0) return;
    if (!deflate_) {
        while (n) {
            const size_t chunk = std::min(n, kMaxCall);
            SeekToCurrent();
            file_->Write(in, uint32_t(chunk));
            current_ += chunk;
            end_ = std::max(end_, current_);
            in += chunk;
            n -= chunk;
        }
        return;
    }
    // Empty writes return before this point, so an entry without data puts no deflate bytes into
    // the file.
    took_input_ = true;
    while (n) {
        const size_t chunk = std::min(n, kMaxCall);
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        z_.avail_in = uInt(chunk);
        int r = Z_OK;
        // A full output buffer may mean that deflate holds more, so the loop runs until the input
        // is gone and the buffer comes back partly empty. The last turn may report Z_BUF_ERROR for
        // lack of work, which is why leftover input and not the status decides about failure.
        do {
            z_.next_out = buffer_.data();
            z_.avail_out = uInt(buffer_.size());
            r = deflate(&z_, Z_NO_FLUSH);
            WriteOut(buffer_.size() - z_.avail_out);
        } while (r == Z_OK && (z_.avail_in != 0 || z_.avail_out == 0));
        if (z_.avail_in != 0) throw PackageException("write (deflate) failed");
        in += chunk;
        n -= chunk;
    }
}

void ZipIO::FinishDeflate() {
    if (!deflate_ || !took_input_ || finished_) return;
    int r = Z_OK;
    // With Z_FINISH zlib answers Z_OK as long as output is left: 10000 pending bytes leave as
    // 4096, 4096 and 1808, the last with Z_STREAM_END.
    do {
        z_.next_out = buffer_.data();
        z_.avail_out = uInt(buffer_.size());
        r = deflate(&z_, Z_FINISH);
        WriteOut(buffer_.size() - z_.avail_out);
    } while (r == Z_OK);
    finished_ = true;
    if (r != Z_STREAM_END) throw PackageException(ZlibMessage(z_, r));
}

void ZipIO::End() {
    if (!zlib_active_) return;
    // Cleared before the call, so the destructor does not end the state again when this method
    // raises.
    zlib_active_ = false;
    const int r = inflate_ ? inflateEnd(&z_) : deflateEnd(&z_);
    if (r == Z_OK) return;
    // deflateEnd reports Z_DATA_ERROR for a stream dropped before its end; without any input
    // nothing was lost, so that counts as success.
    if (deflate_ && r == Z_DATA_ERROR && !took_input_) return;
    throw PackageException(ZlibMessage(z_, r));
}

}  // namespace pkg::zip
