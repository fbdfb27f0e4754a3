// The zip records of the PKWARE APPNOTE (one disk, with the Zip64
// extensions). Each in-memory record keeps its fixed header as the exact
// little-endian bytes of the file and names the fields by offset.
//
//   local header (30) name extra | data | [descriptor]   ... per entry
//   central header (46) name extra comment                ... per entry
//   [Zip64 end record (56)] [Zip64 locator (20)]
//   end record (22) comment
//
// A Zip64 extra block (tag 1) holds, in this order, the uncompressed size,
// the compressed size and the local-header offset, each present only when
// its 32-bit field is 0xFFFFFFFF.
//
// Names stay here as the archive's bytes (UTF-8 from this writer; anything
// from others): the entry keys of the package are their UTF-16 form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "pkg/pkg_fs.h"

namespace pkg::zip {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;

constexpr uint32_t kMax32 = 0xFFFFFFFF;
constexpr uint16_t kMax16 = 0xFFFF;
constexpr uint16_t kZip64Tag = 0x0001;
constexpr uint16_t kVersionDefault = 20;
constexpr uint16_t kVersionZip64 = 45;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kFlagMaxCompression = 0x0002;
constexpr uint16_t kFlagUtf8 = 0x0800;

constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) { return Get16(p) | (uint32_t(Get16(p + 2)) << 16); }
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | (uint64_t(Get32(p + 4)) << 32); }
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, uint16_t(v));
    Put16(p + 2, uint16_t(v >> 16));
}
inline void Put64(uint8_t* p, uint64_t v) {
    Put32(p, uint32_t(v));
    Put32(p + 4, uint32_t(v >> 32));
}

struct ZpCentralDirEntry;

struct LocalHeader {
    std::array<uint8_t, kLocalHeaderSize> bytes{};
    std::string name;
    std::vector<uint8_t> extra;
    std::vector<uint8_t> descriptor;
    bool zip64 = false;  // the extra field is the 20-byte Zip64 block

    uint16_t Flags() const { return Get16(&bytes[6]); }
    uint16_t Method() const { return Get16(&bytes[8]); }
    uint32_t Crc() const { return Get32(&bytes[14]); }
    uint32_t CompressedSize32() const { return Get32(&bytes[18]); }
    uint32_t Size32() const { return Get32(&bytes[22]); }
    uint16_t NameLength() const { return Get16(&bytes[26]); }
    uint16_t ExtraLength() const { return Get16(&bytes[28]); }
    uint64_t HeaderLength() const { return kLocalHeaderSize + NameLength() + ExtraLength(); }

    // From the central header of a new or copied entry; with `descriptor`
    // the data will be followed by a data descriptor (flag bit 3).
    static LocalHeader FromCentral(const ZpCentralDirEntry& cd, bool descriptor);
    // Reads the header at the file's position; raises on a short or bad one.
    static LocalHeader Read(IPkgFSFile& file);
    void Write(IPkgFSFile& file) const;
    void SetTimeDate(uint32_t dos);
};

struct ZpCentralDirEntry {
    std::array<uint8_t, kCentralHeaderSize> bytes{};
    std::string name;
    std::vector<uint8_t> extra;
    std::string comment;
    uint64_t size = 0;
    uint64_t compressed_size = 0;
    uint64_t offset = 0;

    static boost::shared_ptr<ZpCentralDirEntry> MakeNew();
    // Reads the header at the file's position with its Zip64 values.
    static boost::shared_ptr<ZpCentralDirEntry> Read(IPkgFSFile& file);

    uint16_t Flags() const { return Get16(&bytes[8]); }
    uint16_t Method() const { return Get16(&bytes[10]); }
    uint32_t TimeDate() const { return Get32(&bytes[12]); }
    uint32_t Crc() const { return Get32(&bytes[16]); }
    uint32_t CompressedSize32() const { return Get32(&bytes[20]); }
    uint32_t Size32() const { return Get32(&bytes[24]); }
    uint16_t NameLength() const { return Get16(&bytes[28]); }
    uint16_t ExtraLength() const { return Get16(&bytes[30]); }
    uint16_t CommentLength() const { return Get16(&bytes[32]); }
    uint32_t Offset32() const { return Get32(&bytes[42]); }
    uint64_t RecordLength() const { return kCentralHeaderSize + NameLength() + ExtraLength() + CommentLength(); }

    void SetFlags(uint16_t flags) { Put16(&bytes[8], flags); }
    // Method 8 also sets the maximum-compression option bit.
    void SetMethod(uint16_t method);
    void SetTimeDate(uint32_t dos) { Put32(&bytes[12], dos); }
    void SetCrc(uint32_t crc) { Put32(&bytes[16], crc); }
    // Raises "entry name too long" past 65,535 bytes.
    void SetName(const std::string& utf8);
    // Sets sizes and offset, in Zip64 form when any needs it; other extra
    // blocks are kept, an old Zip64 block is replaced.
    void SetSizesAndOffset(uint64_t size, uint64_t compressed, uint64_t offset);
    void ApplyZip64Extra();  // the effective values from the Zip64 block
    void Write(IPkgFSFile& file) const;
};

using CentralDirEntryPtr = boost::shared_ptr<ZpCentralDirEntry>;

struct CentralDirState {
    std::array<uint8_t, kEndSize> end{};
    std::array<uint8_t, kZip64EndSize> zip64_end{};
    std::array<uint8_t, kZip64LocatorSize> locator{};
    std::string comment;
    uint64_t total = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::vector<CentralDirEntryPtr> records;
    // First record of each name: lookups find the first of duplicates.
    std::unordered_map<std::string, size_t> index;

    explicit CentralDirState(bool for_writing = false);
    void Add(const CentralDirEntryPtr& record);
    // Puts a record in the place of an earlier one of the same entry.
    void Replace(const CentralDirEntryPtr& old_record, const CentralDirEntryPtr& record);
    void Drop(const CentralDirEntryPtr& record);
    void RebuildIndex();
    CentralDirEntryPtr Find(const std::string& utf8_name) const;
};

// Whether the file's next four bytes are a local-header signature.
bool StartsWithLocalHeader(IPkgFSFile& file);
// Reads exactly `count` bytes or raises PackageIOException(message).
void ReadExactly(IPkgFSFile& file, void* buffer, size_t count, const char* message);
void WriteAll(IPkgFSFile& file, const void* buffer, size_t count);

}  // namespace pkg::zip
