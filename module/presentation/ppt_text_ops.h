// PowerPoint text and shape-range operations the shape code shares.
#pragma once

#include <comdef.h>

#include "powerpoint/om/msppt.h"

class CScribex;

// Trim flags.
inline constexpr int kTrimLeft = 1;
inline constexpr int kTrimRight = 2;
inline constexpr int kTrimBoth = 3;

// Space, tab, vertical tab, form feed, CR, LF and U+0015.
extern const char16_t kBlankCharacters[];
// Space, form feed, CR, LF, tab and no-break space.
extern const char16_t kLeftTrimCharacters[];

void TrimBstr(_bstr_t* out, const _bstr_t& text, int flags, const _bstr_t& characters);
bool HasNonBlankText(PowerPoint::Shape* shape, int* hasTextFrame);
void GetNotesPageText(_bstr_t* out, PowerPoint::_Slide* slide);
void FindTextInRange(PowerPoint::TextRange** out, const _bstr_t& text, long start, PowerPoint::TextRange* range,
                     CScribex* owner);
void GetShapeRangeOfIndices(PowerPoint::ShapeRange** out, PowerPoint::Shapes* shapes, long first, long last);
// 0, -1 when Regroup failed, -18 when the index array cannot be made.
int RegroupShapesByIndices(PowerPoint::Shapes* shapes, long first, long last, PowerPoint::Shape** out);
