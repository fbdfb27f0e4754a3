// Text hyperlinks of paragraphs: one record per line piece of a hyperlinked
// character span, written as link annotations (ISO 32000 12.5.6.5) with
// "Link" structure elements (14.7.4.4), and the merging of neighbouring
// Link elements of one link:
//
//   P ── Link ── MCID 1, OBJR ──> Annot A  /Rect [x1 y1 x2 y2]
//     ├─ Link ── MCID 2, OBJR ──> Annot B  (same action, continues A)
//     └─ ...
// becomes
//   P ── Link ── MCID 1, MCID 2, OBJR ──> Annot A /Rect [A ∪ B]
//
// Annotations of one line are joined into one; a piece on the next line
// keeps its own annotation inside the same Link element.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "pdf/folio_tables.h"
#include "pdf/pdf_cos_entries.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/document_context.h"
#include "presentation/marker_lines.h"
#include "presentation/paragraph_info.h"
#include "presentation/shape_structure.h"
#include "presentation/text_shape.h"
#include "support/conversion_route.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

bool IsNullObj(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

// The paragraph code's own pair, or the shape code's where no paragraph
// record was initialised.
CScribex* Owner() { return gParagraphScribex ? gParagraphScribex : gScribex; }
ConversionOptions* Options() { return gParagraphOptions ? gParagraphOptions : gScribexOptions; }

// The tolerance of 0.03 point between pieces of one link, in 16.16.
constexpr Fixed kLinkTolerance = Fixed(0.03 * 65536.0);

bool Near(Fixed a, Fixed b) { return std::abs(int64_t(a) - int64_t(b)) <= kLinkTolerance; }

using Kid = ElementKid;
Kid GetKid(PDSElement element, int32_t index) { return GetElementKid(element, index); }

SlidePageMapping ParagraphMapping() { return CurrentSlidePageMapping(Owner()); }

void EnsurePageBox(TextLinkRecord* record) {
    if (!IsEmptyFixedRect(record->pageBox)) return;
    const SlidePageMapping m = ParagraphMapping();
    SlideRectToPageRect(&record->slideRect, &record->pageBox, &m);
}

bool HasSlideRect(const TextLinkRecord& r) { return r.slideRect.left != kUnsetCoord; }

// A view destination resolved to its parts: [page /Fit ...] (ISO 32000 12.3.2.2).
struct Destination {
    CosObj page{};
    FolioAtom fit = FOLIO_NULL_ATOM;
    std::vector<std::optional<Fixed>> values;  // null entries stay unset
};

std::optional<Fixed> NumberOf(CosObj obj) {
    switch (CosObjGetType(obj)) {
        case kCosInteger:
            return Fixed(int64_t(CosIntegerValue(obj)) * 65536);
        case kCosFixed:
            return CosFixedValue(obj);
        default:
            return std::nullopt;
    }
}

// A named destination is looked up in the catalog's /Dests dictionary
// (PDF 1.1); one of the /Names tree is left unresolved.
CosObj LookUpNamedDest(CosObj name) {
    CosObj root = CosDocGetRoot(CosObjGetDoc(name));
    if (CosObjGetType(root) != kCosDict) return CosNewNull();
    CosObj dests = CosDictGet(root, AtomFromString("Dests"));
    if (CosObjGetType(dests) != kCosDict) return CosNewNull();
    CosObj d = CosDictGet(dests, CosNameValue(name));
    if (CosObjGetType(d) == kCosDict) d = CosDictGet(d, AtomFromString("D"));
    return d;
}

bool ResolveDestination(CosObj action, Destination* out) {
    CosObj d = CosDictGet(action, AtomFromString("D"));
    if (CosObjGetType(d) == kCosName) d = LookUpNamedDest(d);
    if (CosObjGetType(d) != kCosArray || CosArrayLength(d) < 2) return false;
    out->page = CosArrayGet(d, 0);
    CosObj fit = CosArrayGet(d, 1);
    if (CosObjGetType(fit) != kCosName) return false;
    if (CosObjGetType(out->page) != kCosDict && CosObjGetType(out->page) != kCosInteger) return false;
    out->fit = CosNameValue(fit);
    for (int32_t i = 2; i < CosArrayLength(d); ++i) out->values.push_back(NumberOf(CosArrayGet(d, i)));
    return true;
}

bool SameDestination(CosObj a, CosObj b) {
    Destination da, db;
    if (!ResolveDestination(a, &da) || !ResolveDestination(b, &db)) return false;
    if (!CosObjEqual(da.page, db.page) || da.fit != db.fit || da.values.size() != db.values.size()) return false;
    // XYZ carries left, top and zoom; the zoom must be the same, the
    // coordinates nearly so. Every other fit carries coordinates only.
    const bool xyz = da.fit == AtomFromString("XYZ");
    for (size_t i = 0; i < da.values.size(); ++i) {
        const auto& va = da.values[i];
        const auto& vb = db.values[i];
        if (va.has_value() != vb.has_value()) return false;
        if (!va) continue;
        if (xyz && i == 2 ? *va != *vb : !Near(*va, *vb)) return false;
    }
    return true;
}

bool SameBytes(CosObj a, CosObj b) {
    if (CosObjGetType(a) != kCosString || CosObjGetType(b) != kCosString) return false;
    int64_t na = 0, nb = 0;
    const char* sa = CosStringValue(a, &na);
    const char* sb = CosStringValue(b, &nb);
    return na == nb && (na == 0 || std::memcmp(sa, sb, size_t(na)) == 0);
}

std::string DIPathOf(PDFileSpec fileSpec) {
    const int32_t size = PDFileSpecGetDIPath(fileSpec, nullptr, 0);
    if (size <= 0) return {};
    std::string path(size_t(size), '\0');
    PDFileSpecGetDIPath(fileSpec, path.data(), size);
    path.resize(size_t(size - 1));
    return path;
}

// Whether b continues a along the text's line (horizontal text: the same
// top and bottom, b's left at a's right or b's right at a's left).
bool Continues(const FixedRect& a, const FixedRect& b, bool horizontal) {
    if (horizontal)
        return Near(b.top, a.top) && Near(b.bottom, a.bottom) && (Near(b.left, a.right) || Near(b.right, a.left));
    return Near(b.left, a.left) && Near(b.right, a.right) && (Near(b.top, a.bottom) || Near(b.bottom, a.top));
}

// The joint of two pieces: the union, so no ordering of the two can leave
// an inverted rectangle behind.
void Join(FixedRect* a, const FixedRect& b) {
    const Fixed left = std::min({a->left, a->right, b.left, b.right});
    const Fixed right = std::max({a->left, a->right, b.left, b.right});
    const Fixed low = std::min({a->top, a->bottom, b.top, b.bottom});
    const Fixed high = std::max({a->top, a->bottom, b.top, b.bottom});
    *a = FixedRect{left, high, right, low};
}

}  // namespace

