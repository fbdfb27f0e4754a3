// The in-process server of the DOM document class: the registry names this
// library under the class's InprocServer32 key, and CoCreateInstance asks
// its DllGetClassObject for the class factory.
#include <atomic>
#include <new>

#include "win/class_factory.h"
#include "win/xml_dom.h"
#include "xml_dom_nodes.h"

namespace {

std::atomic<long> g_locks{0};

HRESULT MakeDocument(IUnknown** object) {
    IXMLDOMDocument* document = xml_dom::NewDocument();
    if (!document) return E_OUTOFMEMORY;
    *object = document;
    return S_OK;
}

win::StaticClassFactory g_factory(&MakeDocument, &g_locks);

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
