// Reading p:timing: the effects of the main sequence and the interactive
// sequences, and the build list.
#pragma once

#include <libxml/tree.h>

#include "powerpoint/model/timing.h"

namespace powerpoint::loader {

model::Timing read_timing(const xmlNode* timing);

}  // namespace powerpoint::loader
