/*
 * Moves an entry's bytes between a standard stream and ZipIO. One of the Open calls picks the
 * source or target, and the virtual methods then do the work: reads pass through ReadSource, which
 * checks size and CRC-32 when asked, and writes pass through WriteBytes, which puts the local
 * header out before the first direct data. pos_ counts the bytes taken from or given to ZipIO, so
 * while reading it runs ahead of the caller by whatever is unread in the get area. Seeking first
 * goes through MakeSeekable, and closing a direct write settles the entry's sizes, CRC-32 and
 * header.
 */
#include "pkg/zip/zip_pkg_stream_buf.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/zip/zip_package.h"
#include "pkg/zip/zip_pkg_file.h"

namespace pkg::zip {

namespace {

uint32_t Crc32(uint32_t crc, const char* s, size_t n) {
    while (n) {
        // The length zlib's crc32 takes is a uInt, so larger buffers go in pieces of at most 1
        // GiB.
        const uInt chunk = uInt(std::min<size_t>(n, 1u << 30));
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(s), chunk));
        s += chunk;
        n -= chunk;
    }
    return crc;
}

uint64_t FileSize(IPkgFSFile& file) {
    file.Seek(0, kSeekEnd);
    return uint64_t(file.Tell());
}

}  // namespace

ZipPkgStreamBuf::ZipPkgStreamBuf(ZipPkgFile* file, OpenMode mode, bool raw)
    : file_(file), raw_(raw), writing_((mode & std::ios_base::out) != 0) {
    ResetGetArea();
}

void ZipPkgStreamBuf::OpenReadArchive(const FSFilePtr& archive, uint64_t start, uint64_t end, bool inflate,
                                      uint64_t size, bool check, uint32_t crc) {
    io_.OpenRead(archive, start, end, inflate);
    size_ = size;
    check_ = check;
    expected_crc_ = crc;
    open_ = true;
}

void ZipPkgStreamBuf::OpenReadPlain(const FSFilePtr& file, uint64_t size) {
    io_.OpenRead(file, 0, size, false);
    size_ = size;
    seekable_ = true;
    open_ = true;
}

void ZipPkgStreamBuf::OpenWriteTemp(const FSFilePtr& temp) {
    io_.OpenWrite(temp, 0, false);
    seekable_ = true;
    open_ = true;
}

void ZipPkgStreamBuf::OpenWriteDirect(const FSFilePtr& target, uint64_t header_offset, uint64_t data_start,
                                      bool deflate) {
    io_.OpenWrite(target, data_start, deflate);
    direct_ = true;
    header_offset_ = header_offset;
    open_ = true;
}

void ZipPkgStreamBuf::RequireOpen() const {
    if (!open_) throw PackageException("the stream is closed");
    ZipPackage* package = file_->Package();
    if (!package || !package->IsOpen()) throw PackageException("the stream's package is closed");
}

// ---- reading ----

size_t ZipPkgStreamBuf::ReadSource(char* s, size_t n) {
    if (n == 0) return 0;
    if (check_) {
        // A checked read never asks for more than the record promises: with size 10 and 8 bytes
        // delivered, a request for 6 becomes 2, and reaching 10 verifies at once. An empty entry
        // is verified on its first read.
        const uint64_t left = size_ - delivered_;
        if (left == 0) {
            Verify();
            return 0;
        }
        n = size_t(std::min<uint64_t>(n, left));
    }
    const size_t got = io_.Read(s, n);
    if (check_) {
        // Bytes are still due here, so a read of nothing is an error; for an unchecked stream it
        // is simply the end.
        if (got == 0)
            throw PackageIOException("Entry data is shorter than its recorded size: " +
                                     CharConv::ToUtf8(file_->GetName()));
        crc_ = Crc32(crc_, s, got);
        delivered_ += got;
        if (delivered_ == size_) Verify();
    }
    return got;
}

void ZipPkgStreamBuf::Verify() {
    // Both the read that completes the data and later reads at the end come here, so the checks
    // run once.
    if (verified_) return;
    verified_ = true;
    // A deflate stream that would go on past the recorded size (a zip bomb
    // that claims a small size among them) is refused here, having
    // produced no more than that size.
    if (!io_.EndsHere())
        throw PackageIOException("Entry data is longer than its recorded size: " + CharConv::ToUtf8(file_->GetName()));
    if (crc_ != expected_crc_)
        throw PackageIOException("CRC-32 mismatch in entry " + CharConv::ToUtf8(file_->GetName()));
}

