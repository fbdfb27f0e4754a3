/*
 * Paints slides and single shapes onto a cairo context, measured in points. paint_slide() sets the
 * current sheet, fills the background, then sends master, layout and slide shapes through
 * Impl::paint_shape() in that order. For one shape the order is transform, shadow, body by kind,
 * then text. Fills, lines and shadows are looked up on the shape, for fills and lines along
 * inherits_from too, and in the theme's styles. Impl holds the image and XML caches and the sheet
 * that colours resolve against. painted_extent() uses the same line and shadow lookups, so
 * measuring follows painting.
 */
#include "powerpoint/paint/slide_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <set>

#include "cairo_fonts.h"
#include "chart_painter.h"
#include "graphic_content.h"
#include "paint_style.h"
#include "powerpoint/layout/table_grid.h"
#include "powerpoint/layout/table_style.h"
#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/text_style.h"
#include "powerpoint/paint/geometry_path.h"
#include "powerpoint/paint/image_decoder.h"
#include "shape_geometry_xml.h"
#include "theme_styles_xml.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

constexpr double kPi = std::numbers::pi;

// Lets a unique_ptr hold a cairo surface, so the cached images are released with the painter.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const {
        if (s) cairo_surface_destroy(s);
    }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Adds to the current path without starting or painting it, so several outlines can be joined into
