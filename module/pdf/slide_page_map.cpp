/*
 * Converts rectangles and points between slide floats and 16.16 page coordinates, and builds
 * rectangle unions, overlap tests and a test for the slide's diagonal line on top of that. The
 * conversions read a SlidePageMapping, which CurrentSlidePageMapping copies from the conversion
 * object. Orientation 2 only flips y, while any other value also swaps the axes. Differences are
 * taken in 64 bits before they become floats, and sums are clamped on the way back to Fixed.
 * Scaling divides towards the slide and multiplies towards the page, so pageScale must not be
 * zero.
 */
#include "pdf/slide_page_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/scribex.h"

namespace {

// Differences in 64 bits: the empty value 0x80000000 must not overflow.
float F(int64_t fixedDifference) { return float(double(fixedDifference) / 65536.0); }
Fixed ToFixed(float x) { return FloatToFixed(x); }
int64_t Diff(Fixed a, Fixed b) { return int64_t(a) - int64_t(b); }
// Clamps to the Fixed range, so a coordinate far off the page sticks at the limit instead of
// wrapping to the opposite side.
Fixed Sat(int64_t v) { return Fixed(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// IsEmptyFixedRect reads only left, so a rectangle counts as filled as soon as left holds a real
// coordinate.
void MakeEmptyFixedRect(FixedRect* r) { r->left = r->top = r->right = r->bottom = FOLIO_FIXED_EMPTY; }

void UnionFixedRect(FixedRect* r, const FixedRect* o) {
    // The empty value is the lowest Fixed, so taking the minimum with it would keep left and
    // bottom there for good. Both empty cases must therefore leave before the merge below.
    if (IsEmptyFixedRect(*r)) {
        *r = *o;
        return;
    }
    if (IsEmptyFixedRect(*o)) return;
    r->left = std::min(r->left, o->left);
    r->bottom = std::min(r->bottom, o->bottom);
    r->right = std::max(r->right, o->right);
    r->top = std::max(r->top, o->top);
}

bool FixedRectsOverlapByPercent(const FixedRect* a, const FixedRect* b, int percent) {
    // The comparisons include equality, so rectangles that share only an edge go on with a ratio
    // of 0 and pass when percent is 0.
    if (!(b->left <= a->right && a->left <= b->right && b->bottom <= a->top && a->bottom <= b->top)) return false;
    float areaA = F(Diff(a->right, a->left)) * F(Diff(a->top, a->bottom));
    float areaB = F(Diff(b->right, b->left)) * F(Diff(b->top, b->bottom));
    // Measuring against the smaller area makes a small box inside a large one count as 100
    // percent. For areas 100 and 20 with an intersection of 10, the ratio is 10 * 100 / 20 = 50.
    float m = std::min(areaA, areaB);
    float w = F(Diff(std::min(a->right, b->right), std::max(a->left, b->left)));
    float h = F(Diff(std::min(a->top, b->top), std::max(a->bottom, b->bottom)));
    // A rectangle without width or height has no area to divide by. Its ratio is 0, so it meets
    // only a percent of 0 or less.
    float ratio = m == 0 ? 0 : w * h * 100 / m;
    return float(percent) <= ratio;
}

void PageRectToSlideRect(const FixedRect* p, SlideRect* out, const SlidePageMapping* m) {
    const FixedRect& box = m->slideBox;
    // Upright, slide y is measured down from the box top. Turned, slide x runs up the page from
    // the box bottom and slide y runs right from the box left, so page bottom and top become slide
    // left and right.
    if (m->slideOrientation == 2) {
        *out = {F(Diff(p->left, box.left)), F(Diff(box.top, p->top)), F(Diff(p->right, box.left)),
                F(Diff(box.top, p->bottom))};
    } else {
        *out = {F(Diff(p->bottom, box.bottom)), F(Diff(p->left, box.left)), F(Diff(p->top, box.bottom)),
                F(Diff(p->right, box.left))};
    }
    out->left /= m->pageScale;
    out->top /= m->pageScale;
    out->right /= m->pageScale;
    out->bottom /= m->pageScale;
}

// Same axis rules as PageRectToSlideRect. Turned, with box left 100, box bottom 50 and scale 2,
// page point (140, 250) gives x = (250 - 50) / 2 = 100 and y = (140 - 100) / 2 = 20.
void PagePointToSlidePoint(FixedPoint p, SlidePoint* out, const SlidePageMapping* m) {
    const FixedRect& box = m->slideBox;
    if (m->slideOrientation == 2)
        *out = {F(Diff(p.x, box.left)), F(Diff(box.top, p.y))};
    else
        *out = {F(Diff(p.y, box.bottom)), F(Diff(p.x, box.left))};
    out->x /= m->pageScale;
    out->y /= m->pageScale;
}

// Inverse of PageRectToSlideRect, up to rounding. The slide's top edge supplies the page top when
// upright and the page left when turned, which keeps left below right and bottom below top for an
// ordered input.
void SlideRectToPageRect(const SlideRect* r, FixedRect* out, const SlidePageMapping* m) {
    const FixedRect& box = m->slideBox;
    float s = m->pageScale;
    if (m->slideOrientation == 2) {
        out->left = Sat(int64_t(ToFixed(s * r->left)) + box.left);
        out->right = Sat(int64_t(ToFixed(s * r->right)) + box.left);
        out->bottom = Sat(int64_t(box.top) - ToFixed(s * r->bottom));
        out->top = Sat(int64_t(box.top) - ToFixed(s * r->top));
    } else {
        out->left = Sat(int64_t(ToFixed(s * r->top)) + box.left);
        out->right = Sat(int64_t(ToFixed(s * r->bottom)) + box.left);
        out->bottom = Sat(int64_t(ToFixed(s * r->left)) + box.bottom);
        out->top = Sat(int64_t(ToFixed(s * r->right)) + box.bottom);
    }
}

void SlidePointToPagePoint(SlidePoint q, FixedPoint* out, const SlidePageMapping* m) {
    const FixedRect& box = m->slideBox;
    float a = m->pageScale * q.x, b = m->pageScale * q.y;
    if (m->slideOrientation == 2)
        *out = {Sat(int64_t(ToFixed(a)) + box.left), Sat(int64_t(box.top) - ToFixed(b))};
    else
        *out = {Sat(int64_t(ToFixed(b)) + box.left), Sat(int64_t(ToFixed(a)) + box.bottom)};
}

// An offset has no origin, so slideBox plays no part here. Upright, a positive dy moves the
// rectangle down the page, hence the negation. Turned, dx moves it up and dy moves it right.
void OffsetPageRect(const FixedRect* in, float dx, float dy, const SlidePageMapping* m, FixedRect* out) {
    float a = dx * m->pageScale, b = dy * m->pageScale;
    Fixed hx, hy;
    if (m->slideOrientation == 2) {
        hx = ToFixed(a);
        hy = ToFixed(-b);
    } else {
        hx = ToFixed(b);
        hy = ToFixed(a);
    }
    out->left = Sat(int64_t(in->left) + hx);
    out->right = Sat(int64_t(in->right) + hx);
    out->bottom = Sat(int64_t(in->bottom) + hy);
    out->top = Sat(int64_t(in->top) + hy);
}

int GetPathEndpoints(PDEPath path, FixedPoint* start, FixedPoint* end) {
    if (!(PDEPathGetPaintOp(path) & kPDEStroke)) return -14;
    // Two segments of three 32-bit values each, an operator with x and y, make 24 bytes. Any other
    // size, such as that of a longer path, is refused before memory is allocated.
    if (PDEPathGetData(path, nullptr, 0) != 24) return -13;
    auto* data = static_cast<int32_t*>(LSMalloc(24));
    if (!data) return -13;
    PDEPathGetData(path, data, 24);
    *start = {0, 0};
    *end = {0, 0};
    // A bad operator ends the loop through result rather than by returning, so that data is freed
    // on that way out too.
    int result = 0;
    for (int i = 0; i < 6 && result == 0; i += 3) {
        if (data[i] == kPDEMoveTo)
            *start = {data[i + 1], data[i + 2]};
        else if (data[i] == kPDELineTo)
            *end = {data[i + 1], data[i + 2]};
        else
            result = -13;
    }
    LSFree(data);
    if (result) return result;
    FixedMatrix mx{};
    PDEElementGetMatrix(path, &mx);
    start->x = Sat(int64_t(start->x) + mx.h);
    start->y = Sat(int64_t(start->y) + mx.v);
    end->x = Sat(int64_t(end->x) + mx.h);
    end->y = Sat(int64_t(end->y) + mx.v);
    return 0;
}

bool IsSlideDiagonalPath(PDEElement element, const SlidePageMapping* m) {
    if (PDEObjectGetType(element) != kPDEPath) return false;
    int64_t x0, y0, x1, y1;
    double tolerance;
    // In this case the bounding box stands in for the endpoints, with a tolerance ten times wider.
    // A box cannot tell which of its two diagonals is drawn, so its corners are assigned as if the
    // line ran from the slide's top-left to its bottom-right.
    if (m->pptMajorVersion >= 12 || m->fullSlideLineDone) {
        FixedRect box{};
        PDEElementGetBBox(element, &box);
        x0 = box.left;
        x1 = box.right;
        y0 = m->slideOrientation == 1 ? box.bottom : box.top;
        y1 = m->slideOrientation == 1 ? box.top : box.bottom;
        tolerance = 0.03;
    } else {
        FixedPoint s{}, e{};
        if (GetPathEndpoints(element, &s, &e) != 0) return false;
        x0 = s.x;
        y0 = s.y;
        x1 = e.x;
        y1 = e.y;
        tolerance = 0.003;
    }
    // Width and height are in slide directions but keep their signs. With real endpoints, a line
    // that rises to the right gives a negative ratio and does not match.
    double w, h;
    if (m->slideOrientation == 1) {
        w = F(y1 - y0);
        h = F(x1 - x0);
    } else {
        w = F(x1 - x0);
        h = F(y0 - y1);
    }
    if (h == 0 || m->slideHeight == 0) return false;
    // Only the proportions are compared, so pageScale is not needed. For a 720 x 540 slide the
    // ratio is 1.3333; a 710 x 540 line gives 1.3148, off by 0.0185, which passes at 0.03 and
    // fails at 0.003.
    return std::fabs(w / h - double(m->slideWidth) / double(m->slideHeight)) < tolerance;
}

// The result is a snapshot: take a new one after the owner's page state changes.
SlidePageMapping CurrentSlidePageMapping(const CScribex* owner) {
    SlidePageMapping m;
    if (!owner) return m;
    m.slideOrientation = owner->slideOrientation;
    m.pageScale = owner->pageScale;
    m.slideBox = owner->slideBox;
    m.slideWidth = owner->slideWidth;
    m.slideHeight = owner->slideHeight;
    m.pptMajorVersion = owner->pptMajorVersion;
    m.fullSlideLineDone = owner->fullSlideLineDone;
    return m;
}
