// The wide printf family, after the Microsoft runtime's format rules.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "win/text.h"

namespace {

// One parsed conversion specification. vformat_wide fills it from the text after the percent sign,
// and the format_ helpers read it to build the digits or text, which pad_to then fits to the
// width. A width or precision of -1 means that none was given. That differs from 0: a precision of
// 0 cuts text to nothing and prints the integer zero as no digits.
struct Conversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1, precision = -1;
    enum Size { none, hh, h, l32, l64, ptr, longdouble, wide } size = none;
};

// Appends body to out, filled up to the width. sign_len is the number of leading units in body
// that hold the sign or "0x", so that zeros can go after them.
void pad_to(std::u16string& out, const std::u16string& body, const Conversion& conv, bool zero_pad_ok = false,
            size_t sign_len = 0) {
    size_t width = conv.width < 0 ? 0 : size_t(conv.width);
    // The width is a minimum, so a longer body goes out whole and the subtraction below cannot
    // wrap.
    if (body.size() >= width) {
        out += body;
        return;
    }
    size_t fill = width - body.size();
    // Testing left first makes the minus flag win over the zero flag.
    if (conv.left) {
        out += body;
        out.append(fill, u' ');
    } else if (conv.zero && zero_pad_ok) {
        // With width 6, body "-42" and sign_len 1, the sign goes out first, then three zeros, then
        // "42", which gives "-00042".
        out.append(body, 0, sign_len);
        out.append(fill, u'0');
        out.append(body, sign_len, std::u16string::npos);
    } else {
        out.append(fill, u' ');
        out += body;
    }
}

// Takes the magnitude and the sign apart, so one digit loop serves signed and unsigned types.
// Digits, precision zeros, prefix and padding are added in that order.
void format_integer(std::u16string& out, const Conversion& conv, char type, unsigned long long magnitude,
                    bool negative) {
    int base = 10;
    const char* digits = "0123456789abcdef";
    if (type == 'x' || type == 'p') base = 16;
    if (type == 'X') base = 16, digits = "0123456789ABCDEF";
    if (type == 'o') base = 8;

    std::u16string number;
    // The loop yields nothing for a magnitude of 0. The lines below depend on that to tell an
    // explicit precision, which may leave zero without digits, from the default, which prints "0".
    for (unsigned long long v = magnitude; v; v /= unsigned(base))
        number.insert(number.begin(), char16_t(digits[v % unsigned(base)]));
    if (conv.precision >= 0) {
        // Precision is a minimum count of digits and leaves out the sign: 42 with precision 5
        // becomes "00042", and -42 becomes "-00042".
        if (number.size() < size_t(conv.precision)) number.insert(0, size_t(conv.precision) - number.size(), u'0');
    } else if (number.empty()) {
        number = u"0";
    }
    // This runs after the precision zeros, so octal gets an extra 0 only when there is no leading
    // one yet. It also turns the empty number of a zero with precision 0 into "0".
    if (conv.alt && type == 'o' && (number.empty() || number[0] != u'0')) number.insert(number.begin(), u'0');

    // Sign and base marker are kept apart from the digits because pad_to needs their length.
    std::u16string prefix;
    if (negative)
        prefix = u"-";
    else if ((type == 'd' || type == 'i') && conv.plus)
        prefix = u"+";
    else if ((type == 'd' || type == 'i') && conv.space)
        prefix = u" ";
    // A zero value gets no base marker, so "%#x" of 0 prints plain "0".
    if (conv.alt && magnitude && type == 'x') prefix += u"0x";
    if (conv.alt && magnitude && type == 'X') prefix += u"0X";
    // A given precision switches zero padding off: "%06d" of 42 gives "000042", but "%06.3d" gives
    // "   042".
    pad_to(out, prefix + number, conv, conv.precision < 0, prefix.size());
}

void format_text(std::u16string& out, const Conversion& conv, std::u16string text) {
    // For text the precision is a maximum, counted in UTF-16 units. The cut comes before padding,
    // so "%5.2s" of "abc" gives three spaces and "ab".
    if (conv.precision >= 0 && text.size() > size_t(conv.precision)) text.resize(size_t(conv.precision));
    // The zero flag has no effect here, since zero_pad_ok keeps its default of false.
    pad_to(out, text, conv);
}

