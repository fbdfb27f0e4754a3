/*
 * Works on PNG images held in memory: it extracts an 8-bit alpha plane, reads the resolution, and
 * writes a copy without alpha to a file. All three read through a cursor over the caller's bytes.
 * libpng reports errors by a long jump, so each entry point sets a return point that frees what it
 * holds and answers failure. Transformations are registered after the header is read and before
 * the info is updated; the row layout is settled only then.
 */
#include "pdf/png_alpha.h"

#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/files.h"
#include "win/unicode.h"

namespace {

// libpng calls this for each row after its own transformations, so the row already has 8-bit
// samples.
void KeepAlphaTransform(png_structp, png_row_infop rowInfo, png_bytep row) {
    png_do_keep_alpha(rowInfo, row, kKeepAlphaSelector);
}

// The expansions both readers ask for: whatever the source, rows of 8-bit RGB
// samples (with alpha when the source has alpha or tRNS).
void ExpandToRgb8(png_structp png, png_infop info) {
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
}

bool HasMetricResolution(png_structp png, png_infop info, png_uint_32* x, png_uint_32* y) {
    int unit = PNG_RESOLUTION_UNKNOWN;
    // libpng fills x and y for an unknown unit as well, where they give only an aspect ratio.
    // Callers must ignore them when this answers false.
    return png_get_pHYs(png, info, x, y, &unit) && unit == PNG_RESOLUTION_METER;
}

// A region of rows [row0, row0 + rows) and columns [col0, col0 + cols).
struct Region {
    int64_t row0, rows, col0, cols;
};

// Chooses which part of the image is searched for transparency. Without a context or render flag
// it is a block in the middle: 800 by 600 gives columns 300 to 499 and rows 225 to 374. Version 10
// leaves out the last row and column, version 12 a border of one pixel on all sides, and other
// versions take everything. A side shorter than 4 pixels makes the middle block empty.
Region TransparencyRegion(int32_t width, int32_t height, const PngRenderContext* context) {
    if (!context || context->renderFlag == 0) return {3 * (height / 8), height / 4, 3 * (width / 8), width / 4};
    switch (context->pptMajorVersion) {
        case 10:
            return {0, height - 1, 0, width - 1};
        case 12:
            return {1, height - 2, 1, width - 2};
        default:
            return {0, height, 0, width};
    }
}

}  // namespace

void ReadPngFromMemory(png_structp png, png_bytep destination, size_t length) {
    auto* cursor = static_cast<PngReadCursor*>(png_get_io_ptr(png));
    // Position never passes size, because each read advances by at most what is left; the
    // subtraction therefore cannot wrap.
    size_t left = cursor->size - cursor->position;
    size_t count = length < left ? length : left;
    if (count) std::memcpy(destination, cursor->bytes + cursor->position, count);
    cursor->position += count;
    // A short read is a truncated PNG: libpng must not go on with the
    // unfilled part of its buffer.
    if (count < length) png_error(png, "read past the end of the PNG");
}

void png_set_keep_alpha(png_structp png) {
    png_set_read_user_transform_fn(png, &KeepAlphaTransform);
    // Announces the shape the callback produces, 8 bits and one channel, so that libpng counts one
    // byte per pixel for each row.
    png_set_user_transform_info(png, nullptr, 8, 1);
}

// Reduces each pixel to one byte in place. Rows that are not 8-bit with 2 or 4 channels are left
// as they are.
void png_do_keep_alpha(png_row_infop rowInfo, png_bytep row, int selector) {
    if (rowInfo->bit_depth != 8 || (rowInfo->channels != 4 && rowInfo->channels != 2)) return;
    const unsigned channels = rowInfo->channels;
    // The alpha is the last channel: byte 3 of RGBA, byte 1 of grey with alpha. Without the
    // selector bit the first channel is kept.
    const unsigned keep = (selector & kKeepAlphaSelector) ? channels - 1 : 0;
    const png_uint_32 width = rowInfo->width;
    // Runs forward safely in place, since the source index is never below i: in RGBA, pixel 2
    // moves from byte 11 to byte 2.
    for (png_uint_32 i = 0; i < width; ++i) row[i] = row[i * channels + keep];
    // libpng goes on working with this row, so its description must match the packed bytes.
    rowInfo->channels = 1;
    rowInfo->color_type = PNG_COLOR_TYPE_GRAY;
    rowInfo->pixel_depth = 8;
    rowInfo->rowbytes = width;
}

