/*
 * Converts text and dates into the forms that PDF and XMP expect. The wide-string function does
 * the encoding and the BSTR one only wraps it. The date functions are independent of each other:
 * one formats a date record as a PDF date, the other rewrites PDF date text for XMP.
 */
#include "pdf/pdf_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win/unicode.h"

char* BstrToPdfText(_bstr_t text, int64_t* length) {
    char* out = nullptr;
    int64_t n = WideToPdfText(static_cast<const char16_t*>(text), &out);
    if (length) *length = out ? n : 0;
    return out;
}

int64_t WideToPdfText(const char16_t* text, char** out) {
    size_t units = win::wide_length(text);
    // Two bytes per unit, two for the byte order mark and two for the final zeros. "A" takes 6
    // bytes, FE FF 00 41 00 00, and the answer is 4.
    auto* buffer = static_cast<unsigned char*>(std::malloc(2 * units + 4));
    *out = reinterpret_cast<char*>(buffer);
    if (!buffer) return 0;
    buffer[0] = 0xFE;
    buffer[1] = 0xFF;
    for (size_t i = 0; i < units; ++i) {
        // High byte first. Surrogate pairs need no special care, since each half is written as a
        // unit of its own.
        buffer[2 + 2 * i] = static_cast<unsigned char>(text[i] >> 8);
        buffer[3 + 2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
    }
    buffer[2 * units + 2] = 0;
    buffer[2 * units + 3] = 0;
    return int64_t(2 * units + 2);
}

int FormatPdfDate(const LSDateTime* date, char* buffer, size_t size) {
    if (!date || !buffer || size == 0) return -1;
    char zone[16] = "";
    int offset = date->gmtOffset;
    if (offset == 0) {
        std::strcpy(zone, "Z");
    } else if (offset > -48) {
        // The offset counts half hours: 11 gives 330 minutes and +05'30', while -7 gives -03'30'.
        int minutes = std::abs(offset) * 30;
        std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    // snprintf truncates into small buffers and always terminates.
    return std::snprintf(buffer, size, "D:%04d%02d%02d%02d%02d%02d%s", date->year, date->month, date->day, date->hour,
                         date->minute, date->second, zone);
}

std::string PdfDateToXmpDate(std::string_view text) {
    if (text.substr(0, 2) == "D:") text.remove_prefix(2);
    auto digits = [&](size_t at, size_t count) {
        // Checks the length first, so a short text answers false instead of being read past its
        // end.
        if (text.size() < at + count) return false;
        for (size_t i = at; i < at + count; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        return true;
    };
    if (!digits(0, 4)) return {};
    std::string out(text.substr(0, 4));
    // Month, day, then the time: each present only with all before it.
    static constexpr const char* kSeparators[] = {"-", "-", "T", ":", ":"};
    size_t at = 4;
    for (const char* separator : kSeparators) {
        if (!digits(at, 2)) break;
        out += separator;
        out += text.substr(at, 2);
        at += 2;
    }
    // XMP gives a time only with hours and minutes.
    if (at == 10) out.resize(out.size() - 3);
    if (at < 12) return out;
    if (at == text.size()) return out;
    const char sign = text[at];
    if (sign == 'Z') return out + "Z";
    if ((sign != '+' && sign != '-') || !digits(at + 1, 2)) return out;
    out += sign;
    out += text.substr(at + 1, 2);
    out += ':';
    size_t minutes = at + 3;
    // The apostrophe after the hours is optional: +05'30' and +0530 both give +05:30, and +05
    // alone gives +05:00.
    if (minutes < text.size() && text[minutes] == '\'') ++minutes;
    out += digits(minutes, 2) ? std::string(text.substr(minutes, 2)) : std::string("00");
    return out;
}
