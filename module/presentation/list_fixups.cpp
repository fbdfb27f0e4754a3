// Lists and text structure fix-ups ("L", "LI", "Lbl", "LBody";
// ISO 32000 14.8.4.3.3).
//
// Print route: the paragraph elements are placed from the paragraph records,
// list items nested by indent level:
//
//   TextBox ── P
//           ├─ L ── LI ── Lbl
//           │       │  └─ LBody ── L ── LI ── Lbl      (a deeper item)
//           │       │                     └─ LBody
//           │       └ LI ── Lbl
//           │            └─ LBody
//           └─ P
//
// EMF route: the engine wrote its own P, H, L, LI and LBody elements; they
// are lined up with the paragraph records one to one, each LBody's bullet
// is split off into a Lbl, and a text box without any text becomes a Figure.
#include <deque>

#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "pdf/text_run_geometry.h"
#include "presentation/marker_lines.h"
#include "presentation/shape_structure.h"
#include "presentation/text_shape.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

bool IsNullObj(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

using Kid = ElementKid;
Kid GetKid(PDSElement element, int32_t index) { return GetElementKid(element, index); }

// The atoms are looked up once per pass, so types compare as atoms and not as strings. IsElement
// tests the kind first, because only a structure element kid can be asked for its type.
struct Atoms {
    FolioAtom structElem = AtomFromString("StructElem");
    FolioAtom mc = AtomFromString("MC");
    FolioAtom p = AtomFromString("P");
    FolioAtom l = AtomFromString("L");
    FolioAtom li = AtomFromString("LI");
    FolioAtom lbody = AtomFromString("LBody");
    bool IsElement(const Kid& k, FolioAtom type) const {
        return k.kind == structElem && PDSElementGetType(k.obj) == type;
    }
};

// The new element has no parent until the caller inserts it. The callers here run inside a
// FolioErrorFrame, which catches a library error raised on the way.
PDSElement NewElement(const char* type) {
    PDSElement e{};
    PDSElementCreate(gScribex->pdDoc, &e);
    PDSElementSetType(e, AtomFromString(type));
    if (gScribexOptions && gScribexOptions->strictStructure) SetStructElemType(e, gScribex->cosDoc);
    return e;
}

void Append(PDSElement parent, PDSElement kid) { PDSElementInsertKid(parent, FOLIO_AFTER_LAST, kid); }

int32_t KidCount(PDSElement e) { return PDSElementGetNumKids(e); }

// Where a marked-content container sits in the printed page content: its
// content and index, searched from the last element backwards, into nested
// containers too.
struct Place {
    // Null content means the container was not found; callers test this and not the index.
    PDEContent content = nullptr;
    int32_t index = -1;
};
Place FindContainer(PDEContent content, PDEContainer container) {
    if (!content) return {};
    for (int32_t i = PDEContentGetNumElems(content) - 1; i >= 0; --i) {
        PDEElement e = PDEContentGetElem(content, i);
        // The index counts within the content returned with it, which may be that of a nested
        // container, so the two are only valid together.
        if (e == container) return {content, i};
        if (PDEObjectGetType(e) == kPDEContainer) {
            Place inner = FindContainer(PDEContainerGetContent(e), container);
            if (inner.content) return inner;
        }
    }
    return {};
}

// A paragraph cursor past every paragraph for which skip holds.
template <class Skip>
int SkipParagraphs(CTextShape* shape, int cursor, Skip skip) {
    const int n = int(shape->paragraphs.size());
    while (cursor < n && skip(shape->paragraphs[size_t(cursor)])) ++cursor;
    // The result equals the number of paragraphs when none is left, so callers compare it with
    // that before indexing.
    return cursor;
}

// The marked-content kids of element, retagged: PDF marked content keeps
// its tag for life, so each container is replaced by one of the new tag
// with the same properties and content.
void RetagMarkedContent(PDSElement element, FolioAtom tag, PDEContent pageContent) {
    const FolioAtom mcKind = AtomFromString("MC");
    for (int32_t i = 0; i < KidCount(element); ++i) {
        Kid kid = GetKid(element, i);
        if (kid.kind != mcKind || !kid.container) continue;
        Place at = FindContainer(pageContent, kid.container);
        if (!at.content) continue;
        CosObj dict{};
        bool isInline = true;
        const bool hasDict = PDEContainerGetDict(kid.container, &dict, &isInline);
        PDEContainer fresh = PDEContainerCreate(tag, hasDict ? &dict : nullptr, isInline);
        PDEContent inside = PDEContainerGetContent(kid.container);
        if (inside) PDEContainerSetContent(fresh, inside);
        // This extra reference keeps the old container alive while it is taken out of both the
        // structure and the page content.
        PDEAcquire(kid.container);
        PDSElementRemoveMCKid(element, kid.page, kid.container);
        // The new container is added after the old one and then the old one is removed, which
        // keeps the drawing order. With the old one at 4, the new one goes in at 5 and drops back
        // to 4.
        PDEContentAddElem(at.content, at.index, fresh);
        PDEContentRemoveElem(at.content, at.index);
        PDSElementInsertMCKid(element, kid.page, fresh, i);
        PDERelease(kid.container);
        PDERelease(fresh);
    }
}

}  // namespace

