/*
 * Settles how a series looks and draws its small parts for the painters of each chart type.
 * series_color supplies the automatic colour that painters pass on with the series's format.
 * marker_symbol picks a name for paint_marker to draw, and data_label_text builds the string that
 * paint_data_label places; "none" and an empty string make those two draw nothing. paint_marker
 * clears the context's current path, so callers must finish their own path first.
 */
#include "chart_series.h"

#include <cmath>
#include <numbers>

#include "powerpoint/model/number_format.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

std::uint32_t series_color(const ChartCanvas& canvas, const ChartPlot& plot, const ChartSeries& s, int point) {
    // Colours vary by point only in a plot with a single series, except in pies and doughnuts.
    // There each ring takes its colours by point, so point 2 has the same automatic colour in
    // every ring.
    const bool by_point = point >= 0 && plot.vary_colors && plot.series.size() == 1;
    const bool pies = plot.type == ChartType::Pie || plot.type == ChartType::Doughnut;
    if (by_point || (pies && point >= 0 && plot.vary_colors)) return canvas.automatic(point);
    return canvas.automatic(s.index);
}

ChartFormat point_format(const ChartSeries& s, int point) {
    ChartFormat f = s.format;
    if (auto it = s.points.find(point); it != s.points.end()) {
        // Fill and line are replaced separately: a point that sets only its fill keeps the
        // series's line.
        if (it->second.fill) f.fill = it->second.fill;
        if (it->second.line) f.line = it->second.line;
    }
    return f;
}

std::string marker_symbol(const ChartPlot& plot, const ChartSeries& s) {
    static const char* cycle[] = {"diamond", "square", "triangle", "x", "star", "circle", "plus"};
    std::string symbol = s.marker ? s.marker->symbol : "auto";
    // The plot's style silences automatic markers only; a symbol the series names itself is
    // returned whatever the style.
    if (symbol == "auto" || symbol.empty()) {
        if (plot.type == ChartType::Line && !plot.markers) return "none";
        if (plot.type == ChartType::Radar && plot.style != "marker") return "none";
        if (plot.type == ChartType::Scatter && (plot.style == "line" || plot.style == "smooth")) return "none";
        // The cycle repeats after seven, so index 8 gives "square"; a negative index counts as 0.
        return cycle[static_cast<size_t>(std::max(s.index, 0)) % 7];
    }
    return symbol;
}

void paint_marker(ChartCanvas& canvas, const std::string& symbol, double x, double y, double size,
                  const ChartFormat& format, std::uint32_t color) {
    if (symbol == "none") return;
    cairo_t* cr = canvas.cr();
    const double h = size / 2;
    cairo_new_path(cr);
    bool open = false;  // x, plus, star, dash: strokes only
    if (symbol == "circle" || symbol == "dot") {
        // A dot has half a circle's radius: at size 5, 1.25 against 2.5.
        cairo_arc(cr, x, y, symbol == "dot" ? h / 2 : h, 0, 2 * std::numbers::pi);
    } else if (symbol == "diamond") {
        cairo_move_to(cr, x, y - h), cairo_line_to(cr, x + h, y), cairo_line_to(cr, x, y + h),
            cairo_line_to(cr, x - h, y);
        cairo_close_path(cr);
    } else if (symbol == "triangle") {
        cairo_move_to(cr, x, y - h), cairo_line_to(cr, x + h, y + h), cairo_line_to(cr, x - h, y + h);
        cairo_close_path(cr);
    } else if (symbol == "x" || symbol == "star") {
        cairo_move_to(cr, x - h, y - h), cairo_line_to(cr, x + h, y + h);
        cairo_move_to(cr, x + h, y - h), cairo_line_to(cr, x - h, y + h);
        // A star is the x with an upright stroke added.
        if (symbol == "star") cairo_move_to(cr, x, y - h), cairo_line_to(cr, x, y + h);
        open = true;
    } else if (symbol == "plus") {
        cairo_move_to(cr, x - h, y), cairo_line_to(cr, x + h, y);
        cairo_move_to(cr, x, y - h), cairo_line_to(cr, x, y + h);
        open = true;
    } else if (symbol == "dash") {
        cairo_move_to(cr, x - h, y), cairo_line_to(cr, x + h, y);
        open = true;
    } else {
        // Squares, and any name not matched above, are drawn as a square.
        cairo_rectangle(cr, x - h, y - h, size, size);
    }
    // Open symbols enclose no area to fill, so the stroke alone carries their colour.
    if (!open) canvas.fill(format, color);
    canvas.stroke(format, color, 0.75);
    cairo_new_path(cr);
}

std::u16string data_label_text(const ChartDataLabels& l, const ChartSeries& s, int point, double value, double percent,
                               const std::u16string& category) {
    std::u16string sep = l.separator.empty() ? u", " : std::u16string(l.separator.begin(), l.separator.end());
    std::u16string out;
    // Skips empty pieces and puts the separator only between present ones, so a missing category
    // leaves no stray comma.
    auto add = [&](const std::u16string& piece) {
        if (piece.empty()) return;
        if (!out.empty()) out += sep;
        out += piece;
    };
    if (l.show_series) add(s.name);
    if (l.show_category) add(category);
    // The label's own number format wins, then the series's, then "General".
    if (l.show_value)
        add(format_number(
            value, l.number_format.empty() ? (s.format_code.empty() ? "General" : s.format_code) : l.number_format));
    // `percent` is a fraction: 0.25 shows as 25%.
    if (l.show_percent) add(format_number(percent, "0%"));
    if (l.show_bubble_size && point >= 0 && static_cast<size_t>(point) < s.bubble_sizes.size() &&
        s.bubble_sizes[static_cast<size_t>(point)])
        add(format_number(*s.bubble_sizes[static_cast<size_t>(point)], "General"));
    return out;
}

void paint_data_label(ChartCanvas& canvas, const ChartDataLabels& labels, const std::u16string& text, double x,
                      double y, const std::string& position) {
    if (text.empty()) return;
    ChartLabel l{text, labels.format, "ctr", "ctr"};
    const layout::BoxPt size = canvas.measure(l);
    const double w = size.width + 2, h = size.height, gap = 3;
    // Starts centred, then moves along one axis for "t", "b", "l" or "r"; any other position stays
    // centred. With x = 100 and a width of 20, "r" covers 103 to 123 and "l" 77 to 97.
    layout::BoxPt b{x - w / 2, y - h / 2, w, h};
    if (position == "t")
        b.top = y - gap - h;
    else if (position == "b")
        b.top = y + gap;
    else if (position == "l")
        b.left = x - gap - w;
    else if (position == "r")
        b.left = x + gap;
    canvas.text(l, b);
}

}  // namespace powerpoint::paint
