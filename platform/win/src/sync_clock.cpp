// Tick counts, the performance counter, sleeping and the system time.
//
// FILETIME counts 100 ns intervals since 1601-01-01 UTC; SYSTEMTIME is the
// broken-down form in the proleptic Gregorian calendar. The tick count runs
// from boot (CLOCK_BOOTTIME, so suspended time counts as on Windows) and the
// performance counter ticks at 10 MHz, the rate Windows reports on current
// hardware. Local file times use the current UTC offset, not the one in
// force at that date: the documented behaviour of FileTimeToLocalFileTime.
#include <sched.h>
#include <time.h>

#include <cerrno>

#include "win/sync.h"

namespace {

// One tick is a FILETIME unit of 100 ns. QueryPerformanceCounter divides nanoseconds by 100 to
// match the rate QueryPerformanceFrequency reports from here, so the two must change together.
constexpr ULONGLONG kTicksPerSecond = 10'000'000;
constexpr ULONGLONG kUnixEpochIn1601 = 11'644'473'600ULL;  // seconds from 1601 to 1970

ULONGLONG nanoseconds(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return ULONGLONG(ts.tv_sec) * 1'000'000'000ULL + ULONGLONG(ts.tv_nsec);
}

// Joins the halves by shifting, so the result does not depend on how FILETIME is aligned or laid
// out in memory.
ULONGLONG to_ulong(const FILETIME& ft) { return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

FILETIME to_filetime(ULONGLONG value) { return FILETIME{DWORD(value), DWORD(value >> 32)}; }

ULONGLONG now_as_filetime() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // The epoch shift is added in whole seconds before scaling to ticks; 1970-01-01 00:00 gives
    // 116,444,736,000,000,000. Nanoseconds below 100 are cut off.
    return (ULONGLONG(ts.tv_sec) + kUnixEpochIn1601) * kTicksPerSecond + ULONGLONG(ts.tv_nsec) / 100;
}

// Days since 1601-01-01 from a civil date and back (Gregorian, 400-year cycle).
LONGLONG days_from_civil(LONGLONG y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end of its year.
    y -= m <= 2;
    LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    // 153 days per five months reproduces the 31/30 pattern from March on. For 1601-01-01 the year
    // is 1600, so era is 4, yoe 0 and doy 306; 4 * 146097 + 306 = 584694, which the last line
    // turns into day 0.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    LONGLONG days_since_0000_03_01 = era * 146097 + LONGLONG(doe);
    return days_since_0000_03_01 - 584694;  // 1601-01-01 is day 584694 of that count
}

// Inverse of days_from_civil, with the same March-based years and the same 584694 shift. Day 0
// gives era 4, doe 306, yoe 0, mp 10, and so 1601-01-01.
void civil_from_days(LONGLONG days, WORD& year, WORD& month, WORD& day) {
    LONGLONG z = days + 584694;
    LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters only on the final day
    // of the 400-year cycle: doe 146096 gives 399, where without it the result would be 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = WORD(LONGLONG(yoe) + era * 400 + (m <= 2));
    month = WORD(m);
    day = WORD(d);
}

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Seconds east of UTC as ticks, negative to the west; at UTC+2 this is 72,000,000,000. It is read
// afresh on each call, so a daylight saving change shows up in the next conversion.
LONGLONG local_offset_ticks() {
    time_t now = ::time(nullptr);
    tm local{};
    ::localtime_r(&now, &local);
    return LONGLONG(local.tm_gmtoff) * LONGLONG(kTicksPerSecond);
}

}  // namespace

extern "C" {

// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Unsigned
// differences between two readings stay right across one wrap.
DWORD WINAPI GetTickCount() { return DWORD(nanoseconds(CLOCK_BOOTTIME) / 1'000'000); }

ULONGLONG WINAPI GetTickCount64() { return nanoseconds(CLOCK_BOOTTIME) / 1'000'000; }

void WINAPI Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == 0) {
        ::sched_yield();
        return;
    }
    timespec left{time_t(dwMilliseconds / 1000), long(dwMilliseconds % 1000) * 1'000'000L};
    // INFINITE would otherwise be an ordinary 49.7-day sleep; 2^40 seconds is over 30,000 years.
    if (dwMilliseconds == INFINITE) left.tv_sec = time_t(1) << 40;
    // A signal ends nanosleep early and leaves the remaining time in left, so the loop sleeps only
    // for the rest.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (!lpPerformanceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpPerformanceCount->QuadPart = LONGLONG(nanoseconds(CLOCK_MONOTONIC) / 100);
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (!lpFrequency) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpFrequency->QuadPart = LONGLONG(kTicksPerSecond);
    return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = to_filetime(now_as_filetime());
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    // Values of 2^63 and above are refused, which also keeps the year small enough for the WORD in
    // SYSTEMTIME.
    if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG ticks = to_ulong(*lpFileTime);
    ULONGLONG seconds = ticks / kTicksPerSecond;
    LONGLONG days = LONGLONG(seconds / 86400);
    ULONGLONG in_day = seconds % 86400;
    SYSTEMTIME st{};
    civil_from_days(days, st.wYear, st.wMonth, st.wDay);
    // wDayOfWeek counts from Sunday as 0, so day 0 must give 1.
    st.wDayOfWeek = WORD((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = WORD(in_day / 3600);
    st.wMinute = WORD(in_day / 60 % 60);
    st.wSecond = WORD(in_day % 60);
    st.wMilliseconds = WORD(ticks % kTicksPerSecond / 10'000);
    *lpSystemTime = st;
    return TRUE;
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    static const unsigned month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const SYSTEMTIME* st = lpSystemTime;
    bool valid = st && lpFileTime && st->wYear >= 1601 && st->wYear <= 30827 && st->wMonth >= 1 && st->wMonth <= 12 &&
                 st->wDay >= 1 && st->wHour < 24 && st->wMinute < 60 && st->wSecond < 60 && st->wMilliseconds < 1000;
    // Runs only once the month is known to be 1 to 12, since it indexes the table. February 29
    // passes for 2000 but not for 1900.
    if (valid) valid = st->wDay <= month_days[st->wMonth - 1] + (st->wMonth == 2 && leap(st->wYear) ? 1 : 0);
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // wDayOfWeek is not read; the date alone decides the result.
    LONGLONG days = days_from_civil(st->wYear, st->wMonth, st->wDay);
    ULONGLONG seconds = ULONGLONG(days) * 86400 + st->wHour * 3600u + st->wMinute * 60u + st->wSecond;
    *lpFileTime = to_filetime(seconds * kTicksPerSecond + st->wMilliseconds * 10'000ULL);
    return TRUE;
}

BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpLocalFileTime = to_filetime(ULONGLONG(LONGLONG(to_ulong(*lpFileTime)) + local_offset_ticks()));
    return TRUE;
}

// Undoes FileTimeToLocalFileTime as long as the UTC offset has not changed between the two calls.
BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = to_filetime(ULONGLONG(LONGLONG(to_ulong(*lpLocalFileTime)) - local_offset_ticks()));
    return TRUE;
}

// A null pointer is caught by FileTimeToSystemTime, which sets the last error; the caller gets no
// result to check.
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    FILETIME now = to_filetime(now_as_filetime());
    FileTimeToSystemTime(&now, lpSystemTime);
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    FILETIME now = to_filetime(now_as_filetime()), local;
    FileTimeToLocalFileTime(&now, &local);
    FileTimeToSystemTime(&local, lpSystemTime);
}

}  // extern "C"
