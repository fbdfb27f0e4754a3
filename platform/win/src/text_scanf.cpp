// swscanf after the Microsoft runtime: in the wide function %s and %c store
// wide text and %S, %hs narrow (ANSI) text; %l is 32 bits, %ll and %I64 64.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/text.h"

namespace {

// A space, or one of the five control characters from tab to carriage return.
bool is_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int digit_value(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    // 99 is above any base in use, so a single comparison with the base rejects both non-digits
    // and digits too large for it.
    return 99;
}

// The width of the caller's target. Plain l is apart from normal because it selects double for
// floating types, although both store 32-bit integers.
enum class Size { normal, hh, h, l32, l64, ptr, ldouble };

// Takes the list by reference so that the fetch also advances the caller's position. The size must
// match the variable the caller points to, as it decides how many bytes are written.
void store_integer(va_list& args, Size size, unsigned long long v) {
    switch (size) {
        case Size::hh:
            *va_arg(args, signed char*) = static_cast<signed char>(v);
            break;
        case Size::h:
            *va_arg(args, short*) = static_cast<short>(v);
            break;
        case Size::l64:
        case Size::ptr:
            *va_arg(args, long long*) = static_cast<long long>(v);
            break;
        // Also serves l32, because a long is 32 bits here.
        default:
            *va_arg(args, int*) = static_cast<int>(v);
            break;
    }
}

// Reads an integer of at most width units; false when no digit was there.
bool scan_integer(const char16_t*& p, size_t width, int base, unsigned long long& out) {
    const char16_t* s = p;
    size_t used = 0;
    bool negative = false;
    // The sign counts towards the width, so "%3d" on "-1234" reads -12.
    if (used < width && (*s == u'+' || *s == u'-')) negative = *s++ == u'-', ++used;
    // The prefix is taken only if a hex digit follows. Otherwise "0xg" reads as 0 and the x stays
    // in the input.
    if ((base == 16 || base == 0) && used + 1 < width && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X') &&
        digit_value(s[2]) < 16) {
        s += 2, used += 2, base = 16;
    } else if (base == 0) {
        // The leading 0 is not skipped, since it is a digit itself. With "%i", "010" gives 8 and a
        // lone "0" gives 0.
        base = *s == u'0' ? 8 : 10;
    }
    unsigned long long v = 0;
    const char16_t* digits = s;
    while (used < width && digit_value(*s) < base) v = v * unsigned(base) + unsigned(digit_value(*s++)), ++used;
    // On failure p has not moved, so the input position stays where the number was expected.
    if (s == digits) return false;
    // Unsigned negation gives the two's complement pattern, which store_integer cuts to the target
    // size: 0 - 5 stored as int is -5.
    out = negative ? 0 - v : v;
    p = s;
    return true;
}

// Copies up to width ASCII units and lets strtod find where the number ends. Each unit became one
// char, so the count of chars used also moves p.
bool scan_float(const char16_t*& p, size_t width, double& out) {
    std::string narrow;
    for (const char16_t* s = p; *s && *s < 0x80 && narrow.size() < width; ++s) narrow += char(*s);
    char* end = nullptr;
    double v = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str()) return false;
    out = v;
    p += end - narrow.c_str();
    return true;
}

}  // namespace

