// The server's entry: DllGetClassObject hands out one factory per class.
#include <atomic>

#include "objects.h"
#include "product/product_interfaces.h"
#include "win/class_factory.h"

namespace {

std::atomic<long> g_locks{0};

template <IDispatch* (*New)()>
HRESULT Make(IUnknown** object) {
    *object = New();
    return S_OK;
}

win::StaticClassFactory g_product(&Make<&product::new_product_object>, &g_locks);
win::StaticClassFactory g_status(&Make<&product::new_status_dialog>, &g_locks);
win::StaticClassFactory g_info(&Make<&product::new_application_info>, &g_locks);
win::StaticClassFactory g_yes_no(&Make<&product::new_yes_no_dialog>, &g_locks);

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    win::StaticClassFactory* factory = clsid == product::kClsidProduct           ? &g_product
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
