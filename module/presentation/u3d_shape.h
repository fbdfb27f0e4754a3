// The 3D control's shape: an OLE control whose ProgID names the 3D viewer,
// written as a 3D annotation.
#pragma once

#include <comdef.h>

#include "media/u3d_annot_data.h"
#include "presentation/shape.h"

class CU3DShape : public CShape {
public:
    CU3DShape();
    ~CU3DShape() override;

    // Keeps the control behind the PowerPoint shape; the 3D bit stays set
    // only when there is one. Always 1.
    int Detect3DContent(uint32_t* flags) override;
    // 0 when the annotation step ran, -13 when the control gave no 3D data,
    // -11 when a call to the control or the library failed.
    int Write3DAnnotation(U3DAnnotData* data) override;

    I3DControlPtr control;
};
