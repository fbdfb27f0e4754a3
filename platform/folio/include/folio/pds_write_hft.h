// PDSWrite: writing the structure tree. Kids go in at an index, or after the
// last with FOLIO_AFTER_LAST. Text entries take PDF text strings
// (PDFDocEncoding, or UTF-16BE with the FE FF mark).
#pragma once

#include "folio/folio_hft.h"

// Lists the calls that create a structure tree and change it, as a macro table from which the
// function table and its wrappers are generated. The tree root and the elements are made from the
// document first and handed back through out parameters; they are then typed, given text and
// attributes, and linked to a parent by the insert calls. Marked content and object references
// have insert and remove calls of their own, which take the page as well, because neither is a
// structure element.
#define FOLIO_PDS_WRITE_ENTRIES(X)                                                                                  \
    X(PDDocCreateStructTreeRoot, void, (PDDoc doc, PDSTreeRoot * out), (doc, out))                                  \
    X(PDSTreeRootCreateRoleMap, void, (PDSTreeRoot root, PDSRoleMap * out), (root, out))                            \
    X(PDSRoleMapMap, void, (PDSRoleMap map, FolioAtom source, FolioAtom target), (map, source, target))             \
    X(PDSTreeRootInsertKid, void, (PDSTreeRoot root, int32_t index, PDSElement kid), (root, index, kid))            \
    X(PDSTreeRootRemoveKid, void, (PDSTreeRoot root, PDSElement kid), (root, kid))                                  \
    X(PDSElementCreate, void, (PDDoc doc, PDSElement * out), (doc, out))                                            \
    X(PDSElementSetType, void, (PDSElement elem, FolioAtom type), (elem, type))                                     \
    X(PDSElementInsertKid, void, (PDSElement parent, int32_t index, PDSElement kid), (parent, index, kid))          \
    X(PDSElementRemoveKid, void, (PDSElement parent, PDSElement kid), (parent, kid))                                \
    X(PDSElementInsertMCKid, void, (PDSElement elem, CosObj page, PDEContainer container, int32_t index),           \
      (elem, page, container, index))                                                                               \
    X(PDSElementRemoveMCKid, void, (PDSElement elem, CosObj page, PDEContainer container), (elem, page, container)) \
    X(PDSElementInsertOBJRKid, void, (PDSElement elem, CosObj page, CosObj obj, int32_t index),                     \
      (elem, page, obj, index))                                                                                     \
    X(PDSElementRemoveOBJRKid, void, (PDSElement elem, CosObj page, CosObj obj), (elem, page, obj))                 \
    X(PDSAttrObjCreate, void, (PDDoc doc, FolioAtom owner, bool indirect, PDSAttrObj* out),                         \
      (doc, owner, indirect, out))                                                                                  \
    X(PDSElementAddAttrObj, void, (PDSElement elem, PDSAttrObj attr), (elem, attr))                                 \
    X(PDSElementSetActualText, void, (PDSElement elem, const char* bytes, int32_t length), (elem, bytes, length))   \
    X(PDSElementSetAlt, void, (PDSElement elem, const char* bytes, int32_t length), (elem, bytes, length))          \
    X(PDSElementSetTitle, void, (PDSElement elem, const char* bytes, int32_t length), (elem, bytes, length))        \
    X(PDSElementSetLanguage, void, (PDSElement elem, const char* bytes, int32_t length), (elem, bytes, length))

// Expands the list for the table and, unless FOLIO_NO_WRAPPERS is defined, again for the wrappers
// with FOLIO_HFT_TABLE naming gPDSWriteHFT. A changed parameter list must be matched by its
// argument list in the same entry: PDSElementSetType, for one, declares (PDSElement elem,
// FolioAtom type) and passes (elem, type). The undef frees the macro name for whichever table
// header is included next.
FOLIO_DECLARE_HFT(PDSWrite, FOLIO_PDS_WRITE_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDSWriteHFT
FOLIO_PDS_WRITE_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
