#include "powerpoint/paint/slide_painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "cairo_fonts.h"
#include "paint_style.h"
#include "powerpoint/layout/table_grid.h"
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

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const {
    if (s) cairo_surface_destroy(s);
  }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

void append_path(cairo_t* cr, const GeometryPath& p, double ox, double oy) {
  for (const auto& s : p.segments) {
    switch (s.op) {
      case PathSegment::Op::Move: cairo_move_to(cr, ox + s.x, oy + s.y); break;
      case PathSegment::Op::Line: cairo_line_to(cr, ox + s.x, oy + s.y); break;
      case PathSegment::Op::Cubic:
        cairo_curve_to(cr, ox + s.x1, oy + s.y1, ox + s.x2, oy + s.y2, ox + s.x, oy + s.y);
        break;
      case PathSegment::Op::Close: cairo_close_path(cr); break;
    }
  }
}

void utf8_of(char16_t u, std::string& out) {
  char32_t c = (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u;
  if (c < 0x80) out.push_back(static_cast<char>(c));
  else if (c < 0x800) out.push_back(static_cast<char>(0xC0 | (c >> 6))), out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Dash lengths in line widths (DrawingML ST_PresetLineDashVal).
std::vector<double> dash_pattern(const std::string& dash) {
  static const std::map<std::string, std::vector<double>> table{
      {"dash", {4, 3}},          {"sysDash", {3, 1}},          {"dot", {1, 3}},          {"sysDot", {1, 1}},
      {"dashDot", {4, 3, 1, 3}}, {"lgDash", {8, 3}},           {"lgDashDot", {8, 3, 1, 3}},
      {"lgDashDotDot", {8, 3, 1, 3, 1, 3}},                   {"sysDashDot", {3, 1, 1, 1}},
      {"sysDashDotDot", {3, 1, 1, 1, 1, 1}},
  };
  auto it = table.find(dash);
  return it == table.end() ? std::vector<double>{} : it->second;
}

double end_scale(const std::string& v) { return v == "sm" ? 2 : v == "lg" ? 5 : 3; }

// A theme style's phClr stands for the colour of the shape's style reference.
Color with_placeholder(const Color& c, std::uint32_t ref) {
  if (c.kind != Color::Kind::Scheme || c.scheme != "phClr") return c;
  Color out = Color::from_rgb(ref);
  out.transforms = c.transforms;
  out.alpha = c.alpha;
  return out;
}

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
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(out);
  const double bright = p.brightness / 100000.0 * 255, k = std::clamp(p.contrast / 100000.0, -1.0, 0.99);
  const double factor = k >= 0 ? 1 / (1 - k) : 1 + k;
  unsigned char* data = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t px = row[x], a = px >> 24;
      if (!a) continue;
      double c[3];
      for (int i = 0; i < 3; ++i) c[i] = ((px >> (16 - 8 * i)) & 0xFF) * 255.0 / a;  // un-premultiplied
      for (double& v : c) v = std::clamp((v - 128) * factor + 128 + bright, 0.0, 255.0);
      if (p.grayscale || p.bilevel) {
        double g = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        if (p.bilevel) g = g >= 128 ? 255 : 0;
        c[0] = c[1] = c[2] = g;
      }
      std::uint32_t v = a << 24;
      for (int i = 0; i < 3; ++i) v |= static_cast<std::uint32_t>(std::lround(c[i] * a / 255.0)) << (16 - 8 * i);
      row[x] = v;
    }
  }
  cairo_surface_mark_dirty(out);
  return out;
}

}  // namespace

struct SlidePainter::Impl {
  const Presentation& deck;
  PaintOptions options;
  ShapeGeometrySource geometry_xml;
  ThemeStyleSource theme_styles;
  std::map<std::string, SurfacePtr> images;   // by part name; null for parts that do not decode
  const SlideBase* sheet = nullptr;           // the sheet being painted (colour map of master shapes)
  int slide_number = 1;

  Impl(const Presentation& d, PaintOptions o) : deck(d), options(o) {}

  ColorFilter colors() const { return ColorFilter{options.color}; }

  const SlideBase* sheet_of(const Shape& s) const { return sheet ? sheet : s.owner; }

