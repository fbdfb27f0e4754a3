/*
 * Works out a chart's axes and draws them. plan_axes picks the axes the plots use, gathers the
 * range of their data, chooses scales and tick formats, and takes the room for labels and titles
 * out of the given area; what is left is the plot box. category_at and value_at then turn
 * categories and values into points in that box. paint_gridlines and paint_axes rely on these
 * results, so planning has to come first. Planner and painters build tick labels and titles from
 * the same formats, which keeps the reserved room in line with what is drawn.
 */
#include "chart_axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "powerpoint/model/number_format.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

constexpr std::uint32_t kAxisGray = 0x868686;
constexpr std::uint32_t kGridGray = 0xBFBFBF;
constexpr double kTick = 4;  // points a tick mark stands out
constexpr double kGap = 4;   // points between an axis and its labels

// Accepts null, so a true result also tells the caller that the axis may be dereferenced.
bool labelled(const ChartAxis* a) { return a && !a->deleted && a->tick_label_position != "none"; }

bool reversed(const ChartAxis* a) { return a && a->reversed; }

// Sets the path without drawing it. The caller has to stroke before the next call, because
// cairo_new_path discards a path that is still pending.
void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// The axis's own format wins if it is not linked to the source, then the first series format, then
// the linked axis format, then "General". A linked axis with "0.00" over a series with "#,##0"
// gives "#,##0".
std::string format_of(const ChartAxis* axis, const std::vector<const ChartPlot*>& plots) {
    if (axis && !axis->number_format.empty() && !axis->source_linked) return axis->number_format;
    for (const ChartPlot* p : plots)
        for (const auto& s : p->series)
            if (!s.format_code.empty()) return s.format_code;
    return axis && !axis->number_format.empty() ? axis->number_format : "General";
}

const ChartTitle* axis_title(const ChartAxis* a) { return a && a->title.present && !a->deleted ? &a->title : nullptr; }

// An empty title gets placeholder text, and size and bold are filled in where the format leaves
// them unset. The planner and the painter both go through here, so the title measured is the title
// drawn.
ChartLabel title_label(const ChartTitle& t, const ChartCanvas& canvas) {
    ChartLabel l{t.text.empty() ? u"Axis Title" : t.text, t.format};
    if (!l.format.size) l.format.size = canvas.size_of({});
    if (!l.format.bold) l.format.bold = true;
    return l;
}

ChartLabel tick_label(const std::u16string& text, const ChartAxis* a) {
    return ChartLabel{text, a ? a->text : ChartTextFormat{}};
}

}  // namespace

// Widens lo and hi and never narrows them, so one pair can be passed through several plots. The
// caller must set both first. If a plot that is not stacked has no values, the pair is left
// untouched.
void value_range(const ChartPlot& plot, double& lo, double& hi) {
    const bool stacked = plot.grouping == "stacked" || plot.grouping == "percentStacked";
    if (plot.grouping == "percentStacked") {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 1.0);
        // Walks the categories until an index lies past the end of all series. The range is in
        // shares, where 1.0 stands for 100%.
        for (size_t i = 0;; ++i) {
            bool any = false;
            double neg = 0;
            for (const auto& s : plot.series)
                if (i < s.values.size()) {
                    any = true;
                    // One negative value in a category opens the range down to -1, whatever its
                    // share of the total.
                    if (s.values[i] && *s.values[i] < 0) neg = -1;
                }
            lo = std::min(lo, neg);
            if (!any) break;
        }
        return;
    }
    if (!stacked) {
        for (const auto& s : plot.series)
            for (const auto& v : s.values)
                if (v) lo = std::min(lo, *v), hi = std::max(hi, *v);
        return;
    }
    size_t n = 0;
    for (const auto& s : plot.series) n = std::max(n, s.values.size());
    // Positive and negative values pile up on separate sides of zero: 3, -2 and 4 in one category
    // reach from -2 to 7, not to their sum of 5. Both piles start at 0, so the range takes in zero
    // as soon as there is a category.
    for (size_t i = 0; i < n; ++i) {
        double pos = 0, neg = 0;
        for (const auto& s : plot.series)
            if (i < s.values.size() && s.values[i]) (*s.values[i] >= 0 ? pos : neg) += *s.values[i];
        lo = std::min(lo, neg), hi = std::max(hi, pos);
    }
}

