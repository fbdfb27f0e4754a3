// Fundamental Windows types, calling-convention macros and handle kinds.
//
// Sizes follow the LLP64 model of 64-bit Windows, not LP64: LONG, ULONG and
// DWORD are 32 bits, pointers and the *_PTR types are 64 bits. WCHAR is a
// UTF-16 unit (char16_t); wchar_t is never used for Windows strings here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#define WINAPI
#define APIENTRY
#define CALLBACK
#define STDAPICALLTYPE
#define STDMETHODCALLTYPE
#define __stdcall
#define __cdecl
#define WINAPIV
#define CONST const
#define IN
#define OUT
#define OPTIONAL
#define _In_
#define _In_opt_
#define _Out_
#define _Out_opt_
#define _Inout_
#define _Inout_opt_

#ifndef interface
#define interface struct
#endif

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
// A full int, so it is wider than bool and than the one-byte BOOLEAN; the three can't stand in for
// one another in a struct layout. Test it against zero, since a nonzero value such as 2 is true
// yet differs from TRUE.
typedef int BOOL;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef unsigned char BYTE;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef unsigned char UCHAR;
typedef unsigned char BOOLEAN;
typedef char CHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef uint16_t WORD;
typedef WORD* PWORD;
typedef WORD* LPWORD;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef LONG* PLONG;
typedef LONG* LPLONG;
typedef uint32_t ULONG;
typedef ULONG* PULONG;
typedef uint32_t DWORD;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORDLONG;
typedef uint64_t DWORD64;
typedef uint64_t QWORD;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int8_t INT8;
typedef uint8_t UINT8;
typedef float FLOAT;
typedef double DOUBLE;
// The *_PTR types can hold a pointer without loss; passing one through DWORD or LONG would drop
// its upper 32 bits.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef SIZE_T* PSIZE_T;
typedef DWORD_PTR* PDWORD_PTR;
typedef ULONG_PTR* PULONG_PTR;
typedef LONG_PTR* PLONG_PTR;
typedef LONG_PTR SSIZE_T;
typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
typedef LONG LSTATUS;
typedef LONG HRESULT;
typedef LONG SCODE;
typedef WORD ATOM;
typedef DWORD COLORREF;

// Windows strings therefore come from u"..." literals. An L"..." literal has wchar_t units and
// does not convert to LPCWSTR.
typedef char16_t WCHAR;
typedef WCHAR* PWSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* PCWSTR;
typedef const WCHAR* LPCWSTR;
typedef CHAR* PSTR;
typedef CHAR* LPSTR;
typedef const CHAR* PCSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
// Fixed to the wide form whatever UNICODE macros a build sets, so TCHAR code here has no narrow
// variant.
typedef WCHAR TCHAR;
typedef LPWSTR LPTSTR;
typedef LPCWSTR LPCTSTR;

// Unsigned, while LPARAM and LRESULT are signed: widening a negative int keeps its value in those
// two but gives a huge number here.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Handles are opaque pointers. The platform hands out small integers in them,
// as Windows does, so a handle stored as 32 bits and sign-extended still works.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name

// Being void*, it accepts the typed handles below without a cast, but converting back needs one.
// Those are pointers to distinct structs, so passing an HDC where an HWND is expected does not
// compile.
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HENHMETAFILE);
DECLARE_HANDLE(HMETAFILE);
typedef HANDLE HGDIOBJ;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HACTCTX;

// All bits set, not null, so a plain null check does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// void(*)() rather than INT_PTR(*)(): the one function type g++ lets a caller
// cast to any other without -Wcast-function-type, as MSVC does for FARPROC.
typedef void(WINAPI* FARPROC)();

// The result is unsigned: LOWORD(-5) is 65531. Cast it to SHORT where the packed half is a signed
// coordinate.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
// Takes bits 16 to 31, not the top of a 64-bit WPARAM or LPARAM.
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
// The first argument fills the low half: MAKELONG(1, 2) is 0x00020001. The high half becomes a
// DWORD before the shift so that a set bit 15 does not shift into the sign of an int.
#define MAKELONG(a, b) \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The DWORD step makes the widening zero-extend. MAKELONG(1, 0x8000) is negative as a LONG, and
// without that step the upper 32 bits would fill with ones instead of giving 0x80000001.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// Red is the lowest byte: RGB(1, 2, 3) is 0x00030201. Components are cut to a byte, so 256 becomes
// 0.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// The primary language takes the low ten bits and the sublanguage the six above:
// MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT) is 0x09 | 0x0400 = 0x0409. PRIMARYLANGID and SUBLANGID
// split it again.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_NEUTRAL 0x00
#define SORT_DEFAULT 0x0
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_INVARIANT 0x007f

// The halves overlay QuadPart, with LowPart first as little-endian order requires. Only HighPart
// is signed: -1 reads as LowPart 0xFFFFFFFF and HighPart -1.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

// Two DWORDs need only 4-byte alignment, so don't cast a FILETIME* to a 64-bit integer pointer;
// copy the halves through ULARGE_INTEGER to do arithmetic.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

// By GDI convention right and bottom lie just outside the rectangle, so the width is right - left.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// GUIDs, with the 32-bit Data1 of the Windows layout.
typedef struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
// IID, CLSID and the other aliases are one type: the compiler won't notice a CLSID passed as an
// IID, and overloads can't tell them apart.
typedef GUID IID;
typedef GUID CLSID;
typedef GUID FMTID;
typedef GUID* LPGUID;
typedef const GUID* LPCGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
#define REFGUID const GUID&
#define REFIID const IID&
#define REFCLSID const CLSID&
#define REFFMTID const FMTID&
typedef GUID KNOWNFOLDERID;
#define REFKNOWNFOLDERID const KNOWNFOLDERID&

// Declared in the global namespace beside GUID, so argument-dependent lookup finds it from code
// inside other namespaces too.
inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
#define InlineIsEqualGUID(a, b) IsEqualGUID(a, b)

// Inline, so a header can define the GUID and be included in many sources that share one object,
// with no INITGUID step.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

namespace win {

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces, at
// compile time. Throws (a compile error in constant evaluation) on bad text.
constexpr GUID guid_from_string(const char* s) {
    auto hex = [](char c) -> uint32_t {
        if (c >= '0' && c <= '9') return uint32_t(c - '0');
        if (c >= 'a' && c <= 'f') return uint32_t(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return uint32_t(c - 'A' + 10);
        // At run time this throws a const char*, which a handler for std::exception does not
        // catch.
        throw "bad hex digit in GUID";
    };
    if (*s == '{') ++s;
    // Advances the shared cursor s, shifting in four bits per digit: "1F" gives 1, then 0x1F. At
    // most 8 digits fit in v. The terminating null is not a hex digit, so short text throws before
    // the cursor passes its end.
    auto take = [&](int digits) -> uint32_t {
        uint32_t v = 0;
        for (int i = 0; i < digits; ++i) v = (v << 4) | hex(*s++);
        return v;
    };
    auto dash = [&]() {
        if (*s++ != '-') throw "missing dash in GUID";
    };
    GUID g{};
    g.Data1 = take(8);
    dash();
    g.Data2 = uint16_t(take(4));
    dash();
    g.Data3 = uint16_t(take(4));
    dash();
    // The fourth group is two separate bytes in text order, not a 16-bit number: "C000" gives
    // 0xC0, then 0x00, with no byte swap.
    g.Data4[0] = uint8_t(take(2));
    g.Data4[1] = uint8_t(take(2));
    dash();
    for (int i = 2; i < 8; ++i) g.Data4[i] = uint8_t(take(2));
    return g;
}

// __uuidof: each interface declares its IID with WIN_DECLARE_UUID(Type, "...").
template <class T>
struct uuid_traits;

}  // namespace win

// Use it at global scope, after Type is declared and before uuid_of first needs it. The primary
// template has no definition, so an interface without this line fails to compile in uuid_of.
#define WIN_DECLARE_UUID(Type, text)                                 \
    template <>                                                      \
    struct win::uuid_traits<Type> {                                  \
        static constexpr GUID value = ::win::guid_from_string(text); \
    }

// Strips const and one pointer level, so IDispatch, IDispatch* and const IDispatch* share one
// entry, whereas IDispatch** finds none. The reference is to a static member and stays valid.
template <class T>
constexpr const GUID& uuid_of() {
    return win::uuid_traits<std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<T>>>>::value;
}
// The argument only supplies its type and is not dereferenced, so a null interface pointer works.
template <class T>
constexpr const GUID& uuid_of(const T&) {
    return uuid_of<T>();
}
