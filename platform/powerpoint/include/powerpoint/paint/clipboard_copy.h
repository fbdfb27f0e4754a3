// Shape.Copy's system clipboard: the shape's PNG rendering (with its
// effects, its physical size in pHYs) under the registered format "PNG".
// The object model installs it with
// om::set_copy_handler(powerpoint::paint::copy_shape_to_clipboard).
#pragma once

#include "powerpoint/model/shape.h"

namespace powerpoint::paint {

// False when the shape has nothing to paint, belongs to no presentation, or
// the clipboard cannot be opened; the clipboard is then left as it was.
bool copy_shape_to_clipboard(const model::Shape& shape);

}  // namespace powerpoint::paint
