// IUnknown and IClassFactory, with the method-declaration macros of the
// Windows headers. Interfaces are plain structs of pure virtual functions so
// that their vtables lay out QueryInterface, AddRef and Release first, in
// declaration order, as COM requires.
#pragma once

#include "win/base.h"
#include "win/errors.h"

#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODV(method) virtual HRESULT STDMETHODVCALLTYPE method
#define STDMETHODV_(type, method) virtual type STDMETHODVCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDMETHODIMPV HRESULT STDMETHODVCALLTYPE
#define STDMETHODIMPV_(type) type STDMETHODVCALLTYPE
#define STDMETHODVCALLTYPE
#define STDAPI extern "C" HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE
#define STDAPIV extern "C" HRESULT
#define STDAPIV_(type) extern "C" type
#define PURE = 0
#define THIS_
#define THIS void
#define DECLARE_INTERFACE(iface) interface iface
#define DECLARE_INTERFACE_(iface, baseiface) interface iface : public baseiface
#define DECLARE_INTERFACE_IID_(iface, baseiface, iid) interface iface : public baseiface
#define MIDL_INTERFACE(x) struct
#define DECLSPEC_UUID(x)
#define DECLSPEC_NOVTABLE
#define BEGIN_INTERFACE
#define END_INTERFACE

interface IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

    // The typed form of QueryInterface the Windows headers offer.
    template <class Q>
    HRESULT QueryInterface(Q** pp) {
        return QueryInterface(uuid_of<Q>(), reinterpret_cast<void**>(pp));
    }
};
typedef IUnknown* LPUNKNOWN;
WIN_DECLARE_UUID(IUnknown, "00000000-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IUnknown = uuid_of<IUnknown>();

interface IClassFactory : public IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
    STDMETHOD(LockServer)(BOOL fLock) PURE;
};
typedef IClassFactory* LPCLASSFACTORY;
WIN_DECLARE_UUID(IClassFactory, "00000001-0000-0000-C000-000000000046");
inline constexpr const IID& IID_IClassFactory = uuid_of<IClassFactory>();

// The entry points an in-process server library exports.
typedef HRESULT(STDAPICALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDAPICALLTYPE* LPFNCANUNLOADNOW)();

#define IID_PPV_ARGS(pp) uuid_of(**(pp)), reinterpret_cast<void**>(pp)
