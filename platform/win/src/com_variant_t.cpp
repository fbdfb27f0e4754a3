// _variant_t: a VARIANT that owns its value.
#include <cstring>

#include "comutil.h"

namespace {

// Turns a failed HRESULT into a _com_error exception; success codes, S_FALSE included, pass
// through.
void check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

// Integer VARIANT payloads of the LONG family that an assignment keeps.
template <class T>
bool fits_i4(T v) {
    return v >= T(INT32_MIN) && v <= T(INT32_MAX);
}

// Compares without conversion, so a VT_I4 holding 5 and a VT_I8 holding 5 are different.
bool same_value(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    // References are equal when they point to the same place; the values behind them are not read.
    if (a.vt & VT_BYREF) return a.byref == b.byref;
    switch (a.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return true;
        case VT_I1:
        case VT_UI1:
            // The types already match, so signed and unsigned payloads of one width can be
            // compared through the same union field.
            return a.bVal == b.bVal;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return a.iVal == b.iVal;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
            return a.lVal == b.lVal;
        case VT_R4:
            return a.fltVal == b.fltVal;
        case VT_R8:
        case VT_DATE:
            return a.dblVal == b.dblVal;
        case VT_I8:
        case VT_UI8:
        case VT_CY:
            return a.llVal == b.llVal;
        case VT_BSTR: {
            UINT la = SysStringByteLen(a.bstrVal), lb = SysStringByteLen(b.bstrVal);
            // Lengths are in bytes, so embedded NULs take part in the comparison. A null BSTR has
            // length 0 and equals an empty one, and the la == 0 test keeps null pointers away from
            // memcmp.
            return la == lb && (la == 0 || std::memcmp(a.bstrVal, b.bstrVal, la) == 0);
        }
        case VT_DISPATCH:
        case VT_UNKNOWN:
            // Compares interface pointers only; no QueryInterface is made to establish object
            // identity.
            return a.punkVal == b.punkVal;
        case VT_DECIMAL:
            // Scale is part of the comparison, so 1.0 and 1.00 stored with different scales are
            // not equal.
            return a.decVal.Hi32 == b.decVal.Hi32 && a.decVal.Lo64 == b.decVal.Lo64 &&
                   a.decVal.signscale == b.decVal.signscale;
        default:
            return a.byref == b.byref;
    }
}

}  // namespace

_variant_t::_variant_t(const VARIANT& varSrc) {
    ::VariantInit(this);
    // VariantCopy first clears its destination, so the VariantInit above must come first or a
    // garbage vt would be taken for a value to free.
    check(::VariantCopy(this, &varSrc));
}

_variant_t::_variant_t(const VARIANT* pSrc) {
    if (!pSrc) _com_issue_error(E_POINTER);
    ::VariantInit(this);
    check(::VariantCopy(this, pSrc));
}

_variant_t::_variant_t(const _variant_t& varSrc) : _variant_t(static_cast<const VARIANT&>(varSrc)) {}

_variant_t::_variant_t(_variant_t&& varSrc) noexcept {
    // The plain struct assignment copies the bits without duplicating a string or adding a
    // reference. Emptying the source afterwards leaves exactly one owner.
    static_cast<VARIANT&>(*this) = static_cast<VARIANT&>(varSrc);
    ::VariantInit(&varSrc);
}

_variant_t::_variant_t(VARIANT& varSrc, bool fCopy) {
    ::VariantInit(this);
    if (fCopy) {
        check(::VariantCopy(this, &varSrc));
    } else {
        // Takes the value over as it is. Resetting the source's vt is what stops the caller's
        // VariantClear from freeing it a second time.
        static_cast<VARIANT&>(*this) = varSrc;
        V_VT(&varSrc) = VT_EMPTY;
    }
}

_variant_t::_variant_t(short sSrc, VARTYPE vtSrc) {
    if (vtSrc != VT_I2 && vtSrc != VT_BOOL) _com_issue_error(E_INVALIDARG);
    ::VariantInit(this);
    vt = vtSrc;
    // Nonzero input is normalised to VARIANT_TRUE, which is -1, so 5 is stored as -1.
    if (vtSrc == VT_BOOL)
        boolVal = sSrc ? VARIANT_TRUE : VARIANT_FALSE;
    else
        iVal = sSrc;
}