  cairo_surface_t* image(const std::string& part) {
    auto it = images.find(part);
    if (it != images.end()) return it->second.get();
    cairo_surface_t* s = nullptr;
    if (const std::string* bytes = deck.package.data(part)) s = decode_image(*bytes);
    if (s && options.color != ColorMode::Color) s = colors().filter_image(s);
    return images.emplace(part, SurfacePtr(s)).first->second.get();
  }

  cairo_surface_t* picture_image(const Picture& p) {
    cairo_surface_t* base = p.linked ? nullptr : image(p.target);
    if (!base || (!p.brightness && !p.contrast && !p.grayscale && !p.bilevel)) return base;
    std::string key = p.target + "#" + std::to_string(p.brightness) + "," + std::to_string(p.contrast) + "," +
                      std::to_string(p.grayscale) + std::to_string(p.bilevel);
    auto it = images.find(key);
    if (it == images.end()) it = images.emplace(key, SurfacePtr(adjusted(base, p))).first;
    return it->second.get();
  }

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
    cairo_translate(cr, cx, cy);
    if (t->rotation) cairo_rotate(cr, t->rotation / 60000.0 * kPi / 180);
    if (with_flips) cairo_scale(cr, t->flip_h ? -1 : 1, t->flip_v ? -1 : 1);
    else if (t->flip_v) cairo_rotate(cr, kPi);
    cairo_translate(cr, -cx, -cy);
  }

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
          pat = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::hypot(r.width, r.height) / 2);
        } else {
          // a:lin ang: clockwise from the x axis; the gradient spans the box's
          // projection on that direction.
          double a = fill.gradient_angle / 60000.0 * kPi / 180, dx = std::cos(a), dy = std::sin(a);
          double half = (std::abs(dx) * r.width + std::abs(dy) * r.height) / 2;
          pat = cairo_pattern_create_linear(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half);
        }
        for (const auto& stop : fill.stops) {
          std::uint32_t rgb = colors().fill_rgb(resolve_color(stop.color, on));
          cairo_pattern_add_color_stop_rgba(pat, stop.position / 100000.0, ((rgb >> 16) & 0xFF) / 255.0,
                                            ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                                            stop.color.alpha / 100000.0);
        }
        cairo_set_source(cr, pat);
        cairo_pattern_destroy(pat);
        return true;
      }
      default: return false;
    }
  }

  // Fills the current path (kept) with `fill`; a picture fill stretches its image over r.
  void fill_path(cairo_t* cr, const Fill& fill, const SlideBase* on, const RectPt& r) {
    if (fill.kind == Fill::Kind::Picture) {
      cairo_surface_t* img = image(fill.picture_target);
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
    double sw = iw * (100000 - cl - cr_) / 100000.0, sh = ih * (100000 - ct - cb) / 100000.0;
    if (sw <= 0 || sh <= 0 || r.width <= 0 || r.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, r.width, r.height);
    cairo_clip(cr);
    cairo_translate(cr, r.left, r.top);
    cairo_scale(cr, r.width / sw, r.height / sh);
    cairo_set_source_surface(cr, img, -sx0, -sy0);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  void paint_background(cairo_t* cr, const SlideBase& sheet) {
    const Background* bg = nullptr;
    for (const SlideBase* s = &sheet; s && !bg;) {
      if (s->background.present) bg = &s->background;
      else if (s->kind == SheetKind::Slide) s = static_cast<const Slide*>(s)->layout;
      else if (s->kind == SheetKind::Layout) s = static_cast<const SlideLayout*>(s)->master;
      else s = nullptr;
    }
    // Always one filled rectangle of the slide first; a picture background
    // (which may not decode) goes over white.
    RectPt r{0, 0, emu_to_points(deck.slide_size.cx), emu_to_points(deck.slide_size.cy)};
    cairo_new_path(cr);
    cairo_rectangle(cr, r.left, r.top, r.width, r.height);
    const bool own = bg && options.color != ColorMode::PureBlackWhite;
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
    for (const Shape* p = &s; p; p = p->inherits_from) {
      const Line& ln = p->line;
      if (ln.present && ln.fill) {
        if (ln.fill->kind == Fill::Kind::None) return std::nullopt;
        StrokeStyle st{resolve_color(ln.fill->color, on), ln.fill->color.alpha / 100000.0, emu_to_points(ln.width), ln};
        return st;
      }
      if (p->style.line.present) {
        const int idx = p->style.line.index;
        if (idx <= 0) return std::nullopt;
        std::uint32_t ref = resolve_color(p->style.line.color, on);
        Line l = ln;
        double w = 0;
        const ThemeStyles* styles = theme_styles.find(deck, on ? on->theme() : nullptr);
        if (styles && idx <= static_cast<int>(styles->lines.size())) {
          const Line& themed = styles->lines[static_cast<size_t>(idx - 1)];
          if (themed.fill && themed.fill->kind == Fill::Kind::None) return std::nullopt;
          if (themed.fill && themed.fill->kind == Fill::Kind::Solid) ref = resolve_color(with_placeholder(themed.fill->color, ref), on);
          w = emu_to_points(themed.width);
          if (!ln.present) l = themed;
        } else {
          // The a:lnStyleLst widths of the built-in themes.
          static const double widths[] = {0.75, 2.0, 3.0};
          w = widths[std::min(idx, 3) - 1];
        }
        if (ln.present && ln.width) w = emu_to_points(ln.width);
        return StrokeStyle{ref, p->style.line.color.alpha / 100000.0, w, l};
      }
    }
    return std::nullopt;
  }

  std::optional<Fill> fill_of(const Shape& s) {
    for (const Shape* p = &s; p; p = p->inherits_from) {
      if (p->fill_written) {
        if (p->fill.kind == Fill::Kind::Group) {
          for (const Shape* g = s.parent; g; g = g->parent)
            if (g->fill_written && g->fill.kind != Fill::Kind::Group) return g->fill;
          return std::nullopt;
        }
        return p->fill;
      }
      if (p->kind == ShapeKind::Picture && p == &s && !p->fill_written) return std::nullopt;
      if (p->style.fill.present) {
        const int idx = p->style.fill.index;
        if (idx <= 0) return std::nullopt;
        const SlideBase* on = sheet_of(s);
        const ThemeStyles* styles = theme_styles.find(deck, on ? on->theme() : nullptr);
        if (styles && idx <= static_cast<int>(styles->fills.size()))
          return with_placeholder(styles->fills[static_cast<size_t>(idx - 1)], resolve_color(p->style.fill.color, on));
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
    if (s.effects_written || s.effects.shadow.present) return s.effects.shadow;
    const int idx = s.style.effect.present ? s.style.effect.index : 0;
    if (idx <= 0) return {};
    const SlideBase* on = sheet_of(s);
    const ThemeStyles* styles = theme_styles.find(deck, on ? on->theme() : nullptr);
    if (!styles || idx > static_cast<int>(styles->shadows.size())) return {};
    Shadow sh = styles->shadows[static_cast<size_t>(idx - 1)];
    sh.color = with_placeholder(sh.color, resolve_color(s.style.effect.color, on));
    return sh;
  }

  void stroke_path(cairo_t* cr, const StrokeStyle& st) {
    colors().set_stroke(cr, st.rgb, st.alpha);
    double w = st.width > 0 ? st.width : kHairline;
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, st.line.cap == "rnd" ? CAIRO_LINE_CAP_ROUND : st.line.cap == "sq" ? CAIRO_LINE_CAP_SQUARE
                                                                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    std::vector<double> dash = dash_pattern(st.line.dash);
    for (double& d : dash) d *= std::max(w, 1.0);
    cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0);
    cairo_stroke_preserve(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }

  // An arrowhead at (x, y) pointing along (dx, dy), its own path.
  void arrowhead(cairo_t* cr, const LineEnd& end, double x, double y, double dx, double dy, const StrokeStyle& st) {
    if (end.type.empty() || end.type == "none") return;
    double n = std::hypot(dx, dy);
    if (n == 0) return;
    dx /= n, dy /= n;
    double w = std::max(st.width, 1.0);
    double len = end_scale(end.length) * w, half = end_scale(end.width) * w / 2;
    double bx = x - dx * len, by = y - dy * len, px = -dy, py = dx;
    cairo_new_path(cr);
    colors().set_stroke(cr, st.rgb, st.alpha);
    if (end.type == "oval") {
      cairo_save(cr);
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
    cairo_move_to(cr, bx + px * half, by + py * half);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, bx - px * half, by - py * half);
    if (end.type == "arrow") {
      cairo_set_line_width(cr, st.width > 0 ? st.width : kHairline);
      cairo_stroke(cr);
      return;
    }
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
    double hx = s1.op == PathSegment::Op::Cubic ? s1.x1 : s1.x, hy = s1.op == PathSegment::Op::Cubic ? s1.y1 : s1.y;
    arrowhead(cr, st.line.head, ox + s0.x, oy + s0.y, s0.x - hx, s0.y - hy, st);
    if (last.size() < 2 || last.back().op == PathSegment::Op::Close) return;
    const PathSegment& e1 = last.back();
    const PathSegment& e0 = last[last.size() - 2];
    double tx = e1.op == PathSegment::Op::Cubic ? e1.x2 : e0.x, ty = e1.op == PathSegment::Op::Cubic ? e1.y2 : e0.y;
    arrowhead(cr, st.line.tail, ox + e1.x, oy + e1.y, e1.x - tx, e1.y - ty, st);
  }

  void paint_text(cairo_t* cr, const Shape& s, const layout::TextLayout& tl, std::optional<std::uint32_t> force_color = {}) {
    int paragraph = -1;
    if (options.listener) options.listener->begin_text(cr, s, tl);
    for (const auto& run : tl.runs) {
      if (run.glyphs.empty()) continue;
      if (run.paragraph != paragraph) {
        if (paragraph >= 0 && options.listener) options.listener->end_paragraph(cr, s, paragraph);
        paragraph = run.paragraph;
        if (options.listener) options.listener->begin_paragraph(cr, s, paragraph);
      }
      std::uint32_t rgb = force_color ? *force_color : run.color;
      colors().set_text(cr, rgb, run.alpha / 100000.0);
      cairo_set_font_face(cr, cairo_face_for(run.font_file, run.face_index, run.synthetic_bold, run.synthetic_italic));
      cairo_set_font_size(cr, run.size);
      std::vector<cairo_glyph_t> glyphs(run.glyphs.size());
      std::vector<cairo_text_cluster_t> clusters;
      std::string utf8;
      for (size_t i = 0; i < run.glyphs.size(); ++i) {
        glyphs[i] = {run.glyphs[i], run.x[i], run.y[i]};
        size_t before = utf8.size();
        utf8_of(i < run.text.size() ? run.text[i] : u' ', utf8);
        clusters.push_back({static_cast<int>(utf8.size() - before), 1});
      }
      cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                             cairo_text_cluster_flags_t(0));
      double x0 = run.x.front(), x1 = run.x.front() + run.width;
      auto rule = [&](double y, double thick) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x0, y - thick / 2, x1 - x0, thick);
        cairo_fill(cr);
      };
      if (!run.is_bullet && run.underline != "none") {
        double thick = run.size * (run.underline == "heavy" || run.underline.find("Heavy") != std::string::npos ? 0.1 : 0.05);
        rule(run.baseline_y + run.size * 0.1, thick);
        if (run.underline == "dbl") rule(run.baseline_y + run.size * 0.2, thick);
      }
      if (!run.is_bullet && run.strike != "noStrike") {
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
    auto fill = is_line_preset(s.preset_geometry) || s.kind == ShapeKind::Connector ? std::nullopt : fill_of(s);
    auto stroke = stroke_of(s);
    for (const auto& p : paths) {
      cairo_new_path(cr);
      append_path(cr, p, r.left + dx, r.top + dy);
      if (p.fill && fill && fill->kind != Fill::Kind::None) {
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
      StrokeStyle st = *stroke;
      if (shadow) st.rgb = *shadow, st.alpha = shadow_alpha;
      arrowheads(cr, paths, r.left + dx, r.top + dy, st);
    }
  }

  // An ActiveX control prints as the picture the deck keeps of it; one
  // without a picture prints as a blank control frame.
  void paint_control(cairo_t* cr, const Shape& s, const RectPt& r) {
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

  void paint_picture(cairo_t* cr, const Shape& s, const RectPt& r) {
    cairo_surface_t* img = picture_image(s.picture);
    if (img) {
      cairo_save(cr);
      auto paths = outline(s, r.width, r.height);
      cairo_new_path(cr);
      for (const auto& p : paths) append_path(cr, p, r.left, r.top);
      cairo_clip(cr);
      draw_image(cr, img, r, s.picture.crop_left, s.picture.crop_top, s.picture.crop_right, s.picture.crop_bottom);
      cairo_restore(cr);
    }
    if (auto stroke = stroke_of(s)) {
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

  // A cell shape of an ungrouped table prints as that cell of its table.
  void paint_table_cell_shape(cairo_t* cr, const Shape& s) {
    const Shape& table = *s.cell_of.table;
    if (options.listener) options.listener->begin_shape(cr, s);
    const layout::TableGrid grid = layout::table_grid(table);
    const RectPt r = to_points(layout::table_frame_bounds(table, grid));
    cairo_save(cr);
    transform(cr, table, r, true);
    if (options.listener) options.listener->begin_body(cr, s);
    paint_table(cr, table, grid, s.cell_of.row, s.cell_of.col);
    cairo_restore(cr);
    if (options.listener) options.listener->end_shape(cr, s);
  }

  void paint_shape(cairo_t* cr, const Shape& s) {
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
      for (const auto& c : s.children) paint_shape(cr, *c);
    } else {
      transform(cr, s, r, true);
      const Shadow sh = shadow_of(s);
      if (sh.present && !sh.inner) {
        double a = sh.direction / 60000.0 * kPi / 180, d = emu_to_points(sh.distance);
        std::uint32_t rgb = resolve_color(sh.color, sheet_of(s));
        if (s.kind == ShapeKind::Picture) {
          cairo_new_path(cr);
          cairo_rectangle(cr, r.left + d * std::cos(a), r.top + d * std::sin(a), r.width, r.height);
          colors().set_fill(cr, rgb, sh.color.alpha / 100000.0);
          cairo_fill(cr);
        } else if (s.kind != ShapeKind::GraphicFrame) {
          paint_outline(cr, s, r, d * std::cos(a), d * std::sin(a), rgb, sh.color.alpha / 100000.0);
        }
      }
      if (options.listener) options.listener->begin_body(cr, s);
      switch (s.kind) {
        case ShapeKind::Picture: paint_picture(cr, s, r); break;
        case ShapeKind::GraphicFrame:
          if (grid) paint_table(cr, s, *grid);
          else if (s.graphic == GraphicKind::Ole && s.ole.is_control) paint_control(cr, s, r);
          break;
        case ShapeKind::ContentPart: break;
        default: paint_outline(cr, s, r, 0, 0, std::nullopt, 1.0);
      }
      cairo_restore(cr);
      cairo_save(cr);
      transform(cr, s, r, false);
      if (s.text && s.text->has_text() && s.kind != ShapeKind::GraphicFrame)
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
  const Theme* theme = on ? on->theme() : nullptr;
  auto theme_color = [&](const char* name, std::uint32_t fallback) {
    if (!theme) return fallback;
    auto it = theme->colors.find(on->color_map().resolve(name));
    return it == theme->colors.end() ? fallback : it->second;
  };
  // A table style names fills and borders the cells do not carry: drawn as
  // the built-in medium style of accent 1 (header row in the accent, banded
  // rows in its tints, white rules).
  bool styled = !t.style_id.empty();
  std::uint32_t accent = theme_color("accent1", 0x4472C4), light = theme_color("bg1", 0xFFFFFF);
  auto tint = [](std::uint32_t rgb, double keep) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      double c = ((rgb >> shift) & 0xFF) * keep + 255 * (1 - keep);
      out |= static_cast<std::uint32_t>(std::lround(c)) << shift;
    }
    return out;
  };
  std::vector<double> xs, ys;
  for (Emu x : grid.column_x) xs.push_back(emu_to_points(x));
  for (Emu y : grid.row_y) ys.push_back(emu_to_points(y));
  for (int ri = 0; ri < t.row_count(); ++ri) {
    for (int ci = 0; ci < t.column_count() && ci < static_cast<int>(t.rows[ri].cells.size()); ++ci) {
      const TableCell& cell = t.rows[ri].cells[ci];
      if (cell.merged_away()) continue;
      if (only_row >= 0 && (ri != only_row || ci != only_col)) continue;
      int c1 = std::min(ci + std::max(1, cell.grid_span), t.column_count());
      int r1 = std::min(ri + std::max(1, cell.row_span), t.row_count());
      RectPt box{xs[ci], ys[ri], xs[c1] - xs[ci], ys[r1] - ys[ri]};
      bool header = styled && t.first_row && ri == 0;
      if (options.listener) options.listener->begin_cell(cr, s, ri, ci);
      cairo_new_path(cr);
      cairo_rectangle(cr, box.left, box.top, box.width, box.height);
      if (cell.fill) {
        if (cell.fill->kind != Fill::Kind::None) fill_path(cr, *cell.fill, on, box);
      } else if (t.fill && t.fill->kind != Fill::Kind::None) {
        fill_path(cr, *t.fill, on, box);
      } else if (styled) {
        int band = ri - (t.first_row ? 1 : 0);
        std::uint32_t rgb = header ? accent : (t.band_row && band % 2 == 0) ? tint(accent, 0.4) : tint(accent, 0.2);
        colors().set_fill(cr, rgb, 1.0);
        cairo_fill_preserve(cr);
      }
      cairo_new_path(cr);
      // Borders: each side its own two-point path.
      const double sides[4][4] = {{box.left, box.top, box.left, (box.top + box.height)},
                                  {box.left, box.top, (box.left + box.width), box.top},
                                  {(box.left + box.width), box.top, (box.left + box.width), (box.top + box.height)},
                                  {box.left, (box.top + box.height), (box.left + box.width), (box.top + box.height)}};
      for (int side = 0; side < 4; ++side) {
        std::optional<StrokeStyle> st;
        if (const auto& b = cell.borders[side]; b && b->fill) {
          if (b->fill->kind != Fill::Kind::None)
            st = StrokeStyle{resolve_color(b->fill->color, on), b->fill->color.alpha / 100000.0, emu_to_points(b->width), *b};
        } else if (styled) {
          st = StrokeStyle{light, 1.0, 1.0, Line{}};
        }
        if (!st) continue;
        cairo_move_to(cr, sides[side][0], sides[side][1]);
        cairo_line_to(cr, sides[side][2], sides[side][3]);
        stroke_path(cr, *st);
        cairo_new_path(cr);
      }
      if (cell.text.has_text()) {
        std::optional<std::uint32_t> color;
        if (header) color = light;
        paint_text(cr, s, layout::layout_cell_text(s, ri, ci, grid, layout_options()), color);
      }
      if (options.listener) options.listener->end_cell(cr, s, ri, ci);
    }
  }
}

SlidePainter::SlidePainter(const Presentation& deck, PaintOptions options)
    : impl_(std::make_unique<Impl>(deck, options)) {}
SlidePainter::~SlidePainter() = default;

void SlidePainter::paint_background(cairo_t* cr, const SlideBase& sheet) { impl_->paint_background(cr, sheet); }

void SlidePainter::paint_shape(cairo_t* cr, const Shape& shape) { impl_->paint_shape(cr, shape); }

void SlidePainter::paint_slide(cairo_t* cr, const Slide& slide) {
  Impl& m = *impl_;
  m.sheet = &slide;
  m.slide_number = slide.presentation ? slide.presentation->slide_index(slide) + slide.presentation->first_slide_number - 1
                                      : m.deck.slide_index(slide) + m.deck.first_slide_number - 1;
  if (m.options.listener) m.options.listener->begin_slide(cr, slide);
  m.paint_background(cr, slide);
  cairo_save(cr);
  if (m.options.clip_to_slide) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, emu_to_points(m.deck.slide_size.cx), emu_to_points(m.deck.slide_size.cy));
    cairo_clip(cr);
  }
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
    double sl = dx >= 0 ? left + dx : right + dx - w, st = dy >= 0 ? top + dy : bottom + dy - h;
    left = std::min(left, sl - blur), right = std::max(right, sl + w + blur);
    top = std::min(top, st - blur), bottom = std::max(bottom, st + h + blur);
  }
  if (auto t = s.effective_xfrm(); t && t->rotation % (360 * 60000) != 0) {
    // The box of the rotated frame.
    double a = t->rotation / 60000.0 * kPi / 180, w = right - left, h = bottom - top;
    double rw = std::abs(w * std::cos(a)) + std::abs(h * std::sin(a)), rh = std::abs(w * std::sin(a)) + std::abs(h * std::cos(a));
    double cx = (left + right) / 2, cy = (top + bottom) / 2;
    left = cx - rw / 2, right = cx + rw / 2, top = cy - rh / 2, bottom = cy + rh / 2;
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace powerpoint::paint
