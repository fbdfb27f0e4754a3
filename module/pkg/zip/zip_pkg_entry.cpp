/*
 * Ties an entry to its records in the archive and builds the new ones it is written with.
 * PrepareDirectWrite comes first: it makes the central record, places it at the target's end and
 * derives the local header. SetNewSizes and FinishNewLocalHeader follow once sizes and CRC are
 * known. Commit then puts the new records in place of the old, while DropNewRecords discards them
 * and leaves the old ones valid.
 */
#include "pkg/zip/zip_pkg_entry.h"

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/zip/dos_time.h"
#include "pkg/zip/zip_package.h"

namespace pkg::zip {

ZipPkgEntry::ZipPkgEntry(ZipPackage* package, std::u16string key, int kind, bool must_exist, CentralDirEntryPtr record)
    : BasePkgEntry(package, std::move(key), kind, package->GetDefaultMethod()), record_(std::move(record)) {
    if (!package->IsOpen()) throw PackageException("Package is closed");
    // The archive holds the UTF-8 form of the key, compared byte by byte.
    if (!record_ && package->ReadDirectory()) record_ = package->ReadDirectory()->Find(CharConv::ToUtf8(name_));
    if (!record_) {
        if (must_exist) throw PackageException("Entry not found");
        return;
    }
    // Seek takes a signed offset, so a larger value has to be refused before the cast.
    if (record_->offset > uint64_t(INT64_MAX)) throw PackageIOException("Couldn't read all bytes of CDH");
    IPkgFSFile& file = *package->GetArchiveFile();
    file.Seek(int64_t(record_->offset), kSeekStart);
    // The local header's name and extra field can differ in length from the central record's, so
    // the start of the data can only be worked out from the local one.
    local_ = std::make_unique<LocalHeader>(LocalHeader::Read(file));
    method_ = record_->Method() != 0 ? kDeflated : kStored;
    size_ = record_->size;
    crc_ = record_->Crc();
}

ZipPackage* ZipPkgEntry::Package() const { return static_cast<ZipPackage*>(package_); }

// A destroyed package shows as a null pointer, a closed one as a package without a file; both
// raise, so callers get a usable reference.
ZipPackage& ZipPkgEntry::RequirePackage() const {
    ZipPackage* package = Package();
    if (!package) throw PackageException("the entry's package is gone");
    if (!package->IsOpen()) throw PackageException("Package is closed");
    return *package;
}

void ZipPkgEntry::Commit() {
    // An entry the pass did not write keeps its old records and only loses its change flags.
    if (new_record_) {
        record_ = new_record_;
        local_ = std::move(new_local_);
        // Taken from the record because SetNewSizes may have turned an empty entry into a stored
        // one.
        method_ = record_->Method() != 0 ? kDeflated : kStored;
    }
    new_record_.reset();
    new_local_.reset();
    changed_outside_ = false;
    changed_during_ = false;
}

void ZipPkgEntry::DropNewRecords() {
    new_local_.reset();
    new_record_.reset();
}

void ZipPkgEntry::ForgetRecords() {
    DropNewRecords();
    local_.reset();
    record_.reset();
}

uint64_t ZipPkgEntry::PrepareDirectWrite(bool keep_record, bool allow_descriptor) {
    ZipPackage& package = RequirePackage();
    const CentralDirEntryPtr earlier = new_record_;
    const bool keep = keep_record && record_;
    if (keep) {
        // A copy, not the same object: record_ has to go on describing the old archive until
        // Commit, while offset and flags of the new one change below.
        new_record_.reset(new ZpCentralDirEntry(*record_));
    } else {
        new_record_ = ZpCentralDirEntry::MakeNew();
        new_record_->SetMethod(uint16_t(method_));
        const std::string utf8 = CharConv::ToUtf8(name_);
        new_record_->SetName(utf8);
        // Provisional values, replaced by SetNewSizes.
        new_record_->size = new_record_->compressed_size = size_;
        // APPNOTE 4.4.4 bit 11: the name is UTF-8. Without it readers take
        // a name beyond ASCII as code page 437.
        for (unsigned char c : utf8)
            if (c >= 0x80) {
                new_record_->SetFlags(new_record_->Flags() | kFlagUtf8);
                break;
            }
    }

    IPkgFSFile& target = package.Target();
    if (!package.TargetUnseekable()) {
        try {
            // Entries are appended. If the target cannot seek, that is remembered, and the current
            // position is taken as the end.
            target.Seek(0, kSeekEnd);
        } catch (const PackageIOException&) {
            package.SetTargetUnseekable();
        }
    }
    // On such a target the header cannot be patched afterwards, so CRC and sizes have to follow
    // the data in a descriptor.
    const bool descriptor = allow_descriptor && package.TargetUnseekable();
    // A kept record may carry the descriptor flag from the old archive, which says nothing about
    // the new one, so it is cleared first.
    uint16_t flags = new_record_->Flags() & ~kFlagDescriptor;
    if (descriptor) flags |= kFlagDescriptor;
    new_record_->SetFlags(flags);
    new_record_->offset = uint64_t(target.Tell());

    // An entry written twice in one pass keeps one record, the last.
    if (earlier)
        package.WriteDirectory().Replace(earlier, new_record_);
    else
        package.WriteDirectory().Add(new_record_);

    new_local_ = std::make_unique<LocalHeader>(LocalHeader::FromCentral(*new_record_, descriptor));
    if (!keep) {
        const uint32_t now = CurrentDosTimeDate();
        new_record_->SetTimeDate(now);
        new_local_->SetTimeDate(now);
    }
    // With an offset of 1000, an 8-byte name and no extra field, the data starts at 1000 + 30 + 8
    // = 1038.
    return new_record_->offset + new_local_->HeaderLength();
}

void ZipPkgEntry::SetNewSizes(uint64_t size, uint64_t compressed) {
    if (size == 0) {
        // Nothing to inflate: stored, whatever was asked.
        compressed = 0;
        new_record_->SetMethod(kStored);
        new_record_->SetFlags(new_record_->Flags() & ~(kFlagMaxCompression | 0x0004));
        // Method and flags also stand in the local header, at bytes 8 and 6, and have to agree
        // with the central record.
        Put16(&new_local_->bytes[8], kStored);
        Put16(&new_local_->bytes[6], new_record_->Flags());
    }
    new_record_->SetSizesAndOffset(size, compressed, new_record_->offset);
}

void ZipPkgEntry::FinishNewLocalHeader() {
    ZipPackage& package = RequirePackage();
    LocalHeader& h = *new_local_;
    const ZpCentralDirEntry& r = *new_record_;
    // The value kMax32 itself marks a Zip64 field, so a size equal to it is already too big. The
    // header cannot grow now, as the data stands right behind it.
    if (!h.zip64 && (r.size >= kMax32 || r.compressed_size >= kMax32)) throw PackageException("file size too big");

    IPkgFSFile& target = package.Target();
    if (h.Flags() & kFlagDescriptor) {
        // Signature and CRC take 4 bytes each and the two sizes 8 or 4 each, which makes 24 or 16.
        h.descriptor.assign(h.zip64 ? 24 : 16, 0);
        uint8_t* d = h.descriptor.data();
        Put32(d, kDescriptorSignature);
        Put32(d + 4, r.Crc());
        if (h.zip64) {
            Put64(d + 8, r.compressed_size);
            Put64(d + 16, r.size);
        } else {
            Put32(d + 8, uint32_t(r.compressed_size));
            Put32(d + 12, uint32_t(r.size));
        }
        WriteAll(target, d, h.descriptor.size());
        return;
    }

    // Copies of what the target holds, so that an unchanged header costs neither a seek nor a
    // write.
    const auto old_bytes = h.bytes;
    const auto old_extra = h.extra;
    Put16(&h.bytes[8], r.Method());
    Put32(&h.bytes[14], r.Crc());
    if (h.zip64) {
        // The 32-bit fields only carry the marker; the real sizes go behind the 2-byte id and
        // 2-byte length of the Zip64 block, which therefore has to come first in the extra field.
        Put32(&h.bytes[18], kMax32);
        Put32(&h.bytes[22], kMax32);
        Put64(&h.extra[4], r.size);
        Put64(&h.extra[12], r.compressed_size);
    } else {
        Put32(&h.bytes[18], uint32_t(r.compressed_size));
        Put32(&h.bytes[22], uint32_t(r.size));
    }
    if (h.bytes != old_bytes) {
        // Bytes 8 to 25 hold method, time and date, CRC and both sizes: 2 + 4 + 4 + 8 = 18. The
        // position is left inside the header; the next PrepareDirectWrite moves back to the end.
        target.Seek(int64_t(r.offset + 8), kSeekStart);
        WriteAll(target, &h.bytes[8], 18);
    }
    if (h.extra != old_extra) {
        target.Seek(int64_t(r.offset + kLocalHeaderSize + h.NameLength() + 4), kSeekStart);
        WriteAll(target, &h.extra[4], 16);
    }
}

}  // namespace pkg::zip
