// What every chart painter needs of a series: its colour and formats (its
// own c:spPr or c:dPt, else the automatic colour of its index or, with
// varied colours, of its point), its markers, and its data labels' text and
// placement.
#pragma once

#include <string>

#include "chart_canvas.h"

namespace powerpoint::paint {

// The automatic colour of a point of a series in a plot.
std::uint32_t series_color(const ChartCanvas& canvas, const model::ChartPlot& plot, const model::ChartSeries& s,
                           int point = -1);
// The series's format, with a c:dPt's over it for `point` (>= 0).
model::ChartFormat point_format(const model::ChartSeries& s, int point);

// A marker's symbol for the series: its own, or the automatic cycle by
// index; "none" when it has none.
std::string marker_symbol(const model::ChartPlot& plot, const model::ChartSeries& s);
void paint_marker(ChartCanvas& canvas, const std::string& symbol, double x, double y, double size,
                  const model::ChartFormat& format, std::uint32_t color);

// The text of a data label: value, category, series name, percent, bubble
// size, joined by the separator; empty when the labels show nothing.
std::u16string data_label_text(const model::ChartDataLabels& labels, const model::ChartSeries& s, int point,
                               double value, double percent, const std::u16string& category);
// Draws a data label centred on (x, y), or beside it by `position`.
void paint_data_label(ChartCanvas& canvas, const model::ChartDataLabels& labels, const std::u16string& text, double x,
                      double y, const std::string& position);

}  // namespace powerpoint::paint
