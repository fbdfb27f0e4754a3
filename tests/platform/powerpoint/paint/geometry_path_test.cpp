// Preset and custom geometry: the outlines the corpus uses, with their
// adjust values, in the shape's frame.
#include <gtest/gtest.h>

#include <utility>

#include "powerpoint/paint/geometry_path.h"

using namespace powerpoint::paint;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Keeps only the end point of each segment. Close carries no point of its own and is dropped, so
// tests check it separately, and the control points of curves do not appear.
Points points_of(const GeometryPath& p) {
    Points out;
    for (const auto& s : p.segments)
        if (s.op != PathSegment::Op::Close) out.push_back({s.x, s.y});
    return out;
}

// The frame is 200 by 100, so the shorter side is 100, and adjust values count in 100000ths. For
// the second rightArrow, adj1 of 20000 gives a shaft 20 high, from y 40 to 60, and adj2 of 100000
// gives a head 100 long, starting at x 100.
TEST(PresetGeometry, PolygonsFollowTheirAdjustValues) {
    const struct {
        const char* preset;
        AdjustValues adjust;
        Points expected;
    } cases[] = {
        {"rect", {}, {{0, 0}, {200, 0}, {200, 100}, {0, 100}}},
        {"triangle", {}, {{100, 0}, {200, 100}, {0, 100}}},
        {"triangle", {{"adj", 0}}, {{0, 0}, {200, 100}, {0, 100}}},
        // Head length is adj2 of the shorter side, shaft adj1 of the height.
        {"rightArrow", {}, {{0, 25}, {150, 25}, {150, 0}, {200, 50}, {150, 100}, {150, 75}, {0, 75}}},
        {"rightArrow",
         {{"adj1", 20000}, {"adj2", 100000}},
         {{0, 40}, {100, 40}, {100, 0}, {200, 50}, {100, 100}, {100, 60}, {0, 60}}},
        {"leftArrow", {}, {{200, 25}, {50, 25}, {50, 0}, {0, 50}, {50, 100}, {50, 75}, {200, 75}}},
        {"chevron", {}, {{0, 0}, {150, 0}, {200, 50}, {150, 100}, {0, 100}, {50, 50}}},
        {"chevron", {{"adj", 900000}}, {{0, 0}, {0, 0}, {200, 50}, {0, 100}, {0, 100}, {200, 50}}},  // pinned to w/ss
        {"homePlate", {{"adj", 20000}}, {{0, 0}, {180, 0}, {200, 50}, {180, 100}, {0, 100}}},
        {"parallelogram", {}, {{25, 0}, {200, 0}, {175, 100}, {0, 100}}},
        {"diamond", {}, {{100, 0}, {200, 50}, {100, 100}, {0, 50}}},
        {"hexagon", {}, {{0, 50}, {25, 0}, {175, 0}, {200, 50}, {175, 100}, {25, 100}}},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the test fails if the call leaves it
        // untouched.
        bool known = false;
        auto paths = preset_geometry(c.preset, 200, 100, c.adjust, &known);
        EXPECT_TRUE(known) << c.preset;
        ASSERT_EQ(paths.size(), 1u) << c.preset;
        EXPECT_TRUE(paths[0].fill && paths[0].stroke);
        EXPECT_EQ(points_of(paths[0]), c.expected) << c.preset;
        EXPECT_EQ(paths[0].segments.back().op, PathSegment::Op::Close) << c.preset;
    }
}

TEST(PresetGeometry, LinesAreOpenTwoPointPaths) {
    for (const char* preset : {"line", "straightConnector1"}) {
        // Height 0 is a valid frame here and gives a flat line.
        auto paths = preset_geometry(preset, 36, 0);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_FALSE(paths[0].fill);
        EXPECT_TRUE(paths[0].stroke);
        EXPECT_EQ(points_of(paths[0]), (Points{{0, 0}, {36, 0}}));
        // Two segments means the move and the line, with no Close after them.
        EXPECT_EQ(paths[0].segments.size(), 2u);
        EXPECT_TRUE(is_line_preset(preset));
    }
    // The bend lies at adj1 of the width: 25000 of 100000 times 100 is x 25.
    auto bent = preset_geometry("bentConnector3", 100, 40, {{"adj1", 25000}});
    EXPECT_EQ(points_of(bent[0]), (Points{{0, 0}, {25, 0}, {25, 40}, {100, 40}}));
    EXPECT_FALSE(is_line_preset("rect"));
}

