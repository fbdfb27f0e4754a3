// _bstr_t: a BSTR shared by reference count between copies.
#include <cstring>
#include <new>

#include "comutil.h"
#include "win/text.h"

namespace _com_util {

BSTR ConvertStringToBSTR(const char* pSrc) {
    if (!pSrc) return nullptr;
    std::u16string wide = win::from_ansi(pSrc);
    BSTR out = SysAllocStringLen(wide.data(), UINT(wide.size()));
    if (!out) _com_issue_error(E_OUTOFMEMORY);
    return out;
}

char* ConvertBSTRToString(BSTR pSrc) {
    if (!pSrc) return nullptr;
    std::string narrow = win::to_ansi(std::u16string_view(pSrc, SysStringLen(pSrc)));
    char* out = new char[narrow.size() + 1];
    std::memcpy(out, narrow.c_str(), narrow.size() + 1);
    return out;
}

}  // namespace _com_util

_bstr_t::Data_t::~Data_t() {
    SysFreeString(m_wstr);
    delete[] m_str;
}

_bstr_t::Data_t* _bstr_t::_Make(BSTR s) {
    Data_t* data = new (std::nothrow) Data_t(s);
    if (!data) {
        SysFreeString(s);
        _com_issue_error(E_OUTOFMEMORY);
    }
    return data;
}

void _bstr_t::_Free() noexcept {
    if (m_Data && m_Data->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_Data;
    m_Data = nullptr;
}

// A null string and an empty one compare equal, as on Windows.
int _bstr_t::_Compare(const _bstr_t& s) const noexcept {
    if (m_Data == s.m_Data) return 0;
    BSTR a = m_Data ? m_Data->m_wstr : nullptr;
    BSTR b = s.m_Data ? s.m_Data->m_wstr : nullptr;
    UINT la = SysStringLen(a), lb = SysStringLen(b);
    for (UINT i = 0; i < la && i < lb; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

_bstr_t::_bstr_t(const char* s) : m_Data(nullptr) {
    if (s) m_Data = _Make(_com_util::ConvertStringToBSTR(s));
}

_bstr_t::_bstr_t(const WCHAR* s) : m_Data(nullptr) {
    if (!s) return;
    BSTR copy = SysAllocString(s);
    if (!copy) _com_issue_error(E_OUTOFMEMORY);
    m_Data = _Make(copy);
}

_bstr_t::_bstr_t(const _variant_t& var) : m_Data(nullptr) {
    if (V_VT(&var) == VT_BSTR) {
        *this = _bstr_t(V_BSTR(&var), true);
        return;
    }
    _variant_t converted;
    converted.ChangeType(VT_BSTR, &var);
    *this = _bstr_t(converted.Detach().bstrVal, false);
}

_bstr_t::_bstr_t(BSTR bstr, bool fCopy) : m_Data(nullptr) {
    if (fCopy && bstr) {
        BSTR copy = SysAllocStringByteLen(reinterpret_cast<const char*>(bstr), SysStringByteLen(bstr));
        if (!copy) _com_issue_error(E_OUTOFMEMORY);
        bstr = copy;
    }
    m_Data = _Make(bstr);
}

_bstr_t& _bstr_t::operator=(const _bstr_t& s) noexcept {
    if (m_Data != s.m_Data) {
        _bstr_t keep(s);
        _Free();
        m_Data = keep.m_Data;
        keep.m_Data = nullptr;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& s) noexcept {
    if (this != &s) {
        _Free();
        m_Data = s.m_Data;
        s.m_Data = nullptr;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* s) { return *this = _bstr_t(s); }
_bstr_t& _bstr_t::operator=(const WCHAR* s) { return *this = _bstr_t(s); }
_bstr_t& _bstr_t::operator=(const _variant_t& var) { return *this = _bstr_t(var); }

_bstr_t& _bstr_t::operator+=(const _bstr_t& s) { return *this = *this + s; }

_bstr_t _bstr_t::operator+(const _bstr_t& s) const {
    UINT la = length(), lb = s.length();
    BSTR joined = SysAllocStringLen(nullptr, la + lb);
    if (!joined) _com_issue_error(E_OUTOFMEMORY);
    if (la) std::memcpy(joined, m_Data->m_wstr, la * sizeof(WCHAR));
    if (lb) std::memcpy(joined + la, s.m_Data->m_wstr, lb * sizeof(WCHAR));
    return _bstr_t(joined, false);
}

_bstr_t operator+(const char* s1, const _bstr_t& s2) { return _bstr_t(s1) + s2; }
_bstr_t operator+(const WCHAR* s1, const _bstr_t& s2) { return _bstr_t(s1) + s2; }

_bstr_t::operator const char*() const {
    if (!m_Data || !m_Data->m_wstr) return nullptr;
    if (!m_Data->m_str) m_Data->m_str = _com_util::ConvertBSTRToString(m_Data->m_wstr);
    return m_Data->m_str;
}

_bstr_t::operator char*() const { return const_cast<char*>(static_cast<const char*>(*this)); }

BSTR _bstr_t::copy(bool fCopy) const {
    if (!m_Data || !m_Data->m_wstr) return nullptr;
    if (!fCopy) return m_Data->m_wstr;
    BSTR s = m_Data->m_wstr;
    BSTR out = SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s));
    if (!out) _com_issue_error(E_OUTOFMEMORY);
    return out;
}

void _bstr_t::Assign(BSTR s) { *this = _bstr_t(s, true); }

BSTR& _bstr_t::GetBSTR() {
    if (!m_Data) m_Data = _Make(nullptr);
    return m_Data->m_wstr;
}

BSTR* _bstr_t::GetAddress() {
    _Free();
    m_Data = _Make(nullptr);
    return &m_Data->m_wstr;
}

void _bstr_t::Attach(BSTR s) {
    _Free();
    m_Data = _Make(s);
}

BSTR _bstr_t::Detach() noexcept {
    if (!m_Data) return nullptr;
    BSTR s;
    if (m_Data->m_RefCount.load() == 1) {
        s = m_Data->m_wstr;
        m_Data->m_wstr = nullptr;
    } else {
        // Others share the string: they keep it and the caller gets a copy.
        BSTR w = m_Data->m_wstr;
        s = w ? SysAllocStringByteLen(reinterpret_cast<const char*>(w), SysStringByteLen(w)) : nullptr;
    }
    _Free();
    return s;
}