int IsHeadingType(FolioAtom type) {
    if (type == FOLIO_NULL_ATOM) return 0;
    static const char* const kHeadings[] = {"H", "H1", "H2", "H3", "H4", "H5", "H6"};
    for (const char* h : kHeadings)
        if (type == AtomFromString(h)) return 1;
    return 0;
}

// A shape without any paragraph records counts as empty too.
int CTextShape::AllParagraphsEmpty() {
    for (ParagraphInfo* p : paragraphs)
        if (!p->IsBlank()) return 0;
    return 1;
}

// Walks the paragraph records in order with a stack of open lists, the innermost at the back.
// Records of kind 1 become list items; any other goes straight into container and closes all open
// lists. Returns -11 on a library error, or the negative code of the paragraph whose element could
// not be had.
int NestListItems(CTextShape* shape, PDSElement container) {
    if (!shape || !gScribex || !gScribex->pdDoc) return kScbxErrorBadInput;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        struct OpenList {
            PDSElement list;
            int32_t level;
        };
        std::deque<OpenList> stack;
        int32_t previousLevel = 0;
        PDSElement previousElement = CosNewNull();
        for (ParagraphInfo* p : shape->paragraphs) {
            PDSElement element{};
            result = p->GetOrCreateElement(&element);
            // This leaves only the lambda; the code reaches the caller through result.
            if (result < 0) return;
            if (p->kind != 1) {
                Append(container, element);
                previousLevel = 0;
                stack.clear();
            } else {
                PDSElement item = NewElement("LI");
                const int32_t level = p->indentLevel;
                PDSElement list{};
                // For levels 1, 2, 2, 1 the first item opens a list in container, the second opens
                // one inside the first item's body, the third joins it, and the fourth pops back
                // to the first list.
                if (stack.empty() || level > previousLevel) {
                    list = NewElement("L");
                    // While the stack is not empty, previousElement belongs to a list item,
                    // because any other paragraph clears the stack. The deeper list therefore
                    // hangs from the item before it.
                    Append(stack.empty() ? container : previousElement, list);
                    stack.push_back({list, level});
                } else if (level == previousLevel) {
                    list = stack.back().list;
                } else {
                    while (stack.size() > 1 && level < stack.back().level) stack.pop_back();
                    // The outermost list is not popped, so with levels 2, 1 the second item joins
                    // the first list. With levels 1, 3, 2 the third item joins the level 1 list,
                    // as no list of level 2 is open.
                    list = stack.back().list;
                }
                PDSElement label{};
                p->GetOrCreateLabel(&label);
                Append(list, item);
                Append(item, label);
                Append(item, element);
                previousLevel = level;
            }
            previousElement = element;
            p->WriteLayoutAttributes(element);
        }
    });
    return error ? -11 : result;
}

