// The axes of a chart drawn on a category and a value axis (bar, column,
// line, area) or on two value axes (scatter, bubble): the room their labels
// and titles take from the plot area, the scale of each value axis, where a
// category or value lies, and the gridlines, axis lines, tick marks, tick
// labels and titles as drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart_canvas.h"
#include "chart_scale.h"

namespace powerpoint::paint {

struct ChartAxes {
    layout::BoxPt plot;       // the inner plot rectangle, where the data is drawn
    bool horizontal = false;  // bars: categories run up the vertical axis
    bool xy = false;          // scatter and bubble: the horizontal axis holds values too
    int categories = 0;
    bool between = true;  // categories in the middle of their bands
    AxisScale value;      // the value axis
    AxisScale x;          // the horizontal value axis of an xy chart
    const model::ChartAxis* category_axis = nullptr;
    const model::ChartAxis* value_axis = nullptr;
    std::vector<std::u16string> labels;  // category labels
    int label_step = 1;                  // every how many categories a label is shown
    std::string value_format;            // tick label format of the value axis
    std::string x_format;
    // A combination chart's second value axis (on the right) and its scale.
    const model::ChartAxis* secondary_axis = nullptr;
    AxisScale secondary_value;
    std::string secondary_format;

    // The axes as a plot on the second value axis sees them.
    ChartAxes on_secondary() const;
    bool serves_secondary(const model::ChartPlot& plot) const;

    // Along the category direction (x for columns, y for bars): the centre of
    // category i, and the band one category takes.
    double category_at(int i) const;
    double band() const;
    // Along the value direction (y for columns, x for bars), in points.
    double value_at(double v) const;
    // An xy chart's point.
    double x_at(double v) const { return plot.left + x.at(v) * plot.width; }
    double y_at(double v) const { return plot.top + plot.height - value.at(v) * plot.height; }
};

// Plans the axes of `plots` (all of one family) in `area`, which their labels
// and titles shrink to the plot rectangle.
ChartAxes plan_axes(ChartCanvas& canvas, const std::vector<const model::ChartPlot*>& plots, const layout::BoxPt& area);
void paint_gridlines(ChartCanvas& canvas, const ChartAxes& axes);
void paint_axes(ChartCanvas& canvas, const ChartAxes& axes);

// The value range the series of a plot span, stacked or not.
void value_range(const model::ChartPlot& plot, double& lo, double& hi);

}  // namespace powerpoint::paint
