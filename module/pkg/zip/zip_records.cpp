/*
 * Converts zip headers between their file bytes and in-memory records, and keeps the list of
 * central records with its name index and running totals. Reading takes the fixed part first,
 * whose length fields then size the name, extra field and comment. A central record also holds
 * 64-bit sizes and an offset beside its 32-bit fields: ApplyZip64Extra fills them after a read,
 * and SetSizesAndOffset writes both forms together, so they should be changed through it. Local
 * headers are derived from central ones by FromCentral.
 */
#include "pkg/zip/zip_records.h"

#include <algorithm>

#include "pkg/package_exception.h"

namespace pkg::zip {

void ReadExactly(IPkgFSFile& file, void* buffer, size_t count, const char* message) {
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // A read may return fewer bytes than asked for, so it is repeated; a return of 0 counts as
        // the end of the file.
        const uint32_t got = file.Read(out + done, static_cast<uint32_t>(count - done));
        if (got == 0) throw PackageIOException(message);
        done += got;
    }
}

bool StartsWithLocalHeader(IPkgFSFile& file) {
    uint8_t b[4];
    size_t done = 0;
    while (done < 4) {
        const uint32_t got = file.Read(b + done, uint32_t(4 - done));
        // A file that ends early is an answer here, not an error. The bytes read stay consumed, so
        // a caller that wants the header itself has to seek back.
        if (got == 0) return false;
        done += got;
    }
    return Get32(b) == kLocalHeaderSignature;
}

void WriteAll(IPkgFSFile& file, const void* buffer, size_t count) {
    if (count) file.Write(buffer, static_cast<uint32_t>(count));
}

namespace {

// Walks the blocks of an extra field (tag, data size, data), never past
// the field's real length however large a block claims to be.
template <class F>
void ForEachBlock(const std::vector<uint8_t>& extra, F&& f) {
    size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const uint16_t tag = Get16(&extra[pos]);
        const size_t claimed = Get16(&extra[pos + 2]);
        const size_t available = std::min(claimed, extra.size() - pos - 4);
        if (!f(tag, pos, &extra[pos + 4], available)) return;
        // The step uses the claimed size, so a block that claims too much ends the walk: in a
        // 10-byte field, a first block claiming 50 is passed on with 6 bytes, and pos becomes 54.
        pos += 4 + claimed;
    }
}

}  // namespace

LocalHeader LocalHeader::FromCentral(const ZpCentralDirEntry& cd, bool descriptor) {
    LocalHeader h;
    uint8_t* b = h.bytes.data();
    Put32(b, kLocalHeaderSignature);
    Put16(b + 4, Get16(&cd.bytes[6]));
    // The descriptor bit follows the caller's choice, not the central record, which may come from
    // an archive written the other way.
    uint16_t flags = cd.Flags() & ~kFlagDescriptor;
    if (descriptor) flags |= kFlagDescriptor;
    Put16(b + 6, flags);
    Put16(b + 8, cd.Method());
    Put32(b + 10, cd.TimeDate());
    Put32(b + 14, cd.Crc());
    Put32(b + 18, cd.CompressedSize32());
    Put32(b + 22, cd.Size32());
    Put16(b + 26, cd.NameLength());
    // The central record's extra blocks are not carried over; the local extra field is empty
    // unless Zip64 is needed below.
    Put16(b + 28, 0);
    h.name = cd.name;
    // The value 0xFFFFFFFF is itself the Zip64 marker, so a size equal to it needs the block too.
    // The block takes 20 bytes: 4 for tag and length, then two 8-byte sizes.
    if (cd.size >= kMax32 || cd.compressed_size >= kMax32) {
        // APPNOTE 4.5.3: in a local header both sizes then live in the block.
        h.zip64 = true;
        Put16(b + 4, kVersionZip64);
        Put32(b + 18, kMax32);
        Put32(b + 22, kMax32);
        Put16(b + 28, 20);
        h.extra.assign(20, 0);
        Put16(&h.extra[0], kZip64Tag);
        Put16(&h.extra[2], 16);
        Put64(&h.extra[4], cd.size);
        Put64(&h.extra[12], cd.compressed_size);
    }
    return h;
}