int ParagraphInfo::CollectLinkRects(int32_t first, int32_t last) {
    if (!textRange) _com_issue_error(E_POINTER);
    const int32_t length = int32_t(textRange->GetLength());
    const int32_t end = start + length - 1;
    if (length <= 0 || last < start || first > end || first > last) return kScbxErrorBadInput;
    first = std::max(first, start);
    last = std::min(last, end);

    const float dx = textShape ? textShape->parentOffsetX : 0.0f;
    const float dy = textShape ? textShape->parentOffsetY : 0.0f;
    const bool emfRoute = Options() && Options()->conversionRoute == kRouteEmf;
    // Lines are asked one by one: a line past the last is empty. A range
    // has no more lines than characters.
    for (long l = 1; l <= long(length); ++l) {
        PowerPoint::TextRangePtr line = textRange->Lines(l, 1);
        if (!line) _com_issue_error(E_POINTER);
        const int32_t lineLength = int32_t(line->GetLength());
        if (lineLength <= 0) break;
        const int32_t lineStart = int32_t(line->GetStart()) - 1;
        const int32_t lineEnd = lineStart + lineLength - 1;
        if (lineStart > end) break;
        if (first > lineEnd) continue;
        if (last < lineStart) break;

        const int32_t from = std::max(first, lineStart);
        const int32_t to = std::min(last, lineEnd);
        PowerPoint::TextRangePtr piece = textRange->Characters(from - start + 1, to - from + 1);
        if (!piece) _com_issue_error(E_POINTER);
        auto* record = new TextLinkRecord;
        try {
            GetTextRangeBounds(&record->slideRect, piece, dx, dy);
            PowerPoint::ActionSettingsPtr settings = piece->GetActionSettings();
            if (!settings) _com_issue_error(E_POINTER);
            LinkInfo* info = &record->link;
            if (ReadActionSetting(textShape, &info, settings, 1) == 0 && emfRoute)
                ReadActionSetting(textShape, &info, settings, 2);
        } catch (...) {
            delete record;
            throw;
        }
        links.push_back(record);
    }
    return 0;
}

