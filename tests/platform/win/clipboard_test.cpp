/*
 * Exercises the global-memory calls and the clipboard calls that pass such blocks around. The
 * fixture opens and empties the clipboard before each of its tests, then empties and closes it
 * afterwards, so no format leaks into the next one. Data goes in as a block from
 * global_from_bytes() or as a bitmap, and comes back as a handle that must be locked to be read.
 * The last test uses no fixture because it needs the clipboard closed at its start.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows.h"

namespace {

TEST(GlobalMemory, MoveableAndFixedBlocks) {
    struct Case {
        UINT flags;
        bool handle_is_address;
    };
    // GPTR and GHND are the zero-filled forms of fixed and moveable, so the four cases cover both
    // address rules with and without clearing.
    for (Case c : {Case{GMEM_FIXED, true}, Case{GPTR, true}, Case{GMEM_MOVEABLE, false}, Case{GHND, false}}) {
        HGLOBAL h = GlobalAlloc(c.flags, 100);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GlobalSize(h), 100u);
        auto* p = static_cast<uint8_t*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p == h, c.handle_is_address) << c.flags;
        if (c.flags & GMEM_ZEROINIT) {
            EXPECT_EQ(std::vector<uint8_t>(p, p + 100), std::vector<uint8_t>(100, 0));
        }
        // The 0xAB fill marks the old bytes: after growing from 100 to 300, byte 99 must still
        // hold it and byte 299 must be zero.
        std::memset(p, 0xAB, 100);
        EXPECT_EQ(GlobalHandle(p), h);
        GlobalUnlock(h);
        h = GlobalReAlloc(h, 300, GMEM_MOVEABLE | GMEM_ZEROINIT);
        ASSERT_NE(h, nullptr);
        p = static_cast<uint8_t*>(GlobalLock(h));
        EXPECT_EQ(p[99], 0xAB);
        EXPECT_EQ(p[299], 0);
        GlobalUnlock(h);
        EXPECT_EQ(GlobalFree(h), nullptr);
        EXPECT_EQ(GlobalSize(h), 0u);  // freed: the handle is dead
    }
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, 4);
    // GlobalUnlock() returns FALSE both for an unlocked block and when the count drops to zero;
    // only the last error tells them apart. Below, two locks give count 2, then TRUE at 1 and
    // FALSE with NO_ERROR at 0.
    EXPECT_FALSE(GlobalUnlock(m));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));
    GlobalLock(m);
    GlobalLock(m);
    EXPECT_EQ(GlobalFlags(m) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(m));
    EXPECT_FALSE(GlobalUnlock(m));
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    GlobalFree(m);
    int local;
    EXPECT_EQ(GlobalFree(&local), &local);  // not a block: returned back
}

struct ClipboardTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
    }
    void TearDown() override {
        EmptyClipboard();
        CloseClipboard();
    }
};

TEST_F(ClipboardTest, RegisteredFormatIsSetEnumeratedAndRead) {
    UINT png = RegisterClipboardFormatW(u"PNG");
    ASSERT_GE(png, 0xC000u);
    const char bytes[] = "\x89PNG\r\n\x1a\n-data";
    HGLOBAL data = win::memory::global_from_bytes(bytes, sizeof bytes);
    ASSERT_EQ(SetClipboardData(png, data), data);
    // Ten bytes are four UTF-16 units and the terminator. Once set, the block belongs to the
    // clipboard, so the test doesn't free it.
    HGLOBAL text = win::memory::global_from_bytes(u"caf\u00e9", 10);
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, text));

    // The way the module finds "PNG": walk the formats and ask their names.
    UINT found = 0;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
        WCHAR name[100];
        if (GetClipboardFormatNameW(f, name, 100) && std::u16string(name) == u"PNG") found = f;
    }
    EXPECT_EQ(found, png);
    EXPECT_EQ(CountClipboardFormats(), 4);  // PNG, Unicode text and the ANSI/OEM text made from it
    WCHAR name[4];
    EXPECT_EQ(GetClipboardFormatNameW(CF_TEXT, name, 4), 0);  // standard formats have no name

    HANDLE got = GetClipboardData(png);
    ASSERT_EQ(got, data);
    EXPECT_EQ(GlobalSize(got), sizeof bytes);
    EXPECT_EQ(std::memcmp(GlobalLock(got), bytes, sizeof bytes), 0);
    GlobalUnlock(got);

    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "caf\xe9");  // Windows-1252
    GlobalUnlock(ansi);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
}

TEST_F(ClipboardTest, DibIsMadeFromABitmap) {
    // Each value is 0x00RRGGBB, which lies in little-endian memory as B, G, R, 0. The stride
    // passed below is 2 pixels * 4 bytes = 8.
    uint32_t pixels[2 * 2] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};  // top row first
    HBITMAP bitmap = win::gdi::bitmap_from_bgra(2, 2, reinterpret_cast<uint8_t*>(pixels), 8);
    ASSERT_TRUE(SetClipboardData(CF_BITMAP, bitmap));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biWidth, 2);
    EXPECT_EQ(header->biHeight, 2);  // bottom-up
    EXPECT_EQ(header->biBitCount, 32);
    auto* rows = reinterpret_cast<const uint32_t*>(header + 1);
    // Flipping the rows puts pixels[2] at index 0 and pixels[1], the right end of the top row, at
    // index 3.
    EXPECT_EQ(rows[0], 0x000000FFu);  // the bottom row comes first
    EXPECT_EQ(rows[3], 0x0000FF00u);
    GlobalUnlock(dib);
}

TEST(Clipboard, CallsNeedAnOpenClipboard) {
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(CF_TEXT, reinterpret_cast<HANDLE>(0x1234)), nullptr);  // not a block
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseClipboard();
}

}  // namespace