LocalHeader LocalHeader::Read(IPkgFSFile& file) {
    LocalHeader h;
    ReadExactly(file, h.bytes.data(), kLocalHeaderSize, "Couldn't read all bytes of CDH");
    if (Get32(h.bytes.data()) != kLocalHeaderSignature) throw PackageIOException("Bad LFH signature");
    h.name.resize(h.NameLength());
    ReadExactly(file, h.name.data(), h.name.size(), "Could not read file name");
    h.extra.resize(h.ExtraLength());
    ReadExactly(file, h.extra.data(), h.extra.size(), "Could not read extra field");
    // A Zip64 block sharing the extra field with other blocks, or one of another length, does not
    // set this.
    h.zip64 = h.extra.size() == 20 && Get16(h.extra.data()) == kZip64Tag;
    return h;
}

void LocalHeader::Write(IPkgFSFile& file) const {
    WriteAll(file, bytes.data(), bytes.size());
    WriteAll(file, name.data(), name.size());
    WriteAll(file, extra.data(), extra.size());
}

void LocalHeader::SetTimeDate(uint32_t dos) { Put32(&bytes[10], dos); }

CentralDirEntryPtr ZpCentralDirEntry::MakeNew() {
    CentralDirEntryPtr cd(new ZpCentralDirEntry);
    Put32(cd->bytes.data(), kCentralHeaderSignature);
    Put16(&cd->bytes[4], kVersionDefault);
    Put16(&cd->bytes[6], kVersionDefault);
    return cd;
}

CentralDirEntryPtr ZpCentralDirEntry::Read(IPkgFSFile& file) {
    CentralDirEntryPtr cd(new ZpCentralDirEntry);
    ReadExactly(file, cd->bytes.data(), kCentralHeaderSize, "Couldn't read all bytes of CDH");
    if (Get32(cd->bytes.data()) != kCentralHeaderSignature) throw PackageIOException("Bad CDH signature");
    cd->name.resize(cd->NameLength());
    ReadExactly(file, cd->name.data(), cd->name.size(), "Could not read file name");
    cd->extra.resize(cd->ExtraLength());
    ReadExactly(file, cd->extra.data(), cd->extra.size(), "Could not read extra field");
    cd->comment.resize(cd->CommentLength());
    ReadExactly(file, cd->comment.data(), cd->comment.size(), "Could not read file comment");
    // Needs the extra field, so it comes after the reads.
    cd->ApplyZip64Extra();
    return cd;
}

void ZpCentralDirEntry::ApplyZip64Extra() {
    size = Size32();
    compressed_size = CompressedSize32();
    offset = Offset32();
    ForEachBlock(extra, [&](uint16_t tag, size_t, const uint8_t* data, size_t available) {
        if (tag != kZip64Tag) return true;
        // Values are stored without gaps, so each one taken moves data on by 8. If the size and
        // offset fields are 0xFFFFFFFF but the compressed size is not, the first 8 bytes are the
        // size and the next 8 the offset. A block that is too short leaves the 32-bit value in
        // place.
        if (size == kMax32 && available >= 8) {
            size = Get64(data);
            data += 8;
            available -= 8;
        }
        if (compressed_size == kMax32 && available >= 8) {
            compressed_size = Get64(data);
            data += 8;
            available -= 8;
        }
        if (offset == kMax32 && available >= 8) offset = Get64(data);
        // Stops at the first Zip64 block; later ones are ignored.
        return false;
    });
}

void ZpCentralDirEntry::SetMethod(uint16_t method) {
    // This replaces the whole flag word, so other flags have to be set after the method.
    if (method == 8) SetFlags(kFlagMaxCompression);
    Put16(&bytes[10], method);
}

void ZpCentralDirEntry::SetName(const std::string& utf8) {
    // The header stores the length in 16 bits, and it counts UTF-8 bytes, not characters.
    if (utf8.size() > kMax16) throw PackageException("entry name too long");
    Put16(&bytes[28], static_cast<uint16_t>(utf8.size()));
    name = utf8;
}