// Walks the P kids and the paragraph records side by side, each with its own index, pairing a P
// that has kids with a paragraph that has text and an empty P with a blank one. It ends at the
// first L, and other kids are passed over without using up a paragraph.
int CTextShape::InsertMissingParagraphs(PDSElement element) {
    if (!gScribex || !gScribex->pdDoc) return kScbxErrorBadInput;
    const FolioError error = FolioErrorFrame([&] {
        const Atoms a;
        const int32_t n = int32_t(paragraphs.size());
        int32_t kidIndex = 0, paragraphIndex = 0;
        while (kidIndex < KidCount(element) && paragraphIndex < n) {
            Kid kid = GetKid(element, kidIndex);
            if (a.IsElement(kid, a.l)) break;
            if (!a.IsElement(kid, a.p)) {
                ++kidIndex;
                continue;
            }
            const bool blank = paragraphs[size_t(paragraphIndex)]->IsBlank();
            const bool hasKids = KidCount(kid.obj) > 0;
            // An empty P facing a paragraph with text is surplus. Removing it brings the next kid
            // to kidIndex, so neither index moves.
            if (!hasKids && !blank) {
                PDSElementRemoveKid(element, kid.obj);
            } else if (hasKids && blank) {
                // A P with content cannot stand for a blank paragraph, so the blank one gets an
                // empty P of its own and counts as dealt with.
                PDSElementInsertKid(element, kidIndex, NewElement("P"));
                ++kidIndex;
                ++paragraphIndex;
            } else {
                ++kidIndex;
                ++paragraphIndex;
            }
        }
    });
    return error ? -11 : 0;
}

// Moves the first piece of the body's marked content into new marked content tagged Lbl, and
// returns a Lbl element holding it that the caller still has to insert. A return of 0 with a null
// label means there was nothing to split, so callers must check both.
int SplitBulletLabel(CTextShape*, PDSElement body, PDSElement* label) {
    if (!label) return kScbxErrorBadInput;
    *label = CosNewNull();
    if (!gScribex || !gScribex->pdDoc || !gScribex->pageContent) return 0;
    PDSElement made = CosNewNull();
    const FolioError error = FolioErrorFrame([&] {
        const FolioAtom mcKind = AtomFromString("MC");
        Kid first{};
        for (int32_t i = 0; i < KidCount(body) && !first.container; ++i) {
            Kid kid = GetKid(body, i);
            if (kid.kind == mcKind && kid.container) first = kid;
        }
        if (!first.container) return;
        PDEContent pageContent = gScribex->pageContent;
        Place at = FindContainer(pageContent, first.container);
        if (!at.content) return;
        PDEContent content = PDEContainerGetContent(first.container);
        if (!content || PDEContentGetNumElems(content) == 0) return;

        // The bullet is taken to be the first run when the content starts with text. An element of
        // another type, such as a picture bullet, is taken whole.
        PDEElement head = PDEContentGetElem(content, 0);
        PDEElement taken = nullptr;
        if (PDEObjectGetType(head) == kPDEText) {
            taken = PDETextCreate();
            CopyTextRun(head, kPDETextRun, 0, taken);
            PDETextRemove(head, kPDETextRun, 0, 1);
            // A text element left without runs is removed, so that the element count below shows
            // whether the bullet was all the container held.
            if (PDETextGetNumRuns(head) == 0) PDEContentRemoveElem(content, 0);
        } else {
            taken = PDEElementCopy(head, 0);
            PDEContentRemoveElem(content, 0);
        }
        PDEContent labelContent = PDEContentCreate();
        PDEContentAddElem(labelContent, FOLIO_AFTER_LAST, taken);
        PDERelease(taken);
        PDEContainer labelMc = PDEContainerCreate(AtomFromString("Lbl"), nullptr, true);
        PDEContainerSetContent(labelMc, labelContent);
        PDERelease(labelContent);
        // Immediately before the body's container: after the element before it.
        PDEContentAddElem(at.content, at.index - 1, labelMc);
        made = NewElement("Lbl");
        PDSElementInsertMCKid(made, first.page, labelMc, FOLIO_AFTER_LAST);
        PDERelease(labelMc);

        if (PDEContentGetNumElems(content) == 0) {
            // The container held nothing but the bullet, so it leaves the structure and the page
            // content. The extra reference keeps it valid through both removals.
            PDEAcquire(first.container);
            PDSElementRemoveMCKid(body, first.page, first.container);
            // The label's container was added ahead of this one and pushed it up by one: found at
            // 4, it is now at 5.
            PDEContentRemoveElem(at.content, at.index + 1);
            PDERelease(first.container);
        }
    });
    if (error) return kScbxErrorGeneric;
    *label = made;
    return 0;
}