ZipPkgStreamBuf::int_type ZipPkgStreamBuf::underflow() {
    RequireOpen();
    if (writing_) return traits_type::eof();
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    // The last bytes consumed move in front of the new data so that they can be put back. After a
    // full 6-byte get area is used up, its last 4 bytes land in area_[0..3] and the next data
    // starts at area_[4].
    const size_t keep = size_t(std::min<std::ptrdiff_t>(gptr() - eback(), kPutBack));
    std::memmove(area_ + kPutBack - keep, gptr() - keep, keep);
    const size_t got = ReadSource(area_ + kPutBack, kGet);
    pos_ += got;
    setg(area_ + kPutBack - keep, area_ + kPutBack, area_ + kPutBack + got);
    return got ? traits_type::to_int_type(area_[kPutBack]) : traits_type::eof();
}

std::streamsize ZipPkgStreamBuf::xsgetn(char* s, std::streamsize n) {
    RequireOpen();
    if (writing_ || n <= 0) return 0;
    // What is left in the get area comes first, or the bytes would be delivered out of order. With
    // 2 left and 100 wanted, 2 are copied here and 98 are read straight into s.
    std::streamsize done = std::min<std::streamsize>(egptr() - gptr(), n);
    std::memcpy(s, gptr(), size_t(done));
    gbump(int(done));
    bool direct = false;
    while (done < n) {
        const size_t got = ReadSource(s + done, size_t(n - done));
        if (got == 0) break;
        pos_ += got;
        done += std::streamsize(got);
        direct = true;
    }
    // Direct reads bypassed area_, so its put-back bytes are stale: refill them from the end of
    // the caller's data and leave the get area empty, which makes the next underflow read on from
    // pos_.
    if (direct) {
        const size_t keep = size_t(std::min<std::streamsize>(done, kPutBack));
        std::memcpy(area_ + kPutBack - keep, s + done - keep, keep);
        setg(area_ + kPutBack - keep, area_ + kPutBack, area_ + kPutBack);
    }
    return done;
}

// ---- writing ----

void ZipPkgStreamBuf::WriteHeader() {
    IPkgFSFile& target = *io_.File();
    // No seek is made when the target already stands at the header's place.
    if (target.Tell() != int64_t(header_offset_)) target.Seek(int64_t(header_offset_), kSeekStart);
    file_->NewLocal()->Write(target);
    header_written_ = true;
}

void ZipPkgStreamBuf::WriteBytes(const char* s, size_t n) {
    try {
        if (direct_ && !header_written_) WriteHeader();
        // The CRC-32 covers the uncompressed bytes, so it is taken before ZipIO deflates them. Raw
        // data may be compressed already and is left out.
        if (direct_ && !raw_) crc_ = Crc32(crc_, s, n);
        io_.Write(s, n);
        pos_ += n;
        // After a seek back, a write may stay inside the existing data: 10 bytes written at 20 in
        // a 100-byte stream leave the size at 100.
        size_ = std::max(size_, pos_);
    } catch (const std::exception& e) {
        if (ZipPackage* package = file_->Package()) package->NoteWriteFailure(e.what());
        throw;
    }
}

ZipPkgStreamBuf::int_type ZipPkgStreamBuf::overflow(int_type c) {
    RequireOpen();
    if (!writing_) return traits_type::eof();
    // An overflow with eof carries no character to write, and nothing is buffered, so it just
    // reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    WriteBytes(&ch, 1);
    return c;
}

std::streamsize ZipPkgStreamBuf::xsputn(const char* s, std::streamsize n) {
    RequireOpen();
    if (!writing_ || n <= 0) return 0;
    WriteBytes(s, size_t(n));
    return n;
}

// ---- closing ----

