// Lines through each series's points (straight or smoothed, broken where a
// value is missing), with their markers, and areas filled down to the axis
// or to the series below them when stacked.
#include <algorithm>

#include "chart_plots.h"
#include "chart_series.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

constexpr double kLineWidth = 2.25;  // points, a chart line's automatic weight

struct Pt {
    double x, y;
};

// A Catmull-Rom curve through the points, as cubic Béziers.
void smooth_path(cairo_t* cr, const std::vector<Pt>& p) {
    // Needs at least one point; stroke_run passes two or more.
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        // The first and last points stand in for the neighbours they lack, so the end pieces have
        // all four points the formula needs.
        const Pt& p0 = p[i ? i - 1 : 0];
        const Pt& p1 = p[i];
        const Pt& p2 = p[i + 1];
        const Pt& p3 = p[std::min(i + 2, p.size() - 1)];
        // Each control point is offset by a sixth of the distance between the points on either
        // side, so adjoining pieces share a tangent. For (0,0), (6,6), (12,0) the first piece has
        // controls (1,1) and (4,6) and ends at (6,6).
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6, p2.x - (p3.x - p1.x) / 6,
                       p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
}

void stroke_run(ChartCanvas& canvas, const std::vector<Pt>& run, bool smooth, const ChartFormat& f,
                std::uint32_t color) {
    // A lone point between gaps makes no line; paint_lines still hands it to paint_marker.
    if (run.size() < 2) return;
    cairo_t* cr = canvas.cr();
    cairo_new_path(cr);
    if (smooth) {
        smooth_path(cr, run);
    } else {
        cairo_move_to(cr, run[0].x, run[0].y);
        for (size_t i = 1; i < run.size(); ++i) cairo_line_to(cr, run[i].x, run[i].y);
    }
    canvas.stroke(f, color, kLineWidth);
    cairo_new_path(cr);
}

}  // namespace

// Splits each series into runs of present values, stroking a run when a gap or the end is reached,
// then paints markers and labels over the line. With values 4, empty, 7, 9 the first run has one
// point and draws nothing, the second joins 7 and 9, and all three points go to paint_marker.
void paint_lines(ChartCanvas& canvas, const ChartPlot& plot, const ChartAxes& a) {
    for (size_t k = 0; k < plot.series.size(); ++k) {
        const ChartSeries& s = plot.series[k];
        const std::uint32_t color = series_color(canvas, plot, s);
        std::vector<Pt> run, all;
        std::vector<int> index;
        for (size_t i = 0; i < s.values.size() && static_cast<int>(i) < a.categories; ++i) {
            if (!s.values[i]) {
                stroke_run(canvas, run, s.smooth, s.format, color);
                run.clear();
                continue;
            }
            const Stack v = stacked_value(plot, k, i);
            Pt p{a.category_at(static_cast<int>(i)), a.value_at(v.to)};
            // With horizontal axes the value position becomes x and the category position y.
            if (a.horizontal) std::swap(p.x, p.y);
            run.push_back(p);
            all.push_back(p);
            // Keeps the point's place in the series: after a gap, positions in `all` no longer
            // match those in s.values.
            index.push_back(static_cast<int>(i));
        }
        stroke_run(canvas, run, s.smooth, s.format, color);
        const std::string symbol = marker_symbol(plot, s);
        const ChartFormat mf = s.marker ? s.marker->format : ChartFormat{};
        const double size = s.marker ? s.marker->size : 5;
        for (const Pt& p : all) paint_marker(canvas, symbol, p.x, p.y, size, mf, color);
        if (!s.labels.any()) continue;
        for (size_t j = 0; j < all.size(); ++j) {
            const size_t i = static_cast<size_t>(index[j]);
            const Stack v = stacked_value(plot, k, i);
            const std::u16string& category = i < a.labels.size() ? a.labels[i] : std::u16string();
            // Dereferencing the value is valid because `index` lists only points that have one.
            paint_data_label(canvas, s.labels,
                             data_label_text(s.labels, s, index[j], *s.values[i], v.to - v.from, category), all[j].x,
                             all[j].y, s.labels.position.empty() ? "r" : s.labels.position);
        }
    }
}

void paint_areas(ChartCanvas& canvas, const ChartPlot& plot, const ChartAxes& a) {
    cairo_t* cr = canvas.cr();
    // Areas rest on zero, or on the nearer end of the axis when zero lies outside it: from 20 to
    // 50 the base is at 20.
    const double base = a.value_at(std::clamp(0.0, a.value.min, a.value.max));
    // Overlapping areas put the first series in front: drawn last.
    const bool overlapping = plot.grouping == "standard";
    for (size_t j = 0; j < plot.series.size(); ++j) {
        const size_t k = overlapping ? plot.series.size() - 1 - j : j;
        const ChartSeries& s = plot.series[k];
        // A negative category count is raised to zero before the cast, which would otherwise turn
        // it into a huge size.
        const size_t n = std::min(s.values.size(), static_cast<size_t>(std::max(a.categories, 0)));
        if (n == 0) continue;
        std::vector<Pt> top, bottom;
        for (size_t i = 0; i < n; ++i) {
            const Stack v = stacked_value(plot, k, i);
            const double x = a.category_at(static_cast<int>(i));
            top.push_back({x, a.value_at(v.to)});
            bottom.push_back({x, plot.grouping == "standard" ? base : a.value_at(v.from)});
        }
        cairo_new_path(cr);
        cairo_move_to(cr, top[0].x, top[0].y);
        for (size_t i = 1; i < n; ++i) cairo_line_to(cr, top[i].x, top[i].y);
        // Returns along the bottom from the last point to the first, so the outline does not cross
        // over itself. Testing before the decrement lets the unsigned index reach 0 and stop.
        for (size_t i = n; i-- > 0;) cairo_line_to(cr, bottom[i].x, bottom[i].y);
        cairo_close_path(cr);
        canvas.fill(s.format, series_color(canvas, plot, s));
        canvas.stroke(s.format, std::nullopt);
        cairo_new_path(cr);
        if (!s.labels.any()) continue;
        for (size_t i = 0; i < n; ++i) {
            // The outline has a point even where the value is missing; only the label is left out.
            if (!s.values[i]) continue;
            const Stack v = stacked_value(plot, k, i);
            const std::u16string& category = i < a.labels.size() ? a.labels[i] : std::u16string();
            paint_data_label(canvas, s.labels,
                             data_label_text(s.labels, s, static_cast<int>(i), *s.values[i], v.to - v.from, category),
                             top[i].x, (top[i].y + bottom[i].y) / 2, "ctr");
        }
    }
}

}  // namespace powerpoint::paint
