// A SmartArt diagram's cached drawing (dsp:drawing): the shapes PowerPoint
// last laid the diagram out as, which it draws without running the layout
// again. Each dsp:sp gives its geometry shape and, when its text has a box
// of its own (dsp:txXfrm), a second shape holding only the text in that box.
// Positions are in the graphic frame's own space, its top-left at 0,0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "powerpoint/model/package.h"
#include "powerpoint/model/shape.h"

namespace powerpoint::model {

// The drawing part of the diagram whose data part is `data_part`, placed on
// the sheet `sheet_part`: the one the data part's dsp:dataModelExt names
// among the sheet's relationships, else the sheet's only diagram drawing.
// Empty when there is none.
std::string diagram_drawing_part(const Package& package, const std::string& sheet_part, const std::string& data_part);

// The shapes of a drawing part, back to front; empty when the part is
// missing or broken.
std::vector<std::unique_ptr<Shape>> read_diagram_drawing(const Package& package, const std::string& drawing_part);

}  // namespace powerpoint::model
