// Structure elements of shapes (ISO 32000 14.7.2 with 14.7.4 marked content
// and 14.8.5.4 layout attributes).
//
// Print route: the shape's element, under a Link element when the shape has
// a link, holding one marked-content sequence of the shape's elements:
//
//   parent /K [ ... << /S /Link /K [ OBJR  << /S /Shape /K [mcid] >> ] >> ]
//   page content:  /Shape << /MCID n >> BDC  (the shape's elements)  EMC
//
// A media or 3D shape's element holds an "Annot" element with an object
// reference to its player or 3D annotation instead of marked content.
//
// EMF route: the engine has written an element per drawn object as kids of
// the slide's element; each shape claims the next one of its kind, in the
// slide's shape order, and retypes, moves and attributes it.
#include "presentation/shape_structure.h"

#include <cstdlib>
#include <string>

#include "media/media_info.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_text.h"
#include "pdf/slide_page_map.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/animation.h"
#include "presentation/com_identity.h"
#include "presentation/hyperlinks.h"
#include "presentation/layout_artifacts.h"
#include "presentation/marker_lines.h"
#include "presentation/pagination_artifacts.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_media.h"
#include "presentation/slide.h"
#include "support/feature_state.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// The atoms are looked up again for each instance, so a search builds one and hands it down
// through its recursion. Types and kid kinds are then compared as plain atom values.
struct Atoms {
    FolioAtom structElem = AtomFromString("StructElem");
    FolioAtom mc = AtomFromString("MC");
    FolioAtom objr = AtomFromString("OBJR");
    FolioAtom link = AtomFromString("Link");
    FolioAtom span = AtomFromString("Span");
    FolioAtom figure = AtomFromString("Figure");
    FolioAtom textBox = AtomFromString("TextBox");
    FolioAtom table = AtomFromString("Table");
};

using Kid = ElementKid;
Kid GetKid(PDSElement element, int32_t index) { return GetElementKid(element, index); }

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

// The document set on gScribex wins; the one behind pdDoc is the fallback. New Cos objects have to
// be made in the same document as the element they are put into, so the helpers here all ask this
// function.
CosDoc ConversionCosDoc() { return gScribex->cosDoc ? gScribex->cosDoc : PDDocGetCosDoc(gScribex->pdDoc); }

// Without options no links are wanted, so callers may ask before they have checked
// gScribexOptions.
bool LinksWanted() {
    return gScribexOptions && (gScribexOptions->convertExternalLinks || gScribexOptions->convertInternalLinks);
}

bool IsPaginationPlaceholder(int32_t type) {
    return type == PowerPoint::ppPlaceholderSlideNumber || type == PowerPoint::ppPlaceholderFooter ||
           type == PowerPoint::ppPlaceholderDate;
}

// The player or 3D annotation the shape wrote; the null object when there
// is none.
CosObj MediaAnnotation(const CShape* shape) {
    // The flag alone is not enough, the media object must exist too. A shape that has both media
    // and 3D content yields the media annotation.
    if ((shape->m_actionFlags & kShapeMedia) && shape->m_richMedia) return RichMediaAnnotationOf(shape);
    if ((shape->m_actionFlags & kShape3D) && shape->m_u3d) return U3DAnnotationOf(shape);
    return CosObj{};
}

// Tests the same conditions as MediaAnnotation, so the two must change together. True does not
// promise an annotation: the lookup may still give the null object, and callers test for that.
bool IsMediaShape(const CShape* shape) {
    return ((shape->m_actionFlags & kShapeMedia) && shape->m_richMedia) ||
           ((shape->m_actionFlags & kShape3D) && shape->m_u3d);
}

// Gives an element that has no parent yet; the caller inserts it. It catches nothing itself, so it
// has to run inside a caller's FolioErrorFrame. The /Type entry is written under strictStructure
// only.
PDSElement NewElement(FolioAtom type) {
    PDSElement element{};
    PDSElementCreate(gScribex->pdDoc, &element);
    PDSElementSetType(element, type);
    if (gScribexOptions->strictStructure) SetStructElemType(element, ConversionCosDoc());
    return element;
}

