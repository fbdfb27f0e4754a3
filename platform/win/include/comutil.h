// Compiler COM support: _bstr_t and _variant_t, with the members and the
// error behaviour of the Windows classes. Failures raise _com_error through
// _com_issue_error. char text converts through the ANSI code page (CP_ACP,
// Windows-1252 here).
//
// Integer widths: LONG is 32 bits but C++ `long` is 64 bits on this platform.
// `_variant_t(int)` gives VT_INT and `_variant_t(long)` VT_I4 as on Windows;
// a `long` that does not fit 32 bits becomes VT_I8 rather than being cut.
// The 64-bit constructors take `long long`; operator long reads through
// VT_I8, so a LONGLONG (a `long` here) keeps all its bits.
#pragma once

#include <atomic>
#include <cstddef>

#include "ole2.h"

class _variant_t;
class _bstr_t;

extern "C++" {
[[noreturn]] void STDAPICALLTYPE _com_issue_error(HRESULT hr);
[[noreturn]] void STDAPICALLTYPE _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);
}

namespace _com_util {
inline void CheckError(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}
// Both allocate: a BSTR the caller frees with SysFreeString, a char array
// the caller frees with delete[].
BSTR ConvertStringToBSTR(const char* pSrc);
char* ConvertBSTRToString(BSTR pSrc);
}  // namespace _com_util

class _bstr_t {
public:
    _bstr_t() noexcept : m_Data(nullptr) {}
    _bstr_t(const _bstr_t& s) noexcept : m_Data(s.m_Data) { _AddRef(); }
    _bstr_t(_bstr_t&& s) noexcept : m_Data(s.m_Data) { s.m_Data = nullptr; }
    _bstr_t(const char* s);
    _bstr_t(const WCHAR* s);
    _bstr_t(const _variant_t& var);
    // fCopy false takes the BSTR over; true copies it.
    _bstr_t(BSTR bstr, bool fCopy);
    ~_bstr_t() noexcept { _Free(); }

    _bstr_t& operator=(const _bstr_t& s) noexcept;
    _bstr_t& operator=(_bstr_t&& s) noexcept;
    _bstr_t& operator=(const char* s);
    _bstr_t& operator=(const WCHAR* s);
    _bstr_t& operator=(const _variant_t& var);

    _bstr_t& operator+=(const _bstr_t& s);
    _bstr_t operator+(const _bstr_t& s) const;
    friend _bstr_t operator+(const char* s1, const _bstr_t& s2);
    friend _bstr_t operator+(const WCHAR* s1, const _bstr_t& s2);

    operator const WCHAR*() const noexcept { return m_Data ? m_Data->m_wstr : nullptr; }
    operator WCHAR*() const noexcept { return m_Data ? m_Data->m_wstr : nullptr; }
    operator const char*() const;
    operator char*() const;

    bool operator!() const noexcept { return m_Data == nullptr || m_Data->m_wstr == nullptr; }
    bool operator==(const _bstr_t& s) const noexcept { return _Compare(s) == 0; }
    bool operator!=(const _bstr_t& s) const noexcept { return _Compare(s) != 0; }
    bool operator<(const _bstr_t& s) const noexcept { return _Compare(s) < 0; }
    bool operator>(const _bstr_t& s) const noexcept { return _Compare(s) > 0; }
    bool operator<=(const _bstr_t& s) const noexcept { return _Compare(s) <= 0; }
    bool operator>=(const _bstr_t& s) const noexcept { return _Compare(s) >= 0; }

    // A fresh copy of the string, or the string itself when fCopy is false.
    BSTR copy(bool fCopy = true) const;
    unsigned int length() const noexcept { return m_Data ? SysStringLen(m_Data->m_wstr) : 0; }
    void Assign(BSTR s);
    BSTR& GetBSTR();
    // Frees the current string and hands out the slot for an [out] BSTR.
    BSTR* GetAddress();
    void Attach(BSTR s);
    BSTR Detach() noexcept;

private:
    // Shared by copies of one _bstr_t: the wide string, the ANSI form made
    // on first request, and the count of _bstr_t objects sharing it.
    struct Data_t {
        BSTR m_wstr;
        mutable char* m_str;
        std::atomic<unsigned long> m_RefCount;
        explicit Data_t(BSTR s) noexcept : m_wstr(s), m_str(nullptr), m_RefCount(1) {}
        ~Data_t();
    };
    Data_t* m_Data;

    void _AddRef() noexcept {
        if (m_Data) m_Data->m_RefCount.fetch_add(1, std::memory_order_relaxed);
    }
    void _Free() noexcept;
    int _Compare(const _bstr_t& s) const noexcept;
    static Data_t* _Make(BSTR s);
};

