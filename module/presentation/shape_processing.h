// Geometry helpers of the shape processing: a PowerPoint shape's rectangle
// and the union of float rectangles (slide points; -10000.0 unset).
#pragma once

#include "pdf/slide_page_map.h"
#include "powerpoint/om/msppt.h"

// Left, top, left + width, top + height; all four -10000.0 when any read fails.
void GetShapeRect(SlideRect* out, PowerPoint::Shape* shape);
// An unset r (left -10000.0) becomes o; otherwise the bounding union.
void UnionBounds(SlideRect* r, const SlideRect& o);
