// A slide (p:sld): its id and place in the presentation, its layout, hidden
// flag (show="0"), transition, timeline, notes page and comments.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "powerpoint/model/comment.h"
#include "powerpoint/model/notes_slide.h"
#include "powerpoint/model/slide_base.h"
#include "powerpoint/model/slide_layout.h"
#include "powerpoint/model/timing.h"
#include "powerpoint/model/transition.h"

namespace powerpoint::model {

class Slide : public SlideBase {
public:
    Slide() : SlideBase(SheetKind::Slide) {}

    std::uint32_t id = 0;  // p:sldId id (SlideID), 256 and up
    SlideLayout* layout = nullptr;
    bool hidden = false;  // show="0"
    Transition transition;
    Timing timing;
    std::unique_ptr<NotesSlide> notes;
    std::vector<Comment> comments;
    std::string comments_part;

    const Theme* theme() const override;
    ColorMap color_map() const override;
    SlideMaster* master() const;
    // 1-based SlideIndex in the presentation, 0 when not in it.
    int index() const;
    // The text of the title placeholder (title or ctrTitle), empty when none.
    std::u16string title_text() const;
};

}  // namespace powerpoint::model
