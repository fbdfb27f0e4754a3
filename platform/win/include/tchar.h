// Generic-text names: this system is built for Unicode, so every _t name is
// the wide one.
#pragma once

#include "win/text.h"

// Maps generic-text names to char16_t literals and wide functions by macro. The ## pastes before
// its argument expands, so x must be a literal: _T("a") is u"a", but _T(NAME) becomes uNAME.
#define _T(x) u##x
#define _TEXT(x) u##x
// Two bytes wide, unlike the four-byte wchar_t of Linux.
typedef char16_t _TCHAR;
typedef char16_t _TSCHAR;
typedef char16_t _TUCHAR;
#define _tcslen wcslen
#define _tcscmp wcscmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcsncmp wcsncmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcscat_s wcscat_s
#define _tcslwr_s _wcslwr_s
#define _tcsupr_s _wcsupr_s
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _ttol _wtol
#define _ttoi _wtoi
#define _stprintf swprintf
#define _stprintf_s swprintf_s
#define _sntprintf _snwprintf
#define _sntprintf_s _snwprintf_s
#define _stscanf swscanf
#define _tsplitpath_s _wsplitpath_s
#define _tmakepath_s _wmakepath_s
#define _tfopen _wfopen
#define _tfopen_s _wfopen_s
#define _tremove _wremove
#define _trename _wrename
#define _tchmod _wchmod
