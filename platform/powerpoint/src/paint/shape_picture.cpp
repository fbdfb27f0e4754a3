/*
 * Draws shapes into a PNG, returned as bytes or written to a file. Both ways measure the union of
 * the painted boxes with extent_of(), choose a pixel size, and let render() map that box onto a
 * surface and encode it. Extents are in points, 72 to the inch, so pixels are points * dpi / 72.
 */
#include "powerpoint/paint/shape_picture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "powerpoint/paint/image_decoder.h"
#include "powerpoint/paint/slide_painter.h"

namespace powerpoint::paint {

namespace {

using Shapes = std::vector<const model::Shape*>;

// The first box that is not empty sets all four sides, so the origin does not creep into the
// union. With nothing to show the size is 0, which render() answers with an empty string.
model::RectPt extent_of(SlidePainter& painter, const Shapes& shapes) {
    double l = 0, t = 0, r = 0, b = 0;
    bool any = false;
    for (const model::Shape* s : shapes) {
        if (!s) continue;
        model::RectPt e = painter.painted_extent(*s);
        if (e.width <= 0 || e.height <= 0) continue;
        if (!any) l = e.left, t = e.top, r = e.left + e.width, b = e.top + e.height, any = true;
        l = std::min(l, e.left), t = std::min(t, e.top), r = std::max(r, e.left + e.width),
        b = std::max(b, e.top + e.height);
    }
    return {l, t, r - l, b - t};
}

// The shapes drawn into a w x h ARGB surface mapped onto their painted extent.
std::string render(SlidePainter& painter, const Shapes& shapes, const model::RectPt& extent, int w, int h, double dpi) {
    if (w <= 0 || h <= 0 || extent.width <= 0 || extent.height <= 0) return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // Cairo applies the later call to a point first: it is moved by the extent's corner, then
    // scaled. With left 10, width 50 and w 100, x = 35 becomes 25, then 50.
    cairo_scale(cr, w / extent.width, h / extent.height);
    cairo_translate(cr, -extent.left, -extent.top);
    for (const model::Shape* s : shapes)
        if (s) painter.paint_shape(cr, *s);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Cairo errors stick to the surface, so this one test also catches a surface that could not be
    // created.
    std::string png = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS ? encode_png(surface, dpi) : std::string();
    cairo_surface_destroy(surface);
    return png;
}

bool write_file(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    // Written beside the target and renamed over it, so a write that fails leaves the old file as
    // it was. The process id keeps two running programs from sharing a temporary name.
    fs::path temp = path;
    temp += ".~export" + std::to_string(getpid());
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

}  // namespace

std::string shape_png(const model::Presentation& deck, const model::Shape& shape, double dpi) {
    SlidePainter painter(deck);
    model::RectPt e = extent_of(painter, {&shape});
    // Rounds up so no edge is cut. The small subtraction absorbs floating-point noise: 48.0000001
    // stays 48 pixels and does not become 49.
    int w = static_cast<int>(std::ceil(e.width * dpi / 72 - 1e-6)),
        h = static_cast<int>(std::ceil(e.height * dpi / 72 - 1e-6));
    return render(painter, {&shape}, e, w, h, dpi);
}

bool export_shapes_png(const model::Presentation& deck, const Shapes& shapes, const std::string& path, int width,
                       int height) {
    SlidePainter painter(deck);
    model::RectPt e = extent_of(painter, shapes);
    if (e.width <= 0 || e.height <= 0) return false;
    // A side that is not given follows from the natural proportions: at 300 x 150, a height of 100
    // gives a width of 200. With neither given, the natural size at kCopyDpi is used.
    double natural_w = e.width * kCopyDpi / 72, natural_h = e.height * kCopyDpi / 72;
    if (width <= 0 && height <= 0)
        width = static_cast<int>(std::ceil(natural_w)), height = static_cast<int>(std::ceil(natural_h));
    else if (width <= 0)
        width = std::max(1, static_cast<int>(std::lround(height * natural_w / natural_h)));
    else if (height <= 0)
        height = std::max(1, static_cast<int>(std::lround(width * natural_h / natural_w)));
    // Tested after both sides are known, since a derived side can be far longer than the given
    // one.
    if (width > 20000 || height > 20000) return false;
    // The stored dpi brings the picture back to its size in points: 200 pixels for 100 points
    // gives 144.
    std::string png = render(painter, shapes, e, width, height, width / e.width * 72);
    return !png.empty() && write_file(path, png);
}

bool export_shape_png(const model::Presentation& deck, const model::Shape& shape, const std::string& path, int width,
                      int height) {
    return export_shapes_png(deck, {&shape}, path, width, height);
}

}  // namespace powerpoint::paint
