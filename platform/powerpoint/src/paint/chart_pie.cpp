// Pies and doughnuts: slices clockwise from twelve o'clock (turned by the
// first slice angle), each point its own colour when the plot varies them,
// exploded slices moved out along their middle; a doughnut draws each
// series as a ring inside the one before.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "chart_plots.h"
#include "chart_series.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

constexpr double kPi = std::numbers::pi;

// Sums what paint_pie will draw: missing, zero and negative values count for nothing in both
// places, so the sweeps add up to a full turn. Values 3, empty, -1, 1 total 4 and give shares of
// 0.75 and 0.25.
double total_of(const ChartSeries& s) {
    double t = 0;
    for (const auto& v : s.values)
        if (v && *v > 0) t += *v;
    return t;
}

// A point's own explosion replaces the series's, even when it is 0; negative ones become 0.
int explosion_of(const ChartSeries& s, int point) {
    auto it = s.point_explosion.find(point);
    return std::max(0, it == s.point_explosion.end() ? s.explosion : it->second);
}

}  // namespace

void paint_pie(ChartCanvas& canvas, const ChartPlot& plot, const layout::BoxPt& area) {
    cairo_t* cr = canvas.cr();
    const bool doughnut = plot.type == ChartType::Doughnut;
    const std::vector<ChartSeries>& all = plot.series;
    if (all.empty()) return;
    // A pie shows its first series; a doughnut all of them, outermost first.
    const size_t rings = doughnut ? all.size() : 1;
    int most = 0;
    for (size_t k = 0; k < rings; ++k)
        for (size_t i = 0; i < all[k].values.size(); ++i)
            most = std::max(most, explosion_of(all[k], static_cast<int>(i)));
    const double cx = area.left + area.width / 2, cy = area.top + area.height / 2;
    // Shrinks the radius so that the furthest exploded slice still fits. In a 200 by 200 area with
    // a largest explosion of 25, the radius is 100 / 1.25 = 80, and that slice moves out 20, just
    // reaching the edge.
    const double outer = std::max(1.0, std::min(area.width, area.height) / 2 / (1 + most / 100.0));
    const double hole = doughnut ? outer * std::clamp(plot.hole_size, 10, 90) / 100.0 : 0;
    // Rings share the width outside the hole equally: radius 80, a 50 percent hole and two series
    // give rings from 80 to 60 and from 60 to 40.
    const double ring = (outer - hole) / rings;
    // Cairo's zero angle points right and grows clockwise with y downwards, so 90 degrees are
    // taken off to start at the top.
    const double start = (plot.first_slice_angle - 90) * kPi / 180;
    for (size_t k = 0; k < rings; ++k) {
        const ChartSeries& s = all[k];
        const double total = total_of(s);
        // A series with nothing to show leaves its ring blank, as the radii depend on k alone.
        if (total <= 0) continue;
        const double r1 = outer - k * ring, r0 = doughnut ? r1 - ring : 0;
        double angle = start;
        struct Label {
            std::u16string text;
            double x, y;
        };
        // Held back until the ring's last slice is drawn, so that no later slice of it covers a
        // label.
        std::vector<Label> labels;
        for (size_t i = 0; i < s.values.size(); ++i) {
            if (!s.values[i] || *s.values[i] <= 0) continue;
            const double share = *s.values[i] / total, sweep = share * 2 * kPi, mid = angle + sweep / 2;
            const double out = outer * explosion_of(s, static_cast<int>(i)) / 100.0;
            const double ox = cx + out * std::cos(mid), oy = cy + out * std::sin(mid);
            cairo_new_path(cr);
            if (r0 > 0) {
                cairo_arc(cr, ox, oy, r1, angle, angle + sweep);
                // The inner arc runs backwards, so that the two arcs and the closing line bound a
                // ring segment.
                cairo_arc_negative(cr, ox, oy, r0, angle + sweep, angle);
            } else {
                cairo_move_to(cr, ox, oy);
                cairo_arc(cr, ox, oy, r1, angle, angle + sweep);
            }
            cairo_close_path(cr);
            const ChartFormat f = point_format(s, static_cast<int>(i));
            canvas.fill(f, series_color(canvas, plot, s, static_cast<int>(i)));
            canvas.stroke(f, 0xFFFFFF, 0.75);
            cairo_new_path(cr);
            if (s.labels.any()) {
                const std::u16string category = i < s.categories.size() ? s.categories[i] : std::u16string();
                std::u16string text = data_label_text(s.labels, s, static_cast<int>(i), *s.values[i], share, category);
                const std::string& pos = s.labels.position;
                // Distance of the label from the slice's own, possibly moved, centre. For a pie of
                // radius 80, "inEnd" gives 64, "ctr" 40 and an unset position 52.
                const double at = pos == "outEnd"  ? r1 + canvas.size_of(s.labels.format) * 1.2
                                  : pos == "inEnd" ? r1 * 0.8
                                  : pos == "ctr"   ? (r0 + r1) / 2
                                  : doughnut       ? (r0 + r1) / 2
                                                   : r1 * 0.65;
                labels.push_back({std::move(text), ox + at * std::cos(mid), oy + at * std::sin(mid)});
            }
            // Skipped points never get here, so they leave no gap between slices.
            angle += sweep;
        }
        for (const auto& l : labels) paint_data_label(canvas, s.labels, l.text, l.x, l.y, "ctr");
    }
}

}  // namespace powerpoint::paint
