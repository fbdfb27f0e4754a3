#include "support/product_strings.h"

namespace {

constexpr DISPID kLocalizedString = 1;  // strings object
constexpr DISPID kMessageBox = 27;      // product object

_variant_t invoke_method(IDispatch* object, DISPID id, VARIANT* reversed_args, UINT count) {
    if (!object) _com_issue_error(E_POINTER);
    DISPPARAMS params{reversed_args, nullptr, count, 0};
    _variant_t result;
    HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    if (FAILED(hr)) _com_issue_errorex(hr, object, IID_IDispatch);
    return result;
}

}  // namespace

_bstr_t& GetLocalizedString(IDispatch* strings, _bstr_t& text, int id) {
    _variant_t arg(long(id), VT_I4);
    _variant_t result = invoke_method(strings, kLocalizedString, &arg, 1);
    if (result.vt != VT_BSTR) result.ChangeType(VT_BSTR);
    text = _bstr_t(result.Detach().bstrVal, false);
    return text;
}

int ShowProductMessageBox(IDispatch* product, HWND parent, _bstr_t text, _bstr_t caption, UINT flags) {
    // Invoke takes the arguments last to first.
    _variant_t args[4] = {_variant_t(long(flags), VT_I4), _variant_t(caption), _variant_t(text),
                          _variant_t(long(int32_t(uintptr_t(parent))), VT_I4)};
    _variant_t answer = invoke_method(product, kMessageBox, args, 4);
    if (answer.vt != VT_I4) answer.ChangeType(VT_I4);
    return int(answer.lVal);
}
