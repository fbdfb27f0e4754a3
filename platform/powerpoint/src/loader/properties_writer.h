// The document property parts: docProps/core.xml (OPC core properties with
// Dublin Core), docProps/app.xml (extended properties) and
// docProps/custom.xml (custom properties with their vt: values). Core and
// app parts are edited in place, so elements the model does not hold stay.
#pragma once

#include <string>

#include "powerpoint/model/doc_properties.h"

namespace powerpoint::loader {

// `original` is the part as read, or nullptr when the package has none.
std::string write_core_properties(const model::CoreProperties& core, const std::string* original);
std::string write_app_properties(const model::AppProperties& app, const std::string* original);
std::string write_custom_properties(const std::vector<model::CustomProperty>& props);

}  // namespace powerpoint::loader
