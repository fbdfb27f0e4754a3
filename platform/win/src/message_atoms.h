// Registered names: window messages, clipboard formats and window classes
// share one name space of ids in [0xC000, 0xFFFF], as the atom table of
// Windows gives them. The table lives in the runtime folder, so one name has
// one id in every process of the user.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/base.h"

namespace win::atoms {

// The id of the name (compared without case), registering it when new; 0
// with ERROR_INVALID_PARAMETER for an empty or too long name (over 255
// units), ERROR_NOT_ENOUGH_MEMORY when the table is full.
UINT add(std::u16string_view name);
// The name as first registered.
std::optional<std::u16string> name_of(UINT id);

}  // namespace win::atoms