// Expects the header to have been read and the caller's return point to be set. The result is a
// malloc'd plane of width times height bytes, which passes to the caller. Null means no alpha, an
// empty image, lack of memory or a decoding error.
uint8_t* DecodeAlphaPlane(png_structp png, png_infop info) {
    // libpng takes one update of the info per read, so the channel count the
    // expansions give is worked out beforehand: RGB plus alpha only when the
    // source has alpha or tRNS.
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                       png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (!alpha) return nullptr;
    ExpandToRgb8(png, info);
    png_set_keep_alpha(png);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const size_t width = png_get_image_width(png, info);
    const size_t height = png_get_image_height(png, info);
    // Guards the product used for the allocation below. No return point has been swapped yet, so
    // leaving directly is fine.
    if (width == 0 || height == 0 || width > SIZE_MAX / height) return nullptr;

    // Our own return point while the plane is being filled, so a libpng
    // error frees what was allocated; the caller's is put back after.
    jmp_buf outer;
    std::memcpy(outer, png_jmpbuf(png), sizeof(jmp_buf));
    // Volatile because both change between setjmp and a possible long jump; without it their
    // values in the handler would be indeterminate.
    uint8_t* volatile plane = nullptr;
    png_bytepp volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        std::free(plane);
        std::memcpy(png_jmpbuf(png), outer, sizeof(jmp_buf));
        return nullptr;
    }
    plane = static_cast<uint8_t*>(std::malloc(width * height));
    rows = static_cast<png_bytepp>(std::malloc(height * sizeof(png_bytep)));
    if (!plane || !rows) {
        std::free(rows);
        std::free(plane);
        std::memcpy(png_jmpbuf(png), outer, sizeof(jmp_buf));
        return nullptr;
    }
    // The rows point into the one plane, packed without padding, so pixel (x, y) is at y * width +
    // x.
    for (size_t i = 0; i < height; ++i) rows[i] = plane + i * width;
    // Runs through all the passes of an interlaced image itself.
    png_read_image(png, rows);
    std::free(rows);
    // Reading the end can still raise an error, and the handler frees rows; null keeps it from
    // freeing them twice.
    rows = nullptr;
    png_read_end(png, nullptr);
    std::memcpy(png_jmpbuf(png), outer, sizeof(jmp_buf));
    return plane;
}

// A single value below 255 inside the region is enough. Transparency outside the region is not
// seen, and an empty region answers false.
bool AlphaPlaneHasTransparency(const uint8_t* plane, int32_t width, int32_t height, const PngRenderContext* context) {
    if (!plane || width <= 0 || height <= 0) return false;
    Region r = TransparencyRegion(width, height, context);
    for (int64_t y = r.row0; y < r.row0 + r.rows; ++y) {
        const uint8_t* row = plane + y * int64_t(width);
        for (int64_t x = r.col0; x < r.col0 + r.cols; ++x)
            if (row[x] < 255) return true;
    }
    return false;
}

// Answers an alpha plane, to be freed with std::free, only if the searched region has some
// transparency. Otherwise it answers null and leaves out and planeBytes untouched, so null stands
// for an opaque image as well as for an error.
uint8_t* DecodePngAlpha(const uint8_t* bytes, size_t size, const PngRenderContext* context, PngImageInfo* out,
                        size_t* planeBytes) {
    if (!bytes || !out) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    uint8_t* volatile plane = nullptr;
    // setjmp comes last, because png must exist by then and the structures must be ready to be
    // destroyed if an error jumps back here.
    if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
        std::free(plane);
        png_destroy_read_struct(&png, &info, &endInfo);
        return nullptr;
    }
    PngReadCursor cursor{bytes, size, 0};
    png_set_read_fn(png, &cursor, &ReadPngFromMemory);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    if (hasAlpha || png_get_valid(png, info, PNG_INFO_tRNS)) {
        plane = DecodeAlphaPlane(png, info);
        // An opaque plane is of no use to the caller and is dropped. PNG limits both sides to 2^31
        // - 1, so the casts keep their values.
        if (plane && !AlphaPlaneHasTransparency(plane, int32_t(width), int32_t(height), context)) {
            std::free(plane);
            plane = nullptr;
        }
        if (plane) {
            png_uint_32 x = 0, y = 0;
            // Zero in both fields tells the caller that the image gives no resolution in metres.
            if (!HasMetricResolution(png, info, &x, &y)) x = y = 0;
            *out = {width, height, x, y};
            if (planeBytes) *planeBytes = size_t(width) * height;
        }
    }
    uint8_t* result = plane;
    png_destroy_read_struct(&png, &info, &endInfo);
    return result;
}

// Reads no further than the chunks before the image data, so the pixels are not decoded. It
// answers 1 with out filled when there is a resolution per metre, else 0 with out untouched.
int32_t ReadPngResolution(const uint8_t* bytes, size_t size, const void*, PngImageInfo* out) {
    if (!bytes || !out) return 0;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    PngReadCursor cursor{bytes, size, 0};
    png_set_read_fn(png, &cursor, &ReadPngFromMemory);
    png_read_info(png, info);
    png_uint_32 x = 0, y = 0;
    int32_t found = HasMetricResolution(png, info, &x, &y) ? 1 : 0;
    if (found) *out = {png_get_image_width(png, info), png_get_image_height(png, info), x, y};
    png_destroy_read_struct(&png, &info, nullptr);
    return found;
}

