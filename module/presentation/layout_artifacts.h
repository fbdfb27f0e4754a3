// Layout artifacts (ISO 32000 14.8.2.2): printed content that only lays out
// what a structure element already says (a table's grid, a shape's outer
// shadow) leaves the element's marked content and is written as
//
//   /Artifact <</Type /Layout /BBox [left bottom right top]>> BDC ... EMC
#pragma once

#include <vector>

#include "folio/folio_types.h"

class CShape;

// The elements, in order, inside one Layout artifact appended to the page
// content being built (through the shape's container, when it has one);
// inside the shape's animation group when it is animated. Raises the PDF
// library's error.
void EmitLayoutArtifact(CShape* shape, const std::vector<PDEElement>& elements);

// For each of the shape's printed elements, whether it is the print of the
// shape's outer shadow: the box of a later element moved by the shadow's
// offset. All false without an outer shadow.
std::vector<bool> FindShadowElements(const CShape& shape);
