// Creating bitmaps and moving pixels in and out of them as DIBs.
#include <algorithm>
#include <cstring>

#include "gdi_objects.h"

namespace win::gdi {
namespace {

// Only depths up to 8 bits store palette indexes, so deeper formats carry no colour table.
PixelFormat ddb_format(int bpp) {
    PixelFormat f;
    f.bpp = bpp;
    if (bpp <= 8) f.palette = default_palette(bpp);
    return f;
}

// The format a DIB request asks for; masks and colour table of the reply
// are chosen from the bitmap when the caller gives none.
bool requested_format(const BITMAPINFOHEADER& h, const Bitmap& b, PixelFormat* out) {
    PixelFormat f;
    f.bpp = h.biBitCount;
    if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32) return false;
    f.compression = h.biCompression;
    // Bit masks make sense only for 16 and 32 bits per pixel; run-length and other compressions
    // are refused. The masks themselves are not read here, so GetDIBits fills them in afterwards.
    if (f.compression != BI_RGB && !(f.compression == BI_BITFIELDS && (f.bpp == 16 || f.bpp == 32))) return false;
    // At equal depth the bitmap's own colours are kept, so its indexes mean the same in the reply.
    // At another depth the default palette is used.
    if (f.bpp <= 8) f.palette = b.format.bpp == f.bpp ? b.format.palette : default_palette(f.bpp);
    *out = f;
    return true;
}

}  // namespace

// Builds the bitmap with DWORD-aligned rows and fills the header that GetObjectW later reports.
// The result is not in the handle table yet; callers pass it to add().
std::shared_ptr<Bitmap> make_dib_section(const DibInfo& info) {
    auto b = make_bitmap(info.width, info.height, info.top_down, info.format, 4);
    if (!b) return nullptr;
    b->dib_section = true;
    BITMAPINFOHEADER& h = b->dib_header;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = info.width;
    // In a DIB header a negative height means the first stored row is the top one.
    h.biHeight = info.top_down ? -info.height : info.height;
    h.biPlanes = 1;
    h.biBitCount = WORD(info.format.bpp);
    h.biCompression = info.format.compression;
    h.biSizeImage = DWORD(b->bits.size());
    h.biXPelsPerMeter = info.x_pels_per_meter;
    h.biYPelsPerMeter = info.y_pels_per_meter;
    h.biClrUsed = DWORD(info.format.palette.size());
    return b;
}

// Copies the caller's top-down pixels into a new DIB section, so rows need not outlive the call.
// It relies on the default format of DibInfo having four bytes per pixel.
HBITMAP bitmap_from_bgra(int width, int height, const uint8_t* rows, int stride) {
    if (!rows || width <= 0 || height <= 0 || stride < width * 4) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DibInfo info;
    info.width = width;
    info.height = height;
    info.top_down = true;
    auto b = make_dib_section(info);
    if (!b) return nullptr;
    // Row by row, because the source may be padded: at width 3 and stride 16, 12 bytes are taken
    // from each 16.
    for (int y = 0; y < height; ++y) std::memcpy(b->row(y), rows + size_t(stride) * size_t(y), size_t(width) * 4);
    return static_cast<HBITMAP>(add(b));
}

// Writes header, masks, colour table and pixels into one movable global block, which the caller
// then owns. A 2x2 bitmap at 24 bits has 8-byte rows and no table, so it takes 40 + 16 = 56 bytes.
HGLOBAL packed_dib_from_bitmap(HBITMAP bitmap) {
    auto b = get_as<Bitmap>(bitmap);
    if (!b) return nullptr;
    const PixelFormat& f = b->format;
    // Three DWORD masks, which sit between the header and the colour table.
    size_t masks = f.compression == BI_BITFIELDS ? 12 : 0;
    size_t table = f.palette.size() * sizeof(RGBQUAD);
    size_t stride = row_bytes(b->width, f.bpp, 4);
    size_t size = sizeof(BITMAPINFOHEADER) + masks + table + stride * size_t(b->height);
    // Zeroed memory keeps the padding at the row ends from carrying old heap contents.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    // The positive height declares the rows bottom-up, which the copy loop below has to match.
    // 3780 pixels per metre is about 96 dpi.
    BITMAPINFOHEADER header{sizeof header,
                            b->width,
                            b->height,
                            1,
                            WORD(f.bpp),
                            f.compression,
                            DWORD(stride * size_t(b->height)),
                            3780,
                            3780,
                            DWORD(f.palette.size()),
                            0};
    std::memcpy(p, &header, sizeof header);
    if (masks) std::memcpy(p + sizeof header, f.masks, masks);
    if (table) std::memcpy(p + sizeof header + masks, f.palette.data(), table);
    uint8_t* pixels = p + sizeof header + masks + table;
    // y counts from the top, so the rows are stored in reverse: with a height of 3, row 0 goes to
    // position 2.
    for (int y = 0; y < b->height; ++y)
        convert_row(b->row(y), f, pixels + stride * size_t(b->height - 1 - y), f, b->width);
    GlobalUnlock(h);
    return h;
}

