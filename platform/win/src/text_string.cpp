// The wide string functions of the Microsoft C runtime, over char16_t.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "win/text.h"
#include "win/unicode.h"

namespace {

// Upper-casing is the inverse of the platform's case folding, over the same ranges.
char16_t upper_of(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    // Latin-1 small letters lie 32 above their capitals. 0xF7 is the division sign and has no
    // case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
    // The capital of this letter lies outside Latin-1, at U+0178.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // In this block a capital usually comes directly before its small letter, but not at the
        // same parity throughout. So the unit before c is accepted only if it folds to c: U+0101
        // gives U+0100.
        for (char16_t u : {char16_t(c - 1), c})
            if (u != c && win::fold_case(u) == c) return u;
        return c;
    }
    // U+03C2, the final sigma, is left alone because no capital stands 32 below it.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return char16_t(c - 32);
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
    // These Cyrillic letters are 80 above their capitals, so U+0451 gives U+0401.
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
    return c;
}

// Covers digits up to base 36. The result 99 fails the comparison with any base allowed.
int digit_value(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    return 99;
}

bool is_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// strtoull's rules: white space, sign, "0x" for base 16 or 0, digits. Sets
// overflow rather than wrapping; end points past the last digit used, or at
// the start when there was none.
unsigned long long parse_unsigned(const char16_t* s, const char16_t** end, int base, bool& negative, bool& overflow) {
    const char16_t* p = s;
    negative = overflow = false;
    while (is_space(*p)) ++p;
    // The sign is only recorded. v stays a magnitude, and the callers apply the sign together with
    // their own range checks.
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    // Without a hex digit after the x, just the "0" is parsed and end points at the x.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && digit_value(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    unsigned long long v = 0;
    const char16_t* digits = p;
    // For an unsupported base no digit is read, so the result is 0 and end points at the start.
    if (base >= 2 && base <= 36) {
        for (; digit_value(*p) < base; ++p) {
            unsigned d = unsigned(digit_value(*p));
            // Tests v * base + d against the maximum without computing it. The loop carries on
            // after an overflow so that end still passes the whole number; v is then meaningless,
            // and callers must look at overflow first.
            if (v > (ULLONG_MAX - d) / unsigned(base)) overflow = true;
            v = v * unsigned(base) + d;
        }
    }
    if (end) *end = p == digits ? s : p;
    return v;
}

// Shared by the checked copy and append functions. It copies at most count units and adds a
// terminator. size includes that terminator: with size 4, "abc" fits, and "abcd" fails with ERANGE
// and an empty dest, or becomes "abc" with STRUNCATE if count is _TRUNCATE.
errno_t copy_checked(char16_t* dest, size_t size, const char16_t* src, size_t count) {
    if (!dest || size == 0) return EINVAL;
    if (!src) {
        dest[0] = 0;
        return EINVAL;
    }
    size_t n = wcsnlen(src, count);
    if (n >= size) {
        if (count == _TRUNCATE) {
            std::memcpy(dest, src, (size - 1) * sizeof(char16_t));
            dest[size - 1] = 0;
            return STRUNCATE;
        }
        dest[0] = 0;
        return ERANGE;
    }
    std::memcpy(dest, src, n * sizeof(char16_t));
    dest[n] = 0;
    return 0;
}

// Writes the magnitude v in the given radix, with a minus sign if asked. The buffer is emptied
// before the radix check, so later failures leave an empty string.
errno_t to_radix(unsigned long long v, bool negative, char16_t* buffer, size_t size, int radix) {
    if (!buffer || size == 0) return EINVAL;
    buffer[0] = 0;
    if (radix < 2 || radix > 36) return EINVAL;
    std::u16string s;
    // The body runs at least once, so 0 gives "0".
    do {
        s.insert(s.begin(), char16_t(u"0123456789abcdefghijklmnopqrstuvwxyz"[v % unsigned(radix)]));
        v /= unsigned(radix);
    } while (v);
    if (negative) s.insert(s.begin(), u'-');
    // 255 in radix 16 is "ff" and needs a size of 3 with the terminator.
    if (s.size() >= size) return ERANGE;
    std::memcpy(buffer, s.data(), s.size() * sizeof(char16_t));
    buffer[s.size()] = 0;
    return 0;
}

}  // namespace