// Rebuilds the specification as a narrow format string and lets snprintf do rounding, sign and
// padding. Width and precision are written as numbers, because any star was already resolved by
// vformat_wide.
void format_float(std::u16string& out, const Conversion& conv, char type, double value) {
    std::string f = "%";
    if (conv.left) f += '-';
    if (conv.plus) f += '+';
    if (conv.space) f += ' ';
    if (conv.alt) f += '#';
    if (conv.zero) f += '0';
    if (conv.width >= 0) f += std::to_string(conv.width);
    if (conv.precision >= 0) f += "." + std::to_string(conv.precision);
    f += type;
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, f.c_str(), value);
    std::string s;
    // snprintf returns the full length even when the buffer was too small. A large width or a
    // value such as 1e300 with "%f" can pass 512, so a second call formats into a string of the
    // right size, with one more char for the terminator.
    if (n >= int(sizeof buf)) {
        s.resize(size_t(n) + 1);
        std::snprintf(s.data(), s.size(), f.c_str(), value);
        s.resize(size_t(n));
    } else if (n > 0) {
        // A negative n means failure and leaves s empty, so nothing is appended.
        s.assign(buf, size_t(n));
    }
    for (char c : s) out += char16_t(static_cast<unsigned char>(c));
}

}  // namespace