_variant_t::_variant_t(long lSrc, VARTYPE vtSrc) {
    if (vtSrc != VT_I4 && vtSrc != VT_ERROR && vtSrc != VT_BOOL) _com_issue_error(E_INVALIDARG);
    ::VariantInit(this);
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vtSrc == VT_I4 && !fits_i4(lSrc)) {
        // A long that does not fit 32 bits is widened instead of cut: 5000000000 is stored as
        // VT_I8 even though VT_I4 was asked for.
        vt = VT_I8;
        llVal = lSrc;
    } else {
        vt = vtSrc;
        // VT_ERROR also lands here when the value is out of LONG range, so 0x80004005 held as a
        // positive 64-bit long becomes the usual negative SCODE.
        lVal = LONG(lSrc);
    }
}

_variant_t::_variant_t(float fltSrc) noexcept {
    ::VariantInit(this);
    vt = VT_R4;
    fltVal = fltSrc;
}

_variant_t::_variant_t(double dblSrc, VARTYPE vtSrc) {
    if (vtSrc != VT_R8 && vtSrc != VT_DATE) _com_issue_error(E_INVALIDARG);
    ::VariantInit(this);
    vt = vtSrc;
    dblVal = dblSrc;
}

_variant_t::_variant_t(const CY& cySrc) noexcept {
    ::VariantInit(this);
    vt = VT_CY;
    cyVal = cySrc;
}

_variant_t::_variant_t(const _bstr_t& bstrSrc) {
    ::VariantInit(this);
    BSTR s = bstrSrc.copy();
    vt = VT_BSTR;
    bstrVal = s;
}

_variant_t::_variant_t(const WCHAR* pSrc) {
    ::VariantInit(this);
    // A null pointer gives a VT_BSTR with a null string, not VT_EMPTY. Only a failed allocation
    // for real text is an error.
    BSTR s = pSrc ? SysAllocString(pSrc) : nullptr;
    if (pSrc && !s) _com_issue_error(E_OUTOFMEMORY);
    vt = VT_BSTR;
    bstrVal = s;
}

_variant_t::_variant_t(const char* pSrc) {
    ::VariantInit(this);
    BSTR s = _com_util::ConvertStringToBSTR(pSrc);
    vt = VT_BSTR;
    bstrVal = s;
}

_variant_t::_variant_t(IDispatch* pSrc, bool fAddRef) noexcept {
    ::VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = pSrc;
    // With fAddRef false the variant takes over the caller's reference, and releases it when
    // cleared.
    if (pSrc && fAddRef) pSrc->AddRef();
}

