/*
 * Manages a shape's lifetime, its access to the PowerPoint object and the default answers of
 * several virtual operations. The destructor frees the records and children the shape owns, but
 * not the page elements it refers to. SetContext keeps the container in the shape, while the owner
 * and options go into globals; CopyToHelperSlide and WriteRichContent read the owner from there,
 * so it has to be set before they run.
 */
#include "presentation/shape.h"

#include <cstring>

#include "presentation/animation.h"
#include "presentation/hyperlinks.h"
#include "presentation/shape_media.h"
#include "presentation/shape_rendering.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

CShape::CShape() = default;

CShape::~CShape() {
    delete[] m_structType;
    m_structType = nullptr;
    SysFreeString(m_altText);
    m_altText = nullptr;
    delete m_alpha;
    DeleteMediaInfo(m_media);
    delete m_shadow;
    delete m_linkInfo;
    delete m_fill;
    delete m_line;
    delete m_softEdge;
    delete m_reflection;
    delete m_glow;
    DeleteRichMediaBuilder(m_richMedia);
    ReleaseU3DAnnotData(m_u3d);
    ReleaseAnimationInfo(m_animation);
    // Each child deletes its own children in turn, so a shape may stand in one parent's list only.
    for (CShape* child : m_children) delete child;
    m_children.clear();
    DeleteRenderRecord(m_renderSubstitute);
    DeleteAnimationMarkList(m_animationMarks);
    // m_contentElements belong to the page content; m_pptShape goes last
    // with the members.
}

void CShape::SetStructType(const char* type) {
    delete[] m_structType;
    m_structType = nullptr;
    if (!type) return;
    size_t n = std::strlen(type);
    m_structType = new char[n + 1];
    std::memcpy(m_structType, type, n + 1);
}

int CShape::SetContext(CShapeContainer* container, CScribex* owner, ConversionOptions* options) {
    m_container = container;
    gScribex = owner;
    gScribexOptions = options;
    return 0;
}

int CShape::GetShapeDispatch(PowerPoint::Shape** out) {
    // This test comes first, so a null out pointer on a shape without a PowerPoint object gives
    // -17.
    if (!m_pptShape) return -17;
    if (!out) return kScbxErrorBadInput;
    *out = m_pptShape;
    (*out)->AddRef();
    return 0;
}

PowerPoint::Shape** CShape::CopyToHelperSlide(PowerPoint::Shape** out, PowerPoint::Shape* shape) {
    if (!out) return out;
    *out = nullptr;
    CScribex* owner = gScribex;
    // Thrown outside the try block, so missing inputs reach the caller as _com_error, while a
    // failed copy or paste just leaves *out null.
    if (!shape || !owner || !owner->helperSlide) _com_issue_error(E_POINTER);
    try {
        shape->Copy();
        PowerPoint::ShapeRangePtr pasted = owner->helperSlide->GetShapes()->Paste();
        *out = pasted->Item(_variant_t(1L)).Detach();
    } catch (const _com_error&) {
        *out = nullptr;
    }
    return out;
}

int CShape::WriteRichContent() {
    int rc = 0;
    if (m_actionFlags & kShapeMedia) rc = WriteRichMedia();
    if (m_actionFlags & kShape3D) {
        U3DAnnotData* data = CreateU3DAnnotData(m_bounds, gScribex);
        // Without new data the old m_u3d stays and the media status is returned.
        if (!data) return rc;
        ReleaseU3DAnnotData(m_u3d);
        m_u3d = data;
        return Quiet3DResult(Write3DAnnotation(data));
    }
    return rc;
}

int CShape::PrepareAttributes() { return 0; }

int CShape::Detect3DContent(uint32_t* flags) {
    // Clears the 3D bit alone: 0x6000 becomes 0x2000, so media stays wanted.
    if (flags) *flags &= ~kShape3D;
    return 1;
}

int CShape::Write3DAnnotation(U3DAnnotData*) { return 1; }

int CShape::Ungroup(PowerPoint::ShapeRange** out) {
    if (out) *out = nullptr;
    return kScbxErrorNoContent;
}

int CShape::HasFillTransparency() { return 0; }

int CShape::FixupStructure(PDSElement) { return 0; }
