/*
 * Lays out and draws a chart's legend in two steps. Planning collects the entries, measures their
 * texts, places a key and a text box for each, and takes the room used off the caller's area, so
 * it has to run before that area is given to the plots. Painting then follows the plan without
 * measuring again. Entries, keys and texts in the plan are parallel lists, matched by index.
 */
#include "chart_legend.h"

#include <algorithm>

#include "chart_series.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

constexpr double kMargin = 5;  // points between the legend and what it stands beside

// Lists one entry per point when the chart's only series is coloured point by point, otherwise one
// per series.
std::vector<LegendEntry> entries_of(const ChartCanvas& canvas) {
    const Chart& chart = canvas.chart();
    std::vector<LegendEntry> out;
    size_t series = 0;
    // Series are counted over all plots, so a plot with one series in a combination chart is still
    // listed by series.
    for (const auto& p : chart.plots) series += p.series.size();
    for (const auto& p : chart.plots) {
        const bool pies = p.type == ChartType::Pie || p.type == ChartType::Doughnut;
        const bool line = p.type == ChartType::Line || p.type == ChartType::Scatter || p.type == ChartType::Radar;
        if (p.series.empty()) continue;
        if ((pies || p.vary_colors) && series == 1) {
            const ChartSeries& s = p.series.front();
            // Takes the longer of the two lists, so a value without a category still gets an
            // entry, named by its number from 1.
            const size_t n = std::max(s.values.size(), s.categories.size());
            for (size_t i = 0; i < n; ++i) {
                std::u16string name = i < s.categories.size() ? s.categories[i] : std::u16string();
                if (name.empty()) {
                    std::string k = std::to_string(i + 1);
                    name.assign(k.begin(), k.end());
                }
                out.push_back({name, series_color(canvas, p, s, static_cast<int>(i)),
                               point_format(s, static_cast<int>(i)), false, "none"});
            }
            continue;
        }
        const size_t first = out.size();
        for (const auto& s : p.series) {
            std::u16string name = s.name;
            if (name.empty()) {
                std::string k = "Series" + std::to_string(s.index + 1);
                name.assign(k.begin(), k.end());
            }
            const bool stroked = line && !(p.type == ChartType::Radar && p.style == "filled");
            out.push_back(
                {name, series_color(canvas, p, s), s.format, stroked, stroked ? marker_symbol(p, s) : "none"});
        }
        // Bars list top down as they stand, the first series lowest.
        const std::string& pos = chart.legend.position;
        // Only this plot's entries, from first on, are turned round; those of earlier plots keep
        // their place.
        if (p.type == ChartType::Bar && p.horizontal && (pos == "r" || pos == "l" || pos == "tr"))
            std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }
    return out;
}

}  // namespace

