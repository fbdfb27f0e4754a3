// Regenerating the XML of a changed slide (or notes page, layout, master):
// the part's original tree is kept and the shape tree rebuilt in the model's
// order. A shape read from a part is copied from its original element and
// patched where the model differs (ids and names, position, fill, line,
// text paragraph by paragraph, table cell text, crop, tags), so what the model
// does not hold survives; a shape copied from another part brings its
// relationships along; a shape the model made is written from the model.
#pragma once

#include <string>

#include "loader/save_session.h"
#include "powerpoint/model/slide_base.h"

namespace powerpoint::loader {

// The bytes of `sheet` as part `part_name`; `rels` (the sheet's
// relationships, which the writer may extend) is what its .rels will hold.
std::string write_sheet(SaveSession& session, model::SlideBase& sheet, const std::string& part_name,
                        model::Relationships& rels);

}  // namespace powerpoint::loader
