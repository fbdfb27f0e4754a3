/*
 * Converts text between Windows-1252 bytes and UTF-16 one unit at a time, with one table serving
 * both directions. Byte 0x80 becomes kHigh[0], 0x20AC, and that unit goes back to 0x80, while
 * bytes outside 0x80-0x9F keep their number. A unit with no byte of its own becomes '?', so a
 * surrogate pair turns into two of them.
 */
#include "win/reg_file.h"

namespace win::reg {

namespace {

// Windows-1252 0x80-0x9F; the rest of the page is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::u16string ansi_to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto b = static_cast<unsigned char>(ch);
        out += (b >= 0x80 && b <= 0x9F) ? kHigh[b - 0x80] : char16_t(b);
    }
    return out;
}

std::string utf16_to_ansi(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == c) mapped = char(0x80 + i);
        out += mapped;
    }
    return out;
}

}  // namespace win::reg
