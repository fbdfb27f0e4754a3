// The controls a presentation runs: one per control shape, kept by the
// number the shape carries, and their state written back before a save.
#include "control_state.h"
#include "doc_context.h"

namespace powerpoint::om {

IDispatchPtr DocContext::running_control(model::Shape& shape, const std::function<IDispatchPtr()>& make) {
    auto it = controls_.find(shape.ole.instance);
    if (it != controls_.end() && it->second.shape == &shape) return it->second.control;
    IDispatchPtr control = make();
    shape.ole.instance = ++last_control_;
    controls_[shape.ole.instance] = {control, &shape};
    return control;
}

void DocContext::store_control_states() {
    if (controls_.empty()) return;
    // Only shapes still in the deck are asked: a running control whose shape
    // was deleted is never dereferenced through its stale pointer.
    auto store = [&](model::SlideBase& sheet) {
        sheet.for_each_shape([&](model::Shape& shape) {
            if (!shape.ole.is_control || !shape.ole.instance) return;
            auto it = controls_.find(shape.ole.instance);
            if (it == controls_.end() || it->second.shape != &shape) return;
            std::optional<ControlState> state = save_control_state(it->second.control);
            if (!state) return;
            model::OleObject& ole = shape.ole;
            bool same = state->data == ole.persisted_data && state->properties.size() == ole.control_properties.size();
            for (size_t i = 0; same && i < state->properties.size(); ++i)
                same = state->properties[i].name == ole.control_properties[i].name &&
                       state->properties[i].value == ole.control_properties[i].value;
            if (same) return;
            ole.control_properties = std::move(state->properties);
            ole.persisted_data = std::move(state->data);
            ole.state_changed = true;
            sheet.changed = true;
        });
    };
    model::Presentation& deck = model();
    for (auto& slide : deck.slides) store(*slide);
    for (auto& master : deck.masters) {
        store(*master);
        for (auto& layout : master->layouts) store(*layout);
    }
}

}  // namespace powerpoint::om
