// libL3DOfcCtrl.so: the 3D control's in-process server.
#include <new>

#include "l3d_control/l3d_control.h"
#include "l3d_control_object.h"
#include "win/class_factory.h"

namespace {

// Detach passes the control's single reference to the caller; otherwise the temporary pointer
// would release it here.
HRESULT MakeControl(IUnknown** object) {
    *object = l3d::NewControl().Detach();
    return S_OK;
}

win::StaticClassFactory g_factory(&MakeControl);

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (clsid != l3d::kClsidControl) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

// S_FALSE keeps the library loaded, which the static factory needs while clients may hold pointers
// to it.
extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }
