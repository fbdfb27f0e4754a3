/*
 * Edits and queries the PDF structure tree: it wraps marked content in optional-content
 * containers, moves, counts or removes kids, and writes attributes and replacement text. The
 * recursive walks sit in the unnamed namespace and share one KidAtoms set, with GetElementKid
 * telling them what each kid is. The public functions mostly run a walk inside FolioErrorFrame,
 * and those that return a status turn a raised library error into -11. Functions without a frame
 * let such an error reach their caller. Removing and moving change the kid list while it is
 * walked, so they keep taking kid 0.
 */
#include "pdf/struct_tree_helpers.h"

#include <cstdlib>

#include "pdf/folio_tables.h"
#include "pdf/pdf_text.h"
#include "pdf/slide_page_map.h"

namespace {

// The atoms a walk compares with, made once per walk rather than once per
// process: the library can be unloaded and loaded again, and its atoms with it.
struct KidAtoms {
    // The first three are compared with the kind of a kid, the others with the structure type of
    // an element.
    FolioAtom structElem = AtomFromString("StructElem");
    FolioAtom mc = AtomFromString("MC");
    FolioAtom objr = AtomFromString("OBJR");
    FolioAtom list = AtomFromString("L");
    FolioAtom link = AtomFromString("Link");
    FolioAtom figure = AtomFromString("Figure");
    FolioAtom textBox = AtomFromString("TextBox");
};

using Kid = ElementKid;
Kid GetKid(PDSElement element, int32_t index) { return GetElementKid(element, index); }

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

// The individual library error code is dropped here; callers learn only that something failed.
int Guarded(FolioError error) { return error ? -11 : 0; }

// Puts an OC container between mc and its content: the old content goes into oc, and a fresh
// content holding only oc goes into mc. The MC container itself stays, so the structure tree's
// reference to it still holds.
void WrapInOC(PDEContainer mc, CosObj groupDict) {
    const FolioAtom ocTag = AtomFromString("OC");
    PDEContainer oc = PDEContainerCreate(ocTag, &groupDict, false);
    PDEContent old = PDEContainerGetContent(mc);
    // This extra reference keeps the old content alive while mc is given another one.
    if (old) PDEAcquire(old);
    PDEContent fresh = PDEContentCreate();
    try {
        if (old) PDEContainerSetContent(oc, old);
        PDEContentAddElem(fresh, FOLIO_AFTER_LAST, oc);
        PDEContainerSetContent(mc, fresh);
    } catch (...) {
        // Gives up the references held here, then passes the error on to the frame around the
        // walk.
        if (old) PDERelease(old);
        PDERelease(fresh);
        PDERelease(oc);
        throw;
    }
    if (old) PDERelease(old);
    PDERelease(fresh);
    PDERelease(oc);
}

void AttachToOC(const KidAtoms& k, PDSElement element, CosObj groupDict, int index) {
    const int32_t count = PDSElementGetNumKids(element);
    // A positive index picks one list item, counted from 1: index 3 wraps only what lies under kid
    // 2. The item is walked with index 0, so lists nested in it are wrapped whole. An index past
    // the end changes nothing.
    if (PDSElementGetType(element) == k.list && index > 0) {
        if (index > count) return;
        Kid kid = GetKid(element, index - 1);
        if (kid.kind == k.structElem) AttachToOC(k, kid.obj, groupDict, 0);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        Kid kid = GetKid(element, i);
        // The index travels down unchanged, so a list below a wrapping element still gets its item
        // picked.
        if (kid.kind == k.structElem)
            AttachToOC(k, kid.obj, groupDict, index);
        else if (kid.kind == k.mc)
            WrapInOC(kid.container, groupDict);
    }
}

void RemoveAll(const KidAtoms& k, PDSElement element) {
    // The count is taken once, before anything goes. Each removal shifts the rest down, so kid 0
    // is the next one in every pass.
    const int32_t passes = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < passes; ++i) {
        Kid kid = GetKid(element, 0);
        if (kid.kind == k.structElem) {
            // Empties the subtree before its root is detached from the parent.
            RemoveAll(k, kid.obj);
            PDSElementRemoveKid(element, kid.obj);
        } else if (kid.kind == k.mc) {
            PDSElementRemoveMCKid(element, kid.page, kid.container);
        } else if (kid.kind == k.objr) {
            PDSElementRemoveOBJRKid(element, kid.page, kid.obj);
        }
    }
}

