/*
 * Packs calendar fields into the zip date format by shifting through multiplication; 10:30:20
 * gives 20480 + 960 + 10 = 21450.
 */
#include "pkg/zip/dos_time.h"

namespace pkg::zip {

uint32_t DosTimeDate(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980) return 0x0021u << 16;  // 1 January 1980, 00:00:00: the earliest the format holds
    const uint32_t time = uint32_t(hour * 2048 + minute * 32 + second / 2);
    const uint32_t date = uint32_t(((year - 1980) % 128) * 512 + month * 32 + day);
    return (date << 16) | (time & 0xFFFF);
}

uint32_t DosTimeDateFromTime(std::time_t t) {
    // Rounding comes before the split into fields, so second 59 carries into the next minute.
    t = (t + 1) & ~std::time_t(1);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return DosTimeDate(1980, 1, 1, 0, 0, 0);
    return DosTimeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

uint32_t CurrentDosTimeDate() { return DosTimeDateFromTime(std::time(nullptr)); }

}  // namespace pkg::zip
