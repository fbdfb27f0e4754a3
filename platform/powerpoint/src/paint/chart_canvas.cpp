/*
 * Turns a chart's formats and labels into cairo drawing, falling back from a label's own settings
 * to the chart's and then to fixed defaults. Colours resolve against a host shape that carries the
 * frame's owner, and labels are laid out against the same shape, so both follow the sheet the
 * chart sits on. Callers build a path, then call fill and stroke in turn; both keep the path, so
 * the caller has to clear it before starting the next figure. Labels become a small text body that
 * is either measured or handed to the text painter.
 */
#include "chart_canvas.h"

#include <algorithm>
#include <cmath>

#include "powerpoint/model/slide_base.h"
#include "powerpoint/model/text_style.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

constexpr double kDefaultTextSize = 10;  // points, when nothing in the chart names a size

// Mixes each channel with one grey level: keep is the share of the colour that stays. For a
// channel of 0x44 (68) and keep 0.6, toward 0 gives 41 and toward 255 gives 143. Channels are
// rounded and clamped one by one, so none can spill into its neighbour.
std::uint32_t scaled(std::uint32_t rgb, double keep, double toward) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double c = ((rgb >> shift) & 0xFF) * keep + toward * (1 - keep);
        out |= static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 255.0))) << shift;
    }
    return out;
}

// Reduces a fill to one colour: a gradient gives its first stop, anything else its main colour,
// and an unset colour comes out black. Callers deal with Kind::None beforehand, as it isn't
// checked here.
std::uint32_t solid_of(const Fill& f, const ChartCanvas& canvas) {
    if (f.kind == Fill::Kind::Gradient && !f.stops.empty()) return canvas.rgb(f.stops.front().color);
    return canvas.rgb(f.color);
}

}  // namespace

// The chart is held by reference and must outlive the canvas.
ChartCanvas::ChartCanvas(cairo_t* cr, ColorFilter colors, const Shape& frame, const Chart& chart, TextPainter text)
    : cr_(cr), colors_(colors), chart_(chart), paint_text_(std::move(text)) {
    host_.owner = frame.owner;
    host_.origin_part = frame.origin_part;
}

std::uint32_t ChartCanvas::rgb(const Color& c, std::uint32_t fallback) const {
    return c.is_set() ? resolve_color(c, host_.owner, fallback) : fallback;
}

// The table is only the fallback for an accent the owner can't resolve. n must be at least 1,
// because (n - 1) % 6 indexes the table.
std::uint32_t ChartCanvas::accent(int n) const {
    static const std::uint32_t office[] = {0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47};
    Color c;
    c.kind = Color::Kind::Scheme;
    c.scheme = "accent" + std::to_string(n);
    return resolve_color(c, host_.owner, office[(n - 1) % 6]);
}

// Index 7 is accent 2 in the darker round; index 24 starts over with plain accent 1. Negative
// indexes count as 0.
std::uint32_t ChartCanvas::automatic(int index) const {
    index = std::max(index, 0);
    std::uint32_t base = accent(index % 6 + 1);
    // Past the six accents: a darker round, a lighter round, and so on.
    switch ((index / 6) % 4) {
        case 1:
            return scaled(base, 0.6, 0);
        case 2:
            return scaled(base, 0.6, 255);
        case 3:
            return scaled(base, 0.8, 0);
        default:
            return base;
    }
}

std::optional<std::uint32_t> ChartCanvas::fill_rgb(const ChartFormat& f) const {
    if (!f.fill) return std::nullopt;
    if (f.fill->kind == Fill::Kind::None) return std::nullopt;
    return solid_of(*f.fill, *this);
}

std::optional<std::uint32_t> ChartCanvas::line_rgb(const ChartFormat& f) const {
    if (!f.line || !f.line->fill || f.line->fill->kind == Fill::Kind::None) return std::nullopt;
    return solid_of(*f.line->fill, *this);
}

// An explicit "none" wins over the automatic colour, which serves only when the format has no fill
// at all. Pattern fills are painted opaque.
bool ChartCanvas::fill(const ChartFormat& f, std::optional<std::uint32_t> automatic) {
    std::uint32_t rgb = 0;
    double alpha = 1;
    if (f.fill) {
        if (f.fill->kind == Fill::Kind::None) return false;
        if (f.fill->kind == Fill::Kind::Pattern) {
            std::uint32_t fg = this->rgb(f.fill->color), bg = this->rgb(f.fill->back_color, 0xFFFFFF);
            // Patterns show as the even mix of their two colours, as the slide painter draws them.
            for (int shift = 0; shift <= 16; shift += 8)
                rgb |= ((((fg >> shift) & 0xFF) + ((bg >> shift) & 0xFF)) / 2) << shift;
        } else {
            rgb = solid_of(*f.fill, *this);
            alpha = f.fill->color.alpha / 100000.0;
        }
    } else if (automatic) {
        rgb = *automatic;
    } else {
        return false;
    }
    colors_.set_fill(cr_, rgb, alpha);
    cairo_fill_preserve(cr_);
    return true;
}

