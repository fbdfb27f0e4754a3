// A slide transition (p:transition, also inside mc:AlternateContent where
// newer effects are written under p14/p15): the effect element and its
// attributes as written, speed or duration, and the advance settings.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace powerpoint::model {

struct Transition {
    bool present = false;
    std::string effect;  // child element name with prefix: "fade", "wipe", "p14:vortex"; empty for none
    std::map<std::string, std::string> attrs;  // the effect's attributes: dir, thruBlk, orient, pattern...
    std::string speed = "fast";                // spd: slow, med, fast
    std::optional<int> duration_ms;            // p14:dur
    bool advance_on_click = true;              // advClick
    std::optional<int> advance_after_ms;       // advTm
    std::string sound_rel;                     // p:sndAc/p:stSnd/p:snd r:embed
    std::u16string sound_name;
};

}  // namespace powerpoint::model
