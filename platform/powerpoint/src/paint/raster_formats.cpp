// GIF through giflib, TIFF through libtiff, WebP through libwebp and BMP
// through gdk-pixbuf's loader; all from memory, all bounded in size.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gif_lib.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "image_formats.h"

namespace powerpoint::paint {

namespace {

// Each side is held to its limit before the product is taken, and the product is formed as long
// long, so a huge width times a huge height cannot wrap round and pass. Zero and negative sides
// are refused as well. The decoders call this on the sizes a file claims, before they allocate a
// pixel buffer for them.
bool size_ok(long w, long h) {
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide &&
           static_cast<long long>(w) * h <= kMaxPicturePixels;
}

// The read position of one decode, handed to giflib and libtiff as their client data. It holds a
// reference and not a copy, so the string must outlive the library handle. The callbacks keep pos
// between 0 and the size, so the subtraction bytes.size() - pos cannot wrap.
struct Memory {
    const std::string& bytes;
    size_t pos = 0;
};

// Gives back fewer bytes than asked near the end and 0 at the end, which giflib takes as a read
// error. A negative length counts as 0, because the cast to size_t would turn it into a huge one.
int gif_read(GifFileType* gif, GifByteType* out, int length) {
    auto* m = static_cast<Memory*>(gif->UserData);
    size_t n = std::min(static_cast<size_t>(std::max(length, 0)), m->bytes.size() - m->pos);
    std::memcpy(out, m->bytes.data() + m->pos, n);
    m->pos += n;
    return static_cast<int>(n);
}

// Same rule as gif_read, for libtiff's signed sizes: a short count tells libtiff that the data
// ended.
tsize_t tiff_read(thandle_t h, tdata_t out, tsize_t length) {
    auto* m = static_cast<Memory*>(h);
    size_t n = std::min(static_cast<size_t>(std::max<tsize_t>(length, 0)), m->bytes.size() - m->pos);
    std::memcpy(out, m->bytes.data() + m->pos, n);
    m->pos += n;
    return static_cast<tsize_t>(n);
}
// The TIFF is open for reading, so a write is answered with libtiff's error value.
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<Memory*>(h);
    // SEEK_SET and any unknown whence count from 0. The offset type is unsigned, so a step
    // backwards arrives as a huge number and the cast to long long gives it its sign back.
    long long base = whence == SEEK_CUR   ? static_cast<long long>(m->pos)
                     : whence == SEEK_END ? static_cast<long long>(m->bytes.size())
                                          : 0;
    long long to = base + static_cast<long long>(off);
    // The end itself is a valid position, one byte past it is not: with 100 bytes, 100 is accepted
    // and 101 refused. A refused seek leaves pos where it was.
    if (to < 0 || to > static_cast<long long>(m->bytes.size())) return static_cast<toff_t>(-1);
    m->pos = static_cast<size_t>(to);
    return static_cast<toff_t>(to);
}
// Nothing to release: the bytes belong to the caller of decode_tiff.
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<Memory*>(h)->bytes.size(); }
// Zero means no mapping, which makes libtiff fetch its data through tiff_read and tiff_seek.
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

// Turns straight RGBA bytes into cairo's premultiplied ARGB32. The stride is the length in bytes
// of an input row. The caller owns the surface; nullptr means a refused size or a failed
// allocation.
cairo_surface_t* surface_from_rgba(const std::uint8_t* rgba, int w, int h, int stride) {
    if (!size_ok(w, h)) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports failure with an error surface and not with null, and that surface is released
    // like any other.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    unsigned char* data = cairo_image_surface_get_data(s);
    // Cairo picks its own row length, so output rows are found by this stride and not by w * 4.
    const int out_stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = rgba + static_cast<size_t>(y) * stride;
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * out_stride);
        for (int x = 0; x < w; ++x, in += 4) {
            const unsigned a = in[3];
            // Premultiplied with integer division that rounds down: red 200 at alpha 128 gives
            // 25600 / 255 = 100. No channel can come out above its alpha, which ARGB32 requires.
            const unsigned r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // The pixels were written behind cairo's back, so it has to be told before it draws from them.
    cairo_surface_mark_dirty(s);
    return s;
}

// The first frame of the GIF on its logical screen; the transparent index
// of its graphic control block stays transparent.
cairo_surface_t* decode_gif(const std::string& bytes) {
    Memory m{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&m, gif_read, &error);
    if (!gif) return nullptr;
    cairo_surface_t* out = nullptr;
    // The screen size is tested before DGifSlurp, which decodes the frames into memory.
    if (size_ok(gif->SWidth, gif->SHeight) && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& frame = gif->SavedImages[0];
        const GifImageDesc& d = frame.ImageDesc;
        // The frame's own palette wins over the global one. With neither, the result stays
        // nullptr.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb{};
        // Index 0 is a valid colour, so a zeroed block would make it transparent.
        // NO_TRANSPARENT_COLOR matches no index and keeps a frame without a control block opaque.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, 0, &gcb);
        if (map && frame.RasterBits) {
            const int w = gif->SWidth, h = gif->SHeight;
            // Zero filled, so parts of the screen the frame does not cover stay transparent.
            std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    const int px = d.Left + x, py = d.Top + y;
                    // A frame may hang over its screen: with a screen 10 wide, Left 8 and Width 4,
                    // the columns at 10 and 11 are dropped.
                    if (px < 0 || py < 0 || px >= w || py >= h) continue;
                    const int index = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
                    // An index past the palette would read outside Colors, so its pixel stays
                    // transparent too.
                    if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
                    std::uint8_t* o = &rgba[(static_cast<size_t>(py) * w + px) * 4];
                    o[0] = map->Colors[index].Red, o[1] = map->Colors[index].Green, o[2] = map->Colors[index].Blue,
                    o[3] = 255;
                }
            }
            out = surface_from_rgba(rgba.data(), w, h, w * 4);
        }
    }
    // Frees the frames and palettes, so it comes after the pixels have been copied out.
    DGifCloseFile(gif, &error);
    return out;
}

