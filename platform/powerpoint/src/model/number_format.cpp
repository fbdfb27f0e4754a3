/*
 * Turns a cell value and a spreadsheet format code into the text to display. The code is cut to
 * the section that fits the value's sign, and that section is then handled either as a date
 * pattern or as a number pattern. The number path runs in two passes: one scan gathers literal
 * text, decimals and flags, and only then is the number printed and joined to that text. Work is
 * done in narrow strings and widened to UTF-16 on return. There is no shared state, so calls are
 * independent.
 */
#include "powerpoint/model/number_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "win/unicode.h"

namespace powerpoint::model {

namespace {

std::u16string widen(const std::string& s) { return win::to_utf16(s); }

// Half away from zero at `decimals`, as a spreadsheet rounds (printf rounds
// the binary value, so 2.5 would show as 2).
double rounded(double v, int decimals) {
    // Scales, rounds and scales back: 0.125 at 2 decimals becomes 12.5, then 13, then 0.13, where
    // printf alone would give 0.12. If the scaling overflows, the result is not finite and the
    // value is returned unrounded.
    const double p = std::pow(10.0, decimals);
    const double r = std::round(v * p) / p;
    return std::isfinite(r) ? r : v;
}

// General: up to ten significant digits, no trailing zeros, scientific for
// very large or small magnitudes.
std::string general(double v) {
    if (v == 0) return "0";
    char buf[64];
    const double a = std::abs(v);
    // Zero has already returned above, otherwise it would fall under the lower limit and print in
    // scientific form.
    if (a >= 1e11 || a < 1e-9) {
        std::snprintf(buf, sizeof buf, "%.5E", v);
        std::string s = buf;
        // 1.50000E+12 -> 1.5E+12
        size_t e = s.find('E');
        std::string mant = s.substr(0, e), exp = s.substr(e);
        while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
        // When all the decimals were zeros the point is left bare and goes too: 1e12 prints as
        // 1.00000E+12, is trimmed to "1." and ends as 1E+12.
        if (mant.back() == '.') mant.pop_back();
        return mant + exp;
    }
    std::snprintf(buf, sizeof buf, "%.10G", v);
    return buf;
}

// Expects digits only. A sign would be counted as a digit and "-123" would become "-,123", so the
// caller takes off the sign and the fraction first.
std::string group_thousands(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        // A comma follows a digit when the count of digits still to come is a multiple of three,
        // so 1234567 gets one after the 1 and one after the 4. The second test stops a comma after
        // the last digit.
        if ((n - i - 1) % 3 == 0 && i + 1 < n) out += ',';
    }
    return out;
}

// The first section of a format (positive numbers), or the second for a
// negative value when there is one (then shown without its sign).
std::string_view section(std::string_view code, bool negative, bool* sign_in_format) {
    // Finds the first semicolon that really separates sections; one inside quotes or after a
    // backslash is literal text.
    size_t semi = std::string_view::npos;
    bool quoted = false;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '"')
            quoted = !quoted;
        else if (code[i] == '\\')
            ++i;
        else if (code[i] == ';' && !quoted) {
            semi = i;
            break;
        }
    }
    *sign_in_format = false;
    if (semi == std::string_view::npos) return code;
    if (!negative) return code.substr(0, semi);
    *sign_in_format = true;
    std::string_view rest = code.substr(semi + 1);
    // For a negative value with "0.00;(0.00)" this gives "(0.00)" and the flag tells the caller to
    // drop the minus, since the section shows the sign in its own way. Zero counts as positive and
    // uses the first section.
    return rest.substr(0, rest.find(';'));
}

// Whether the section is a date or time format: y, d or m outside quotes,
// and no digit placeholders.
bool is_date(std::string_view code) {
    // A digit placeholder settles the answer at once, even after a date letter. Brackets are
    // skipped whole, so the d in "[Red]0" does not count; an unclosed bracket ends the scan.
    bool quoted = false, date = false;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\\')
            ++i;
        else if (c == '[')
            i = std::min(code.find(']', i), code.size());
        else if (c == '0' || c == '#' || c == '?')
            return false;
        else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D' || c == 'm' || c == 'M')
            date = true;
    }
    return date;
}

std::string format_date(double serial, std::string_view code) {
    static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
    static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
    long long z = static_cast<long long>(std::floor(serial)) - 25569 + 719468;
    // An era is 400 years, or 146097 days. The adjustment for negative z makes the division round
    // down, which keeps doe in 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February and belong to the next
    // civil year, hence the (m <= 2) below. Serial 45292 gives era 5, yoe 23, doy 306 and mp 10: 1
    // January 2024.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const long long y = yoe + era * 400 + (m <= 2);
    // Day 0 of 1970 was a Thursday, index 4. Adding 11 gives that offset and also lifts a negative
    // remainder above zero before the last modulo; serial 45292 gives 4 + 11 = 15, and 15 % 7 = 1,
    // Monday.
    const int weekday = static_cast<int>(((static_cast<long long>(std::floor(serial)) - 25569) % 7 + 11) % 7);
    std::string out;
    for (size_t i = 0; i < code.size();) {
        char c = code[i];
        // The length of a run of the same letter, in either case, picks the form: for January m
        // gives 1, mm 01, mmm Jan and mmmm January.
        size_t run = 1;
        while (i + run < code.size() && std::tolower(code[i + run]) == std::tolower(c)) ++run;
        const char lc = static_cast<char>(std::tolower(c));
        if (c == '"') {
            size_t end = code.find('"', i + 1);
            out += std::string(
                code.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            i = end == std::string_view::npos ? code.size() : end + 1;
            continue;
        }
        if (c == '[') {
            i = std::min(code.find(']', i), code.size()) + 1;
            continue;
        }
        if (c == '\\' && i + 1 < code.size()) {
            out += code[i + 1];
            i += 2;
            continue;
        }
        if (lc == 'y')
            out += run <= 2 ? (y % 100 < 10 ? "0" : "") + std::to_string(y % 100) : std::to_string(y);
        else if (lc == 'm')
            out += run == 1   ? std::to_string(m)
                   : run == 2 ? (m < 10 ? "0" : "") + std::to_string(m)
                   : run == 3 ? std::string(months[m - 1]).substr(0, 3)
                              : months[m - 1];
        else if (lc == 'd')
            out += run == 1   ? std::to_string(d)
                   : run == 2 ? (d < 10 ? "0" : "") + std::to_string(d)
                   : run == 3 ? std::string(days[weekday]).substr(0, 3)
                              : days[weekday];
        else if (lc == 'h' || lc == 's')
            out += "0";
        else
            out += std::string(code.substr(i, run));
        i += run;
    }
    return out;
}

}  // namespace

