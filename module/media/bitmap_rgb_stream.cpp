#include "media/bitmap_rgb_stream.h"

#include <cstdlib>
#include <limits>

int BitmapToRgbStream(HBITMAP bitmap, std::vector<uint8_t>& rgb, int32_t* width, int32_t* height, int32_t* byteLength) {
    rgb.clear();
    if (!bitmap) return 0;
    DIBSECTION section{};
    if (GetObjectW(bitmap, sizeof section, &section) != int(sizeof section)) return 0;
    const BITMAP& bm = section.dsBm;
    if (!bm.bmBits || bm.bmWidth <= 0 || bm.bmHeight <= 0) return 0;
    const int bits = bm.bmBitsPixel;
    const DWORD compression = section.dsBmih.biCompression;
    if (bits != 24 && bits != 32) return 0;
    if (compression != BI_RGB && !(bits == 32 && compression == BI_BITFIELDS)) return 0;
    // Bit fields are read only in the byte order of BI_RGB's 32-bit pixels.
    if (compression == BI_BITFIELDS && (section.dsBitfields[0] != 0x00FF0000 || section.dsBitfields[1] != 0x0000FF00 ||
                                        section.dsBitfields[2] != 0x000000FF))
        return 0;
    const size_t bytesPerPixel = size_t(bits) / 8;
    const size_t w = size_t(bm.bmWidth);
    const size_t h = size_t(bm.bmHeight);
    const size_t stride = size_t(bm.bmWidthBytes);
    if (stride < w * bytesPerPixel) return 0;
    if (w * 3 > size_t(std::numeric_limits<int32_t>::max()) / h) return 0;

    // A positive header height is a bottom-up section (its first row is the
    // picture's last).
    const bool bottomUp = section.dsBmih.biHeight > 0;
    const uint8_t* pixels = static_cast<const uint8_t*>(bm.bmBits);
    rgb.assign(w * 3 * h, 0xFF);
    for (size_t r = 0; r < h; ++r) {
        const uint8_t* src = pixels + (bottomUp ? h - 1 - r : r) * stride;
        uint8_t* out = rgb.data() + r * w * 3;
        for (size_t x = 0; x < w; ++x, src += bytesPerPixel, out += 3) {
            out[0] = src[2];
            out[1] = src[1];
            out[2] = src[0];
        }
    }
    *width = int32_t(w);
    *height = int32_t(h);
    *byteLength = int32_t(rgb.size());
    return 1;
}