namespace {

// The ancillary chunks carried over, in the order they are written.
void CopyHeaderChunks(png_structp rd, png_infop ri, png_structp wr, png_infop wi) {
    png_uint_32 width, height;
    int depth, colorType, interlace, compression, filter;
    png_get_IHDR(rd, ri, &width, &height, &depth, &colorType, &interlace, &compression, &filter);
    png_set_IHDR(wr, wi, width, height, depth, colorType, interlace, compression, filter);

    double wx, wy, rx, ry, gx, gy, bx, by;
    if (png_get_cHRM(rd, ri, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by))
        png_set_cHRM(wr, wi, wx, wy, rx, ry, gx, gy, bx, by);
    double gamma;
    if (png_get_gAMA(rd, ri, &gamma)) png_set_gAMA(wr, wi, gamma);
    png_charp iccName;
    int iccCompression;
    png_bytep profile;
    png_uint_32 profileLength;
    if (png_get_iCCP(rd, ri, &iccName, &iccCompression, &profile, &profileLength))
        png_set_iCCP(wr, wi, iccName, iccCompression, profile, profileLength);
    int intent;
    if (png_get_sRGB(rd, ri, &intent)) png_set_sRGB(wr, wi, intent);
    png_colorp palette;
    int paletteCount;
    if (png_get_PLTE(rd, ri, &palette, &paletteCount)) png_set_PLTE(wr, wi, palette, paletteCount);
    png_color_16p background;
    if (png_get_bKGD(rd, ri, &background)) png_set_bKGD(wr, wi, background);
    png_uint_16p histogram;
    if (png_get_hIST(rd, ri, &histogram)) png_set_hIST(wr, wi, histogram);
    png_int_32 offX, offY;
    int offUnit;
    if (png_get_oFFs(rd, ri, &offX, &offY, &offUnit)) png_set_oFFs(wr, wi, offX, offY, offUnit);
    png_charp purpose, units;
    png_int_32 x0, x1;
    int calType, calCount;
    png_charpp params;
    if (png_get_pCAL(rd, ri, &purpose, &x0, &x1, &calType, &calCount, &units, &params))
        png_set_pCAL(wr, wi, purpose, x0, x1, calType, calCount, units, params);
    png_uint_32 resX, resY;
    int resUnit;
    if (png_get_pHYs(rd, ri, &resX, &resY, &resUnit)) png_set_pHYs(wr, wi, resX, resY, resUnit);
    png_color_8p sigBits;
    if (png_get_sBIT(rd, ri, &sigBits)) png_set_sBIT(wr, wi, sigBits);
    int scalUnit;
    double scalW, scalH;
    if (png_get_sCAL(rd, ri, &scalUnit, &scalW, &scalH)) png_set_sCAL(wr, wi, scalUnit, scalW, scalH);
}

// Runs twice, with the chunks found before the image and again with those found after it, so that
// they keep their side of the image data.
void CopyTrailingChunks(png_structp rd, png_infop ri, png_structp wr, png_infop wi) {
    png_textp text;
    int textCount = 0;
    if (png_get_text(rd, ri, &text, &textCount) > 0) png_set_text(wr, wi, text, textCount);
    png_timep time;
    if (png_get_tIME(rd, ri, &time)) png_set_tIME(wr, wi, time);
    png_unknown_chunkp unknowns;
    int unknownCount = png_get_unknown_chunks(rd, ri, &unknowns);
    if (unknownCount > 0) {
        png_set_unknown_chunks(wr, wi, unknowns, unknownCount);
        // The location decides where libpng writes a chunk relative to the palette and the image
        // data, so it is carried over from the source.
        for (int i = 0; i < unknownCount; ++i) png_set_unknown_chunk_location(wr, wi, i, unknowns[i].location);
    }
}

// The output stays open for the length of one call only.
FILE* gOpaquePngFile = nullptr;

}  // namespace