HBITMAP bitmap_from_packed_dib(const void* dib, size_t size) {
    DibInfo info;
    if (!parse_dib_info(dib, size, &info, nullptr)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    size_t stride = row_bytes(info.width, info.format.bpp, 4);
    // Checks by division that all rows lie within the given size, so the product cannot overflow.
    // At 10x10 and 24 bits the stride is 32: with 319 bytes left, 319 / 10 is 31 and the data is
    // refused. This needs a positive height and header_bytes no larger than size from
    // parse_dib_info.
    if (stride > (size - info.header_bytes) / size_t(info.height)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The result is a 32-bit top-down bitmap whatever depth the source has; convert_row translates
    // each row.
    auto b = make_bitmap(info.width, info.height, true, ddb_format(32), 2);
    if (!b) return nullptr;
    auto* pixels = static_cast<const uint8_t*>(dib) + info.header_bytes;
    for (int y = 0; y < info.height; ++y) {
        size_t stored = size_t(info.top_down ? y : info.height - 1 - y);
        convert_row(pixels + stride * stored, info.format, b->row(y), b->format, info.width);
    }
    return static_cast<HBITMAP>(add(b));
}

}  // namespace win::gdi

using namespace win;
using gdi::Bitmap;
using gdi::DeviceContext;
using gdi::PixelFormat;

extern "C" {

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits) {
    if (nWidth < 0 || nHeight < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size yields the shared stock bitmap, not a new object; deleting it later reports
    // success and does nothing.
    if (nWidth == 0 || nHeight == 0) return gdi::default_bitmap();
    UINT bpp = nPlanes * nBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = gdi::make_bitmap(nWidth, nHeight, true, gdi::ddb_format(int(bpp)), 2);
    if (!b) return nullptr;
    // The caller's rows must be padded to 16 bits like the storage here: a 3x2 monochrome bitmap
    // reads 2 bytes per row, 4 in all. Without data the pixels stay zero.
    if (lpBits) std::memcpy(b->bits.data(), lpBits, b->bits.size());
    return static_cast<HBITMAP>(gdi::add(b));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    auto dc = gdi::get_as<DeviceContext>(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (cx == 0 || cy == 0) return gdi::default_bitmap();
    // A memory DC makes bitmaps like the one selected into it: a fresh
    // memory DC holds the monochrome default bitmap, so it makes monochrome
    // bitmaps, as on Windows.
    PixelFormat f = gdi::ddb_format(32);
    if (dc->memory)
        if (auto selected = gdi::get_as<Bitmap>(dc->bitmap)) f = selected->format;
    // Only the pixel format is taken over. Even if the selected bitmap is a DIB section, the new
    // one is an ordinary bitmap with 16-bit row alignment.
    auto b = gdi::make_bitmap(cx, cy, true, f, 2);
    return b ? static_cast<HBITMAP>(gdi::add(b)) : nullptr;
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection, DWORD) {
    // Cleared first, so that every failure below leaves a null pointer.
    if (ppvBits) *ppvBits = nullptr;
    if ((hdc && !gdi::get_as<DeviceContext>(hdc)) || hSection || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    gdi::DibInfo info;
    // The API passes no length for the header, so SIZE_MAX stands in and the caller must supply a
    // complete one.
    if (!gdi::parse_dib_info(pbmi, SIZE_MAX, &info, nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = gdi::make_dib_section(info);
    if (!b) return nullptr;
    // The caller draws straight into this storage, so bits must not be resized or reassigned while
    // the bitmap exists.
    if (ppvBits) *ppvBits = b->bits.data();
    return static_cast<HBITMAP>(gdi::add(b));
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits,
                              const BITMAPINFO* pbmi, UINT iUsage) {
    // INT32_MIN is excluded because negating it below would overflow.
    if (!pbmih || pbmih->biSize < sizeof(BITMAPINFOHEADER) || pbmih->biWidth <= 0 || pbmih->biHeight == 0 ||
        pbmih->biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int height = pbmih->biHeight < 0 ? -pbmih->biHeight : pbmih->biHeight;
    auto b = gdi::make_bitmap(pbmih->biWidth, height, true, gdi::ddb_format(32), 2);
    if (!b) return nullptr;
    // Registered before the pixels are set, because SetDIBits finds the bitmap by its handle.
    // pbmih supplies only the size; the layout of pjBits is described by pbmi.
    HBITMAP h = static_cast<HBITMAP>(gdi::add(b));
    if ((flInit & CBM_INIT) && pjBits && pbmi) SetDIBits(hdc, h, 0, UINT(height), pjBits, pbmi, iUsage);
    return h;
}

int WINAPI GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT) {
    auto b = gdi::get_as<Bitmap>(hbm);
    if (!b || !lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(b ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    BITMAPINFOHEADER& h = lpbmi->bmiHeader;
    // A zero bit count without a buffer is a query: the header is filled in and no pixels are
    // converted.
    if (!lpvBits && h.biBitCount == 0) {
        // Describe the bitmap.
        h.biWidth = b->width;
        h.biHeight = b->dib_section && b->top_down ? -b->height : b->height;
        h.biPlanes = 1;
        h.biBitCount = WORD(b->format.bpp);
        h.biCompression = b->format.compression;
        h.biSizeImage = DWORD(gdi::row_bytes(b->width, b->format.bpp, 4) * size_t(b->height));
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        // These 12 bytes land behind the header, so the caller needs room for three masks there.
        if (b->format.compression == BI_BITFIELDS) std::memcpy(lpbmi->bmiColors, b->format.masks, 12);
        return 1;
    }
    PixelFormat want;
    if (!gdi::requested_format(h, *b, &want) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (want.compression == BI_BITFIELDS) {
        DWORD* masks = reinterpret_cast<DWORD*>(lpbmi->bmiColors);
        // If the caller left all masks zero, the usual layout is chosen and written back: 5-6-5
        // for 16 bits, 8-8-8 for 32. Masks the caller did set are used as they are.
        if (!masks[0] && !masks[1] && !masks[2]) {
            bool b565 = want.bpp == 16;
            masks[0] = b565 ? 0xF800 : 0xFF0000;
            masks[1] = b565 ? 0x07E0 : 0x00FF00;
            masks[2] = b565 ? 0x001F : 0x0000FF;
        }
        std::memcpy(want.masks, masks, 12);
    }
    // Done before the null-buffer return, so a call without pixels still gets the colour table. At
    // 8 bits, 256 entries need 1024 bytes behind the header.
    if (want.bpp <= 8) std::memcpy(lpbmi->bmiColors, want.palette.data(), want.palette.size() * sizeof(RGBQUAD));
    // The row size follows the requested width, not the bitmap's. If the request is wider, the
    // rest of each output row is left untouched.
    size_t stride = gdi::row_bytes(h.biWidth, want.bpp, 4);
    bool top_down = h.biHeight < 0;
    int rows = top_down ? -h.biHeight : h.biHeight;
    h.biSizeImage = DWORD(stride * size_t(rows));
    if (h.biBitCount <= 8) h.biClrUsed = DWORD(want.palette.size());
    if (!lpvBits) return rows;

    int width = std::min<int>(h.biWidth, b->width);
    auto* out = static_cast<uint8_t*>(lpvBits);
    int copied = 0;
    // s numbers scan lines from the bottom unless the request is top-down, and output starts at
    // the beginning of the buffer. For a bitmap of height 10 with start 2 and 3 lines, bottom-up,
    // rows 7, 6 and 5 fill buffer rows 0, 1 and 2. Lines past the bitmap's height are not counted.
    for (UINT s = start; s < start + cLines && s < UINT(b->height); ++s, ++copied) {
        int y = top_down ? int(s) : b->height - 1 - int(s);
        gdi::convert_row(b->row(y), b->format, out + stride * (s - start), want, width);
    }
    return copied;
}

int WINAPI SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits, const BITMAPINFO* lpbmi, UINT) {
    auto b = gdi::get_as<Bitmap>(hbm);
    gdi::DibInfo info;
    if (!b || !lpBits || !gdi::parse_dib_info(lpbmi, SIZE_MAX, &info, nullptr)) {
        SetLastError(b ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    // lpBits begins with scan line start, so the source offset is counted from there, in rows
    // sized by the DIB's width.
    size_t stride = gdi::row_bytes(info.width, info.format.bpp, 4);
    int width = std::min(info.width, b->width);
    auto* in = static_cast<const uint8_t*>(lpBits);
    int copied = 0;
    for (UINT s = start; s < start + cLines && s < UINT(info.height); ++s, ++copied) {
        int y = info.top_down ? int(s) : info.height - 1 - int(s);
        if (y >= b->height) continue;
        gdi::convert_row(in + stride * (s - start), info.format, b->row(y), b->format, width);
    }
    return copied;
}

}  // extern "C"
