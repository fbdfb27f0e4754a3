// Code pages and the wide C runtime.
//
// WCHAR is char16_t here, so the wide C functions Windows code calls
// (wcslen, swprintf, _wtol...) are this platform's own C++ overloads taking
// char16_t; libc's versions take the 32-bit wchar_t and stay distinct
// overloads, so <cwchar> may be included alongside.
//
// The ANSI code page (CP_ACP, CP_THREAD_ACP, and the C runtime's locale for
// wcstombs/mbstowcs) is Windows-1252. The five bytes that code page leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the same
// value both ways, as the Windows tables do, so every byte string survives a
// round trip. There is no best-fit mapping: a character outside the code page
// becomes the default character.
//
// Printf formats follow the Microsoft runtime in its LLP64 model: in the wide
// functions %s and %c take wide arguments and %S, %hs, %hc narrow ones; %l
// means 32 bits (LONG), %ll, %I64 64 bits, %I, %z and %t pointer size.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "win/base.h"
#include "win/errors.h"

#ifndef TEXT
#define __TEXT(quote) u##quote
#define TEXT(quote) __TEXT(quote)
#endif

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

#ifndef _TRUNCATE
#define _TRUNCATE ((size_t)-1)
#endif
#ifndef STRSAFE_E_INSUFFICIENT_BUFFER
#define STRSAFE_E_INSUFFICIENT_BUFFER ((HRESULT)0x8007007AL)
#define STRSAFE_E_INVALID_PARAMETER ((HRESULT)0x80070057L)
#endif
#define STRSAFE_MAX_CCH 2147483647

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

typedef int errno_t;

extern "C" {
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
UINT WINAPI GetACP();
UINT WINAPI GetOEMCP();
BOOL WINAPI IsValidCodePage(UINT CodePage);
}

// Lengths, comparison, search.
size_t wcslen(const char16_t* s);
size_t wcsnlen(const char16_t* s, size_t max);
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, size_t n);
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n);
const char16_t* wcschr(const char16_t* s, char16_t c);
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* s, const char16_t* find);
char16_t* wcsstr(char16_t* s, const char16_t* find);
char16_t towlower(char16_t c);
char16_t towupper(char16_t c);

// Copies: the _s forms fail with EINVAL/ERANGE and leave an empty string,
// or truncate with _TRUNCATE (returning STRUNCATE), as the Microsoft runtime.
#ifndef STRUNCATE
#define STRUNCATE 80
#endif
errno_t wcscpy_s(char16_t* dest, size_t size, const char16_t* src);
errno_t wcsncpy_s(char16_t* dest, size_t size, const char16_t* src, size_t count);
errno_t wcscat_s(char16_t* dest, size_t size, const char16_t* src);
errno_t wcsncat_s(char16_t* dest, size_t size, const char16_t* src, size_t count);
char16_t* wcscpy(char16_t* dest, const char16_t* src);
char16_t* wcsncpy(char16_t* dest, const char16_t* src, size_t count);
char16_t* wcscat(char16_t* dest, const char16_t* src);
errno_t _wcslwr_s(char16_t* s, size_t size);
errno_t _wcsupr_s(char16_t* s, size_t size);
char16_t* _wcslwr(char16_t* s);
char16_t* _wcsupr(char16_t* s);
char16_t* _wcsdup(const char16_t* s);  // free with free()
template <size_t N>
errno_t wcscpy_s(char16_t (&dest)[N], const char16_t* src) {
    return wcscpy_s(dest, N, src);
}
template <size_t N>
errno_t wcscat_s(char16_t (&dest)[N], const char16_t* src) {
    return wcscat_s(dest, N, src);
}
template <size_t N>
errno_t wcsncpy_s(char16_t (&dest)[N], const char16_t* src, size_t count) {
    return wcsncpy_s(dest, N, src, count);
}

// Numbers. _wtol and wcstol are 32-bit (LONG) and clamp on overflow.
LONG _wtol(const char16_t* s);
int _wtoi(const char16_t* s);
INT64 _wtoi64(const char16_t* s);
double _wtof(const char16_t* s);
LONG wcstol(const char16_t* s, char16_t** end, int base);
ULONG wcstoul(const char16_t* s, char16_t** end, int base);
INT64 _wcstoi64(const char16_t* s, char16_t** end, int base);
UINT64 _wcstoui64(const char16_t* s, char16_t** end, int base);
double wcstod(const char16_t* s, char16_t** end);
errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix);
errno_t _ltow_s(LONG value, char16_t* buffer, size_t size, int radix);
errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix);
errno_t _i64tow_s(INT64 value, char16_t* buffer, size_t size, int radix);
errno_t _ui64tow_s(UINT64 value, char16_t* buffer, size_t size, int radix);
template <size_t N>
errno_t _itow_s(int value, char16_t (&buffer)[N], int radix) {
    return _itow_s(value, buffer, N, radix);
}
template <size_t N>
errno_t _ltow_s(LONG value, char16_t (&buffer)[N], int radix) {
    return _ltow_s(value, buffer, N, radix);
}

