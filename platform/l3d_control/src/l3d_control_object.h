// The 3D control: the automation object its container creates from
// "L3DOFC.L3DOfcCtrl". It shows one scene; choosing a file (method 1) gives
// it the scene of a U3D file, drawn on its poster.
#pragma once

#include <comdef.h>

#include "scene.h"

namespace l3d {

// A new control holding one reference, showing the scene given (an empty
// scene has no data, no script and no views).
IDispatchPtr NewControl(Scene scene = {});

}  // namespace l3d
