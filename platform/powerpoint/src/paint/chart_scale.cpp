#include "chart_scale.h"

#include <algorithm>
#include <cmath>

namespace powerpoint::paint {

namespace {

double nice_step(double rough) {
    if (rough <= 0 || !std::isfinite(rough)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= rough * (1 - 1e-9)) return m * p;
    return 10 * p;
}

}  // namespace

std::vector<double> AxisScale::ticks() const {
    std::vector<double> out;
    if (!(major > 0) || !(max > min)) return {min};
    const int count = static_cast<int>(std::floor((max - min) / major + 1e-9));
    for (int i = 0; i <= std::min(count, 1000); ++i) out.push_back(min + i * major);
    return out;
}

AxisScale choose_scale(double lo, double hi, std::optional<double> fixed_min, std::optional<double> fixed_max,
                       std::optional<double> fixed_major, int max_intervals) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi) lo = 0, hi = 1;
    if (fixed_min) lo = std::min(lo, *fixed_min);
    if (fixed_max) hi = std::max(hi, *fixed_max);
    // Data of one sign keeps zero on the axis, unless it lies far from zero:
    // its near end beyond five sixths of its far end.
    if (!fixed_min && lo > 0 && lo < hi * 5 / 6) lo = 0;
    if (!fixed_max && hi < 0 && hi > lo * 5 / 6) hi = 0;
    if (hi == lo) hi = lo + 1;
    // Room above the data: a twentieth of its range.
    const double span = hi - lo;
    double top = fixed_max ? *fixed_max : hi + (hi != 0 ? span * 0.05 : 0);
    double bottom = fixed_min ? *fixed_min : lo - (lo != 0 ? span * 0.05 : 0);
    AxisScale s;
    s.major = fixed_major ? *fixed_major : nice_step((top - bottom) / std::max(1, max_intervals));
    s.min = fixed_min ? *fixed_min : std::floor(bottom / s.major + 1e-9) * s.major;
    s.max = fixed_max ? *fixed_max : std::ceil(top / s.major - 1e-9) * s.major;
    if (s.max <= s.min) s.max = s.min + s.major;
    return s;
}

}  // namespace powerpoint::paint
