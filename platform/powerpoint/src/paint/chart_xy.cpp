// Scatter and bubble charts: each point where its x and y values put it on
// two value axes; scatter lines and markers as its style and the series's
// formats say; bubbles sized by area, the largest a quarter of the plot.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart_plots.h"
#include "chart_series.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

// A point without an x value of its own takes its 1-based position, so the third point lands at x
// = 3.
double x_of(const ChartSeries& s, size_t i) {
    return i < s.x_values.size() && s.x_values[i] ? *s.x_values[i] : static_cast<double>(i + 1);
}

}  // namespace

void paint_xy(ChartCanvas& canvas, const ChartPlot& plot, const ChartAxes& a) {
    cairo_t* cr = canvas.cr();
    const bool bubble = plot.type == ChartType::Bubble;
    // Taken over all series, so that bubbles of different series share one scale; the sign of a
    // size is dropped.
    double biggest = 0;
    if (bubble)
        for (const auto& s : plot.series)
            for (const auto& b : s.bubble_sizes)
                if (b) biggest = std::max(biggest, std::abs(*b));
    // A radius of an eighth makes the widest bubble a quarter of the shorter side: on a plot of
    // 400 by 600 the radius is 50.
    const double max_radius = std::min(a.plot.width, a.plot.height) / 8;
    const bool lines = !bubble && plot.style != "marker" && plot.style != "none";
    for (const auto& s : plot.series) {
        const std::uint32_t color = series_color(canvas, plot, s);
        std::vector<std::pair<double, double>> pts;
        // Blank values are skipped, so pts and index run in parallel and index leads back to the
        // point's own size, format and category. With the values 4, blank, 7 it holds 0 and 2.
        std::vector<size_t> index;
        for (size_t i = 0; i < s.values.size(); ++i) {
            if (!s.values[i]) continue;
            pts.push_back({a.x_at(x_of(s, i)), a.y_at(*s.values[i])});
            index.push_back(i);
        }
        if (bubble) {
            for (size_t j = 0; j < pts.size(); ++j) {
                const size_t i = index[j];
                const double size = i < s.bubble_sizes.size() && s.bubble_sizes[i] ? std::abs(*s.bubble_sizes[i]) : 0;
                if (biggest <= 0 || size <= 0) continue;
                // Without a fresh path cairo_arc would first draw a line from the old current
                // point to the start of the circle.
                cairo_new_path(cr);
                // The square root makes the area follow the size: 25 against a largest of 100 gets
                // half the radius.
                cairo_arc(cr, pts[j].first, pts[j].second, max_radius * std::sqrt(size / biggest), 0,
                          2 * std::numbers::pi);
                const ChartFormat f = point_format(s, static_cast<int>(i));
                canvas.fill(f, color);
                canvas.stroke(f, std::nullopt);
                cairo_new_path(cr);
            }
        } else {
            // The line runs straight across a blank value, and a lone point gets none.
            if (lines && pts.size() > 1) {
                cairo_new_path(cr);
                cairo_move_to(cr, pts[0].first, pts[0].second);
                for (size_t j = 1; j < pts.size(); ++j) cairo_line_to(cr, pts[j].first, pts[j].second);
                canvas.stroke(s.format, color, 2.25);
                cairo_new_path(cr);
            }
            const std::string symbol = marker_symbol(plot, s);
            const ChartFormat mf = s.marker ? s.marker->format : ChartFormat{};
            for (const auto& p : pts)
                paint_marker(canvas, symbol, p.first, p.second, s.marker ? s.marker->size : 5, mf, color);
        }
        if (!s.labels.any()) continue;
        for (size_t j = 0; j < pts.size(); ++j) {
            // index holds no blank points, so the value can be read below without a test.
            const size_t i = index[j];
            const std::u16string category = i < s.categories.size() ? s.categories[i] : std::u16string();
            paint_data_label(canvas, s.labels,
                             data_label_text(s.labels, s, static_cast<int>(i), *s.values[i], 0, category), pts[j].first,
                             pts[j].second, bubble ? "ctr" : (s.labels.position.empty() ? "r" : s.labels.position));
        }
    }
}

}  // namespace powerpoint::paint
