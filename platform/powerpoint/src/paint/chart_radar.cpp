// Radar charts: one spoke per category clockwise from twelve o'clock, the
// value axis along the spokes with its web of gridlines, each series a
// closed line (filled in the filled style, with markers in the marker style).
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "chart_plots.h"
#include "chart_series.h"
#include "powerpoint/model/number_format.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

// Sets up a shared scale and spoke geometry first, then paints web, spokes with names, tick labels
// and finally the series, so that the data lies on top. Of the chart's axes it uses only those
// listed in the plot's axis_ids.
void paint_radar(ChartCanvas& canvas, const ChartPlot& plot, const layout::BoxPt& area) {
    cairo_t* cr = canvas.cr();
    const Chart& chart = canvas.chart();
    const ChartAxis* value_axis = nullptr;
    const ChartAxis* category_axis = nullptr;
    for (long long id : plot.axis_ids)
        if (const ChartAxis* ax = chart.axis(id))
            (ax->kind == ChartAxis::Kind::Value ? value_axis : category_axis) = ax;
    // The longest series sets the number of spokes, and the first series that has categories
    // supplies the names.
    int n = 0;
    std::vector<std::u16string> names;
    for (const auto& s : plot.series) {
        n = std::max(n, static_cast<int>(s.values.size()));
        if (names.empty()) names = s.categories;
    }
    // Beyond this point n divides the full turn, so it must not be zero.
    if (n < 1) return;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    value_range(plot, lo, hi);
    // The limits start inverted; if they are still so after value_range, a range of 0 to 1 is
    // used.
    if (lo > hi) lo = 0, hi = 1;
    // Asks for about six intervals, fewer than choose_scale's default of ten, as they share only a
    // radius. Data from 0 to 40 gets a step of 10 and a maximum of 50.
    const AxisScale scale = choose_scale(lo, hi, value_axis ? value_axis->min : std::nullopt,
                                         value_axis ? value_axis->max : std::nullopt,
                                         value_axis ? value_axis->major_unit : std::nullopt, 6);
    const double text = canvas.size_of(category_axis ? category_axis->text : ChartTextFormat{});
    const double cx = area.left + area.width / 2, cy = area.top + area.height / 2;
    // Two text sizes are kept free around the web for the names. In a 200 by 200 area with text of
    // 10, the radius is 80 and the names are centred about 90 from the middle.
    const double radius = std::max(1.0, std::min(area.width, area.height) / 2 - text * 2);
    // Turns a category and a value into a page position. With four spokes, i = 1 gives angle 0,
    // straight right. Values outside the scale are held at the centre or the rim, which matters
    // when the axis fixes its ends.
    auto spoke = [&](int i, double v, double& x, double& y) {
        const double ang = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / n;
        const double r = radius * std::clamp(scale.at(v), 0.0, 1.0);
        x = cx + r * std::cos(ang), y = cy + r * std::sin(ang);
    };
    // The web: a polygon for each tick and the spokes.
    const ChartFormat grid = value_axis ? value_axis->gridline_format : ChartFormat{};
    // A plot without a value axis still gets its web.
    if (!value_axis || value_axis->major_gridlines)
        for (double t : scale.ticks()) {
            cairo_new_path(cr);
            for (int i = 0; i < n; ++i) {
                double x, y;
                spoke(i, t, x, y);
                i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
            }
            cairo_close_path(cr);
            canvas.stroke(grid, 0xBFBFBF);
        }
    for (int i = 0; i < n; ++i) {
        double x, y;
        spoke(i, scale.max, x, y);
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, x, y);
        canvas.stroke(category_axis ? category_axis->format : ChartFormat{}, 0xBFBFBF);
        // A deleted category axis loses its names only; the spoke is already drawn.
        if (category_axis && category_axis->deleted) continue;
        // The category's name just beyond the spoke's end.
        const double ang = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / n;
        const std::u16string label = static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : u"";
        ChartLabel l{label, category_axis ? category_axis->text : ChartTextFormat{}, "ctr", "ctr"};
        const layout::BoxPt m = canvas.measure(l);
        const double lx = cx + (radius + text) * std::cos(ang), ly = cy + (radius + text * 0.8) * std::sin(ang);
        // Centres the measured text on the point past the rim, with a point to spare on either
        // side.
        canvas.text(l, {lx - m.width / 2 - 1, ly - m.height / 2, m.width + 2, m.height});
    }
    cairo_new_path(cr);
    if (value_axis && !value_axis->deleted && value_axis->tick_label_position != "none") {
        const std::string fmt = !value_axis->number_format.empty() ? value_axis->number_format : "General";
        for (double t : scale.ticks()) {
            double x, y;
            spoke(0, t, x, y);
            ChartLabel l{format_number(t, fmt), value_axis->text, "r", "ctr"};
            // The labels follow the first, upright spoke: each box is 100 wide, ends 4 points left
            // of its tick and is right-aligned.
            canvas.text(l, {x - 4 - 100, y - text, 100, text * 2});
        }
    }
    const bool filled = plot.style == "filled";
    for (size_t k = 0; k < plot.series.size(); ++k) {
        const ChartSeries& s = plot.series[k];
        const std::uint32_t color = series_color(canvas, plot, s);
        cairo_new_path(cr);
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < n; ++i) {
            // A missing value, or one past the end of a shorter series, is put at the scale's
            // minimum, which is the centre. Each outline therefore has n corners and stays in step
            // with the spokes.
            const double v = static_cast<size_t>(i) < s.values.size() && s.values[static_cast<size_t>(i)]
                                 ? *s.values[static_cast<size_t>(i)]
                                 : scale.min;
            double x, y;
            spoke(i, v, x, y);
            pts.push_back({x, y});
            i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
        }
        cairo_close_path(cr);
        if (filled)
            canvas.fill(s.format, color);
        else
            canvas.stroke(s.format, color, 2.25);
        cairo_new_path(cr);
        const std::string symbol = marker_symbol(plot, s);
        for (const auto& p : pts)
            paint_marker(canvas, symbol, p.first, p.second, s.marker ? s.marker->size : 5,
                         s.marker ? s.marker->format : ChartFormat{}, color);
    }
}

}  // namespace powerpoint::paint