// Five categories over a length of 100 get 20 each when points sit between the ticks. When they
// sit on the ticks there are four gaps of 25. The lower limit of 1 slot prevents a division by
// zero for a chart with no categories or a single one.
double ChartAxes::band() const {
    const double length = horizontal ? plot.height : plot.width;
    const int slots = between ? categories : std::max(categories - 1, 1);
    return length / std::max(slots, 1);
}

double ChartAxes::category_at(int i) const {
    // Mirrors the index before the position is worked out. With five categories between ticks on a
    // plot 100 wide starting at 0, category 0 lies at 10, or at 90 if the axis is reversed.
    if (reversed(category_axis)) i = categories - 1 - i;
    const double offset = between ? (i + 0.5) * band() : i * band();
    // Columns run left to right; bars from the bottom up.
    return horizontal ? plot.top + plot.height - offset : plot.left + offset;
}

// The scale gives the value's share of the axis length. Since y grows downwards, a column chart
// subtracts from the bottom edge: a share of 0.25 in a plot with top 10 and height 200 lies at y =
// 160, or at 60 on a reversed axis.
double ChartAxes::value_at(double v) const {
    double t = value.at(v);
    if (reversed(value_axis)) t = 1 - t;
    return horizontal ? plot.left + t * plot.width : plot.top + plot.height - t * plot.height;
}

namespace {

// Returns the first value axis among the plot's ids, or null if it has none. On a scatter chart
// both axes can be of this kind, so plan_axes sorts those by position instead.
const ChartAxis* value_axis_of(const Chart& chart, const ChartPlot& plot) {
    for (long long id : plot.axis_ids)
        if (const ChartAxis* ax = chart.axis(id); ax && ax->kind == ChartAxis::Kind::Value) return ax;
    return nullptr;
}

// The scale and tick format of a value axis over the plots it serves.
AxisScale value_scale(const std::vector<const ChartPlot*>& plots, const ChartAxis* v, std::string& format) {
    // Starts with an inverted range so that the first value sets both ends. If the plots hold no
    // values it stays inverted, which the test below turns into 0 to 1.
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    bool percent = false;
    for (const ChartPlot* p : plots) {
        percent = percent || p->grouping == "percentStacked";
        value_range(*p, lo, hi);
    }
    if (lo > hi) lo = 0, hi = 1;
    // One percent-stacked plot is enough to give the axis "0%", unless the axis has a format of
    // its own that is not linked to the source.
    format = percent && (!v || v->source_linked || v->number_format.empty()) ? "0%" : format_of(v, plots);
    // Percent axes get fixed ends, from 0 or -1 up to 1, so that the scale is not chosen freely
    // from the data. A minimum or maximum set on the axis still takes precedence.
    if (percent)
        return choose_scale(lo, hi, v && v->min ? v->min : std::optional<double>(lo < 0 ? -1.0 : 0.0),
                            v && v->max ? v->max : std::optional<double>(1.0), v ? v->major_unit : std::nullopt);
    return choose_scale(lo, hi, v ? v->min : std::nullopt, v ? v->max : std::nullopt, v ? v->major_unit : std::nullopt);
}

}  // namespace

// Gives a copy in which the second axis takes the place of the first, so value_at works for it
// unchanged while the plot box and categories stay shared. The copy's own secondary_axis is null,
// so serves_secondary is false on it.
ChartAxes ChartAxes::on_secondary() const {
    ChartAxes s = *this;
    s.value = secondary_value;
    s.value_axis = secondary_axis;
    s.value_format = secondary_format;
    s.secondary_axis = nullptr;
    return s;
}

bool ChartAxes::serves_secondary(const ChartPlot& plot) const {
    if (!secondary_axis) return false;
    for (long long id : plot.axis_ids)
        if (id == secondary_axis->id) return true;
    return false;
}