bool ChartCanvas::stroke(const ChartFormat& f, std::optional<std::uint32_t> automatic, double width) {
    std::uint32_t rgb = 0;
    double alpha = 1;
    // The line's own width holds even when its colour is automatic, so a format may set just one
    // of the two. A width of 19050 EMU becomes 1.5 points.
    if (f.line && f.line->present && f.line->width > 0) width = emu_to_points(f.line->width);
    if (f.line && f.line->fill) {
        if (f.line->fill->kind == Fill::Kind::None) return false;
        rgb = solid_of(*f.line->fill, *this);
        alpha = f.line->fill->color.alpha / 100000.0;
    } else if (automatic) {
        rgb = *automatic;
    } else {
        return false;
    }
    colors_.set_stroke(cr_, rgb, alpha);
    cairo_set_line_width(cr_, std::max(width, 0.01));
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    const bool dashed = f.line && f.line->dash != "solid" && !f.line->dash.empty();
    if (dashed) {
        // Dash lengths follow the line width: a 2 point line gets dashes of 8 and gaps of 6. Every
        // dash style other than solid is drawn this way.
        double d[] = {4 * width, 3 * width};
        cairo_set_dash(cr_, d, 2, 0);
    }
    cairo_stroke_preserve(cr_);
    // The dash belongs to the shared context; left set, it would carry over into later strokes.
    if (dashed) cairo_set_dash(cr_, nullptr, 0, 0);
    return true;
}

// Scale applies only to an inherited or default size. With scale 1.2 and no sizes set the result
// is 12, while a format that says 9 stays 9.
double ChartCanvas::size_of(const ChartTextFormat& f, double scale) const {
    if (f.size) return *f.size;
    return chart_.text.size.value_or(kDefaultTextSize) * scale;
}

layout::TextLayout ChartCanvas::lay_out(const ChartLabel& label, const layout::BoxPt& box) {
    TextBody body;
    // Zero insets let the text use the whole box, so a box sized from measure fits without extra
    // padding.
    body.body.inset_left = body.body.inset_right = body.body.inset_top = body.body.inset_bottom = 0;
    body.body.wrap = "square";
    body.body.anchor = label.anchor;
    body.body.autofit = BodyProps::AutoFit::None;
    RunProps props;
    // Run sizes are in hundredths of a point, so 10.5 becomes 1050.
    props.size = static_cast<int>(std::lround(size_of(label.format) * 100));
    props.bold = label.format.bold.value_or(chart_.text.bold.value_or(false));
    props.italic = label.format.italic.value_or(chart_.text.italic.value_or(false));
    props.latin_font = label.format.font.value_or(chart_.text.font.value_or("+mn-lt"));
    if (label.format.color)
        props.color = label.format.color;
    else if (chart_.text.color)
        props.color = chart_.text.color;
    else {
        Color tx;
        tx.kind = Color::Kind::Scheme;
        tx.scheme = "tx1";
        props.color = tx;
    }
    // One paragraph per line of the label.
    std::u16string_view rest = label.text;
    // Runs at least once, so an empty label still gives one paragraph, and a trailing line break
    // gives an empty last one. When no break is left, substr takes the whole rest.
    while (true) {
        size_t nl = rest.find(u'\n');
        Paragraph p;
        p.props.align = label.align;
        p.props.margin_left = p.props.margin_right = p.props.indent = 0;
        p.props.bullet.kind = Bullet::Kind::None;
        p.props.line_spacing = Spacing{100000, std::nullopt};
        p.props.space_before = p.props.space_after = Spacing{std::nullopt, 0};
        TextRun r;
        r.text = std::u16string(rest.substr(0, nl));
        r.props = props;
        p.runs.push_back(std::move(r));
        p.end_props = props;
        body.paragraphs.push_back(std::move(p));
        if (nl == std::u16string_view::npos) break;
        rest = rest.substr(nl + 1);
    }
    TextStyleResolver style(host_, body);
    return layout::layout_text(body, style, box);
}

// The box is far wider than any real label, so only the label's own line breaks split it. The
// returned left and top are always 0; only the size means anything.
layout::BoxPt ChartCanvas::measure(const ChartLabel& label) {
    ChartLabel left = label;
    left.align = "l";
    left.anchor = "t";
    layout::TextLayout tl = lay_out(left, {0, 0, 100000, 100000});
    layout::BoxPt b = tl.bounds_all();
    return {0, 0, b.width, std::max(tl.text_height, b.height)};
}

void ChartCanvas::text(const ChartLabel& label, const layout::BoxPt& box, double degrees) {
    if (label.text.empty()) return;
    cairo_save(cr_);
    layout::BoxPt local = box;
    // Moving the centre to the origin and back makes the turn pivot on the box's middle. A box 100
    // wide and 12 high centred on (50, 50), turned by -90, covers x 44 to 56 and y 0 to 100.
    // Wrapping still follows the unturned width of 100.
    if (degrees != 0) {
        const double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
        cairo_translate(cr_, cx, cy);
        cairo_rotate(cr_, degrees * 3.14159265358979323846 / 180);
        cairo_translate(cr_, -cx, -cy);
    }
    paint_text_(cr_, host_, lay_out(label, local));
    cairo_restore(cr_);
}

}  // namespace powerpoint::paint
