/*
 * Opens an entry's data for reading or writing and copies the entry into a new archive during a
 * pass. Plain reads prefer temp_, a file with the uncompressed data, over the archive. Writes go
 * straight into the target when a pass runs and no other stream occupies it, and into temp_
 * otherwise. Write connects both ends: an unchanged entry is copied in its compressed form, a
 * changed one is read plain and encoded anew. Commit then drops temp_ if the archive has received
 * new data.
 */
#include "pkg/zip/zip_pkg_file.h"

#include <algorithm>
#include <vector>

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/package_path.h"
#include "pkg/sp_ref_type.h"
#include "pkg/zip/zip_package.h"
#include "pkg/zip/zip_pkg_stream.h"

namespace pkg::zip {

namespace {

constexpr size_t kCopyBlock = 16384;

std::u16string CheckedFileKey(std::u16string key) {
    if (key.empty() || key.back() == kPathSeparator) throw PackageException("File name must not end in \"/\"");
    return key;
}

}  // namespace

ZipPkgFile::ZipPkgFile(ZipPackage* package, std::u16string key, bool must_exist, CentralDirEntryPtr record)
    : ZipPkgEntry(package, CheckedFileKey(std::move(key)), kEntryFile, must_exist, std::move(record)) {}

FilePtr ZipPkgFile::AsFile() { return SPRefType<IPkgFile>::Make(this); }

DirectoryPtr ZipPkgFile::AsDirectory() { throw PackageException("not a directory"); }

uint64_t ZipPkgFile::GetSize() const {
    // Data written but not yet saved is the entry's content already.
    if ((changed_outside_ || changed_during_) && temp_) return size_;
    return GetRecordSize();
}

uint64_t ZipPkgFile::GetRecordSize() const {
    // While new records exist they answer, so during a pass the values are those being written.
    if (new_record_) return new_record_->size;
    return record_ ? record_->size : 0;
}

uint64_t ZipPkgFile::GetRecordCompressedSize() const {
    if (new_record_) return new_record_->compressed_size;
    return record_ ? record_->compressed_size : 0;
}

uint32_t ZipPkgFile::GetCrc() const {
    if (new_record_) return new_record_->Crc();
    return record_ ? record_->Crc() : 0;
}

std::u16string ZipPkgFile::ResolveReference(const std::u16string& reference) const {
    return ResolveReferenceAgainst(name_, reference);
}

StreamPtr& ZipPkgFile::OpenStream(StreamPtr& out, OpenMode mode, bool raw) {
    const bool in = (mode & std::ios_base::in) != 0;
    const bool write = (mode & std::ios_base::out) != 0;
    if (!in && !write) throw PackageException("Illegal mode");
    if (in && write) throw PackageException("unimplemented");
    return write ? OpenWrite(out, raw) : OpenRead(out, raw);
}

StreamPtr& ZipPkgFile::OpenRead(StreamPtr& out, bool raw) {
    ZipPackage& package = RequirePackage();
    // A package opened only for writing can still read back what lies in temp_.
    if (!(package.GetMode(true) & std::ios_base::in) && !temp_) throw PackageException("Package only open for write");
    if (!record_ && !temp_) throw PackageException("Entry not found");

    boost::shared_ptr<ZipPkgStream> stream(new ZipPkgStream(AsFile(), this, std::ios_base::in, raw));
    ZipPkgStreamBuf& buf = stream->Buffer();
    if (!raw && temp_) {
        temp_->Seek(0, kSeekEnd);
        buf.OpenReadPlain(temp_, uint64_t(temp_->Tell()));
    } else {
        const uint64_t start = record_->offset + local_->HeaderLength();
        // The limit keeps the sum from wrapping: with a start of 100 and a recorded size near
        // UINT64_MAX, the end becomes UINT64_MAX and not a small number before the start.
        const uint64_t end = start + std::min(record_->compressed_size, UINT64_MAX - start);
        const bool inflate = method_ == kDeflated && !raw;
        // A raw reader gets the bytes as stored, so their count is the compressed size. The
        // recorded CRC covers the uncompressed data and cannot be held against compressed bytes.
        const uint64_t size = raw ? record_->compressed_size : record_->size;
        buf.OpenReadArchive(package.GetArchiveFile(), start, end, inflate, size, !raw, record_->Crc());
    }
    // The list holds plain pointers so that CloseStreams can reach open streams; RemoveStream has
    // to take a stream out before it dies.
    AddStream(stream.get());
    out = stream;
    return out;
}

StreamPtr& ZipPkgFile::OpenWrite(StreamPtr& out, bool raw) {
    ZipPackage& package = RequirePackage();
    if (!record_ || removed_) removed_ = false;  // writing revives a removed entry

    boost::shared_ptr<ZipPkgStream> stream(new ZipPkgStream(AsFile(), this, std::ios_base::out, raw));
    ZipPkgStreamBuf& buf = stream->Buffer();
    // Busy means that another stream is writing into the target. Two entries cannot interleave
    // there, so this one goes to a temporary file.
    if (!package.Writing() || package.Busy()) {
        // During a pass this also queues an entry the pass wrote already,
        // so that FinishWrite writes it again with this data.
        package.MarkChanged(this, !record_);
        // An existing temporary file is emptied and used again, which discards data that was not
        // saved yet.
        if (temp_)
            temp_->Truncate(0);
        else
            package.FileSystem().CreateTempFile(temp_);
        buf.OpenWriteTemp(temp_);
    } else {
        package.LeaveDuringList(this);
        // Raw bytes still fit the old record's method, so that record is kept; fresh data gets a
        // new one.
        const uint64_t data_start = PrepareDirectWrite(raw, true);
        if (!raw) {
            // Tells Commit to drop temp_ even though no change flag is set on this path.
            fresh_data_ = true;
            // Not known until the data has passed through; a raw copy can take the known value at
            // once.
            new_record_->SetCrc(0);
        } else {
            new_record_->SetCrc(crc_);
        }
        buf.OpenWriteDirect(package.TargetFile(), new_record_->offset, data_start, method_ == kDeflated && !raw);
        package.SetBusy(true);
        package.SetWritten();
    }
    AddStream(stream.get());
    out = stream;
    return out;
}

void ZipPkgFile::RemoveStream(ZipPkgStream* stream) {
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

std::string ZipPkgFile::CloseStreams() {
    std::string first;
    // A copy of the list, since a stream that closes may take itself out through RemoveStream and
    // upset the loop.
    const std::vector<ZipPkgStream*> open = streams_;
    for (ZipPkgStream* stream : open) {
        try {
            stream->Close();
        } catch (const std::exception& e) {
            if (first.empty()) first = e.what();
        }
    }
    return first;
}

FSFilePtr ZipPkgFile::InflatedCopy() {
    if (temp_) return temp_;
    ZipPackage& package = RequirePackage();
    FSFilePtr copy;
    package.FileSystem().CreateTempFile(copy);
    StreamPtr in;
    OpenRead(in, false);
    std::vector<char> block(4096);
    for (;;) {
        in->read(block.data(), std::streamsize(block.size()));
        const std::streamsize n = in->gcount();
        // A short last block still counts, and only an empty one ends the loop: 10000 bytes come
        // as 4096, 4096, 1808 and then 0.
        if (n <= 0) break;
        copy->Write(block.data(), uint32_t(n));
    }
    in->Close();
    copy->Flush();
    // Assigned only when the copy is complete. Earlier, OpenRead would have read the empty file
    // instead of the archive, and a failed copy would have passed for the entry's data.
    temp_ = copy;
    return temp_;
}

void ZipPkgFile::Write() {
    RequirePackage();
    // Fixed before any stream is opened, because opening the output can clear changed_during_
    // through LeaveDuringList.
    const bool raw = !changed_outside_ && !changed_during_;
    StreamPtr in;
    // A file that was made but never written has neither source; it becomes an empty entry.
    if (record_ || temp_) OpenStream(in, std::ios_base::in, raw);
    StreamPtr out;
    OpenStream(out, std::ios_base::out, raw);
    uint64_t copied = 0;
    if (in) {
        std::vector<char> block(kCopyBlock);
        for (;;) {
            in->read(block.data(), std::streamsize(block.size()));
            const std::streamsize n = in->gcount();
            if (n <= 0) break;
            out->write(block.data(), n);
            copied += uint64_t(n);
        }
    }
    changed_during_ = false;
    if (in) in->Close();
    // A copy that came up short would be a broken entry in the new archive.
    if (raw && record_ && copied != record_->compressed_size)
        throw PackageIOException("Entry data is shorter than its recorded size: " + CharConv::ToUtf8(name_));
    out->Close();
}

void ZipPkgFile::Commit() {
    // Read first, because the base class clears both flags.
    const bool changed = changed_outside_ || changed_during_;
    ZipPkgEntry::Commit();
    if (record_) {
        // Later raw copies put crc_ into their new record, so it has to follow the committed one.
        size_ = record_->size;
        crc_ = record_->Crc();
    }
    // The archive holds the data now; a copy kept for reading would hide
    // data written straight into it.
    if (changed || fresh_data_) temp_.reset();
    fresh_data_ = false;
}

}  // namespace pkg::zip
