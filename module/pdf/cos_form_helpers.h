// Cos-level helpers for annotation appearances: form XObjects (ISO 32000
// 8.10) made from content bytes or from a stream, sub-dictionaries fetched or
// made, and matrices and rectangles kept in dictionaries.
//
//   << /Type /XObject /Subtype /Form
//      /BBox [llx lly urx ury]          default [0 0 100 100]
//      /Matrix [a b c d h v]            only when not the identity
//      /Resources << >>
//      /Filter /FlateDecode >>          only for compressed content over 300 bytes
//   stream ... endstream
//
// Each helper runs in an error frame of its own and keeps the library's
// errors inside it; NumberToFixed alone raises, for its caller's frame.
#pragma once

#include <cstdint>

#include "folio/folio.h"

// An integer v as v x 65536, saturated at the 16.16 range; a real as its
// fixed value; anything else raises 0x20010010.
Fixed NumberToFixed(CosObj number);

// The dictionary under key, made (capacity 2, indirect when asked) and stored
// in place of any value that is not a dictionary.
CosObj GetOrCreateSubDict(CosObj dict, FolioAtom key, bool indirect);

// The identity unless the key holds an array of six numbers a b c d h v.
void GetDictMatrix(CosObj dict, FolioAtom key, FixedMatrix* out);
// left bottom right top of the key's array; all 0 for anything else.
void GetDictRect(CosObj dict, FolioAtom key, FixedRect* out);
void RectFromArray(CosObj array, FixedRect* out);

// The box an image or form element covers: its dictionary's /BBox moved by
// its /Matrix, or the library's bounding box when it has no /BBox. Raises
// for any other kind of element, in the caller's frame.
FixedRect PlacedElementBox(PDEElement element);

void PutDictMatrix(CosDoc doc, CosObj dict, FolioAtom key, const FixedMatrix* matrix);
void PutDictRect(CosDoc doc, CosObj dict, FolioAtom key, const FixedRect* rect);

// A new indirect stream of the content (length below 1: up to the first NUL)
// with BBox and an empty Resources (handed out when asked); the null object
// when it could not be made.
CosObj CreateFormStream(CosDoc doc, const char* content, int32_t length, const FixedRect* box, CosObj* resources,
                        bool compress);

// Makes stream (or, unless inPlace, a deep copy of it) a form XObject; a
// matrix other than the identity follows any Matrix already there.
CosObj MakeFormXObject(CosObj stream, const FixedMatrix* matrix, const FixedRect* box, bool inPlace);

inline bool IsIdentityMatrix(const FixedMatrix& m) {
    return m.a == FOLIO_FIXED_ONE && m.b == 0 && m.c == 0 && m.d == FOLIO_FIXED_ONE && m.h == 0 && m.v == 0;
}
// m1 applied first, then m2 (ISO 32000 8.3.4: row vectors, m1 x m2).
FixedMatrix ConcatFixedMatrices(const FixedMatrix& m1, const FixedMatrix& m2);