size_t wcslen(const char16_t* s) { return win::wide_length(s); }

// Returns max when no terminator lies within max units, which callers use to detect unterminated
// buffers. A null string has length 0.
size_t wcsnlen(const char16_t* s, size_t max) {
    size_t n = 0;
    if (s)
        while (n < max && s[n]) ++n;
    return n;
}

int wcscmp(const char16_t* a, const char16_t* b) { return wcsncmp(a, b, SIZE_MAX); }

// Compares by the numeric value of the UTF-16 units, not by language rules.
int wcsncmp(const char16_t* a, const char16_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (!a[i]) return 0;
    }
    return 0;
}

// The Microsoft runtime compares without case by folding to lower case.
int _wcsicmp(const char16_t* a, const char16_t* b) { return _wcsnicmp(a, b, SIZE_MAX); }

int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char16_t x = win::fold_case(a[i]), y = win::fold_case(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
    return 0;
}

const char16_t* wcschr(const char16_t* s, char16_t c) {
    for (;; ++s) {
        // Checking for c before the terminator lets a search for 0 find the end of the string.
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}
char16_t* wcschr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcschr(const_cast<const char16_t*>(s), c)); }

const char16_t* wcsrchr(const char16_t* s, char16_t c) {
    const char16_t* found = nullptr;
    for (;; ++s) {
        // As in wcschr, a search for 0 finds the terminator.
        if (*s == c) found = s;
        if (!*s) return found;
    }
}
char16_t* wcsrchr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcsrchr(const_cast<const char16_t*>(s), c)); }

// An empty needle is found at position 0, so s itself is returned.
const char16_t* wcsstr(const char16_t* s, const char16_t* find) {
    std::u16string_view hay(s), needle(find);
    size_t at = hay.find(needle);
    return at == std::u16string_view::npos ? nullptr : s + at;
}
char16_t* wcsstr(char16_t* s, const char16_t* find) {
    return const_cast<char16_t*>(wcsstr(const_cast<const char16_t*>(s), find));
}

char16_t towlower(char16_t c) { return win::fold_case(c); }
char16_t towupper(char16_t c) { return upper_of(c); }

errno_t wcscpy_s(char16_t* dest, size_t size, const char16_t* src) {
    // SIZE_MAX - 1 is in effect no limit, yet differs from _TRUNCATE, so text that is too long
    // fails with ERANGE instead of being cut.
    return copy_checked(dest, size, src, SIZE_MAX - 1);
}
errno_t wcsncpy_s(char16_t* dest, size_t size, const char16_t* src, size_t count) {
    return copy_checked(dest, size, src, count);
}
errno_t wcscat_s(char16_t* dest, size_t size, const char16_t* src) { return wcsncat_s(dest, size, src, SIZE_MAX - 1); }
errno_t wcsncat_s(char16_t* dest, size_t size, const char16_t* src, size_t count) {
    if (!dest || size == 0) return EINVAL;
    // If the terminator is not found within size, there is no valid end to append to, and the call
    // fails.
    size_t have = wcsnlen(dest, size);
    if (have == size) {  // not terminated
        dest[0] = 0;
        return EINVAL;
    }
    errno_t e = copy_checked(dest + have, size - have, src, count);
    // copy_checked empties only the part from the old end on, so the whole string is emptied here.
    // STRUNCATE is left out because the shortened text is kept.
    if (e == ERANGE || e == EINVAL) dest[0] = 0;
    return e;
}
char16_t* wcscpy(char16_t* dest, const char16_t* src) {
    // Copies the terminator as well; memmove allows the two strings to overlap.
    std::memmove(dest, src, (wcslen(src) + 1) * sizeof(char16_t));
    return dest;
}
// Fills the rest of count with zeros. If src has count units or more, dest gets no terminator.
char16_t* wcsncpy(char16_t* dest, const char16_t* src, size_t count) {
    size_t n = wcsnlen(src, count);
    std::memmove(dest, src, n * sizeof(char16_t));
    for (size_t i = n; i < count; ++i) dest[i] = 0;
    return dest;
}
char16_t* wcscat(char16_t* dest, const char16_t* src) {
    wcscpy(dest + wcslen(dest), src);
    return dest;
}

