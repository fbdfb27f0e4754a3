// Operations on the logical structure (ISO 32000 14.7) shared by the tagging
// passes: walking, emptying and moving kids, what an element's marked
// content holds and where it lies, optional content over marked content
// (14.7.4 with 8.11.3.2), the Layout BBox, ActualText, table header cells,
// role maps, and two converters for layout attribute values (14.8.5.4).
//
// A kid is a "StructElem", an "MC" (a marked-content container with its
// page) or an "OBJR" (an object reference with its page).
#pragma once

#include <cstdint>

#include "comutil.h"
#include "folio/folio.h"

// Those answering int give -11 when the library raises, the tree keeping
// what was changed before.
int AttachStructContentToOC(PDSElement element, PDOCG group, int listItemIndex);
// The container's content goes inside a marked-content "OC" for the group.
int AttachContainerToOC(PDEContainer container, PDOCG group);
int RemoveAllStructKids(PDSElement element);
int StructElemHasText(PDSElement element, int* found);
// 0, or -13 with *out empty when the element has no marked-content kid.
int GetStructElemContentBBox(FixedRect* out, PDSElement element);
void AddLayoutBBoxAttribute(PDDoc doc, PDSElement element);
int SetStructElemText(PDSElement* element, _bstr_t text);
// base -1: after the destination's last kid. flattenNonLinks dissolves every
// element but Link into its content.
int MoveStructKids(PDSElement source, PDSElement destination, int flattenNonLinks, int base);
PDSRoleMap GetRoleMapOf(PDSElement element);
// Counts the kids standing for type (as stored, mapped directly by the role
// map, or a TextBox for a Figure); a matching kid with matches below counts
// as those matches.
bool CountTypedKids(PDSElement element, FolioAtom type, int* count, const PDSRoleMap* roleMap, bool recurse);
bool FigureHasTextBox(PDSElement element, bool recurse);
// A Table attribute with Scope and the type TH: 0, or the library's error
// (the caller decides whether it ends its pass).
FolioError MarkHeaderCell(PDDoc doc, PDSElement cell, FolioAtom scope);
// One kid of a structure element as the library reports it: its kind
// (StructElem, MC or OBJR), the object, the marked-content container and
// the page.
struct ElementKid {
    FolioAtom kind = FOLIO_NULL_ATOM;
    CosObj obj{};
    PDEContainer container = nullptr;
    CosObj page{};
};
ElementKid GetElementKid(PDSElement element, int32_t index);

// Takes the container out of the content that holds it (searched from the
// content down, through nested containers) and puts its elements in its
// place; false when it is not there.
bool UnwrapContainer(PDEContent content, PDEContainer container);
// Elements first to last of source appended, shared, to destination.
int CopySourceElements(int first, int last, PDEContent source, PDEContent destination);

// PowerPoint's dash style as a BorderStyle name: 0, or -13 (atom untouched).
int GetBorderStyleName(int dashStyle, FolioAtom* out);
// Entries 0 to 2 of array: R, G, B of 0x00BBGGRR over 255.
int PutColorRefAsRgbArray(CosObj array, uint32_t colorRef, CosDoc doc);
// A Layout "BorderColor" value for the four borders (before, after, start,
// end), each an RGB array. One colour for all four is written this way too:
// ISO 32000-1 also allows a single RGB array, but common readers (poppler)
// refuse that form.
CosObj NewBorderColorValue(CosDoc doc, const uint32_t colorRefs[4]);
