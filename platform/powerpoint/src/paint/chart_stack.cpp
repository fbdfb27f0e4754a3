/*
 * Works out where one point of a series starts and ends once the series before it are piled
 * beneath it, as plain values or as shares of the whole.
 */
#include <cmath>

#include "chart_plots.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

Stack stacked_value(const ChartPlot& plot, size_t series, size_t point) {
    auto value = [&](size_t k) {
        const auto& v = plot.series[k].values;
        return point < v.size() && v[point] ? *v[point] : 0.0;
    };
    const double own = value(series);
    if (plot.grouping != "stacked" && plot.grouping != "percentStacked") return {0, own};
    double pos = 0, neg = 0, total = 0;
    for (size_t k = 0; k < plot.series.size(); ++k) total += std::abs(value(k));
    // Positive and negative values pile up apart: after 3 and -2, a 4 runs from 3 to 7.
    for (size_t k = 0; k < series; ++k) (value(k) >= 0 ? pos : neg) += value(k);
    double from = own >= 0 ? pos : neg;
    Stack s{from, from + own};
    if (plot.grouping == "percentStacked") {
        if (total == 0) return {0, 0};
        s.from /= total, s.to /= total;
    }
    return s;
}

}  // namespace powerpoint::paint
