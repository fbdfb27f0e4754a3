// Conversion between the UTF-16 texts of the interfaces (file paths, the
// "mimetype" content) and UTF-8, the encoding of every name in an archive.
#pragma once

#include <string>
#include <string_view>

namespace pkg::CharConv {

// Ill-formed sequences become U+FFFD rather than failing, as the system
// conversion for code page 65001 does without flags.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

}  // namespace pkg::CharConv
