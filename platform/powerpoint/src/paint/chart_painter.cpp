/*
 * Paints a whole chart into a frame, choosing one family of chart types and drawing the plots that
 * belong to it. The title and then the legend cut their room from a shared `area`, so both must be
 * handled before the plots are laid out in what remains. Pies and radars get that area directly,
 * while the other families first have axes planned in it. chart_drawable asks the same family_of
 * as paint_chart, so the two agree on what can be drawn.
 */
#include "chart_painter.h"

#include <algorithm>

#include "chart_axes.h"
#include "chart_legend.h"
#include "chart_plots.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

constexpr double kInset = 6;  // points between the chart area's edge and what it holds

// Plots of one family can share a layout; paint_chart skips plots of any other family.
enum class Family { None, Category, Xy, Pie, Radar };

Family family_of(ChartType t) {
    switch (t) {
        case ChartType::Bar:
        case ChartType::Line:
        case ChartType::Area:
            return Family::Category;
        case ChartType::Scatter:
        case ChartType::Bubble:
            return Family::Xy;
        case ChartType::Pie:
        case ChartType::Doughnut:
            return Family::Pie;
        case ChartType::Radar:
            return Family::Radar;
        default:
            return Family::None;
    }
}

// The family the chart is drawn as: its first plot's that is drawn at all.
Family family_of(const Chart& chart) {
    // Order decides: a bar plot followed by a pie makes the chart Category, and the pie is not
    // drawn.
    for (const auto& p : chart.plots)
        if (Family f = family_of(p.type); f != Family::None) return f;
    return Family::None;
}

// Sort key for painting, lowest first, so areas lie behind bars.
int depth(ChartType t) { return t == ChartType::Area ? 0 : t == ChartType::Bar ? 1 : 2; }

void paint_title(ChartCanvas& canvas, layout::BoxPt& area) {
    const Chart& chart = canvas.chart();
    if (!chart.has_title()) return;
    ChartLabel l{chart.title_text(), chart.title.format, "ctr", "t"};
    // Size and weight are filled in only where the title's own format leaves them unset.
    if (!l.format.size) l.format.size = canvas.size_of({}, 1.2);
    if (!l.format.bold) l.format.bold = true;
    ChartLabel measured = l;
    const layout::BoxPt m = canvas.measure(measured);
    // The shape behind the title hugs the measured text but never exceeds the area's width; the
    // text itself is laid out across the full width.
    const double w = std::min(area.width, m.width + 2);
    layout::BoxPt box{area.left + (area.width - w) / 2, area.top, w, m.height};
    cairo_new_path(canvas.cr());
    cairo_rectangle(canvas.cr(), box.left, box.top, box.width, box.height);
    canvas.fill(chart.title.shape, std::nullopt);
    canvas.stroke(chart.title.shape, std::nullopt);
    cairo_new_path(canvas.cr());
    canvas.text(l, {area.left, area.top, area.width, m.height * 1.5});
    area.top += m.height + kInset;
    // At least one point of height is kept for what follows. With a 20-point title, an area 300
    // high moves down 26 and keeps 274.
    area.height = std::max(1.0, area.height - m.height - kInset);
}

}  // namespace

bool chart_drawable(const Chart& chart) { return family_of(chart) != Family::None; }

bool paint_chart(ChartCanvas& canvas, const layout::BoxPt& frame) {
    const Chart& chart = canvas.chart();
    const Family family = family_of(chart);
    // Leaves before cairo_save, so the context is untouched when the caller falls back.
    if (family == Family::None) return false;
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
    canvas.fill(chart.space, std::nullopt);
    // Stroked before the clip is set, which would cut off the outer half of the border.
    canvas.stroke(chart.space, std::nullopt);
    cairo_new_path(cr);
    // What the chart draws stays in its frame.
    cairo_rectangle(cr, frame.left, frame.top, frame.width, frame.height);
    cairo_clip(cr);
    layout::BoxPt area{frame.left + kInset, frame.top + kInset, std::max(1.0, frame.width - 2 * kInset),
                       std::max(1.0, frame.height - 2 * kInset)};
    paint_title(canvas, area);
    // Planned now because it shrinks `area`, but painted last so that an overlaid legend lies on
    // top of the plot.
    LegendPlan legend = plan_legend(canvas, area);

    std::vector<const ChartPlot*> plots;
    for (const auto& p : chart.plots)
        if (family_of(p.type) == family) plots.push_back(&p);
    // A stable sort keeps plots of equal depth in the chart's own order.
    std::stable_sort(plots.begin(), plots.end(),
                     [](const ChartPlot* a, const ChartPlot* b) { return depth(a->type) < depth(b->type); });

    if (family == Family::Pie || family == Family::Radar) {
        cairo_new_path(cr);
        cairo_rectangle(cr, area.left, area.top, area.width, area.height);
        canvas.fill(chart.plot_area, std::nullopt);
        cairo_new_path(cr);
        for (const ChartPlot* p : plots)
            family == Family::Pie ? paint_pie(canvas, *p, area) : paint_radar(canvas, *p, area);
    } else {
        ChartAxes axes = plan_axes(canvas, plots, area);
        cairo_new_path(cr);
        cairo_rectangle(cr, axes.plot.left, axes.plot.top, axes.plot.width, axes.plot.height);
        canvas.fill(chart.plot_area, std::nullopt);
        canvas.stroke(chart.plot_area, std::nullopt);
        cairo_new_path(cr);
        paint_gridlines(canvas, axes);
        // Built once and kept in a local, since axes_of returns references to it.
        const ChartAxes second = axes.on_secondary();
        auto axes_of = [&](const ChartPlot* p) -> const ChartAxes& {
            return axes.serves_secondary(*p) ? second : axes;
        };
        for (const ChartPlot* p : plots) {
            if (p->type == ChartType::Area)
                paint_areas(canvas, *p, axes_of(p));
            else if (p->type == ChartType::Bar)
                paint_bars(canvas, *p, axes_of(p));
        }
        // Axes go over areas and bars but under lines and scatter points, hence the two passes
        // over the plots.
        paint_axes(canvas, axes);
        for (const ChartPlot* p : plots) {
            if (p->type == ChartType::Line)
                paint_lines(canvas, *p, axes_of(p));
            else if (family == Family::Xy)
                paint_xy(canvas, *p, axes_of(p));
        }
    }
    paint_legend(canvas, legend);
    cairo_restore(cr);
    return true;
}

}  // namespace powerpoint::paint