// one clip. The offset moves control points as well as end points.
void append_path(cairo_t* cr, const GeometryPath& p, double ox, double oy) {
    for (const auto& s : p.segments) {
        switch (s.op) {
            case PathSegment::Op::Move:
                cairo_move_to(cr, ox + s.x, oy + s.y);
                break;
            case PathSegment::Op::Line:
                cairo_line_to(cr, ox + s.x, oy + s.y);
                break;
            case PathSegment::Op::Cubic:
                cairo_curve_to(cr, ox + s.x1, oy + s.y1, ox + s.x2, oy + s.y2, ox + s.x, oy + s.y);
                break;
            case PathSegment::Op::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

// UTF-8 of the characters [at, at + count) of `text`; a surrogate that is
// not half of a pair becomes U+FFFD.
void utf8_of(const std::u16string& text, size_t at, size_t count, std::string& out) {
    for (size_t i = at; i < at + count && i < text.size(); ++i) {
        char32_t c = text[i];
        // Both halves must lie inside the asked range: a pair cut in two by `count` gives U+FFFD
        // and not half a character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < at + count && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // index then steps over the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // The lead byte holds the top bits and each following byte six more: U+00E9 becomes C3
            // A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

// The run's text as UTF-8 and its clusters in cairo's terms (bytes,
// glyphs); a run without clusters pairs each glyph with one character.
void text_clusters(const layout::GlyphRun& run, std::string& utf8, std::vector<cairo_text_cluster_t>& clusters) {
    // Cluster lengths count characters of cluster_text, so the two must be taken together; without
    // clusters the run's own text is walked.
    const std::u16string& text = run.clusters.empty() ? run.text : run.cluster_text;
    size_t at = 0;
    // Turns one cluster into bytes and glyphs. The byte count is the growth of utf8, because cairo
    // demands that the clusters add up exactly to the text and glyphs it is given. When the
    // characters have run out, a space gives the glyph something to stand for.
    auto add = [&](size_t units, int glyphs) {
        const size_t before = utf8.size();
        if (at < text.size())
            utf8_of(text, at, units, utf8);
        else
            utf8.push_back(' ');
        at += units;
        clusters.push_back({static_cast<int>(utf8.size() - before), glyphs});
    };
    if (run.clusters.empty()) {
        for (size_t i = 0; i < run.glyphs.size(); ++i) add(1, 1);
        return;
    }
    for (const auto& [units, glyphs] : run.clusters) add(static_cast<size_t>(units), glyphs);
}

// Dash lengths in line widths (DrawingML ST_PresetLineDashVal).
std::vector<double> dash_pattern(const std::string& dash) {
    // Pairs of drawn and blank lengths, which stroke_path() multiplies by the line width. A name
    // not listed here gives an empty list, and cairo draws that as a solid line.
    static const std::map<std::string, std::vector<double>> table{
        {"dash", {4, 3}},
        {"sysDash", {3, 1}},
        {"dot", {1, 3}},
        {"sysDot", {1, 1}},
        {"dashDot", {4, 3, 1, 3}},
        {"lgDash", {8, 3}},
        {"lgDashDot", {8, 3, 1, 3}},
        {"lgDashDotDot", {8, 3, 1, 3, 1, 3}},
        {"sysDashDot", {3, 1, 1, 1}},
        {"sysDashDotDot", {3, 1, 1, 1, 1, 1}},
    };
    auto it = table.find(dash);
    return it == table.end() ? std::vector<double>{} : it->second;
}

// Arrowhead size in line widths. A missing or unknown word counts as medium, 3.
double end_scale(const std::string& v) { return v == "sm" ? 2 : v == "lg" ? 5 : 3; }

// A theme style's phClr stands for the colour of the shape's style reference.
Color with_placeholder(const Color& c, std::uint32_t ref) {
    // Other colours pass unchanged. The theme's own transforms and alpha are kept and applied to
    // the reference colour, which comes in already resolved to RGB; the alpha of the reference is
    // not carried over here.
    if (c.kind != Color::Kind::Scheme || c.scheme != "phClr") return c;
    Color out = Color::from_rgb(ref);
    out.transforms = c.transforms;
    out.alpha = c.alpha;
    return out;
}

// Takes the fill by value, so the theme's shared style is not changed when the placeholder is
// replaced. Gradient stops have colours of their own and need it too.
Fill with_placeholder(Fill f, std::uint32_t ref) {
    f.color = with_placeholder(f.color, ref);
    f.back_color = with_placeholder(f.back_color, ref);
    for (auto& stop : f.stops) stop.color = with_placeholder(stop.color, ref);
    return f;
}

// A copy of an image with a picture's a:lum (brightness, contrast) and its
// grayscale or black-and-white recolouring applied; nullptr when none applies.
cairo_surface_t* adjusted(cairo_surface_t* src, const Picture& p) {
    if (!p.brightness && !p.contrast && !p.grayscale && !p.bilevel) return nullptr;
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, src, 0, 0);
    // SOURCE copies colour and alpha as they are instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    // Contrast is capped at 0.99 because 1 / (1 - k) would divide by zero at 1. A contrast of
    // 50000 gives a factor of 2, and -50000 gives 0.5.
    const double bright = p.brightness / 100000.0 * 255, k = std::clamp(p.contrast / 100000.0, -1.0, 0.99);
    const double factor = k >= 0 ? 1 / (1 - k) : 1 + k;
    unsigned char* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = row[x], a = px >> 24;
            // A fully transparent pixel has no colour to recover, and the next step divides by
            // alpha.
            if (!a) continue;
            double c[3];
            for (int i = 0; i < 3; ++i) c[i] = ((px >> (16 - 8 * i)) & 0xFF) * 255.0 / a;  // un-premultiplied
            // Contrast stretches about the middle grey 128: with factor 2 and no brightness, 160
            // becomes 192 and 96 becomes 64.
            for (double& v : c) v = std::clamp((v - 128) * factor + 128 + bright, 0.0, 255.0);
            if (p.grayscale || p.bilevel) {
                // Weighted grey, in which green counts most. Black-and-white then splits it at
                // 128, so it wins when both flags are set.
                double g = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
                if (p.bilevel) g = g >= 128 ? 255 : 0;
                c[0] = c[1] = c[2] = g;
            }
            std::uint32_t v = a << 24;
            // Premultiplied again with the unchanged alpha. The values were clamped to 255, so
            // none can exceed it.
            for (int i = 0; i < 3; ++i) v |= static_cast<std::uint32_t>(std::lround(c[i] * a / 255.0)) << (16 - 8 * i);
            row[x] = v;
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace

// The painter's state. The deck is held by reference and must outlive it. The caches live as long
// as the painter and are filled on demand while shapes are drawn or measured.
struct SlidePainter::Impl {
    const Presentation& deck;
    PaintOptions options;
    ShapeGeometrySource geometry_xml;
    ThemeStyleSource theme_styles;
    GraphicContentSource graphic_content;
    // The adjusted copies picture_image() makes are kept here as well, under longer keys. Callers
    // borrow the surfaces and must not destroy them.
    std::map<std::string, SurfacePtr> images;  // by part name; null for parts that do not decode
    std::set<std::string> warned_pictures;     // parts already said not to decode
    const SlideBase* sheet = nullptr;          // the sheet being painted (colour map of master shapes)
    // Handed to text layout by layout_options(). It is 1 until the first paint_slide() sets it.
    int slide_number = 1;

    Impl(const Presentation& d, PaintOptions o) : deck(d), options(o) {}

    ColorFilter colors() const { return ColorFilter{options.color}; }

    // While a slide is painted, its sheet wins over the shape's owner, so a master's scheme
    // colours come out in the slide's mapping. Shapes painted on their own use the sheet that owns
    // them.
    const SlideBase* sheet_of(const Shape& s) const { return sheet ? sheet : s.owner; }

    // A part is decoded at most once, and a failure is remembered as a null entry. The colour
    // filter runs before storing, so the cached surface belongs to this painter's colour mode.
    cairo_surface_t* image(const std::string& part) {
        auto it = images.find(part);
        if (it != images.end()) return it->second.get();
        cairo_surface_t* s = nullptr;
        if (const std::string* bytes = deck.package.data(part)) s = decode_image(*bytes);
        if (s && options.color != ColorMode::Color) s = colors().filter_image(s);
        return images.emplace(part, SurfacePtr(s)).first->second.get();
    }

    // The picture's SVG when it has one that draws, else its blip.
    cairo_surface_t* picture_image(const Picture& p) {
        // Linked pictures give nothing, since their data is not looked up in the package. An SVG
        // that does not draw falls back to the blip.
        cairo_surface_t* base = p.linked ? nullptr : p.svg_target.empty() ? nullptr : image(p.svg_target);
        if (!base && !p.linked) base = image(p.target);
        if (!base || (!p.brightness && !p.contrast && !p.grayscale && !p.bilevel)) return base;
        // Both targets and all four settings go into the key, so two pictures that share an image
        // but differ in brightness do not get each other's copy.
        std::string key = p.target + "|" + p.svg_target + "#" + std::to_string(p.brightness) + "," +
                          std::to_string(p.contrast) + "," + std::to_string(p.grayscale) + std::to_string(p.bilevel);
        auto it = images.find(key);
        // The plain surface in `base` stays usable during the insert, because map entries do not
        // move.
        if (it == images.end()) it = images.emplace(key, SurfacePtr(adjusted(base, p))).first;
        return it->second.get();
    }

    // Paths run from (0, 0) to (w, h), and callers add the shape's position. The XML's custom path
    // is used just while the shape still calls itself custom, so a later change to a preset takes
    // effect. Shapes without a record get the preset with no adjust values.
    std::vector<GeometryPath> outline(const Shape& s, double w, double h) {
        const ShapeGeometryXml* xml = geometry_xml.find(deck, s);
        if (s.custom_geometry && xml && !xml->custom.empty()) return custom_geometry(xml->custom, w, h);
        static const AdjustValues none;
        return preset_geometry(s.preset_geometry, w, h, xml ? xml->adjust : none);
    }

    // The shape's rotation and flips about its centre.
    void transform(cairo_t* cr, const Shape& s, const RectPt& r, bool with_flips) {
        auto t = s.effective_xfrm();
        if (!t) return;
        double cx = r.left + r.width / 2, cy = r.top + r.height / 2;
        // The origin is moved to the centre for the turn and the mirror, then moved back. The
        // change stays on the context, so callers wrap it in a save and restore.
        cairo_translate(cr, cx, cy);
        // Angles are in 60000ths of a degree: 5400000 is 90 degrees, clockwise because y grows
        // downwards.
        if (t->rotation) cairo_rotate(cr, t->rotation / 60000.0 * kPi / 180);
        // Cairo applies this mirror before the rotation above. Without flips, which is how text is
        // drawn, a vertical flip becomes a half turn and a horizontal one is left out, so letters
        // never come out mirrored.
        if (with_flips)
            cairo_scale(cr, t->flip_h ? -1 : 1, t->flip_v ? -1 : 1);
        else if (t->flip_v)
            cairo_rotate(cr, kPi);
        cairo_translate(cr, -cx, -cy);
    }

    // Sets the source colour or gradient but paints nothing. It answers false for kinds it does
    // not handle, pictures among them, and for a gradient without stops; then the caller must not
    // fill, since an older source is still set.
    bool set_fill_source(cairo_t* cr, const Fill& fill, const SlideBase* on, const RectPt& r) {
        switch (fill.kind) {
            case Fill::Kind::Solid: {
                std::uint32_t rgb = resolve_color(fill.color, on);
                colors().set_fill(cr, rgb, fill.color.alpha / 100000.0);
                return true;
            }
            case Fill::Kind::Pattern: {
                // Patterns print as the even mix of their two colours.
                std::uint32_t fg = resolve_color(fill.color, on), bg = resolve_color(fill.back_color, on, 0xFFFFFF);
                std::uint32_t mix = 0;
                // Averages one channel per step, at shifts 0, 8 and 16: black and white give (0 +
                // 255) / 2 = 127, so 0x7F7F7F.
                for (int shift = 0; shift <= 16; shift += 8)
                    mix |= ((((fg >> shift) & 0xFF) + ((bg >> shift) & 0xFF)) / 2) << shift;
                colors().set_fill(cr, mix, 1.0);
                return true;
            }
            case Fill::Kind::Gradient: {
                if (fill.stops.empty()) return false;
                cairo_pattern_t* pat;
                double cx = r.left + r.width / 2, cy = r.top + r.height / 2;
                if (!fill.gradient_path.empty()) {
                    // The gradient grows from the middle of its focus rectangle until
                    // it reaches the box's farthest corner.
                    const double l = fill.focus_left / 100000.0, t = fill.focus_top / 100000.0;
                    // The focus values are insets from each side. With both 0 or both 50000 the
                    // middle is the centre of the box; with left 100000 and right 0 it is the
                    // right edge.
                    const double fx = r.left + r.width * (l + (1 - l - fill.focus_right / 100000.0) / 2);
                    const double fy = r.top + r.height * (t + (1 - t - fill.focus_bottom / 100000.0) / 2);
                    // The longer distance on each axis leads to the farthest corner, so the last
                    // stop is not reached inside the box.
                    const double reach = std::hypot(std::max(fx - r.left, r.left + r.width - fx),
                                                    std::max(fy - r.top, r.top + r.height - fy));
                    pat = cairo_pattern_create_radial(fx, fy, 0, fx, fy, reach);
                } else {
                    // a:lin ang: clockwise from the x axis; the gradient spans the box's
                    // projection on that direction.
                    double a = fill.gradient_angle / 60000.0 * kPi / 180, dx = std::cos(a), dy = std::sin(a);
                    // At angle 0 this is half the width. In a 100 x 100 box at 45 degrees it is
                    // 70.7, so the gradient runs exactly from corner to corner.
                    double half = (std::abs(dx) * r.width + std::abs(dy) * r.height) / 2;
                    pat = cairo_pattern_create_linear(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half);
                }
                for (const auto& stop : fill.stops) {
                    // The colour mode is applied to each stop, because cairo blends between them
                    // afterwards.
                    std::uint32_t rgb = colors().fill_rgb(resolve_color(stop.color, on));
                    cairo_pattern_add_color_stop_rgba(pat, stop.position / 100000.0, ((rgb >> 16) & 0xFF) / 255.0,
                                                      ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                                                      stop.color.alpha / 100000.0);
                }
                cairo_set_source(cr, pat);
                // The context keeps its own reference to the pattern, so this drops just ours.
                cairo_pattern_destroy(pat);
                return true;
            }
            default:
                return false;
        }
    }

    // Fills the current path (kept) with `fill`; a picture fill stretches its image over r.
    void fill_path(cairo_t* cr, const Fill& fill, const SlideBase* on, const RectPt& r) {
        if (fill.kind == Fill::Kind::Picture) {
            // The SVG is preferred and the raster image is the fallback. When neither decodes,
            // nothing is painted.
            cairo_surface_t* img = fill.picture_svg_target.empty() ? nullptr : image(fill.picture_svg_target);
            if (!img) img = image(fill.picture_target);
            if (!img) return;
            cairo_save(cr);
            cairo_clip_preserve(cr);
            draw_image(cr, img, r, 0, 0, 0, 0);
            cairo_restore(cr);
            return;
        }
        if (set_fill_source(cr, fill, on, r)) cairo_fill_preserve(cr);
    }

    void draw_image(cairo_t* cr, cairo_surface_t* img, const RectPt& r, int cl, int ct, int cr_, int cb) {
        double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
        // a:srcRect cuts 1000ths of a percent from each side; what is left fills the frame.
        double sx0 = iw * cl / 100000.0, sy0 = ih * ct / 100000.0;
        // With an image 200 wide and 25000 cut on both sides, 100 pixels remain, starting at 50,
        // and a frame of 50 points scales them by 0.5. A negative crop makes the area larger than
        // the image and leaves a margin. A crop that leaves nothing returns below, before the
        // division.
        double sw = iw * (100000 - cl - cr_) / 100000.0, sh = ih * (100000 - ct - cb) / 100000.0;
        if (sw <= 0 || sh <= 0 || r.width <= 0 || r.height <= 0) return;
        cairo_save(cr);
        // The clip hides the cropped parts, which the full image would otherwise paint outside the
        // frame.
        cairo_rectangle(cr, r.left, r.top, r.width, r.height);
        cairo_clip(cr);
        cairo_translate(cr, r.left, r.top);
        cairo_scale(cr, r.width / sw, r.height / sh);
        // The offset is in image pixels, because the scale is already in force.
        cairo_set_source_surface(cr, img, -sx0, -sy0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    void paint_background(cairo_t* cr, const SlideBase& sheet) {
        const Background* bg = nullptr;
        // Goes from slide to layout to master and stops at the first background present. Its
        // colours are still resolved against the sheet passed in, so a layout's background follows
        // the slide's colour mapping.
        for (const SlideBase* s = &sheet; s && !bg;) {
            if (s->background.present)
                bg = &s->background;
            else if (s->kind == SheetKind::Slide)
                s = static_cast<const Slide*>(s)->layout;
            else if (s->kind == SheetKind::Layout)
                s = static_cast<const SlideLayout*>(s)->master;
            else
                s = nullptr;
        }
        // Always one filled rectangle of the slide first; a picture background
        // (which may not decode) goes over white.
        RectPt r{0, 0, emu_to_points(deck.slide_size.cx), emu_to_points(deck.slide_size.cy)};
        cairo_new_path(cr);
        cairo_rectangle(cr, r.left, r.top, r.width, r.height);
        // In pure black and white the sheet's background is ignored and the slide is white.
        const bool own = bg && options.color != ColorMode::PureBlackWhite;
        // A fill that sets no source, such as a gradient without stops, falls through to the white
        // below.
        if (own && bg->fill.kind != Fill::Kind::Picture && set_fill_source(cr, bg->fill, &sheet, r)) {
            cairo_fill(cr);
            return;
        }
        colors().set_fill(cr, 0xFFFFFF, 1.0);
        cairo_fill_preserve(cr);
        if (own && bg->fill.kind == Fill::Kind::Picture) fill_path(cr, bg->fill, &sheet, r);
        cairo_new_path(cr);
    }

    // The line to stroke, or nullopt: the shape's own a:ln, the placeholder's it inherits, the style's lnRef.
    std::optional<StrokeStyle> stroke_of(const Shape& s) {
        const SlideBase* on = sheet_of(s);
        // At each level the line is tried before the style reference, and both before going on to
        // the placeholder. So a shape's own lnRef beats an a:ln written on its placeholder.
        for (const Shape* p = &s; p; p = p->inherits_from) {
            const Line& ln = p->line;
            if (ln.present && ln.fill) {
                // A written "no line" is an answer, not a gap, so the search ends here.
                if (ln.fill->kind == Fill::Kind::None) return std::nullopt;
                StrokeStyle st{resolve_color(ln.fill->color, on), ln.fill->color.alpha / 100000.0,
                               emu_to_points(ln.width), ln};
                return st;
            }
            if (p->style.line.present) {
                const int idx = p->style.line.index;
                // Style indexes start at 1; 0 or less means no line.
                if (idx <= 0) return std::nullopt;
                std::uint32_t ref = resolve_color(p->style.line.color, on);
                // An a:ln that gives no fill still counts: its dash, caps and ends are kept while
                // colour and width come from the theme.
                Line l = ln;
                double w = 0;
                const ThemeStyles* styles = theme_styles.find(deck, on ? on->theme() : nullptr);
                if (styles && idx <= static_cast<int>(styles->lines.size())) {
                    const Line& themed = styles->lines[static_cast<size_t>(idx - 1)];
                    if (themed.fill && themed.fill->kind == Fill::Kind::None) return std::nullopt;
                    // Just a solid themed line changes the colour; for other kinds the reference
                    // colour stands.
                    if (themed.fill && themed.fill->kind == Fill::Kind::Solid)
                        ref = resolve_color(with_placeholder(themed.fill->color, ref), on);
                    w = emu_to_points(themed.width);
                    // With no a:ln at all, the theme's dash, caps and arrowheads are taken over
                    // too.
                    if (!ln.present) l = themed;
                } else {
                    // The a:lnStyleLst widths of the built-in themes.
                    static const double widths[] = {0.75, 2.0, 3.0};
                    // Index 1 gives 0.75 points, 2 gives 2, and 3 or more gives 3.
                    w = widths[std::min(idx, 3) - 1];
                }
                // A width written on the shape wins over the style's. A width of 0 here counts as
                // not written.
                if (ln.present && ln.width) w = emu_to_points(ln.width);
                return StrokeStyle{ref, p->style.line.color.alpha / 100000.0, w, l};
            }
        }
        return std::nullopt;
    }

    // Takes the first answer going from the shape through its placeholders, with a written fill
    // before a style reference at each level. No value means nothing to paint; a written
    // Fill::Kind::None is returned as it is, so callers test for it as well.
    std::optional<Fill> fill_of(const Shape& s) {
        for (const Shape* p = &s; p; p = p->inherits_from) {
            if (p->fill_written) {
                if (p->fill.kind == Fill::Kind::Group) {
                    // The search starts at the painted shape's own parents, even when the group
                    // fill was written on a placeholder. The nearest group with a fill of its own
                    // wins.
                    for (const Shape* g = s.parent; g; g = g->parent)
                        if (g->fill_written && g->fill.kind != Fill::Kind::Group) return g->fill;
                    return std::nullopt;
                }
                return p->fill;
            }
            // A picture without a written fill stops here and takes none from a style or a
            // placeholder.
            if (p->kind == ShapeKind::Picture && p == &s && !p->fill_written) return std::nullopt;
            if (p->style.fill.present) {
                const int idx = p->style.fill.index;
                if (idx <= 0) return std::nullopt;
                const SlideBase* on = sheet_of(s);
                const ThemeStyles* styles = theme_styles.find(deck, on ? on->theme() : nullptr);
                // The theme's list counts from 1. An index past its end gives a plain fill in the
                // reference colour instead.
                if (styles && idx <= static_cast<int>(styles->fills.size()))
                    return with_placeholder(styles->fills[static_cast<size_t>(idx - 1)],
                                            resolve_color(p->style.fill.color, on));
                Fill f;
                f.kind = Fill::Kind::Solid;
                f.color = p->style.fill.color;
                return f;
            }
        }
        return std::nullopt;
    }

    // The shape's own shadow, else the one of the theme effect style its p:style names.
    Shadow shadow_of(const Shape& s) {
        // Effects that were written without a shadow mean none is wanted, so the theme's is not
        // used. Placeholders are not searched here.
        if (s.effects_written || s.effects.shadow.present) return s.effects.shadow;
        const int idx = s.style.effect.present ? s.style.effect.index : 0;
        if (idx <= 0) return {};
        const SlideBase* on = sheet_of(s);
        const ThemeStyles* styles = theme_styles.find(deck, on ? on->theme() : nullptr);
        if (!styles || idx > static_cast<int>(styles->shadows.size())) return {};
        Shadow sh = styles->shadows[static_cast<size_t>(idx - 1)];
        // The theme's shadow may use the placeholder colour, which the shape's effect reference
        // supplies.
        sh.color = with_placeholder(sh.color, resolve_color(s.style.effect.color, on));
        return sh;
    }

    // Strokes the current path and keeps it. A width of 0 is drawn as a hairline.
    void stroke_path(cairo_t* cr, const StrokeStyle& st) {
        colors().set_stroke(cr, st.rgb, st.alpha);
        double w = st.width > 0 ? st.width : kHairline;
        cairo_set_line_width(cr, w);
        cairo_set_line_cap(cr, st.line.cap == "rnd"  ? CAIRO_LINE_CAP_ROUND
                               : st.line.cap == "sq" ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        std::vector<double> dash = dash_pattern(st.line.dash);
        // A 2-point "dash" line gets 8 on and 6 off. Below 1 point the pattern is scaled as for 1
        // point, or the dashes of a thin line would run together.
        for (double& d : dash) d *= std::max(w, 1.0);
        cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0);
        cairo_stroke_preserve(cr);
        // Dashing stays set on the context, and an open arrowhead stroked next has to be solid.
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    // An arrowhead at (x, y) pointing along (dx, dy), its own path.
    void arrowhead(cairo_t* cr, const LineEnd& end, double x, double y, double dx, double dy, const StrokeStyle& st) {
        if (end.type.empty() || end.type == "none") return;
        double n = std::hypot(dx, dy);
        // Two points in the same place give no direction to point in.
        if (n == 0) return;
        dx /= n, dy /= n;
        double w = std::max(st.width, 1.0);
        // A 2-point line with medium ends has an arrowhead 6 long and 3 to either side. Lines
        // under 1 point get the head of a 1-point line, so it stays visible.
        double len = end_scale(end.length) * w, half = end_scale(end.width) * w / 2;
        // (bx, by) is the middle of the back edge and (px, py) the unit vector across the line.
        double bx = x - dx * len, by = y - dy * len, px = -dy, py = dx;
        cairo_new_path(cr);
        // Filled heads also take the stroke colour, so the colour mode treats them like their
        // line.
        colors().set_stroke(cr, st.rgb, st.alpha);
        if (end.type == "oval") {
            cairo_save(cr);
            // A unit circle is placed half a length behind the tip, turned along the line and
            // stretched. The scale is undone before filling; cairo has already fixed the path's
            // points.
            cairo_translate(cr, x - dx * len / 2, y - dy * len / 2);
            cairo_rotate(cr, std::atan2(dy, dx));
            cairo_scale(cr, len / 2, half);
            cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(cr);
            cairo_fill(cr);
            return;
        }
        if (end.type == "diamond") {
            double mx = x - dx * len / 2, my = y - dy * len / 2;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, mx + px * half, my + py * half);
            cairo_line_to(cr, bx, by);
            cairo_line_to(cr, mx - px * half, my - py * half);
            cairo_close_path(cr);
            cairo_fill(cr);
            return;
        }
        // From one wing to the tip to the other wing. "arrow" strokes this open shape; the other
        // types are closed and filled.
        cairo_move_to(cr, bx + px * half, by + py * half);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, bx - px * half, by - py * half);
        if (end.type == "arrow") {
            cairo_set_line_width(cr, st.width > 0 ? st.width : kHairline);
            cairo_stroke(cr);
            return;
        }
        // The back is notched 0.6 of the length behind the tip: for a head 10 long, 6 back while
        // the wings are 10 back. Types not named here come out as plain triangles.
        if (end.type == "stealth") cairo_line_to(cr, x - dx * len * 0.6, y - dy * len * 0.6);
        cairo_close_path(cr);
        cairo_fill(cr);
    }

    void arrowheads(cairo_t* cr, const std::vector<GeometryPath>& paths, double ox, double oy, const StrokeStyle& st) {
        if (paths.empty() || paths.front().segments.size() < 2) return;
        const auto& first = paths.front().segments;
        const auto& last = paths.back().segments;
        // Head at the start, pointing back along the first segment; tail at the end.
        const PathSegment& s0 = first[0];
        const PathSegment& s1 = first[1];
        // A curve leaves its start towards its first control point, so that point gives the
        // direction; a straight segment uses its end.
        double hx = s1.op == PathSegment::Op::Cubic ? s1.x1 : s1.x, hy = s1.op == PathSegment::Op::Cubic ? s1.y1 : s1.y;
        arrowhead(cr, st.line.head, ox + s0.x, oy + s0.y, s0.x - hx, s0.y - hy, st);
        // A closed last path has no loose end to carry a tail.
        if (last.size() < 2 || last.back().op == PathSegment::Op::Close) return;
        const PathSegment& e1 = last.back();
        const PathSegment& e0 = last[last.size() - 2];
        // A curve arrives from its second control point, a line from the end of the segment before
        // it.
        double tx = e1.op == PathSegment::Op::Cubic ? e1.x2 : e0.x, ty = e1.op == PathSegment::Op::Cubic ? e1.y2 : e0.y;
        arrowhead(cr, st.line.tail, ox + e1.x, oy + e1.y, e1.x - tx, e1.y - ty, st);
    }

    void paint_text(cairo_t* cr, const Shape& s, const layout::TextLayout& tl,
                    std::optional<std::uint32_t> force_color = {}) {
        // -1 means no paragraph is open. The listener hears an end and a begin whenever the number
        // changes and a last end after the loop, so the calls come in pairs.
        int paragraph = -1;
        if (options.listener) options.listener->begin_text(cr, s, tl);
        for (const auto& run : tl.runs) {
            // Skipped runs open no paragraph, and the front() calls below need at least one glyph.
            if (run.glyphs.empty()) continue;
            if (run.paragraph != paragraph) {
                if (paragraph >= 0 && options.listener) options.listener->end_paragraph(cr, s, paragraph);
                paragraph = run.paragraph;
                if (options.listener) options.listener->begin_paragraph(cr, s, paragraph);
            }
            std::uint32_t rgb = force_color ? *force_color : run.color;
            colors().set_text(cr, rgb, run.alpha / 100000.0);
            cairo_set_font_face(
                cr, cairo_face_for(run.font_file, run.face_index, run.synthetic_bold, run.synthetic_italic));
            cairo_set_font_size(cr, run.size);
            std::vector<cairo_glyph_t> glyphs(run.glyphs.size());
            for (size_t i = 0; i < run.glyphs.size(); ++i) {
                // The order is trusted just when it has one entry per glyph; otherwise the glyphs
                // go as they are stored. Positions follow the same index, so the drawing looks the
                // same either way.
                const size_t g = run.reading_order.size() == run.glyphs.size()
                                     ? static_cast<size_t>(run.reading_order[i])
                                     : i;
                glyphs[i] = {run.glyphs[g], run.x[g], run.y[g]};
            }
            // The glyphs go in reading order, tied to their characters, so the
            // PDF's text (ToUnicode) extracts as typed.
            std::string utf8;
            std::vector<cairo_text_cluster_t> clusters;
            text_clusters(run, utf8, clusters);
            cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                                   static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                                   cairo_text_cluster_flags_t(0));
            double x0 = run.x.front(), x1 = run.x.front() + run.width;
            // Draws underlines and strikes as filled rectangles, in the text colour still set on
            // the context, centred on y.
            auto rule = [&](double y, double thick) {
                cairo_new_path(cr);
                cairo_rectangle(cr, x0, y - thick / 2, x1 - x0, thick);
                cairo_fill(cr);
            };
            if (!run.is_bullet && run.underline != "none") {
                // For 20-point text the rule is 1 point thick, or 2 for the heavy kinds, and lies
                // 2 points below the baseline. A double underline adds a second one 4 points
                // below. Bullets get none.
                double thick = run.size * (run.underline == "heavy" || run.underline.find("Heavy") != std::string::npos
                                               ? 0.1
                                               : 0.05);
                rule(run.baseline_y + run.size * 0.1, thick);
                if (run.underline == "dbl") rule(run.baseline_y + run.size * 0.2, thick);
            }
            if (!run.is_bullet && run.strike != "noStrike") {
                // For 20-point text the strike lies 6 points above the baseline, and the second
                // line of a double one 4 above.
                rule(run.baseline_y - run.size * 0.3, run.size * 0.05);
                if (run.strike == "dblStrike") rule(run.baseline_y - run.size * 0.2, run.size * 0.05);
            }
        }
        if (paragraph >= 0 && options.listener) options.listener->end_paragraph(cr, s, paragraph);
    }

    layout::LayoutOptions layout_options() const {
        layout::LayoutOptions o;
        o.slide_number = slide_number;
        return o;
    }

    // Fill, line and arrowheads of the shape's geometry, offset by (dx, dy);
    // a shadow passes its colour in `shadow`.
    void paint_outline(cairo_t* cr, const Shape& s, const RectPt& r, double dx, double dy,
                       const std::optional<std::uint32_t>& shadow, double shadow_alpha) {
        const SlideBase* on = sheet_of(s);
        auto paths = outline(s, r.width, r.height);
        // Lines and connectors are open shapes, so no fill is even looked up for them.
        auto fill = is_line_preset(s.preset_geometry) || s.kind == ShapeKind::Connector ? std::nullopt : fill_of(s);
        auto stroke = stroke_of(s);
        for (const auto& p : paths) {
            cairo_new_path(cr);
            append_path(cr, p, r.left + dx, r.top + dy);
            // A path has flags of its own, so one outline can mix filled parts with parts that are
            // just stroked.
            if (p.fill && fill && fill->kind != Fill::Kind::None) {
                // A shadow is painted in one flat colour, whatever kind of fill the shape has.
                if (shadow) {
                    colors().set_fill(cr, *shadow, shadow_alpha);
                    cairo_fill_preserve(cr);
                } else {
                    fill_path(cr, *fill, on, r);
                }
            }
            if (p.stroke && stroke) {
                StrokeStyle st = *stroke;
                if (shadow) st.rgb = *shadow, st.alpha = shadow_alpha;
                stroke_path(cr, st);
            }
            cairo_new_path(cr);
        }
        if (stroke) {
            // Heads are drawn once, after the paths, because they belong to the two ends of the
            // whole outline.
            StrokeStyle st = *stroke;
            if (shadow) st.rgb = *shadow, st.alpha = shadow_alpha;
            arrowheads(cr, paths, r.left + dx, r.top + dy, st);
        }
    }

    // An ActiveX control prints as the picture the deck keeps of it; one
    // without a picture prints as a blank control frame.
    void paint_control(cairo_t* cr, const Shape& s, const RectPt& r) {
        // Asked here just to see whether a picture draws; paint_picture() then finds it in the
        // cache.
        if (picture_image(s.picture)) {
            paint_picture(cr, s, r);
            return;
        }
        cairo_new_path(cr);
        cairo_rectangle(cr, r.left, r.top, r.width, r.height);
        colors().set_fill(cr, 0xF2F2F2, 1.0);
        cairo_fill_preserve(cr);
        colors().set_stroke(cr, 0xA6A6A6, 1.0);
        cairo_set_line_width(cr, 0.75);
        cairo_stroke(cr);
    }

    // What stands for an embedded picture that does not decode: a light box
    // crossed corner to corner, so the slide shows that something is missing.
    void paint_missing_picture(cairo_t* cr, const Shape& s, const RectPt& r) {
        // insert() reports true the first time, so each part is warned about once per painter.
        if (warned_pictures.insert(s.picture.target).second)
            std::fprintf(stderr, "warning: picture %s cannot be decoded; a placeholder is painted\n",
                         s.picture.target.c_str());
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, r.left, r.top, r.width, r.height);
        colors().set_fill(cr, 0xF2F2F2, 1.0);
        // The rectangle is kept while the diagonals are added, so a single stroke draws the frame
        // and the cross.
        cairo_fill_preserve(cr);
        cairo_move_to(cr, r.left, r.top);
        cairo_line_to(cr, r.left + r.width, r.top + r.height);
        cairo_move_to(cr, r.left + r.width, r.top);
        cairo_line_to(cr, r.left, r.top + r.height);
        colors().set_stroke(cr, 0xA6A6A6, 1.0);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    void paint_picture(cairo_t* cr, const Shape& s, const RectPt& r) {
        cairo_surface_t* img = picture_image(s.picture);
        // A linked picture or one without a target has no embedded data to miss, so it gets no
        // placeholder. The frame line below is drawn in either case.
        if (!img && !s.picture.linked && !s.picture.target.empty()) paint_missing_picture(cr, s, r);
        if (img) {
            cairo_save(cr);
            auto paths = outline(s, r.width, r.height);
            cairo_new_path(cr);
            for (const auto& p : paths) append_path(cr, p, r.left, r.top);
            // The outline becomes the clip, so a picture with a rounded or oval shape is cut to
            // it. Clipping also empties the path, ready for draw_image().
            cairo_clip(cr);
            draw_image(cr, img, r, s.picture.crop_left, s.picture.crop_top, s.picture.crop_right,
                       s.picture.crop_bottom);
            cairo_restore(cr);
        }
        if (auto stroke = stroke_of(s)) {
            // The outline is built again and stroked path by path, since the clip used up the
            // first one.
            for (const auto& p : outline(s, r.width, r.height)) {
                cairo_new_path(cr);
                append_path(cr, p, r.left, r.top);
                stroke_path(cr, *stroke);
            }
            cairo_new_path(cr);
        }
    }

    // Only the cell at (only_row, only_col) when that is given.
    void paint_table(cairo_t* cr, const Shape& s, const layout::TableGrid& grid, int only_row = -1, int only_col = -1);
    void paint_graphic(cairo_t* cr, const Shape& s, const RectPt& r);
    bool paint_fallback(cairo_t* cr, const Picture& p, const RectPt& r);
    void paint_chart_frame(cairo_t* cr, const Shape& s, const RectPt& r);

    // A cell shape of an ungrouped table prints as that cell of its table.
    void paint_table_cell_shape(cairo_t* cr, const Shape& s) {
        const Shape& table = *s.cell_of.table;
        if (options.listener) options.listener->begin_shape(cr, s);
        const layout::TableGrid grid = layout::table_grid(table);
        const RectPt r = to_points(layout::table_frame_bounds(table, grid));
        cairo_save(cr);
        // The turn is the table's and goes about the table's centre, so the cell lands where it
        // would be in the whole table.
        transform(cr, table, r, true);
        if (options.listener) options.listener->begin_body(cr, s);
        paint_table(cr, table, grid, s.cell_of.row, s.cell_of.col);
        cairo_restore(cr);
        if (options.listener) options.listener->end_shape(cr, s);
    }

    void paint_shape(cairo_t* cr, const Shape& s) {
        // Returns before the listener is told, so a hidden shape leaves no trace there.
        if (s.hidden) return;
        if (s.cell_of.table) return paint_table_cell_shape(cr, s);
        if (options.listener) options.listener->begin_shape(cr, s);
        // A table is measured once per paint: its rows grow to fit their text,
        // and the frame (the centre it turns about among them) with them.
        std::optional<layout::TableGrid> grid;
        if (s.has_table()) grid = layout::table_grid(s);
        RectPt r = to_points(grid ? layout::table_frame_bounds(s, *grid) : s.bounds());
        cairo_save(cr);
        if (s.is_group()) {
            transform(cr, s, r, false);
            // Children are painted inside the group's transform, so their own rotations add to it.
            for (const auto& c : s.children) paint_shape(cr, *c);
        } else {
            transform(cr, s, r, true);
            const Shadow sh = shadow_of(s);
            // Drawn before the body, so the shape covers it. Inner shadows are not painted.
            if (sh.present && !sh.inner) {
                // A direction of 5400000 is 90 degrees: no shift across and the full distance
                // down.
                double a = sh.direction / 60000.0 * kPi / 180, d = emu_to_points(sh.distance);
                std::uint32_t rgb = resolve_color(sh.color, sheet_of(s));
                // A picture casts the shadow of its frame rectangle. Graphic frames cast none.
                if (s.kind == ShapeKind::Picture) {
                    cairo_new_path(cr);
                    cairo_rectangle(cr, r.left + d * std::cos(a), r.top + d * std::sin(a), r.width, r.height);
                    colors().set_fill(cr, rgb, sh.color.alpha / 100000.0);
                    cairo_fill(cr);
                } else if (s.kind != ShapeKind::GraphicFrame) {
                    paint_outline(cr, s, r, d * std::cos(a), d * std::sin(a), rgb, sh.color.alpha / 100000.0);
                }
            }
            // Called after the shadow, so the listener can tell the shape itself from it.
            if (options.listener) options.listener->begin_body(cr, s);
            switch (s.kind) {
                case ShapeKind::Picture:
                    paint_picture(cr, s, r);
                    break;
                case ShapeKind::GraphicFrame:
                    if (grid)
                        paint_table(cr, s, *grid);
                    else if (s.graphic == GraphicKind::Ole && s.ole.is_control)
                        paint_control(cr, s, r);
                    else
                        paint_graphic(cr, s, r);
                    break;
                case ShapeKind::ContentPart:
                    paint_fallback(cr, s.fallback, r);
                    break;
                default:
                    // An equation draws as its fallback picture shows it.
                    if (!(s.has_math && paint_fallback(cr, s.fallback, r)))
                        paint_outline(cr, s, r, 0, 0, std::nullopt, 1.0);
            }
            // The mirrored transform is dropped and set up again without flips, because text must
            // stay readable. The new save is matched by the restore that also closes the group
            // branch.
            cairo_restore(cr);
            cairo_save(cr);
            transform(cr, s, r, false);
            // Table text was painted with its cells. An equation that has a fallback picture
            // already shows its text there.
            if (s.text && s.text->has_text() && s.kind != ShapeKind::GraphicFrame &&
                !(s.has_math && !s.fallback.target.empty()))
                paint_text(cr, s, layout::layout_shape_text(s, layout_options()));
        }
        cairo_restore(cr);
        if (options.listener) options.listener->end_shape(cr, s);
    }
};

void SlidePainter::Impl::paint_table(cairo_t* cr, const Shape& s, const layout::TableGrid& grid, int only_row,
                                     int only_col) {
    const Table& t = s.table;
    const SlideBase* on = sheet_of(s);
    // A table style gives the fills and borders the cells do not carry
    // themselves, part by part (its text the cell text layout takes).
    using layout::CellLook;
    // Null without a style id. style_side() dereferences this, so it is called just where a style
    // exists.
    const layout::TableStyle* style = t.style_id.empty() ? nullptr : &layout::table_style(deck, t.style_id);
    std::vector<double> xs, ys;
    // These are edges, not sizes: the last cell reads xs at column_count, so there is one more
    // edge than there are columns.
    for (Emu x : grid.column_x) xs.push_back(emu_to_points(x));
    for (Emu y : grid.row_y) ys.push_back(emu_to_points(y));
    // The first row or column after the cell, held to the table's size. In a table of 4 columns, a
    // cell at 1 spanning 2 ends at 3.
    auto span_end = [&](int ri, int ci, bool rows) {
        const TableCell* c = t.cell(ri, ci);
        const int span = c ? std::max(1, rows ? c->row_span : c->grid_span) : 1;
        return std::min((rows ? ri : ci) + span, rows ? t.row_count() : t.column_count());
    };
    // The style's line of one side of the cell at (ri, ci): on an edge two
    // cells share, the heavier of their two lines, so a rule under the header
    // is not covered by the thinner rule of the row below it.
    auto style_side = [&](int ri, int ci, int r1, int c1, int side) -> std::optional<Line> {
        // Sides are numbered left 0, top 1, right 2, bottom 3, the same order as `sides` below.
        std::optional<Line> own = layout::cell_look(*style, t, ri, ci, r1, c1).sides[static_cast<size_t>(side)];
        int nr = ri, nc = ci;
        if (side == 0)
            nc = ci - 1;
        else if (side == 1)
            nr = ri - 1;
        else if (side == 2)
            nc = c1;
        else
            nr = r1;
        // An outer edge has no neighbour, so the cell's own line stands.
        if (nr < 0 || nc < 0 || nr >= t.row_count() || nc >= t.column_count()) return own;
        // The neighbour may lie under a merged cell, whose look is that of its anchor.
        auto [ar, ac] = t.merge_anchor(nr, nc);
        // The shared edge is the opposite side of the neighbour, two steps on: right 2 becomes
        // left 0, top 1 becomes bottom 3.
        std::optional<Line> other = layout::cell_look(*style, t, ar, ac, span_end(ar, ac, true),
                                                      span_end(ar, ac, false))
                                        .sides[static_cast<size_t>((side + 2) % 4)];
        // The neighbour must be strictly wider to win, or the own line must be missing, so a tie
        // keeps the own line.
        if (other && other->fill && other->fill->kind != Fill::Kind::None &&
            (!own || !own->fill || own->fill->kind == Fill::Kind::None || other->width > own->width))
            return other;
        return own;
    };
    if (style && style->background && style->background->kind != Fill::Kind::None && !xs.empty() && !ys.empty()) {
        const RectPt all{xs.front(), ys.front(), xs.back() - xs.front(), ys.back() - ys.front()};
        cairo_new_path(cr);
        cairo_rectangle(cr, all.left, all.top, all.width, all.height);
        fill_path(cr, *style->background, on, all);
        cairo_new_path(cr);
    }
    for (int ri = 0; ri < t.row_count(); ++ri) {
        for (int ci = 0; ci < t.column_count() && ci < static_cast<int>(t.rows[ri].cells.size()); ++ci) {
            const TableCell& cell = t.rows[ri].cells[ci];
            // The anchor cell paints the whole merged area, so the cells it covers are passed
            // over.
            if (cell.merged_away()) continue;
            if (only_row >= 0 && (ri != only_row || ci != only_col)) continue;
            int c1 = std::min(ci + std::max(1, cell.grid_span), t.column_count());
            int r1 = std::min(ri + std::max(1, cell.row_span), t.row_count());
            RectPt box{xs[ci], ys[ri], xs[c1] - xs[ci], ys[r1] - ys[ri]};
            const CellLook look = style ? layout::cell_look(*style, t, ri, ci, r1, c1) : CellLook{};
            if (options.listener) options.listener->begin_cell(cr, s, ri, ci);
            cairo_new_path(cr);
            cairo_rectangle(cr, box.left, box.top, box.width, box.height);
            // The cell's own fill comes first, then the table's, then the style's. A cell that
            // says "none" stops the search and lets the table background show.
            if (cell.fill) {
                if (cell.fill->kind != Fill::Kind::None) fill_path(cr, *cell.fill, on, box);
            } else if (t.fill && t.fill->kind != Fill::Kind::None) {
                fill_path(cr, *t.fill, on, box);
            } else if (look.fill && look.fill->kind != Fill::Kind::None) {
                fill_path(cr, *look.fill, on, box);
            }
            cairo_new_path(cr);
            // Borders: each side its own two-point path.
            const double sides[4][4] = {
                {box.left, box.top, box.left, (box.top + box.height)},
                {box.left, box.top, (box.left + box.width), box.top},
                {(box.left + box.width), box.top, (box.left + box.width), (box.top + box.height)},
                {box.left, (box.top + box.height), (box.left + box.width), (box.top + box.height)}};
            for (int side = 0; side < 4; ++side) {
                std::optional<Line> line;
                // A border written on the cell wins, and one written as "none" also keeps the
                // style's line away.
                if (const auto& b = cell.borders[side]; b && b->fill)
                    line = *b;
                else if (style)
                    line = style_side(ri, ci, r1, c1, side);
                if (!line || !line->fill || line->fill->kind == Fill::Kind::None) continue;
                StrokeStyle st{resolve_color(line->fill->color, on), line->fill->color.alpha / 100000.0,
                               emu_to_points(line->width), *line};
                cairo_move_to(cr, sides[side][0], sides[side][1]);
                cairo_line_to(cr, sides[side][2], sides[side][3]);
                stroke_path(cr, st);
                cairo_new_path(cr);
            }
            if (cell.text.has_text()) paint_text(cr, s, layout::layout_cell_text(s, ri, ci, grid, layout_options()));
            if (options.listener) options.listener->end_cell(cr, s, ri, ci);
        }
    }
}

// What a chart, a diagram or an object draws is part of its frame's paint:
// the listener hears of the frame alone, not of the pieces inside it.
struct ListenerMute {
    PaintOptions& options;
    PaintListener* saved;
    // The destructor puts the listener back on every return path. Nesting works too: an inner mute
    // saves null and restores null.
    explicit ListenerMute(PaintOptions& o) : options(o), saved(o.listener) { o.listener = nullptr; }
    ~ListenerMute() { options.listener = saved; }
};

// Stretches the picture over the frame and answers whether it drew anything, so callers can try
// one source after another.
bool SlidePainter::Impl::paint_fallback(cairo_t* cr, const Picture& p, const RectPt& r) {
    cairo_surface_t* img = p.target.empty() ? nullptr : picture_image(p);
    if (!img) return false;
    draw_image(cr, img, r, p.crop_left, p.crop_top, p.crop_right, p.crop_bottom);
    return true;
}

void SlidePainter::Impl::paint_graphic(cairo_t* cr, const Shape& s, const RectPt& r) {
    ListenerMute mute(options);
    switch (s.graphic) {
        case GraphicKind::Ole:
            // The object's preview picture, else the alternate content's.
            if (!paint_fallback(cr, s.picture, r)) paint_fallback(cr, s.fallback, r);
            return;
        case GraphicKind::Chart:
            paint_chart_frame(cr, s, r);
            return;
        case GraphicKind::Diagram:
            // The diagram's shapes go through paint_shape() like those of a slide, inside the
            // transform already set for the frame.
            if (const Shape* drawing = graphic_content.diagram(deck, s)) {
                for (const auto& c : drawing->children) paint_shape(cr, *c);
                return;
            }
            paint_fallback(cr, s.fallback, r);
            return;
        default:
            paint_fallback(cr, s.fallback, r);
            return;
    }
}

// A chart of a type not drawn here shows its fallback picture, or else its
// frame with its title, so a chart never prints as nothing.
void SlidePainter::Impl::paint_chart_frame(cairo_t* cr, const Shape& s, const RectPt& r) {
    const Chart* chart = graphic_content.chart(deck, s);
    // Chart text goes through paint_text() as well, so it gets the same fonts, clusters and rules
    // as shape text.
    auto text = [this](cairo_t* c, const Shape& host, const layout::TextLayout& tl) { paint_text(c, host, tl); };
    const layout::BoxPt box{r.left, r.top, r.width, r.height};
    if (chart && chart_drawable(*chart)) {
        ChartCanvas canvas(cr, colors(), s, *chart, text);
        // paint_chart() can still decline a chart that passed the test, and then the fallback
        // below takes over.
        if (paint_chart(canvas, box)) return;
    }
    if (paint_fallback(cr, s.fallback, r)) return;
    // The canvas wants a chart even when none could be read, so an empty one stands in.
    Chart empty;
    const Chart& shown = chart ? *chart : empty;
    ChartCanvas canvas(cr, colors(), s, shown, text);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.left, r.top, r.width, r.height);
    colors().set_stroke(cr, 0x868686, 1.0);
    cairo_set_line_width(cr, 0.75);
    cairo_stroke(cr);
    // Uses the chart's title when it has text, else the shape's name, centred both ways in the
    // frame.
    ChartLabel title{
        chart && chart->has_title() && !chart->title.text.empty() ? chart->title.text : s.name, {}, "ctr", "ctr"};
    title.format.size = canvas.size_of({}, 1.2);
    title.format.bold = true;
    canvas.text(title, box);
}

// The deck is kept by reference, so it must outlive the painter.
SlidePainter::SlidePainter(const Presentation& deck, PaintOptions options)
    : impl_(std::make_unique<Impl>(deck, options)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which exists in this
// file.
SlidePainter::~SlidePainter() = default;

void SlidePainter::paint_background(cairo_t* cr, const SlideBase& sheet) { impl_->paint_background(cr, sheet); }

// Outside paint_slide() no sheet is set, so colours resolve against the shape's owner.
void SlidePainter::paint_shape(cairo_t* cr, const Shape& shape) { impl_->paint_shape(cr, shape); }

void SlidePainter::paint_slide(cairo_t* cr, const Slide& slide) {
    Impl& m = *impl_;
    // Set before anything is painted and cleared at the end; it decides which colour mapping
    // master and layout shapes use.
    m.sheet = &slide;
    // The first number shifts the count: slide_index 3 with first_slide_number 5 shows as 7.
    m.slide_number = slide.presentation
                         ? slide.presentation->slide_index(slide) + slide.presentation->first_slide_number - 1
                         : m.deck.slide_index(slide) + m.deck.first_slide_number - 1;
    if (m.options.listener) m.options.listener->begin_slide(cr, slide);
    m.paint_background(cr, slide);
    cairo_save(cr);
    // Clipping starts after the background and ends with the restore below, so it does not leak to
    // the caller.
    if (m.options.clip_to_slide) {
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, emu_to_points(m.deck.slide_size.cx), emu_to_points(m.deck.slide_size.cy));
        cairo_clip(cr);
    }
    // Layout shapes depend on the slide's flag, master shapes on the slide's and the layout's.
    // They come first, so the slide's own shapes lie on top.
    if (slide.show_master_shapes && slide.layout) {
        const SlideLayout& layout = *slide.layout;
        // Master and layout placeholders are prompts: only their other shapes print.
        if (layout.show_master_shapes && layout.master)
            for (const auto& s : layout.master->shapes)
                if (!s->placeholder) m.paint_shape(cr, *s);
        for (const auto& s : layout.shapes)
            if (!s->placeholder) m.paint_shape(cr, *s);
    }
    for (const auto& s : slide.shapes) m.paint_shape(cr, *s);
    cairo_restore(cr);
    if (m.options.listener) m.options.listener->end_slide(cr, slide);
    m.sheet = nullptr;
}

RectPt SlidePainter::painted_extent(const Shape& s) const {
    RectPt r = to_points(s.has_table() ? layout::table_frame_bounds(s, layout::table_grid(s)) : s.bounds());
    // The line: half its width outside the frame (a picture's frame line sits
    // wholly outside), or the arrowheads' reach.
    double grow = 0;
    // Uses the same lookup as painting, so inherited and themed lines are measured as well.
    if (auto st = impl_->stroke_of(s)) {
        double w = std::max(st->width, kHairline);
        grow = s.kind == ShapeKind::Picture ? w : w / 2;
        bool ends = (!st->line.head.type.empty() && st->line.head.type != "none") ||
                    (!st->line.tail.type.empty() && st->line.tail.type != "none");
        if (ends) grow = std::max(grow, 5 * std::max(st->width, 1.0) / 2 + 1);
    }
    if (s.effects.glow) grow += emu_to_points(s.effects.glow_radius);
    double left = r.left - grow, top = r.top - grow, right = r.left + r.width + grow, bottom = r.top + r.height + grow;
    // An outer shadow: the box moved by its offset, scaled about the side the
    // offset leaves, grown by its blur; the union with the shape.
    const Shadow sh = impl_->shadow_of(s);
    if (sh.present && !sh.inner) {
        double a = sh.direction / 60000.0 * kPi / 180, d = emu_to_points(sh.distance);
        double dx = d * std::cos(a), dy = d * std::sin(a), blur = emu_to_points(sh.blur);
        double w = (right - left) * sh.scale_x / 100000.0, h = (bottom - top) * sh.scale_y / 100000.0;
        // The side the shadow moves away from stays fixed while scaling. A box from 0 to 100 with
        // dx -5 and a scale of 50% gives w = 50 and sl = 100 - 5 - 50 = 45, so the shadow ends at
        // 95.
        double sl = dx >= 0 ? left + dx : right + dx - w, st = dy >= 0 ? top + dy : bottom + dy - h;
        // The blur widens the shadow on each side, and the union keeps the shape inside when the
        // shadow is smaller.
        left = std::min(left, sl - blur), right = std::max(right, sl + w + blur);
        top = std::min(top, st - blur), bottom = std::max(bottom, st + h + blur);
    }
    // Whole turns change nothing and are skipped, whichever way they go.
    if (auto t = s.effective_xfrm(); t && t->rotation % (360 * 60000) != 0) {
        // The box of the rotated frame.
        double a = t->rotation / 60000.0 * kPi / 180, w = right - left, h = bottom - top;
        // The absolute values make this hold for any angle: a 100 x 50 box at 90 degrees becomes
        // 50 x 100.
        double rw = std::abs(w * std::cos(a)) + std::abs(h * std::sin(a)),
               rh = std::abs(w * std::sin(a)) + std::abs(h * std::cos(a));
        double cx = (left + right) / 2, cy = (top + bottom) / 2;
        left = cx - rw / 2, right = cx + rw / 2, top = cy - rh / 2, bottom = cy + rh / 2;
    }
    return {left, top, right - left, bottom - top};
}

}  // namespace powerpoint::paint