TEST(PresetGeometry, CurvedOutlinesStayInTheirFrame) {
    for (const char* preset : {"ellipse", "roundRect", "flowChartTerminator", "can", "donut", "star5"}) {
        auto paths = preset_geometry(preset, 200, 100);
        for (const auto& p : paths)
            for (const auto& s : p.segments) {
                // The small margin allows for rounding in the curve arithmetic.
                EXPECT_GE(s.x, -1e-9) << preset;
                EXPECT_LE(s.x, 200 + 1e-9) << preset;
                EXPECT_GE(s.y, -1e-9) << preset;
                EXPECT_LE(s.y, 100 + 1e-9) << preset;
            }
    }
    // roundRect's corner radius is adj of the shorter side: the top edge starts at r.
    auto rr = preset_geometry("roundRect", 200, 100, {{"adj", 20000}});
    // The radius is 20000 / 100000 * 100 = 20, so the top edge runs from x 20 to 200 - 20 = 180.
    EXPECT_EQ(points_of(rr[0])[0], (std::pair<double, double>{20, 0}));
    EXPECT_EQ(points_of(rr[0])[1], (std::pair<double, double>{180, 0}));
}

TEST(PresetGeometry, AnUnknownPresetDrawsItsFrame) {
    // Starts true, so the call has to clear it.
    bool known = true;
    auto paths = preset_geometry("cloudCallout", 10, 20, {}, &known);
    EXPECT_FALSE(known);
    EXPECT_EQ(points_of(paths[0]), (Points{{0, 0}, {10, 0}, {10, 20}, {0, 20}}));
}

TEST(CustomGeometry, PathsScaleFromTheirOwnSpace) {
    CustomPath tri;
    // The path's space of 1000 by 1000 is stretched to 200 by 100, so x is multiplied by 0.2 and y
    // by 0.1: the tip at (500, 0) lands on (100, 0).
    tri.w = 1000, tri.h = 1000;
    tri.commands = {{CustomPath::Command::Op::Move, {0, 1000}},
                    {CustomPath::Command::Op::Line, {500, 0}},
                    {CustomPath::Command::Op::Line, {1000, 1000}},
                    {CustomPath::Command::Op::Close, {}}};
    // Sets no w or h, and its coordinates come out unscaled.
    CustomPath open;
    open.fill = false;
    open.commands = {{CustomPath::Command::Op::Move, {0, 0}},
                     {CustomPath::Command::Op::Quad, {50, 0, 50, 50}},
                     // A quarter arc of radius 10 from the top of its circle, clockwise.
                     {CustomPath::Command::Op::Arc, {10, 10, 270 * 60000.0, 90 * 60000.0}}};
    auto paths = custom_geometry({tri, open}, 200, 100);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(points_of(paths[0]), (Points{{0, 100}, {100, 0}, {200, 100}}));
    EXPECT_FALSE(paths[1].fill);
    // The move, the quadratic curve as one cubic, and the quarter arc as one segment.
    ASSERT_EQ(paths[1].segments.size(), 3u);
    EXPECT_EQ(paths[1].segments[1].op, PathSegment::Op::Cubic);
    EXPECT_NEAR(paths[1].segments[1].x1, 100.0 / 3, 1e-9);  // 2/3 of the way to the control point (0 -> 50)
    // The arc starts at the current point (50, 50), the top of a circle of radius 10, so the
    // centre is (50, 60). A quarter turn clockwise ends at its right, (60, 60). Angles are in
    // 60000ths of a degree.
    EXPECT_NEAR(paths[1].segments[2].x, 60, 1e-9);
    EXPECT_NEAR(paths[1].segments[2].y, 60, 1e-9);
}

}  // namespace