// The found flag is shared by all levels and tested in both loops, so the first text object ends
// the whole walk.
void HasText(const KidAtoms& k, PDSElement element, int* found) {
    const int32_t count = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < count && !*found; ++i) {
        Kid kid = GetKid(element, i);
        if (kid.kind == k.structElem) {
            HasText(k, kid.obj, found);
        } else if (kid.kind == k.mc) {
            PDEContent content = PDEContainerGetContent(kid.container);
            const int32_t n = content ? PDEContentGetNumElems(content) : 0;
            for (int32_t e = 0; e < n && !*found; ++e)
                if (PDEObjectGetType(PDEContentGetElem(content, e)) == kPDEText) *found = 1;
        }
    }
}

void Move(const KidAtoms& k, PDSElement source, PDSElement destination, int flattenNonLinks, int base) {
    const int32_t passes = PDSElementGetNumKids(source);
    for (int32_t i = 0; i < passes; ++i) {
        // Base -1 appends. Otherwise kids go in from base + 1 on: with base 2, three kids moved
        // whole get positions 3, 4 and 5.
        const int32_t at = base == -1 ? FOLIO_AFTER_LAST : base + i + 1;
        Kid kid = GetKid(source, 0);
        if (kid.kind == k.objr) {
            PDSElementRemoveOBJRKid(source, kid.page, kid.obj);
            PDSElementInsertOBJRKid(destination, kid.page, kid.obj, at);
        } else if (kid.kind == k.mc) {
            // Holds the container between its removal from the source and its insertion in the
            // destination, when the tree may no longer keep it.
            PDEAcquire(kid.container);
            PDSElementRemoveMCKid(source, kid.page, kid.container);
            PDSElementInsertMCKid(destination, kid.page, kid.container, at);
            PDERelease(kid.container);
        } else if (kid.kind == k.structElem) {
            // When flattening, Link elements still move whole, with their subtree. Any other
            // element hands its kids to the destination and is then dropped from the source. With
            // base -1 the kids keep their source order.
            if (flattenNonLinks == 0 || PDSElementGetType(kid.obj) == k.link) {
                PDSElementRemoveKid(source, kid.obj);
                PDSElementInsertKid(destination, at, kid.obj);
            } else {
                Move(k, kid.obj, destination, 1, base);
                PDSElementRemoveKid(source, kid.obj);
            }
        }
    }
}

bool Count(const KidAtoms& k, PDSElement element, FolioAtom type, int* count, PDSRoleMap roleMap, bool recurse) {
    bool found = false;
    const int32_t n = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < n; ++i) {
        Kid kid = GetKid(element, i);
        if (kid.kind != k.structElem) continue;
        const FolioAtom t = PDSElementGetType(kid.obj);
        if (t == type) {
            found = true;
            ++*count;
            // An element that directly holds others of its type gives up its own count, so nesting
            // is not counted twice. An outer element with two plain inner ones goes 1, 2, 3 and
            // back to 2.
            if (Count(k, kid.obj, type, count, roleMap, recurse)) --*count;
        } else if (!IsNull(roleMap) && PDSRoleMapGetDirectMap(roleMap, t) == type) {
            found = true;
            ++*count;
        } else if (type == k.figure && t == k.textBox) {
            found = true;
            ++*count;
        } else if (recurse) {
            found = Count(k, kid.obj, type, count, roleMap, recurse);
        }
    }
    return found;
}

bool HasTextBox(const KidAtoms& k, PDSElement element, bool recurse) {
    if (IsNull(element) || PDSElementGetType(element) != k.figure) return false;
    const int32_t n = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < n; ++i) {
        Kid kid = GetKid(element, i);
        if (kid.kind != k.structElem) continue;
        if (PDSElementGetType(kid.obj) == k.textBox) return true;
        if (recurse) return HasTextBox(k, kid.obj, recurse);
    }
    return false;
}

}  // namespace

// A null element or group is no error: the answer is 0 and nothing is wrapped. The atoms are made
// inside the frame, so an error raised there is caught as well.
int AttachStructContentToOC(PDSElement element, PDOCG group, int listItemIndex) {
    if (IsNull(element) || IsNull(group.cos)) return 0;
    return Guarded(FolioErrorFrame([&] { AttachToOC(KidAtoms{}, element, PDOCGGetCosObj(group), listItemIndex); }));
}

