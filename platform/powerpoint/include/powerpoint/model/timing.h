// The animation timeline of a slide (p:timing): the effects of the main
// sequence (the p:seq with nodeType="mainSeq") in order, each with its preset
// class/id/subtype, trigger, delay, target shape and paragraph range; and the
// interactive sequences' effects, kept apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace powerpoint::model {

struct AnimationEffect {
    std::uint32_t shape_id = 0;          // p:spTgt spid
    std::optional<int> paragraph_first;  // p:txEl/p:pRg st (0-based)
    std::optional<int> paragraph_last;   // p:pRg end
    bool targets_background = false;     // p:bg
    std::string preset_class;            // entr, exit, emph, path, verb, mediacall
    int preset_id = 0;
    int preset_subtype = 0;
    std::string node_type;               // clickEffect, withEffect, afterEffect
    int delay_ms = 0;                    // the p:cTn delay of the effect's own par, plus its parent's
    std::optional<int> duration_ms;      // the first behaviour's duration
    int group_id = 0;                    // grpId
    std::string filter;                  // p:animEffect filter ("wipe(down)") when present
    std::uint32_t trigger_shape_id = 0;  // interactive sequences: the shape that triggers

    bool is_exit() const { return preset_class == "exit"; }
};

struct Timing {
    bool present = false;
    std::vector<AnimationEffect> main_sequence;
    std::vector<AnimationEffect> interactive;
    // p:bldLst entries: spid -> build ("whole", "p" by paragraph...).
    std::vector<std::pair<std::uint32_t, std::string>> builds;
};

}  // namespace powerpoint::model
