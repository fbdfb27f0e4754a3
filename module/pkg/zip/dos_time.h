// MS-DOS date and time as zip headers hold them: one 32-bit value, the time
// in the low half (2-second steps), the date in the high half (years from
// 1980, seven bits).
#pragma once

#include <cstdint>
#include <ctime>

namespace pkg::zip {

uint32_t DosTimeDate(int year, int month, int day, int hour, int minute, int second);
// The current local time, odd seconds rounded up to the next even one.
uint32_t CurrentDosTimeDate();
uint32_t DosTimeDateFromTime(std::time_t t);

}  // namespace pkg::zip
