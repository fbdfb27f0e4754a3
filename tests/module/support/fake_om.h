// A scriptable automation object for the workflow's tests: it answers by
// name (properties, methods, puts) and by dispatch id, behind any dual
// interface of PowerPoint's model, so the typed wrappers the module calls
// reach it as they reach PowerPoint. Every put is logged in order, and a
// get, method or put can be made to fail.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <comdef.h>
#include <oleauto.h>

namespace support_test {

using Args = std::vector<_variant_t>;  // in call order
using Handler = std::function<HRESULT(const Args&, _variant_t& result)>;

inline std::u16string lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

template <class I = IDispatch>
class FakeOm : public I {
public:
    static FakeOm* make() { return new FakeOm(); }

    // A property value; an interface is held with a reference.
    FakeOm& prop(std::u16string_view name, const _variant_t& value) {
        props_[lower(name)] = value;
        return *this;
    }
    FakeOm& object(std::u16string_view name, IDispatch* value) { return prop(name, _variant_t(value)); }
    FakeOm& method(std::u16string_view name, Handler handler) {
        handlers_[lower(name)] = std::move(handler);
        return *this;
    }
    FakeOm& by_id(DISPID id, Handler handler) {
        id_handlers_[id] = std::move(handler);
        return *this;
    }
    FakeOm& fail(std::u16string_view name, HRESULT hr = E_FAIL) {
        failures_[lower(name)] = hr;
        return *this;
    }
    FakeOm& fail_put(std::u16string_view name, HRESULT hr = E_FAIL) {
        put_failures_[lower(name)] = hr;
        return *this;
    }
    FakeOm& answers(REFIID iid) {
        extra_.push_back(iid);
        return *this;
    }
    // Unknown dispatch ids answer VT_EMPTY (false, 0, "") instead of failing.
    FakeOm& lenient_ids() {
        lenient_ids_ = true;
        return *this;
    }

    _variant_t value(std::u16string_view name) const {
        auto it = props_.find(lower(name));
        return it == props_.end() ? _variant_t() : it->second;
    }
    // Values put to a property, in order.
    std::vector<_variant_t> puts_of(std::u16string_view name) const {
        std::vector<_variant_t> out;
        for (const auto& [n, v] : puts)
            if (n == lower(name)) out.push_back(v);
        return out;
    }
    size_t calls_of(std::u16string_view name) const {
        return size_t(std::count(calls.begin(), calls.end(), lower(name)));
    }
    void clear_links() {
        props_.clear();
        handlers_.clear();
        id_handlers_.clear();
    }

    std::vector<std::pair<std::u16string, _variant_t>> puts;
    std::vector<std::u16string> calls;  // gets and methods by name
    std::vector<DISPID> id_calls;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        bool known = riid == IID_IUnknown || riid == IID_IDispatch || riid == uuid_of<I>() ||
                     std::find(extra_.begin(), extra_.end(), riid) != extra_.end();
        if (!known) return E_NOINTERFACE;
        *ppv = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        long left = --refs_;
        if (left == 0) delete this;
        return ULONG(left);
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        for (UINT i = 0; i < count; ++i) {
            std::u16string name = lower(names[i]);
            auto it = std::find(names_.begin(), names_.end(), name);
            if (it == names_.end()) it = names_.insert(names_.end(), name);
            ids[i] = DISPID(kFirstNameId + (it - names_.begin()));
        }
        return S_OK;
    }
    // A bare reference (VT_BYREF alone, as the analytics record travels) has
    // no type to copy by: it is kept as a reference to bytes.
    static _variant_t copy_arg(const VARIANT& v) {
        if (v.vt != VT_BYREF) return _variant_t(v);
        VARIANT bytes;
        VariantInit(&bytes);
        bytes.vt = VT_BYREF | VT_UI1;
        bytes.pbVal = static_cast<BYTE*>(v.byref);
        return _variant_t(bytes);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        Args args;
        _variant_t put_value;
        UINT named = params ? params->cNamedArgs : 0;
        if (params) {
            for (UINT i = params->cArgs; i > named; --i) args.push_back(copy_arg(params->rgvarg[i - 1]));
            if (named) put_value = params->rgvarg[0];
        }
        _variant_t out;
        HRESULT hr = S_OK;
        if (id < kFirstNameId) {
            id_calls.push_back(id);
            auto h = id_handlers_.find(id);
            if (h != id_handlers_.end())
                hr = h->second(args, out);
            else if (!lenient_ids_)
                hr = DISP_E_MEMBERNOTFOUND;
        } else {
            size_t index = size_t(id - kFirstNameId);
            if (index >= names_.size()) return DISP_E_MEMBERNOTFOUND;
            const std::u16string name = names_[index];
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                auto f = put_failures_.find(name);
                if (f != put_failures_.end()) return f->second;
                puts.emplace_back(name, put_value);
                props_[name] = put_value;
                return S_OK;
            }
            calls.push_back(name);
            auto f = failures_.find(name);
            if (f != failures_.end()) return f->second;
            auto h = handlers_.find(name);
            auto p = props_.find(name);
            if (h != handlers_.end())
                hr = h->second(args, out);
            else if (p != props_.end())
                out = p->second;
            else
                hr = DISP_E_MEMBERNOTFOUND;
        }
        if (SUCCEEDED(hr) && result) *result = out.Detach();
        return hr;
    }

private:
    static constexpr DISPID kFirstNameId = 100000;
    FakeOm() = default;
    virtual ~FakeOm() = default;

    long refs_ = 1;
    std::vector<std::u16string> names_;
    std::map<std::u16string, _variant_t> props_;
    std::map<std::u16string, Handler> handlers_;
    std::map<DISPID, Handler> id_handlers_;
    std::map<std::u16string, HRESULT> failures_;
    std::map<std::u16string, HRESULT> put_failures_;
    std::vector<IID> extra_;
    bool lenient_ids_ = false;
};

// A handler answering a fixed value.
inline Handler returns(_variant_t value) {
    return [value](const Args&, _variant_t& out) {
        out = value;
        return S_OK;
    };
}

}  // namespace support_test
