// The text of a _bstr_t as a u16string. A BSTR carries its length, so the
// text keeps every unit up to it; a null BSTR is the empty text.
#pragma once

#include <string>

#include <comutil.h>

inline std::u16string TextOf(const _bstr_t& text) {
    const char16_t* units = static_cast<const char16_t*>(text);
    return units ? std::u16string(units, text.length()) : std::u16string();
}
