// The painters of each chart type: columns and bars, lines, areas, pies and
// doughnuts, scatter and bubble, radar. Each draws its series (and their
// data labels) into the plot rectangle or on the axes planned for it.
#pragma once

#include "chart_axes.h"
#include "chart_canvas.h"

namespace powerpoint::paint {

void paint_bars(ChartCanvas& canvas, const model::ChartPlot& plot, const ChartAxes& axes);
void paint_lines(ChartCanvas& canvas, const model::ChartPlot& plot, const ChartAxes& axes);
void paint_areas(ChartCanvas& canvas, const model::ChartPlot& plot, const ChartAxes& axes);
void paint_xy(ChartCanvas& canvas, const model::ChartPlot& plot, const ChartAxes& axes);
void paint_pie(ChartCanvas& canvas, const model::ChartPlot& plot, const layout::BoxPt& area);
void paint_radar(ChartCanvas& canvas, const model::ChartPlot& plot, const layout::BoxPt& area);

// The values of a stacked plot: series k's point i starts where the series
// before it ended (positives and negatives stacked apart), as a share of
// the category's total for percent stacking.
struct Stack {
    double from = 0, to = 0;
};
Stack stacked_value(const model::ChartPlot& plot, size_t series, size_t point);

}  // namespace powerpoint::paint
