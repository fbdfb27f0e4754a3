/*
 * Checks the low-level Zip record code without any archive: the packing of dates and times, and
 * the handling of the Zip64 extra field in central headers. Header and Block write raw
 * little-endian fields, so that ApplyZip64Extra can be tried on input SetSizesAndOffset would not
 * produce. The later tests go the other way, letting SetSizesAndOffset choose the form and reading
 * it back.
 */
#include <gtest/gtest.h>

#include "pkg/memory_pkg_file_system.h"
#include "pkg/package_exception.h"
#include "pkg/zip/dos_time.h"
#include "pkg/zip/zip_records.h"

namespace {

using namespace pkg::zip;

// The date fills the high 16 bits as (year - 1980) * 512 + month * 32 + day, the time the low 16
// as hour * 2048 + minute * 32 + second / 2. So 1 January 1980 gives 33, or 0x21, above a zero
// time, and 15 seconds are kept as 7. A year before 1980 becomes the very first moment, losing its
// time of day too.
TEST(DosTime, CodesDatesAndTimes) {
    const struct {
        int y, mo, d, h, mi, s;
        uint32_t coded;
    } cases[] = {
        {1980, 1, 1, 0, 0, 0, 0x00210000},
        {1975, 6, 1, 12, 0, 0, 0x00210000},  // before the format's epoch
        {2107, 12, 31, 23, 59, 58, (uint32_t(127 * 512 + 12 * 32 + 31) << 16) | (23 * 2048 + 59 * 32 + 29)},
        {2108, 1, 1, 0, 0, 0, uint32_t(0 * 512 + 1 * 32 + 1) << 16},  // seven year bits wrap
        {2024, 2, 29, 13, 14, 15, (uint32_t(44 * 512 + 2 * 32 + 29) << 16) | (13 * 2048 + 14 * 32 + 7)},
    };
    for (const auto& c : cases) EXPECT_EQ(DosTimeDate(c.y, c.mo, c.d, c.h, c.mi, c.s), c.coded) << c.y;
}

// A central header with the given 32-bit fields and extra field.
ZpCentralDirEntry Header(uint32_t size, uint32_t compressed, uint32_t offset, std::vector<uint8_t> extra) {
    // Fields are patched at their places in the fixed header, bypassing the setters, so the extra
    // field may contradict them.
    ZpCentralDirEntry cd = *ZpCentralDirEntry::MakeNew();
    Put32(&cd.bytes[24], size);
    Put32(&cd.bytes[20], compressed);
    Put32(&cd.bytes[42], offset);
    cd.extra = std::move(extra);
    Put16(&cd.bytes[30], uint16_t(cd.extra.size()));
    return cd;
}

// The claimed length is written as given and need not match the values, which lets a test build a
// block that lies.
std::vector<uint8_t> Block(uint16_t tag, uint16_t claimed, std::vector<uint64_t> values) {
    std::vector<uint8_t> b(4 + 8 * values.size());
    Put16(&b[0], tag);
    Put16(&b[2], claimed);
    for (size_t i = 0; i < values.size(); ++i) Put64(&b[4 + 8 * i], values[i]);
    return b;
}

TEST(Zip64Extra, TakesOnlyTheMaxedFieldsInOrder) {
    // Size and compressed size are not maxed, so the block's single value belongs to the offset.
    ZpCentralDirEntry offset_only = Header(10, 5, kMax32, Block(1, 8, {0x123456789ull}));
    offset_only.ApplyZip64Extra();
    EXPECT_EQ(offset_only.size, 10u);
    EXPECT_EQ(offset_only.compressed_size, 5u);
    EXPECT_EQ(offset_only.offset, 0x123456789ull);

    // Three different powers of two, so values taken in the wrong order would show.
    ZpCentralDirEntry all = Header(kMax32, kMax32, kMax32, Block(1, 24, {1ull << 33, 1ull << 34, 1ull << 35}));
    all.ApplyZip64Extra();
    EXPECT_EQ(all.size, 1ull << 33);
    EXPECT_EQ(all.compressed_size, 1ull << 34);
    EXPECT_EQ(all.offset, 1ull << 35);
}

TEST(Zip64Extra, IsFoundAfterOtherBlocks) {
    // This block takes 4 + 5 = 9 bytes, so the Zip64 block starts at index 9.
    std::vector<uint8_t> extra = {0x55, 0x54, 5, 0, 1, 2, 3, 4, 5};  // extended timestamp first
    const auto z = Block(1, 8, {1ull << 40});
    extra.insert(extra.end(), z.begin(), z.end());
    ZpCentralDirEntry cd = Header(kMax32, 3, 4, extra);
    cd.ApplyZip64Extra();
    EXPECT_EQ(cd.size, 1ull << 40);
}

TEST(Zip64Extra, NeverReadsPastTheExtraField) {
    // The block claims 24 bytes but the field holds 8 of them.
    std::vector<uint8_t> extra = Block(1, 24, {7});
    ZpCentralDirEntry cd = Header(kMax32, kMax32, kMax32, extra);
    cd.ApplyZip64Extra();
    // The one value present goes to the first maxed field; the other two keep the marker.
    EXPECT_EQ(cd.size, 7u);
    EXPECT_EQ(cd.compressed_size, kMax32);
    EXPECT_EQ(cd.offset, kMax32);

    ZpCentralDirEntry stub = Header(kMax32, 0, 0, {1, 0, 16});  // shorter than a block header
    stub.ApplyZip64Extra();
    EXPECT_EQ(stub.size, kMax32);
}

TEST(CentralHeader, TakesZip64FormFromTheLimitOn) {
    // kMax32 itself marks a Zip64 field, so a true value equal to it must already move to the
    // extra field. The block has 4 bytes plus 8 for each maxed value: 12 for one, 28 for three.
    const struct {
        uint64_t size, compressed, offset;
        uint16_t version;
        size_t extra;
    } cases[] = {
        {kMax32 - 1, kMax32 - 1, kMax32 - 1, 20, 0},
        {kMax32, 1, 0, 45, 12},
        {1, 1, kMax32, 45, 12},
        {1ull << 33, 1ull << 33, 1ull << 33, 45, 28},
    };
    for (const auto& c : cases) {
        ZpCentralDirEntry cd = *ZpCentralDirEntry::MakeNew();
        cd.SetSizesAndOffset(c.size, c.compressed, c.offset);
        EXPECT_EQ(Get16(&cd.bytes[6]), c.version) << c.size;
        EXPECT_EQ(cd.extra.size(), c.extra) << c.size;
        // Works on a copy, to show the written form reads back to the same three values.
        ZpCentralDirEntry back = cd;
        back.ApplyZip64Extra();
        EXPECT_EQ(back.size, c.size);
        EXPECT_EQ(back.compressed_size, c.compressed);
        EXPECT_EQ(back.offset, c.offset);
    }
}

TEST(CentralHeader, ReplacesAStaleZip64BlockAndKeepsOthers) {
    std::vector<uint8_t> extra = Block(1, 8, {1ull << 40});
    extra.insert(extra.end(), {0x55, 0x54, 1, 0, 9});
    ZpCentralDirEntry cd = Header(kMax32, 1, 1, extra);
    // All three values fit in 32 bits again, so the 12-byte Zip64 block goes and the five bytes
    // behind it stay.
    cd.SetSizesAndOffset(100, 50, 10);
    EXPECT_EQ(cd.extra, (std::vector<uint8_t>{0x55, 0x54, 1, 0, 9}));
    EXPECT_EQ(cd.Size32(), 100u);
}

TEST(CentralHeader, RefusesNamesTooLongForTheHeader) {
    ZpCentralDirEntry cd = *ZpCentralDirEntry::MakeNew();
    // The name length is a 16-bit field, where 70000 would wrap to 4464.
    EXPECT_THROW(cd.SetName(std::string(70000, 'a')), pkg::PackageException);
}

}  // namespace
