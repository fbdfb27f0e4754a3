/*
 * Turns the bytes of a picture into a cairo image surface, and a surface back into PNG bytes. The
 * content, not a file name, chooses the format; PNG and JPEG are decoded here and the others go to
 * the readers declared in image_formats.h. Unrecognised bytes and failed PNG or JPEG decoding give
 * nullptr; a surface that is returned belongs to the caller. Nothing is shared between calls.
 */
#include "powerpoint/paint/image_decoder.h"

#include <jpeglib.h>

#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <zlib.h>

#include "image_formats.h"

namespace powerpoint::paint {

namespace {

struct Reader {
    const std::string& bytes;
    size_t pos = 0;
};

// Feeds cairo's PNG reader. A request past the end is refused whole, so a truncated file ends in
// an error status.
cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    if (r->pos + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// mgr comes first so that the jpeg_error_mgr pointer libjpeg keeps can be cast back to the whole
// struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg expects error_exit not to return, and its default ends the process; the jump brings
// control back to decode_jpeg instead.
void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

cairo_surface_t* decode_jpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    cairo_surface_t* volatile surface = nullptr;  // read again after a longjmp
    // A libjpeg error further down lands here. surface tells whether the image had been made yet,
    // and info is zeroed above so that it can be destroyed even if its creation fails.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    // The bytes are read in place, so they have to stay alive until decoding ends.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // CMYK JPEGs come out as CMYK samples; everything else libjpeg converts to RGB.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > 30000 || info.output_height > 30000) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                         static_cast<int>(info.output_height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // The row buffer comes from libjpeg's own pool: an error longjmps past this
    // frame, and jpeg_destroy_decompress frees the pool.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * info.output_components, 1);
    unsigned char* row = rows[0];
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows, 1);
        // output_scanline already counts the row just read, hence the minus one.
        auto* out = reinterpret_cast<std::uint32_t*>(data + stride * (info.output_scanline - 1));
        for (unsigned x = 0; x < info.output_width; ++x) {
            unsigned r, g, b;
            if (cmyk) {
                // Adobe writes inverted CMYK samples.
                unsigned k = row[x * 4 + 3];
                // With inverted samples 255 means no ink, so each channel is its sample scaled by
                // k: 128 with a k of 128 gives 64.
                r = row[x * 4] * k / 255, g = row[x * 4 + 1] * k / 255, b = row[x * 4 + 2] * k / 255;
            } else {
                r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
            }
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    if (!cmyk) {
        // Keeps the original JPEG with the surface, so that cairo can embed it in output such as
        // PDF instead of the decoded pixels. The callback frees the copy when the surface lets go
        // of it. CMYK pictures go without it and are output from the converted pixels.
        auto* copy = new std::string(bytes);
        cairo_surface_set_mime_data(
            surface, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(copy->data()), copy->size(),
            [](void* p) { delete static_cast<std::string*>(p); }, copy);
    }
    return surface;
}

cairo_status_t write_png(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Big-endian, as PNG stores its integers: 9 becomes the bytes 0, 0, 0, 9.
void put32(std::string& s, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

namespace {

// The length is tested first, so input that is too short is a mismatch and is not read past its
// end.
bool starts_with(const std::string& bytes, std::string_view prefix, size_t at = 0) {
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// There is no bounds check here: the caller must know that four bytes are present from at. The
// bytes 1, 0, 0, 0 give 1.
std::uint32_t le32(const std::string& bytes, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// An SVG document: XML (after any byte order mark and white space) with an
// svg element near its start.
bool is_svg(const std::string& bytes) {
    size_t i = starts_with(bytes, "\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i >= bytes.size() || bytes[i] != '<') return false;
    // find returns npos when there is no match, which fails the comparison as well. The second
    // search catches an element with a namespace prefix, such as x:svg.
    return bytes.find("<svg", i) < i + 4096 || bytes.find(":svg", i) < i + 4096;
}

cairo_surface_t* decode_png(const std::string& bytes) {
    Reader r{bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(read_png, &r);
    // On failure cairo returns an error surface rather than null, and that one has to be released
    // too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

}  // namespace

PictureFormat picture_format(const std::string& bytes) {
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return PictureFormat::Png;
    if (starts_with(bytes, "\xFF\xD8\xFF")) return PictureFormat::Jpeg;
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return PictureFormat::Gif;
    if (starts_with(bytes, "II*\0") || starts_with(bytes, "MM\0*")) return PictureFormat::Tiff;
    if (starts_with(bytes, "BM") && bytes.size() >= 26) return PictureFormat::Bmp;
    if (starts_with(bytes, "RIFF") && starts_with(bytes, "WEBP", 8)) return PictureFormat::Webp;
    // EMF: an EMR_HEADER record first, with the " EMF" signature at offset 40.
    if (bytes.size() >= 88 && le32(bytes, 0) == 1 && starts_with(bytes, " EMF", 40)) return PictureFormat::Emf;
    // WMF: the placeable header's key, or a bare METAHEADER (type 1 or 2, 9 words).
    if (starts_with(bytes, "\xD7\xCD\xC6\x9A")) return PictureFormat::Wmf;
    if (bytes.size() >= 18 && (bytes[0] == 1 || bytes[0] == 2) && bytes[1] == 0 && bytes[2] == 9 && bytes[3] == 0)
        return PictureFormat::Wmf;
    if (is_svg(bytes)) return PictureFormat::Svg;
    return PictureFormat::Unknown;
}

cairo_surface_t* decode_image(const std::string& bytes) {
    switch (picture_format(bytes)) {
        case PictureFormat::Png:
            return decode_png(bytes);
        case PictureFormat::Jpeg:
            return decode_jpeg(bytes);
        case PictureFormat::Gif:
            return decode_gif(bytes);
        case PictureFormat::Tiff:
            return decode_tiff(bytes);
        case PictureFormat::Bmp:
            return decode_bmp(bytes);
        case PictureFormat::Webp:
            return decode_webp(bytes);
        case PictureFormat::Emf:
            return decode_emf(bytes);
        case PictureFormat::Wmf:
            return decode_wmf(bytes);
        case PictureFormat::Svg:
            return decode_svg(bytes);
        case PictureFormat::Unknown:
            break;
    }
    return nullptr;
}

std::string encode_png(cairo_surface_t* surface, double dpi) {
    std::string png;
    if (cairo_surface_write_to_png_stream(surface, write_png, &png) != CAIRO_STATUS_SUCCESS) return {};
    // A dpi of zero or less means that no density is recorded.
    if (dpi <= 0 || png.size() < 33) return png;
    // pHYs goes before the first IDAT; after the 8-byte signature and the
    // 25-byte IHDR chunk is such a place.
    std::string chunk;
    // PNG counts pixels per metre, and an inch is 0.0254 m: 96 dpi gives 3779.5, stored as 3780.
    std::uint32_t ppm = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
    std::string body = "pHYs";
    put32(body, ppm);
    put32(body, ppm);
    body.push_back(1);  // unit: metre
    // The length counts the data alone: two 4-byte densities and the unit byte.
    put32(chunk, 9);
    chunk += body;
    // The checksum covers the type and the data but not the length, which is why body is built
    // apart from chunk.
    put32(chunk, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    png.insert(33, chunk);
    return png;
}

}  // namespace powerpoint::paint
