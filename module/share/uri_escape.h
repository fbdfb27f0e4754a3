// Percent-escaping of the share mail's compose link (RFC 3986, section
// 2.1): letters, digits and ! ' ( ) * + , - . [ ] _ are kept, every other
// byte becomes "%" and two upper-case hexadecimal digits. A "%" is always
// escaped, so a name holding "%41" keeps those three characters.
#pragma once

#include <cstddef>
#include <string>

constexpr int kEscapeDone = 0;
constexpr int kEscapeBufferTooSmall = 2;
constexpr int kEscapeNoSize = 4;

// Escapes length bytes into output (which may be null), writing while it
// has room; *size is the room on entry and the escaped length (without a
// terminator) on return. Mode 0 is the only mode.
int EscapeUri(const char* input, size_t length, char* output, size_t* size, int mode);
// Appends the escape of text to out.
void EscapeUriToString(const std::string& text, std::string& out);
