// What the chart painters draw with: the cairo context, the print colour
// mode, the sheet whose theme and colour map resolve scheme colours, and the
// text painter of the slide painter, so chart text is laid out and drawn as
// every other text is (real glyphs, the deck's fonts).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "paint_style.h"
#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/chart.h"
#include "powerpoint/model/shape.h"

namespace powerpoint::paint {

// A text to place: its horizontal alignment inside the box (l, ctr, r) and
// its vertical anchor (t, ctr, b).
struct ChartLabel {
    std::u16string text;
    model::ChartTextFormat format;
    std::string align = "ctr";
    std::string anchor = "ctr";
};

class ChartCanvas {
public:
    using TextPainter = std::function<void(cairo_t*, const model::Shape&, const layout::TextLayout&)>;
    ChartCanvas(cairo_t* cr, ColorFilter colors, const model::Shape& frame, const model::Chart& chart,
                TextPainter text);

    cairo_t* cr() const { return cr_; }
    const ColorFilter& colors() const { return colors_; }
    const model::Chart& chart() const { return chart_; }

    std::uint32_t rgb(const model::Color& c, std::uint32_t fallback = 0) const;
    // The theme's accent N (1..6) through the sheet's colour map.
    std::uint32_t accent(int n) const;
    // The automatic colour of series (or, with varied colours, point) `index`:
    // the six accents, then darker and lighter rounds of them.
    std::uint32_t automatic(int index) const;

    // Fills the current path (kept) with the format's fill, else `automatic`;
    // nothing when the format says no fill. True when something was filled.
    bool fill(const model::ChartFormat& f, std::optional<std::uint32_t> automatic);
    // Strokes the current path (kept) with the format's line, else a solid
    // line of `automatic` at `width` points; nothing when no line is set.
    bool stroke(const model::ChartFormat& f, std::optional<std::uint32_t> automatic, double width = 0.75);
    // The colour a format's fill or line shows, for legend keys and markers.
    std::optional<std::uint32_t> fill_rgb(const model::ChartFormat& f) const;
    std::optional<std::uint32_t> line_rgb(const model::ChartFormat& f) const;

    // The text size in points of a format, over the chart's own and the 10 pt default.
    double size_of(const model::ChartTextFormat& f, double scale = 1.0) const;
    // The label's laid-out width and height.
    layout::BoxPt measure(const ChartLabel& label);
    // Draws the label in the box, turned by `degrees` about the box's centre
    // (the box given unturned).
    void text(const ChartLabel& label, const layout::BoxPt& box, double degrees = 0);

private:
    layout::TextLayout lay_out(const ChartLabel& label, const layout::BoxPt& box);

    cairo_t* cr_;
    ColorFilter colors_;
    const model::Chart& chart_;
    TextPainter paint_text_;
    model::Shape host_;  // what the labels' text style resolves against
};

}  // namespace powerpoint::paint
