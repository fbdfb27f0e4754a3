// Group shapes: on the print route a group is ungrouped in PowerPoint so
// each item prints between its own markers; its structure element is a
// "Group" over the children's elements.
#pragma once

#include "presentation/shape.h"

class CGroupShape : public CShape {
public:
    CGroupShape();
    ~CGroupShape() override;

    int CreateStructElem(PDSElement parent, PDSElement* out) override;
    int EmitStructure(PDSElement slideElement, int* kidIndex, int* shapeIndex, CosObj parent) override;
    int Ungroup(PowerPoint::ShapeRange** out) override;
};
