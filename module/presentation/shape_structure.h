// Structure elements of shapes (ISO 32000 14.7): helpers shared beyond the
// shape's own operations.
#pragma once

#include "folio/folio_types.h"

// Puts /Type /StructElem into the element's dictionary when it is a real
// object.
void SetStructElemType(PDSElement element, CosDoc doc);
