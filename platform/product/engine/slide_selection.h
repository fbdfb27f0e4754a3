// Which slides the engine renders, from the request and PowerPoint: every
// slide (mode 0), the active window's slide (1), its selected slides (2), or
// the print ranges handed in the request (3); hidden slides only when the
// request converts them.
#pragma once

#include <vector>

#include "powerpoint/model/presentation.h"
#include "product/scbx_engine.h"

namespace scbx_engine {

// 1-based slide indexes in page order; empty when nothing is selected or
// PowerPoint does not answer.
std::vector<int> select_slides(const powerpoint::model::Presentation& deck, const EngineRequest& request,
                               IDispatch* application);

}  // namespace scbx_engine
