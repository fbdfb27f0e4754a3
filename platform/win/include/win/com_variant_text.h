// Numbers and dates as VARIANT coercion reads and writes them: always in
// English (United States) form, whatever locale is asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oleauto.h"

namespace win::com {

// ±mantissa / 10^scale, exact.
struct Exact {
    bool negative = false;
    unsigned __int128 mantissa = 0;
    int scale = 0;
};

// A parsed number: exact when it fits 38 digits, else only as a double.
struct ParsedNumber {
    std::optional<Exact> exact;
    double real = 0;
};

// Leading and trailing blanks, a sign (or parentheses), "$", thousands
// commas, a decimal point, an exponent; also &H hex and &O octal integers.
// nullopt for anything else; *overflow set when the value is out of range.
std::optional<ParsedNumber> parse_number(std::u16string_view text, bool* overflow);

// "%.15G" style text as Visual Basic's CStr writes doubles (digits = 15) and
// singles (digits = 7): "1.5", "1E+20", "-2.5E-07".
std::u16string format_real(double value, int digits);
std::u16string format_exact(const Exact& value);

// DATE: days since 30 December 1899; the fraction is the time of day, taken
// without sign for dates before then.
constexpr double kMinDate = -657434.0;         // 1 January 100
constexpr double kMaxDate = 2958465.99999999;  // 31 December 9999, 23:59:59
bool date_to_system_time(double date, SYSTEMTIME& out);
bool system_time_to_date(const SYSTEMTIME& st, double& out);
std::u16string format_date(double date);
std::optional<double> parse_date(std::u16string_view text);

}  // namespace win::com
