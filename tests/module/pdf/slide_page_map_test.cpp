// Fixed rectangles and the slide-to-page mappings of both orientations.
#include "pdf/slide_page_map.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

constexpr Fixed X(double v) { return Fixed(v * 65536.0); }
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
        UnionFixedRect(&r, &c.o);
        EXPECT_TRUE(r == c.want) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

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
    for (const Case& c : cases)
        EXPECT_EQ(FixedRectsOverlapByPercent(&c.a, &c.b, c.percent), c.want) << c.percent;
}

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
        EXPECT_NEAR(back.x, c.slide.x, 1e-3);
        EXPECT_NEAR(back.y, c.slide.y, 1e-3);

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
    EXPECT_TRUE(out == R(10, 30, 30, 0));
    m.slideOrientation = 1;
    OffsetPageRect(&in, 3, 10, &m, &out);
    EXPECT_TRUE(out == R(30, 56, 50, 26));
}

}  // namespace