void ZipPkgStreamBuf::CloseDirect() {
    ZipPackage& package = file_->RequirePackage();
    try {
        // The deflater's last output must be out before EndOffset can give the compressed size.
        io_.FinishDeflate();
        io_.End();
        // A raw copy of deflated data keeps the size it was recorded with.
        const uint64_t size = (raw_ && file_->GetMethod() == kDeflated && size_ > 0) ? file_->EntrySize() : size_;
        const uint64_t compressed = io_.EndOffset() - io_.Start();
        // A raw copy computed no CRC-32, so the one in its record stays.
        if (!raw_) file_->NewRecord()->SetCrc(crc_);
        file_->SetNewSizes(size, compressed);
        // No data came through WriteBytes, as for an empty entry, so the header is still owed.
        if (!header_written_) WriteHeader();
        package.SetBusy(false);
        // A header written just above leaves the target right behind that header, so move to the
        // end of the data.
        if (!package.TargetUnseekable()) io_.File()->Seek(int64_t(io_.EndOffset()), kSeekStart);
        file_->FinishNewLocalHeader();
    } catch (const std::exception& e) {
        package.SetBusy(false);
        package.NoteWriteFailure(e.what());
        throw;
    }
}

void ZipPkgStreamBuf::Close() {
    if (!open_) return;
    // Cleared first, so that a close that fails is not run again by the destructor.
    open_ = false;
    ResetGetArea();
    if (!writing_) {
        io_.End();
        return;
    }
    if (direct_) {
        CloseDirect();
        return;
    }
    io_.End();
    // The temporary file is written from offset 0, so its end offset is the entry's size.
    file_->SetSize(io_.EndOffset());
}

// ---- seeking ----

uint64_t ZipPkgStreamBuf::Position() const { return pos_ - uint64_t(egptr() - gptr()); }

void ZipPkgStreamBuf::MakeSeekable() {
    if (seekable_) return;
    if (writing_) {
        if (io_.Deflating()) throw PackageException("unsupported operation: can't seek when writing compressed file");
        // The CRC-32 of data written straight into the archive is taken as
        // it goes: it cannot be written out of order.
        throw PackageException("unsupported operation: can't seek when writing into the archive");
    }
    check_ = false;  // the data is no longer read in one sweep
    // Data that needs no inflating lies byte for byte in the file, so offsets can be used
    // directly.
    if (!io_.Inflating()) {
        seekable_ = true;
        return;
    }
    FSFilePtr copy = file_->InflatedCopy();
    const uint64_t size = FileSize(*copy);
    // From here on reads come from the inflated copy, and size_ becomes its real length. The new
    // source starts at 0; seekpos then sets the position.
    io_.End();
    io_.OpenRead(copy, 0, size, false);
    size_ = size;
    seekable_ = true;
}

ZipPkgStreamBuf::pos_type ZipPkgStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) {
    RequireOpen();
    const uint64_t now = Position();
    // Asking for the current position, as tellg and tellp do, moves nothing and is answered before
    // MakeSeekable. It therefore works on deflated data and direct writes too, and keeps the
    // CRC-32 check alive.
    if ((dir == std::ios_base::beg && off >= 0 && uint64_t(off) == now) || (dir == std::ios_base::cur && off == 0))
        return pos_type(off_type(now));
    if (dir != std::ios_base::beg && dir != std::ios_base::cur && dir != std::ios_base::end)
        throw PackageException("illegal seek parameter");
    MakeSeekable();
    off_type base = 0;
    if (dir == std::ios_base::cur)
        base = off_type(now);
    else if (dir == std::ios_base::end)
        base = off_type(size_);
    return seekpos(pos_type(base + off), std::ios_base::in | std::ios_base::out);
}

ZipPkgStreamBuf::pos_type ZipPkgStreamBuf::seekpos(pos_type pos, std::ios_base::openmode) {
    RequireOpen();
    const off_type to = off_type(pos);
    if (to < 0) return pos_type(off_type(-1));  // before the entry's data: refused
    if (uint64_t(to) == Position()) return pos;
    MakeSeekable();
    // Positions count from the start of the entry's data: with data at archive offset 4000,
    // position 100 is offset 4100. The get area is then emptied, since its bytes belong to the old
    // position.
    io_.SetCurrent(io_.Start() + uint64_t(to));
    pos_ = uint64_t(to);
    ResetGetArea();
    return pos;
}

}  // namespace pkg::zip
