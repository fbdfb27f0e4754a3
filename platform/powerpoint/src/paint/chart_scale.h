// A value axis's range and major unit, chosen from the data as a spreadsheet
// chooses them when the axis fixes none: zero kept in view for data of one
// sign not far from it, a step of 1, 2 or 5 times a power of ten giving about ten intervals
// or fewer, and the ends on whole steps with a little room above the data.
#pragma once

#include <optional>
#include <vector>

namespace powerpoint::paint {

struct AxisScale {
    double min = 0;
    double max = 1;
    double major = 0.2;
    // The axis position of a value, 0 at min and 1 at max.
    double at(double v) const { return max > min ? (v - min) / (max - min) : 0; }
    // The tick values from min to max.
    std::vector<double> ticks() const;
};

AxisScale choose_scale(double data_min, double data_max, std::optional<double> fixed_min = {},
                       std::optional<double> fixed_max = {}, std::optional<double> fixed_major = {},
                       int max_intervals = 10);

}  // namespace powerpoint::paint
