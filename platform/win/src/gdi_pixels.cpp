// Pixel formats: reading BITMAPINFO headers and converting rows of pixels.
#include <algorithm>
#include <cstring>

#include "gdi_objects.h"

namespace win::gdi {
namespace {

// A zero mask is answered here because __builtin_ctz is undefined for 0.
int shift_of(DWORD mask) { return mask ? __builtin_ctz(mask) : 0; }

// Takes one channel out of a pixel and scales it to 0..255, dividing by the largest value the mask
// can hold. With mask 0x7C00 the shift is 10 and max is 31, so a field of 16 becomes 16 * 255 / 31
// = 131. A channel without a mask reads as 0, which also avoids dividing by zero.
BYTE expand(DWORD pixel, DWORD mask) {
    if (!mask) return 0;
    DWORD max = mask >> shift_of(mask);
    return BYTE(((pixel & mask) >> shift_of(mask)) * 255u / max);
}

// The reverse of expand, rounded to nearest by the + 127 so that narrow fields survive a round
// trip: 131 with a 5-bit mask gives (131 * 31 + 127) / 255 = 16 again. The shift binds tighter
// than the &, so the mask is applied to the shifted value.
DWORD compress(BYTE value, DWORD mask) {
    if (!mask) return 0;
    DWORD max = mask >> shift_of(mask);
    return ((DWORD(value) * max + 127) / 255) << shift_of(mask) & mask;
}

// Gives formats without masks of their own the BI_RGB defaults: 5-5-5 at 16 bits, one byte per
// channel at 24 and 32. Indexed formats must not get here, since their pixels have no channel
// fields.
void masks_of(const PixelFormat& f, DWORD* r, DWORD* g, DWORD* b) {
    if (f.compression == BI_BITFIELDS) {
        *r = f.masks[0];
        *g = f.masks[1];
        *b = f.masks[2];
    } else if (f.bpp == 16) {
        *r = 0x7C00;
        *g = 0x03E0;
        *b = 0x001F;
    } else {
        *r = 0xFF0000;
        *g = 0x00FF00;
        *b = 0x0000FF;
    }
}

// A pixel as B, G, R, A bytes.
RGBQUAD read_pixel(const uint8_t* row, const PixelFormat& f, int x) {
    switch (f.bpp) {
        case 1:
        case 4:
        case 8: {
            int per_byte = 8 / f.bpp;
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 falls in
            // byte 1 with shift 8 - 4 * (1 + 1) = 0, the low nibble.
            int shift = 8 - f.bpp * (x % per_byte + 1);
            size_t index = (row[x / per_byte] >> shift) & ((1 << f.bpp) - 1);
            // A colour table may be shorter than the depth allows, so an index past its end reads
            // as black.
            return index < f.palette.size() ? f.palette[index] : RGBQUAD{0, 0, 0, 0};
        }
        case 24:
            return RGBQUAD{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
        case 16:
        case 32: {
            DWORD p = 0;
            if (f.bpp == 16)
                p = DWORD(row[2 * x]) | DWORD(row[2 * x + 1]) << 8;
            else
                std::memcpy(&p, row + 4 * x, 4);
            // Plain 32-bit pixels keep their fourth byte in rgbReserved, and write_pixel puts it
            // back; pixels read through masks get 0 there.
            if (f.bpp == 32 && f.compression == BI_RGB)
                return RGBQUAD{BYTE(p), BYTE(p >> 8), BYTE(p >> 16), BYTE(p >> 24)};
            DWORD r, g, b;
            masks_of(f, &r, &g, &b);
            return RGBQUAD{expand(p, b), expand(p, g), expand(p, r), 0};
        }
    }
    return RGBQUAD{};
}

// Finds the palette entry closest to a colour by squared RGB distance and remembers the last
// answer, since neighbouring pixels often repeat. It holds the palette by reference, so the
// palette must outlive it and stay unchanged while it is in use.
struct Nearest {
    const std::vector<RGBQUAD>& palette;
    // Keys have 24 bits, so this start value matches no colour and the first lookup does a real
    // search.
    DWORD last_color = 0xFFFFFFFF;
    size_t last_index = 0;

    size_t operator()(RGBQUAD c) {
        DWORD key = DWORD(c.rgbBlue) | DWORD(c.rgbGreen) << 8 | DWORD(c.rgbRed) << 16;
        if (key == last_color) return last_index;
        size_t best = 0;
        long best_distance = -1;
        for (size_t i = 0; i < palette.size(); ++i) {
            long db = long(c.rgbBlue) - palette[i].rgbBlue, dg = long(c.rgbGreen) - palette[i].rgbGreen,
                 dr = long(c.rgbRed) - palette[i].rgbRed;
            long d = db * db + dg * dg + dr * dr;
            // The strict < lets the lowest index win a tie; the negative start value accepts the
            // first entry whatever its distance. An empty palette leaves the index at 0.
            if (best_distance < 0 || d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        last_color = key;
        last_index = best;
        return best;
    }
};

// Stores one pixel in the target's format. The caller passes the same Nearest for a whole row so
// that its remembered colour carries over from pixel to pixel.
void write_pixel(uint8_t* row, const PixelFormat& f, int x, RGBQUAD c, Nearest& nearest) {
    switch (f.bpp) {
        case 1:
        case 4:
        case 8: {
            int per_byte = 8 / f.bpp;
            int shift = 8 - f.bpp * (x % per_byte + 1);
            uint8_t mask = uint8_t(((1 << f.bpp) - 1) << shift);
            uint8_t index = uint8_t(nearest(c));
            // Several pixels share this byte, so only the bits under the mask change. At 1 bit, x
            // = 10 touches byte 1 with shift 5 and mask 0x20.
            row[x / per_byte] = uint8_t((row[x / per_byte] & ~mask) | ((index << shift) & mask));
            return;
        }
        case 24:
            row[3 * x] = c.rgbBlue;
            row[3 * x + 1] = c.rgbGreen;
            row[3 * x + 2] = c.rgbRed;
            return;
        case 16:
        case 32: {
            DWORD p;
            if (f.bpp == 32 && f.compression == BI_RGB) {
                p = DWORD(c.rgbBlue) | DWORD(c.rgbGreen) << 8 | DWORD(c.rgbRed) << 16 | DWORD(c.rgbReserved) << 24;
            } else {
                DWORD r, g, b;
                masks_of(f, &r, &g, &b);
                p = compress(c.rgbRed, r) | compress(c.rgbGreen, g) | compress(c.rgbBlue, b);
            }
            if (f.bpp == 16) {
                row[2 * x] = BYTE(p);
                row[2 * x + 1] = BYTE(p >> 8);
            } else {
                std::memcpy(row + 4 * x, &p, 4);
            }
            return;
        }
    }
}

bool valid_depth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

}  // namespace

// Tells convert_row whether pixels can be copied as they are. Indexed formats need equal colour
// tables, as the same index must mean the same colour; rgbReserved is ignored. Deeper formats are
// compared by their effective masks, so 16-bit BI_RGB equals BI_BITFIELDS with 5-5-5 masks.
bool PixelFormat::same_layout(const PixelFormat& o) const {
    if (bpp != o.bpp) return false;
    if (bpp <= 8) {
        if (palette.size() != o.palette.size()) return false;
        for (size_t i = 0; i < palette.size(); ++i)
            if (palette[i].rgbRed != o.palette[i].rgbRed || palette[i].rgbGreen != o.palette[i].rgbGreen ||
                palette[i].rgbBlue != o.palette[i].rgbBlue)
                return false;
        return true;
    }
    DWORD r1, g1, b1, r2, g2, b2;
    masks_of(*this, &r1, &g1, &b1);
    masks_of(o, &r2, &g2, &b2);
    // At 32 bits, equal masks are not enough: BI_RGB carries the fourth byte along and
    // BI_BITFIELDS writes it from the masks alone, so a plain copy between them would give a
    // different result.
    bool alpha_kept = (compression == BI_RGB) == (o.compression == BI_RGB) || bpp != 32;
    return r1 == r2 && g1 == g2 && b1 == b2 && alpha_kept;
}

std::vector<RGBQUAD> default_palette(int bpp) {
    std::vector<RGBQUAD> p;
    if (bpp == 1) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    if (bpp == 4) {
        static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        // The table above is in red, green, blue order while RGBQUAD starts with blue, hence the
        // reversed indices.
        for (auto& c : vga) p.push_back(RGBQUAD{c[2], c[1], c[0], 0});
        return p;
    }
    if (bpp == 8) {
        // Steps of 51 reach exactly 255 at 5. Blue varies fastest, so a cube colour has index 36 *
        // r + 6 * g + b.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
        // The cube fills 216 entries, leaving 40 greys: i runs from 0 to 39, which is why dividing
        // by 39 ends at pure white.
        for (int i = 0; p.size() < 256; ++i) {
            BYTE v = BYTE(i * 255 / 39);
            p.push_back(RGBQUAD{v, v, v, 0});
        }
    }
    return p;
}

// Rounds up to whole alignment units, counted in bits. Three pixels at 24 bits with align 4 are 72
// bits, so (72 + 31) / 32 = 3 units, or 12 bytes.
size_t row_bytes(int width, int bpp, int align) {
    size_t bits = size_t(width) * size_t(bpp);
    size_t unit = size_t(align) * 8;
    return (bits + unit - 1) / unit * size_t(align);
}

// Reads the header through memcpy, so the input needs no alignment, and checks `available` before
// each part is read. *out is written only on success; a failure leaves it as it was.
bool parse_dib_info(const void* info, size_t available, DibInfo* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    auto* bytes = static_cast<const uint8_t*>(info);
    if (!info || available < 4) return fail("no bitmap header");
    DWORD size;
    std::memcpy(&size, bytes, 4);
    DibInfo d;
    int planes, bpp;
    DWORD compression = BI_RGB, clr_used = 0;
    if (size == sizeof(BITMAPCOREHEADER)) {
        if (available < size) return fail("truncated bitmap header");
        BITMAPCOREHEADER h;
        std::memcpy(&h, bytes, sizeof h);
        d.width = h.bcWidth;
        d.height = h.bcHeight;
        planes = h.bcPlanes;
        bpp = h.bcBitCount;
    } else if (size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124) {
        if (available < size) return fail("truncated bitmap header");
        BITMAPINFOHEADER h;
        std::memcpy(&h, bytes, sizeof h);
        // INT32_MIN has no positive counterpart, so negating it below would overflow.
        if (h.biHeight == INT32_MIN) return fail("bad height");
        d.width = h.biWidth;
        d.top_down = h.biHeight < 0;
        d.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        planes = h.biPlanes;
        bpp = h.biBitCount;
        compression = h.biCompression;
        clr_used = h.biClrUsed;
        d.x_pels_per_meter = h.biXPelsPerMeter;
        d.y_pels_per_meter = h.biYPelsPerMeter;
    } else {
        return fail("unknown bitmap header size");
    }
    if (planes != 1) return fail("planes other than 1");
    if (!valid_depth(bpp)) return fail("unsupported bits per pixel");
    if (d.width <= 0 || d.height <= 0) return fail("empty or negative size");
    if (compression == BI_ALPHABITFIELDS) compression = BI_BITFIELDS;
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return fail("unsupported compression");

    d.format.bpp = bpp;
    d.format.compression = compression;
    size_t pos = size;
    if (compression == BI_BITFIELDS) {
        // Masks follow a 40-byte header; larger headers hold them inside.
        size_t mask_at = size == 40 ? size : 40;
        if (available < mask_at + 12) return fail("truncated colour masks");
        std::memcpy(d.format.masks, bytes + mask_at, 12);
        if (size == 40) pos += 12;
    }
    size_t entry = size == sizeof(BITMAPCOREHEADER) ? 3 : 4;
    size_t entries = clr_used;
    // A count of 0 means a full table for the depth. A count above that is kept, because the extra
    // entries still take up room before the pixels; the palette itself is capped below.
    if (bpp <= 8 && (entries == 0 || entries > (size_t(1) << bpp))) entries = entries ? entries : size_t(1) << bpp;
    if (entries > 65536) return fail("colour table too large");
    if (available < pos + entries * entry) return fail("truncated colour table");
    if (bpp <= 8) {
        size_t used = std::min(entries, size_t(1) << bpp);
        for (size_t i = 0; i < used; ++i) {
            const uint8_t* e = bytes + pos + i * entry;
            d.format.palette.push_back(RGBQUAD{e[0], e[1], e[2], 0});
        }
    }
    // An 8-bit image with a 40-byte header and no stated count gives 40 + 256 * 4 = 1064. Above 8
    // bits a stated colour table is not loaded but is still counted here.
    d.header_bytes = pos + entries * entry;
    *out = d;
    return true;
}

void convert_row(const uint8_t* src, const PixelFormat& sf, uint8_t* dst, const PixelFormat& df, int width) {
    if (sf.same_layout(df)) {
        // Rounds up to whole bytes, so 10 pixels at 1 bit copy 2 bytes; row padding is not
        // touched. The rows must not overlap.
        std::memcpy(dst, src, (size_t(width) * size_t(sf.bpp) + 7) / 8);
        return;
    }
    Nearest nearest{df.palette};
    for (int x = 0; x < width; ++x) write_pixel(dst, df, x, read_pixel(src, sf, x), nearest);
}

}  // namespace win::gdi
