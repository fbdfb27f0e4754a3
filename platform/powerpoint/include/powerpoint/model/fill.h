// Fills, lines and the basic effects of a shape's spPr (a:solidFill,
// a:gradFill, a:pattFill, a:blipFill, a:noFill, a:grpFill; a:ln; a:effectLst
// with outerShdw/innerShdw/glow/softEdge/reflection; a:scene3d/a:sp3d).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "powerpoint/model/color.h"
#include "powerpoint/model/geometry.h"

namespace powerpoint::model {

struct GradientStop {
    int position = 0;  // 1000ths of a percent
    Color color;
};

struct Fill {
    enum class Kind { None, Solid, Gradient, Pattern, Picture, Group, Background };
    Kind kind = Kind::None;
    Color color;                      // solid fill, or the foreground of a pattern
    Color back_color;                 // pattern background
    std::vector<GradientStop> stops;  // gradient
    int gradient_angle = 0;           // a:lin ang, 60000ths of a degree
    std::string gradient_path;        // a:path path="circle|rect|shape", empty for linear
    // a:fillToRect of a path gradient: the focus rectangle's insets from the
    // left, top, right and bottom edges, in 1000ths of a percent.
    int focus_left = 0, focus_top = 0, focus_right = 0, focus_bottom = 0;
    std::string pattern;             // a:pattFill prst
    std::string picture_rel;         // a:blip r:embed or r:link
    std::string picture_target;      // package part (or URL when linked)
    std::string picture_svg_target;  // the blip's asvg:svgBlip part, drawn in place of the target
    bool picture_linked = false;
};

struct LineEnd {
    std::string type;   // a:headEnd/a:tailEnd type: none, triangle, stealth, diamond, oval, arrow
    std::string width;  // sm, med, lg
    std::string length;
};

struct Line {
    bool present = false;          // an a:ln was written
    std::optional<Fill> fill;      // no value: inherited from the style reference
    Emu width = 0;                 // a:ln w; 0 is a hairline
    std::string dash = "solid";    // a:prstDash val
    std::string compound = "sng";  // a:ln cmpd
    std::string cap;               // a:ln cap
    std::string alignment;         // a:ln algn: ctr, in
    LineEnd head;
    LineEnd tail;
};

struct Shadow {
    bool present = false;
    bool inner = false;   // innerShdw rather than outerShdw
    bool preset = false;  // prstShdw
    Emu blur = 0;
    Emu distance = 0;
    int direction = 0;  // 60000ths of a degree
    int scale_x = 100000;
    int scale_y = 100000;
    Color color;
};

struct Effects {
    Shadow shadow;
    bool glow = false;
    Emu glow_radius = 0;
    Color glow_color;
    bool soft_edge = false;
    Emu soft_edge_radius = 0;
    bool reflection = false;
    bool three_d = false;  // a:sp3d or a:scene3d with a non-default camera
};

// p:style: the theme references a shape takes its line, fill, effect and font from.
struct StyleRef {
    int index = 0;
    Color color;
    bool present = false;
};

struct ShapeStyle {
    StyleRef line;
    StyleRef fill;
    StyleRef effect;
    StyleRef font;  // index holds 0 for none, 1 for minor, 2 for major
};

}  // namespace powerpoint::model
