// Conversion between the UTF-16 names and paths of the package interfaces
// and UTF-8, the encoding of every name inside an archive (APPNOTE 4.4.17,
// with bit 11 of the general purpose flags).
//
// Both directions are the system conversion for code page 65001 with no
// flags over NUL-terminated text: the text ends at its first NUL, and
// ill-formed input (bad UTF-8, unpaired surrogates) becomes U+FFFD instead
// of failing. A failure the system does report raises PackageException.
#pragma once

#include <string>

namespace pkg::CharConv {

std::u16string FromUtf8(const char* utf8);
inline std::u16string FromUtf8(const std::string& utf8) { return FromUtf8(utf8.c_str()); }

std::string ToUtf8(const char16_t* utf16);
inline std::string ToUtf8(const std::u16string& utf16) { return ToUtf8(utf16.c_str()); }

}  // namespace pkg::CharConv
