// Text forms of numbers and dates for VariantChangeType.
#include <charconv>
#include <cmath>
#include <cstring>

#include "win/com_variant_text.h"
#include "win/unicode.h"

namespace win::com {
namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::u16string ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::optional<ParsedNumber> parse_radix(std::u16string_view digits, int radix, bool negative, bool* overflow) {
    if (digits.empty()) return std::nullopt;
    unsigned __int128 v = 0;
    for (char16_t c : digits) {
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        if (d < 0 || d >= radix) return std::nullopt;
        v = v * unsigned(radix) + unsigned(d);
        if (v > 0xFFFFFFFFFFFFFFFFull) {
            *overflow = true;
            return std::nullopt;
        }
    }
    ParsedNumber n;
    n.exact = Exact{negative, v, 0};
    n.real = negative ? -double(v) : double(v);
    return n;
}

}  // namespace

std::optional<ParsedNumber> parse_number(std::u16string_view text, bool* overflow) {
    *overflow = false;
    std::u16string_view s = trim(text);
    bool negative = false;
    if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
        negative = true;
        s = trim(s.substr(1, s.size() - 2));
    }
    if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
        if (negative) return std::nullopt;
        negative = s.front() == u'-';
        s = trim(s.substr(1));
    }
    if (!s.empty() && s.front() == u'$') s = trim(s.substr(1));
    if (!negative && !s.empty() && s.back() == u'-') {
        negative = true;
        s = trim(s.substr(0, s.size() - 1));
    }
    if (s.size() >= 2 && s[0] == u'&') {
        if (s[1] == u'H' || s[1] == u'h') return parse_radix(s.substr(2), 16, negative, overflow);
        if (s[1] == u'O' || s[1] == u'o') return parse_radix(s.substr(2), 8, negative, overflow);
        return std::nullopt;
    }

    std::string digits;  // significant digits, then the power of ten they stand at
    int exponent = 0;
    bool seen_digit = false, seen_point = false;
    size_t i = 0;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            seen_digit = true;
            if (!(digits.empty() && c == u'0')) digits.push_back(char(c));
            if (seen_point) --exponent;
        } else if (c == u',' && !seen_point && seen_digit) {
            continue;
        } else if (c == u'.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!seen_digit) return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) exp_negative = s[i++] == u'-';
        if (i >= s.size()) return std::nullopt;
        long e = 0;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) e = std::min(e * 10 + (s[i] - u'0'), 100000L);
        exponent += int(exp_negative ? -e : e);
    }
    if (i != s.size()) return std::nullopt;

    ParsedNumber n;
    std::string real_text = (negative ? "-" : "") + (digits.empty() ? std::string("0") : digits) + "e" +
                            std::to_string(exponent);
    auto [end, ec] = std::from_chars(real_text.data(), real_text.data() + real_text.size(), n.real);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        if (std::abs(exponent + int(digits.size())) > 300 && exponent > 0) {
            *overflow = true;
            return std::nullopt;
        }
        n.real = 0;  // underflow reads as zero
    }
    // Trailing zeros of an integer part fold into the mantissa when they fit.
    while (exponent > 0 && digits.size() < 38) {
        digits.push_back('0');
        --exponent;
    }
    if (digits.size() <= 38 && exponent <= 0 && -exponent <= 60) {
        Exact e{negative, 0, -exponent};
        for (char c : digits) e.mantissa = e.mantissa * 10 + unsigned(c - '0');
        n.exact = e;
    }
    return n;
}

std::u16string format_real(double value, int digits) {
    if (value == 0) return u"0";
    if (std::isnan(value)) return u"NaN";
    if (std::isinf(value)) return value < 0 ? u"-1.#INF" : u"1.#INF";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (ec != std::errc()) return u"0";
    std::string text(buffer, end);
    size_t e = text.find('e');
    if (e != std::string::npos) {
        // to_chars writes "1e+20"; Visual Basic writes "1E+20", at least two exponent digits.
        std::string mantissa = text.substr(0, e);
        char sign = text[e + 1];
        std::string exp_digits = text.substr(e + 2);
        while (exp_digits.size() < 2) exp_digits.insert(exp_digits.begin(), '0');
        text = mantissa + "E" + sign + exp_digits;
    }
    return ascii(text);
}

