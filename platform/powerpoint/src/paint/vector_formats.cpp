// SVG through librsvg; EMF turned into SVG by libemf2svg and WMF by libwmf's
// SVG device, then drawn the same way. Vector pictures are drawn into an
// image at a resolution fine enough for a full slide, so every route (print,
// engine, Copy's PNG) treats them as any other picture.
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "image_formats.h"

namespace powerpoint::paint {

namespace {

// The longer side, in pixels, a vector picture is drawn at: 160 dpi on a
// full 10-inch slide.
constexpr double kVectorSide = 1600;

// libemf2svg and libwmf keep state of their own that is not made for
// several threads at once.
std::mutex& metafile_mutex() {
    static std::mutex m;
    return m;
}

}  // namespace

cairo_surface_t* decode_svg(const std::string& bytes) {
    GError* error = nullptr;
    RsvgHandle* svg = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (!svg) {
        if (error) g_error_free(error);
        return nullptr;
    }
    double w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(svg, &w, &h) || w <= 0 || h <= 0) {
        // Only a viewBox (or percentages): its aspect at a nominal size.
        gboolean has_w, has_h, has_box;
        RsvgLength lw, lh;
        RsvgRectangle box;
        rsvg_handle_get_intrinsic_dimensions(svg, &has_w, &lw, &has_h, &lh, &has_box, &box);
        w = has_box && box.width > 0 ? box.width : 100;
        h = has_box && box.height > 0 ? box.height : 100;
    }
    const double scale = kVectorSide / std::max(w, h);
    const int pw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, kMaxPictureSide);
    const int ph = std::clamp(static_cast<int>(std::lround(h * scale)), 1, kMaxPictureSide);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(out);
    RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    const bool drawn = rsvg_handle_render_document(svg, cr, &viewport, &error);
    cairo_destroy(cr);
    g_object_unref(svg);
    if (error) g_error_free(error);
    if (!drawn || cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    cairo_surface_flush(out);
    return out;
}

cairo_surface_t* decode_emf(const std::string& bytes) {
    std::string svg;
    {
        std::lock_guard lock(metafile_mutex());
        generatorOptions options{};
        // No prefix: with one, the converter closes some elements without it,
        // and the SVG does not parse.
        options.nameSpace = nullptr;
        options.emfplus = true;
        options.svgDelimiter = true;
        char* out = nullptr;
        size_t length = 0;
        std::string copy = bytes;  // the converter takes a mutable buffer
        const int ok = emf2svg(copy.data(), copy.size(), &out, &length, &options);
        if (ok && out) svg.assign(out, length);
        std::free(out);
    }
    return svg.empty() ? nullptr : decode_svg(svg);
}

cairo_surface_t* decode_wmf(const std::string& bytes) {
    std::string svg;
    {
        std::lock_guard lock(metafile_mutex());
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        wmfAPI* api = nullptr;
        if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
            if (api) wmf_api_destroy(api);
            return nullptr;
        }
        std::string copy = bytes;
        wmfD_Rect bbox{};
        unsigned int w = 0, h = 0;
        if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), static_cast<long>(copy.size())) ==
                wmf_E_None &&
            wmf_scan(api, 0, &bbox) == wmf_E_None && wmf_display_size(api, &w, &h, 96, 96) == wmf_E_None && w && h) {
            wmf_svg_t* device = WMF_SVG_GetData(api);
            device->out = wmf_stream_create(api, nullptr);
            device->bbox = bbox;
            device->width = w;
            device->height = h;
            device->flags |= WMF_SVG_INLINE_IMAGES;
            const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
            char* buffer = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(api, device->out, &buffer, &length);
            if (played && buffer) svg.assign(buffer, length);
            if (buffer) wmf_free(api, buffer);
            wmf_mem_close(api);
        }
        wmf_api_destroy(api);
    }
    // libwmf writes its svg element without the SVG namespace, which librsvg
    // needs to know the elements.
    const size_t root = svg.find("<svg");
    if (root == std::string::npos) return nullptr;
    if (svg.find("xmlns=", root) > svg.find('>', root))
        svg.insert(root + 4, " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    return decode_svg(svg);
}

}  // namespace powerpoint::paint
