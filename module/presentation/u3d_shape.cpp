// The 3D control's shape, until 3D content is converted: it writes nothing.
#include "presentation/u3d_shape.h"

CU3DShape::CU3DShape() = default;

CU3DShape::~CU3DShape() = default;

int CU3DShape::Detect3DContent(uint32_t* flags) {
    return CShape::Detect3DContent(flags);  // not built yet
}

int CU3DShape::Write3DAnnotation(U3DAnnotData* data) {
    return CShape::Write3DAnnotation(data);  // not built yet
}
