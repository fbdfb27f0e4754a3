// The machinery behind the typed members of the object-model interfaces.
//
// Every raw member (get_Xxx, put_Xxx, raw_Xxx) reaches the member of the
// same name through the object's own IDispatch, so the typed and the
// by-name paths run the same code and cannot disagree. An implementation may
// still override a raw member with a direct one. The wrappers (GetXxx,
// PutXxx, Xxx) are the ones a type-library import generates: they raise
// _com_error for a failed HRESULT and hand out smart pointers, _bstr_t and
// _variant_t. The wrappers are templates only so that they may name
// interfaces declared further down; callers never give template arguments.
//
// Everything here is inline: a client includes these headers as it would a
// type-library import and needs only the COM runtime of the platform.
#pragma once

#include <type_traits>
#include <utility>

#include "comdef.h"
#include "oaidl.h"
#include "oleauto.h"

namespace om_forward {

template <class I>
using ptr_t = _com_ptr_t<_com_IIID<I, &uuid_of<I>()>>;

template <class Raw>
struct wrapped {
    using type = Raw;
};
template <>
struct wrapped<BSTR> {
    using type = _bstr_t;
};
template <>
struct wrapped<VARIANT> {
    using type = _variant_t;
};
template <class I>
struct wrapped<I*> {
    using type = ptr_t<I>;
};
template <class Raw>
using wrapped_t = typename wrapped<Raw>::type;

// What a wrapper takes for a raw argument.
template <class Raw>
struct param {
    using type = Raw;
};
template <>
struct param<BSTR> {
    using type = const _bstr_t&;
};
template <>
struct param<VARIANT> {
    using type = const _variant_t&;
};
template <class Raw>
using param_t = typename param<Raw>::type;

template <class Raw>
Raw unwrap(param_t<Raw> v) {
    if constexpr (std::is_same_v<Raw, BSTR>)
        return static_cast<WCHAR*>(v);
    else if constexpr (std::is_same_v<Raw, VARIANT>)
        return static_cast<const VARIANT&>(v);
    else
        return v;
}

template <class W, class Raw>
W wrap(Raw v) {
    if constexpr (std::is_same_v<Raw, BSTR>)
        return W(v, false);
    else if constexpr (std::is_same_v<Raw, VARIANT>)
        return W(v, false);
    else if constexpr (std::is_pointer_v<Raw>)
        return W(v, false);
    else
        return W(v);
}

template <class Self>
void check(HRESULT hr, Self* self) {
    if (FAILED(hr)) _com_issue_errorex(hr, self, uuid_of<Self>());
}

// A left-out optional argument, as automation clients pass it.
inline VARIANT missing() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// Arguments are borrowed for the call: no copies, nothing to free.
template <class Raw>
VARIANT as_arg(const Raw& v) {
    VARIANT out;
    VariantInit(&out);
    if constexpr (std::is_same_v<Raw, VARIANT>) {
        out = v;
    } else if constexpr (std::is_same_v<Raw, BSTR> || std::is_same_v<Raw, WCHAR*> ||
                         std::is_same_v<Raw, const WCHAR*>) {
        out.vt = VT_BSTR;
        out.bstrVal = const_cast<BSTR>(v);
    } else if constexpr (std::is_same_v<Raw, bool>) {
        out.vt = VT_BOOL;
        out.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<Raw, float>) {
        out.vt = VT_R4;
        out.fltVal = v;
    } else if constexpr (std::is_same_v<Raw, double>) {
        out.vt = VT_R8;
        out.dblVal = v;
    } else if constexpr (std::is_pointer_v<Raw>) {
        out.vt = VT_DISPATCH;
        out.pdispVal = reinterpret_cast<IDispatch*>(v);
    } else {
        static_assert(std::is_integral_v<Raw> || std::is_enum_v<Raw>, "unsupported argument type");
        out.vt = VT_I4;
        out.lVal = LONG(v);
    }
    return out;
}

// Runs the member with arguments in call order (the last in slot 0, as
// Invoke wants them); put_value, when given, is the assigned value.
inline HRESULT invoke(IDispatch* self, const WCHAR* name, WORD flags, VARIANT* result, VARIANT* args, UINT count,
                      VARIANT* put_value) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = self->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(hr)) return hr;
    VARIANT slots[12];
    UINT total = count + (put_value ? 1 : 0);
    if (total > 12) return E_INVALIDARG;
    UINT k = 0;
    if (put_value) slots[k++] = *put_value;
    for (UINT i = 0; i < count; ++i) slots[k + i] = args[count - 1 - i];
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{slots, put_value ? &named : nullptr, total, put_value ? 1u : 0u};
    EXCEPINFO excep{};
    hr = self->Invoke(id, IID_NULL, 0, flags, &params, result, &excep, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        HRESULT inner = excep.scode ? excep.scode : E_FAIL;
        // The typed caller learns the description as a server's error object.
        ICreateErrorInfo* create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetDescription(excep.bstrDescription);
            create->SetSource(excep.bstrSource);
            IErrorInfo* info = nullptr;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
                SetErrorInfo(0, info);
                info->Release();
            }
            create->Release();
        }
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        return inner;
    }
    return hr;
}

