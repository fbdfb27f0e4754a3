// A chart drawn from its part: the chart area, the title at the top, the
// legend at its side, then the plot area with its axes and the series of
// each chart type the plot holds, back to front (areas, bars, lines).
#pragma once

#include "chart_canvas.h"

namespace powerpoint::paint {

// False, with nothing drawn, when none of the chart's types is one drawn
// here; the caller then shows the chart some other way.
bool paint_chart(ChartCanvas& canvas, const layout::BoxPt& frame);

// Whether a chart has a type drawn here.
bool chart_drawable(const model::Chart& chart);

}  // namespace powerpoint::paint