// The list of plots must not be empty, as the first one is dereferenced at once. That plot also
// decides whether the chart is treated as scatter or bubble, or as horizontal bars.
ChartAxes plan_axes(ChartCanvas& canvas, const std::vector<const ChartPlot*>& plots, const layout::BoxPt& area) {
    ChartAxes a;
    const Chart& chart = canvas.chart();
    const ChartPlot& first = *plots.front();
    a.xy = first.type == ChartType::Scatter || first.type == ChartType::Bubble;
    a.horizontal = first.type == ChartType::Bar && first.horizontal;
    for (long long id : first.axis_ids) {
        const ChartAxis* ax = chart.axis(id);
        if (!ax) continue;
        // The two axes of a scatter chart can both be value axes, so position tells them apart:
        // bottom or top becomes category_axis, the rest value_axis. Other charts are sorted by
        // kind.
        const bool across = ax->position == "b" || ax->position == "t";
        if (a.xy)
            (across ? a.category_axis : a.value_axis) = ax;
        else if (ax->kind == ChartAxis::Kind::Value)
            a.value_axis = ax;
        else
            a.category_axis = ax;
    }
    // The value axis on the left (below, for bars) leads when plots use two.
    if (!a.xy && a.value_axis && a.value_axis->position == (a.horizontal ? "t" : "r"))
        for (const ChartPlot* p : plots)
            if (const ChartAxis* own = value_axis_of(chart, *p); own && own->position != a.value_axis->position) {
                // The category axis is taken from the same plot, so the leading axes remain a
                // pair. Plots on the axis that led before now fall into the secondary group in the
                // loop below.
                a.value_axis = own;
                for (long long id : p->axis_ids)
                    if (const ChartAxis* ax = chart.axis(id); ax && ax->kind != ChartAxis::Kind::Value)
                        a.category_axis = ax;
                break;
            }
    // Points and their labels.
    double xlo = std::numeric_limits<double>::max(), xhi = std::numeric_limits<double>::lowest();
    std::vector<const ChartPlot*> primary, secondary;
    for (const ChartPlot* p : plots) {
        const ChartAxis* own = value_axis_of(chart, *p);
        // A plot on a value axis of its own (a combination chart's second axis) is scaled by that axis.
        if (!a.xy && own && a.value_axis && own != a.value_axis) {
            secondary.push_back(p);
            a.secondary_axis = own;
        } else {
            primary.push_back(p);
        }
        for (const auto& s : p->series) {
            // The longest list of values or category names sets the count, so shorter series leave
            // gaps at the end.
            a.categories = std::max(a.categories, static_cast<int>(std::max(s.values.size(), s.categories.size())));
            if (a.labels.empty()) a.labels = s.categories;
            for (size_t i = 0; i < s.values.size(); ++i) {
                // A point without an x value is placed by its position in the series, counted from
                // 1.
                const double x = i < s.x_values.size() && s.x_values[i] ? *s.x_values[i] : static_cast<double>(i + 1);
                xlo = std::min(xlo, x), xhi = std::max(xhi, x);
            }
        }
    }
    // Without a value axis to say otherwise, categories sit in the middle of their bands.
    a.between = !a.value_axis || a.value_axis->between;
    a.value = value_scale(primary, a.value_axis, a.value_format);
    if (!secondary.empty()) a.secondary_value = value_scale(secondary, a.secondary_axis, a.secondary_format);
    if (a.xy) {
        const ChartAxis* x = a.category_axis;
        if (xlo > xhi) xlo = 0, xhi = 1;
        a.x = choose_scale(xlo, xhi, x ? x->min : std::nullopt, x ? x->max : std::nullopt,
                           x ? x->major_unit : std::nullopt);
        a.x_format = x && !x->number_format.empty() ? x->number_format : "General";
    }
    // Brings the labels up to one for each category; the painters index this list by category
    // number and rely on that. Blank entries then get their number, so "A", "", "C" becomes "A",
    // "2", "C".
    if (a.labels.size() < static_cast<size_t>(a.categories)) a.labels.resize(static_cast<size_t>(a.categories));
    for (size_t i = 0; i < a.labels.size(); ++i)
        if (a.labels[i].empty()) {
            // Digits are ASCII, so widening them character by character gives valid UTF-16.
            std::string n = std::to_string(i + 1);
            a.labels[i] = std::u16string(n.begin(), n.end());
        }

    // Room for the labels and titles: the value labels' width beside the
    // vertical axis, a line of labels under the horizontal one.
    layout::BoxPt box = area;
    const ChartAxis* vertical = a.horizontal ? a.category_axis : a.value_axis;
    const ChartAxis* across = a.horizontal ? a.value_axis : a.category_axis;
    // Many categories show every n-th label, as a label needs about two lines'
    // room along a horizontal axis and one along a vertical one.
    if (!a.xy && a.categories > 0) {
        const double size = canvas.size_of(a.category_axis ? a.category_axis->text : ChartTextFormat{});
        const double room = a.horizontal ? size * 1.2 : size * 2.5;
        const double length = a.horizontal ? area.height : area.width;
        // With 10-point text, 40 columns and a width of 400, each label wants 25 points: 25 * 40 /
        // 400 = 2.5, rounded up, shows every third label. The step is at least 1, which the loops
        // that advance by it need in order to end.
        a.label_step = std::max(1, static_cast<int>(std::ceil(room * a.categories / std::max(length, 1.0))));
    }
    double left = 0, bottom = 0;
    if (labelled(vertical)) {
        double widest = 0;
        if (a.horizontal && !a.xy) {
            for (size_t i = 0; i < a.labels.size(); i += static_cast<size_t>(a.label_step))
                widest = std::max(widest, canvas.measure(tick_label(a.labels[i], vertical)).width);
            // Long category names beside bars may take at most a third of the width, so that the
            // bars keep some room.
            widest = std::min(widest, area.width / 3);
        } else {
            for (double t : a.value.ticks())
                widest = std::max(widest, canvas.measure(tick_label(format_number(t, a.value_format), vertical)).width);
        }
        left += widest + kGap + (vertical->major_tick_mark == "none" ? 0 : kTick);
    }
    if (labelled(across)) {
        // One sample stands for the height of the whole row: the number at the top of the scale
        // for a value axis, the first label for categories.
        const std::u16string sample = a.xy || a.horizontal ? format_number(a.horizontal ? a.value.max : a.x.max,
                                                                           a.horizontal ? a.value_format : a.x_format)
                                      : a.labels.empty() ? u"0"
                                                         : a.labels.front();
        double h = canvas.measure(tick_label(sample, across)).height;
        // Category labels wrap in their band: room for the tallest of them.
        if (!a.xy && !a.horizontal) {
            // The plot box is not known yet, so the band is estimated from the full area width. A
            // label wider than that is expected to wrap, and two lines are reserved.
            const double band = area.width / std::max(a.categories, 1) * a.label_step;
            for (size_t i = 0; i < a.labels.size(); i += static_cast<size_t>(a.label_step)) {
                ChartLabel lab = tick_label(a.labels[i], across);
                if (canvas.measure(lab).width > band) h = std::max(h, 2 * canvas.measure(lab).height);
            }
        }
        bottom += h + kGap + (across->major_tick_mark == "none" ? 0 : kTick);
    }
    // The vertical axis title is drawn turned by a quarter, so its height is what it takes from
    // the width.
    if (const ChartTitle* t = axis_title(vertical)) left += canvas.measure(title_label(*t, canvas)).height + kGap;
    if (const ChartTitle* t = axis_title(across)) bottom += canvas.measure(title_label(*t, canvas)).height + kGap;
    // Half a text size at the top leaves room for the upper half of a value label centred on the
    // plot's top edge. The same amount is kept on the right, unless the labels of a second axis
    // take its place.
    const double pad = canvas.size_of(vertical ? vertical->text : ChartTextFormat{}) / 2;
    double right = pad;
    if (labelled(a.secondary_axis) && !a.horizontal) {
        double widest = 0;
        for (double t : a.secondary_value.ticks())
            widest = std::max(widest,
                              canvas.measure(tick_label(format_number(t, a.secondary_format), a.secondary_axis)).width);
        right = widest + kGap + (a.secondary_axis->major_tick_mark == "none" ? 0 : kTick);
    }
    box.left += left;
    box.width -= left + right;
    box.top += pad;
    box.height -= bottom + pad;
    // Labels and titles can use up a small area entirely. The minimum of 1 point keeps the box
    // from getting a zero or negative size, on which the later positions depend.
    box.width = std::max(box.width, 1.0);
    box.height = std::max(box.height, 1.0);
    a.plot = box;
    return a;
}

