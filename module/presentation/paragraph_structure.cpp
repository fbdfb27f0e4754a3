// Paragraph structure elements ("P", "H1", "LBody", "Lbl") and their
// Layout attributes (ISO 32000 14.8.5.4).
//
// A paragraph's run containers become marked content on the page:
//
//   page content:  ... /P <</MCID n>> BDC [copied runs] EMC ...
//   structure:     P ── MCID n
//                  P ── Link ── MCID m, OBJR ──> /Annot /Subtype /Link
//                  LI ── Lbl ── MCID k          (the bullet)
//                     └─ LBody ── MCID j        (the item's text)
//
// A Lbl carries its own Layout attribute: /Placement /Inline and the /BBox
// around all of the bullet's pieces.
#include "presentation/paragraph_info.h"

#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/animation.h"
#include "presentation/document_context.h"
#include "presentation/shape_structure.h"
#include "presentation/text_shape.h"
#include "support/conversion_route.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

bool IsNullObj(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

bool HasFlags(uint32_t flags, uint32_t mask) { return (flags & mask) == mask; }

// The paragraph code's own pair, or the shape code's where no paragraph
// record was initialised (a record made by hand, a cell's).
CScribex* Owner() { return gParagraphScribex ? gParagraphScribex : gScribex; }
ConversionOptions* Options() { return gParagraphOptions ? gParagraphOptions : gScribexOptions; }

bool Strict() { return Options() && Options()->strictStructure != 0; }

PDSElement NewElement(PDDoc doc, const char* type) {
    PDSElement e{};
    PDSElementCreate(doc, &e);
    PDSElementSetType(e, AtomFromString(type));
    if (Strict()) SetStructElemType(e, PDDocGetCosDoc(doc));
    return e;
}

float EdgeOf(const SlideRect& r, int32_t edge) {
    switch (edge) {
        case 0:
            return r.left;
        case 1:
            return r.top;
        case 2:
            return r.right;
        default:
            return r.bottom;
    }
}

CosObj FixedNumber(CosDoc cos, float value) { return CosNewFixed(cos, false, FloatToFixed(value)); }

const char* TextAlignName(int32_t alignment, int32_t direction) {
    switch (alignment) {
        case 1:
            return direction == 1 ? "Start" : "End";
        case 2:
            return "Center";
        case 3:
            return direction == 1 ? "End" : "Start";
        case 4:
        case 5:
        case 6:
        case 7:
            return "Justify";
        default:
            return "Start";
    }
}

void PutName(CosObj dict, const char* key, const char* name, CosDoc cos) {
    CosDictPut(dict, AtomFromString(key), CosNewName(cos, false, AtomFromString(name)));
}

PDDoc CurrentDoc() { return Owner() ? Owner()->pdDoc : nullptr; }

}  // namespace

int ParagraphInfo::GetOrCreateElement(PDSElement* out) {
    if (IsNullObj(element) && !CurrentDoc()) {
        if (out) *out = CosNewNull();
        return kScbxErrorBadInput;
    }
    if (IsNullObj(element)) {
        const bool titleHeading = textShape && textShape->isTitle && index == 1;
        const char* type = kind == 1 ? "LBody" : (kind == 0 && titleHeading) ? "H1" : "P";
        element = NewElement(CurrentDoc(), type);
        // Nothing of the paragraph reached the page: its text stays readable.
        if (runIndices.empty()) SetStructElemText(&element, text);
    }
    if (out) *out = element;
    return 0;
}

int ParagraphInfo::GetOrCreateLabel(PDSElement* out) {
    if (kind != 1) {
        if (out) *out = CosNewNull();
        return kScbxErrorNoContent;
    }
    if (IsNullObj(labelElement)) {
        if (!CurrentDoc()) {
            if (out) *out = CosNewNull();
            return kScbxErrorBadInput;
        }
        labelElement = NewElement(CurrentDoc(), "Lbl");
    }
    if (out) *out = labelElement;
    return 0;
}

void ParagraphInfo::WriteContainer(int container, PDEContent content, int32_t insertAt) {
    if (!runContainers || container < 0 || size_t(container) >= runContainers->size() || !content) return;
    RunContainerRecord& record = (*runContainers)[size_t(container)];
    if (!record.element) return;
    // Without a page to tag, the caller's frame puts the content out untagged.
    if (!CurrentDoc() || !Owner()->currentPage) RaiseFolioError(kFolioErrNotInitialized);

    PDSElement paragraphElement{};
    GetOrCreateElement(&paragraphElement);
    const bool isLink = HasFlags(record.flags, kRunLinkText);
    const bool isLabel = !isLink && HasFlags(record.flags, kRunBullet);
    const FolioAtom tag = isLink    ? AtomFromString("Link")
                          : isLabel ? AtomFromString("Lbl")
                                    : PDSElementGetType(paragraphElement);

    PDEContent inner = PDEContentCreate();
    PDEContainer mc = PDEContainerCreate(tag, nullptr, true);
    try {
        PDEContainerSetContent(mc, inner);
        PDEContent target = inner;
        if (animation) {
            PDEContent wrapped = nullptr;
            if (CreateAnimationOCG(textShape, animation, inner, &wrapped) == 0 && wrapped) target = wrapped;
        }
        PDEContentAddElem(target, FOLIO_AFTER_LAST, record.element);

        const CosObj page = PDPageGetCosObj(Owner()->currentPage);
        FixedRect box{};
        PDEElementGetBBox(mc, &box);
        if (isLink) {
            PDSElement link = NewElement(CurrentDoc(), "Link");
            PDSElementInsertMCKid(link, page, mc, FOLIO_AFTER_LAST);
            PDSElementInsertKid(paragraphElement, FOLIO_AFTER_LAST, link);
            if (record.link) {
                CosObj annot = CosNewNull();
                WriteLinkAction(textShape, &record.link->link, &box, &annot);
                if (!IsNullObj(annot)) PDSElementInsertOBJRKid(link, page, annot, FOLIO_AFTER_LAST);
            }
        } else if (isLabel) {
            PDSElement label{};
            GetOrCreateLabel(&label);
            PDSElementInsertMCKid(label, page, mc, FOLIO_AFTER_LAST);
            UnionFixedRect(&labelBox, &box);
        } else {
            PDSElementInsertMCKid(paragraphElement, page, mc, FOLIO_AFTER_LAST);
        }
        // Last: should the library raise before, the caller still has the
        // record's element to put on the page untagged, and no copy is there.
        PDEContentAddElem(content, insertAt, mc);
    } catch (...) {
        PDERelease(mc);
        PDERelease(inner);
        throw;
    }

    // The page content holds the container now; the record names it from
    // here on. The record's element itself is left to whoever made it.
    record.element = mc;
    PDERelease(mc);
    PDERelease(inner);
}