errno_t _wcslwr_s(char16_t* s, size_t size) {
    // Finding no terminator within size is an error, checked before the unbounded _wcslwr runs. A
    // size of 0 also ends up here, and then nothing is written.
    if (!s || wcsnlen(s, size) == size) {
        if (s && size) s[0] = 0;
        return EINVAL;
    }
    _wcslwr(s);
    return 0;
}
errno_t _wcsupr_s(char16_t* s, size_t size) {
    if (!s || wcsnlen(s, size) == size) {
        if (s && size) s[0] = 0;
        return EINVAL;
    }
    _wcsupr(s);
    return 0;
}
// Changes the string in place, unit by unit, so its length stays the same. A null pointer is
// returned as it is.
char16_t* _wcslwr(char16_t* s) {
    for (char16_t* p = s; p && *p; ++p) *p = win::fold_case(*p);
    return s;
}
char16_t* _wcsupr(char16_t* s) {
    for (char16_t* p = s; p && *p; ++p) *p = upper_of(*p);
    return s;
}
// The copy comes from malloc and the caller must free it. Returns null for a null string or when
// memory runs out.
char16_t* _wcsdup(const char16_t* s) {
    if (!s) return nullptr;
    size_t bytes = (wcslen(s) + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(std::malloc(bytes));
    if (copy) std::memcpy(copy, s, bytes);
    return copy;
}

LONG wcstol(const char16_t* s, char16_t** end, int base) {
    bool negative, overflow;
    const char16_t* stop;
    unsigned long long v = parse_unsigned(s, &stop, base, negative, overflow);
    if (end) *end = const_cast<char16_t*>(stop);
    // LONG is 32 bits. The negative side reaches one further, so "-2147483648" is valid while
    // "2147483648" gives INT32_MAX and ERANGE.
    if (!negative && (overflow || v > LONG(INT32_MAX))) {
        errno = ERANGE;
        return INT32_MAX;
    }
    if (negative && (overflow || v > 0x80000000ULL)) {
        errno = ERANGE;
        return INT32_MIN;
    }
    // For "-5", 0 - 5 wraps to the 64-bit pattern of -5, and the cast keeps its low 32 bits.
    return negative ? LONG(0 - v) : LONG(v);
}

ULONG wcstoul(const char16_t* s, char16_t** end, int base) {
    bool negative, overflow;
    const char16_t* stop;
    unsigned long long v = parse_unsigned(s, &stop, base, negative, overflow);
    if (end) *end = const_cast<char16_t*>(stop);
    // The limit applies to the magnitude before the sign, so "-1" is no error and returns
    // 0xFFFFFFFF.
    if (overflow || v > UINT32_MAX) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    return negative ? ULONG(0 - v) : ULONG(v);
}

INT64 _wcstoi64(const char16_t* s, char16_t** end, int base) {
    bool negative, overflow;
    const char16_t* stop;
    unsigned long long v = parse_unsigned(s, &stop, base, negative, overflow);
    if (end) *end = const_cast<char16_t*>(stop);
    if (!negative && (overflow || v > uint64_t(INT64_MAX))) {
        errno = ERANGE;
        return INT64_MAX;
    }
    // The magnitude may be one above INT64_MAX, which is exactly INT64_MIN.
    if (negative && (overflow || v > uint64_t(INT64_MAX) + 1)) {
        errno = ERANGE;
        return INT64_MIN;
    }
    return negative ? INT64(0 - v) : INT64(v);
}

UINT64 _wcstoui64(const char16_t* s, char16_t** end, int base) {
    bool negative, overflow;
    const char16_t* stop;
    unsigned long long v = parse_unsigned(s, &stop, base, negative, overflow);
    if (end) *end = const_cast<char16_t*>(stop);
    if (overflow) {
        errno = ERANGE;
        return UINT64_MAX;
    }
    return negative ? 0 - v : v;
}

double wcstod(const char16_t* s, char16_t** end) {
    // Only ASCII can be part of a number; the narrow parser does the rounding.
    std::string narrow;
    // Each unit becomes one char, so the offset where strtod stops is also the offset in s.
    // Without a number, end is set to s.
    for (const char16_t* p = s; *p && *p < 0x80; ++p) narrow += char(*p);
    char* stop = nullptr;
    double v = std::strtod(narrow.c_str(), &stop);
    if (end) *end = const_cast<char16_t*>(s + (stop - narrow.c_str()));
    return v;
}

// A null string gives 0, and a value out of range is limited as in wcstol.
LONG _wtol(const char16_t* s) { return s ? wcstol(s, nullptr, 10) : 0; }
int _wtoi(const char16_t* s) { return int(_wtol(s)); }
INT64 _wtoi64(const char16_t* s) { return s ? _wcstoi64(s, nullptr, 10) : 0; }
double _wtof(const char16_t* s) { return s ? wcstod(s, nullptr) : 0.0; }

// As the runtime: a negative value is signed only in base 10; other bases
// show the two's complement.
errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix) {
    // Widening before the negation lets the smallest int give its magnitude without overflow.
    if (radix == 10 && value < 0)
        return to_radix(0ULL - (unsigned long long)(long long)value, true, buffer, size, radix);
    // The cast to 32 bits comes before the widening, so -1 in radix 16 is "ffffffff" and not
    // sixteen digits.
    return to_radix(static_cast<unsigned int>(value), false, buffer, size, radix);
}
errno_t _ltow_s(LONG value, char16_t* buffer, size_t size, int radix) { return _itow_s(value, buffer, size, radix); }
errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix) {
    return to_radix(value, false, buffer, size, radix);
}
errno_t _i64tow_s(INT64 value, char16_t* buffer, size_t size, int radix) {
    if (radix == 10 && value < 0)
        return to_radix(0ULL - static_cast<unsigned long long>(value), true, buffer, size, radix);
    return to_radix(static_cast<unsigned long long>(value), false, buffer, size, radix);
}
errno_t _ui64tow_s(UINT64 value, char16_t* buffer, size_t size, int radix) {
    return to_radix(value, false, buffer, size, radix);
}

