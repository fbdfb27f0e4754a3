// UTF-8 / UTF-16 conversion and case folding shared by the platform layer.
#pragma once

#include <string>
#include <string_view>

namespace win {

// Ill-formed input (unpaired surrogates, bad UTF-8) becomes U+FFFD.
std::string to_utf8(std::u16string_view s);
std::u16string to_utf16(std::string_view s);

// Appends one code point (at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t c);

// Simple case folding: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic,
// enough for the names the registry and the file system compare without case.
char16_t fold_case(char16_t c);
std::u16string fold_case(std::u16string_view s);
int compare_no_case(std::u16string_view a, std::u16string_view b);
inline bool equal_no_case(std::u16string_view a, std::u16string_view b) { return compare_no_case(a, b) == 0; }

// Length of a NUL-terminated UTF-16 string; 0 for null.
size_t wide_length(const char16_t* s);

}  // namespace win
