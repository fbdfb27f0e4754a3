// The ANSI code page of COM's char interfaces (_bstr_t, _variant_t):
// Windows-1252, with the five undefined bytes mapped to the C1 controls of
// the same value, and '?' for characters it cannot hold.
#pragma once

#include <string>
#include <string_view>

namespace win::com {

std::u16string ansi_to_utf16(std::string_view text);
std::string utf16_to_ansi(std::u16string_view text);

}  // namespace win::com