int AttachContainerToOC(PDEContainer container, PDOCG group) {
    if (!container || IsNull(group.cos)) return 0;
    return Guarded(FolioErrorFrame([&] { WrapInOC(container, PDOCGGetCosObj(group)); }));
}

int RemoveAllStructKids(PDSElement element) {
    return Guarded(FolioErrorFrame([&] { RemoveAll(KidAtoms{}, element); }));
}

// The flag is cleared before the frame, so it has a defined value even when the walk fails.
int StructElemHasText(PDSElement element, int* found) {
    *found = 0;
    return Guarded(FolioErrorFrame([&] { HasText(KidAtoms{}, element, found); }));
}

// Joins the boxes of the element's direct MC kids; content below nested structure elements is not
// included. Without such a kid the answer is -13 and *out stays empty.
int GetStructElemContentBBox(FixedRect* out, PDSElement element) {
    MakeEmptyFixedRect(out);
    bool any = false;
    const FolioAtom mc = AtomFromString("MC");
    const int32_t n = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < n; ++i) {
        Kid kid = GetKid(element, i);
        if (kid.kind != mc) continue;
        FixedRect box{};
        PDEElementGetBBox(kid.container, &box);
        UnionFixedRect(out, &box);
        any = true;
    }
    return any ? 0 : -13;
}

void AddLayoutBBoxAttribute(PDDoc doc, PDSElement element) {
    FixedRect box{};
    GetStructElemContentBBox(&box, element);
    if (IsEmptyFixedRect(box)) return;
    CosDoc cos = PDDocGetCosDoc(doc);
    CosObj array = CosNewArray(cos, false, 4);
    // PDF rectangles are written as left, bottom, right, top, which differs from the field order
    // used elsewhere for slide rectangles.
    const Fixed values[] = {box.left, box.bottom, box.right, box.top};
    for (int32_t i = 0; i < 4; ++i) CosArrayPut(array, i, CosNewFixed(cos, false, values[i]));
    PDSAttrObj attr{};
    PDSAttrObjCreate(doc, AtomFromString("Layout"), true, &attr);
    CosDictPut(attr, AtomFromString("BBox"), array);
    PDSElementAddAttrObj(element, attr);
}

int SetStructElemText(PDSElement* element, _bstr_t text) {
    // Empty text counts as success and leaves any replacement text already set on the element.
    if (text.length() == 0) return 0;
    char* bytes = nullptr;
    const int64_t length = WideToPdfText(static_cast<const char16_t*>(text), &bytes);
    if (!bytes) return -11;
    // The frame catches a library error here, so the converted buffer is freed on success and
    // failure alike.
    FolioError error = FolioErrorFrame([&] { PDSElementSetActualText(*element, bytes, int32_t(length)); });
    std::free(bytes);
    return Guarded(error);
}

int MoveStructKids(PDSElement source, PDSElement destination, int flattenNonLinks, int base) {
    return Guarded(FolioErrorFrame([&] { Move(KidAtoms{}, source, destination, flattenNonLinks, base); }));
}

// Each step that finds nothing, from a null element to a tree root without a role map, ends in a
// null object, which Count takes as no mapping.
PDSRoleMap GetRoleMapOf(PDSElement element) {
    PDSRoleMap map = CosNewNull();
    if (IsNull(element)) return map;
    PDDoc doc = PDDocFromCosDoc(CosObjGetDoc(element));
    PDSTreeRoot root{};
    if (doc && PDDocGetStructTreeRoot(doc, &root) && !PDSTreeRootGetRoleMap(root, &map)) map = CosNewNull();
    return map;
}

// Adds to *count without clearing it, so the caller sets the starting value and can total several
// elements. A null pointer or null object for the role map makes it look up the document's own.
bool CountTypedKids(PDSElement element, FolioAtom type, int* count, const PDSRoleMap* roleMap, bool recurse) {
    bool found = false;
    FolioErrorFrame([&] {
        if (IsNull(element)) return;
        PDSRoleMap map = roleMap && !IsNull(*roleMap) ? *roleMap : GetRoleMapOf(element);
        found = Count(KidAtoms{}, element, type, count, map, recurse);
    });
    return found;
}

