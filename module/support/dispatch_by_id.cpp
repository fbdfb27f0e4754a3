#include "support/dispatch_by_id.h"

#include <vector>

HRESULT InvokeById(IDispatch* object, DISPID id, WORD flags, VARIANT* result, int argc, const VARIANT* args) {
    if (result) VariantInit(result);
    if (!object) return E_POINTER;
    if (argc < 0 || (argc > 0 && !args)) return E_INVALIDARG;
    // Invoke takes the arguments last to first.
    std::vector<VARIANT> reversed(args ? args : nullptr, args ? args + argc : nullptr);
    for (size_t i = 0; i < reversed.size() / 2; ++i) std::swap(reversed[i], reversed[reversed.size() - 1 - i]);
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(argc), 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

_variant_t InvokeByIdOrThrow(IDispatch* object, DISPID id, WORD flags, std::initializer_list<_variant_t> args) {
    if (!object) _com_issue_error(E_POINTER);
    _variant_t result;
    HRESULT hr = InvokeById(object, id, flags, &result, int(args.size()), args.begin());
    if (FAILED(hr)) _com_issue_errorex(hr, object, IID_IDispatch);
    return result;
}