namespace win {

// The engine behind the whole family: it builds the complete result in memory, and the callers
// apply their own size limits afterwards. A null format gives an empty string.
std::u16string vformat_wide(const char16_t* format, va_list args_in) {
    std::u16string out;
    if (!format) return out;
    va_list args;
    // Works on a copy, so the caller's va_list is not advanced and the caller still has to end it.
    va_copy(args, args_in);
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        // Remembers the percent sign, so that the default case can copy the specification back as
        // written.
        const char16_t* start = p++;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        Conversion conv;
        // Flags may come in any order and may repeat. A leading 0 is taken here as a flag, so
        // "%08d" has the zero flag and width 8.
        for (;; ++p) {
            if (*p == u'-')
                conv.left = true;
            else if (*p == u'+')
                conv.plus = true;
            else if (*p == u' ')
                conv.space = true;
            else if (*p == u'#')
                conv.alt = true;
            else if (*p == u'0')
                conv.zero = true;
            else
                break;
        }
        if (*p == u'*') {
            conv.width = va_arg(args, int);
            // A negative star argument means left alignment with the positive width: "%*d" with -6
            // acts like "%-6d".
            if (conv.width < 0) conv.left = true, conv.width = -conv.width;
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') conv.width = (conv.width < 0 ? 0 : conv.width * 10) + (*p++ - u'0');
        }
        if (*p == u'.') {
            ++p;
            // A point without digits counts as precision 0, not as no precision.
            conv.precision = 0;
            if (*p == u'*') {
                conv.precision = va_arg(args, int);
                // A negative star precision is treated as if none had been given.
                if (conv.precision < 0) conv.precision = -1;
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') conv.precision = conv.precision * 10 + (*p++ - u'0');
            }
        }
        // Longer prefixes are tested before their shorter beginnings; otherwise "hh" would be
        // taken as "h" and the second h as the type.
        if (p[0] == u'h' && p[1] == u'h')
            conv.size = Conversion::hh, p += 2;
        else if (*p == u'h')
            conv.size = Conversion::h, ++p;
        else if (p[0] == u'l' && p[1] == u'l')
            conv.size = Conversion::l64, p += 2;
        else if (*p == u'l')
            conv.size = Conversion::l32, ++p;
        else if (*p == u'w')
            conv.size = Conversion::wide, ++p;
        else if (*p == u'L')
            conv.size = Conversion::longdouble, ++p;
        else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4')
            conv.size = Conversion::l64, p += 3;
        else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2')
            conv.size = Conversion::l32, p += 3;
        else if (*p == u'I' || *p == u'z' || *p == u't' || *p == u'j')
            conv.size = Conversion::ptr, ++p;

        // A unit outside ASCII becomes 0 and so reaches the default case, instead of being
        // narrowed to some valid letter.
        char type = *p < 0x80 ? char(*p) : '\0';
        switch (type) {
            case 'd':
            case 'i': {
                long long v;
                // The type read here must match what the caller pushed. A plain l means 32 bits,
                // as LONG is on Windows, so it shares the int branch; ll, I64, I, z, t and j read
                // 64 bits.
                if (conv.size == Conversion::l64 || conv.size == Conversion::ptr)
                    v = va_arg(args, long long);
                else
                    v = va_arg(args, int);
                // Short and char arguments arrive promoted to int, so they are cut back here:
                // 65537 with "%hd" prints 1.
                if (conv.size == Conversion::h) v = short(v);
                if (conv.size == Conversion::hh) v = static_cast<signed char>(v);
                // Negating in unsigned arithmetic also works for the smallest long long, whose
                // positive value does not fit in a signed one.
                unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                               : static_cast<unsigned long long>(v);
                format_integer(out, conv, type, mag, v < 0);
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o': {
                unsigned long long v;
                if (conv.size == Conversion::l64 || conv.size == Conversion::ptr)
                    v = va_arg(args, unsigned long long);
                else
                    v = va_arg(args, unsigned int);
                // Drops the bits that sign extension adds when a small negative value is promoted:
                // -1 with "%hx" prints "ffff".
                if (conv.size == Conversion::h) v = static_cast<unsigned short>(v);
                if (conv.size == Conversion::hh) v = static_cast<unsigned char>(v);
                format_integer(out, conv, type, v, false);
                break;
            }
            case 'p': {
                Conversion ps = conv;
                // Sixteen digits give pointers a fixed length, so the address 0x1234 prints as
                // "0000000000001234". The given precision is replaced, and zero padding goes off
                // with it.
                ps.precision = 16;
                format_integer(out, ps, 'X', reinterpret_cast<uintptr_t>(va_arg(args, void*)), false);
                break;
            }
            case 'c':
            case 'C': {
                int v = va_arg(args, int);
                // %c is wide unless marked h, and %C is narrow unless marked l or w. The test for
                // strings below follows the same pattern.
                bool narrow = conv.size == Conversion::h ||
                              (type == 'C' && conv.size != Conversion::l32 && conv.size != Conversion::wide);
                char16_t c = narrow ? win::from_ansi(std::string(1, char(v)))[0] : char16_t(v);
                // Passes on just the alignment, zero flag and width. Precision is reset to -1, so
                // "%.0c" still prints its character.
                format_text(out,
                            Conversion{conv.left, false, false, false, conv.zero, conv.width, -1, Conversion::none},
                            std::u16string(1, c));
                break;
            }
            case 's':
            case 'S':
            case 'Z': {
                bool narrow = conv.size == Conversion::h ||
                              (type == 'S' && conv.size != Conversion::l32 && conv.size != Conversion::wide);
                if (narrow) {
                    const char* s = va_arg(args, const char*);
                    // A null pointer prints as "(null)", which is still subject to precision and
                    // width.
                    format_text(out, conv, s ? win::from_ansi(s) : u"(null)");
                } else {
                    const char16_t* s = va_arg(args, const char16_t*);
                    format_text(out, conv, s ? std::u16string(s) : u"(null)");
                }
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                // A long double has to be fetched as its own type to keep the argument list in
                // step, even though it is then formatted as a double.
                double v = conv.size == Conversion::longdouble ? double(va_arg(args, long double))
                                                               : va_arg(args, double);
                format_float(out, conv, type, v);
                break;
            }
            // The pointer is still fetched, so that later conversions read their own arguments.
            case 'n':
                // Disabled in the Microsoft runtime: it writes nothing.
                (void)va_arg(args, void*);
                break;
            default:
                // An unknown conversion is copied as it stands, so the text shows the mistake.
                out.append(start, size_t(p - start) + (*p ? 1 : 0));
                // When the format ends inside a specification, p is on the terminator. Stepping
                // back lets the loop's increment land on it again instead of running past the end.
                if (!*p) --p;
                break;
        }
    }
    va_end(args);
    return out;
}

std::u16string format_wide(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string s = vformat_wide(format, args);
    va_end(args);
    return s;
}

}  // namespace win

namespace {
// Copies n units without a terminator; callers keep n within both s and the room in dest, and end
// the text themselves.
void copy_units(char16_t* dest, const std::u16string& s, size_t n) {
    std::memcpy(dest, s.data(), n * sizeof(char16_t));
}
}  // namespace

int vswprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
    if (!buffer || !format || count == 0) {
        errno = EINVAL;
        return -1;
    }
    std::u16string s = win::vformat_wide(format, args);
    // The terminator needs a unit too. With count 4, "abc" fits, while "abcd" is stored as "abc"
    // and returns -1.
    if (s.size() >= count) {
        copy_units(buffer, s, count - 1);
        buffer[count - 1] = 0;
        return -1;
    }
    copy_units(buffer, s, s.size());
    buffer[s.size()] = 0;
    return int(s.size());
}

int swprintf(char16_t* buffer, size_t count, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

// Unlike vswprintf, count may be filled with text entirely. With count 4, "abc" is terminated,
// "abcd" returns 4 without a terminator, and "abcde" stores four units and returns -1.
int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
    if (!format || (!buffer && count)) {
        errno = EINVAL;
        return -1;
    }
    std::u16string s = win::vformat_wide(format, args);
    if (s.size() > count) {
        copy_units(buffer, s, count);
        return -1;
    }
    copy_units(buffer, s, s.size());
    if (s.size() < count) buffer[s.size()] = 0;
    return int(s.size());
}

int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, count, format, args);
    va_end(args);
    return n;
}

// size is the room in buffer with the terminator, and count the most units of text wanted. With
// size 4 and "abcdef", count 3 stores "abc" and returns -1, count 5 empties the buffer and sets
// ERANGE, and _TRUNCATE stores "abc" and returns -1.
int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, va_list args) {
    if (!buffer || size == 0 || !format) {
        errno = EINVAL;
        return -1;
    }
    std::u16string s = win::vformat_wide(format, args);
    bool truncated = false;
    // The cut to count comes before the size check, so a long text is no error as long as the
    // shortened part fits.
    if (count != _TRUNCATE && s.size() > count) s.resize(count), truncated = true;
    if (s.size() >= size) {
        if (count != _TRUNCATE) {
            buffer[0] = 0;
            errno = ERANGE;
            return -1;
        }
        s.resize(size - 1);
        truncated = true;
    }
    copy_units(buffer, s, s.size());
    buffer[s.size()] = 0;
    return truncated ? -1 : int(s.size());
}

int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf_s(buffer, size, count, format, args);
    va_end(args);
    return n;
}

// Text that does not fit is an error here, not a cut: the buffer becomes an empty string and errno
// is set to ERANGE.
int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args) {
    if (!buffer || size == 0 || !format) {
        errno = EINVAL;
        return -1;
    }
    std::u16string s = win::vformat_wide(format, args);
    if (s.size() >= size) {
        buffer[0] = 0;
        errno = ERANGE;
        return -1;
    }
    copy_units(buffer, s, s.size());
    buffer[s.size()] = 0;
    return int(s.size());
}

int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswprintf_s(buffer, size, format, args);
    va_end(args);
    return n;
}

// Returns the length without the terminator, so a caller sizing a buffer must add one. The text is
// really formatted to find it.
int _vscwprintf(const char16_t* format, va_list args) {
    if (!format) return -1;
    return int(win::vformat_wide(format, args).size());
}

int _scwprintf(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vscwprintf(format, args);
    va_end(args);
    return n;
}

extern "C" {

int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
    if (!buffer || !format) return 0;
    std::u16string s = win::vformat_wide(format, args);
    // This interface has no size argument. Output stops at 1023 units plus the terminator, so a
    // buffer of 1024 units holds any result.
    if (s.size() > 1023) s.resize(1023);
    copy_units(buffer, s, s.size());
    buffer[s.size()] = 0;
    return int(s.size());
}

int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintfW(buffer, format, args);
    va_end(args);
    return n;
}

}  // extern "C"

// cch counts the terminator. A result that is too long is cut to cch - 1 units and still
// terminated, and the return code reports the cut. A null format writes an empty string.
HRESULT StringCchVPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, va_list args) {
    if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
    std::u16string s = win::vformat_wide(format ? format : u"", args);
    HRESULT hr = S_OK;
    if (s.size() >= cch) s.resize(cch - 1), hr = STRSAFE_E_INSUFFICIENT_BUFFER;
    copy_units(dest, s, s.size());
    dest[s.size()] = 0;
    return hr;
}

HRESULT StringCchPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    HRESULT hr = StringCchVPrintfW(dest, cch, format, args);
    va_end(args);
    return hr;
}