_variant_t::_variant_t(bool boolSrc) noexcept {
    ::VariantInit(this);
    vt = VT_BOOL;
    boolVal = boolSrc ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(IUnknown* pSrc, bool fAddRef) noexcept {
    ::VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = pSrc;
    if (pSrc && fAddRef) pSrc->AddRef();
}

_variant_t::_variant_t(const DECIMAL& decSrc) noexcept {
    ::VariantInit(this);
    decVal = decSrc;
    // The DECIMAL covers the whole VARIANT, including the bytes of vt, so the tag has to be
    // written after decVal or the assignment would overwrite it.
    vt = VT_DECIMAL;
}

// The C++ type alone picks the tag: an int becomes VT_INT while a long becomes VT_I4, so variants
// made from 5 and 5L do not compare equal.
#define SCALAR_CTOR(Type, Vt, Field)          \
    _variant_t::_variant_t(Type v) noexcept { \
        ::VariantInit(this);                  \
        vt = Vt;                              \
        Field = v;                            \
    }
SCALAR_CTOR(BYTE, VT_UI1, bVal)
SCALAR_CTOR(char, VT_I1, cVal)
SCALAR_CTOR(unsigned short, VT_UI2, uiVal)
SCALAR_CTOR(unsigned long, VT_UI4, ulVal)
SCALAR_CTOR(int, VT_INT, intVal)
SCALAR_CTOR(unsigned int, VT_UINT, uintVal)
SCALAR_CTOR(long long, VT_I8, llVal)
SCALAR_CTOR(unsigned long long, VT_UI8, ullVal)
#undef SCALAR_CTOR

// The payload is read straight when the type already matches.
#define EXTRACT(Type, Vt, Field)                             \
    _variant_t::operator Type() const {                      \
        if (vt == Vt) return static_cast<Type>(Field);       \
        _variant_t converted;                                \
        check(::VariantChangeType(&converted, this, 0, Vt)); \
        return static_cast<Type>(converted.Field);           \
    }
EXTRACT(short, VT_I2, iVal)
EXTRACT(float, VT_R4, fltVal)
EXTRACT(double, VT_R8, dblVal)
EXTRACT(CY, VT_CY, cyVal)
EXTRACT(BYTE, VT_UI1, bVal)
EXTRACT(char, VT_I1, cVal)
EXTRACT(unsigned short, VT_UI2, uiVal)
EXTRACT(unsigned int, VT_UINT, uintVal)
EXTRACT(int, VT_INT, intVal)
EXTRACT(long long, VT_I8, llVal)
EXTRACT(unsigned long long, VT_UI8, ullVal)
#undef EXTRACT

// long is 64 bits here: reading through VT_I8 keeps every value whole
// (VT_I4 payloads are taken as they are).
_variant_t::operator long() const {
    if (vt == VT_I4) return lVal;
    _variant_t converted;
    check(::VariantChangeType(&converted, this, 0, VT_I8));
    return long(converted.llVal);
}

_variant_t::operator unsigned long() const {
    if (vt == VT_UI4) return ulVal;
    _variant_t converted;
    check(::VariantChangeType(&converted, this, 0, VT_UI8));
    return static_cast<unsigned long>(converted.ullVal);
}

_variant_t::operator bool() const {
    // Any nonzero payload counts as true, not just VARIANT_TRUE.
    if (vt == VT_BOOL) return boolVal != VARIANT_FALSE;
    _variant_t converted;
    check(::VariantChangeType(&converted, this, 0, VT_BOOL));
    return converted.boolVal != VARIANT_FALSE;
}

_variant_t::operator DECIMAL() const {
    if (vt == VT_DECIMAL) return decVal;
    _variant_t converted;
    check(::VariantChangeType(&converted, this, 0, VT_DECIMAL));
    return converted.decVal;
}

_variant_t::operator _bstr_t() const {
    if (vt == VT_BSTR) return _bstr_t(bstrVal, true);
    _variant_t converted;
    check(::VariantChangeType(&converted, this, 0, VT_BSTR));
    // Detach empties the temporary, so its destructor does not free the string that the _bstr_t
    // now owns; false means attach without copying.
    return _bstr_t(converted.Detach().bstrVal, false);
}

_variant_t::operator IDispatch*() const {
    // The caller receives a reference of its own and must release it. This branch adds one, and
    // the conversion path below hands over the one held by the temporary.
    if (vt == VT_DISPATCH) {
        if (pdispVal) pdispVal->AddRef();
        return pdispVal;
    }
    _variant_t converted;
    check(::VariantChangeType(&converted, this, 0, VT_DISPATCH));
    return converted.Detach().pdispVal;
}

_variant_t::operator IUnknown*() const {
    if (vt == VT_UNKNOWN) {
        if (punkVal) punkVal->AddRef();
        return punkVal;
    }
    _variant_t converted;
    check(::VariantChangeType(&converted, this, 0, VT_UNKNOWN));
    return converted.Detach().punkVal;
}

_variant_t& _variant_t::operator=(const VARIANT& varSrc) {
    // VariantCopy releases the old value itself, so no Clear is needed here.
    check(::VariantCopy(this, &varSrc));
    return *this;
}

_variant_t& _variant_t::operator=(const VARIANT* pSrc) {
    if (!pSrc) _com_issue_error(E_POINTER);
    return *this = *pSrc;
}

_variant_t& _variant_t::operator=(const _variant_t& varSrc) { return *this = static_cast<const VARIANT&>(varSrc); }

_variant_t& _variant_t::operator=(_variant_t&& varSrc) noexcept {
    // Without this test a self-move would clear the value it is about to take.
    if (this != &varSrc) {
        ::VariantClear(this);
        static_cast<VARIANT&>(*this) = static_cast<VARIANT&>(varSrc);
        ::VariantInit(&varSrc);
    }
    return *this;
}

// As on Windows, assigning to a VT_BOOL (or VT_ERROR, VT_DATE) variant an
// integer (or double) keeps that type.
_variant_t& _variant_t::operator=(short sSrc) {
    if (vt == VT_BOOL) {
        boolVal = sSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vt != VT_I2) {
        // The old value may own a string or a reference, so it must be released before the union
        // is overwritten. A VT_I2 owns nothing and is overwritten directly below.
        Clear();
        vt = VT_I2;
        iVal = sSrc;
    } else {
        iVal = sSrc;
    }
    return *this;
}

_variant_t& _variant_t::operator=(long lSrc) {
    if (vt == VT_BOOL) {
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (vt == VT_ERROR && fits_i4(lSrc)) {
        // The error type is kept only for values within 32 bits; 5000000000 falls through to the
        // general case and turns the variant into VT_I8.
        scode = SCODE(lSrc);
    } else {
        *this = _variant_t(lSrc);
    }
    return *this;
}

_variant_t& _variant_t::operator=(double dblSrc) {
    if (vt == VT_DATE) {
        date = dblSrc;
    } else {
        Clear();
        vt = VT_R8;
        dblVal = dblSrc;
    }
    return *this;
}

// These overloads build the new value first and then move it in. If building throws, the old value
// is intact, and a pSrc that points into the current string is copied before that string is freed.
_variant_t& _variant_t::operator=(const _bstr_t& bstrSrc) { return *this = _variant_t(bstrSrc); }
_variant_t& _variant_t::operator=(const WCHAR* pSrc) { return *this = _variant_t(pSrc); }
_variant_t& _variant_t::operator=(const char* pSrc) { return *this = _variant_t(pSrc); }
// The temporary adds its reference before the old one is dropped, so assigning the object already
// held cannot destroy it on the way.
_variant_t& _variant_t::operator=(IDispatch* pSrc) { return *this = _variant_t(pSrc, true); }
_variant_t& _variant_t::operator=(IUnknown* pSrc) { return *this = _variant_t(pSrc, true); }

// Unlike the short and long overloads, these always replace the type: assigning an int to a
// VT_BOOL variant makes it VT_INT.
#define ASSIGN(Type) \
    _variant_t& _variant_t::operator=(Type v) { return *this = _variant_t(v); }
ASSIGN(float)
ASSIGN(const CY&)
ASSIGN(bool)
ASSIGN(const DECIMAL&)
ASSIGN(BYTE)
ASSIGN(char)
ASSIGN(unsigned short)
ASSIGN(unsigned long)
ASSIGN(int)
ASSIGN(unsigned int)
ASSIGN(long long)
ASSIGN(unsigned long long)
#undef ASSIGN

bool _variant_t::operator==(const VARIANT& varSrc) const noexcept {
    // The address test makes a variant equal to itself even when it holds a NaN, which same_value
    // would report as different.
    return this == &varSrc || same_value(*this, varSrc);
}

bool _variant_t::operator==(const VARIANT* pSrc) const noexcept { return pSrc && *this == *pSrc; }

void _variant_t::Clear() { check(::VariantClear(this)); }

void _variant_t::Attach(VARIANT& varSrc) {
    // If clearing fails this throws before varSrc is touched, so the caller still owns its value.
    Clear();
    static_cast<VARIANT&>(*this) = varSrc;
    V_VT(&varSrc) = VT_EMPTY;
}

VARIANT _variant_t::Detach() {
    // Copies the bits and resets only the tag. The destructor then has nothing to free, and the
    // caller must pass the returned VARIANT to VariantClear.
    VARIANT out = *this;
    vt = VT_EMPTY;
    return out;
}

VARIANT* _variant_t::GetAddress() {
    // The address is meant to be written through, so the old value is released first; a plain
    // overwrite would leak it.
    Clear();
    return this;
}

void _variant_t::ChangeType(VARTYPE vartype, const _variant_t* pSrc) {
    if (!pSrc) pSrc = this;
    // Converting a variant to the type it already has is skipped. With another source the call is
    // made even for equal types, because the value still has to be copied.
    if (pSrc != this || vartype != vt) check(::VariantChangeType(this, pSrc, 0, vartype));
}

void _variant_t::SetString(const char* pSrc) { *this = _variant_t(pSrc); }
