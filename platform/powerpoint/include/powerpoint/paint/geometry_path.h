// The outline of a shape as drawing data: sub-paths of move, line, cubic
// and close segments in the shape's own frame (points, origin at the frame's
// top-left), each marked for filling and stroking as DrawingML's a:path
// fill/stroke attributes say. Preset and custom geometries both come out in
// this form, so the painter and the PNG rendering draw them the same way.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace powerpoint::paint {

struct PathSegment {
    enum class Op { Move, Line, Cubic, Close };
    Op op = Op::Move;
    double x = 0, y = 0;                    // end point
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // control points of a cubic
};

struct GeometryPath {
    std::vector<PathSegment> segments;
    bool fill = true;
    bool stroke = true;
};

// a:avLst guide values by name ("adj", "adj1"...), as written ("val N").
using AdjustValues = std::map<std::string, long>;

// One a:path of a:custGeom, with its own coordinate space (w, h; 0 means the
// shape's size) and the commands in order.
struct CustomPath {
    struct Command {
        enum class Op { Move, Line, Cubic, Quad, Arc, Close };
        Op op = Op::Move;
        std::vector<double> values;  // points as x,y pairs; an arc's wR, hR, stAng, swAng
    };
    double w = 0, h = 0;
    bool fill = true;
    bool stroke = true;
    std::vector<Command> commands;
};

// The sub-paths of preset geometry `preset` in a frame of w by h points.
// An unknown preset draws as its rectangle (and `known`, when given, is false).
std::vector<GeometryPath> preset_geometry(const std::string& preset, double w, double h,
                                          const AdjustValues& adjust = {}, bool* known = nullptr);

// The sub-paths of a custom geometry scaled into a frame of w by h points.
std::vector<GeometryPath> custom_geometry(const std::vector<CustomPath>& paths, double w, double h);

// Presets drawn as open lines (no fill): line, the connectors, arcs.
bool is_line_preset(const std::string& preset);

}  // namespace powerpoint::paint