// What a media annotation plays, in words, for PDF/UA (ISO 14289-1 7.18.1
// asks every annotation for Contents): the shape's alternate text; for a
// sound or movie of the slide the shape's name, which PowerPoint gives after
// the file it inserted; for a sound of an action the sound's file name.
// Empty when there is none.
_bstr_t MediaDescription(const CShape* shape) {
    // Alternate text goes first because it needs no call into PowerPoint and is the only source
    // left when the shape has no COM object.
    if (shape->m_altText && SysStringLen(shape->m_altText) > 0) return _bstr_t(shape->m_altText);
    if (!shape->m_pptShape) return _bstr_t();
    try {
        const long mediaType = shape->m_pptShape->GetMediaType();
        // 2 is ppMediaTypeSound and 3 is ppMediaTypeMovie. Any other value leads to the path of
        // m_media, if there is one, and otherwise to the shape name.
        const bool soundOrMovie = mediaType == 2 || mediaType == 3;
        if (!soundOrMovie && shape->m_media && shape->m_media->mediaPath.length()) {
            const std::u16string path(static_cast<const char16_t*>(shape->m_media->mediaPath));
            // Both separators count, so "C:\sounds\ding.wav" and "sounds/ding.wav" both give
            // "ding.wav". A path without a separator is used whole.
            const size_t slash = path.find_last_of(u"\\/");
            return _bstr_t(slash == std::u16string::npos ? path.c_str() : path.substr(slash + 1).c_str());
        }
        return shape->m_pptShape->GetName();
    } catch (const _com_error&) {
        // A failing COM call counts as having no description, so the annotation simply gets no
        // Contents and the conversion goes on.
        return _bstr_t();
    }
}

void PutMediaContents(const CShape* shape, CosObj annotation) {
    // An annotation that already has Contents keeps it, so a second call for the same annotation
    // changes nothing.
    if (!gScribexOptions->pdfUaIdentification || CosDictKnown(annotation, AtomFromString("Contents"))) return;
    const _bstr_t text = MediaDescription(shape);
    if (!text.length()) return;
    char* bytes = nullptr;
    // The buffer belongs to this function once the call returns and is released with std::free
    // after the string object has been made.
    const int64_t length = WideToPdfText(static_cast<const char16_t*>(text), &bytes);
    if (!bytes) return;
    CosDictPut(annotation, AtomFromString("Contents"), CosNewString(ConversionCosDoc(), false, bytes, length));
    std::free(bytes);
}

// An "Annot" element referencing the shape's annotation, as the first kid
// of owner.
void InsertAnnotElement(const CShape* shape, PDSElement owner, CosObj annotation) {
    PutMediaContents(shape, annotation);
    PDSElement annot = NewElement(AtomFromString("Annot"));
    PDSElementInsertKid(owner, FOLIO_BEFORE_FIRST, annot);
    // The object reference names the current page, so this has to run while the page that carries
    // the annotation is still current.
    PDSElementInsertOBJRKid(annot, PDPageGetCosObj(gScribex->currentPage), annotation, FOLIO_AFTER_LAST);
}

// Text and table shapes ask for their own types, while any other class code accepts whatever is
// not a TextBox, Table or Span. A picture thus matches a Figure, but also a Link or a P. A Figure
// with a text box inside matches a text shape and a picture alike, so the order in which shapes
// claim elements decides who gets it.
bool MatchesKind(PDSElement element, int32_t classCode) {
    const Atoms a;
    const FolioAtom type = PDSElementGetType(element);
    if (classCode == kClassText) return type == a.textBox || (type == a.figure && FigureHasTextBox(element, true));
    if (classCode == kClassTable) return type == a.table;
    return type != a.textBox && type != a.table && type != a.span;
}

// Searches depth first and in document order, below the element only: the element itself is not
// tested. A Span never matches a non-text, non-table shape, but its kids are still searched. The
// type is written on success only, so callers preset it.
bool FindMatching(const Atoms& a, PDSElement element, FolioAtom* type, int32_t classCode) {
    const int32_t count = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < count; ++i) {
        Kid kid = GetKid(element, i);
        if (kid.kind != a.structElem) continue;
        if (MatchesKind(kid.obj, classCode)) {
            if (type) *type = PDSElementGetType(kid.obj);
            return true;
        }
        if (FindMatching(a, kid.obj, type, classCode)) return true;
    }
    return false;
}

