// MultiByteToWideChar / WideCharToMultiByte for Windows-1252 (the ANSI code
// page) and UTF-8, with the argument checks and error codes of Win32.
#include <cstring>
#include <string>

#include "win/text.h"
#include "win/unicode.h"

namespace {

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined
// map to the C1 control of the same value, as the Windows table does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Total: each byte has a character. Outside 0x80-0x9F the byte value is the code point; 0x80
// becomes U+20AC.
char16_t cp1252_to_unicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
    return b;
}

// -1 when the character has no byte in the code page.
int unicode_to_cp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    // Searches the table backwards: U+2026 sits at index 5 and gives 0x85. A C1 control is found
    // only where the table maps a byte to itself, so U+0081 gives 0x81 but U+0085 gives -1.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return 0x80 + i;
    return -1;
}

enum class Page { ansi, utf8, invalid };

// Reduces a code page id to the conversion used for it; several ids share the Windows-1252 table.
// An id not listed makes both converters fail with ERROR_INVALID_PARAMETER.
Page page_of(UINT code_page) {
    switch (code_page) {
        case CP_ACP:
        case CP_THREAD_ACP:
        case CP_OEMCP:  // no OEM table of its own here; the ANSI one is the nearest
        case CP_MACCP:
        case 1252:
        case 28591:
        case 20127:
            return Page::ansi;
        case CP_UTF8:
            return Page::utf8;
        default:
            return Page::invalid;
    }
}

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Expects c to be at most 0x10FFFF, which decode_utf8 ensures. U+1F600 leaves 0xF600 after the
// subtraction; its top bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
void append_utf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
        out += char16_t(c);
    }
}

// Decodes UTF-8 as the Unicode standard's "maximal subpart" rule: each
// ill-formed subsequence becomes one U+FFFD. Returns false on the first
// ill-formed sequence when strict.
bool decode_utf8(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
    size_t i = 0;
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        size_t need;
        char32_t c;
        // Bounds for the first continuation byte; later ones always use 0x80-0xBF. The narrower
        // ranges below refuse overlong forms (after 0xE0 and 0xF0) and values above U+10FFFF
        // (after 0xF4).
        unsigned char lo = 0x80, hi = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. They
        // end in the last branch with stray continuation bytes and 0xF5 and above.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2, c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3, c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            if (strict) return false;
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        // j counts the bytes accepted so far, the lead included. It passes need only if the
        // sequence is complete; a bad byte or the end of input stops it earlier.
        size_t j = 1;
        for (; j <= need && i + j < n; ++j) {
            unsigned char t = s[i + j];
            unsigned char l = j == 1 ? lo : 0x80, h = j == 1 ? hi : 0xBF;
            if (t < l || t > h) break;
            c = (c << 6) | (t & 0x3F);
        }
        if (j <= need) {
            if (strict) return false;
            out += char16_t(0xFFFD);
            // Skips only the accepted bytes, so the offending one is looked at again as a new
            // start. E2 82 41 gives one U+FFFD, i moves by 2, and 41 then decodes as "A".
            i += j;
            continue;
        }
        append_utf16(out, c);
        i += need + 1;
    }
    return true;
}

