// A notes page (p:notes) of a slide: the slide image and body placeholders,
// inheriting from the notes master.
#pragma once

#include "powerpoint/model/slide_base.h"

namespace powerpoint::model {

class Slide;
class SlideMaster;

class NotesSlide : public SlideBase {
public:
    NotesSlide() : SlideBase(SheetKind::Notes) {}

    Slide* slide = nullptr;
    SlideMaster* notes_master = nullptr;

    const Theme* theme() const override;
    ColorMap color_map() const override;
    // The text of the body placeholder (the speaker notes).
    std::u16string notes_text() const;
};

}  // namespace powerpoint::model