// The marked-content container of the element's first kid, or of that
// kid's first kid.
PDEContainer FirstMarkedContent(const Atoms& a, PDSElement element) {
    if (PDSElementGetNumKids(element) == 0) return nullptr;
    Kid kid = GetKid(element, 0);
    if (kid.kind == a.mc) return kid.container;
    // Looks one level down and no further. An element that starts with an object reference, or
    // whose first kid is empty, has no container here.
    if (kid.kind != a.structElem || PDSElementGetNumKids(kid.obj) == 0) return nullptr;
    Kid inner = GetKid(kid.obj, 0);
    return inner.kind == a.mc ? inner.container : nullptr;
}

// The differences are taken in 64 bits because subtracting two far apart 32-bit coordinates could
// overflow. The limit is exclusive: with a tolerance of 0x50000 an edge that is off by 0x4FFFF
// passes and one off by 0x50000 does not.
bool BoxesWithin(const FixedRect& a, const FixedRect& b, int64_t tolerance) {
    return std::llabs(int64_t(a.left) - b.left) < tolerance && std::llabs(int64_t(a.right) - b.right) < tolerance &&
           std::llabs(int64_t(a.top) - b.top) < tolerance && std::llabs(int64_t(a.bottom) - b.bottom) < tolerance;
}

// Compares COM identity rather than pointers, since two interface pointers can stand for one
// object. True also proves that m_container is a CSlide, which EmitLeafStructure relies on for its
// static_cast.
bool IsTitleShapeOfSlide(const CShape* shape) {
    if (!shape->m_container || shape->m_container->kind != kContainerSlide || !shape->m_pptShape) return false;
    const CSlide* slide = dynamic_cast<const CSlide*>(shape->m_container);
    if (!slide || !slide->titleShape) return false;
    try {
        return CompareComIdentity(slide->titleShape, shape->m_pptShape) == 0;
    } catch (const _com_error&) {
        return false;
    }
}

}  // namespace

void SetStructElemType(PDSElement element, CosDoc doc) {
    if (IsNull(element) || !doc) return;
    CosDictPut(element, AtomFromString("Type"), CosNewName(doc, false, AtomFromString("StructElem")));
}

// Builds the element and the drawing together for the print route. The out element is nulled first
// and stays null when building fails. A negative result does not mean that nothing was drawn: the
// recovery below may have put the shape on the page untagged.
int CShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    if (out) *out = PDSElement{};
    if (!gScribex || !gScribexOptions || !gScribex->pdDoc || !gScribex->currentPage) return kScbxErrorGeneric;
    int result = 0;
    PDEContent content = nullptr;
    PDEContainer marked = nullptr;
    bool emitted = false;
    bool shadowEmitted = false;
    // The objects and flags used after the frame are declared outside it, so that recovery and
    // release can tell how far the work got. A return inside the lambda leaves only the lambda.
    const FolioError error = FolioErrorFrame([&] {
        const FolioAtom type = AtomFromString(m_structType ? m_structType : "Shape");
        PDSElement element = NewElement(type);
        PDSElement link{};
        // The link stays null when the shape has none, and InsertStructElem then puts the element
        // directly under the parent.
        if (LinksWanted()) WriteLinkAnnotation(element, &link);

        const CosObj annotation = IsMediaShape(this) ? MediaAnnotation(this) : CosObj{};
        // A media shape whose annotation is missing falls through and is tagged like any other
        // drawing, so its picture still reaches the page.
        if (!IsNull(annotation)) {
            InsertAnnotElement(this, element, annotation);
            result = InsertStructElem(element, parent, link, FOLIO_AFTER_LAST, &element);
            if (out) *out = element;
            return;
        }

        content = PDEContentCreate();
        marked = PDEContainerCreate(type, nullptr, false);
        // The target is where the shape's elements go: the content made for the animation if that
        // succeeded, otherwise the container's own content. A failed animation setup therefore
        // costs the animation, not the drawing.
        PDEContent target = content;
        if (m_animation) {
            PDEContent animated = nullptr;
            if (CreateAnimationOCG(this, m_animation, content, &animated) >= 0 && animated) target = animated;
        }
        // The outer shadow only decorates the shape: a Layout artifact
        // before the shape's own drawing, which is the element's content.
        const std::vector<bool> isShadow = FindShadowElements(*this);
        std::vector<PDEElement> shadow;
        for (size_t i = 0; i < m_contentElements.size(); ++i) {
            PDEElement e = m_contentElements[i];
            // Null entries are skipped, not removed, because isShadow runs parallel to
            // m_contentElements by index.
            if (!e) continue;
            if (isShadow[i])
                shadow.push_back(e);
            else
                PDEContentAddElem(target, FOLIO_AFTER_LAST, e);
        }
        PDEContainerSetContent(marked, content);
        // The shadow has to be emitted before the container: later page content paints over
        // earlier content, so the other order would lay the shadow on top of the shape.
        if (!shadow.empty()) EmitLayoutArtifact(this, shadow);
        shadowEmitted = !shadow.empty();
        if (m_container)
            m_container->EmitElement(marked);
        else
            PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, marked);
        // From here on the drawing is on the page inside the container, and recovery must unwrap
        // it instead of adding the elements a second time.
        emitted = true;

        result = InsertStructElem(element, parent, link, FOLIO_AFTER_LAST, &element);
        // InsertStructElem catches its own errors and returns a code, so the failure is raised
        // again here to reach the untagged fallback below.
        if (result < 0) RaiseFolioError(kFolioErrGeneral);
        PDSElementInsertMCKid(element, PDPageGetCosObj(gScribex->currentPage), marked, FOLIO_AFTER_LAST);
        if (out) *out = element;

        // A group that was not ungrouped gets one element for all its children, so the children's
        // links are written into that element. Ungrouped children are left out here.
        if (!m_ungrouped && LinksWanted())
            for (CShape* child : m_children)
                if (child) child->WriteLinkAnnotationInParent(element);
    });

    if (error) {
        // The element failed, not the drawing: the shape's elements go onto
        // the page untagged rather than being lost.
        if (out) *out = PDSElement{};
        FolioErrorFrame([&] {
            // Unwrapping leaves the elements where they already are in the page order. The steps
            // after it are for a container that never reached the page or could not be unwrapped.
            if (emitted && UnwrapContainer(gScribex->newContent, marked)) return;
            if (!shadowEmitted) {
                AddContentToPage();
                return;
            }
            // The shadow is on the page already, as an artifact.
            const std::vector<bool> isShadow = FindShadowElements(*this);
            for (size_t i = 0; i < m_contentElements.size(); ++i)
                if (m_contentElements[i] && !isShadow[i]) {
                    if (m_container)
                        m_container->EmitElement(m_contentElements[i]);
                    else
                        PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, m_contentElements[i]);
                }
        });
        result = -11;
    }
    // Runs after success and failure alike, in a frame of its own so that an error while releasing
    // cannot escape or change the result.
    FolioErrorFrame([&] {
        if (marked) PDERelease(marked);
        if (content) PDERelease(content);
    });
    return result;
}

// With a link, the link takes the place at index and the element becomes its last kid, giving
// parent, Link, Shape; without one the element takes the place itself. Errors come back as -11 and
// are not raised, so a caller inside a frame has to check the result.
int CShape::InsertStructElem(PDSElement element, PDSElement parent, PDSElement link, int32_t index, PDSElement* out) {
    const FolioError error = FolioErrorFrame([&] {
        if (!IsNull(link)) {
            PDSElementInsertKid(parent, index, link);
            PDSElementInsertKid(link, FOLIO_AFTER_LAST, element);
        } else {
            PDSElementInsertKid(parent, index, element);
        }
    });
    if (out) *out = element;
    return error ? -11 : 0;
}

