// The state an ActiveX control keeps in the deck, moved between the running
// control and the model as an OLE container does: into the control when it
// starts (IPersistPropertyBag::Load with the saved ax:ocxPr pairs,
// IPersistStreamInit::Load with the binary part's bytes), out of it when the
// deck is saved (the matching Save calls).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation.h"
#include "powerpoint/model/media.h"

namespace powerpoint::om {

struct ControlState {
    std::vector<model::ControlProperty> properties;
    std::string data;
};

// Gives a freshly created control its saved state. A control without a
// property bag gets each saved property put by name instead; what it does
// not know, or refuses, stays at its default, as a property bag load skips
// what it cannot read.
void load_control_state(IDispatch* control, const model::OleObject& ole);

// What the control saves now; nothing when it keeps no state of its own.
std::optional<ControlState> save_control_state(IDispatch* control);

}  // namespace powerpoint::om
