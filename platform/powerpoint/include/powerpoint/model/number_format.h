// Numbers as a chart shows them, by the spreadsheet number format of the
// axis, the label or the cached values (ECMA-376 Part 1, 18.8.31): General,
// fixed decimals, thousands separators, percent, scientific, literal text
// around them, and dates (days since 1899-12-30, as the 1900 date system
// counts them past February 1900). Conditions and colours are not applied.
#pragma once

#include <string>

namespace powerpoint::model {

std::u16string format_number(double value, const std::string& format_code);

}  // namespace powerpoint::model
