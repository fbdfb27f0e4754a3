// The base of every object-model object: the table-driven IDispatch with
// PowerPoint's error source, members that older versions of PowerPoint lack
// (they fail by name with DISP_E_UNKNOWNNAME, as there), and the helpers the
// member tables share.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "powerpoint/om/host.h"
#include "powerpoint/om/msppt.h"
#include "win/dispatch_table.h"

namespace powerpoint::om {

// A member and the first major version that has it.
struct VersionGate {
    std::u16string_view name;
    int since;
};

template <class Derived, class Iface = IDispatch>
class Automation : public win::DispatchObject<Derived, Iface> {
    using Base = win::DispatchObject<Derived, Iface>;

public:
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        if (count && names && names[0] && ids && !available(names[0])) {
            for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        return Base::GetIDsOfNames(riid, names, count, lcid, ids);
    }
    // A read of a member this model serves as a method (or the other way
    // round) is answered too: clients disagree on which PowerPoint members
    // are properties, and a wrong guess should not lose the value.
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* arg_err) override {
        HRESULT hr = Base::Invoke(id, riid, lcid, flags, params, result, excep, arg_err);
        if (hr == DISP_E_MEMBERNOTFOUND && (flags == DISPATCH_PROPERTYGET || flags == DISPATCH_METHOD))
            hr = Base::Invoke(id, riid, lcid, DISPATCH_PROPERTYGET | DISPATCH_METHOD, params, result, excep, arg_err);
        return hr;
    }
    std::u16string dispatch_source() const override { return u"Microsoft PowerPoint"; }

    IDispatch* dispatch() { return static_cast<IDispatch*>(static_cast<Iface*>(this)); }
    // A new reference as a smart pointer (the object's own first reference
    // when it was just made).
    IDispatchPtr take() { return IDispatchPtr(dispatch(), false); }
    IDispatchPtr share() { return IDispatchPtr(dispatch()); }

protected:
    // Members gated by version; none by default.
    virtual std::span<const VersionGate> gates() const { return {}; }
    // Whether a name exists on this object (in the version PowerPoint reports).
    virtual bool available(std::u16string_view name) const {
        for (const VersionGate& g : gates())
            if (win::equal_no_case(g.name, name)) return major_version() >= g.since;
        return true;
    }
};

// The elements of an index argument that is an array (Range(Array(1, 3))),
// or the argument itself when it is a single value.
std::vector<_variant_t> index_list(const VARIANT* arg);

// Serves the members of a range (ShapeRange, SlideRange) that are not its
// own from its first item, as PowerPoint answers a one-item range; property
// puts go to every item.
template <class Derived, class Iface>
class RangeAutomation : public Automation<Derived, Iface> {
    using Base = Automation<Derived, Iface>;

public:
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        if (!count || !names || !names[0] || Derived::dispatch_table().find(std::u16string_view(names[0])))
            return Base::GetIDsOfNames(riid, names, count, lcid, ids);
        IDispatchPtr first = item_or_null(0);
        if (!first) return Base::GetIDsOfNames(riid, names, count, lcid, ids);
        return first->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* arg_err) override {
        if (Derived::dispatch_table().find(id))
            return Base::Invoke(id, riid, lcid, flags, params, result, excep, arg_err);
        long n = static_cast<Derived*>(this)->count();
        if (n == 0) return DISP_E_MEMBERNOTFOUND;
        if (!(flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))) n = 1;
        HRESULT hr = S_OK;
        for (long i = 0; i < n && SUCCEEDED(hr); ++i) {
            IDispatchPtr item = item_or_null(i);
            if (!item) return DISP_E_MEMBERNOTFOUND;
            hr = item->Invoke(id, riid, lcid, flags, params, result, excep, arg_err);
        }
        return hr;
    }

private:
    IDispatchPtr item_or_null(long i) {
        try {
            if (i >= static_cast<Derived*>(this)->count()) return IDispatchPtr();
            return static_cast<Derived*>(this)->item_at(i);
        } catch (...) {
            return IDispatchPtr();
        }
    }
};

[[noreturn]] inline void fail(HRESULT hr, std::u16string_view text) {
    throw win::DispatchError(hr, std::u16string(text));
}

// "Item : Integer out of range. 0 is not in the valid range of 1 to 3."
[[noreturn]] void fail_range(std::u16string_view member, long index, long count);

// MsoTriState as by-name callers receive it: VT_I4 -1 or 0.
inline long tri(bool v) { return v ? -1 : 0; }
inline bool from_tri(long v) { return v != 0; }

// 0xRRGGBB to the BGR long of the RGB macro, and back.
inline long to_bgr(std::uint32_t rgb) { return long(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)); }
inline std::uint32_t from_bgr(long bgr) { return std::uint32_t(to_bgr(std::uint32_t(bgr))); }

inline float emu_pt(std::int64_t emu) { return float(double(emu) / 12700.0); }
inline std::int64_t pt_emu(double pt) { return std::int64_t(std::llround(pt * 12700.0)); }

// A 1-based position from an Item argument: an integer, or a name matched by
// `by_name` (returning 0 when none). Fails for anything else or out of range.
template <class ByName>
long item_index(const VARIANT* arg, long count, std::u16string_view member, ByName by_name) {
    if (!arg) fail(DISP_E_PARAMNOTOPTIONAL, u"Item: the index is missing.");
    const VARIANT* v = arg;
    while (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (v->vt == VT_BSTR || v->vt == (VT_BSTR | VT_BYREF)) {
        BSTR s = v->vt == VT_BSTR ? v->bstrVal : *v->pbstrVal;
        long found = by_name(std::u16string_view(s ? s : u"", s ? SysStringLen(s) : 0));
        if (found <= 0) fail(E_INVALIDARG, std::u16string(member) + u" (unknown member) : Item not found.");
        return found;
    }
    _variant_t n;
    if (FAILED(VariantChangeType(&n, v, 0, VT_I4))) fail(DISP_E_TYPEMISMATCH, u"Item: the index is not a number.");
    long i = n.lVal;
    if (i < 1 || i > count) fail_range(member, i, count);
    return i;
}

inline long item_index(const VARIANT* arg, long count, std::u16string_view member) {
    return item_index(arg, count, member, [](std::u16string_view) { return 0L; });
}

// The hook PrintOut runs (empty until the printing layer sets one).
const PrintHandler& print_handler();
const CopyHandler& copy_handler();

// An ISO 8601 / W3CDTF time ("2024-02-03T10:00:00Z") as an automation DATE
// (days since 1899-12-30); ok is false when the text is no date.
double automation_date(const std::string& iso, bool* ok);

std::u16string u16(const std::string& s);
std::string u8(std::u16string_view s);

}  // namespace powerpoint::om