// The first directory of the TIFF, whatever its photometric and bit depth,
// through libtiff's RGBA reader.
cairo_surface_t* decode_tiff(const std::string& bytes) {
    // Runs once, at the first TIFF. The handlers are global to libtiff, so this silences it for
    // the whole process.
    static const bool quiet = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)quiet;
    Memory m{bytes};
    // In the mode, r opens for reading and m turns memory mapping off. The name serves libtiff's
    // messages and opens no file.
    TIFF* tif = TIFFClientOpen("picture", "rm", &m, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map,
                               tiff_unmap);
    if (!tif) return nullptr;
    // A missing tag leaves its zero, which size_ok then refuses.
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    cairo_surface_t* out = nullptr;
    if (size_ok(w, h)) {
        std::vector<std::uint32_t> raster(static_cast<size_t>(w) * h);
        // TOPLEFT puts the top row first, as cairo expects. The final 0 lets libtiff go on after
        // an error in the image data instead of stopping.
        if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            std::vector<std::uint8_t> rgba(raster.size() * 4);
            for (size_t i = 0; i < raster.size(); ++i) {
                rgba[i * 4] = TIFFGetR(raster[i]), rgba[i * 4 + 1] = TIFFGetG(raster[i]);
                rgba[i * 4 + 2] = TIFFGetB(raster[i]), rgba[i * 4 + 3] = TIFFGetA(raster[i]);
            }
            out = surface_from_rgba(rgba.data(), static_cast<int>(w), static_cast<int>(h), static_cast<int>(w) * 4);
        }
    }
    TIFFClose(tif);
    return out;
}

cairo_surface_t* decode_webp(const std::string& bytes) {
    int w = 0, h = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // WebPGetInfo reads just the header, so the size is bounded before the buffer is allocated and
    // the pixels are decoded.
    if (!WebPGetInfo(data, bytes.size(), &w, &h) || !size_ok(w, h)) return nullptr;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    if (!WebPDecodeRGBAInto(data, bytes.size(), rgba.data(), rgba.size(), w * 4)) return nullptr;
    return surface_from_rgba(rgba.data(), w, h, w * 4);
}

cairo_surface_t* decode_bmp(const std::string& bytes) {
    // The file header's size: a file cut short is refused, not shown in part.
    if (bytes.size() < 26) return nullptr;
    std::uint32_t file_size = 0;
    // The size field is little-endian in bytes 2 to 5, so it is read from the top byte down: 36 30
    // 00 00 in hex gives 0x3036, or 12342. A stated size below the real one passes.
    for (int i = 5; i >= 2; --i)
        file_size = (file_size << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(i)]);
    if (file_size > bytes.size()) return nullptr;
    // The header's size, before the loader allocates for it.
    auto le = [&](size_t at, int n) {
        // Little-endian as well, for up to 4 bytes. The furthest read below ends at byte 26, which
        // the length test above covers.
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        return v;
    };
    // A 12-byte info header is the old core form with 16-bit sides; the later ones hold signed
    // 32-bit sides.
    const bool core = le(14, 4) == 12;
    const long w = core ? le(18, 2) : static_cast<std::int32_t>(le(18, 4));
    const long h = core ? le(20, 2) : static_cast<std::int32_t>(le(22, 4));
    // A negative height marks rows stored from the top down, so its magnitude is what counts.
    if (!size_ok(w, h < 0 ? -h : h)) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
    if (!loader) return nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                                 nullptr);
    // Closed even after a failed write, because gdk-pixbuf warns about a loader that is released
    // while still open.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pb = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    cairo_surface_t* out = nullptr;
    if (pb && gdk_pixbuf_get_bits_per_sample(pb) == 8 && gdk_pixbuf_get_colorspace(pb) == GDK_COLORSPACE_RGB) {
        const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), stride = gdk_pixbuf_get_rowstride(pb);
        const int channels = gdk_pixbuf_get_n_channels(pb);
        const guchar* px = gdk_pixbuf_read_pixels(pb);
        if (size_ok(w, h) && (channels == 3 || channels == 4)) {
            std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Rows may be padded, so they are stepped by the row stride and pixels by the
                    // channel count. Three-channel images get full alpha.
                    const guchar* in = px + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels;
                    std::uint8_t* o = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                    o[0] = in[0], o[1] = in[1], o[2] = in[2], o[3] = channels == 4 ? in[3] : 255;
                }
            out = surface_from_rgba(rgba.data(), w, h, w * 4);
        }
    }
    // The pixbuf belongs to the loader, so this waits until its pixels are copied.
    g_object_unref(loader);
    return out;
}

}  // namespace powerpoint::paint