void ParagraphInfo::WriteLinks(PDSElement parent) {
    CScribex* owner = Owner();
    if (!owner || !owner->pdDoc || !owner->currentPage) return;
    const CosObj page = PDPageGetCosObj(owner->currentPage);
    for (TextLinkRecord* record : links) {
        // A piece PowerPoint gave no bounds for has nowhere to go.
        if (IsEmptyFixedRect(record->pageBox) && !HasSlideRect(*record)) continue;
        EnsurePageBox(record);
        CosObj annot = CosNewNull();
        WriteLinkAction(textShape, &record->link, &record->pageBox, &annot);
        if (IsNullObj(annot)) continue;
        PDSElement link{};
        PDSElementCreate(owner->pdDoc, &link);
        PDSElementSetType(link, AtomFromString("Link"));
        if (Options() && Options()->strictStructure) SetStructElemType(link, PDDocGetCosDoc(owner->pdDoc));
        PDSElementInsertOBJRKid(link, page, annot, FOLIO_AFTER_LAST);
        PDSElementInsertKid(parent, FOLIO_AFTER_LAST, link);
    }
}

int GetLinkAnnotation(PDSElement link, CosObj* annot) {
    if (!annot) return kScbxErrorBadInput;
    *annot = CosObj{};
    CosObj found{};
    const FolioError error = FolioErrorFrame([&] {
        const FolioAtom objr = AtomFromString("OBJR");
        const int32_t count = PDSElementGetNumKids(link);
        for (int32_t i = 0; i < count; ++i) {
            Kid kid = GetKid(link, i);
            if (kid.kind == objr && !IsNullObj(kid.obj)) {
                found = kid.obj;
                return;
            }
        }
    });
    if (error) return kScbxErrorGeneric;
    *annot = found;
    return 0;
}

bool SameLinkAction(ParagraphInfo*, CosObj a, CosObj b) {
    bool same = false;
    FolioErrorFrame([&] {
        if (CosObjGetType(a) != kCosDict || CosObjGetType(b) != kCosDict) return;
        const FolioAtom linkType = AtomFromString("Link");
        PDAnnot annotA = PDAnnotFromCosObj(a), annotB = PDAnnotFromCosObj(b);
        if (PDAnnotGetSubtype(annotA) != linkType || PDAnnotGetSubtype(annotB) != linkType) return;
        CosObj actA = CosDictGet(a, AtomFromString("A")), actB = CosDictGet(b, AtomFromString("A"));
        if (CosObjGetType(actA) != kCosDict || CosObjGetType(actB) != kCosDict) return;
        PDAction actionA = PDActionNewFromCosObj(actA), actionB = PDActionNewFromCosObj(actB);
        if (!PDActionIsValid(actionA) || !PDActionIsValid(actionB)) return;
        const FolioAtom type = PDActionGetSubtype(actionA);
        if (type == FOLIO_NULL_ATOM || type != PDActionGetSubtype(actionB)) return;
        if (type == AtomFromString("GoTo")) {
            same = SameDestination(actA, actB);
        } else if (type == AtomFromString("Named")) {
            // A named action has no destination: the same name is the same jump.
            CosObj na = CosDictGet(actA, AtomFromString("N")), nb = CosDictGet(actB, AtomFromString("N"));
            same = CosObjGetType(na) == kCosName && CosObjGetType(nb) == kCosName &&
                   CosNameValue(na) == CosNameValue(nb);
        } else if (type == AtomFromString("URI")) {
            same = SameBytes(CosDictGet(actA, AtomFromString("URI")), CosDictGet(actB, AtomFromString("URI")));
        } else if (type == AtomFromString("Launch")) {
            PDFileSpec fa = PDActionGetFileSpec(actionA), fb = PDActionGetFileSpec(actionB);
            same = PDFileSpecIsValid(fa) && PDFileSpecIsValid(fb) && DIPathOf(fa) == DIPathOf(fb);
        }
    });
    return same;
}

