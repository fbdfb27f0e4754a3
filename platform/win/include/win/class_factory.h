// The class factory of an in-process server: one static object per class,
// handed out by the server's DllGetClassObject and never freed, which makes
// each new object through a function of the server's.
#pragma once

#include <atomic>
#include <new>

#include "objbase.h"

namespace win {

class StaticClassFactory final : public IClassFactory {
public:
    // Makes a new object with one reference for the caller, or answers why not.
    using Make = HRESULT (*)(IUnknown** object);

    // With locks, LockServer counts there (the server's DllCanUnloadNow reads it).
    explicit StaticClassFactory(Make make, std::atomic<long>* locks = nullptr) : make_(make), locks_(locks) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is static: counting it would only hide leaks.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown* object = nullptr;
        HRESULT hr = E_OUTOFMEMORY;
        try {
            hr = make_(&object);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        if (FAILED(hr)) return hr;
        if (!object) return E_OUTOFMEMORY;
        hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (locks_) *locks_ += lock ? 1 : -1;
        return S_OK;
    }

private:
    Make make_;
    std::atomic<long>* locks_;
};

// A Make for a class whose objects are made with new and start with one reference.
template <class T>
HRESULT MakeNew(IUnknown** object) {
    T* made = new (std::nothrow) T;
    if (!made) return E_OUTOFMEMORY;
    *object = static_cast<IUnknown*>(static_cast<IDispatch*>(made));
    return S_OK;
}

}  // namespace win
