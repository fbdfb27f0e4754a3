// Footer, date and slide-number placeholders become Pagination artifacts
// (ISO 32000 14.8.2.2): their marked content leaves the structure tree.
#pragma once

#include "folio/folio_types.h"

class CShape;

// 0 or the innermost recursion's result; -11 when the library raised.
int WritePaginationArtifact(CShape* shape, PDSElement element);
