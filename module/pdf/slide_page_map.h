// Fixed rectangles and the mapping between slide points (floats, origin at
// the slide's top-left, y down) and page space (16.16 fixed, y up).
#pragma once

#include <cstdint>

#include "folio/folio.h"

struct SlideRect {
    float left, top, right, bottom;  // top < bottom on the slide
};
struct SlidePoint {
    float x, y;
};

// The page's mapping state, kept by the conversion object and set by the
// page-box step of each page.
struct SlidePageMapping {
    int slideOrientation = 1;  // 1: turned a quarter turn counterclockwise on the page; 2: upright
    float pageScale = 1.0f;    // page points per slide point
    FixedRect slideBox{};      // the slide's area on the page
    float slideWidth = 0, slideHeight = 0;
    int pptMajorVersion = 0;
    int fullSlideLineDone = 0;
};

class CScribex;
// The conversion's mapping state for the page being done (all defaults
// without a conversion).
SlidePageMapping CurrentSlidePageMapping(const CScribex* owner);

void MakeEmptyFixedRect(FixedRect* r);
inline bool IsEmptyFixedRect(const FixedRect& r) { return r.left == FOLIO_FIXED_EMPTY; }
// An empty r takes o; an empty o leaves r as it is.
void UnionFixedRect(FixedRect* r, const FixedRect* o);
// Whether the two touch and their intersection covers at least percent of the smaller.
bool FixedRectsOverlapByPercent(const FixedRect* a, const FixedRect* b, int percent);

void PageRectToSlideRect(const FixedRect* page, SlideRect* out, const SlidePageMapping* m);
void PagePointToSlidePoint(FixedPoint p, SlidePoint* out, const SlidePageMapping* m);
void SlideRectToPageRect(const SlideRect* slide, FixedRect* out, const SlidePageMapping* m);
void SlidePointToPagePoint(SlidePoint q, FixedPoint* out, const SlidePageMapping* m);
// Moves a page rectangle by an offset given in slide points.
void OffsetPageRect(const FixedRect* in, float dx, float dy, const SlidePageMapping* m, FixedRect* out);

// A stroked two-point path's start and end in page space: 0, -14 when it is
// not stroked, -13 for other segment data.
int GetPathEndpoints(PDEPath path, FixedPoint* start, FixedPoint* end);
// Whether the element is the diagonal line drawn over the whole slide.
bool IsSlideDiagonalPath(PDEElement element, const SlidePageMapping* m);
