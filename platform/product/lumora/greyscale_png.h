// The companion editor's edits on a PNG picture.
#pragma once

#include <string>

namespace lumora {

enum class Edit { greyscale, remove_background, crop };

// The edit an action id of the editor's command line asks for: 0 and 1
// edit (greyscale), 2 removes the background, 3 crops.
Edit edit_for_action(int action);

// Reads `in`, applies the edit and writes `out` through a temporary file,
// so a failed edit leaves no half-written picture. false with a reason.
bool edit_png(const std::string& in, const std::string& out, Edit edit, std::string* error);

}  // namespace lumora