void paint_gridlines(ChartCanvas& canvas, const ChartAxes& a) {
    cairo_t* cr = canvas.cr();
    const layout::BoxPt& p = a.plot;
    if (a.value_axis && a.value_axis->major_gridlines)
        for (double t : a.value.ticks()) {
            const double at = a.xy ? a.y_at(t) : a.value_at(t);
            if (a.horizontal)
                line(cr, at, p.top, at, p.bottom());
            else
                line(cr, p.left, at, p.right(), at);
            canvas.stroke(a.value_axis->gridline_format, kGridGray);
        }
    if (a.category_axis && a.category_axis->major_gridlines) {
        if (a.xy) {
            for (double t : a.x.ticks()) {
                line(cr, a.x_at(t), p.top, a.x_at(t), p.bottom());
                canvas.stroke(a.category_axis->gridline_format, kGridGray);
            }
        } else {
            // The bands of n categories have n + 1 edges, hence the inclusive end.
            for (int i = 0; i <= a.categories; ++i) {
                // Moves from the middle of a band to its edge. Bars count upwards from the bottom,
                // so the sign flips: four bars on a plot with top 0 and height 100 put category 0
                // at 87.5, and adding 12.5 gives the bottom edge at 100.
                const double at = a.between ? a.category_at(i) - (a.horizontal ? -a.band() / 2 : a.band() / 2)
                                            : a.category_at(i);
                if (a.horizontal)
                    line(cr, p.left, at, p.right(), at);
                else
                    line(cr, at, p.top, at, p.bottom());
                canvas.stroke(a.category_axis->gridline_format, kGridGray);
            }
        }
    }
    // Leaves no path behind that the next drawing operation would pick up.
    cairo_new_path(cr);
}