// A library error gives the same answer as a figure without a text box.
bool FigureHasTextBox(PDSElement element, bool recurse) {
    bool has = false;
    if (FolioErrorFrame([&] { has = HasTextBox(KidAtoms{}, element, recurse); }) != 0) return false;
    return has;
}

// Returns the library's own error code, not -11. The type is changed last, so an error while the
// Scope attribute is built or added leaves the cell's type as it was.
FolioError MarkHeaderCell(PDDoc doc, PDSElement cell, FolioAtom scope) {
    return FolioErrorFrame([&] {
        PDSAttrObj attr{};
        PDSAttrObjCreate(doc, AtomFromString("Table"), true, &attr);
        CosDictPut(attr, AtomFromString("Scope"), CosNewName(PDDocGetCosDoc(doc), false, scope));
        PDSElementAddAttrObj(cell, attr);
        PDSElementSetType(cell, AtomFromString("TH"));
    });
}

// Both ends are included, and first greater than last adds nothing. The elements are not removed
// from the source.
int CopySourceElements(int first, int last, PDEContent source, PDEContent destination) {
    for (int k = first; k <= last; ++k) PDEContentAddElem(destination, FOLIO_AFTER_LAST, PDEContentGetElem(source, k));
    return 0;
}

// Several dash styles share one name, since only three are told apart here. For a style not
// listed, 0 among them, the answer is -13 and *out is untouched.
int GetBorderStyleName(int dashStyle, FolioAtom* out) {
    const char* name = nullptr;
    switch (dashStyle) {
        case 1:
            name = "Solid";
            break;
        case 2:
        case 3:
        case 6:
            name = "Dotted";
            break;
        case -2:
        case 4:
        case 5:
        case 7:
        case 8:
            name = "Dashed";
            break;
        default:
            return -13;
    }
    *out = AtomFromString(name);
    return 0;
}

// Builds an array of four colours, each its own array of three numbers, in the order of colorRefs.
CosObj NewBorderColorValue(CosDoc doc, const uint32_t colorRefs[4]) {
    CosObj value = CosNewArray(doc, false, 4);
    for (int32_t i = 0; i < 4; ++i) {
        CosObj colour = CosNewArray(doc, false, 3);
        PutColorRefAsRgbArray(colour, colorRefs[i], doc);
        CosArrayPut(value, i, colour);
    }
    return value;
}

// The kind decides which fields the callers read: obj for a structure element, container and page
// for marked content, obj and page for an object reference.
ElementKid GetElementKid(PDSElement element, int32_t index) {
    ElementKid k;
    k.kind = PDSElementGetKid(element, index, &k.obj, &k.container, &k.page);
    return k;
}

// Replaces the container by its own elements, at whatever depth it is found. True means it was
// found and dissolved; the search stops there.
bool UnwrapContainer(PDEContent content, PDEContainer container) {
    if (!content) return false;
    for (int32_t i = PDEContentGetNumElems(content) - 1; i >= 0; --i) {
        PDEElement e = PDEContentGetElem(content, i);
        if (e == container) {
            PDEContent inner = PDEContainerGetContent(container);
            // Inner belongs to the container, so the container must outlive its removal until the
            // elements have been added back.
            PDEAcquire(container);
            PDEContentRemoveElem(content, i);
            const int32_t n = inner ? PDEContentGetNumElems(inner) : 0;
            // Starts just before the freed place and moves on by one per element, which keeps
            // their order. For a container at 2 with two elements, the indexes passed are 1 and 2.
            for (int32_t k = 0; k < n; ++k) PDEContentAddElem(content, i - 1 + k, PDEContentGetElem(inner, k));
            PDERelease(container);
            return true;
        }
        if (PDEObjectGetType(e) == kPDEContainer && UnwrapContainer(PDEContainerGetContent(e), container)) return true;
    }
    return false;
}

int PutColorRefAsRgbArray(CosObj array, uint32_t colorRef, CosDoc doc) {
    return Guarded(FolioErrorFrame([&] {
        for (int32_t i = 0; i < 3; ++i) {
            // The lowest byte is red, then green, then blue, each scaled to 0..1. For 0x000080FF
            // the array becomes 1.0, about 0.502 and 0.
            const float channel = float((colorRef >> (8 * i)) & 0xFF) / 255.0f;
            CosArrayPut(array, i, CosNewFixed(doc, false, FloatToFixed(channel)));
        }
    }));
}