// Pairs each LBody that has kids with the next list paragraph that has text. The cursor is shared
// with the caller and with the calls for nested lists, so paragraphs are used up in document order
// across all levels, and on return it stands after the last one used.
int FixupListBodies(CTextShape* shape, PDSElement list, int* cursor) {
    if (!shape || !cursor || !gScribex || !gScribex->pdDoc) return kScbxErrorBadInput;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        const Atoms a;
        const int n = int(shape->paragraphs.size());
        for (int32_t i = 0; i < KidCount(list); ++i) {
            Kid kid = GetKid(list, i);
            if (a.IsElement(kid, a.l)) {
                result = FixupListBodies(shape, kid.obj, cursor);
                continue;
            }
            if (!a.IsElement(kid, a.li)) continue;
            PDSElement item = kid.obj;
            for (int32_t j = 0; j < KidCount(item) && *cursor < n; ++j) {
                Kid body = GetKid(item, j);
                // An LBody without kids is passed over and uses up no paragraph.
                if (!a.IsElement(body, a.lbody) || KidCount(body.obj) == 0) continue;
                PDSElement label{};
                if (SplitBulletLabel(shape, body.obj, &label) == 0 && !IsNullObj(label)) {
                    PDSElementInsertKid(item, j, label);
                    // The item has gained a kid, so j moves on by one more and the loop continues
                    // with the kid after both label and body.
                    ++j;
                } else {
                    label = CosNewNull();
                }
                *cursor = SkipParagraphs(shape, *cursor, [](ParagraphInfo* p) { return p->IsBlank() || p->kind != 1; });
                if (*cursor >= n) continue;
                ParagraphInfo* p = shape->paragraphs[size_t((*cursor)++)];
                const int merged = MergeAdjacentLinks(p, body.obj);
                result = merged;
                // Only a label that was really split off is stored, so a null one does not replace
                // what the paragraph already has.
                if (!IsNullObj(label)) p->labelElement = label;
                if (merged >= 0) result = p->WriteLayoutAttributes(body.obj);
                // Nested lists come after the body has taken its own paragraph, because the parent
                // item's record precedes those of its deeper items.
                for (int32_t k = 0; k < KidCount(body.obj); ++k) {
                    Kid nested = GetKid(body.obj, k);
                    if (a.IsElement(nested, a.l)) result = FixupListBodies(shape, nested.obj, cursor);
                }
            }
        }
    });
    return error ? -11 : result;
}

