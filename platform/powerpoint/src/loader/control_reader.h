// ActiveX controls on a sheet: the p:control elements of p:cSld/p:controls
// (bare, or in an mc:AlternateContent whose mc:Choice carries the legacy
// drawing's spid and whose mc:Fallback carries a p:pic with the control's
// place and picture), and the control parts they name
// (ppt/activeX/activeXN.xml: ax:ocx with its ax:classid and ax:ocxPr
// name/value pairs).
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <vector>

#include "loader/shape_reader.h"
#include "powerpoint/model/shape.h"

namespace powerpoint::loader {

// Fills a control shape's OLE data from one p:control (its name, r:id,
// image size, spid, fallback picture, and the control part's class and
// saved properties). A missing or unreadable control part leaves the class
// empty: the control is then one whose server is not available.
void read_control(model::Shape& s, const xmlNode* control, const ShapeContext& ctx);

// The shapes of a p:controls list, appended to `shapes` with ids unique
// among them.
void read_control_list(const xmlNode* controls, const ShapeContext& ctx,
                       std::vector<std::unique_ptr<model::Shape>>& shapes);

}  // namespace powerpoint::loader
