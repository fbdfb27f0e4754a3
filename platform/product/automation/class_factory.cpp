// The server's entry: DllGetClassObject hands out one factory per class.
#include <atomic>

#include "objects.h"
#include "product/product_interfaces.h"

namespace {

std::atomic<long> g_locks{0};

class Factory final : public IClassFactory {
public:
    explicit Factory(IDispatch* (*make)()) : make_(make) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factories are static: counting them would only hide leaks.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IDispatch* object = nullptr;
        try {
            object = make_();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        g_locks += lock ? 1 : -1;
        return S_OK;
    }

private:
    IDispatch* (*make_)();
};

Factory g_product(&product::new_product_object);
Factory g_status(&product::new_status_dialog);
Factory g_info(&product::new_application_info);
Factory g_yes_no(&product::new_yes_no_dialog);

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Factory* factory = clsid == product::kClsidProduct           ? &g_product
                       : clsid == product::kClsidStatusDialog    ? &g_status
                       : clsid == product::kClsidApplicationInfo ? &g_info
                       : clsid == product::kClsidYesNoDontAsk    ? &g_yes_no
                                                                 : nullptr;
    if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(riid, ppv);
}

// Objects keep the library's code alive; the host process unloads it only
// at exit.
extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }
