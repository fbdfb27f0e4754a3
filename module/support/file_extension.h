// A file name without its extension, as the output and attachment names
// are made.
#pragma once

#include <string>

// A copy without the text from the last "." on; unchanged when there is no
// dot or the last dot is the first character.
std::string RemoveExtensionA(const std::string& name);
std::u16string RemoveExtensionW(const std::u16string& name);
