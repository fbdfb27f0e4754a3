// Columns and bars: clustered side by side in each category's band, stacked
// or percent stacked on one another, with the gap and overlap the plot sets.
#include <algorithm>

#include "chart_plots.h"
#include "chart_series.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

// Draws in two passes: each bar is filled and stroked as it is reached, and its label only queued.
// The caller's context is left with an empty current path once any bar is drawn.
void paint_bars(ChartCanvas& canvas, const ChartPlot& plot, const ChartAxes& a) {
    cairo_t* cr = canvas.cr();
    const size_t count = plot.series.size();
    if (count == 0) return;
    const bool stacked = plot.grouping == "stacked" || plot.grouping == "percentStacked";
    const double overlap = std::clamp(plot.overlap, -100, 100) / 100.0;
    const double gap = std::clamp(plot.gap_width, 0, 500) / 100.0;
    const double band = a.band();
    // Slots is the width of a group counted in bars. Three series with no overlap in a band of 90
    // and a gap width of 150 give 3 slots, bars of 90 / 4.5 = 20 and a group of 60, which leaves
    // 15 free on either side. Full overlap gives 1 slot and a step of 0.
    const double slots = stacked ? 1 : count - (count - 1) * overlap;
    const double width = band / (slots + gap);
    const double step = stacked ? 0 : width * (1 - overlap);
    const double group = stacked ? width : width * slots;
    struct Label {
        std::u16string text;
        double x, y;
        std::string position;
        const ChartDataLabels* labels;
    };
    std::vector<Label> labels;
    for (size_t k = 0; k < count; ++k) {
        const ChartSeries& s = plot.series[k];
        for (size_t i = 0; i < s.values.size() && static_cast<int>(i) < a.categories; ++i) {
            // A missing value leaves its place in the group empty, since start depends on k alone.
            if (!s.values[i]) continue;
            const Stack v = stacked_value(plot, k, i);
            const double centre = a.category_at(static_cast<int>(i));
            // Series run left to right in a column's band, bottom up in a bar's.
            double start = a.horizontal ? centre + group / 2 - k * step - width : centre - group / 2 + k * step;
            const double p0 = a.value_at(v.from), p1 = a.value_at(v.to);
            cairo_new_path(cr);
            if (a.horizontal)
                cairo_rectangle(cr, std::min(p0, p1), start, std::abs(p1 - p0), width);
            else
                cairo_rectangle(cr, start, std::min(p0, p1), width, std::abs(p1 - p0));
            const ChartFormat f = point_format(s, static_cast<int>(i));
            canvas.fill(f, series_color(canvas, plot, s, static_cast<int>(i)));
            // With no automatic colour, an outline appears only where the format has a line fill
            // of its own.
            canvas.stroke(f, std::nullopt);
            cairo_new_path(cr);
            if (!s.labels.any()) continue;
            const std::u16string& category = i < a.labels.size() ? a.labels[i] : std::u16string();
            std::u16string text = data_label_text(s.labels, s, static_cast<int>(i), *s.values[i], v.to - v.from,
                                                  category);
            // Where on the bar: outside its end, inside its end or base, or centred.
            std::string pos = s.labels.position.empty() ? (stacked ? "ctr" : "outEnd") : s.labels.position;
            const bool up = *s.values[i] >= 0;
            const double mid = start + width / 2;
            const double h = canvas.size_of(s.labels.format) * 0.9;
            double along = (p0 + p1) / 2;
            // Page y grows downwards, so a positive column ends towards smaller y. With its end at
            // 100 and 10 point text, h is 9: outEnd centres the label at 100 - (2 + 4.5) = 93.5
            // and inEnd at 109.
            const double dir = a.horizontal ? (up ? 1 : -1) : (up ? -1 : 1);  // towards the bar's end
            if (pos == "outEnd")
                along = p1 + dir * (a.horizontal ? 2 : 2 + h / 2);
            else if (pos == "inEnd")
                along = p1 - dir * h;
            else if (pos == "inBase")
                along = p0 + dir * h;
            std::string side = "ctr";
            if (pos == "outEnd" && a.horizontal) side = up ? "r" : "l";
            labels.push_back(
                {std::move(text), a.horizontal ? along : mid, a.horizontal ? mid : along, side, &s.labels});
        }
    }
    // Labels wait until every bar is down, so a neighbouring or overlapping bar can't cover them.
    // Their pointers reach into plot.series, which outlives this loop.
    for (const auto& l : labels) paint_data_label(canvas, *l.labels, l.text, l.x, l.y, l.position);
}

}  // namespace powerpoint::paint
