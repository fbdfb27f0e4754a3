// The GDI object table and the pixel formats of bitmaps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace win::gdi {

// How pixels are stored: bits per pixel, BI_RGB or BI_BITFIELDS with its
// masks, and the colour table of indexed formats.
struct PixelFormat {
    int bpp = 32;
    DWORD compression = BI_RGB;
    DWORD masks[3] = {0, 0, 0};  // red, green, blue, for BI_BITFIELDS
    std::vector<RGBQUAD> palette;

    bool same_layout(const PixelFormat& o) const;
};

// The standard colour table of an indexed depth (black and white; the 16
// VGA colours; a 6x6x6 cube with greys).
std::vector<RGBQUAD> default_palette(int bpp);

// Bytes per row: rows are padded to `align` bytes (4 for DIBs, 2 for DDBs).
size_t row_bytes(int width, int bpp, int align);

struct Object {
    virtual ~Object() = default;
    virtual DWORD type() const = 0;
    bool stock = false;
};

struct Bitmap : Object {
    DWORD type() const override { return OBJ_BITMAP; }
    int width = 1;
    int height = 1;
    bool top_down = true;
    bool dib_section = false;
    PixelFormat format;
    size_t stride = 0;
    std::vector<uint8_t> bits;
    BITMAPINFOHEADER dib_header{};  // as the DIB section was created
    HDC selected_in = nullptr;

    uint8_t* row(int y) { return bits.data() + stride * size_t(top_down ? y : height - 1 - y); }
    const uint8_t* row(int y) const { return bits.data() + stride * size_t(top_down ? y : height - 1 - y); }
};

struct DeviceContext : Object {
    DWORD type() const override { return memory ? OBJ_MEMDC : OBJ_DC; }
    bool memory = false;
    HWND window = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
};

struct EnhMetaFile : Object {
    DWORD type() const override { return OBJ_ENHMETAFILE; }
    std::vector<uint8_t> bytes;
};

struct StockObject : Object {
    explicit StockObject(DWORD t) : kind(t) { stock = true; }
    DWORD type() const override { return kind; }
    DWORD kind;
};

HGDIOBJ add(std::shared_ptr<Object> object);
std::shared_ptr<Object> get(HGDIOBJ h);
template <class T>
std::shared_ptr<T> get_as(HGDIOBJ h) {
    return std::dynamic_pointer_cast<T>(get(h));
}
bool remove(HGDIOBJ h);

// The 1 x 1 monochrome bitmap every new memory DC starts with.
HBITMAP default_bitmap();

// A new bitmap with zeroed pixels; null (ERROR_NOT_ENOUGH_MEMORY or
// ERROR_INVALID_PARAMETER) when the size is unusable.
std::shared_ptr<Bitmap> make_bitmap(int width, int height, bool top_down, const PixelFormat& format, int align);

// What a BITMAPINFO describes, read within `available` bytes.
struct DibInfo {
    int width = 0;
    int height = 0;  // absolute
    bool top_down = false;
    PixelFormat format;
    size_t header_bytes = 0;  // header, masks and colour table
    LONG x_pels_per_meter = 0;
    LONG y_pels_per_meter = 0;
};
// False (with the reason in *error) for anything but BI_RGB and
// BI_BITFIELDS at 1, 4, 8, 16, 24 or 32 bits, or a header that does not fit.
bool parse_dib_info(const void* info, size_t available, DibInfo* out, std::string* error);

// A zeroed DIB section of the described size and format, its header as
// GetObjectW reports it; null when the size is unusable.
struct DibInfo;
std::shared_ptr<Bitmap> make_dib_section(const DibInfo& info);

// Converts one row of `width` pixels between formats (a plain copy when the
// layouts agree). Indexed targets get the nearest colour of their table.
void convert_row(const uint8_t* src, const PixelFormat& src_format, uint8_t* dst, const PixelFormat& dst_format,
                 int width);

}  // namespace win::gdi
