#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "windows.h"

namespace {

TEST(Gdi, DibSectionDescribesItself) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 5, -3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(GetObjectW(h, 0, nullptr), int(sizeof(DIBSECTION)));
    DIBSECTION ds;
    ASSERT_EQ(GetObjectW(h, sizeof ds, &ds), int(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 5);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);  // 15 bytes padded to 4
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, -3);  // top-down as created
    EXPECT_EQ(ds.dsBmih.biSizeImage, 48u);
    BITMAP bm;
    ASSERT_EQ(GetObjectW(h, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 24);
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(GetObjectW(h, sizeof bm, &bm), 0);

    bmi.bmiHeader.biBitCount = 7;
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(Gdi, DeviceContextsAndCompatibleBitmaps) {
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    HDC mem = CreateCompatibleDC(screen);
    // A fresh memory DC holds a 1x1 monochrome bitmap, so what it makes is monochrome.
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    HBITMAP color = CreateCompatibleBitmap(screen, 8, 8);
    BITMAP bm;
    GetObjectW(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    GetObjectW(color, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmBits, nullptr);

    HGDIOBJ old = SelectObject(mem, color);
    ASSERT_NE(old, nullptr);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, color), nullptr);  // one DC at a time
    EXPECT_FALSE(DeleteObject(color));               // still selected
    SelectObject(mem, old);
    EXPECT_TRUE(DeleteObject(color));
    DeleteObject(mono);
    DeleteDC(other);
    DeleteDC(mem);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0);
}

// A BMP file: header, info header (+ masks), colour table, rows.
std::vector<uint8_t> bmp(int bpp, int width, int height, DWORD compression, const std::vector<RGBQUAD>& palette,
                         const std::vector<DWORD>& masks, const std::vector<uint8_t>& rows) {
    BITMAPINFOHEADER ih{
        sizeof ih, width, height, 1, WORD(bpp), compression, DWORD(rows.size()), 0, 0, DWORD(palette.size()), 0};
    size_t offset = 14 + sizeof ih + masks.size() * 4 + palette.size() * 4;
    BITMAPFILEHEADER fh{0x4D42, DWORD(offset + rows.size()), 0, 0, DWORD(offset)};
    std::vector<uint8_t> out(sizeof fh + sizeof ih);
    std::memcpy(out.data(), &fh, sizeof fh);
    std::memcpy(out.data() + sizeof fh, &ih, sizeof ih);
    auto append = [&](const void* p, size_t n) { out.insert(out.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    append(masks.data(), masks.size() * 4);
    append(palette.data(), palette.size() * 4);
    append(rows.data(), rows.size());
    return out;
}

struct LoadImageTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gdi_test_" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    HANDLE load(const std::vector<uint8_t>& file, UINT flags = LR_LOADFROMFILE | LR_CREATEDIBSECTION) {
        std::filesystem::path p = dir / "image.bmp";
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        std::u16string windows = win::to_windows_path(p.string());
        return LoadImageW(nullptr, windows.c_str(), IMAGE_BITMAP, 0, 0, flags);
    }
};

// Every depth holds the same 2 x 2 picture: red, green on the top row; blue,
// white below. Rows are stored bottom-up.
TEST_F(LoadImageTest, ReadsEveryDepthAndGivesTheSamePixels) {
    std::vector<RGBQUAD> four = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int bpp;
    };
    std::vector<Case> cases = {
        {"8-bit", bmp(8, 2, 2, BI_RGB, four, {}, {2, 3, 0, 0, 0, 1, 0, 0}), 8},
        {"4-bit", bmp(4, 2, 2, BI_RGB, four, {}, {0x23, 0, 0, 0, 0x01, 0, 0, 0}), 4},
        {"24-bit", bmp(24, 2, 2, BI_RGB, {}, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}), 24},
        {"32-bit", bmp(32, 2, 2, BI_RGB, {}, {}, {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}), 32},
        {"16-bit 565",
         bmp(16, 2, 2, BI_BITFIELDS, {}, {0xF800, 0x07E0, 0x001F}, {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}),
         16},
    };
    for (const Case& c : cases) {
        HANDLE h = load(c.file);
        ASSERT_NE(h, nullptr) << c.name;
        DIBSECTION ds;
        ASSERT_EQ(GetObjectW(h, sizeof ds, &ds), int(sizeof ds)) << c.name;
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp) << c.name;
        BITMAPINFO bmi{};
        bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        uint32_t px[4] = {};
        ASSERT_EQ(GetDIBits(nullptr, static_cast<HBITMAP>(h), 0, 2, px, &bmi, DIB_RGB_COLORS), 2) << c.name;
        EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u) << c.name;
        EXPECT_EQ(px[1] & 0xFFFFFF, 0x00FF00u) << c.name;
        EXPECT_EQ(px[2] & 0xFFFFFF, 0x0000FFu) << c.name;
        EXPECT_EQ(px[3] & 0xFFFFFF, 0xFFFFFFu) << c.name;
        DeleteObject(h);
    }
    HANDLE ddb = load(cases[0].file, LR_LOADFROMFILE);
    BITMAP bm;
    GetObjectW(ddb, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);  // without LR_CREATEDIBSECTION: like the screen
    EXPECT_EQ(bm.bmBits, nullptr);
}

TEST_F(LoadImageTest, MalformedFilesGiveNoBitmap) {
    std::vector<uint8_t> good = bmp(24, 4, 4, BI_RGB, {}, {}, std::vector<uint8_t>(48, 7));
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        auto f = good;
        std::memcpy(f.data() + at, bytes.data(), bytes.size());
        return f;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases = {
        {"truncated rows", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"only the file header", std::vector<uint8_t>(good.begin(), good.begin() + 14)},
        {"empty", {}},
        {"not BM", with(0, {'X', 'Y'})},
        {"offset past the end", with(10, {0xFF, 0xFF, 0, 0})},
        {"huge width", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"zero height", with(22, {0, 0, 0, 0})},
        {"RLE compression", with(30, {BI_RLE8, 0, 0, 0})},
        {"bad header size", with(14, {99, 0, 0, 0})},
        {"colour table past the end", with(46, {0, 1, 0, 0})},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(load(c.file), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA)) << c.name;
    }
    EXPECT_EQ(LoadImageW(nullptr, u"Z:\\no\\such\\file.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Gdi, GetDIBitsDescribesThenCopiesBottomUp) {
    uint32_t px[3] = {0x11, 0x22, 0x33};  // one column, top to bottom
    HBITMAP h = win::gdi::bitmap_from_bgra(1, 3, reinterpret_cast<uint8_t*>(px), 4);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_NE(GetDIBits(nullptr, h, 0, 0, nullptr, &bmi, DIB_RGB_COLORS), 0);
    EXPECT_EQ(bmi.bmiHeader.biBitCount, 32);
    EXPECT_EQ(bmi.bmiHeader.biSizeImage, 12u);
    bmi.bmiHeader.biHeight = 3;  // ask for bottom-up rows
    uint32_t out[3] = {};
    ASSERT_EQ(GetDIBits(nullptr, h, 0, 3, out, &bmi, DIB_RGB_COLORS), 3);
    EXPECT_EQ(out[0], 0x33u);
    EXPECT_EQ(out[2], 0x11u);
    DeleteObject(h);
}

}  // namespace
