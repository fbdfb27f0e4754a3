// Group shapes as "Group" grouping elements (ISO 32000 14.8.4.2).
//
// Print route: PowerPoint ungroups the group before printing, so each item
// prints between its own markers and writes its own element; the group only
// contributes the element they go under:
//
//   parent /K [ ... << /S /Group /K [ item element, item element ... ] >> ]
//
// EMF route: the group stays whole; the engine wrote one element per drawn
// object as kids of the slide's element, the items claim theirs in order and
// move them under the group, which then takes the first claimed one's place:
//
//   before:  slide /K [ ... e(i-1)  e(i) e(i+1) ... e(j) ... ]
//   after:   slide /K [ ... e(i-1)  << /S /Group /K [ e(i) e(i+1) ... ] >>  e(j) ... ]
//
// A failure half way puts the claimed elements back where they were: an
// element under a group that never reached the tree would be lost.
#include "presentation/group_shape.h"

#include <vector>

#include "pdf/folio_tables.h"
#include "presentation/animation.h"
#include "presentation/shape_structure.h"
#include "support/conversion_route.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

PDSElement NewGroupElement() {
    PDSElement element{};
    PDSElementCreate(gScribex->pdDoc, &element);
    PDSElementSetType(element, AtomFromString("Group"));
    if (gScribexOptions->strictStructure)
        SetStructElemType(element, gScribex->cosDoc ? gScribex->cosDoc : PDDocGetCosDoc(gScribex->pdDoc));
    return element;
}

int32_t KidCount(PDSElement element) { return IsNull(element) ? 0 : PDSElementGetNumKids(element); }

// Takes the group's element out of the tree again and moves the elements the
// items claimed back into the slide's element at the place they came from.
void RestoreClaimedElements(PDSElement group, PDSElement slideElement, int32_t firstIndex) {
    if (IsNull(group)) return;
    FolioErrorFrame([&] {
        CosObj holder{};
        if (PDSElementGetParent(group, &holder) == AtomFromString("StructElem") && !IsNull(holder))
            PDSElementRemoveKid(holder, group);
    });
    if (IsNull(slideElement)) return;
    const FolioAtom structElem = AtomFromString("StructElem");
    std::vector<PDSElement> claimed;
    FolioErrorFrame([&] {
        const int32_t count = PDSElementGetNumKids(group);
        for (int32_t k = 0; k < count; ++k) {
            CosObj kid{};
            if (PDSElementGetKid(group, k, &kid, nullptr, nullptr) == structElem) claimed.push_back(kid);
        }
    });
    int32_t at = firstIndex;
    for (PDSElement kid : claimed)
        if (FolioErrorFrame([&] { PDSElementInsertKid(slideElement, at, kid); }) == 0) ++at;
}

}  // namespace

CGroupShape::CGroupShape() { m_classCode = kClassGroup; }

CGroupShape::~CGroupShape() = default;

int CGroupShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    // A group PowerPoint would not ungroup printed as one shape between its
    // own markers: it is tagged as one shape, its content claimed whole.
    if (!m_ungrouped) return CShape::CreateStructElem(parent, out);

    // Without an element of their own the items still go under the
    // group's parent, so their content stays reachable from the tree.
    if (out) *out = parent;
    if (!gScribex || !gScribexOptions || !gScribex->pdDoc) return kScbxErrorGeneric;
    PDSElement group{};
    const FolioError error = FolioErrorFrame([&] {
        group = NewGroupElement();
        PDSElementInsertKid(parent, FOLIO_AFTER_LAST, group);
    });
    if (error) return kScbxErrorGeneric;
    if (out) *out = group;
    return 0;
}

int CGroupShape::EmitStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent) {
    (void)shapeIndex;  // only the items advance their own counter
    if (!kidIndex || !gScribex || !gScribexOptions || !gScribex->pdDoc) return kScbxErrorGeneric;
    const int32_t first = *kidIndex;
    int32_t j = first;
    int result = 0;
    PDSElement group{};
    const FolioError error = FolioErrorFrame([&] {
        group = NewGroupElement();
        for (int c = 0; c < int(m_children.size()); ++c) {
            CShape* child = m_children[size_t(c)];
            if (!child) continue;
            child->WriteRichContent();
            // The item may step c past the items whose drawings merged with its own.
            if (j < KidCount(slideElement)) result = child->EmitStructure(slideElement, &j, &c, group);
        }
        if (IsNull(group)) return;
        if (!IsNull(parent)) {
            // A group inside a group belongs to the outer one, as an item does.
            PDSElementInsertKid(parent, FOLIO_AFTER_LAST, group);
        } else if (!IsNull(slideElement)) {
            PDSElementInsertKid(slideElement, first, group);
            ++j;
        }
        if (m_actionFlags & kShapeAnimation) RegisterAnimatedElement(this, group);
    });
    if (error) {
        RestoreClaimedElements(group, slideElement, first);
        return kScbxErrorGeneric;
    }
    *kidIndex = j;
    return result;
}

int CGroupShape::Ungroup(PowerPoint::ShapeRange** out) {
    if (!m_pptShape) return -17;
    // On the EMF route the group stays whole; its items are read through
    // Shape.GroupItems.
    if (gScribexOptions && gScribexOptions->conversionRoute == kRouteEmf) return 0;
    if (!out) return kScbxErrorBadInput;
    PowerPoint::ShapeRange* range = nullptr;
    if (FAILED(m_pptShape->raw_Ungroup(&range))) return kScbxErrorNoContent;
    if (*out) (*out)->Release();
    *out = range;
    return 0;
}
