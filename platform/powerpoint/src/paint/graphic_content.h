// The content of graphic frames that lives in parts of its own: a chart's
// c:chartSpace and a diagram's cached drawing, each read once per painter
// and kept. A diagram's shapes hang under a group standing for the frame,
// which maps the drawing's frame-relative positions onto the slide.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "powerpoint/model/chart.h"
#include "powerpoint/model/presentation.h"

namespace powerpoint::paint {

class GraphicContentSource {
public:
    // The frame's chart; null when its part is missing or is not a chart.
    const model::Chart* chart(const model::Presentation& deck, const model::Shape& frame);
    // The group holding the frame's diagram drawing, placed on the frame as it
    // stands now; null when the diagram has no drawing.
    const model::Shape* diagram(const model::Presentation& deck, const model::Shape& frame);

private:
    std::map<std::string, std::optional<model::Chart>> charts_;
    std::map<std::string, std::unique_ptr<model::Shape>> diagrams_;  // by the frame's part and data part
};

}  // namespace powerpoint::paint
