// A slide master (p:sldMaster) with its theme, colour map, the three text
// styles (p:txStyles: titleStyle, bodyStyle, otherStyle), header/footer flags
// and its layouts; the notes master (p:notesMaster) uses the same class with
// its p:notesStyle in body_style.
#pragma once

#include <memory>
#include <vector>

#include "powerpoint/model/slide_base.h"
#include "powerpoint/model/slide_layout.h"
#include "powerpoint/model/text.h"
#include "powerpoint/model/theme.h"

namespace powerpoint::model {

class SlideMaster : public SlideBase {
public:
    explicit SlideMaster(SheetKind k = SheetKind::Master) : SlideBase(k) {}

    std::shared_ptr<Theme> theme_part;
    ColorMap colors;
    ListStyle title_style;
    ListStyle body_style;
    ListStyle other_style;
    HeaderFooterFlags header_footer;
    std::vector<std::unique_ptr<SlideLayout>> layouts;
    std::uint32_t id = 0;  // p:sldMasterId id

    const Theme* theme() const override { return theme_part.get(); }
    ColorMap color_map() const override { return colors; }
    const ListStyle& style_for(const std::string& category) const {
        if (category == "title") return title_style;
        if (category == "body") return body_style;
        return other_style;
    }
};

}  // namespace powerpoint::model