void paint_axes(ChartCanvas& canvas, const ChartAxes& a) {
    cairo_t* cr = canvas.cr();
    const layout::BoxPt& p = a.plot;
    const ChartAxis* vertical = a.horizontal ? a.category_axis : a.value_axis;
    const ChartAxis* across = a.horizontal ? a.value_axis : a.category_axis;
    // Where the axes cross: the value axis's zero, or its end nearest zero.
    const double zero = std::clamp(0.0, a.value.min, a.value.max);
    // On a scale from 20 to 80 the axes cross at 20, on one from -50 to -10 at -10. The conversion
    // to points also accounts for a reversed axis.
    const double cross = a.xy ? a.y_at(zero) : a.value_at(zero);
    const double x_cross = a.xy ? a.x_at(std::clamp(0.0, a.x.min, a.x.max)) : p.left;

    // The vertical axis line, its ticks and labels.
    if (vertical && !vertical->deleted) {
        const double x = a.horizontal ? cross : x_cross;
        line(cr, x, p.top, x, p.bottom());
        canvas.stroke(vertical->format, kAxisGray);
        const double tick = vertical->major_tick_mark == "none" ? 0 : kTick;
        // Measured from the plot's left edge, not from the axis line, so the labels stay outside
        // the plot even if the line crosses in its middle.
        const double label_right = p.left - tick - kGap;
        if (a.horizontal && !a.xy) {
            for (int i = 0; i < a.categories; i += a.label_step) {
                const double y = a.category_at(i);
                const double room = a.band() * a.label_step;
                // The text is right-aligned, so what matters is the box's right edge at
                // label_right. The plot's width merely gives long labels plenty of room.
                const layout::BoxPt b{label_right - p.width, y - room / 2, p.width, room};
                if (labelled(vertical)) canvas.text({a.labels[static_cast<size_t>(i)], vertical->text, "r", "ctr"}, b);
            }
        } else {
            for (double t : a.value.ticks()) {
                const double y = a.xy ? a.y_at(t) : a.value_at(t);
                if (tick > 0) {
                    line(cr, x - tick, y, x, y);
                    canvas.stroke(vertical->format, kAxisGray);
                }
                if (labelled(vertical)) {
                    const double h = canvas.size_of(vertical->text) * 2;
                    canvas.text({format_number(t, a.value_format), vertical->text, "r", "ctr"},
                                {label_right - p.width, y - h / 2, p.width, h});
                }
            }
        }
        if (const ChartTitle* t = axis_title(vertical)) {
            ChartLabel l = title_label(*t, canvas);
            const double h = canvas.measure(l).height;
            // Turned a quarter counter-clockwise, reading upwards, left of the labels.
            layout::BoxPt b{0, 0, p.height, h};
            // The widest label is measured again, with the same step and formats as in plan_axes,
            // because the title has to stand clear to the left of it.
            double widest = 0;
            if (labelled(vertical)) {
                if (a.horizontal && !a.xy)
                    for (size_t i = 0; i < a.labels.size(); i += static_cast<size_t>(a.label_step))
                        widest = std::max(widest, canvas.measure(tick_label(a.labels[i], vertical)).width);
                else
                    for (double v : a.value.ticks())
                        widest = std::max(widest,
                                          canvas.measure(tick_label(format_number(v, a.value_format), vertical)).width);
            }
            const double centre_x = label_right - widest - kGap - h / 2;
            const double centre_y = p.top + p.height / 2;
            // The box is laid out unturned, as long as the plot is high, and centred where the
            // turned title belongs. This relies on the text being turned about the middle of its
            // box.
            b.left = centre_x - b.width / 2;
            b.top = centre_y - h / 2;
            canvas.text(l, b, -90);
        }
    }

    // The horizontal axis line (through the crossing), its ticks and labels.
    if (across && !across->deleted) {
        const double y = a.horizontal || a.xy ? p.bottom() : cross;
        // In column charts the line runs through the value axis's crossing, which lies inside the
        // plot when there are values on both sides of zero.
        const double line_y = a.horizontal ? p.bottom() : cross;
        line(cr, p.left, line_y, p.right(), line_y);
        canvas.stroke(across->format, kAxisGray);
        const double tick = across->major_tick_mark == "none" ? 0 : kTick;
        // Labels stay below the plot even if the line is higher up: with the bottom at 200 and the
        // zero line at 150, ticks start at 150 but labels at 200 + 4 + 4 = 208.
        const double label_top = std::max(y, p.bottom()) + tick + kGap;
        double label_h = 0;
        if (a.horizontal || a.xy) {
            const AxisScale& s = a.xy ? a.x : a.value;
            const std::string& fmt = a.xy ? a.x_format : a.value_format;
            for (double t : s.ticks()) {
                const double x = a.xy ? a.x_at(t) : a.value_at(t);
                if (tick > 0) {
                    line(cr, x, line_y, x, line_y + tick);
                    canvas.stroke(across->format, kAxisGray);
                }
                if (!labelled(across)) continue;
                ChartLabel l{format_number(t, fmt), across->text, "ctr", "t"};
                const double w = canvas.measure(l).width + 2;
                // Keeps the tallest label so far. The title further down is placed below it.
                label_h = std::max(label_h, canvas.measure(l).height);
                canvas.text(l, {x - w / 2, label_top, w, label_h * 2});
            }
        } else {
            // Ticks between categories mark band edges, one more than there are categories. Ticks
            // on the categories stop one earlier, at the break.
            for (int i = 0; i <= a.categories && tick > 0; ++i) {
                const double x = a.between ? a.plot.left + i * a.band() : a.category_at(std::min(i, a.categories - 1));
                if (!a.between && i == a.categories) break;
                line(cr, x, line_y, x, line_y + tick);
                canvas.stroke(across->format, kAxisGray);
            }
            for (int i = 0; i < a.categories && labelled(across); i += a.label_step) {
                ChartLabel l{a.labels[static_cast<size_t>(i)], across->text, "ctr", "t"};
                label_h = std::max(label_h, canvas.measure(l).height);
                // A shown label may spread over the bands of the labels skipped after it, so its
                // box is label_step bands wide, centred on its own category.
                const double w = a.band() * a.label_step;
                canvas.text(l, {a.category_at(i) - w / 2, label_top, w, label_h * 3});
            }
        }
        if (const ChartTitle* t = axis_title(across)) {
            ChartLabel l = title_label(*t, canvas);
            const double h = canvas.measure(l).height;
            if (label_h == 0) label_h = canvas.size_of(across->text) * 1.2;
            canvas.text(l, {p.left, label_top + label_h + kGap, p.width, h});
        }
    }

    // A second value axis stands on the right, its labels beside it.
    if (const ChartAxis* second = a.secondary_axis; second && !second->deleted && !a.horizontal) {
        // The copy carries the second axis's scale, format and direction, so value_at places these
        // ticks exactly where the plots on that axis are scaled.
        const ChartAxes other = a.on_secondary();
        line(cr, p.right(), p.top, p.right(), p.bottom());
        canvas.stroke(second->format, kAxisGray);
        const double tick = second->major_tick_mark == "none" ? 0 : kTick;
        for (double t : other.value.ticks()) {
            const double y = other.value_at(t);
            if (tick > 0) {
                line(cr, p.right(), y, p.right() + tick, y);
                canvas.stroke(second->format, kAxisGray);
            }
            if (!labelled(second)) continue;
            const double h = canvas.size_of(second->text) * 2;
            // The box starts just right of the tick and the text is left-aligned, mirroring the
            // labels of the first axis.
            canvas.text({format_number(t, other.value_format), second->text, "l", "ctr"},
                        {p.right() + tick + kGap, y - h / 2, p.width, h});
        }
    }
    cairo_new_path(cr);
}

}  // namespace powerpoint::paint
