// A conversion-settings object for the tests: every dispatch id is a
// property holding a value (absent ids read as VT_EMPTY), every call is
// logged in order, methods answer through on_method, and a chosen id can
// fail its reads.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <comdef.h>

namespace support_test {

struct SettingsCall {
    DISPID id = 0;
    WORD flags = 0;
    std::vector<VARIANT> raw;  // the arguments in call order, bitwise
    _variant_t value;          // the assigned value of a put
};

class FakeSettings : public IDispatch {
public:
    std::map<DISPID, _variant_t> values;
    std::map<std::u16string, DISPID> names;  // for calls by name
    std::vector<SettingsCall> calls;
    DISPID failing = 0;  // reads of this id fail
    std::function<void(DISPID, DISPPARAMS*, VARIANT*)> on_method;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // the test owns it
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names_in, UINT count, LCID, DISPID* ids) override {
        if (count != 1) return E_INVALIDARG;
        auto it = names.find(names_in[0]);
        if (it == names.end()) return DISP_E_UNKNOWNNAME;
        ids[0] = it->second;
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        SettingsCall call{id, flags, {}, {}};
        UINT positional = params->cArgs - params->cNamedArgs;
        for (UINT i = positional; i > 0; --i) call.raw.push_back(params->rgvarg[params->cNamedArgs + i - 1]);
        if (flags & DISPATCH_PROPERTYPUT) {
            call.value = params->rgvarg[0];
            values[id] = call.value;
            calls.push_back(call);
            return S_OK;
        }
        calls.push_back(call);
        if (flags & DISPATCH_METHOD) {
            if (on_method) on_method(id, params, result);
            return S_OK;
        }
        if (id == failing) return E_FAIL;
        if (result) {
            auto it = values.find(id);
            VariantInit(result);
            if (it != values.end()) VariantCopy(result, &it->second);
        }
        return S_OK;
    }

    // The ids put, in order.
    std::vector<DISPID> puts() const {
        std::vector<DISPID> ids;
        for (const SettingsCall& c : calls)
            if (c.flags & DISPATCH_PROPERTYPUT) ids.push_back(c.id);
        return ids;
    }
    // The ids called as methods, in order.
    std::vector<DISPID> methods() const {
        std::vector<DISPID> ids;
        for (const SettingsCall& c : calls)
            if (c.flags == DISPATCH_METHOD) ids.push_back(c.id);
        return ids;
    }
    bool was_read(DISPID id) const {
        for (const SettingsCall& c : calls)
            if (c.id == id && c.flags == DISPATCH_PROPERTYGET) return true;
        return false;
    }

private:
    ULONG refs_ = 1;
};

}  // namespace support_test
