/*
 * Works out which printed elements of a shape are its shadow, and writes elements as Layout
 * artifacts into the page content being built. FindShadowElements only reads the shape and
 * compares boxes in slide coordinates; its flags line up by index with m_contentElements.
 * EmitLayoutArtifact works with page boxes and changes the output. Both depend on the global
 * gScribex.
 */
#include "presentation/layout_artifacts.h"

#include <cmath>

#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "presentation/animation.h"
#include "presentation/marker_lines.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "support/scribex.h"

namespace {

// PowerPoint prints a shadow as the shape's own outline moved: the boxes
// agree to well under a point.
constexpr float kShadowTolerance = 1.0f;

bool IsMovedBy(const SlideRect& moved, const SlideRect& box, float dx, float dy) {
    return std::fabs(moved.left - (box.left + dx)) < kShadowTolerance &&
           std::fabs(moved.right - (box.right + dx)) < kShadowTolerance &&
           std::fabs(moved.top - (box.top + dy)) < kShadowTolerance &&
           std::fabs(moved.bottom - (box.bottom + dy)) < kShadowTolerance;
}

}  // namespace

void EmitLayoutArtifact(CShape* shape, const std::vector<PDEElement>& elements) {
    CosDoc doc = gScribex->cosDoc;
    FixedRect box{};
    MakeEmptyFixedRect(&box);
    for (PDEElement element : elements) {
        FixedRect b{};
        PDEElementGetBBox(element, &b);
        UnionFixedRect(&box, &b);
    }
    // The dictionary and its values are direct objects because the container carries it inline in
    // the content stream, where indirect references are not allowed.
    CosObj dict = CosNewDict(doc, false, 2);
    CosDictPut(dict, AtomFromString("Type"), CosNewName(doc, false, AtomFromString("Layout")));
    CosObj bbox = CosNewArray(doc, false, 4);
    const Fixed values[4] = {box.left, box.bottom, box.right, box.top};
    for (int32_t i = 0; i < 4; ++i) CosArrayPut(bbox, i, CosNewFixed(doc, false, values[i]));
    CosDictPut(dict, AtomFromString("BBox"), bbox);
    PDEContent content = PDEContentCreate();
    PDEContainer container = PDEContainerCreate(AtomFromString("Artifact"), &dict, true);
    PDEContainerSetContent(container, content);
    PDEContent target = content;
    // If the animation group cannot be made, target stays the artifact's own content, so the
    // elements are still written, only without the group.
    if (shape->m_animation) {
        PDEContent wrapped = nullptr;
        if (CreateAnimationOCG(shape, shape->m_animation, content, &wrapped) >= 0 && wrapped) target = wrapped;
    }
    for (PDEElement element : elements) PDEContentAddElem(target, FOLIO_AFTER_LAST, element);
    if (shape->m_container)
        shape->m_container->EmitElement(container);
    else if (gScribex->newContent)
        PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, container);
    PDERelease(container);
    PDERelease(content);
}

std::vector<bool> FindShadowElements(const CShape& shape) {
    const std::vector<PDEElement>& elements = shape.m_contentElements;
    std::vector<bool> shadow(elements.size(), false);
    const ShadowRecord* record = shape.m_shadow;
    // A zero offset has to be ruled out: two elements with the same box, such as a fill and its
    // outline, would otherwise match as shadow and shape.
    if (!record || record->style == 1 || (record->offsetX == 0 && record->offsetY == 0) || elements.size() < 2 ||
        !gScribex)
        return shadow;
    const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
    std::vector<SlideRect> boxes(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i]) continue;
        FixedRect page{};
        PDEElementGetBBox(elements[i], &page);
        PageRectToSlideRect(&page, &boxes[i], &mapping);
    }
    // With an offset of 3, 3 and a later box from 100 to 200 across and 50 to 90 down, an element
    // at 103 to 203 and 53 to 93 is flagged. Null elements never match.
    for (size_t i = 0; i < elements.size(); ++i)
        for (size_t j = i + 1; j < elements.size() && elements[i]; ++j)
            if (elements[j] && IsMovedBy(boxes[i], boxes[j], record->offsetX, record->offsetY)) {
                shadow[i] = true;
                break;
            }
    return shadow;
}