size_t wcstombs(char* dest, const char16_t* src, size_t max) {
    if (!src) {
        errno = EINVAL;
        return size_t(-1);
    }
    std::string s = win::to_ansi(src);
    // Without a destination, the length needed is returned, not counting the terminator.
    if (!dest) return s.size();
    size_t n = s.size() < max ? s.size() : max;
    std::memcpy(dest, s.data(), n);
    // The terminator is written only if there is room left. A return value equal to max means the
    // text is not terminated.
    if (n < max) dest[n] = 0;
    return n;
}

size_t mbstowcs(char16_t* dest, const char* src, size_t max) {
    if (!src) {
        errno = EINVAL;
        return size_t(-1);
    }
    // The whole string is converted first, so max limits the UTF-16 units written, not the bytes
    // read.
    std::u16string s = win::from_ansi(src);
    if (!dest) return s.size();
    size_t n = s.size() < max ? s.size() : max;
    std::memcpy(dest, s.data(), n * sizeof(char16_t));
    if (n < max) dest[n] = 0;
    return n;
}

namespace {
// The _s conversions share their argument checks and their truncation rule:
// a result that does not fit fails with ERANGE unless max is _TRUNCATE.
template <class Out, class In, class Convert>
errno_t convert_s(size_t* converted, Out* dest, size_t size, const In* src, size_t max, size_t length,
                  Convert convert) {
    // Set to 0 at once, so that the error returns below leave it so. On success it counts the
    // terminator, unlike the result of wcstombs.
    if (converted) *converted = 0;
    // A null dest goes only with size 0, which is how a caller asks for the size needed.
    if (!src || (dest && size == 0) || (!dest && size)) return EINVAL;
    std::basic_string_view<In> view(src, length);
    std::basic_string<Out> s = convert(view);
    if (!dest) {
        if (converted) *converted = s.size() + 1;
        return 0;
    }
    if (s.size() >= size) {
        if (max != _TRUNCATE) {
            dest[0] = 0;
            return ERANGE;
        }
        s.resize(size - 1);
    }
    if (!s.empty()) std::memcpy(dest, s.data(), s.size() * sizeof(Out));
    dest[s.size()] = 0;
    if (converted) *converted = s.size() + 1;
    return max == _TRUNCATE && s.size() < view.size() ? STRUNCATE : 0;
}
}  // namespace

