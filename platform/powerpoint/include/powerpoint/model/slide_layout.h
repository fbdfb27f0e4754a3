// A slide layout (p:sldLayout): its layout type (ST_SlideLayoutType, e.g.
// "title", "obj", "twoObj", "blank"), name, header/footer flags, and the
// master it belongs to.
#pragma once

#include <string>

#include "powerpoint/model/slide_base.h"

namespace powerpoint::model {

class SlideMaster;

// PowerPoint's PpSlideLayout numbering for the layout types.
int pp_slide_layout(const std::string& type);
std::string slide_layout_type(int pp_layout);

class SlideLayout : public SlideBase {
public:
    SlideLayout() : SlideBase(SheetKind::Layout) {}

    std::string type = "cust";
    std::string matching_name;
    bool preserve = false;
    bool user_drawn = false;
    HeaderFooterFlags header_footer;
    SlideMaster* master = nullptr;

    const Theme* theme() const override;
    ColorMap color_map() const override;
};

}  // namespace powerpoint::model
