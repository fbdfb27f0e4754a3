// The 3D control's shape: an OLE control whose ProgID names the 3D viewer,
// written as a 3D annotation.
#pragma once

#include <comdef.h>

#include "presentation/shape.h"

class CU3DShape : public CShape {
public:
    CU3DShape();
    ~CU3DShape() override;

    int Detect3DContent(uint32_t* flags) override;
    int Write3DAnnotation(U3DAnnotData* data) override;

    IDispatchPtr control;
};