// Decodes the PNG to 8-bit RGB without alpha and writes it to a temporary file, which replaces the
// target only when complete. It answers 0 on success and 1 on any failure.
int32_t WriteOpaquePngFile(const uint8_t* bytes, size_t size, const char16_t* outputPath) {
    std::string target;
    if (!bytes || !outputPath || !win::to_linux_path(outputPath, target)) {
        std::fprintf(stderr, "Could not open output file %s\n", outputPath ? win::to_utf8(outputPath).c_str() : "");
        return 1;
    }
    // Written beside the target first: a failure must not leave the file
    // that was there half overwritten.
    std::string part = target + ".part" + std::to_string(getpid());
    gOpaquePngFile = std::fopen(part.c_str(), "wb");
    if (!gOpaquePngFile) {
        std::fprintf(stderr, "Could not open output file %s\n", target.c_str());
        return 1;
    }
    png_structp rd = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_structp wr = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop ri = rd ? png_create_info_struct(rd) : nullptr;
    png_infop re = rd ? png_create_info_struct(rd) : nullptr;
    png_infop wi = wr ? png_create_info_struct(wr) : nullptr;
    png_infop we = wr ? png_create_info_struct(wr) : nullptr;
    png_bytep volatile image = nullptr;
    png_bytepp volatile rows = nullptr;
    // The single way out after the file is open: it frees the buffers and structures, closes the
    // file and removes the partial one. The second write info is destroyed separately, since the
    // call for the write structure takes only one.
    auto fail = [&](const char* side) {
        std::fprintf(stderr, "%s -> %s: libpng %s error\n", "clipboard PNG", target.c_str(), side);
        std::free(rows);
        std::free(image);
        png_destroy_read_struct(&rd, &ri, &re);
        if (wr && we) png_destroy_info_struct(wr, &we);
        png_destroy_write_struct(&wr, &wi);
        std::fclose(gOpaquePngFile);
        gOpaquePngFile = nullptr;
        std::remove(part.c_str());
        return 1;
    };
    if (!rd || !wr || !ri || !re || !wi || !we) return fail("allocation");
    // Each structure has its own return point, so the message can tell a read error from a write
    // error.
    if (setjmp(png_jmpbuf(rd))) return fail("read");
    if (setjmp(png_jmpbuf(wr))) return fail("write");

    PngReadCursor cursor{bytes, size, 0};
    png_set_read_fn(rd, &cursor, &ReadPngFromMemory);
    png_init_io(wr, gOpaquePngFile);
    // Reading keeps every unknown chunk; writing passes on only those whose name marks them as
    // safe to copy.
    png_set_keep_unknown_chunks(rd, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
    png_set_keep_unknown_chunks(wr, PNG_HANDLE_CHUNK_IF_SAFE, nullptr, 0);
    // A colour profile or background meant for grey samples is only a
    // warning on the RGB output, as it is on reading.
    png_set_benign_errors(wr, 1);

    png_read_info(rd, ri);
    // Removes alpha that the source has as well as alpha that the expansion makes from tRNS. Three
    // bytes per pixel remain, so a width of 100 gives rows of 300 bytes.
    png_set_strip_alpha(rd);
    ExpandToRgb8(rd, ri);
    // Like every transformation, before the info is updated.
    png_set_interlace_handling(rd);
    png_read_update_info(rd, ri);
    CopyHeaderChunks(rd, ri, wr, wi);
    CopyTrailingChunks(rd, ri, wr, wi);
    png_write_info(wr, wi);

    // An interlaced pass fills only its own pixels of a row, so a row read
    // pass by pass into fresh memory would carry undefined bytes into the
    // passes that follow: the whole image is read before it is written.
    png_set_interlace_handling(wr);
    const png_uint_32 height = png_get_image_height(rd, ri);
    const size_t rowBytes = png_get_rowbytes(rd, ri);
    // Raising through libpng leads to the read handler, which does the whole cleanup; the same
    // holds for the memory check below.
    if (height && rowBytes > SIZE_MAX / height) png_error(rd, "image too large");
    image = static_cast<png_bytep>(std::malloc(rowBytes * height));
    rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!image || !rows) png_error(rd, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image + y * rowBytes;
    png_read_image(rd, rows);
    png_write_image(wr, rows);
    std::free(rows);
    std::free(image);
    // The calls that follow can still jump to a handler that frees both, so the pointers must not
    // keep their old values.
    rows = nullptr;
    image = nullptr;
    // The unknown chunks from before the image are written by now. Those after it are collected in
    // the separate end info.
    png_free_data(rd, ri, PNG_FREE_UNKN, -1);
    png_free_data(wr, wi, PNG_FREE_UNKN, -1);
    png_read_end(rd, re);
    CopyTrailingChunks(rd, re, wr, we);
    png_write_end(wr, we);

    png_destroy_read_struct(&rd, &ri, &re);
    png_destroy_info_struct(wr, &we);
    png_destroy_write_struct(&wr, &wi);
    bool written = std::fflush(gOpaquePngFile) == 0;
    // Buffered data may fail to reach the disk only at this point, so both results count. fclose
    // stands first in the condition so that the file is closed even after a failed flush.
    written = std::fclose(gOpaquePngFile) == 0 && written;
    gOpaquePngFile = nullptr;
    // The temporary file lies in the target's directory, so the rename replaces an existing file
    // in one step.
    if (!written || std::rename(part.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "Could not open output file %s\n", target.c_str());
        std::remove(part.c_str());
        return 1;
    }
    return 0;
}