// Joins surrogate pairs into one code point before encoding: D83D DE00 becomes U+1F600. An
// unpaired half, including a high one at the very end, becomes U+FFFD, or ends the call with false
// when strict.
bool encode_utf8(const char16_t* s, size_t n, bool strict, std::string& out) {
    for (size_t i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (is_high(s[i]) && i + 1 < n && is_low(s[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (is_high(s[i]) || is_low(s[i])) {
            if (strict) return false;
            c = 0xFFFD;
        }
        win::append_utf8(out, c);
    }
    return true;
}

// Lets the converters set the error and return in one statement. 0 is unambiguous as failure
// because empty input is refused, so a success yields at least one unit.
int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

extern "C" {

// Converts everything into a local string first and only then looks at the destination, so a size
// query and a real call agree and an ill-formed strict input leaves dest untouched.
int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len, LPWSTR dest, int dest_len) {
    Page page = page_of(code_page);
    if (page == Page::invalid) return fail(ERROR_INVALID_PARAMETER);
    if (!src || src_len == 0 || src_len < -1 || dest_len < 0 || (dest_len > 0 && !dest) ||
        (dest && static_cast<const void*>(src) == static_cast<const void*>(dest)))
        return fail(ERROR_INVALID_PARAMETER);
    // On the ANSI page these flags are checked but do not change the result; even
    // MB_ERR_INVALID_CHARS finds nothing to refuse, as each byte has a mapping.
    const DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if ((flags & ~known) || (page == Page::utf8 && (flags & ~MB_ERR_INVALID_CHARS)) ||
        ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)))
        return fail(ERROR_INVALID_FLAGS);

    // With -1 the terminator is converted and counted: "AB" gives 3. With an explicit length no
    // terminator is added, so the caller must place its own.
    size_t n = src_len == -1 ? std::strlen(src) + 1 : size_t(src_len);
    const auto* bytes = reinterpret_cast<const unsigned char*>(src);
    std::u16string out;
    // Enough for both pages: a UTF-8 sequence never yields more UTF-16 units than it has bytes.
    out.reserve(n);
    if (page == Page::utf8) {
        if (!decode_utf8(bytes, n, flags & MB_ERR_INVALID_CHARS, out)) return fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        for (size_t i = 0; i < n; ++i) out += cp1252_to_unicode(bytes[i]);
    }
    // A zero dest_len asks for the size in characters; dest may be null then.
    if (dest_len == 0) return int(out.size());
    if (out.size() > size_t(dest_len)) {
        // Fills the buffer with what fits, without adding a terminator, and still reports failure.
        std::memcpy(dest, out.data(), size_t(dest_len) * sizeof(char16_t));
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(dest, out.data(), out.size() * sizeof(char16_t));
    return int(out.size());
}

int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len, LPSTR dest, int dest_len,
                               LPCSTR default_char, LPBOOL used_default_char) {
    Page page = page_of(code_page);
    if (page == Page::invalid) return fail(ERROR_INVALID_PARAMETER);
    if (!src || src_len == 0 || src_len < -1 || dest_len < 0 || (dest_len > 0 && !dest) ||
        (dest && static_cast<const void*>(src) == static_cast<const void*>(dest)))
        return fail(ERROR_INVALID_PARAMETER);
    if (page == Page::utf8) {
        // UTF-8 maps every character; a default character has no meaning there.
        if (flags & ~DWORD(WC_ERR_INVALID_CHARS)) return fail(ERROR_INVALID_FLAGS);
        if (default_char || used_default_char) return fail(ERROR_INVALID_PARAMETER);
    } else {
        const DWORD known = WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_COMPOSITECHECK | WC_NO_BEST_FIT_CHARS;
        if (flags & ~known) return fail(ERROR_INVALID_FLAGS);
    }

    size_t n = src_len == -1 ? win::wide_length(src) + 1 : size_t(src_len);
    std::string out;
    out.reserve(n);
    if (page == Page::utf8) {
        if (!encode_utf8(src, n, flags & WC_ERR_INVALID_CHARS, out)) return fail(ERROR_NO_UNICODE_TRANSLATION);
    } else {
        // Only the first byte of default_char is used. Text "a" followed by U+4E2D becomes "a?"
        // without one, and used turns true.
        char fallback = default_char ? default_char[0] : '?';
        bool used = false;
        for (size_t i = 0; i < n; ++i) {
            int b = unicode_to_cp1252(src[i]);
            if (b < 0) {
                used = true;
                b = static_cast<unsigned char>(fallback);
                // A surrogate pair is one character: one default byte for both halves.
                if (is_high(src[i]) && i + 1 < n && is_low(src[i + 1])) ++i;
            }
            out += char(b);
        }
        // Set before the size checks, so it is also filled in for a size query and for a buffer
        // that is too small.
        if (used_default_char) *used_default_char = used ? TRUE : FALSE;
    }
    if (dest_len == 0) return int(out.size());
    if (out.size() > size_t(dest_len)) {
        std::memcpy(dest, out.data(), size_t(dest_len));
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(dest, out.data(), out.size());
    return int(out.size());
}

UINT WINAPI GetACP() { return 1252; }
UINT WINAPI GetOEMCP() { return 437; }
// CP_ACP and CP_THREAD_ACP are accepted by the converters but stand for a current setting, not a
// page of their own, so they are not valid here.
BOOL WINAPI IsValidCodePage(UINT code_page) {
    return code_page != CP_ACP && code_page != CP_THREAD_ACP && page_of(code_page) != Page::invalid;
}

}  // extern "C"

namespace win {

// Like the ANSI branch of WideCharToMultiByte with "?" as the default, but it cannot fail, takes
// empty input and does not tell whether anything was replaced. A surrogate pair gives a single
// "?".
std::string to_ansi(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int b = unicode_to_cp1252(s[i]);
        if (b < 0) {
            b = '?';
            if (is_high(s[i]) && i + 1 < s.size() && is_low(s[i + 1])) ++i;
        }
        out += char(b);
    }
    return out;
}

// Gives one UTF-16 unit per byte. Since no two bytes share a character, to_ansi turns the result
// back into the same bytes.
std::u16string from_ansi(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (unsigned char b : s) out += cp1252_to_unicode(b);
    return out;
}

}  // namespace win
