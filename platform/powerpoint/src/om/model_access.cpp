// The way from a presentation's automation object to the deck behind it, for
// the platform's own components that paint it (the conversion engine): a
// plain function, since they hold the presentation only as IDispatch.
#include "presentation_object.h"

namespace powerpoint::om {

__attribute__((visibility("default"))) model::Presentation* model_of(IDispatch* presentation) {
    if (!presentation) return nullptr;
    auto* object = dynamic_cast<PresentationObject*>(presentation);
    return object ? &object->deck() : nullptr;
}

}  // namespace powerpoint::om
