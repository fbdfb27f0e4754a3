// The percent coding of the file paths media insertion puts into a player
// control's movie URL ("player?source=media&skin=skin"): "&", "+", "=" and
// "%" itself would break the query or the way back, so they travel as byte
// escapes of the text's UTF-8 form (RFC 3986 2.1), and only those four.
#pragma once

#include <comdef.h>

#include <string>

// Never throw: a text that cannot be coded comes back as it was given.
_bstr_t UrlEncodeBstr(_bstr_t text);
_bstr_t UrlDecodeBstr(_bstr_t text);

// The byte-level steps. Encoding escapes exactly what decoding turns back:
// "%", "&", "+" and "=" as %25, %26, %2B and %3D (upper-case digits).
// Decoding replaces "%" and two hexadecimal digits by the byte they name;
// a "%" without two digits after it, and %00, stay as they stand.
std::string PercentEncodeUtf8(const std::string& bytes);
std::string PercentDecodeUtf8(const std::string& bytes);

// Strict conversions: invalid UTF-16 or UTF-8 raises _com_error (E_INVALIDARG
// for a text too long, else the system error of the failed conversion).
std::string WideToUtf8Strict(const char16_t* text);
std::u16string Utf8ToWideStrict(const char* text);