int CShape::AddLayoutAttributes(PDSElement element) {
    // 1 means that there was nothing to write. It is not negative, so tests for failure let it
    // pass.
    if (IsEmptyFixedRect(m_bbox)) return 1;
    if (!gScribex || !gScribex->pdDoc) return kScbxErrorGeneric;
    const FolioError error = FolioErrorFrame([&] {
        CosDoc cos = ConversionCosDoc();
        PDSAttrObj attr{};
        PDSAttrObjCreate(gScribex->pdDoc, AtomFromString("Layout"), true, &attr);
        CosObj box = CosNewArray(cos, false, 4);
        // BBox wants left, bottom, right, top, which is not the member order one might expect of a
        // rectangle.
        const Fixed values[] = {m_bbox.left, m_bbox.bottom, m_bbox.right, m_bbox.top};
        for (int32_t i = 0; i < 4; ++i) CosArrayPut(box, i, CosNewFixed(cos, false, values[i]));
        CosDictPut(attr, AtomFromString("BBox"), box);
        CosDictPut(attr, AtomFromString("Placement"), CosNewName(cos, false, AtomFromString("Block")));
        // Indents are measured along the writing direction, which a rotated
        // page turns to the vertical.
        const FixedRect& media = gScribex->pageBox;
        // On an unrotated page box from 0 to 720, a shape from 100 to 300 gets a StartIndent of
        // 100 and an EndIndent of 420. On a rotated page box with its top at 540, a shape from 50
        // up to 200 gets 50 and 340.
        Fixed start = m_bbox.left;
        Fixed end = media.right - m_bbox.right;
        if (gScribex->pageRotation != 0) {
            start = m_bbox.bottom;
            end = media.top - m_bbox.top;
        }
        CosDictPut(attr, AtomFromString("StartIndent"), CosNewFixed(cos, false, start));
        CosDictPut(attr, AtomFromString("EndIndent"), CosNewFixed(cos, false, end));
        PDSElementAddAttrObj(element, attr);
    });
    return error ? -11 : 0;
}

int CShape::SetAltText(PDSElement* element) {
    // Shapes directly inside a table get no alternate text of their own; 1 again means skipped,
    // not failed.
    if (m_parent && m_parent->m_classCode == kClassTable) return 1;
    if (!element || !m_altText || SysStringLen(m_altText) == 0) return 0;
    char* bytes = nullptr;
    const int64_t length = WideToPdfText(m_altText, &bytes);
    if (!bytes) return kScbxErrorOutOfMemory;
    // The frame catches an error from setting the text, so the buffer is freed on either path.
    const FolioError error = FolioErrorFrame([&] { PDSElementSetAlt(*element, bytes, int32_t(length)); });
    std::free(bytes);
    return error ? -11 : 0;
}

// A shape with children takes one element for the whole group and lets the children claim among
// its kids; a shape without children claims a single element. Both start looking at *kidIndex.
int CShape::EmitStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent) {
    if (m_children.empty()) return EmitLeafStructure(slideElement, kidIndex, shapeIndex, parent);
    return EmitGroupStructure(slideElement, kidIndex, shapeIndex, parent);
}

// An error while reading the element counts as no match, so callers need no frame of their own.
bool CShape::MatchesShapeElement(PDSElement element) {
    bool matches = false;
    if (FolioErrorFrame([&] { matches = !IsNull(element) && MatchesKind(element, m_classCode); }) != 0) return false;
    return matches;
}

bool CShape::FindMatchingElement(PDSElement element, FolioAtom* type, int32_t classCode) {
    bool found = false;
    if (FolioErrorFrame([&] { found = !IsNull(element) && FindMatching(Atoms{}, element, type, classCode); }) != 0)
        return false;
    return found;
}

// The index counts page elements within the element's first marked content, not structure kids,
// and the first one close enough wins. ReplaceWithAnnotElement finds the same container the same
// way, so nothing may change that content between the two calls.
bool CShape::FindElementByBBox(PDSElement element, int* index) {
    if (!index || IsEmptyFixedRect(m_bbox)) return false;
    bool found = false;
    const FolioError error = FolioErrorFrame([&] {
        if (IsNull(element)) return;
        PDEContainer container = FirstMarkedContent(Atoms{}, element);
        PDEContent content = container ? PDEContainerGetContent(container) : nullptr;
        if (!content) return;
        const int32_t count = PDEContentGetNumElems(content);
        for (int32_t i = 0; i < count && !found; ++i) {
            FixedRect box{};
            PDEElementGetBBox(PDEContentGetElem(content, i), &box);
            if (BoxesWithin(box, m_bbox, 0x50000)) {
                *index = i;
                found = true;
            }
        }
    });
    return !error && found;
}

