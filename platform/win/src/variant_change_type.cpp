// VariantChangeType: the coercions of OLE Automation.
//
// Numbers convert among each other with Visual Basic's rules: to an integer
// by rounding half to even, out of range gives DISP_E_OVERFLOW; VT_BOOL true
// is -1 (all bits set for unsigned targets). Text converts both ways in
// English form for every locale; a VT_BOOL becomes "-1"/"0", or
// "True"/"False" with VARIANT_ALPHABOOL or VARIANT_LOCALBOOL. VT_EMPTY reads
// as 0, "" or false; VT_NULL converts to nothing but VT_NULL and VT_EMPTY.
// An object converts to a scalar through its DISPID_VALUE property unless
// VARIANT_NOVALUEPROP is given. References are followed. On failure the
// destination is left as it was.
#include <cmath>
#include <cstring>

#include "oleauto.h"
#include "win/com_variant.h"
#include "win/com_variant_text.h"
#include "win/unicode.h"

using win::com::Exact;

namespace {

using u128 = unsigned __int128;

// A scalar source value in one of three exact forms or as a double.
struct Value {
    // kind tells which field holds the value: e for exact, r for real, neither for empty, which
    // the converters treat as zero.
    enum Kind { empty, exact, real } kind = empty;
    Exact e;
    double r = 0;
    // Set only when the source is a VT_BOOL. to_integer needs it to tell true from an ordinary -1,
    // which is out of range for an unsigned target.
    bool is_bool = false;
};

// 10^38 is the largest power of ten that fits in 128 bits, so n must not exceed 38.
u128 pow10(int n) {
    u128 v = 1;
    while (n-- > 0) v *= 10;
    return v;
}

// mantissa / 10^scale rounded half to even.
u128 round_even(u128 mantissa, int scale) {
    if (scale <= 0) return mantissa;
    // A 128-bit mantissa is below 3.5 * 10^38, less than half of 10^39, so dropping 39 or more
    // digits rounds to 0. The exit also keeps pow10 in range.
    if (scale > 38) return 0;
    u128 div = pow10(scale);
    u128 q = mantissa / div, r = mantissa % div, half = div / 2;
    // A tie moves to the even quotient: 25 with scale 1 gives 2, and 35 gives 4.
    if (r > half || (r == half && (q & 1))) ++q;
    return q;
}

double exact_to_double(const Exact& e) {
    long double v = (long double)e.mantissa;
    // Mantissa 12345 with scale 4 gives 1.2345.
    if (e.scale > 0) v /= powl(10.0L, e.scale);
    return double(e.negative ? -v : v);
}

Exact from_signed(long long v) {
    Exact e;
    e.negative = v < 0;
    // Adding 1 before negating avoids overflow for the lowest value: -5 gives 4 + 1 = 5, and
    // LLONG_MIN gives 2^63.
    e.mantissa = v < 0 ? u128(-(v + 1)) + 1 : u128(v);
    return e;
}

// Loads every type that has a direct numeric reading. Text, VT_NULL, objects and arrays end in the
// default branch; text goes through read_text instead, and convert deals with the others before it
// gets here.
HRESULT read_scalar(const VARIANT& v, Value& out) {
    switch (v.vt) {
        case VT_EMPTY:
            out.kind = Value::empty;
            return S_OK;
        case VT_I1:
            out.kind = Value::exact;
            out.e = from_signed(v.cVal);
            return S_OK;
        case VT_UI1:
            out.kind = Value::exact;
            out.e = from_signed(v.bVal);
            return S_OK;
        case VT_I2:
            out.kind = Value::exact;
            out.e = from_signed(v.iVal);
            return S_OK;
        case VT_UI2:
            out.kind = Value::exact;
            out.e = from_signed(v.uiVal);
            return S_OK;
        case VT_I4:
        case VT_INT:
            out.kind = Value::exact;
            out.e = from_signed(v.lVal);
            return S_OK;
        case VT_UI4:
        case VT_UINT:
            out.kind = Value::exact;
            out.e = from_signed(v.ulVal);
            return S_OK;
        case VT_I8:
            out.kind = Value::exact;
            out.e = from_signed(v.llVal);
            return S_OK;
        case VT_UI8:
            out.kind = Value::exact;
            out.e = Exact{false, v.ullVal, 0};
            return S_OK;
        case VT_BOOL:
            out.kind = Value::exact;
            // Any nonzero boolVal counts as true and becomes exactly -1.
            out.e = from_signed(v.boolVal ? -1 : 0);
            out.is_bool = true;
            return S_OK;
        case VT_CY:
            out.kind = Value::exact;
            out.e = from_signed(v.cyVal.int64);
            // A currency is an integer count of ten-thousandths, so int64 12345 stands for 1.2345.
            out.e.scale = 4;
            return S_OK;
        case VT_DECIMAL:
            out.kind = Value::exact;
            out.e.negative = (v.decVal.sign & DECIMAL_NEG) != 0;
            // Hi32 supplies bits 64 to 95 of the 96-bit mantissa and Lo64 the rest.
            out.e.mantissa = (u128(v.decVal.Hi32) << 64) | v.decVal.Lo64;
            out.e.scale = v.decVal.scale;
            return v.decVal.scale <= 28 ? S_OK : E_INVALIDARG;
        case VT_R4:
            out.kind = Value::real;
            out.r = v.fltVal;
            return S_OK;
        case VT_R8:
        case VT_DATE:
            out.kind = Value::real;
            // VT_DATE is stored as a double as well, so both types can be read through dblVal.
            out.r = v.dblVal;
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Integer targets: signed range [lo, hi] as 128-bit values.
HRESULT to_integer(const Value& v, __int128 lo, __int128 hi, bool is_unsigned, __int128& out) {
    if (v.kind == Value::empty) {
        out = 0;
        return S_OK;
    }
    if (v.is_bool && is_unsigned && v.e.negative) {
        // hi is the all-ones pattern of the unsigned target, 255 for VT_UI1. This must come before
        // the range test, which would reject -1.
        out = hi;  // true is all bits set
        return S_OK;
    }
    if (v.kind == Value::real) {
        if (std::isnan(v.r)) return DISP_E_OVERFLOW;
        double r = std::nearbyint(v.r);  // the default rounding mode rounds half to even
        // This coarse test keeps the cast below within range. double(INT64_MAX) rounds up to 2^63,
        // so 9223372036854775808.0 gets past it for VT_I8 and is turned away by the integer
        // comparison two lines down.
        if (r < double(lo) - 0.5 || r > double(hi) + 0.5 || std::fabs(r) > 1.8e19) return DISP_E_OVERFLOW;
        __int128 i = r < 0 ? -__int128(u128(-r)) : __int128(u128(r));
        if (i < lo || i > hi) return DISP_E_OVERFLOW;
        out = i;
        return S_OK;
    }
    u128 q = round_even(v.e.mantissa, v.e.scale);
    // The bound is 2^64, enough for the magnitude of every target here. Checking it while still
    // unsigned keeps a huge mantissa from turning negative in the signed cast.
    if (q > u128(INT64_MAX) * 2 + 2) return DISP_E_OVERFLOW;
    __int128 i = v.e.negative ? -__int128(q) : __int128(q);
    if (i < lo || i > hi) return DISP_E_OVERFLOW;
    out = i;
    return S_OK;
}

// Cannot fail by itself; callers with a narrower range, VT_R4 and VT_DATE, test the result
// themselves.
HRESULT to_double(const Value& v, double& out) {
    if (v.kind == Value::empty)
        out = 0;
    else if (v.kind == Value::real)
        out = v.r;
    else
        out = exact_to_double(v.e);
    return S_OK;
}

HRESULT to_currency(const Value& v, LONGLONG& out) {
    if (v.kind == Value::empty) {
        out = 0;
        return S_OK;
    }
    if (v.kind == Value::real) {
        double scaled = std::nearbyint(v.r * 10000.0);
        // Written as a negated range so that NaN fails too. The upper bound is strict because 2^63
        // does not fit in a LONGLONG.
        if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return DISP_E_OVERFLOW;
        out = LONGLONG(scaled);
        return S_OK;
    }
    Exact e = v.e;
    u128 m;
    if (e.scale <= 4) {
        // A mantissa up to 2^100 times 10^4 stays below 2^114, so the multiplication cannot wrap.
        if (e.mantissa > (u128(1) << 100)) return DISP_E_OVERFLOW;
        // Brings the value to exactly four decimals: 1.5 is 15 with scale 1, and 15 * 1000 =
        // 15000.
        m = e.mantissa * pow10(4 - e.scale);
    } else {
        // With more than four decimals the surplus is rounded away: 1.23456 is 123456 with scale 5
        // and becomes 12346.
        m = round_even(e.mantissa, e.scale - 4);
    }
    // The negative side reaches one further, to -2^63; negating in 128 bits below keeps that value
    // intact.
    if (m > (e.negative ? u128(INT64_MAX) + 1 : u128(INT64_MAX))) return DISP_E_OVERFLOW;
    out = e.negative ? LONGLONG(-__int128(m)) : LONGLONG(m);
    return S_OK;
}

HRESULT exact_to_decimal(Exact e, DECIMAL& out) {
    const u128 max96 = (u128(1) << 96) - 1;
    // Gives up one decimal digit per pass until the scale is at most 28 and the mantissa fits in
    // 96 bits. Digits before the decimal point are never dropped, so a mantissa still too large at
    // scale 0 is an overflow.
    while (e.scale > 28 || (e.mantissa > max96 && e.scale > 0)) {
        e.mantissa = round_even(e.mantissa, 1);
        --e.scale;
    }
    if (e.mantissa > max96) return DISP_E_OVERFLOW;
    std::memset(&out, 0, sizeof out);
    out.scale = BYTE(e.scale);
    // A value that has been rounded to zero loses its sign, so no negative zero is stored.
    out.sign = e.negative && e.mantissa ? DECIMAL_NEG : 0;
    out.Hi32 = ULONG(e.mantissa >> 64);
    out.Lo64 = ULONGLONG(e.mantissa);
    return S_OK;
}

HRESULT to_decimal(const Value& v, DECIMAL& out) {
    // A default Exact stands for zero, the value of VT_EMPTY.
    if (v.kind == Value::empty) return exact_to_decimal(Exact{}, out);
    if (v.kind == Value::exact) return exact_to_decimal(v.e, out);
    // A double carries 15 significant digits, as VarDecFromR8 takes them.
    if (!std::isfinite(v.r)) return DISP_E_OVERFLOW;
    bool overflow = false;
    auto parsed = win::com::parse_number(win::com::format_real(v.r, 15), &overflow);
    // Text that yields no number, or a number without an exact form, is reported as an overflow,
    // since a DECIMAL can be built only from an exact value.
    if (!parsed || !parsed->exact) return DISP_E_OVERFLOW;
    return exact_to_decimal(*parsed->exact, out);
}

bool is_true_text(std::u16string_view s) { return win::equal_no_case(s, u"True") || win::equal_no_case(s, u"#TRUE#"); }
bool is_false_text(std::u16string_view s) {
    return win::equal_no_case(s, u"False") || win::equal_no_case(s, u"#FALSE#");
}

std::u16string_view trimmed(BSTR s) {
    // A null BSTR reads as empty text. The view points into the caller's string and must not
    // outlive it.
    std::u16string_view v(s ? s : u"", SysStringLen(s));
    while (!v.empty() && (v.front() == u' ' || v.front() == u'\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == u' ' || v.back() == u'\t')) v.remove_suffix(1);
    return v;
}

// Text into a Value for a numeric target.
HRESULT read_text(BSTR s, VARTYPE target, Value& out) {
    std::u16string_view text = trimmed(s);
    // For a date target parse_date alone decides; the number parser below is not tried as a
    // fallback.
    if (target == VT_DATE) {
        auto date = win::com::parse_date(text);
        if (!date) return DISP_E_TYPEMISMATCH;
        out.kind = Value::real;
        out.r = *date;
        return S_OK;
    }
    if (is_true_text(text) || is_false_text(text)) {
        // The words convert only to VT_BOOL. "True" to VT_I4 is a type mismatch, although a
        // VT_BOOL true converts to -1.
        if (target != VT_BOOL) return DISP_E_TYPEMISMATCH;
        out.kind = Value::exact;
        out.e = from_signed(is_true_text(text) ? -1 : 0);
        return S_OK;
    }
    bool overflow = false;
    auto parsed = win::com::parse_number(text, &overflow);
    // With no result, the flag separates a number that is too large from text that is not a
    // number.
    if (!parsed) return overflow ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    if (parsed->exact) {
        out.kind = Value::exact;
        out.e = *parsed->exact;
    } else {
        out.kind = Value::real;
        out.r = parsed->real;
    }
    return S_OK;
}

// On success out owns the new string. On failure it is untouched, so its type still says that
// there is nothing to free.
HRESULT make_bstr(const std::u16string& text, VARIANT& out) {
    BSTR s = SysAllocStringLen(text.data(), UINT(text.size()));
    if (!s) return E_OUTOFMEMORY;
    out.vt = VT_BSTR;
    out.bstrVal = s;
    return S_OK;
}

HRESULT scalar_to_text(const VARIANT& src, USHORT flags, VARIANT& out) {
    switch (src.vt) {
        case VT_EMPTY:
            return make_bstr(u"", out);
        case VT_BOOL:
            if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
                return make_bstr(src.boolVal ? u"True" : u"False", out);
            return make_bstr(src.boolVal ? u"-1" : u"0", out);
        case VT_R4:
            return make_bstr(win::com::format_real(src.fltVal, 7), out);
        case VT_R8:
            return make_bstr(win::com::format_real(src.dblVal, 15), out);
        case VT_DATE: {
            std::u16string text = win::com::format_date(src.date);
            // Empty text from format_date is taken as a date that cannot be shown.
            if (text.empty()) return DISP_E_OVERFLOW;
            return make_bstr(text, out);
        }
        default: {
            Value v;
            HRESULT hr = read_scalar(src, v);
            if (FAILED(hr)) return hr;
            // Only v.e is used here, so every type that read_scalar returns as real needs its own
            // case above. VT_R4, VT_R8 and VT_DATE have one; a new floating type would otherwise
            // print as zero.
            return make_bstr(win::com::format_exact(v.e), out);
        }
    }
}

HRESULT scalar_to_scalar(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out) {
    if (vt == VT_BSTR) return scalar_to_text(src, flags, out);
    Value v;
    // The target type matters only when the source is text, because read_text chooses the date or
    // number rules by it.
    HRESULT hr = src.vt == VT_BSTR ? read_text(src.bstrVal, vt, v) : read_scalar(src, v);
    if (FAILED(hr)) return hr;
    __int128 i = 0;
    switch (vt) {
        case VT_I1:
            // On failure i stays 0 and the payload is still written, but the type is not. The
            // single check after the switch handles the error for every case.
            hr = to_integer(v, INT8_MIN, INT8_MAX, false, i);
            out.cVal = CHAR(i);
            break;
        case VT_UI1:
            hr = to_integer(v, 0, UINT8_MAX, true, i);
            out.bVal = BYTE(i);
            break;
        case VT_I2:
            hr = to_integer(v, INT16_MIN, INT16_MAX, false, i);
            out.iVal = SHORT(i);
            break;
        case VT_UI2:
            hr = to_integer(v, 0, UINT16_MAX, true, i);
            out.uiVal = USHORT(i);
            break;
        case VT_I4:
        case VT_INT:
            hr = to_integer(v, INT32_MIN, INT32_MAX, false, i);
            out.lVal = LONG(i);
            break;
        case VT_UI4:
        case VT_UINT:
            hr = to_integer(v, 0, UINT32_MAX, true, i);
            out.ulVal = ULONG(i);
            break;
        case VT_I8:
            hr = to_integer(v, INT64_MIN, INT64_MAX, false, i);
            out.llVal = LONGLONG(i);
            break;
        case VT_UI8:
            hr = to_integer(v, 0, UINT64_MAX, true, i);
            out.ullVal = ULONGLONG(i);
            break;
        case VT_BOOL:
            // The value is tested without rounding, so 0.1 is true although it converts to the
            // integer 0. VT_EMPTY gives false.
            out.boolVal = (v.kind == Value::real ? v.r != 0 : v.kind == Value::exact && v.e.mantissa != 0)
                              ? VARIANT_TRUE
                              : VARIANT_FALSE;
            break;
        case VT_R4: {
            double d;
            hr = to_double(v, d);
            // Only finite values are tested for overflow; an infinity or NaN in the source carries
            // over to the float.
            if (std::isfinite(d) && std::fabs(d) > 3.402823466e38) hr = DISP_E_OVERFLOW;
            out.fltVal = float(d);
            break;
        }
        case VT_R8:
            hr = to_double(v, out.dblVal);
            break;
        case VT_DATE:
            hr = to_double(v, out.date);
            // The negated range also rejects NaN, for which both comparisons are false.
            if (SUCCEEDED(hr) && !(out.date >= win::com::kMinDate && out.date < win::com::kMaxDate + 1e-6))
                hr = DISP_E_OVERFLOW;
            break;
        case VT_CY:
            hr = to_currency(v, out.cyVal.int64);
            break;
        case VT_DECIMAL: {
            // decVal overlaps vt in the VARIANT layout, so storing it overwrites the type; the
            // assignment after the switch has to come later.
            DECIMAL d{};
            hr = to_decimal(v, d);
            out.decVal = d;
            break;
        }
        default:
            return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) return hr;
    // Setting the type is what makes the result valid. After an earlier return out is still
    // VT_EMPTY, and clearing it frees nothing.
    out.vt = vt;
    return S_OK;
}

// Lists the types that scalar_to_scalar has a case for, text included; a type added to one must be
// added to the other.
bool is_scalar_target(VARTYPE vt) {
    return (vt >= VT_I2 && vt <= VT_DATE) || vt == VT_BSTR || vt == VT_BOOL || vt == VT_DECIMAL ||
           (vt >= VT_I1 && vt <= VT_UINT);
}

// Declared ahead because convert and object_value call each other.
HRESULT convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out, int depth);

// An object's value is its DISPID_VALUE property.
HRESULT object_value(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out, int depth) {
    // Depth starts at 0 and grows with each property read, so at most five are chained. Without
    // the limit, an object whose default property returns the object itself would recurse until
    // the stack ran out.
    if ((flags & VARIANT_NOVALUEPROP) || depth > 4 || !src.punkVal) return DISP_E_TYPEMISMATCH;
    IDispatch* dispatch = nullptr;
    if (FAILED(src.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = dispatch->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value,
                                  nullptr, nullptr);
    // The interface is needed only for the call; value holds its own references, so this one can
    // go before the conversion.
    dispatch->Release();
    // Whatever error the object reports, the caller sees a type mismatch.
    if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
    // The property may itself return an object, a reference or text, so it passes through the full
    // conversion again.
    hr = convert(value, flags, vt, out, depth + 1);
    VariantClear(&value);
    return hr;
}

// Expects out to be empty and sets its type only on success. The order of the tests matters:
// identical types first, then VT_EMPTY and VT_NULL, then arrays, objects and finally scalars.
HRESULT convert(const VARIANT& in, USHORT flags, VARTYPE vt, VARIANT& out, int depth) {
    VARIANT deref;
    VariantInit(&deref);
    const VARIANT* src = &in;
    if (in.vt & VT_BYREF) {
        // Makes an owned copy of the referenced value, so the steps below handle only direct
        // values.
        HRESULT hr = VariantCopyInd(&deref, &in);
        if (FAILED(hr)) return hr;
        src = &deref;
    }
    struct Cleanup {
        VARIANT& v;
        // Frees that copy on every return below. When no reference was followed, deref is empty
        // and this does nothing.
        ~Cleanup() { VariantClear(&v); }
    } cleanup{deref};

    // Standing before the exclusions below, this lets VT_NULL, VT_ERROR, VT_RECORD and whole
    // arrays convert to their own type as full copies.
    if (src->vt == vt) return VariantCopy(&out, src);
    // out is already empty, so any source converts to VT_EMPTY, VT_NULL and objects included.
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_NULL) {
        if (src->vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    }
    if (src->vt == VT_NULL || src->vt == VT_ERROR || src->vt == VT_RECORD || vt == VT_ERROR || vt == VT_RECORD)
        return DISP_E_TYPEMISMATCH;

    // Text and byte arrays convert into each other byte for byte.
    if (src->vt == (VT_ARRAY | VT_UI1) && vt == VT_BSTR) {
        SAFEARRAY* a = src->parray;
        if (!a || a->cDims != 1) return DISP_E_TYPEMISMATCH;
        // Elements are one byte each, so their count is the byte length; an odd count is kept.
        BSTR s = SysAllocStringByteLen(static_cast<const char*>(a->pvData), a->rgsabound[0].cElements);
        if (!s) return E_OUTOFMEMORY;
        out.vt = VT_BSTR;
        out.bstrVal = s;
        return S_OK;
    }
    if (src->vt == VT_BSTR && vt == (VT_ARRAY | VT_UI1)) {
        UINT bytes = SysStringByteLen(src->bstrVal);
        // The string's bytes are taken as stored, two per UTF-16 unit: "AB" becomes the four
        // elements 65, 0, 66, 0. A null or empty string gives an array with no elements.
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, bytes);
        if (!a) return E_OUTOFMEMORY;
        if (bytes) std::memcpy(a->pvData, src->bstrVal, bytes);
        out.vt = vt;
        out.parray = a;
        return S_OK;
    }
    // The byte array and text pairs were handled above, so any other change to or from an array is
    // refused.
    if ((src->vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;

    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        if (src->vt == VT_EMPTY) {
            out.vt = vt;
            out.punkVal = nullptr;
            return S_OK;
        }
        if (src->vt != VT_DISPATCH && src->vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
        IUnknown* found = nullptr;
        if (src->punkVal) {
            // QueryInterface returns a pointer that already carries a reference, and out takes it
            // over. A null source pointer skips the call and gives a null object with success.
            HRESULT hr = src->punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                      reinterpret_cast<void**>(&found));
            if (FAILED(hr)) return hr;
        }
        out.vt = vt;
        out.punkVal = found;
        return S_OK;
    }
    // Object targets have returned by now, so the object is wanted as a scalar. It must be caught
    // before scalar_to_scalar, whose reader has no case for objects.
    if (src->vt == VT_DISPATCH || src->vt == VT_UNKNOWN) return object_value(*src, flags, vt, out, depth);
    if (!is_scalar_target(vt)) return DISP_E_BADVARTYPE;
    return scalar_to_scalar(*src, flags, vt, out);
}

}  // namespace

extern "C" {

// The LCID is ignored, so every locale gives the same result.
HRESULT WINAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID, USHORT wFlags, VARTYPE vt) {
    if (!pvargDest || !pvarSrc) return E_INVALIDARG;
    if (!win::com::valid_variant_type(pvarSrc->vt)) return DISP_E_BADVARTYPE;
    if (vt & VT_BYREF) {
        // A by-reference target is possible only when the source has the very same type. The
        // reference is then copied, not the value behind it.
        if (vt != pvarSrc->vt) return DISP_E_TYPEMISMATCH;
        return VariantCopy(pvargDest, pvarSrc);
    }
    if (vt != VT_EMPTY && !win::com::valid_variant_type(vt)) return DISP_E_BADVARTYPE;
    // Conversion goes into a local so that source and destination may be the same variant, and so
    // that a failure leaves the destination as it was.
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = convert(*pvarSrc, wFlags, vt, result, 0);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    if (pvargDest != pvarSrc) {
        // The old value is released only once the new one exists. If that fails, the result is
        // freed and the destination keeps its content.
        hr = VariantClear(pvargDest);
        if (FAILED(hr)) {
            VariantClear(&result);
            return hr;
        }
    } else {
        VariantClear(pvargDest);
    }
    *pvargDest = result;
    // The assignment handed the string, array or object in result to the destination, so result
    // must not be cleared here.
    return S_OK;
}

HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
    return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}

// Code-unit order; flags (NORM_IGNORECASE 1) fold case.
HRESULT WINAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID, ULONG dwFlags) {
    // A null BSTR compares equal to an empty one. The explicit length lets embedded nulls take
    // part in the comparison.
    std::u16string_view a(bstrLeft ? bstrLeft : u"", SysStringLen(bstrLeft));
    std::u16string_view b(bstrRight ? bstrRight : u"", SysStringLen(bstrRight));
    int c = (dwFlags & 1) ? win::compare_no_case(a, b) : a.compare(b);
    // The VARCMP codes are 0 for less, 1 for equal and 2 for greater, so callers must compare
    // against the constants and not test the sign.
    return c < 0 ? VARCMP_LT : c > 0 ? VARCMP_GT : VARCMP_EQ;
}

}  // extern "C"