// Moves the result into the raw out value, converting as the typed member
// declares it.
template <class Raw>
HRESULT take(VARIANT& result, Raw* out) {
    if constexpr (std::is_same_v<Raw, VARIANT>) {
        *out = result;
        return S_OK;
    } else if constexpr (std::is_pointer_v<Raw> && !std::is_same_v<Raw, BSTR>) {
        using I = std::remove_pointer_t<Raw>;
        HRESULT hr = S_OK;
        *out = nullptr;
        if ((result.vt == VT_DISPATCH || result.vt == VT_UNKNOWN) && result.punkVal)
            hr = result.punkVal->QueryInterface(uuid_of<I>(), reinterpret_cast<void**>(out));
        else if (result.vt != VT_EMPTY && result.vt != VT_NULL && result.vt != VT_DISPATCH && result.vt != VT_UNKNOWN)
            hr = DISP_E_TYPEMISMATCH;
        VariantClear(&result);
        return hr;
    } else {
        constexpr VARTYPE vt = std::is_same_v<Raw, BSTR>           ? VT_BSTR
                               : std::is_same_v<Raw, VARIANT_BOOL> ? VT_BOOL
                               : std::is_same_v<Raw, float>        ? VT_R4
                               : std::is_same_v<Raw, double>       ? VT_R8
                                                                   : VT_I4;
        HRESULT hr = result.vt == vt ? S_OK : VariantChangeType(&result, &result, 0, vt);
        if (FAILED(hr)) {
            VariantClear(&result);
            return hr;
        }
        if constexpr (vt == VT_BSTR)
            *out = result.bstrVal;
        else if constexpr (vt == VT_BOOL)
            *out = result.boolVal;
        else if constexpr (vt == VT_R4)
            *out = result.fltVal;
        else if constexpr (vt == VT_R8)
            *out = result.dblVal;
        else
            *out = Raw(result.lVal);
        return S_OK;
    }
}

template <class Raw, class... A>
HRESULT call(IDispatch* self, const WCHAR* name, WORD flags, Raw* out, const A&... args) {
    if (!out) return E_POINTER;
    VARIANT packed[sizeof...(A) + 1] = {as_arg(args)...};
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = invoke(self, name, flags, &result, packed, UINT(sizeof...(A)), nullptr);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    return take(result, out);
}

template <class... A>
HRESULT call_void(IDispatch* self, const WCHAR* name, const A&... args) {
    VARIANT packed[sizeof...(A) + 1] = {as_arg(args)...};
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = invoke(self, name, DISPATCH_METHOD, &result, packed, UINT(sizeof...(A)), nullptr);
    VariantClear(&result);
    return hr;
}

template <class Raw>
HRESULT get(IDispatch* self, const WCHAR* name, Raw* out) {
    return call(self, name, DISPATCH_PROPERTYGET, out);
}

template <class Raw>
HRESULT put(IDispatch* self, const WCHAR* name, const Raw& value) {
    VARIANT v = as_arg(value);
    return invoke(self, name, DISPATCH_PROPERTYPUT, nullptr, nullptr, 0, &v);
}

}  // namespace om_forward

#define OM_WIDE_(s) u##s
#define OM_NAME(Name) OM_WIDE_(#Name)

// A read-only property: get_Name (raw) and GetName (wrapper).
#define OM_GET(Raw, Name)                                                                                          \
    virtual HRESULT STDMETHODCALLTYPE get_##Name(Raw* out) { return ::om_forward::get(this, OM_NAME(Name), out); } \
    template <class R_ = ::om_forward::wrapped_t<Raw>>                                                             \
    R_ Get##Name() {                                                                                               \
        Raw v{};                                                                                                   \
        ::om_forward::check(get_##Name(&v), this);                                                                 \
        return ::om_forward::wrap<R_>(v);                                                                          \
    }

