// The PNG that PowerPoint puts on the clipboard for a rasterised shape, taken
// apart: its size and resolution, its alpha channel as a plane of bytes when
// that plane really holds transparency, and the picture without alpha as an
// 8-bit RGB PNG file. Over libpng; a libpng error ends the call with a
// failure answer, never the process.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

struct PngReadCursor {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

struct PngImageInfo {
    uint32_t width;
    uint32_t height;
    uint32_t xPixelsPerMetre;  // 0 and 0 without a pHYs chunk in metres
    uint32_t yPixelsPerMetre;
};

// What the transparency test reads of the conversion: the PowerPoint major
// version and the render flag of the image-shape rendering (0 for a gradient
// raster, else 1).
struct PngRenderContext {
    int pptMajorVersion = 0;
    int renderFlag = 1;
};

// The alpha plane (width x height bytes, rows top to bottom, malloc'd, the
// caller frees it) when the PNG has an alpha channel or tRNS and the plane
// holds transparency in the region the context selects; null otherwise.
// *out (and *planeBytes when given) are set only with a plane.
uint8_t* DecodePngAlpha(const uint8_t* bytes, size_t size, const PngRenderContext* context, PngImageInfo* out,
                        size_t* planeBytes = nullptr);

// 1 with *out filled when the PNG has a pHYs chunk in metres; else 0, *out untouched.
int32_t ReadPngResolution(const uint8_t* bytes, size_t size, const void* unused, PngImageInfo* out);

// Writes the PNG as 8-bit RGB without alpha, keeping its ancillary chunks.
// 0 on success, 1 on failure (reported on stderr). The file is written
// beside the target and moved over it only once complete.
int32_t WriteOpaquePngFile(const uint8_t* bytes, size_t size, const char16_t* outputPath);

// Whether a value below 255 lies in the region of the plane chosen from the
// context (see the rules in the source).
bool AlphaPlaneHasTransparency(const uint8_t* plane, int32_t width, int32_t height, const PngRenderContext* context);

// The libpng read callback over the PngReadCursor of the I/O pointer.
void ReadPngFromMemory(png_structp png, png_bytep destination, size_t length);

// Reads the rows of an opened PNG down to one alpha byte per pixel; null for
// a PNG whose rows do not become four 8-bit channels.
uint8_t* DecodeAlphaPlane(png_structp png, png_infop info);

// The module's read transformation: keep one 8-bit channel of each pixel of
// a 2- or 4-channel row. Installed as libpng's user transform.
void png_set_keep_alpha(png_structp png);
inline constexpr int kKeepAlphaSelector = 0x80;  // keep the alpha channel; else the first
void png_do_keep_alpha(png_row_infop rowInfo, png_bytep row, int selector);