int ParagraphInfo::ReadStyle() {
    if (!textRange || !paragraphFormat) _com_issue_error(E_POINTER);
    delete style;
    style = nullptr;
    auto* s = new ParagraphStyle;
    try {
        const int32_t orientation = textShape ? textShape->textOrientation : 1;
        const CScribex* owner = Owner();
        const float width = owner ? (orientation == 1 ? owner->slideWidth : owner->slideHeight) : 0.0f;
        PowerPoint::FontPtr font = textRange->GetFont();
        if (!font) _com_issue_error(E_POINTER);
        s->direction = textDirection;
        s->alignment = int32_t(paragraphFormat->GetAlignment());
        s->spaceBefore = paragraphFormat->GetSpaceBefore();
        s->spaceAfter = paragraphFormat->GetSpaceAfter();
        s->startIndent = EdgeOf(textBounds.rect, textBounds.physicalStart);
        s->endIndent = width - EdgeOf(textBounds.rect, textBounds.physicalEnd);
        s->writingMode = AtomFromString(s->direction == 2 ? "RlTb" : "LrTb");
        s->underline = font->GetUnderline() != 0 ? 1 : 0;
    } catch (...) {
        delete s;
        throw;
    }
    style = s;
    return 0;
}

int ParagraphInfo::WriteLayoutAttributes(PDSElement target) {
    if (!style) return 1;
    PDDoc doc = CurrentDoc();
    if (!doc) return kScbxErrorBadInput;
    CosDoc cos = PDDocGetCosDoc(doc);
    PDSAttrObj attr{};
    PDSAttrObjCreate(doc, AtomFromString("Layout"), true, &attr);
    const FolioAtom mode = style->writingMode != FOLIO_NULL_ATOM
                               ? style->writingMode
                               : AtomFromString(style->direction == 2 ? "RlTb" : "LrTb");
    CosDictPut(attr, AtomFromString("WritingMode"), CosNewName(cos, false, mode));
    PutName(attr, "TextAlign", TextAlignName(style->alignment, style->direction), cos);
    CosDictPut(attr, AtomFromString("StartIndent"), FixedNumber(cos, style->startIndent));
    CosDictPut(attr, AtomFromString("EndIndent"), FixedNumber(cos, style->endIndent));
    if (FloatToFixed(style->spaceBefore) != 0)
        CosDictPut(attr, AtomFromString("SpaceBefore"), FixedNumber(cos, style->spaceBefore));
    if (FloatToFixed(style->spaceAfter) != 0)
        CosDictPut(attr, AtomFromString("SpaceAfter"), FixedNumber(cos, style->spaceAfter));
    // An underline is not written: TextDecorationType belongs to inline-level
    // elements only (ISO 32000-1 14.8.5.4.4), never to a paragraph.
    PDSElementAddAttrObj(target, attr);
    if (!IsNullObj(labelElement)) WriteLabelLayout(labelElement);
    return 0;
}

int ParagraphInfo::WriteLabelLayout(PDSElement label) {
    PDDoc doc = CurrentDoc();
    if (!doc) return kScbxErrorBadInput;
    CosDoc cos = PDDocGetCosDoc(doc);
    PDSAttrObj attr{};
    PDSAttrObjCreate(doc, AtomFromString("Layout"), true, &attr);
    PutName(attr, "Placement", "Inline", cos);
    // The engine's labels arrive with their marked content but no box of ours.
    if (IsEmptyFixedRect(labelBox) && Options() && Options()->conversionRoute == kRouteEmf) {
        FixedRect box{};
        MakeEmptyFixedRect(&box);
        if (GetStructElemContentBBox(&box, label) == 0) labelBox = box;
    }
    if (!IsEmptyFixedRect(labelBox)) {
        CosObj array = CosNewArray(cos, false, 4);
        const Fixed values[] = {labelBox.left, labelBox.bottom, labelBox.right, labelBox.top};
        for (int32_t i = 0; i < 4; ++i) CosArrayPut(array, i, CosNewFixed(cos, false, values[i]));
        CosDictPut(attr, AtomFromString("BBox"), array);
    }
    PDSElementAddAttrObj(label, attr);
    return 0;
}
