// Pictures of single shapes: the PNG that Shape.Copy puts on the clipboard
// (the shape with its effects, transparent around it, its physical size in
// a pHYs chunk) and the file ShapeRange.Export writes.
#pragma once

#include <string>
#include <vector>

#include "powerpoint/model/presentation.h"

namespace powerpoint::paint {

// The rendering resolution of Copy's PNG: the screen's 96 dpi.
inline constexpr double kCopyDpi = 96;

// PNG bytes of the shape at `dpi`, sized to what its paint covers. Empty for
// a shape with nothing to paint (zero size).
std::string shape_png(const model::Presentation& deck, const model::Shape& shape, double dpi = kCopyDpi);

// Writes the shape as a PNG file (a temporary beside `path`, then renamed).
// width/height in pixels; 0 takes the size at 96 dpi (one given, the other
// keeps the aspect). False when the shape is empty or the file cannot be written.
bool export_shape_png(const model::Presentation& deck, const model::Shape& shape, const std::string& path,
                      int width = 0, int height = 0);

// A shape range's picture (ShapeRange.Export): the shapes together, back to
// front in the order given, over the union of what they cover.
bool export_shapes_png(const model::Presentation& deck, const std::vector<const model::Shape*>& shapes,
                       const std::string& path, int width = 0, int height = 0);

}  // namespace powerpoint::paint
