/*
 * Creates the product's automation objects and drives them by dispatch id. The child-object and
 * settings helpers all go through Invoke, which turns a failed HRESULT into a _com_error, so they
 * only have to check and convert the result. CreateProductObject is the exception: it returns its
 * HRESULT.
 */
#include "support/product_server.h"

#include <vector>

namespace product_server {

HRESULT CreateProductObject(LPCOLESTR prog_id, REFIID iid, IDispatch** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(prog_id, &clsid);
    if (FAILED(hr)) return hr;
    return CoCreateInstance(clsid, nullptr, kClassContext, iid, reinterpret_cast<void**>(object));
}

IDispatchPtr GetChildObject(IDispatch* parent, DISPID method, REFIID iid) {
    _variant_t child = Invoke(parent, method, DISPATCH_METHOD);
    // Borrowed from child, which still releases it; QueryInterface below obtains the separate
    // reference that the returned pointer takes over.
    IUnknown* unknown = nullptr;
    if (child.vt == VT_DISPATCH)
        unknown = child.pdispVal;
    else if (child.vt == VT_UNKNOWN)
        unknown = child.punkVal;
    if (!unknown) _com_issue_error(E_NOINTERFACE);
    IDispatch* found = nullptr;
    HRESULT hr = unknown->QueryInterface(iid, reinterpret_cast<void**>(&found));
    if (FAILED(hr)) _com_issue_error(hr);
    return IDispatchPtr(found, false);
}

_variant_t Invoke(IDispatch* object, DISPID id, WORD flags, std::initializer_list<_variant_t> args) {
    if (!object) _com_issue_error(E_POINTER);
    // Invoke takes the arguments last to first; the copies are bitwise, the
    // list keeps ownership.
    std::vector<VARIANT> reversed(args.size());
    size_t i = args.size();
    // For arguments a, b, c the index starts at 3, so a lands in slot 2, b in 1 and c in 0.
    for (const _variant_t& a : args) reversed[--i] = a;
    // Automation requires the new value of a property put to be a named argument with this id.
    // Named arguments come first in the array, so the value must be the last one in call order.
    DISPID named = DISPID_PROPERTYPUT;
    bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), put ? &named : nullptr, UINT(reversed.size()),
                      put ? 1u : 0u};
    _variant_t result;
    // A put passes no result pointer, so the returned variant stays VT_EMPTY.
    HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : &result, nullptr,
                                nullptr);
    // Passing the object lets the raised error carry the object's own error information if it
    // supplies any.
    if (FAILED(hr)) _com_issue_errorex(hr, object, IID_IDispatch);
    return result;
}

int32_t GetSettingFlag(IDispatch* settings, DISPID id) {
    _variant_t value = Invoke(settings, id, DISPATCH_PROPERTYGET);
    if (value.vt != VT_BOOL) value.ChangeType(VT_BOOL);
    return int32_t(value.boolVal);  // sign-extends VARIANT_TRUE to -1
}

int32_t GetSettingInt(IDispatch* settings, DISPID id) {
    _variant_t value = Invoke(settings, id, DISPATCH_PROPERTYGET);
    if (value.vt != VT_I4) value.ChangeType(VT_I4);
    return value.lVal;
}

_bstr_t GetSettingString(IDispatch* settings, DISPID id) {
    _variant_t value = Invoke(settings, id, DISPATCH_PROPERTYGET);
    // An unset value becomes an empty _bstr_t instead of going through ChangeType.
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) return _bstr_t();
    if (value.vt != VT_BSTR) value.ChangeType(VT_BSTR);
    return _bstr_t(value.Detach().bstrVal, false);
}

void PutSetting(IDispatch* settings, DISPID id, const _variant_t& value) {
    Invoke(settings, id, DISPATCH_PROPERTYPUT, {value});
}

// Returns the caller's own text by reference. It is assigned only after the call and the
// conversion have succeeded, so an error leaves the old value in place.
_bstr_t& GetJobOptionsText(IDispatch* settings, _bstr_t& text, const _bstr_t& argument) {
    _variant_t result = Invoke(settings, kSettingsJobOptionsText, DISPATCH_METHOD, {_variant_t(argument)});
    if (result.vt == VT_EMPTY || result.vt == VT_NULL) {
        text = _bstr_t();
        return text;
    }
    if (result.vt != VT_BSTR) result.ChangeType(VT_BSTR);
    text = _bstr_t(result.Detach().bstrVal, false);
    return text;
}

}  // namespace product_server
