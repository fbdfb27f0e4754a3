// PDF text strings and dates (ISO 32000 7.9.2 and 7.9.4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "comutil.h"
#include "folio/folio_records.h"

// The text as a PDF text string: FE FF, the UTF-16 units big-endian, then two
// zero bytes, in a malloc'd buffer the caller frees. *length is the byte
// count without the zero pair; null (length 0) when out of memory.
char* BstrToPdfText(_bstr_t text, int64_t* length);
// The same for a wide string; answers the byte length, *out null on failure.
int64_t WideToPdfText(const char16_t* text, char** out);

// "D:YYYYMMDDHHmmSS" and the zone: "Z" for UTC, "+HH'mm'" / "-HH'mm'", or
// nothing when the offset is unknown (-48 half hours or less). Writes at
// most size bytes, terminated; answers the length of the full text.
int FormatPdfDate(const LSDateTime* date, char* buffer, size_t size);

// The same moment as an XMP date (ISO 16684-1 8.2.1.1, "YYYY-MM-DDThh:mm:ss"
// and the zone "Z" or "+hh:mm"), from a PDF date "D:YYYYMMDDHHmmSSOHH'mm'" of
// which everything after the year may be missing; empty when the text is no
// PDF date.
std::string PdfDateToXmpDate(std::string_view pdfDate);