// Turns a text box without text into a Figure. The kids are moved first because RetagMarkedContent
// looks only at direct kids of the element.
int RetagTextAsFigure(CTextShape* shape, PDSElement element) {
    if (!shape || !gScribex) return kScbxErrorBadInput;
    if (MoveStructKids(element, element, 1, -1) != 0) return kScbxErrorGeneric;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        const FolioAtom figure = AtomFromString("Figure");
        RetagMarkedContent(element, figure, gScribex->pageContent);
        PDSElementSetType(element, figure);
    });
    if (error) return kScbxErrorGeneric;

    // Alternative text already on the shape wins; the WordArt text is only a fallback.
    if (!shape->m_altText || SysStringLen(shape->m_altText) == 0) {
        try {
            if (shape->m_pptShape) {
                _bstr_t art = shape->m_pptShape->GetTextEffect()->GetText();
                if (art.length() > 0) {
                    // The old string may be null or allocated but empty, and SysFreeString accepts
                    // both. The copy then belongs to the shape.
                    SysFreeString(shape->m_altText);
                    shape->m_altText = art.copy();
                }
            }
        } catch (const _com_error&) {
            // No WordArt text: the figure goes without one.
        }
    }
    // An empty page box is filled in from the slide bounds, provided those have been set; a box
    // that is already there is kept.
    if (IsEmptyFixedRect(shape->m_bbox) && shape->m_bounds.left != kUnsetCoord) {
        const SlidePageMapping m = CurrentSlidePageMapping(gScribex);
        SlideRectToPageRect(&shape->m_bounds, &shape->m_bbox, &m);
    }
    // The qualified name calls the base class version directly, bypassing any override in
    // CTextShape.
    result = shape->CShape::AddLayoutAttributes(element);
    return result;
}

// Entry point for structure written by the engine. A box without text is handed to
// RetagTextAsFigure and is then finished; otherwise missing paragraphs are added first, and the
// kids are paired with the paragraph records through one cursor.
int CTextShape::FixupStructure(PDSElement element) {
    if (!gScribex || !gScribex->pdDoc) return kScbxErrorBadInput;
    int found = 0;
    int result = StructElemHasText(element, &found);
    if (result < 0) return result;
    if (!found) return RetagTextAsFigure(this, element);

    // The counts also differ whenever a list is present, since it is one kid for several
    // paragraphs: a P and a list of three items make 2 kids for 4 paragraphs.
    // InsertMissingParagraphs then aligns only what comes before the list.
    if (!isTitle && size_t(KidCount(element)) != paragraphs.size()) {
        result = InsertMissingParagraphs(element);
        if (result < 0) return result;
    }

    const FolioError error = FolioErrorFrame([&] {
        const Atoms a;
        const int n = int(paragraphs.size());
        int cursor = 0;
        for (int32_t i = 0; i < KidCount(element) && cursor < n; ++i) {
            Kid kid = GetKid(element, i);
            if (kid.kind != a.structElem) continue;
            const FolioAtom type = PDSElementGetType(kid.obj);
            if (type == a.l) {
                // The list moves the cursor past the paragraphs of its items, so the kids after it
                // continue with the right records.
                result = FixupListBodies(this, kid.obj, &cursor);
                continue;
            }
            if (type != a.p && !IsHeadingType(type)) continue;
            if (KidCount(kid.obj) == 0) {
                ParagraphInfo* p = paragraphs[size_t(cursor)];
                // An empty element uses up a paragraph only if that paragraph is blank too;
                // otherwise the cursor waits for a kid with content.
                if (p->IsBlank()) {
                    result = p->WriteLayoutAttributes(kid.obj);
                    ++cursor;
                }
                continue;
            }
            cursor = SkipParagraphs(this, cursor, [](ParagraphInfo* p) { return p->IsBlank(); });
            if (cursor >= n) break;
            ParagraphInfo* p = paragraphs[size_t(cursor++)];
            // The cursor has already moved on, so a paragraph of another kind is used up by this
            // kid but gets no links merged and no attributes here.
            if (p->kind == 0) {
                result = MergeAdjacentLinks(p, kid.obj);
                if (result >= 0) result = p->WriteLayoutAttributes(kid.obj);
            }
        }
    });
    return error ? -11 : result;
}