errno_t wcstombs_s(size_t* converted, char* dest, size_t size, const char16_t* src, size_t max) {
    // max limits the source units, and the length is bounded by it, so the source needs no
    // terminator within max. The null test must come here because the length is taken before
    // convert_s checks src.
    return convert_s(converted, dest, size, src, max, src ? wcsnlen(src, max) : 0,
                     [](std::u16string_view v) { return win::to_ansi(v); });
}

errno_t mbstowcs_s(size_t* converted, char16_t* dest, size_t size, const char* src, size_t max) {
    return convert_s(converted, dest, size, src, max, src ? strnlen(src, max) : 0,
                     [](std::string_view v) { return win::from_ansi(v); });
}

namespace {
// Stores one piece of a path. A null dest with size 0 means that the caller does not want this
// piece, and that succeeds.
errno_t put_part(char16_t* dest, size_t size, std::u16string_view part) {
    if (!dest) return size ? EINVAL : 0;
    if (size == 0) return EINVAL;
    if (part.size() >= size) {
        dest[0] = 0;
        return ERANGE;
    }
    if (!part.empty()) std::memcpy(dest, part.data(), part.size() * sizeof(char16_t));
    dest[part.size()] = 0;
    return 0;
}
}  // namespace

// Splits a path into four pieces that give the path again when joined. "C:\a.b\file.txt" becomes
// "C:", "\a.b\", "file" and ".txt".
errno_t _wsplitpath_s(const char16_t* path, char16_t* drive, size_t drive_size, char16_t* dir, size_t dir_size,
                      char16_t* fname, size_t fname_size, char16_t* ext, size_t ext_size) {
    // Empties the outputs that have room, so that a failed call leaves no partial result.
    auto clear = [&] {
        if (drive && drive_size) drive[0] = 0;
        if (dir && dir_size) dir[0] = 0;
        if (fname && fname_size) fname[0] = 0;
        if (ext && ext_size) ext[0] = 0;
    };
    if (!path || (!drive && drive_size) || (!dir && dir_size) || (!fname && fname_size) || (!ext && ext_size)) {
        clear();
        return EINVAL;
    }
    std::u16string_view p(path);
    std::u16string_view d;
    // The drive is removed from p first, so "C:file" has the name "file" and an empty folder.
    if (p.size() >= 2 && p[1] == u':') d = p.substr(0, 2), p.remove_prefix(2);
    size_t slash = p.find_last_of(u"\\/");
    std::u16string_view folder = slash == std::u16string_view::npos ? std::u16string_view() : p.substr(0, slash + 1);
    std::u16string_view name = slash == std::u16string_view::npos ? p : p.substr(slash + 1);
    // The dot is searched in the name alone, so a dot in a folder does not start an extension. The
    // last dot counts: "a.tar.gz" has the extension ".gz".
    size_t dot = name.rfind(u'.');
    std::u16string_view e = dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot);
    std::u16string_view base = name.substr(0, name.size() - e.size());
    errno_t r = 0;
    for (auto [dest, size, part] : {std::tuple{drive, drive_size, d}, std::tuple{dir, dir_size, folder},
                                    std::tuple{fname, fname_size, base}, std::tuple{ext, ext_size, e}}) {
        if (errno_t e2 = put_part(dest, size, part)) r = e2;
    }
    // One piece that does not fit empties all four.
    if (r) clear();
    return r;
}