// Walks format and input side by side and stops at the first mismatch. Returns the number of
// stored values, or -1 if the input runs out before any conversion.
int vswscanf(const char16_t* input, const char16_t* format, va_list args_in) {
    if (!input || !format) return -1;
    va_list args;
    va_copy(args, args_in);
    const char16_t* p = input;
    int assigned = 0;
    bool any_conversion = false;
    for (const char16_t* f = format; *f; ++f) {
        // White space in the format matches any run of white space in the input, even an empty
        // one.
        if (is_space(*f)) {
            while (is_space(*p)) ++p;
            continue;
        }
        if (*f != u'%' || f[1] == u'%') {
            if (*f == u'%') ++f;
            if (*p != *f) break;
            ++p;
            continue;
        }
        ++f;
        bool suppress = false;
        // With a star the value is read and passed over: no argument is fetched and it is not
        // counted.
        if (*f == u'*') suppress = true, ++f;
        // SIZE_MAX stands for no width, which lets %c tell a missing width from a given one.
        size_t width = SIZE_MAX;
        if (*f >= u'0' && *f <= u'9') {
            width = 0;
            while (*f >= u'0' && *f <= u'9') width = width * 10 + size_t(*f++ - u'0');
        }
        Size size = Size::normal;
        bool narrow = false, wide = false;
        // The prefix is read before the type is known, so h and l each set both the number size
        // and the text kind, and the type picks the one it needs.
        if (f[0] == u'h' && f[1] == u'h')
            size = Size::hh, f += 2;
        else if (*f == u'h')
            size = Size::h, narrow = true, ++f;
        else if (f[0] == u'l' && f[1] == u'l')
            size = Size::l64, f += 2;
        else if (*f == u'l')
            size = Size::l32, wide = true, ++f;
        else if (*f == u'w')
            wide = true, ++f;
        else if (*f == u'L')
            size = Size::ldouble, ++f;
        else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4')
            size = Size::l64, f += 3;
        else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2')
            size = Size::l32, f += 3;
        else if (*f == u'I' || *f == u'z' || *f == u't' || *f == u'j')
            size = Size::ptr, ++f;
        char16_t type = *f;
        if (!type) break;
        // %c, %C and %[ take white space as data, and %n must report the position as it is.
        if (type != u'c' && type != u'C' && type != u'[' && type != u'n')
            while (is_space(*p)) ++p;
        if (!*p && type != u'n') {
            va_end(args);
            // After an earlier conversion the count is returned even if it is 0: "%*d %d" on "5"
            // gives 0, while "%d" on an empty input gives -1.
            return any_conversion || assigned ? assigned : -1;
        }
        any_conversion = true;
        if (type == u'd' || type == u'i' || type == u'u' || type == u'x' || type == u'X' || type == u'o') {
            int base = type == u'i' ? 0 : (type == u'x' || type == u'X') ? 16 : type == u'o' ? 8 : 10;
            unsigned long long v;
            if (!scan_integer(p, width, base, v)) break;
            if (!suppress) store_integer(args, size, v), ++assigned;
        } else if (type == u'f' || type == u'e' || type == u'g' || type == u'E' || type == u'G' || type == u'a') {
            double v;
            if (!scan_float(p, width, v)) break;
            if (!suppress) {
                // Unlike in printf, the pointer type matters: plain "%f" stores a float, and a
                // double needs "%lf".
                if (size == Size::l32 || size == Size::l64)
                    *va_arg(args, double*) = v;
                else if (size == Size::ldouble)
                    *va_arg(args, long double*) = v;
                else
                    *va_arg(args, float*) = float(v);
                ++assigned;
            }
        } else if (type == u's' || type == u'S' || type == u'c' || type == u'C' || type == u'[') {
            bool to_narrow = narrow || ((type == u'S' || type == u'C') && !wide);
            std::u16string text;
            if (type == u'c' || type == u'C') {
                size_t n = width == SIZE_MAX ? 1 : width;
                while (text.size() < n && *p) text += *p++;
                // %c wants its full count, so "%3c" on "ab" fails and stores nothing.
                if (text.size() < n) break;
            } else if (type == u'[') {
                ++f;
                bool negate = *f == u'^';
                if (negate) ++f;
                std::u16string set;
                // A closing bracket directly after "[" or "[^" is a member of the set, not its
                // end.
                if (*f == u']') set += *f++;
                while (*f && *f != u']') {
                    // "a-d" is expanded to "abcd". A hyphen just before the closing bracket is an
                    // ordinary member.
                    if (f[1] == u'-' && f[2] && f[2] != u']') {
                        for (char16_t c = f[0]; c <= f[2]; ++c) set += c;
                        f += 3;
                    } else {
                        set += *f++;
                    }
                }
                // If the set is never closed, f is on the terminator; stepping back keeps the
                // loop's increment from passing it.
                if (!*f) --f;
                while (text.size() < width && *p && ((set.find(*p) != std::u16string::npos) != negate)) text += *p++;
                if (text.empty()) break;
            } else {
                while (text.size() < width && *p && !is_space(*p)) text += *p++;
            }
            if (!suppress) {
                if (to_narrow) {
                    // The width limited UTF-16 units, so the buffer must be sized for the
                    // converted bytes, plus the terminator unless it is %c or %C.
                    std::string a = win::to_ansi(text);
                    char* dest = va_arg(args, char*);
                    std::memcpy(dest, a.data(), a.size());
                    if (type != u'c' && type != u'C') dest[a.size()] = 0;
                } else {
                    char16_t* dest = va_arg(args, char16_t*);
                    std::memcpy(dest, text.data(), text.size() * sizeof(char16_t));
                    if (type != u'c' && type != u'C') dest[text.size()] = 0;
                }
                ++assigned;
            }
        } else if (type == u'n') {
            // Stores the units consumed so far. It does not add to the count and also works at the
            // end of the input.
            if (!suppress) *va_arg(args, int*) = int(p - input);
        } else {
            break;
        }
    }
    va_end(args);
    return assigned;
}

int swscanf(const char16_t* input, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswscanf(input, format, args);
    va_end(args);
    return n;
}