LegendPlan plan_legend(ChartCanvas& canvas, layout::BoxPt& area) {
    LegendPlan plan;
    const ChartLegend& legend = canvas.chart().legend;
    if (!legend.present) return plan;
    plan.entries = entries_of(canvas);
    if (plan.entries.empty()) return plan;
    const double size = canvas.size_of(legend.text);
    // Key and gap grow with the text. At 10 points the key is 7 and the gap 4, and a line entry's
    // key is 17.5 wide; a 30 point wide text with a square key then takes 7 + 4 + 30 + 1 = 42.
    const double key = size * 0.7, gap = size * 0.4;
    const double key_w = key;
    std::vector<layout::BoxPt> sizes;
    double widest = 0, tallest = 0, row = 0;
    for (const auto& e : plan.entries) {
        layout::BoxPt m = canvas.measure({e.text, legend.text, "l", "ctr"});
        const double w = (e.line ? key * 2.5 : key_w) + gap + m.width + 1;
        sizes.push_back({0, 0, w, std::max(m.height, key)});
        widest = std::max(widest, w);
        tallest = std::max(tallest, std::max(m.height, key));
        row += w + gap * 2;
    }
    const std::string& pos = legend.position;
    const bool vertical = pos == "r" || pos == "l" || pos == "tr";
    const double line_h = tallest * 1.15;
    if (vertical) {
        const double h = std::min(line_h * plan.entries.size(), area.height);
        // A side legend may take at most half the area's width; longer texts get a narrower box to
        // wrap in.
        const double w = std::min(widest, area.width / 2);
        // The box is placed from the area's edges, so this must come before the area shrinks.
        plan.box = {pos == "l" ? area.left : area.right() - w,
                    pos == "tr" ? area.top : area.top + (area.height - h) / 2, w, h};
        // An overlaid legend takes no room, and the plot runs on beneath it. Otherwise, a legend
        // 80 wide at the right of a 400 wide area leaves 315; at the left, the area's left edge
        // also moves by 85.
        if (!legend.overlay) {
            if (pos == "l") area.left += w + kMargin;
            area.width -= w + kMargin;
        }
        double y = plan.box.top;
        for (size_t i = 0; i < plan.entries.size(); ++i, y += line_h) {
            const double kw = plan.entries[i].line ? key * 2.5 : key_w;
            plan.keys.push_back({plan.box.left, y + (line_h - key) / 2, kw, key});
            // The text width is kept at 1 point or more, however narrow the legend gets.
            plan.texts.push_back({plan.box.left + kw + gap, y, std::max(1.0, w - kw - gap), line_h});
        }
        return plan;
    }
    // Top or bottom: the entries in rows, centred.
    std::vector<std::vector<size_t>> rows(1);
    double used = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].width + gap * 2;
        // The test for an empty row lets an entry wider than the area have a row to itself without
        // a blank one before it. Entries of 42 with gaps of 4 on both sides take 50, so an area of
        // 120 holds two per row.
        if (used + w > area.width && !rows.back().empty()) rows.emplace_back(), used = 0;
        rows.back().push_back(i);
        used += w;
    }
    const double h = line_h * rows.size();
    // Every position other than the side ones and "t" ends up at the bottom, an unset one
    // included.
    plan.box = {area.left, pos == "t" ? area.top : area.bottom() - h, area.width, h};
    if (!legend.overlay) {
        if (pos == "t") area.top += h + kMargin;
        area.height -= h + kMargin;
    }
    plan.keys.resize(sizes.size());
    plan.texts.resize(sizes.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        double total = 0;
        for (size_t i : rows[r]) total += sizes[i].width + gap * 2;
        // Each row is centred by itself. Total counts a gap on both sides of each entry, hence the
        // extra gap at the start: a row of 100 in a box of 120 starts its first key at 14 and the
        // next at 64.
        double x = plan.box.left + (plan.box.width - total) / 2 + gap;
        const double y = plan.box.top + r * line_h;
        for (size_t i : rows[r]) {
            const double kw = plan.entries[i].line ? key * 2.5 : key_w;
            plan.keys[i] = {x, y + (line_h - key) / 2, kw, key};
            plan.texts[i] = {x + kw + gap, y, sizes[i].width - kw - gap, line_h};
            x += sizes[i].width + gap * 2;
        }
    }
    return plan;
}

// Expects a plan made from the same canvas's chart, as the legend's shape and text format are read
// from there again. An empty plan draws nothing, not even the background.
void paint_legend(ChartCanvas& canvas, const LegendPlan& plan) {
    cairo_t* cr = canvas.cr();
    const ChartLegend& legend = canvas.chart().legend;
    if (plan.entries.empty()) return;
    cairo_new_path(cr);
    cairo_rectangle(cr, plan.box.left, plan.box.top, plan.box.width, plan.box.height);
    canvas.fill(legend.shape, std::nullopt);
    canvas.stroke(legend.shape, std::nullopt);
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        const LegendEntry& e = plan.entries[i];
        const layout::BoxPt& k = plan.keys[i];
        cairo_new_path(cr);
        if (e.line) {
            cairo_move_to(cr, k.left, k.top + k.height / 2);
            cairo_line_to(cr, k.right(), k.top + k.height / 2);
            // The 2.25 points apply only where the series' line names no width of its own.
            canvas.stroke(e.format, e.color, 2.25);
            paint_marker(canvas, e.marker, k.left + k.width / 2, k.top + k.height / 2, k.height * 0.8, {}, e.color);
        } else {
            cairo_rectangle(cr, k.left, k.top, k.width, k.height);
            canvas.fill(e.format, e.color);
            canvas.stroke(e.format, std::nullopt);
        }
        // Fill and stroke keep their path, so it is dropped before the text is drawn.
        cairo_new_path(cr);
        canvas.text({e.text, legend.text, "l", "ctr"}, plan.texts[i]);
    }
}

}  // namespace powerpoint::paint