// Joins the pieces and adds missing separators: "C", "dir", "file" and "txt" give
// "C:dir\file.txt". Null or empty pieces are left out.
errno_t _wmakepath_s(char16_t* path, size_t size, const char16_t* drive, const char16_t* dir, const char16_t* fname,
                     const char16_t* ext) {
    if (!path || size == 0) return EINVAL;
    std::u16string s;
    // Only the first unit of drive is used, so "C" and "C:" give the same result.
    if (drive && *drive) s += drive[0], s += u':';
    if (dir && *dir) {
        s += dir;
        if (s.back() != u'\\' && s.back() != u'/') s += u'\\';
    }
    if (fname) s += fname;
    if (ext && *ext) {
        if (*ext != u'.') s += u'.';
        s += ext;
    }
    if (s.size() >= size) {
        path[0] = 0;
        return ERANGE;
    }
    std::memcpy(path, s.data(), s.size() * sizeof(char16_t));
    path[s.size()] = 0;
    return 0;
}

HRESULT StringCchCopyNW(LPWSTR dest, size_t cch, LPCWSTR src, size_t max) {
    if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
    size_t n = wcsnlen(src ? src : u"", max);
    HRESULT hr = S_OK;
    // Keeps one unit for the terminator: with cch 4, "abcdef" is stored as "abc" and the return
    // code reports the cut.
    if (n >= cch) n = cch - 1, hr = STRSAFE_E_INSUFFICIENT_BUFFER;
    // A null src counts as empty and gives n = 0, so the test also keeps the null pointer away
    // from memmove.
    if (n) std::memmove(dest, src, n * sizeof(char16_t));
    dest[n] = 0;
    return hr;
}
HRESULT StringCchCopyW(LPWSTR dest, size_t cch, LPCWSTR src) {
    return StringCchCopyNW(dest, cch, src, STRSAFE_MAX_CCH);
}
HRESULT StringCchCatW(LPWSTR dest, size_t cch, LPCWSTR src) {
    if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
    size_t have = wcsnlen(dest, cch);
    // Past this check at least one unit is left, so the copy below gets a valid size. If the text
    // does not fit, the old content stays and as much as fits is added.
    if (have == cch) return STRSAFE_E_INVALID_PARAMETER;
    return StringCchCopyNW(dest + have, cch - have, src, STRSAFE_MAX_CCH);
}
HRESULT StringCchLengthW(LPCWSTR s, size_t max, size_t* length) {
    if (!s || max > STRSAFE_MAX_CCH) {
        if (length) *length = 0;
        return STRSAFE_E_INVALID_PARAMETER;
    }
    size_t n = wcsnlen(s, max);
    // Reaching max means no terminator was found within it, so the length is given as 0 with an
    // error.
    if (length) *length = n == max ? 0 : n;
    return n == max ? STRSAFE_E_INVALID_PARAMETER : S_OK;
}

extern "C" {
int WINAPI lstrlenW(LPCWSTR s) { return int(win::wide_length(s)); }
// A null string compares as an empty one.
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return wcscmp(a ? a : u"", b ? b : u""); }
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return _wcsicmp(a ? a : u"", b ? b : u""); }
LPWSTR WINAPI lstrcpynW(LPWSTR dest, LPCWSTR src, int max) {
    // With no room even for a terminator, dest is returned untouched.
    if (!dest || max <= 0) return dest;
    // max includes the terminator, so at most max - 1 units are copied, and the return value does
    // not show a cut.
    size_t n = wcsnlen(src ? src : u"", size_t(max - 1));
    if (n) std::memmove(dest, src, n * sizeof(char16_t));
    dest[n] = 0;
    return dest;
}
LPWSTR WINAPI CharLowerW(LPWSTR s) { return _wcslwr(s); }
LPWSTR WINAPI CharUpperW(LPWSTR s) { return _wcsupr(s); }
}