// Swaps one drawn page element for an annotation reference. The new Shape element goes in at
// insertIndex and pushes the engine's element one place on. The caller's element is changed on
// success only.
bool CShape::ReplaceWithAnnotElement(PDSElement slideElement, PDSElement* element, int insertIndex, int elementIndex) {
    if (!element || !gScribex || !gScribex->currentPage) return false;
    const CosObj annotation = MediaAnnotation(this);
    if (IsNull(annotation)) return false;
    bool replaced = false;
    const FolioError error = FolioErrorFrame([&] {
        const Atoms a;
        PDEContainer container = FirstMarkedContent(a, *element);
        PDEContent content = container ? PDEContainerGetContent(container) : nullptr;
        // Tested before anything is created, so an outdated index leaves both the tree and the
        // page untouched.
        if (!content || elementIndex < 0 || elementIndex >= PDEContentGetNumElems(content)) return;

        PDSElement shape = NewElement(AtomFromString("Shape"));
        PDSElementInsertKid(slideElement, insertIndex, shape);
        InsertAnnotElement(this, shape, annotation);

        PDEContentRemoveElem(content, elementIndex);
        // If other objects share the marked content, the engine's element stays, now right behind
        // the new one, and a later shape can still claim it.
        if (PDEContentGetNumElems(content) == 0) {
            // Nothing else was drawn under that marked content: the
            // container and the engine's element go.
            PDEContent holder = gScribex->pageContent;
            for (int32_t i = holder ? PDEContentGetNumElems(holder) - 1 : -1; i >= 0; --i)
                if (PDEContentGetElem(holder, i) == container) {
                    PDEContentRemoveElem(holder, i);
                    break;
                }
            PDSElementRemoveKid(slideElement, *element);
        }
        *element = shape;
        replaced = true;
    });
    return !error && replaced;
}

