// Fixed rectangles and the slide-to-page mappings of both orientations.
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

// Checks the geometry between slides and PDF pages: union and overlap of fixed-point rectangles,
// mapping of points and rectangles in both directions, offsets, and the recognition of lines that
// run along the slide's diagonal. Page values are 16.16 fixed numbers with y growing upwards,
// slide values are floats with y growing downwards. A SlidePageMapping carries orientation, scale
// and the slide's box on the page into the calls. Tests that build paths do so inside
// FolioErrorFrame, whose zero answer means that the library raised no error.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }
// Takes left, top, right, bottom. On the page top is the larger number, so a normal rectangle has
// top > bottom.
FixedRect R(double l, double t, double r, double b) { return {X(l), X(t), X(r), X(b)}; }
bool operator==(const FixedRect& a, const FixedRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SlidePageMapTest : public LoadedPdfTest {};

TEST_F(SlidePageMapTest, UnionKeepsOrTakesWhatIsNotEmpty) {
    FixedRect empty;
    MakeEmptyFixedRect(&empty);
    struct Case {
        FixedRect r, o, want;
    } cases[] = {
        {empty, R(10, 20, 30, 5), R(10, 20, 30, 5)},
        {R(0, 10, 10, 0), R(5, 20, 20, 5), R(0, 20, 20, 0)},
        {R(-5, 10, 10, -3), empty, R(-5, 10, 10, -3)},  // an empty second leaves the first
        {empty, empty, empty},
    };
    for (const Case& c : cases) {
        FixedRect r = c.r;
        // Widens the first rectangle in place, hence the copy. In the second case left and bottom
        // take the smaller value, top and right the larger: (0, 10, 10, 0) with (5, 20, 20, 5)
        // gives (0, 20, 20, 0).
        UnionFixedRect(&r, &c.o);
        EXPECT_TRUE(r == c.want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// The shared area is compared with the smaller rectangle: a 10 x 10 square inside a 100 x 100 one
// overlaps by 100 percent, not 1. The limit is inclusive, so a half-covered square passes at 50
// and fails at 51. At 0 percent a shared edge is enough, but rectangles apart from each other
// still fail.
TEST_F(SlidePageMapTest, OverlapIsMeasuredOnTheSmallerRectangle) {
    FixedRect empty;
    MakeEmptyFixedRect(&empty);
    struct Case {
        FixedRect a, b;
        int percent;
        bool want;
    } cases[] = {
        {R(0, 10, 10, 0), R(0, 10, 10, 0), 100, true},
        {R(0, 10, 10, 0), R(10, 10, 20, 0), 1, false},  // a shared edge only
        {R(0, 10, 10, 0), R(10, 10, 20, 0), 0, true},
        {R(40, 60, 50, 50), R(0, 100, 100, 0), 50, true},
        {R(0, 10, 10, 0), R(5, 10, 15, 0), 50, true},
        {R(0, 10, 10, 0), R(5, 10, 15, 0), 51, false},
        {R(0, 10, 10, 0), R(20, 30, 30, 20), 0, false},
        {empty, R(0, 10, 10, 0), 50, false},  // no overflow on the empty marker
    };
    for (const Case& c : cases) EXPECT_EQ(FixedRectsOverlapByPercent(&c.a, &c.b, c.percent), c.want) << c.percent;
}

// Orientation 2 is upright: x = left + scale * slide x, y = top - scale * slide y, so (100, 200)
// at 0.5 in the box (36, 576, 396, 306) gives (86, 476). Orientation 1 is turned: x = left + scale
// * slide y, y = bottom + scale * slide x, so (5, 7) at 2 from the corner (10, 10) gives (24, 20).
TEST_F(SlidePageMapTest, PointsMapBothWaysInBothOrientations) {
    struct Case {
        int orientation;
        float scale;
        FixedRect box;
        SlidePoint slide;
        FixedPoint page;
    } cases[] = {
        {2, 1, R(0, 540, 720, 0), {10, 20}, {X(10), X(520)}},
        {2, 0.5f, R(36, 576, 396, 306), {100, 200}, {X(86), X(476)}},
        {1, 1, R(0, 720, 540, 0), {0, 0}, {0, 0}},
        {1, 1, R(0, 720, 540, 0), {720, 0}, {0, X(720)}},
        {1, 2, R(10, 730, 550, 10), {5, 7}, {X(24), X(20)}},
    };
    for (const Case& c : cases) {
        SlidePageMapping m;
        m.slideOrientation = c.orientation;
        m.pageScale = c.scale;
        m.slideBox = c.box;
        FixedPoint page{};
        SlidePointToPagePoint(c.slide, &page, &m);
        EXPECT_EQ(page.x, c.page.x);
        EXPECT_EQ(page.y, c.page.y);
        SlidePoint back{};
        PagePointToSlidePoint(page, &back, &m);
        // The way back ends in floats, so it is compared with a tolerance, while the fixed values
        // above must match exactly.
        EXPECT_NEAR(back.x, c.slide.x, 1e-3);
        EXPECT_NEAR(back.y, c.slide.y, 1e-3);

        // 30 wide and 10 high on the slide. Turned, the sides change places on the page, and the
        // result must still have top above bottom and right beyond left.
        SlideRect r{c.slide.x, c.slide.y, c.slide.x + 30, c.slide.y + 10};
        FixedRect pr{};
        SlideRectToPageRect(&r, &pr, &m);
        EXPECT_GT(pr.top, pr.bottom);
        EXPECT_GT(pr.right, pr.left);
        SlideRect rb{};
        PageRectToSlideRect(&pr, &rb, &m);
        EXPECT_NEAR(rb.left, r.left, 1e-3);
        EXPECT_NEAR(rb.top, r.top, 1e-3);
        EXPECT_NEAR(rb.right, r.right, 1e-3);
        EXPECT_NEAR(rb.bottom, r.bottom, 1e-3);
    }
}

TEST_F(SlidePageMapTest, OffsetMovesBySlidePointsTimesScale) {
    SlidePageMapping m;
    m.pageScale = 2;
    FixedRect in = R(10, 50, 30, 20), out{};
    m.slideOrientation = 2;
    OffsetPageRect(&in, 0, 10, &m, &out);
    // Upright, 10 slide points down at scale 2 lower the page rectangle by 20: top 50 becomes 30,
    // bottom 20 becomes 0.
    EXPECT_TRUE(out == R(10, 30, 30, 0));
    m.slideOrientation = 1;
    OffsetPageRect(&in, 3, 10, &m, &out);
    // Turned, the slide's y runs along the page's x and its x up the page: 10 x 2 = 20 is added to
    // left and right, 3 x 2 = 6 to top and bottom.
    EXPECT_TRUE(out == R(30, 56, 50, 26));
}

TEST_F(SlidePageMapTest, TheEmptyValueMapsWithoutOverflow) {
    FixedRect empty;
    MakeEmptyFixedRect(&empty);
    for (int orientation : {1, 2}) {
        SlidePageMapping m;
        m.slideOrientation = orientation;
        m.slideBox = R(100, 600, 640, 60);
        SlideRect r{};
        PageRectToSlideRect(&empty, &r, &m);
        // Every edge lands far off the slide on the side of the minimum, as
        // the 64-bit difference gives it, never wrapped round to the far side.
        for (float edge : {r.left, r.top, r.right, r.bottom}) {
            // The limits allow for the end of the 16.16 range, 32768, plus the distance of the
            // box's edges from the page origin, at most 640 here.
            EXPECT_LT(std::fabs(edge), 34000.f);
            EXPECT_GT(std::fabs(edge), 32000.f);
        }
        SlidePoint p{};
        PagePointToSlidePoint({FOLIO_FIXED_EMPTY, FOLIO_FIXED_EMPTY}, &p, &m);
        EXPECT_GT(std::fabs(p.x), 32000.f);
        // A slide position beyond the fixed range saturates instead of wrapping.
        SlideRect huge{-1e6f, -1e6f, 1e6f, 1e6f};
        FixedRect out{};
        SlideRectToPageRect(&huge, &out, &m);
        EXPECT_EQ(out.right, FOLIO_FIXED_MAX);
        EXPECT_LT(out.left, X(-32000));
        FixedRect moved{};
        // Both offsets are huge because the page's right edge follows the slide's x when upright
        // and its y when turned.
        OffsetPageRect(&m.slideBox, 1e6f, 1e6f, &m, &moved);
        EXPECT_GT(moved.right, m.slideBox.right);
    }
}

// Each triple is operator, x, y; the operator travels as a double and is cast back. The caller
// must run this inside FolioErrorFrame and release the path.
PDEPath MakePath(std::initializer_list<std::array<double, 3>> segments, int32_t paintOp) {
    PDEPath path = PDEPathCreate();
    for (const auto& s : segments) PDEPathAddSegment(path, int32_t(s[0]), X(s[1]), X(s[2]), 0, 0, 0, 0);
    PDEPathSetPaintOp(path, paintOp);
    return path;
}

// Only a stroked path of exactly one move and one line has endpoints. Another paint operator
// answers -14, another number of segments -13.
TEST_F(SlidePageMapTest, PathEndpointsOfAStrokedLine) {
    struct Case {
        std::vector<std::array<double, 3>> segments;
        int32_t paintOp;
        int result;
    } cases[] = {
        {{{kPDEMoveTo, 10, 500}, {kPDELineTo, 700, 20}}, kPDEStroke, 0},
        {{{kPDEMoveTo, 10, 500}, {kPDELineTo, 700, 20}}, kPDEFill, -14},
        {{{kPDEMoveTo, 10, 500}, {kPDELineTo, 700, 20}, {kPDELineTo, 5, 5}}, kPDEStroke, -13},
        {{{kPDEMoveTo, 10, 500}}, kPDEStroke, -13},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a result that was not assigned cannot pass.
        int result = 1;
        FixedPoint start{1, 1}, end{1, 1};
        ASSERT_EQ(FolioErrorFrame([&] {
                      PDEPath path = PDEPathCreate();
                      for (const auto& s : c.segments)
                          PDEPathAddSegment(path, int32_t(s[0]), X(s[1]), X(s[2]), 0, 0, 0, 0);
                      PDEPathSetPaintOp(path, c.paintOp);
                      result = GetPathEndpoints(path, &start, &end);
                      PDERelease(path);
                  }),
                  0);
        EXPECT_EQ(result, c.result) << c.segments.size() << " segments, paint " << c.paintOp;
        if (c.result == 0) {
            EXPECT_EQ(start.x, X(10));
            EXPECT_EQ(start.y, X(500));
            EXPECT_EQ(end.x, X(700));
            EXPECT_EQ(end.y, X(20));
        }
    }
}

TEST_F(SlidePageMapTest, TheDiagonalMatchesTheSlideRatioWithinTheTolerance) {
    // A 720 x 540 slide; upright from its top-left corner down to the
    // bottom-right, or turned, along the page from bottom-left upwards.
    struct Case {
        const char* name;
        int orientation, version;
        double x0, y0, x1, y1;
        bool diagonal;
    } cases[] = {
        {"upright, points", 2, 11, 0, 540, 720, 0, true},   {"upright, box", 2, 16, 0, 540, 720, 0, true},
        {"1% off, points", 2, 11, 0, 540, 727.2, 0, false}, {"1% off, box", 2, 16, 0, 540, 727.2, 0, true},
        {"5% off, box", 2, 16, 0, 540, 756, 0, false},      {"turned, points", 1, 11, 0, 0, 540, 720, true},
        {"turned, box", 1, 12, 0, 0, 540, 720, true},       {"turned slide read upright", 2, 11, 0, 720, 540, 0, false},
        {"flat line", 2, 11, 0, 100, 720, 100, false},
    };
    for (const Case& c : cases) {
        SlidePageMapping m;
        m.slideOrientation = c.orientation;
        m.pptMajorVersion = c.version;
        m.slideWidth = 720;
        m.slideHeight = 540;
        // Starts as the opposite of the wanted answer, so that the check passes only if the call
        // sets it.
        bool diagonal = !c.diagonal;
        ASSERT_EQ(FolioErrorFrame([&] {
                      PDEPath path = MakePath({{kPDEMoveTo, c.x0, c.y0}, {kPDELineTo, c.x1, c.y1}}, kPDEStroke);
                      diagonal = IsSlideDiagonalPath(path, &m);
                      PDERelease(path);
                  }),
                  0);
        EXPECT_EQ(diagonal, c.diagonal) << c.name;
    }
}

}  // namespace