// Formatting. swprintf/vswprintf with a count write at most count units
// including the terminator and return -1 when the text does not fit;
// _snwprintf does not terminate a text of exactly count units, as on Windows.
int vswprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
int swprintf(char16_t* buffer, size_t count, const char16_t* format, ...);
int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, ...);
int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, va_list args);
int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...);
int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args);
int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...);
int _vscwprintf(const char16_t* format, va_list args);
int _scwprintf(const char16_t* format, ...);
template <size_t N>
int swprintf_s(char16_t (&buffer)[N], const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswprintf_s(buffer, N, format, args);
    va_end(args);
    return n;
}
template <size_t N>
int swprintf(char16_t (&buffer)[N], const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vswprintf(buffer, N, format, args);
    va_end(args);
    return n;
}
template <size_t N>
int _snwprintf_s(char16_t (&buffer)[N], size_t count, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf_s(buffer, N, count, format, args);
    va_end(args);
    return n;
}
extern "C" {
// wsprintfW: the user32 formatter, buffer of at most 1024 units, no floats.
int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
}

// Scanning: %d %i %u %x %o %ld %lu %lld %I64d %f %lf %s %S %c %[...] %n, * and widths.
int vswscanf(const char16_t* input, const char16_t* format, va_list args);
int swscanf(const char16_t* input, const char16_t* format, ...);

// The C runtime locale's multibyte text: the ANSI code page (Windows-1252).
size_t wcstombs(char* dest, const char16_t* src, size_t max);
size_t mbstowcs(char16_t* dest, const char* src, size_t max);
errno_t wcstombs_s(size_t* converted, char* dest, size_t size, const char16_t* src, size_t max);
errno_t mbstowcs_s(size_t* converted, char16_t* dest, size_t size, const char* src, size_t max);

// Path splitting as the Microsoft runtime does it (either slash separates).
errno_t _wsplitpath_s(const char16_t* path, char16_t* drive, size_t drive_size, char16_t* dir, size_t dir_size,
                      char16_t* fname, size_t fname_size, char16_t* ext, size_t ext_size);
errno_t _wmakepath_s(char16_t* path, size_t size, const char16_t* drive, const char16_t* dir, const char16_t* fname,
                     const char16_t* ext);
template <size_t N>
errno_t _wmakepath_s(char16_t (&path)[N], const char16_t* drive, const char16_t* dir, const char16_t* fname,
                     const char16_t* ext) {
    return _wmakepath_s(path, N, drive, dir, fname, ext);
}

// strsafe.h
HRESULT StringCchCopyW(LPWSTR dest, size_t cch, LPCWSTR src);
HRESULT StringCchCopyNW(LPWSTR dest, size_t cch, LPCWSTR src, size_t max);
HRESULT StringCchCatW(LPWSTR dest, size_t cch, LPCWSTR src);
HRESULT StringCchLengthW(LPCWSTR s, size_t max, size_t* length);
HRESULT StringCchPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, ...);
HRESULT StringCchVPrintfW(LPWSTR dest, size_t cch, LPCWSTR format, va_list args);

extern "C" {
int WINAPI lstrlenW(LPCWSTR s);
int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
LPWSTR WINAPI lstrcpynW(LPWSTR dest, LPCWSTR src, int max);
LPWSTR WINAPI CharLowerW(LPWSTR s);
LPWSTR WINAPI CharUpperW(LPWSTR s);
}

namespace win {

// std::u16string forms of the code-page conversions, for the platform's own
// use. Ill-formed input is replaced (UTF-8) or becomes '?' (ANSI).
std::string to_ansi(std::u16string_view s);
std::u16string from_ansi(std::string_view s);
std::u16string format_wide(const char16_t* format, ...);
std::u16string vformat_wide(const char16_t* format, va_list args);

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int hex_digit_value(char32_t c) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    if (c >= U'a' && c <= U'f') return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return int(c - U'A') + 10;
    return -1;
}

}  // namespace win