void ZpCentralDirEntry::SetSizesAndOffset(uint64_t u, uint64_t c, uint64_t off) {
    const bool big_u = u >= kMax32;
    const bool big_c = c >= kMax32;
    const bool big_off = off >= kMax32;

    std::vector<uint8_t> kept;
    // Collects the other blocks before extra is overwritten below.
    ForEachBlock(extra, [&](uint16_t tag, size_t pos, const uint8_t*, size_t available) {
        if (tag != kZip64Tag) kept.insert(kept.end(), extra.begin() + pos, extra.begin() + pos + 4 + available);
        return true;
    });
    std::vector<uint8_t> block;
    if (big_u || big_c || big_off) {
        block.resize(4);
        Put16(&block[0], kZip64Tag);
        auto add = [&](uint64_t v) {
            const size_t at = block.size();
            block.resize(at + 8);
            Put64(&block[at], v);
        };
        // The order is fixed, because a reader tells the values apart only by which 32-bit fields
        // hold the marker. If just the offset is too big, the block is 12 bytes long and records a
        // data size of 8.
        if (big_u) add(u);
        if (big_c) add(c);
        if (big_off) add(off);
        Put16(&block[2], static_cast<uint16_t>(block.size() - 4));
    }
    // The field's length must fit in 16 bits. The Zip64 block cannot be spared, so the other
    // blocks all go: 65,520 bytes of them plus a 28-byte block would make 65,548.
    if (block.size() + kept.size() > kMax16) kept.clear();
    extra = block;
    extra.insert(extra.end(), kept.begin(), kept.end());
    Put16(&bytes[30], static_cast<uint16_t>(extra.size()));

    const uint8_t version = block.empty() ? kVersionDefault : kVersionZip64;
    bytes[4] = version;  // the host byte stays
    Put16(&bytes[6], version);
    Put32(&bytes[20], big_c ? kMax32 : uint32_t(c));
    Put32(&bytes[24], big_u ? kMax32 : uint32_t(u));
    Put32(&bytes[42], big_off ? kMax32 : uint32_t(off));
    size = u;
    compressed_size = c;
    offset = off;
}

void ZpCentralDirEntry::Write(IPkgFSFile& file) const {
    WriteAll(file, bytes.data(), bytes.size());
    WriteAll(file, name.data(), name.size());
    WriteAll(file, extra.data(), extra.size());
    WriteAll(file, comment.data(), comment.size());
}

CentralDirState::CentralDirState(bool for_writing) {
    Put32(end.data(), kEndSignature);
    Put32(zip64_end.data(), kZip64EndSignature);
    Put32(locator.data(), kZip64LocatorSignature);
    if (for_writing) records.reserve(10);
}

void CentralDirState::Add(const CentralDirEntryPtr& record) {
    records.push_back(record);
    // emplace leaves an existing key alone, so a duplicate name still leads to its first record.
    index.emplace(record->name, records.size() - 1);
    ++total;
    size += record->RecordLength();
}

void CentralDirState::Replace(const CentralDirEntryPtr& old_record, const CentralDirEntryPtr& record) {
    // Records are matched by pointer, not by name, since names may repeat.
    auto it = std::find(records.begin(), records.end(), old_record);
    if (it == records.end()) {
        Add(record);
        return;
    }
    // The slot stays the same, so total and index need no change as long as both records have the
    // same name. The old record must still be as long as when it was counted, or size drifts.
    size = size - old_record->RecordLength() + record->RecordLength();
    *it = record;
}

void CentralDirState::Drop(const CentralDirEntryPtr& record) {
    auto it = std::find(records.begin(), records.end(), record);
    if (it == records.end()) return;
    size -= record->RecordLength();
    --total;
    records.erase(it);
    // Erasing shifts the positions of all later records. If the dropped record had a duplicate,
    // the next one of that name now becomes the one found.
    RebuildIndex();
}

void CentralDirState::RebuildIndex() {
    index.clear();
    for (size_t i = 0; i < records.size(); ++i) index.emplace(records[i]->name, i);
}

CentralDirEntryPtr CentralDirState::Find(const std::string& utf8_name) const {
    auto it = index.find(utf8_name);
    // An unknown name gives a null pointer.
    return it == index.end() ? CentralDirEntryPtr() : records[it->second];
}

}  // namespace pkg::zip
