// LoadImageW for BMP files:
//   BITMAPFILEHEADER (14 bytes, "BM", bfOffBits = where the rows start)
//   a core, info, V4 or V5 header; BI_BITFIELDS masks; the colour table
//   rows, each padded to 4 bytes, bottom-up unless the height is negative
// Every offset and size is checked against the file's length before it is
// used, so a truncated or lying file gives a null handle, never a read past
// the end. RLE, JPEG and PNG compression are not read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_objects.h"

namespace win::gdi {
namespace {

constexpr size_t kMaxFileSize = size_t(1) << 30;

bool read_file(const std::string& path, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out->size() + n > kMaxFileSize) {
            std::fclose(f);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        out->insert(out->end(), buf, buf + n);
    }
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) SetLastError(ERROR_READ_FAULT);
    return ok;
}

std::shared_ptr<Bitmap> decode(const std::vector<uint8_t>& file) {
    BITMAPFILEHEADER fh;
    if (file.size() < sizeof fh + 12) return nullptr;
    std::memcpy(&fh, file.data(), sizeof fh);
    if (fh.bfType != 0x4D42) return nullptr;  // "BM"
    DibInfo info;
    if (!parse_dib_info(file.data() + sizeof fh, file.size() - sizeof fh, &info, nullptr)) return nullptr;
    size_t offset = fh.bfOffBits ? fh.bfOffBits : sizeof fh + info.header_bytes;
    size_t stride = row_bytes(info.width, info.format.bpp, 4);
    if (offset > file.size() || stride > (file.size() - offset) / size_t(info.height)) return nullptr;
    auto b = make_dib_section(info);
    if (!b) return nullptr;
    const uint8_t* pixels = file.data() + offset;
    for (int y = 0; y < info.height; ++y) {
        size_t stored = size_t(info.top_down ? y : info.height - 1 - y);
        std::memcpy(b->row(y), pixels + stored * stride, stride);
    }
    return b;
}

// Nearest-neighbour resampling into the same format.
std::shared_ptr<Bitmap> resized(const Bitmap& src, int width, int height) {
    DibInfo info;
    info.width = width;
    info.height = height;
    info.top_down = src.top_down;
    info.format = src.format;
    auto b = make_dib_section(info);
    if (!b) return nullptr;
    PixelFormat rgb;
    std::vector<uint8_t> line(size_t(src.width) * 4), out(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        convert_row(src.row(int(int64_t(y) * src.height / height)), src.format, line.data(), rgb, src.width);
        for (int x = 0; x < width; ++x)
            std::memcpy(&out[size_t(x) * 4], &line[size_t(int64_t(x) * src.width / width) * 4], 4);
        convert_row(out.data(), rgb, b->row(y), b->format, width);
    }
    return b;
}

// What LoadImageW makes without LR_CREATEDIBSECTION: a bitmap compatible
// with the screen (32 bits), or monochrome for LR_MONOCHROME.
std::shared_ptr<Bitmap> as_device_bitmap(const Bitmap& src, bool monochrome) {
    PixelFormat f;
    f.bpp = monochrome ? 1 : 32;
    if (monochrome) f.palette = default_palette(1);
    auto b = make_bitmap(src.width, src.height, true, f, 2);
    if (!b) return nullptr;
    for (int y = 0; y < src.height; ++y) convert_row(src.row(y), src.format, b->row(y), f, src.width);
    return b;
}

}  // namespace
}  // namespace win::gdi

using namespace win;

extern "C" HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    if (type != IMAGE_BITMAP) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (hInst || !(fuLoad & LR_LOADFROMFILE) || !name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);  // no module resources here
        return nullptr;
    }
    std::string path;
    if (!to_linux_path(name, path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    std::vector<uint8_t> file;
    if (!gdi::read_file(path, &file)) return nullptr;
    auto b = gdi::decode(file);
    if (!b) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int width = cx ? cx : b->width, height = cy ? cy : b->height;
    if (width != b->width || height != b->height) b = gdi::resized(*b, width, height);
    if (b && !(fuLoad & LR_CREATEDIBSECTION)) b = gdi::as_device_bitmap(*b, fuLoad & LR_MONOCHROME);
    if (!b) return nullptr;
    return gdi::add(b);
}