// Claims the next fitting kid at or after *kidIndex and moves *kidIndex behind it. The index is
// written last, so a search without a match (which returns 0) or an error leaves it alone and the
// next shape starts from the same kid.
int CShape::EmitLeafStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent) {
    if (!kidIndex || !gScribex || !gScribex->pdDoc) return kScbxErrorGeneric;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        const Atoms a;
        const bool correction = IsGroupImagesTagCorrectionEnabled();
        int32_t i = *kidIndex;
        PDSElement slot{};     // the kid of the slide's element that stands for the shape
        PDSElement element{};  // the shape's own element
        FolioAtom type = FOLIO_NULL_ATOM;
        bool matched = false;
        // The kid count is read anew on each pass because the branches below insert, move and
        // remove kids.
        for (; i < PDSElementGetNumKids(slideElement) && !matched; ++i) {
            Kid kid = GetKid(slideElement, i);
            if (kid.kind != a.structElem) continue;
            PDSElement x = kid.obj;
            type = PDSElementGetType(x);
            if (type == a.link) {
                // With the correction on, a Link is claimed whole if a fitting element lies
                // anywhere inside it, and it is both the slot and the element.
                if (correction) {
                    FolioAtom found = FOLIO_NULL_ATOM;
                    if (m_hasAction && FindMatching(a, x, &found, m_classCode)) {
                        slot = element = x;
                        matched = true;
                    }
                } else if (m_hasAction && i + 1 < PDSElementGetNumKids(slideElement)) {
                    // Without the correction, the Link is expected just before the drawn object
                    // and takes it in. Kids Link, Figure, Figure become Link holding a Figure,
                    // then Figure; the claimed kid is 0 and the next search starts at 1, the
                    // second Figure.
                    Kid next = GetKid(slideElement, i + 1);
                    if (next.kind == a.structElem && MatchesKind(next.obj, m_classCode)) {
                        PDSElementInsertKid(x, FOLIO_AFTER_LAST, next.obj);  // leaves the slide's element
                        slot = x;
                        element = next.obj;
                        matched = true;
                    }
                }
            } else if ((type == a.span || type == a.figure) && IsMediaShape(this)) {
                // A media shape is recognised by position, not by type: its box must fit an object
                // drawn under this Span or Figure.
                int index = -1;
                PDSElement e = x;
                if (FindElementByBBox(x, &index) && ReplaceWithAnnotElement(slideElement, &e, i, index)) {
                    slot = element = e;
                    matched = true;
                }
            } else {
                // PromoteLinkElement may put another element into inner, so the slot keeps the
                // direct kid, which is what gets moved or removed, while the element receives the
                // attributes.
                PDSElement inner = x;
                if (m_hasAction) PromoteLinkElement(&inner);
                if (MatchesKind(inner, m_classCode)) {
                    slot = x;
                    element = inner;
                    matched = true;
                }
            }
            // Kids passed over on the way get their layout box here, because once a later kid is
            // claimed the next search starts behind them.
            if (!matched && type != a.span) AddLayoutBBoxAttribute(gScribex->pdDoc, x);
        }
        if (!matched) return;
        // If kid 3 was claimed, the loop ended with i at 4; this brings it back to 3.
        --i;  // the loop stepped past the claimed kid

        if (m_shapeType == Office::msoPlaceholder && IsPaginationPlaceholder(m_placeholderType)) {
            if (WritePaginationArtifact(this, element) >= 0) {
                PDSElementRemoveKid(slideElement, slot);
                // Removing kid 3 lets the old kid 4 slide into its place, so i drops to 2 and the
                // next search starts at 3.
                --i;
            }
        } else {
            // A negative result skips links, attributes and alternate text, but the slot is still
            // moved to the parent below.
            if (FixupStructure(element) >= 0) {
                if (m_actionFlags & kShapeStructAttributes) {
                    // The layout attributes need a page box. If the shape has none yet, it is
                    // derived from the slide bounds, provided these were set.
                    if (IsEmptyFixedRect(m_bbox) && m_bounds.left != kUnsetCoord) {
                        const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
                        SlideRectToPageRect(&m_bounds, &m_bbox, &mapping);
                    }
                    if (m_linkInfo) {
                        PDSElement link{};
                        WriteLinkAnnotation(element, &link);
                        if (!IsNull(link)) {
                            // The element moves into the link first. If it was the direct kid i,
                            // that frees its place for the link, so the number of kids and the
                            // index stay as they were. The link then becomes the slot, so a move
                            // to the parent takes both.
                            PDSElementInsertKid(link, FOLIO_AFTER_LAST, element);
                            PDSElementInsertKid(slideElement, i, link);
                            slot = link;
                        }
                    }
                    AddLayoutAttributes(element);
                }
                SetAltText(&element);
            }
            if (!IsNull(parent)) {
                PDSElementInsertKid(parent, FOLIO_AFTER_LAST, slot);  // leaves the slide's element
                // The slot has left the slide's element, so the index steps back for the same
                // reason as after a removal.
                --i;
                if (correction && shapeIndex) {
                    int count = 0;
                    CountTypedKids(slot, type, &count, nullptr, true);
                    // A count of 3 moves the caller's counter on by 2, leaving one step for the
                    // shape itself; a count of 0 or 1 changes nothing.
                    if (count > 0) *shapeIndex += count - 1;
                }
            }
        }
        if (m_actionFlags & kShapeAnimation) RegisterAnimatedElement(this, element);
        if (IsTitleShapeOfSlide(this)) static_cast<CSlide*>(m_container)->titleKidIndex = i;
        *kidIndex = i + 1;
    });
    return error ? -11 : result;
}

// Takes the next structure element at or after *kidIndex whatever its type, without comparing
// kinds; finding none is not an error.
int CShape::EmitGroupStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent) {
    (void)shapeIndex;  // only the children advance the caller's counter
    if (!kidIndex || !gScribex) return kScbxErrorGeneric;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        const Atoms a;
        PDSElement element{};
        bool found = false;
        for (int32_t i = *kidIndex; i < PDSElementGetNumKids(slideElement) && !found; ++i) {
            Kid kid = GetKid(slideElement, i);
            if (kid.kind != a.structElem) continue;
            element = kid.obj;
            found = true;
        }
        if (!found) return;
        // The children count through the kids of the group's element with an index of their own.
        // They get a null parent, so what they claim stays inside the group. Once the kids run
        // out, the remaining children are skipped.
        int running = 0;
        for (int child = 0; child < int(m_children.size()) && running < PDSElementGetNumKids(element); ++child) {
            if (!m_children[size_t(child)]) continue;
            result = m_children[size_t(child)]->EmitStructure(element, &running, &child, CosObj{});
        }
        if (!IsNull(parent)) PDSElementInsertKid(parent, FOLIO_AFTER_LAST, element);
    });
    return error ? -11 : result;
}