std::u16string format_exact(const Exact& value) {
    std::string digits;
    unsigned __int128 m = value.mantissa;
    do {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m);
    while (int(digits.size()) <= value.scale) digits.insert(digits.begin(), '0');
    std::string text = digits;
    if (value.scale > 0) {
        text.insert(text.size() - value.scale, ".");
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (value.negative && text != "0") text.insert(text.begin(), '-');
    return ascii(text);
}

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's
// algorithm), and back.
long days_from_civil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

void civil_from_days(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = long(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr long kEpochOffset = 25569;  // 1 January 1970 as a DATE

unsigned days_in_month(long y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

bool date_to_system_time(double date, SYSTEMTIME& out) {
    if (!(date >= kMinDate && date <= kMaxDate + 1e-9)) return false;
    double whole = std::trunc(date);
    long day = long(whole);
    long seconds = std::lround(std::fabs(date - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds = 0;
        ++day;
    }
    long y;
    unsigned m, d;
    civil_from_days(day - kEpochOffset, y, m, d);
    if (y > 9999) return false;
    out.wYear = WORD(y);
    out.wMonth = WORD(m);
    out.wDay = WORD(d);
    out.wDayOfWeek = WORD(((day % 7) + 7 + 6) % 7);  // 30 December 1899 was a Saturday
    out.wHour = WORD(seconds / 3600);
    out.wMinute = WORD(seconds / 60 % 60);
    out.wSecond = WORD(seconds % 60);
    out.wMilliseconds = 0;
    return true;
}

bool system_time_to_date(const SYSTEMTIME& st, double& out) {
    if (st.wYear < 100 || st.wYear > 9999 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > days_in_month(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59)
        return false;
    long day = days_from_civil(st.wYear, st.wMonth, st.wDay) + kEpochOffset;
    double time = (st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond) / 86400.0;
    out = day < 0 ? double(day) - time : double(day) + time;
    return true;
}

std::u16string format_date(double date) {
    SYSTEMTIME st;
    if (!date_to_system_time(date, st)) return u"";
    char buffer[64];
    bool has_date = !(st.wYear == 1899 && st.wMonth == 12 && st.wDay == 30);
    bool has_time = st.wHour || st.wMinute || st.wSecond;
    std::string text;
    if (has_date) {
        std::snprintf(buffer, sizeof buffer, "%u/%u/%u", st.wMonth, st.wDay, st.wYear);
        text = buffer;
    }
    if (has_time || !has_date) {
        unsigned hour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        std::snprintf(buffer, sizeof buffer, "%u:%02u:%02u %s", hour12, st.wMinute, st.wSecond,
                      st.wHour < 12 ? "AM" : "PM");
        if (!text.empty()) text += ' ';
        text += buffer;
    }
    return ascii(text);
}

namespace {

struct Cursor {
    std::u16string_view s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    void blanks() {
        while (!done() && is_blank(s[i])) ++i;
    }
    bool number(long& v, int& length) {
        size_t start = i;
        v = 0;
        while (!done() && s[i] >= u'0' && s[i] <= u'9' && i - start < 5) v = v * 10 + (s[i++] - u'0');
        length = int(i - start);
        return length > 0;
    }
    bool take(char16_t c) {
        if (!done() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
};

bool parse_time(Cursor& c, SYSTEMTIME& st) {
    long h, m = 0, sec = 0;
    int len;
    if (!c.number(h, len)) return false;
    bool colon = false;
    if (c.take(u':')) {
        colon = true;
        if (!c.number(m, len)) return false;
        if (c.take(u':') && !c.number(sec, len)) return false;
    }
    c.blanks();
    bool am = false, pm = false;
    if (c.i + 1 < c.s.size() && (c.s[c.i + 1] == u'M' || c.s[c.i + 1] == u'm')) {
        char16_t f = c.s[c.i];
        am = f == u'A' || f == u'a';
        pm = f == u'P' || f == u'p';
        if (am || pm) c.i += 2;
    }
    if (!colon && !am && !pm) return false;
    if (am || pm) {
        if (h < 1 || h > 12) return false;
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || m > 59 || sec > 59) return false;
    st.wHour = WORD(h);
    st.wMinute = WORD(m);
    st.wSecond = WORD(sec);
    return true;
}

}  // namespace

std::optional<double> parse_date(std::u16string_view text) {
    Cursor c{trim(text)};
    SYSTEMTIME st{};
    st.wYear = 1899;
    st.wMonth = 12;
    st.wDay = 30;
    size_t start = c.i;
    long a, b, y;
    int la, lb, ly;
    bool have_date = false;
    if (c.number(a, la)) {
        char16_t sep = c.done() ? 0 : c.s[c.i];
        if ((sep == u'/' || sep == u'-') && (++c.i, c.number(b, lb)) && c.take(sep) && c.number(y, ly)) {
            if (la == 4) {  // year first: 2024-01-31
                std::swap(a, y);
                std::swap(a, b);  // a = month, b = day
            } else if (ly <= 2) {
                y += y < 30 ? 2000 : 1900;
            }
            if (a < 1 || a > 12 || y < 100 || y > 9999 || b < 1 || b > long(days_in_month(y, unsigned(a))))
                return std::nullopt;
            st.wYear = WORD(y);
            st.wMonth = WORD(a);
            st.wDay = WORD(b);
            have_date = true;
        } else {
            c.i = start;
        }
    }
    if (have_date) {
        if (!c.take(u'T')) c.blanks();
    }
    if (!c.done() && !parse_time(c, st)) return std::nullopt;
    c.blanks();
    if (!c.done() || (!have_date && c.i == start)) return std::nullopt;
    double date;
    if (!system_time_to_date(st, date)) return std::nullopt;
    return date;
}

}  // namespace win::com
