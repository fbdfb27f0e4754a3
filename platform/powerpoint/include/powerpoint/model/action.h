// A click or mouse-over action (a:hlinkClick / a:hlinkHover on a shape's
// p:cNvPr or on a text run): its target as the package writes it and as
// PowerPoint's ActionSettings report it.
#pragma once

#include <cstdint>
#include <string>

namespace powerpoint::model {

// PowerPoint's PpActionType numbering.
enum class ActionType : int {
    None = 0,
    NextSlide = 1,
    PreviousSlide = 2,
    FirstSlide = 3,
    LastSlide = 4,
    LastSlideViewed = 5,
    EndShow = 6,
    Hyperlink = 7,
    RunMacro = 8,
    RunProgram = 9,
    NamedSlideShow = 10,
    OleVerb = 11,
    Play = 12,
};

struct Action {
    ActionType type = ActionType::None;
    std::string action;          // the a:hlink* action attribute, e.g. "ppaction://hlinkshowjump?jump=nextslide"
    std::string rel_id;          // r:id
    std::u16string address;      // URL or file for Hyperlink / RunProgram
    std::u16string sub_address;  // slide jump: "<slide id>,<slide index>,<title>"
    std::u16string tooltip;
    std::u16string macro;               // RunMacro
    std::uint32_t target_slide_id = 0;  // ppaction://hlinksldjump, 0 for none
    std::string target_part;            // the slide part a slide jump points at
    bool highlight_click = false;
    std::string sound_rel;      // a:snd r:embed
    std::u16string sound_name;  // a:snd name: the sound as PowerPoint names it ("chime.wav")
    bool is_set() const { return type != ActionType::None || !action.empty(); }
};

}  // namespace powerpoint::model