// A read-write property: get_/put_ and GetName/PutName.
#define OM_PROP(Raw, Name)                                                                                            \
    OM_GET(Raw, Name)                                                                                                 \
    virtual HRESULT STDMETHODCALLTYPE put_##Name(Raw value) { return ::om_forward::put(this, OM_NAME(Name), value); } \
    void Put##Name(::om_forward::param_t<Raw> value) {                                                                \
        ::om_forward::check(put_##Name(::om_forward::unwrap<Raw>(value)), this);                                      \
    }

// A method without arguments and without result.
#define OM_ACTION(Name)                                                                                     \
    virtual HRESULT STDMETHODCALLTYPE raw_##Name() { return ::om_forward::call_void(this, OM_NAME(Name)); } \
    void Name() { ::om_forward::check(raw_##Name(), this); }

// A method without arguments returning Raw.
#define OM_CALL0(Raw, Name)                                                   \
    virtual HRESULT STDMETHODCALLTYPE raw_##Name(Raw* out) {                  \
        return ::om_forward::call(this, OM_NAME(Name), DISPATCH_METHOD, out); \
    }                                                                         \
    template <class R_ = ::om_forward::wrapped_t<Raw>>                        \
    R_ Name() {                                                               \
        Raw v{};                                                              \
        ::om_forward::check(raw_##Name(&v), this);                            \
        return ::om_forward::wrap<R_>(v);                                     \
    }

// A method of one argument returning Raw; Item and indexed reads.
#define OM_CALL1(Raw, Name, A1, a1)                                                                      \
    virtual HRESULT STDMETHODCALLTYPE raw_##Name(A1 a1, Raw* out) {                                      \
        return ::om_forward::call(this, OM_NAME(Name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, out, a1); \
    }                                                                                                    \
    template <class R_ = ::om_forward::wrapped_t<Raw>>                                                   \
    R_ Name(::om_forward::param_t<A1> a1) {                                                              \
        Raw v{};                                                                                         \
        ::om_forward::check(raw_##Name(::om_forward::unwrap<A1>(a1), &v), this);                         \
        return ::om_forward::wrap<R_>(v);                                                                \
    }

// A method of two arguments returning Raw.
#define OM_CALL2(Raw, Name, A1, a1, A2, a2)                                                                    \
    virtual HRESULT STDMETHODCALLTYPE raw_##Name(A1 a1, A2 a2, Raw* out) {                                     \
        return ::om_forward::call(this, OM_NAME(Name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, out, a1, a2);   \
    }                                                                                                          \
    template <class R_ = ::om_forward::wrapped_t<Raw>>                                                         \
    R_ Name(::om_forward::param_t<A1> a1, ::om_forward::param_t<A2> a2) {                                      \
        Raw v{};                                                                                               \
        ::om_forward::check(raw_##Name(::om_forward::unwrap<A1>(a1), ::om_forward::unwrap<A2>(a2), &v), this); \
        return ::om_forward::wrap<R_>(v);                                                                      \
    }

// An indexed property read: get_Name(index, out) and GetName(index).
#define OM_GET1(Raw, Name, A1, a1)                                                     \
    virtual HRESULT STDMETHODCALLTYPE get_##Name(A1 a1, Raw* out) {                    \
        return ::om_forward::call(this, OM_NAME(Name), DISPATCH_PROPERTYGET, out, a1); \
    }                                                                                  \
    template <class R_ = ::om_forward::wrapped_t<Raw>>                                 \
    R_ Get##Name(::om_forward::param_t<A1> a1) {                                       \
        Raw v{};                                                                       \
        ::om_forward::check(get_##Name(::om_forward::unwrap<A1>(a1), &v), this);       \
        return ::om_forward::wrap<R_>(v);                                              \
    }

// A method of one argument without result.
#define OM_ACTION1(Name, A1, a1)                                                                                     \
    virtual HRESULT STDMETHODCALLTYPE raw_##Name(A1 a1) { return ::om_forward::call_void(this, OM_NAME(Name), a1); } \
    void Name(::om_forward::param_t<A1> a1) { ::om_forward::check(raw_##Name(::om_forward::unwrap<A1>(a1)), this); }