int MergeLinkAnnotations(ParagraphInfo* paragraph, PDSElement link) {
    const int32_t orientation = paragraph && paragraph->textShape ? paragraph->textShape->textOrientation : 1;
    if (orientation != 1 && orientation != 5) return 0;
    const bool horizontal = orientation == 1;
    const FolioError error = FolioErrorFrame([&] {
        const FolioAtom objr = AtomFromString("OBJR");
        std::vector<Kid> removed;
        std::optional<PDAnnot> kept;
        FixedRect a{};
        const int32_t count = PDSElementGetNumKids(link);
        for (int32_t i = 0; i < count; ++i) {
            Kid kid = GetKid(link, i);
            if (kid.kind != objr) continue;
            if (IsNullObj(kid.obj)) break;
            if (CosObjGetType(kid.obj) != kCosDict) continue;
            PDAnnot annot = PDAnnotFromCosObj(kid.obj);
            if (!PDAnnotIsValid(annot)) continue;
            FixedRect b{};
            PDAnnotGetRect(annot, &b);
            if (!kept) {
                kept = annot;
                a = b;
            } else if (Continues(a, b, horizontal)) {
                Join(&a, b);
                removed.push_back(kid);
            } else {
                PDAnnotSetRect(*kept, &a);
                kept = annot;
                a = b;
            }
        }
        if (kept) PDAnnotSetRect(*kept, &a);
        for (const Kid& kid : removed) {
            PDSElementRemoveOBJRKid(link, kid.page, kid.obj);
            if (Owner() && Owner()->currentPage) RemovePageAnnot(Owner()->currentPage, kid.obj);
        }
    });
    return error ? -11 : 0;
}

int MergeLinkGroup(ParagraphInfo* paragraph, PDSElement parent, const std::vector<PDSElement>& group) {
    if (group.empty()) return 0;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        for (size_t i = 1; i < group.size(); ++i) {
            if (MoveStructKids(group[i], group[0], 0, -1) != 0) {
                result = -11;
                return;
            }
            PDSElementRemoveKid(parent, group[i]);
        }
        result = MergeLinkAnnotations(paragraph, group[0]);
    });
    return error ? -11 : result;
}

int MergeAdjacentLinks(ParagraphInfo* paragraph, PDSElement element) {
    int result = 0;
    bool failed = false;
    const FolioError error = FolioErrorFrame([&] {
        const FolioAtom structElem = AtomFromString("StructElem");
        const FolioAtom linkType = AtomFromString("Link");
        std::vector<PDSElement> group;
        CosObj groupAnnot{};
        int32_t count = PDSElementGetNumKids(element);
        auto merge = [&](int32_t* index) {
            const int rc = MergeLinkGroup(paragraph, element, group);
            if (rc < 0) failed = true;
            result = rc;
            // The group's later elements left the parent: the walk goes on
            // at the same kid, wherever it moved.
            const int32_t now = PDSElementGetNumKids(element);
            if (index) *index -= count - now;
            count = now;
            group.clear();
        };
        for (int32_t i = 0; i < count; ++i) {
            Kid kid = GetKid(element, i);
            const bool isLink = kid.kind == structElem && PDSElementGetType(kid.obj) == linkType;
            if (!isLink) {
                if (!group.empty()) merge(&i);
                continue;
            }
            CosObj annot{};
            const int rc = GetLinkAnnotation(kid.obj, &annot);
            result = rc;
            if (rc < 0) failed = true;
            if (!group.empty()) {
                const bool bothNull = IsNullObj(groupAnnot) && IsNullObj(annot);
                const bool bothSame = !IsNullObj(groupAnnot) && !IsNullObj(annot) &&
                                      SameLinkAction(paragraph, groupAnnot, annot);
                if (bothNull || bothSame) {
                    group.push_back(kid.obj);
                    continue;
                }
                merge(&i);
            }
            // A link that ends a group starts the next one: neighbours of
            // the same target merge wherever a run of them begins.
            groupAnnot = annot;
            group.push_back(kid.obj);
        }
        if (!group.empty()) merge(nullptr);
    });
    if (error) return kScbxErrorGeneric;
    // A merge that failed anywhere in the walk is the walk's failure.
    return failed ? -11 : result;
}

bool RectsNearlyEqual(const FixedRect& a, const FixedRect& b) {
    return Near(b.left, a.left) && Near(b.top, a.top) && Near(b.right, a.right) && Near(b.bottom, a.bottom);
}
