// DIB sections to RGB image bytes: the section's own depth and stride,
// either row order, and the depths that are refused.
#include "media/bitmap_rgb_stream.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Owns the bitmap; the pixel memory belongs to the section and goes with DeleteObject, so bits
// must not be freed or used afterwards. Pass it by reference, since a copy would delete the same
// handle twice.
struct Section {
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    ~Section() {
        if (bitmap) DeleteObject(bitmap);
    }
};

void Make(Section& s, int width, int height, int bitCount) {
    // Room for the colour table of the palette depths.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    // A negative height asks for a section whose top row comes first in memory; a positive one
    // stores the bottom row first.
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bitCount);
    info.header.biCompression = BI_RGB;
    void* bits = nullptr;
    s.bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    s.bits = static_cast<uint8_t*>(bits);
}

// Pixel (x, y) of the picture (y from the top) as B, G, R = x, y, 7.
void Paint(Section& s, int width, int height, int bitCount, bool bottomUp) {
    const int bpp = bitCount / 8;
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3, times 4
    // gives 12 bytes for 9 bytes of pixels.
    const int stride = ((width * bitCount + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = s.bits + (bottomUp ? height - 1 - y : y) * stride;
        for (int x = 0; x < width; ++x) {
            row[x * bpp + 0] = uint8_t(x);
            row[x * bpp + 1] = uint8_t(y);
            row[x * bpp + 2] = 7;
            // The fourth byte gets a value of its own, so a reader that takes it for a colour
            // fails the comparison.
            if (bpp == 4) row[x * bpp + 3] = 0xAA;
        }
    }
}

TEST(BitmapToRgbStream, ReadsEachDepthWithItsStrideTopRowFirst) {
    struct Case {
        int width, height, bits;
    } cases[] = {{3, 2, 24}, {5, 3, 32}, {3, -2, 24}, {200, 100, 24}};
    for (const Case& c : cases) {
        Section s;
        Make(s, c.width, c.height, c.bits);
        ASSERT_TRUE(s.bitmap && s.bits);
        const int h = c.height < 0 ? -c.height : c.height;
        Paint(s, c.width, h, c.bits, c.height > 0);
        std::vector<uint8_t> rgb;
        int32_t w = 0, hh = 0, n = 0;
        ASSERT_EQ(BitmapToRgbStream(s.bitmap, rgb, &w, &hh, &n), 1);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(hh, h);
        EXPECT_EQ(n, c.width * 3 * h);
        ASSERT_EQ(rgb.size(), size_t(n));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The output has no row padding: pixel (1, 1) of a 3-pixel-wide picture starts at
                // (3 + 1) * 3 = 12. Its bytes are R, G, B, the reverse of what Paint wrote, hence
                // 7, y, x.
                const uint8_t* p = &rgb[size_t((y * c.width + x) * 3)];
                ASSERT_EQ(p[0], 7) << c.width << "x" << c.height << " at " << x << "," << y;
                ASSERT_EQ(p[1], uint8_t(y));
                ASSERT_EQ(p[2], uint8_t(x));
            }
    }
}

TEST(BitmapToRgbStream, RefusesOtherDepthsAndNonSections) {
    for (int bits : {1, 4, 8, 16}) {
        Section s;
        Make(s, 4, 4, bits);
        // A depth the platform cannot create a section for is skipped, since there is no bitmap to
        // refuse.
        if (!s.bitmap) continue;
        std::vector<uint8_t> rgb;
        int32_t w = 0, h = 0, n = 0;
        EXPECT_EQ(BitmapToRgbStream(s.bitmap, rgb, &w, &h, &n), 0) << bits;
    }
    std::vector<uint8_t> rgb;
    int32_t w = 0, h = 0, n = 0;
    EXPECT_EQ(BitmapToRgbStream(nullptr, rgb, &w, &h, &n), 0);
}

}  // namespace
