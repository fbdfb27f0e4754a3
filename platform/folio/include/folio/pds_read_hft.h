// PDSRead: reading the structure tree (ISO 32000 14.7). A kid's kind comes
// back as the atom of "StructElem", "MC" or "OBJR"; for "MC" the container
// and the page are given, for "OBJR" the referenced object and the page.
#pragma once

#include "folio/folio_hft.h"

// Lists the calls that walk a document's structure tree and read its elements, as a macro table
// from which the function table and its wrappers are generated. A walk starts at the document,
// goes to the tree root and from there down by kid count and index, while the parent calls lead
// back up. Objects come back through out parameters, which leaves the return value free for a
// flag, a count or the atom that tells which kind was found.
#define FOLIO_PDS_READ_ENTRIES(X)                                                                           \
    X(PDDocGetStructTreeRoot, bool, (PDDoc doc, PDSTreeRoot * out), (doc, out))                             \
    X(PDSTreeRootGetRoleMap, bool, (PDSTreeRoot root, PDSRoleMap * out), (root, out))                       \
    X(PDSTreeRootGetNumKids, int32_t, (PDSTreeRoot root), (root))                                           \
    X(PDSTreeRootGetKid, void, (PDSTreeRoot root, int32_t index, PDSElement * out), (root, index, out))     \
    X(PDSElementGetType, FolioAtom, (PDSElement elem), (elem))                                              \
    X(PDSElementGetNumKids, int32_t, (PDSElement elem), (elem))                                             \
    X(PDSElementGetKid, FolioAtom,                                                                          \
      (PDSElement elem, int32_t index, CosObj * kid, PDEContainer * container, CosObj * page),              \
      (elem, index, kid, container, page))                                                                  \
    X(PDSElementGetParent, FolioAtom, (PDSElement elem, CosObj * parent), (elem, parent))                   \
    X(PDSElementGetActualText, int32_t, (PDSElement elem, char* buffer), (elem, buffer))                    \
    X(PDSElementGetAlt, int32_t, (PDSElement elem, char* buffer), (elem, buffer))                           \
    X(PDSElementGetNumAttrObjs, int32_t, (PDSElement elem), (elem))                                         \
    X(PDSElementGetAttrObj, void, (PDSElement elem, int32_t index, PDSAttrObj * out), (elem, index, out))   \
    X(PDSRoleMapGetDirectMap, FolioAtom, (PDSRoleMap map, FolioAtom type), (map, type))                     \
    X(PDSRoleMapDoesMap, bool, (PDSRoleMap map, FolioAtom source, FolioAtom target), (map, source, target)) \
    X(PDSMCGetParent, bool, (PDEContainer container, CosObj page, PDSElement * out), (container, page, out))

// The same list makes the table and, where FOLIO_NO_WRAPPERS is not defined, the wrappers, so the
// two cannot drift apart. FOLIO_HFT_TABLE has to name gPDSReadHFT only during the second
// expansion, hence the define and undef around it.
FOLIO_DECLARE_HFT(PDSRead, FOLIO_PDS_READ_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDSReadHFT
FOLIO_PDS_READ_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
