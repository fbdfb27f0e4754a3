// Group shapes, until groups are converted: a group is handled as one plain
// shape that prints all of its items.
#include "presentation/group_shape.h"

CGroupShape::CGroupShape() { m_classCode = kClassGroup; }

CGroupShape::~CGroupShape() = default;

int CGroupShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    return CShape::CreateStructElem(parent, out);  // not built yet
}

int CGroupShape::EmitStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent) {
    return CShape::EmitStructure(slideElement, kidIndex, shapeIndex, parent);  // not built yet
}

int CGroupShape::Ungroup(PowerPoint::ShapeRange** out) {
    return CShape::Ungroup(out);  // not built yet
}
