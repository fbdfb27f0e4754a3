// Preset shapes after the DrawingML preset shape definitions (ECMA-376-1,
// 20.1.9, and its presetShapeDefinitions.xml): adjust values are in
// 100000ths of the shorter side (ss) or of the width/height as each preset
// defines, with the same defaults and pins.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <unordered_map>

#include "powerpoint/paint/geometry_path.h"

namespace powerpoint::paint {

namespace {

constexpr double kPi = std::numbers::pi;
// A quarter ellipse as a cubic: the usual 4/3 (sqrt 2 - 1) control distance.
constexpr double kKappa = 0.5522847498;

// Collects the segments of one path and keeps the current point, which arc needs to find its
// centre. Calls chain, and done hands the segments over.
class Builder {
public:
    Builder& move(double x, double y) { return add({PathSegment::Op::Move, x, y}); }
    Builder& line(double x, double y) { return add({PathSegment::Op::Line, x, y}); }
    Builder& cubic(double x1, double y1, double x2, double y2, double x, double y) {
        PathSegment s{PathSegment::Op::Cubic, x, y, x1, y1, x2, y2};
        return add(s);
    }
    Builder& close() { return add({PathSegment::Op::Close}); }
    // An elliptic arc from the current point (on the ellipse of radii wr, hr at
    // angle start) sweeping by `sweep` radians, clockwise for positive sweeps in
    // y-down space, as a:arcTo draws it.
    Builder& arc(double wr, double hr, double start, double sweep) {
        // The centre is worked back from the current point, so the pen must already be at the
        // start of the arc; no line is drawn to get there.
        double cx = cur_x_ - wr * std::cos(start), cy = cur_y_ - hr * std::sin(start);
        // One cubic covers at most a quarter turn. A half turn gives ceil(2 - 1e-9) = 2 pieces;
        // the small slack keeps rounding from adding a third. A zero sweep still gets one piece.
        int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
        double step = sweep / n;
        // The control distance for a piece of this angle; for a quarter turn it equals kKappa. It
        // takes the sign of the sweep, so negative arcs bend the right way without a case of their
        // own.
        double k = 4.0 / 3.0 * std::tan(step / 4);
        double a = start;
        for (int i = 0; i < n; ++i) {
            double b = a + step;
            double x0 = std::cos(a), y0 = std::sin(a), x3 = std::cos(b), y3 = std::sin(b);
            cubic(cx + wr * (x0 - k * y0), cy + hr * (y0 + k * x0), cx + wr * (x3 + k * y3), cy + hr * (y3 - k * x3),
                  cx + wr * x3, cy + hr * y3);
            a = b;
        }
        return *this;
    }
    // Starts at the right and runs through bottom, left and top, which is clockwise with y down.
    // donut relies on this direction.
    Builder& ellipse(double l, double t, double r, double b) {
        double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
        move(r, cy);
        cubic(r, cy + ry * kKappa, cx + rx * kKappa, b, cx, b);
        cubic(cx - rx * kKappa, b, l, cy + ry * kKappa, l, cy);
        cubic(l, cy - ry * kKappa, cx - rx * kKappa, t, cx, t);
        cubic(cx + rx * kKappa, t, r, cy - ry * kKappa, r, cy);
        return close();
    }
    Builder& polygon(std::initializer_list<std::pair<double, double>> pts) {
        bool first = true;
        for (auto [x, y] : pts) {
            if (first)
                move(x, y);
            else
                line(x, y);
            first = false;
        }
        return close();
    }
    double x() const { return cur_x_; }
    double y() const { return cur_y_; }
    GeometryPath done(bool fill = true, bool stroke = true) {
        GeometryPath p{std::move(segments_), fill, stroke};
        segments_.clear();
        return p;
    }

private:
    Builder& add(PathSegment s) {
        segments_.push_back(s);
        if (s.op != PathSegment::Op::Close) cur_x_ = s.x, cur_y_ = s.y;
        return *this;
    }
    std::vector<PathSegment> segments_;
    double cur_x_ = 0, cur_y_ = 0;
};

// The size of the shape and its adjust values. adjust is a reference, so a Frame must not outlive
// the map it was made from.
struct Frame {
    double w, h;
    const AdjustValues& adjust;
    double ss() const { return std::min(w, h); }
    // The adjust value `name` (default `dflt`), pinned to [lo, hi].
    double adj(const char* name, double dflt, double lo = -1e12, double hi = 1e12) const {
        auto it = adjust.find(name);
        double v = it == adjust.end() ? dflt : static_cast<double>(it->second);
        return std::clamp(v, lo, hi);
    }
};

using Preset = std::function<std::vector<GeometryPath>(const Frame&)>;

std::vector<GeometryPath> one(GeometryPath p) { return {std::move(p)}; }

std::vector<GeometryPath> rect(const Frame& f) {
    return one(Builder().polygon({{0, 0}, {f.w, 0}, {f.w, f.h}, {0, f.h}}).done());
}

std::vector<GeometryPath> round_rect(const Frame& f) {
    // The limit of 50000 is half the shorter side, where two corners meet. A 200 by 100 shape gets
    // r = 100 * 16667 / 100000 = 16.7 by default.
    double r = f.ss() * f.adj("adj", 16667, 0, 50000) / 100000;
    Builder b;
    // Clockwise from the top left, each line ending exactly where the next arc starts, as arc
    // requires.
    b.move(r, 0).line(f.w - r, 0).arc(r, r, -kPi / 2, kPi / 2).line(f.w, f.h - r).arc(r, r, 0, kPi / 2);
    b.line(r, f.h).arc(r, r, kPi / 2, kPi / 2).line(0, r).arc(r, r, kPi, kPi / 2).close();
    return one(b.done());
}

std::vector<GeometryPath> ellipse(const Frame& f) { return one(Builder().ellipse(0, 0, f.w, f.h).done()); }

std::vector<GeometryPath> triangle(const Frame& f) {
    double x = f.w * f.adj("adj", 50000, 0, 100000) / 100000;
    return one(Builder().polygon({{x, 0}, {f.w, f.h}, {0, f.h}}).done());
}

// Builds the seven corners in (u, v), with u along the shaft and v across it, then maps them for
// the direction: 0 right, 1 down, 2 left, anything else up.
std::vector<GeometryPath> arrow(const Frame& f, int direction) {
    // Laid out as a right arrow along the long axis, then turned.
    bool horizontal = direction == 0 || direction == 2;
    double len = horizontal ? f.w : f.h, thick = horizontal ? f.h : f.w;
    double ss = f.ss();
    double a1 = f.adj("adj1", 50000, 0, 100000);
    // The limit lets the head grow to the full length and no further, so that len - head does not
    // go below zero.
    double a2 = f.adj("adj2", 50000, 0, 100000 * len / ss);
    // For a right arrow of 200 by 100 with the defaults, head = 50 and half = 100 * 50000 / 200000
    // = 25: the shaft spans 25 to 75 and the head starts at 150.
    double head = ss * a2 / 100000, half = thick * a1 / 200000, c = thick / 2;
    std::vector<std::pair<double, double>> pts{{0, c - half},       {len - head, c - half}, {len - head, 0}, {len, c},
                                               {len - head, thick}, {len - head, c + half}, {0, c + half}};
    Builder b;
    bool first = true;
    for (auto [u, v] : pts) {
        double x = 0, y = 0;
        switch (direction) {
            case 0:
                x = u, y = v;
                break;  // right
            case 2:
                x = f.w - u, y = v;
                break;  // left
            case 1:
                x = v, y = u;
                break;  // down
            default:
                x = v, y = f.h - u;
                break;  // up
        }
        if (first)
            b.move(x, y);
        else
            b.line(x, y);
        first = false;
    }
    return one(b.close().done());
}

std::vector<GeometryPath> chevron(const Frame& f) {
    // The depth of the point is measured on the shorter side, and the limit works out to x = f.w.
    // By default a 200 by 100 shape gets 50.
    double x = f.ss() * f.adj("adj", 50000, 0, 100000 * f.w / f.ss()) / 100000;
    return one(
        Builder().polygon({{0, 0}, {f.w - x, 0}, {f.w, f.h / 2}, {f.w - x, f.h}, {0, f.h}, {x, f.h / 2}}).done());
}

std::vector<GeometryPath> home_plate(const Frame& f) {
    double x = f.ss() * f.adj("adj", 50000, 0, 100000 * f.w / f.ss()) / 100000;
    return one(Builder().polygon({{0, 0}, {f.w - x, 0}, {f.w, f.h / 2}, {f.w - x, f.h}, {0, f.h}}).done());
}

std::vector<GeometryPath> parallelogram(const Frame& f) {
    // x is the slant. At its limit, the whole width, the top and bottom edges shrink to points and
    // only a diagonal is left.
    double x = f.ss() * f.adj("adj", 25000, 0, 100000 * f.w / f.ss()) / 100000;
    return one(Builder().polygon({{x, 0}, {f.w, 0}, {f.w - x, f.h}, {0, f.h}}).done());
}

std::vector<GeometryPath> trapezoid(const Frame& f) {
    double x = f.ss() * f.adj("adj", 25000, 0, 50000 * f.w / f.ss()) / 100000;
    return one(Builder().polygon({{0, f.h}, {x, 0}, {f.w - x, 0}, {f.w, f.h}}).done());
}

std::vector<GeometryPath> hexagon(const Frame& f) {
    // Limited to half the width, where the flat top and bottom vanish and a diamond is left.
    double x = f.ss() * f.adj("adj", 25000, 0, 50000 * f.w / f.ss()) / 100000;
    return one(
        Builder().polygon({{0, f.h / 2}, {x, 0}, {f.w - x, 0}, {f.w, f.h / 2}, {f.w - x, f.h}, {x, f.h}}).done());
}

std::vector<GeometryPath> octagon(const Frame& f) {
    // The default makes a square's octagon regular: at 100 by 100 the cut is 29.289, leaving
    // straight sides of 41.42, as long as the slanted ones at 29.289 * sqrt 2.
    double x = f.ss() * f.adj("adj", 29289, 0, 50000) / 100000;
    return one(
        Builder()
            .polygon({{0, x}, {x, 0}, {f.w - x, 0}, {f.w, x}, {f.w, f.h - x}, {f.w - x, f.h}, {x, f.h}, {0, f.h - x}})
            .done());
}

std::vector<GeometryPath> plus(const Frame& f) {
    double x = f.ss() * f.adj("adj", 25000, 0, 50000) / 100000;
    return one(Builder()
                   .polygon({{0, x},
                             {x, x},
                             {x, 0},
                             {f.w - x, 0},
                             {f.w - x, x},
                             {f.w, x},
                             {f.w, f.h - x},
                             {f.w - x, f.h - x},
                             {f.w - x, f.h},
                             {x, f.h},
                             {x, f.h - x},
                             {0, f.h - x}})
                   .done());
}

std::vector<GeometryPath> regular(const Frame& f, int points, double inner) {
    // Stars (inner > 0) and regular polygons, apex up, stretched to the frame.
    Builder b;
    // A star has two corners per point, outer and inner in turn, so star5 walks 10 corners 36
    // degrees apart and a pentagon 5 corners 72 degrees apart.
    int n = inner > 0 ? points * 2 : points;
    for (int i = 0; i < n; ++i) {
        double r = (inner > 0 && i % 2) ? inner : 1.0;
        double a = -kPi / 2 + i * 2 * kPi / n;
        double x = f.w / 2 * (1 + r * std::cos(a)), y = f.h / 2 * (1 + r * std::sin(a));
        if (i == 0)
            b.move(x, y);
        else
            b.line(x, y);
    }
    return one(b.close().done());
}

std::vector<GeometryPath> terminator(const Frame& f) {
    // On a 200 by 100 shape r = 50 gives half circles. On 60 by 100 r is 30 against a vertical
    // radius of 50, so the ends are half ellipses and the straight edges have no length.
    double r = std::min(f.w / 2, f.h / 2);
    Builder b;
    b.move(r, 0).line(f.w - r, 0).arc(r, f.h / 2, -kPi / 2, kPi).line(r, f.h).arc(r, f.h / 2, kPi / 2, kPi).close();
    return one(b.done());
}

std::vector<GeometryPath> straight(const Frame& f) {
    return one(Builder().move(0, 0).line(f.w, f.h).done(false, true));
}

std::vector<GeometryPath> bent(const Frame& f, int kind) {
    Builder b;
    if (kind == 2) {
        b.move(0, 0).line(f.w, 0).line(f.w, f.h);
    } else {
        // Where the middle segment stands. adj1 has no narrow limits: -20000 on a width of 200
        // puts it at -40, left of the frame.
        double x = f.w * f.adj("adj1", 50000) / 100000;
        b.move(0, 0).line(x, 0).line(x, f.h).line(f.w, f.h);
    }
    return one(b.done(false, true));
}

std::vector<GeometryPath> curved(const Frame& f) {
    double x = f.w * f.adj("adj1", 50000) / 100000;
    Builder b;
    // The two cubics meet at (x, h / 2). The control points on either side of it lie straight
    // above and below, so the curve passes through vertically without a kink.
    b.move(0, 0).cubic(x / 2, 0, x, f.h / 4, x, f.h / 2).cubic(x, 3 * f.h / 4, (x + f.w) / 2, f.h, f.w, f.h);
    return one(b.done(false, true));
}

std::vector<GeometryPath> arc(const Frame& f) {
    // Angles come in 60000ths of a degree, clockwise from the right: the default start of 16200000
    // is 270 degrees, the top.
    double a1 = f.adj("adj1", 16200000) / 60000.0 * kPi / 180, a2 = f.adj("adj2", 0) / 60000.0 * kPi / 180;
    double sweep = a2 - a1;
    // The arc runs clockwise from a1 to a2, so a full turn is added when a2 is not ahead. The
    // defaults give 0 - 270 + 360 = 90 degrees; equal angles draw the whole ellipse.
    if (sweep <= 0) sweep += 2 * kPi;
    double wr = f.w / 2, hr = f.h / 2;
    Builder b;
    b.move(wr + wr * std::cos(a1), hr + hr * std::sin(a1)).arc(wr, hr, a1, sweep);
    return one(b.done(false, true));
}

std::vector<GeometryPath> donut(const Frame& f) {
    double d = f.ss() * f.adj("adj", 25000, 0, 50000) / 100000;
    Builder b;
    b.ellipse(0, 0, f.w, f.h);
    // The hole runs the other way so a non-zero fill leaves it empty.
    double cx = f.w / 2, cy = f.h / 2, rx = f.w / 2 - d, ry = f.h / 2 - d;
    b.move(cx + rx, cy).arc(rx, ry, 0, -2 * kPi).close();
    return one(b.done());
}

std::vector<GeometryPath> can(const Frame& f) {
    double e = f.ss() * f.adj("adj", 25000, 0, 50000 * f.h / f.ss()) / 100000;  // ellipse height
    double ry = e / 2, rx = f.w / 2;
    Builder body;
    // The negative sweep follows the lower half of the lid from left to right, so the body starts
    // where the lid ends; the bottom arc then runs back from right to left.
    body.move(0, ry).arc(rx, ry, kPi, -kPi).line(f.w, f.h - ry).arc(rx, ry, 0, kPi).close();
    Builder top;
    top.ellipse(0, 0, f.w, e);
    return {body.done(), top.done()};
}

std::vector<GeometryPath> cube(const Frame& f) {
    // The depth of the box: the front face gives up d at the top and right, and the other two
    // faces fill that strip. They are separate paths, so the shared edges are outlined too.
    double d = f.ss() * f.adj("adj", 25000, 0, 100000) / 100000;
    Builder front, top, side;
    front.polygon({{0, d}, {f.w - d, d}, {f.w - d, f.h}, {0, f.h}});
    top.polygon({{0, d}, {d, 0}, {f.w, 0}, {f.w - d, d}});
    side.polygon({{f.w - d, d}, {f.w, 0}, {f.w, f.h - d}, {f.w - d, f.h}});
    return {front.done(), top.done(), side.done()};
}

std::vector<GeometryPath> wedge_rect_callout(const Frame& f) {
    // The tip is offset from the centre in shares of the width and height. By default at 240 by 80
    // it is (120 - 50, 40 + 50) = (70, 90), 10 below the shape.
    double px = f.w / 2 + f.w * f.adj("adj1", -20833) / 100000, py = f.h / 2 + f.h * f.adj("adj2", 62500) / 100000;
    // The pointer leaves the bottom edge between 1/6 and 1/3 of the width.
    return one(
        Builder().polygon({{0, 0}, {f.w, 0}, {f.w, f.h}, {f.w / 3, f.h}, {px, py}, {f.w / 6, f.h}, {0, f.h}}).done());
}

const std::unordered_map<std::string, Preset>& presets() {
    // Built on the first call and then shared. The presets here that turn fill off are ones that
    // is_line_preset accepts; keep the two in step.
    static const std::unordered_map<std::string, Preset> table{
        {"rect", rect},
        {"flowChartProcess", rect},
        {"roundRect", round_rect},
        {"flowChartAlternateProcess", round_rect},
        {"ellipse", ellipse},
        {"flowChartConnector", ellipse},
        {"triangle", triangle},
        {"rtTriangle",
         [](const Frame& f) {
             return one(Builder().polygon({{0, 0}, {f.w, f.h}, {0, f.h}}).done());
         }},
        {"diamond",
         [](const Frame& f) {
             return one(Builder().polygon({{f.w / 2, 0}, {f.w, f.h / 2}, {f.w / 2, f.h}, {0, f.h / 2}}).done());
         }},
        {"flowChartDecision",
         [](const Frame& f) {
             return one(Builder().polygon({{f.w / 2, 0}, {f.w, f.h / 2}, {f.w / 2, f.h}, {0, f.h / 2}}).done());
         }},
        {"rightArrow", [](const Frame& f) { return arrow(f, 0); }},
        {"downArrow", [](const Frame& f) { return arrow(f, 1); }},
        {"leftArrow", [](const Frame& f) { return arrow(f, 2); }},
        {"upArrow", [](const Frame& f) { return arrow(f, 3); }},
        {"chevron", chevron},
        {"homePlate", home_plate},
        {"parallelogram", parallelogram},
        {"flowChartInputOutput",
         [](const Frame& f) {
             return one(Builder().polygon({{f.w / 5, 0}, {f.w, 0}, {f.w * 4 / 5, f.h}, {0, f.h}}).done());
         }},
        {"trapezoid", trapezoid},
        {"hexagon", hexagon},
        {"octagon", octagon},
        {"plus", plus},
        {"pentagon", [](const Frame& f) { return regular(f, 5, 0); }},
        {"star4", [](const Frame& f) { return regular(f, 4, f.adj("adj", 12500) / 50000); }},
        {"star5", [](const Frame& f) { return regular(f, 5, f.adj("adj", 19098) / 50000); }},
        {"star6", [](const Frame& f) { return regular(f, 6, f.adj("adj", 28868) / 50000); }},
        {"flowChartTerminator", terminator},
        {"donut", donut},
        {"can", can},
        {"cube", cube},
        {"wedgeRectCallout", wedge_rect_callout},
        {"line", straight},
        {"straightConnector1", straight},
        {"bentConnector2", [](const Frame& f) { return bent(f, 2); }},
        {"bentConnector3", [](const Frame& f) { return bent(f, 3); }},
        {"curvedConnector3", curved},
        {"arc", arc},
    };
    return table;
}

}  // namespace

bool is_line_preset(const std::string& preset) {
    return preset == "line" || preset == "straightConnector1" || preset.rfind("bentConnector", 0) == 0 ||
           preset.rfind("curvedConnector", 0) == 0 || preset == "arc";
}

std::vector<GeometryPath> preset_geometry(const std::string& preset, double w, double h, const AdjustValues& adjust,
                                          bool* known) {
    Frame f{w, h, adjust};
    auto it = presets().find(preset.empty() ? std::string("rect") : preset);
    // An empty name counts as rect and as known. An unknown one is drawn as a rectangle with
    // *known set to false, so the caller gets an outline either way.
    if (known) *known = it != presets().end();
    if (it == presets().end()) return rect(f);
    return it->second(f);
}

std::vector<GeometryPath> custom_geometry(const std::vector<CustomPath>& paths, double w, double h) {
    std::vector<GeometryPath> out;
    for (const CustomPath& p : paths) {
        // Coordinates are in the path's own box: a path width of 21600 in a shape 108 wide gives
        // sx = 0.005. Without a positive size the coordinates are used unscaled.
        double sx = p.w > 0 ? w / p.w : 1.0, sy = p.h > 0 ? h / p.h : 1.0;
        Builder b;
        for (const auto& c : p.commands) {
            const auto& v = c.values;
            // Reads the pair starting at index i; coordinates missing from the command become 0
            // instead of being read past the end.
            auto pt = [&](size_t i, double& x, double& y) {
                x = i < v.size() ? v[i] * sx : 0;
                y = i + 1 < v.size() ? v[i + 1] * sy : 0;
            };
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            switch (c.op) {
                case CustomPath::Command::Op::Move:
                    pt(0, x0, y0);
                    b.move(x0, y0);
                    break;
                case CustomPath::Command::Op::Line:
                    pt(0, x0, y0);
                    b.line(x0, y0);
                    break;
                case CustomPath::Command::Op::Cubic:
                    pt(0, x0, y0), pt(2, x1, y1), pt(4, x2, y2);
                    b.cubic(x0, y0, x1, y1, x2, y2);
                    break;
                case CustomPath::Command::Op::Quad: {
                    // A quadratic as the cubic with the same curve (control points at 2/3).
                    pt(0, x1, y1), pt(2, x2, y2);
                    double cx = b.x(), cy = b.y();
                    // From (0, 0) with the control point (30, 60) to (60, 0), the cubic's control
                    // points are (20, 40) and (40, 40).
                    b.cubic(cx + 2.0 / 3 * (x1 - cx), cy + 2.0 / 3 * (y1 - cy), x2 + 2.0 / 3 * (x1 - x2),
                            y2 + 2.0 / 3 * (y1 - y2), x2, y2);
                    break;
                }
                case CustomPath::Command::Op::Arc: {
                    if (v.size() < 4) break;
                    // The values are the two radii, the start angle and the sweep, with angles in
                    // 60000ths of a degree: 5400000 is 90 degrees.
                    double st = v[2] / 60000.0 * kPi / 180, sw = v[3] / 60000.0 * kPi / 180;
                    b.arc(v[0] * sx, v[1] * sy, st, sw);
                    break;
                }
                case CustomPath::Command::Op::Close:
                    b.close();
                    break;
            }
        }
        out.push_back(b.done(p.fill, p.stroke));
    }
    return out;
}

}  // namespace powerpoint::paint
