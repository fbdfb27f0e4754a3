// Geometry of the drawing layer: lengths in EMU (English Metric Units, 914400
// per inch, 12700 per point) as the package stores them, angles in 60000ths of
// a degree, and the a:xfrm of a shape with the child frame a group maps its
// children from.
#pragma once

#include <cstdint>

namespace powerpoint::model {

using Emu = std::int64_t;

inline constexpr Emu kEmuPerPoint = 12700;
inline constexpr Emu kEmuPerInch = 914400;
inline constexpr int kAngleUnitsPerDegree = 60000;

constexpr double emu_to_points(Emu v) { return static_cast<double>(v) / kEmuPerPoint; }
constexpr Emu points_to_emu(double pt) { return static_cast<Emu>(pt * kEmuPerPoint + (pt < 0 ? -0.5 : 0.5)); }

struct Point {
    Emu x = 0;
    Emu y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    Emu cx = 0;
    Emu cy = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Emu x = 0;
    Emu y = 0;
    Emu cx = 0;
    Emu cy = 0;
    bool operator==(const Rect&) const = default;
};

// A rectangle in points, the unit of the object model (Left/Top/Width/Height).
struct RectPt {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

inline RectPt to_points(const Rect& r) {
    return {emu_to_points(r.x), emu_to_points(r.y), emu_to_points(r.cx), emu_to_points(r.cy)};
}

// a:xfrm / p:xfrm. For a group (a:xfrm of p:grpSpPr) child_offset/child_extent
// give the frame its children's coordinates are expressed in.
struct Transform {
    Rect bounds;
    int rotation = 0;  // 60000ths of a degree, clockwise
    bool flip_h = false;
    bool flip_v = false;
    Point child_offset;
    Size child_extent;
    bool operator==(const Transform&) const = default;
};

// The affine map a group applies to its children: slide = child * scale + offset.
struct GroupMap {
    double scale_x = 1;
    double scale_y = 1;
    double offset_x = 0;
    double offset_y = 0;

    Rect apply(const Rect& r) const {
        return {static_cast<Emu>(r.x * scale_x + offset_x), static_cast<Emu>(r.y * scale_y + offset_y),
                static_cast<Emu>(r.cx * scale_x), static_cast<Emu>(r.cy * scale_y)};
    }
    GroupMap then(const GroupMap& outer) const {
        return {scale_x * outer.scale_x, scale_y * outer.scale_y, offset_x * outer.scale_x + outer.offset_x,
                offset_y * outer.scale_y + outer.offset_y};
    }
    static GroupMap of_group(const Transform& t) {
        GroupMap m;
        m.scale_x = t.child_extent.cx ? static_cast<double>(t.bounds.cx) / t.child_extent.cx : 1.0;
        m.scale_y = t.child_extent.cy ? static_cast<double>(t.bounds.cy) / t.child_extent.cy : 1.0;
        m.offset_x = t.bounds.x - t.child_offset.x * m.scale_x;
        m.offset_y = t.bounds.y - t.child_offset.y * m.scale_y;
        return m;
    }
};

}  // namespace powerpoint::model
