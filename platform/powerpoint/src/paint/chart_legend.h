// A chart's legend: one entry per series (per point for a single series
// with varied colours, as a pie shows its categories), each a key in the
// series's colour (a short line with its marker for line-like series) and
// its name; placed at the side the legend names, taking its room from the
// area left for the plot unless it overlays it.
#pragma once

#include <string>
#include <vector>

#include "chart_canvas.h"

namespace powerpoint::paint {

struct LegendEntry {
    std::u16string text;
    std::uint32_t color = 0;
    model::ChartFormat format;
    bool line = false;  // the key is a line (line, scatter, radar series)
    std::string marker = "none";
};

struct LegendPlan {
    std::vector<LegendEntry> entries;
    std::vector<layout::BoxPt> keys;  // one per entry
    std::vector<layout::BoxPt> texts;
    layout::BoxPt box;
};

// Plans the legend in `area` and shrinks `area` by the room it takes.
LegendPlan plan_legend(ChartCanvas& canvas, layout::BoxPt& area);
void paint_legend(ChartCanvas& canvas, const LegendPlan& plan);

}  // namespace powerpoint::paint
