#include "pkg/char_conv.h"

#include "win/unicode.h"

namespace pkg::CharConv {

std::u16string FromUtf8(std::string_view utf8) { return win::to_utf16(utf8); }

std::string ToUtf8(std::u16string_view utf16) { return win::to_utf8(utf16); }

}  // namespace pkg::CharConv
