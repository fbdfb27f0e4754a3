#include "support/dispatch_by_name.h"

#include <objbase.h>

static_assert(sizeof(_variant_t) == sizeof(VARIANT), "an array of _variant_t must be an array of VARIANT");

namespace {

bool passes_as_is(VARTYPE vt) {
    switch (vt) {
        case VT_I2:
        case VT_BOOL:
        case VT_UI2:
        case VT_I4:
        case VT_R4:
        case VT_UI4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return true;
        default:
            break;
    }
    // Arrays of any element type, held directly or by reference.
    VARTYPE kind = vt & ~VT_TYPEMASK;
    return kind == VT_ARRAY || kind == (VT_ARRAY | VT_BYREF);
}

// A CoTaskMem array of VARIANTs that is freed without clearing: it holds
// bitwise copies of the caller's arguments.
class ArgArray {
public:
    explicit ArgArray(size_t count)
        : data_(count ? static_cast<VARIANT*>(CoTaskMemAlloc(count * sizeof(VARIANT))) : nullptr) {}
    ArgArray(const ArgArray&) = delete;
    ArgArray& operator=(const ArgArray&) = delete;
    ~ArgArray() {
        if (data_) CoTaskMemFree(data_);
    }
    VARIANT* get() const { return data_; }

private:
    VARIANT* data_;
};

HRESULT call_by_name(IDispatch* object, LPCOLESTR name, WORD flags, VARIANT* result, int argc, const VARIANT* args) {
    if (result) VariantInit(result);
    if (!object || !name) return E_POINTER;
    if (argc < 0 || (argc > 0 && !args)) return E_INVALIDARG;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, kByNameLcid, &id);
    if (FAILED(hr)) return hr;
    ArgArray array{size_t(argc)};
    if (argc > 0) {
        if (!array.get()) return E_OUTOFMEMORY;
        hr = CopyDispArgsReversed(array.get(), args, argc);
        if (FAILED(hr)) return hr;
    }
    DISPPARAMS params{array.get(), nullptr, UINT(argc), 0};
    return object->Invoke(id, IID_NULL, kByNameLcid, flags, &params, result, nullptr, nullptr);
}

}  // namespace

HRESULT CopyDispArgsReversed(VARIANT* dest, const VARIANT* args, int count) {
    for (int i = 0; i < count; ++i) {
        VARIANT& slot = dest[count - 1 - i];
        const VARIANT& arg = args[i];
        if (arg.vt == VT_EMPTY) {
            VariantInit(&slot);
            slot.vt = VT_ERROR;
            slot.scode = DISP_E_PARAMNOTFOUND;
        } else if (passes_as_is(arg.vt)) {
            slot = arg;
        } else {
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT GetPropertyByName(IDispatch* object, LPCOLESTR name, VARIANT* result, int argc, const VARIANT* args) {
    return call_by_name(object, name, DISPATCH_PROPERTYGET, result, argc, args);
}

HRESULT InvokeMethodByName(IDispatch* object, LPCOLESTR name, VARIANT* result, int argc, const VARIANT* args) {
    return call_by_name(object, name, DISPATCH_METHOD, result, argc, args);
}

HRESULT PutPropertyByName(IDispatch* object, LPCOLESTR name, const VARIANT* value, int argc, const VARIANT* args) {
    if (!object || !name || !value) return E_POINTER;
    if (argc < 0 || (argc > 0 && !args)) return E_INVALIDARG;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, kByNameLcid, &id);
    if (FAILED(hr)) return hr;
    ArgArray array{size_t(argc) + 1};
    if (!array.get()) return E_OUTOFMEMORY;
    array.get()[0] = *value;
    if (argc > 0) {
        hr = CopyDispArgsReversed(array.get() + 1, args, argc);
        if (FAILED(hr)) return hr;
    }
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{array.get(), &put, UINT(argc) + 1, 1};
    return object->Invoke(id, IID_NULL, kByNameLcid, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

HRESULT GetPropertyByName(IDispatch* object, LPCOLESTR name, VARIANT* result, std::initializer_list<_variant_t> args) {
    return GetPropertyByName(object, name, result, int(args.size()), args.begin());
}

HRESULT InvokeMethodByName(IDispatch* object, LPCOLESTR name, VARIANT* result, std::initializer_list<_variant_t> args) {
    return InvokeMethodByName(object, name, result, int(args.size()), args.begin());
}

HRESULT PutPropertyByName(IDispatch* object, LPCOLESTR name, const VARIANT* value,
                          std::initializer_list<_variant_t> args) {
    return PutPropertyByName(object, name, value, int(args.size()), args.begin());
}
