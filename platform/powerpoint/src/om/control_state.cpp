/*
 * Moves an ActiveX control's state between the live control and the model's name/value pairs and
 * binary data. Loading offers the pairs first, through an in-memory property bag or, failing that,
 * by property puts, and then the bytes through a memory stream. Saving asks the same two
 * persistence interfaces and returns what they wrote as one result. The bag stores every value as
 * text, so it converts on each typed read and each write.
 */
#include "control_state.h"

#include <ocidl.h>
#include <shlwapi.h>

_COM_SMARTPTR_TYPEDEF(IPersistPropertyBag, uuid_of<IPersistPropertyBag>());
_COM_SMARTPTR_TYPEDEF(IPersistStreamInit, uuid_of<IPersistStreamInit>());

namespace powerpoint::om {

namespace {

// The bag a container hands to a control: name/value pairs as text, the
// form the deck keeps them in.
class PropertyBag final : public IPropertyBag {
public:
    // Works on its own copy of the pairs, so nothing a control writes into the bag during a load
    // reaches the model.
    explicit PropertyBag(std::vector<model::ControlProperty> items = {}) : items_(std::move(items)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IPropertyBag) return E_NOINTERFACE;
        *ppv = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    // Lives on the container's stack for the length of one Load or Save.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    // The constant counts mean that a control's AddRef and Release calls cannot end the bag's
    // life, so a control must not keep the pointer after Load or Save returns.
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // Names are compared exactly, case included. An absent name gives E_INVALIDARG, which tells
    // the control that the bag has no such property.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* var, IErrorLog*) override {
        if (!name || !var) return E_POINTER;
        for (const model::ControlProperty& p : items_) {
            if (p.name != name) continue;
            // *var carries only the type wanted; its value is not the caller's to free.
            VARTYPE want = var->vt;
            VariantInit(var);
            VARIANT text;
            VariantInit(&text);
            text.vt = VT_BSTR;
            text.bstrVal = SysAllocStringLen(p.value.data(), UINT(p.value.size()));
            // The caller takes over the string here, so text must not be cleared on this path; the
            // conversion below makes a separate value and does clear it.
            if (want == VT_EMPTY || want == VT_BSTR) {
                *var = text;
                return S_OK;
            }
            // The type the control asked for decides the result: the text "15" read as VT_I4
            // arrives as the number 15.
            HRESULT hr = VariantChangeType(var, &text, 0, want);
            VariantClear(&text);
            return hr;
        }
        return E_INVALIDARG;
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* var) override {
        if (!name || !var) return E_POINTER;
        VARIANT text;
        VariantInit(&text);
        HRESULT hr = VariantChangeType(&text, var, 0, VT_BSTR);
        if (FAILED(hr)) return hr;
        // Taking the length from the BSTR keeps embedded nulls, and a null BSTR becomes an empty
        // string.
        std::u16string value(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
        VariantClear(&text);
        // A name written twice keeps its first position and takes the later value, so names stay
        // unique among written pairs.
        for (model::ControlProperty& p : items_)
            if (p.name == name) {
                p.value = std::move(value);
                return S_OK;
            }
        items_.push_back({name, std::move(value)});
        return S_OK;
    }

    std::vector<model::ControlProperty>& items() { return items_; }

private:
    std::vector<model::ControlProperty> items_;
};

void put_property(IDispatch* control, const model::ControlProperty& p) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(p.name.c_str())};
    if (FAILED(control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(p.value.data(), UINT(p.value.size()));
    // A property put must pass its value as an argument named DISPID_PROPERTYPUT, or IDispatch
    // implementations may reject the call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    VariantClear(&value);
}

// QueryInterface has already added the reference that the smart pointer takes over, hence false.
// Any failure comes back as a null pointer, which callers test to choose their path.
template <class Ptr>
Ptr query(IDispatch* control) {
    typename Ptr::Interface* out = nullptr;
    if (FAILED(control->QueryInterface(uuid_of<typename Ptr::Interface>(), reinterpret_cast<void**>(&out))) || !out)
        return nullptr;
    return Ptr(out, false);
}

}  // namespace

void load_control_state(IDispatch* control, const model::OleObject& ole) {
    if (auto bag = query<IPersistPropertyBagPtr>(control)) {
        PropertyBag items(ole.control_properties);
        if (ole.control_properties.empty())
            bag->InitNew();
        else
            bag->Load(&items, nullptr);
    } else {
        for (const model::ControlProperty& p : ole.control_properties) put_property(control, p);
    }
    if (auto persist = query<IPersistStreamInitPtr>(control)) {
        if (ole.persisted_data.empty()) {
            persist->InitNew();
            return;
        }
        // The stream holds its own copy of the bytes and starts at position zero, ready for Load.
        IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(ole.persisted_data.data()),
                                            UINT(ole.persisted_data.size()));
        if (!stream) return;
        persist->Load(stream);
        stream->Release();
    }
}

// All or nothing: if either interface the control offers fails to save, the result is empty, not
// half a state.
std::optional<ControlState> save_control_state(IDispatch* control) {
    auto bag = query<IPersistPropertyBagPtr>(control);
    auto persist = query<IPersistStreamInitPtr>(control);
    if (!bag && !persist) return std::nullopt;
    ControlState state;
    if (bag) {
        PropertyBag items;
        // FALSE leaves the control's dirty flag alone; TRUE asks for all properties, including
        // those still at their defaults.
        if (FAILED(bag->Save(&items, FALSE, TRUE))) return std::nullopt;
        state.properties = std::move(items.items());
    }
    if (persist) {
        IStream* stream = SHCreateMemStream(nullptr, 0);
        if (!stream) return std::nullopt;
        HRESULT hr = persist->Save(stream, FALSE);
        STATSTG stat{};
        LARGE_INTEGER start{};
        if (SUCCEEDED(hr)) hr = stream->Stat(&stat, STATFLAG_NONAME);
        // Save leaves the position after the last byte written, so without this rewind the read
        // below would return nothing.
        if (SUCCEEDED(hr)) hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
        if (SUCCEEDED(hr)) {
            state.data.resize(size_t(stat.cbSize.QuadPart));
            ULONG read = 0;
            hr = stream->Read(state.data.data(), ULONG(state.data.size()), &read);
            state.data.resize(read);
        }
        stream->Release();
        if (FAILED(hr)) return std::nullopt;
    }
    return state;
}

}  // namespace powerpoint::om
