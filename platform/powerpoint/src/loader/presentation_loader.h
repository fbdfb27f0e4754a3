// The loader behind load_presentation, from entries already out of the zip
// ("ppt/slides/slide1.xml" -> bytes), for the fuzz target that feeds parts
// straight to the XML readers.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "powerpoint/model/load.h"

namespace powerpoint::loader {

std::unique_ptr<model::Presentation> load_from_entries(std::map<std::string, std::string> entries,
                                                       const model::LoadLimits& limits = {});

}  // namespace powerpoint::loader
