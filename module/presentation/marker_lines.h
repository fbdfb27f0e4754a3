// Marker lines: tiny almost-white lines added around the shapes before
// PowerPoint prints, so that the printed page content (a flat list of
// elements) can be cut back into the shapes that drew it. A begin marker is
// a horizontal line of 36 points from the slide origin, an end marker a
// vertical one, the master marker a horizontal line of 72 points; each kind
// has its own colour.
#pragma once

#include <cstdint>

#include "folio/folio_types.h"
#include "pdf/slide_page_map.h"
#include "powerpoint/om/msppt.h"

class CScribex;

// Modes of SetUpMarkerLine / AddMarkerLine, and kinds of IsMarkerPath.
inline constexpr int kMarkerBegin = 1;
inline constexpr int kMarkerEnd = 2;
inline constexpr int kMarkerMaster = 4;
inline constexpr int kMarkerFullSlideLine = 8;

// The RGB value (0x00BBGGRR) a marker line of the mode is drawn in.
inline constexpr uint32_t MarkerLineColor(int mode) { return 0xFFFF00u + static_cast<uint32_t>(255 - mode); }

// A marker of mode 1 or 2 on top of the z-order, duplicated from the
// owner's last one of the kind when there is one; it becomes the owner's
// marker of the kind, *out (when given) gets it with a reference. 0, or -20
// for another mode.
int AddMarkerLine(int mode, PowerPoint::Shapes* shapes, CScribex* owner, PowerPoint::Shape** out);

// Gives a helper line its fixed look: a solid hairline in the mode's colour,
// no arrowheads, no shadow, no 3D. 0.
int SetUpMarkerLine(PowerPoint::Shape* line, int mode);

// The begin marker (bit 1) directly below the shape and the end marker
// (bit 2) directly above it. 0.
int InsertMarkersAroundShape(PowerPoint::Shape* shape, uint32_t markerBits, PowerPoint::Shapes* shapes,
                             CScribex* owner);

// Moves the shape from z-order position `from` to `to` (1 = back) in the
// fewest single steps.
void MoveToZOrderPosition(PowerPoint::Shape* shape, long from, long to, long count);

// 0 with *kind 1, 2 or 4 when the element is a marker line's path, -13
// otherwise.
int IsMarkerPath(PDEElement element, CScribex* owner, int* kind);

// Every edge of b within tolerance of a's, and the smaller area at least
// percent of the larger.
bool RectsNearlyEqual(const SlideRect& a, const SlideRect& b, double percent, float tolerance);
// The rectangles touch and their intersection is at least percent of the
// smaller area.
bool RectsOverlapByPercent(const SlideRect& a, const SlideRect& b, int percent);
