// The per-shape output pass of the print route: the page content is rebuilt
// shape by shape in z-order. Each shape first copies the printed elements
// no shape claimed that lie before its own, then puts out its own: inside
// its structure element's marked content when it is tagged, inside an
// optional-content group when it is animated, or as they are; then its
// annotations and links, then the children of an ungrouped shape.
#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_media.h"
#include "presentation/shape_rendering.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

bool IsMasterContainer(const CShapeContainer* container) { return container && container->kind != kContainerSlide; }

}  // namespace

int CShape::WriteOutput(PDSElement parent) {
    if (!gScribex) return kScbxErrorGeneric;
    PDSElement element{};
    int result = 0;
    int failure = 0;  // the last failing step: a later success does not hide it
    auto step = [&](int r) {
        result = r;
        if (r < 0) failure = r;
    };

    // A raster or transparency substitute prints in the shape's place; its
    // elements are where the shape's content starts.
    int32_t first = m_firstContentIndex;
    int32_t count = 0;
    CShape* substitute = m_renderSubstitute ? m_renderSubstitute->substitute : nullptr;
    if (substitute) {
        count = int32_t(substitute->m_contentElements.size());
        m_renderSubstitute->substituteElementCount = count;
        if (substitute->m_firstContentIndex >= 0) first = substitute->m_firstContentIndex;
    }
    const int32_t savedFirst = first;

    if (m_container && first >= 0 && gScribex->contentIndex >= 0 && gScribex->contentIndex <= first - 1)
        m_container->CopySourceElements(gScribex->contentIndex, first - 1);

    if (!IsOutputWanted()) {
        AdvanceContentIndex(savedFirst, count);
        return 1;
    }

    if (m_actionFlags & kShapeRender) {
        step(ApplyTransparency());
        gScribex->needsTransparencyGroup = 1;
    }
    if (substitute && m_renderSubstitute->isRaster) {
        substitute->CollectContentElements(m_contentElements);
        UnionFixedRect(&m_bbox, &substitute->m_bbox);
    }
    if (m_actionFlags & kShapeMedia) step(WriteRichMedia());
    if (m_actionFlags & kShape3D) {
        if (m_u3d) ReleaseU3DAnnotData(m_u3d);
        m_u3d = CreateU3DAnnotData(m_bounds, gScribex);
        if (m_u3d) result = Quiet3DResult(Write3DAnnotation(m_u3d));
    }

    if (m_actionFlags & kShapeStructElem) {
        step(CreateStructElem(parent, &element));
        if (result >= 0 && CosObjGetType(element) != kCosNull) {
            if (m_actionFlags & kShapeStructAttributes) AddLayoutAttributes(element);
            SetAltText(&element);
        }
    } else if (!m_contentElements.empty()) {
        int animated = -1;
        if (m_actionFlags & kShapeAnimation) animated = AddAnimationOCG();
        if (animated < 0) step(AddContentToPage());
    }

    AdvanceContentIndex(savedFirst, count);

    // The element step wrote the link already; a master's shape, which may
    // write its link on every page, must not write it twice on one.
    const bool linkWithElement = (m_actionFlags & kShapeStructElem) && IsMasterContainer(m_container);
    if ((m_actionFlags & (kShapeWebLinks | kShapeDocumentLinks)) && !linkWithElement) {
        PDSElement link{};
        const int written = WriteLinkAnnotation(PDSElement{}, &link);
        if (written != 1) step(written);  // 1: nothing to write (already written with the element)
    }

    if (m_ungrouped) {
        for (CShape* child : m_children)
            if (child) step(child->WriteOutput(element));
        if (CosObjGetType(element) != kCosNull) step(FinishChildElements(element));
    }

    if (failure < 0) result = failure;

    if (m_elementIndex >= 0 && size_t(m_elementIndex) < m_contentElements.size() &&
        m_contentElements[size_t(m_elementIndex)]) {
        PDEElement made = m_contentElements[size_t(m_elementIndex)];
        m_contentElements[size_t(m_elementIndex)] = nullptr;
        FolioErrorFrame([&] { PDERelease(made); });
    }
    return result;
}

int CShape::FinishChildElements(PDSElement) { return 0; }

bool CShape::IsOutputWanted() {
    if (m_shapeType != Office::msoPlaceholder || !IsMasterContainer(m_container) || !gScribex) return true;
    // A master's footer, date and slide number print on every slide; the
    // slide's own header and footer settings say which of them it shows.
    switch (m_placeholderType) {
        case 13:
            return gScribex->showSlideNumber != 0;
        case 15:
            return gScribex->showFooter != 0;
        case 16:
            return gScribex->showDate != 0;
        default:
            return true;
    }
}

void CShape::AdvanceContentIndex(int32_t savedFirstIndex, int32_t elementCount) {
    if (!gScribex) return;
    if (m_firstContentIndex < 0) {
        if (savedFirstIndex < 0) return;
        gScribex->contentIndex = savedFirstIndex + elementCount;
        return;
    }
    gScribex->contentIndex = m_lastContentIndex + 1;
}

int CShape::CollectContentElements(std::vector<PDEElement>& out) {
    out.insert(out.end(), m_contentElements.begin(), m_contentElements.end());
    return 0;
}

int CShape::AddContentToPage() {
    bool any = false;
    for (PDEElement e : m_contentElements) any = any || e != nullptr;
    if (!any || !gScribex) return kScbxErrorNoContent;
    const FolioError error = FolioErrorFrame([&] {
        for (PDEElement e : m_contentElements) {
            if (!e) continue;
            if (m_container)
                m_container->EmitElement(e);
            else
                PDEContentAddElem(gScribex->newContent, FOLIO_AFTER_LAST, e);
        }
    });
    return error ? -11 : 0;
}