// Value that is not finite is caught first, because the date path casts the floor of the value to
// an integer and that cast is undefined for infinity or NaN.
std::u16string format_number(double value, const std::string& format_code) {
    if (!std::isfinite(value)) return u"#NUM!";
    std::string_view all = format_code;
    if (all.empty() || all == "General" || all == "general") return widen(general(value));
    bool sign_in_format = false;
    std::string_view code = section(all, value < 0, &sign_in_format);
    if (is_date(code)) return widen(format_date(value, code));
    // Read the number's placeholders and keep the literal text around them.
    std::string prefix, suffix;
    int decimals = 0;
    bool grouping = false, percent = false, scientific = false, seen_digit = false, in_decimals = false;
    bool general_word = false;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        // Literal text belongs before the number until the first placeholder is met, and after it
        // from then on.
        std::string& lit = seen_digit ? suffix : prefix;
        if (c == '"') {
            size_t end = code.find('"', i + 1);
            lit += std::string(
                code.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '\\' && i + 1 < code.size()) {
            lit += code[++i];
        } else if (c == '[') {
            size_t end = code.find(']', i);
            // For "[$USD-409]" the dash is at index 4, so three characters after the dollar sign
            // are taken: USD. Without a dash the rest of the bracket is taken. A bracket such as
            // [Red] adds no text.
            std::string_view inside = code.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
            // [$€-407]: a currency symbol before its locale.
            if (!inside.empty() && inside[0] == '$') lit += std::string(inside.substr(1, inside.find('-') - 1));
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '_' || c == '*') {
            ++i;  // spacing and fill characters take no room here
        } else if (code.substr(i, 7) == "General") {
            // The word stands for the number itself, so text after it becomes suffix, as in
            // General" units". Six more characters are skipped here and the loop steps over the
            // seventh.
            general_word = seen_digit = true;
            i += 6;
        } else if (c == '0' || c == '#' || c == '?') {
            seen_digit = true;
            if (in_decimals && !scientific) ++decimals;
        } else if (c == '.' && seen_digit == false && i + 1 < code.size() &&
                   (code[i + 1] == '0' || code[i + 1] == '#')) {
            // A format such as ".00" has no digit before its point, so the point itself starts the
            // number. A point with no placeholder after it stays literal.
            seen_digit = in_decimals = true;
        } else if (c == '.' && seen_digit) {
            in_decimals = true;
        } else if (c == ',' && seen_digit && !in_decimals) {
            grouping = true;
        } else if ((c == 'E' || c == 'e') && seen_digit && i + 1 < code.size() &&
                   (code[i + 1] == '+' || code[i + 1] == '-')) {
            scientific = true;
            // The exponent's sign and digits are consumed here so that they do not count as
            // decimals: "0.00E+00" keeps 2.
            ++i;
            while (i + 1 < code.size() && (code[i + 1] == '0' || code[i + 1] == '#')) ++i;
        } else if (c == '%') {
            percent = true;
            lit += '%';
        } else {
            lit += c;
        }
    }
    // With no placeholder the value is not shown at all, only the section's text, which may be
    // empty.
    if (!seen_digit) return widen(prefix + suffix);
    double v = sign_in_format ? std::abs(value) : value;
    // Scaled before rounding, so 0.125 under "0%" becomes 12.5 and shows as 13%.
    if (percent) v *= 100;
    std::string number;
    char buf[64];
    if (general_word) {
        number = general(v);
    } else if (scientific) {
        std::snprintf(buf, sizeof buf, "%.*E", decimals, v);
        number = buf;
        // C writes E+05; a spreadsheet's 0.00E+00 writes E+05 too.
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded(v, decimals));
        number = buf;
        // A small negative can round to zero and still print its sign: -0.004 at 2 decimals gives
        // "-0.00", shown as "0.00". "-0.05" has another digit and keeps the minus.
        if (number == "-0" || (number.rfind("-0.", 0) == 0 && number.find_first_not_of("-0.") == std::string::npos))
            number.erase(0, 1);
        if (grouping) {
            // Sign and fraction are set aside so that only whole digits are grouped: "-1234.50"
            // splits into 1234 and .50 and returns as "-1,234.50".
            bool neg = number[0] == '-';
            std::string body = neg ? number.substr(1) : number;
            size_t dot = body.find('.');
            std::string whole = body.substr(0, dot), frac = dot == std::string::npos ? "" : body.substr(dot);
            number = (neg ? "-" : "") + group_thousands(whole) + frac;
        }
    }
    // A leading minus goes before any prefix, as "-$1,000".
    if (!number.empty() && number[0] == '-' && !prefix.empty()) return widen("-" + prefix + number.substr(1) + suffix);
    return widen(prefix + number + suffix);
}

}  // namespace powerpoint::model
