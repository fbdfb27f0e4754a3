// The in-process server of the DOM document class: the registry names this
// library under the class's InprocServer32 key, and CoCreateInstance asks
// its DllGetClassObject for the class factory.
#include <atomic>
#include <new>

#include "win/xml_dom.h"
#include "xml_dom_nodes.h"

namespace {

std::atomic<long> g_locks{0};

class DocumentFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is static: it lives as long as the library.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IXMLDOMDocument* document = xml_dom::NewDocument();
        if (!document) return E_OUTOFMEMORY;
        HRESULT hr = document->QueryInterface(riid, ppv);
        document->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock) {
            ++g_locks;
        } else {
            --g_locks;
        }
        return S_OK;
    }
};

DocumentFactory g_factory;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                                LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_DOMDocument) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

__attribute__((visibility("default"))) HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return xml_dom::LiveObjects() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE;
}

}  // extern "C"