class _variant_t : public ::tagVARIANT {
public:
    _variant_t() noexcept { ::VariantInit(this); }
    _variant_t(const VARIANT& varSrc);
    _variant_t(const VARIANT* pSrc);
    _variant_t(const _variant_t& varSrc);
    _variant_t(_variant_t&& varSrc) noexcept;
    // fCopy false takes the VARIANT over and leaves it empty.
    _variant_t(VARIANT& varSrc, bool fCopy);
    _variant_t(short sSrc, VARTYPE vtSrc = VT_I2);
    _variant_t(long lSrc, VARTYPE vtSrc = VT_I4);
    _variant_t(float fltSrc) noexcept;
    _variant_t(double dblSrc, VARTYPE vtSrc = VT_R8);
    _variant_t(const CY& cySrc) noexcept;
    _variant_t(const _bstr_t& bstrSrc);
    _variant_t(const WCHAR* pSrc);
    _variant_t(const char* pSrc);
    _variant_t(IDispatch* pSrc, bool fAddRef = true) noexcept;
    _variant_t(bool boolSrc) noexcept;
    _variant_t(IUnknown* pSrc, bool fAddRef = true) noexcept;
    _variant_t(const DECIMAL& decSrc) noexcept;
    _variant_t(BYTE bSrc) noexcept;
    _variant_t(char cSrc) noexcept;
    _variant_t(unsigned short usSrc) noexcept;
    _variant_t(unsigned long ulSrc) noexcept;
    _variant_t(int iSrc) noexcept;
    _variant_t(unsigned int uiSrc) noexcept;
    _variant_t(long long i8Src) noexcept;
    _variant_t(unsigned long long ui8Src) noexcept;
    ~_variant_t() noexcept { ::VariantClear(this); }

    // Extraction: the value itself when the type already matches, else a
    // VariantChangeType copy; a failed conversion raises _com_error.
    // Interface pointers come back with a reference the caller owns.
    operator short() const;
    operator long() const;
    operator float() const;
    operator double() const;
    operator CY() const;
    operator _bstr_t() const;
    operator IDispatch*() const;
    operator bool() const;
    operator IUnknown*() const;
    operator DECIMAL() const;
    operator BYTE() const;
    operator char() const;
    operator unsigned short() const;
    operator unsigned long() const;
    operator int() const;
    operator unsigned int() const;
    operator long long() const;
    operator unsigned long long() const;

    _variant_t& operator=(const VARIANT& varSrc);
    _variant_t& operator=(const VARIANT* pSrc);
    _variant_t& operator=(const _variant_t& varSrc);
    _variant_t& operator=(_variant_t&& varSrc) noexcept;
    _variant_t& operator=(short sSrc);
    _variant_t& operator=(long lSrc);
    _variant_t& operator=(float fltSrc);
    _variant_t& operator=(double dblSrc);
    _variant_t& operator=(const CY& cySrc);
    _variant_t& operator=(const _bstr_t& bstrSrc);
    _variant_t& operator=(const WCHAR* pSrc);
    _variant_t& operator=(const char* pSrc);
    _variant_t& operator=(IDispatch* pSrc);
    _variant_t& operator=(bool boolSrc);
    _variant_t& operator=(IUnknown* pSrc);
    _variant_t& operator=(const DECIMAL& decSrc);
    _variant_t& operator=(BYTE bSrc);
    _variant_t& operator=(char cSrc);
    _variant_t& operator=(unsigned short usSrc);
    _variant_t& operator=(unsigned long ulSrc);
    _variant_t& operator=(int iSrc);
    _variant_t& operator=(unsigned int uiSrc);
    _variant_t& operator=(long long i8Src);
    _variant_t& operator=(unsigned long long ui8Src);

    // Same type and same value (strings by content, objects by pointer).
    bool operator==(const VARIANT& varSrc) const noexcept;
    bool operator==(const VARIANT* pSrc) const noexcept;
    bool operator==(const _variant_t& varSrc) const noexcept { return *this == static_cast<const VARIANT&>(varSrc); }
    bool operator!=(const VARIANT& varSrc) const noexcept { return !(*this == varSrc); }
    bool operator!=(const VARIANT* pSrc) const noexcept { return !(*this == pSrc); }

    void Clear();
    void Attach(VARIANT& varSrc);
    VARIANT Detach();
    VARIANT& GetVARIANT() noexcept { return *this; }
    VARIANT* GetAddress();
    // Converts in place, or converts pSrc into this when it is given.
    void ChangeType(VARTYPE vartype, const _variant_t* pSrc = nullptr);
    void SetString(const char* pSrc);
};

// The "argument not given" value of optional parameters.
inline const _variant_t vtMissing(long(DISP_E_PARAMNOTFOUND), VT_ERROR);
