// Compiler COM support: _com_ptr_t, the smart interface pointer that
// _COM_SMARTPTR_TYPEDEF(IFoo, uuid_of<IFoo>()) names IFooPtr. Taking a
// pointer of another interface (or a _variant_t) queries for this one; a
// failure other than E_NOINTERFACE raises _com_error, E_NOINTERFACE leaves
// the pointer null. operator-> on a null pointer raises E_POINTER.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "comutil.h"

// Binds an interface type to its IID and wraps the COM pointer in an owner that holds one
// reference and gives it back on destruction. Pointers of the same interface are copied with
// AddRef or moved without it. Other pointer types and variants go through _QueryInterface, which
// asks the source for GetIID() and hands the result to Attach. CreateInstance fills the same
// member from a class id, a ProgID or narrow text. _Release leaves the member's old value in
// place, so code that calls it outside the destructor must overwrite the member straight
// afterwards.
template <class _Interface, const IID* _IID>
class _com_IIID {
public:
    typedef _Interface Interface;
    static _Interface* GetInterfacePtr() noexcept { return nullptr; }
    static _Interface& GetInterface() noexcept { return *GetInterfacePtr(); }
    // The IID comes in as a pointer template argument, so it is part of the type: wrappers for the
    // same interface and the same IID object are one type.
    static const IID& GetIID() noexcept { return *_IID; }
};

template <class _IIID>
class _com_ptr_t {
public:
    typedef _IIID ThisIIID;
    typedef typename _IIID::Interface Interface;

    static const IID& GetIID() noexcept { return ThisIIID::GetIID(); }

    _com_ptr_t() noexcept : m_pInterface(nullptr) {}
    _com_ptr_t(std::nullptr_t) noexcept : m_pInterface(nullptr) {}
    // Only a null constant is accepted, as with the Windows class.
    _com_ptr_t(int null) : m_pInterface(nullptr) {
        if (null != 0) _com_issue_error(E_POINTER);
    }
    _com_ptr_t(const _com_ptr_t& cp) noexcept : m_pInterface(cp.m_pInterface) { _AddRef(); }
    // The reference changes hands without touching the count; the emptied source then has nothing
    // to release.
    _com_ptr_t(_com_ptr_t&& cp) noexcept : m_pInterface(cp.m_pInterface) { cp.m_pInterface = nullptr; }
    // Takes a reference of its own, so the caller still owes the Release for the pointer passed
    // in.
    _com_ptr_t(Interface* pInterface) noexcept : m_pInterface(pInterface) { _AddRef(); }
    // With fAddRef false the caller's reference is taken over, which suits a pointer that was
    // returned already counted.
    _com_ptr_t(Interface* pInterface, bool fAddRef) noexcept : m_pInterface(pInterface) {
        if (fAddRef) _AddRef();
    }
    template <class _OtherIID>
    _com_ptr_t(const _com_ptr_t<_OtherIID>& p) : m_pInterface(nullptr) {
        // The member must be null by now, because the query ends in Attach, which releases
        // whatever the member holds.
        _QueryOrRaise(p.GetInterfacePtr());
    }
    template <class _InterfaceType, class = std::enable_if_t<std::is_base_of_v<IUnknown, _InterfaceType>>>
    _com_ptr_t(_InterfaceType* p) : m_pInterface(nullptr) {
        _QueryOrRaise(p);
    }
    _com_ptr_t(const _variant_t& varSrc) : m_pInterface(nullptr) {
        HRESULT hr = _QueryStdInterfaces(varSrc);
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    }
    explicit _com_ptr_t(const CLSID& clsid, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL)
        : m_pInterface(nullptr) {
        // CreateInstance reports failure by HRESULT; the constructor turns it into an exception,
        // except that E_NOINTERFACE yields a null pointer the caller has to test for.
        HRESULT hr = CreateInstance(clsid, pOuter, dwClsContext);
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    }
    explicit _com_ptr_t(LPCWSTR str, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL)
        : m_pInterface(nullptr) {
        HRESULT hr = CreateInstance(str, pOuter, dwClsContext);
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    }
    explicit _com_ptr_t(LPCSTR str, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL)
        : m_pInterface(nullptr) {
        HRESULT hr = CreateInstance(str, pOuter, dwClsContext);
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    }
    ~_com_ptr_t() noexcept { _Release(); }

    _com_ptr_t& operator=(const _com_ptr_t& cp) noexcept { return operator=(cp.m_pInterface); }
    _com_ptr_t& operator=(_com_ptr_t&& cp) noexcept {
        // operator& is overloaded to empty the pointer and return its slot, so std::addressof is
        // needed to get the object's own address. Moving an object onto itself leaves it
        // unchanged.
        if (this != std::addressof(cp)) {
            _Release();
            m_pInterface = cp.m_pInterface;
            cp.m_pInterface = nullptr;
        }
        return *this;
    }
    _com_ptr_t& operator=(Interface* pInterface) noexcept {
        // Assigning the interface already held changes no count. Otherwise the new one is counted
        // before the old one is released, since that Release may destroy an object that was
        // keeping the new one alive.
        if (m_pInterface != pInterface) {
            Interface* old = m_pInterface;
            m_pInterface = pInterface;
            _AddRef();
            if (old) old->Release();
        }
        return *this;
    }
    template <class _OtherIID>
    _com_ptr_t& operator=(const _com_ptr_t<_OtherIID>& p) {
        _QueryOrRaise(p.GetInterfacePtr());
        return *this;
    }
    template <class _InterfaceType, class = std::enable_if_t<std::is_base_of_v<IUnknown, _InterfaceType>>>
    _com_ptr_t& operator=(_InterfaceType* p) {
        _QueryOrRaise(p);
        return *this;
    }
    _com_ptr_t& operator=(const _variant_t& varSrc) {
        HRESULT hr = _QueryStdInterfaces(varSrc);
        // If the variant cannot be converted to an interface at all, this raises with the previous
        // pointer still held; a null or unsupported interface clears it instead.
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
        return *this;
    }
    _com_ptr_t& operator=(std::nullptr_t) noexcept {
        _Release();
        m_pInterface = nullptr;
        return *this;
    }
    _com_ptr_t& operator=(int null) {
        if (null != 0) _com_issue_error(E_POINTER);
        return operator=(nullptr);
    }

    // Takes over a reference without AddRef: an object handed over with a count of 1 stays at 1,
    // where assignment would make it 2.
    void Attach(Interface* pInterface) noexcept {
        _Release();
        m_pInterface = pInterface;
    }
    void Attach(Interface* pInterface, bool fAddRef) noexcept {
        _Release();
        m_pInterface = pInterface;
        if (fAddRef) _AddRef();
    }
    // The reference passes to the caller, who must release it; the destructor then finds null and
    // does nothing.
    Interface* Detach() noexcept {
        Interface* p = m_pInterface;
        m_pInterface = nullptr;
        return p;
    }

    // The pointer is borrowed: no reference is added, so it must not be used after this object
    // lets go of the interface unless the caller holds its own reference.
    operator Interface*() const noexcept { return m_pInterface; }
    operator Interface&() const {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        return *m_pInterface;
    }
    Interface& operator*() const {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        return *m_pInterface;
    }
    // For an [out] parameter: drops the current interface first.
    Interface** operator&() noexcept {
        // The callee writes straight into the slot and its reference is adopted as it stands, so
        // it must return an already counted pointer or null.
        _Release();
        m_pInterface = nullptr;
        return &m_pInterface;
    }
    Interface* operator->() const {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        return m_pInterface;
    }
    explicit operator bool() const noexcept { return m_pInterface != nullptr; }

    // Equality is COM identity: both sides are asked for IUnknown.
    template <class _OtherIID>
    bool operator==(const _com_ptr_t<_OtherIID>& p) const {
        return _CompareUnknown(p.GetInterfacePtr()) == 0;
    }
    template <class _InterfaceType, class = std::enable_if_t<std::is_base_of_v<IUnknown, _InterfaceType>>>
    bool operator==(_InterfaceType* p) const {
        return _CompareUnknown(p) == 0;
    }
    bool operator==(const _com_ptr_t& p) const { return _CompareUnknown(p.m_pInterface) == 0; }
    bool operator==(std::nullptr_t) const noexcept { return m_pInterface == nullptr; }
    bool operator==(int null) const {
        if (null != 0) _com_issue_error(E_POINTER);
        return m_pInterface == nullptr;
    }
    template <class T>
    bool operator!=(const T& p) const {
        return !(*this == p);
    }
    template <class _OtherIID>
    bool operator<(const _com_ptr_t<_OtherIID>& p) const {
        return _CompareUnknown(p.GetInterfacePtr()) < 0;
    }
    template <class _OtherIID>
    bool operator>(const _com_ptr_t<_OtherIID>& p) const {
        return _CompareUnknown(p.GetInterfacePtr()) > 0;
    }

    // Adds a reference the destructor does not know about: it gives back just one, so the caller
    // must balance this one separately.
    void AddRef() {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        m_pInterface->AddRef();
    }
    void Release() {
        if (!m_pInterface) _com_issue_error(E_POINTER);
        m_pInterface->Release();
        // Cleared so that the destructor does not release the same reference a second time.
        m_pInterface = nullptr;
    }
    Interface* GetInterfacePtr() const noexcept { return m_pInterface; }
    // Writing through this reference changes no counts; the old interface is not released and the
    // new one is not counted.
    Interface*& GetInterfacePtr() noexcept { return m_pInterface; }

    HRESULT CreateInstance(const CLSID& rclsid, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept {
        // The old interface goes before creation is tried, so a failed call does not bring it
        // back.
        _Release();
        m_pInterface = nullptr;
        // COM lets an aggregated object be created only through IUnknown, so the wanted interface
        // is queried in a second step and the temporary reference is dropped whether or not that
        // succeeds.
        if (pOuter) {
            IUnknown* unknown = nullptr;
            HRESULT hr = CoCreateInstance(rclsid, pOuter, dwClsContext, IID_IUnknown,
                                          reinterpret_cast<void**>(&unknown));
            if (FAILED(hr)) return hr;
            hr = unknown->QueryInterface(GetIID(), reinterpret_cast<void**>(&m_pInterface));
            unknown->Release();
            return hr;
        }
        return CoCreateInstance(rclsid, nullptr, dwClsContext, GetIID(), reinterpret_cast<void**>(&m_pInterface));
    }
    // A text starting with '{' is a CLSID, anything else a ProgID.
    HRESULT CreateInstance(LPCWSTR clsidString, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept {
        if (!clsidString) return E_INVALIDARG;
        CLSID clsid;
        HRESULT hr = clsidString[0] == u'{' ? CLSIDFromString(clsidString, &clsid)
                                            : CLSIDFromProgID(clsidString, &clsid);
        // A null or unresolvable text returns before the CLSID overload runs, so the interface
        // held so far is kept.
        if (FAILED(hr)) return hr;
        return CreateInstance(clsid, pOuter, dwClsContext);
    }
    HRESULT CreateInstance(LPCSTR clsidStringA, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept {
        if (!clsidStringA) return E_INVALIDARG;
        BSTR wide = nullptr;
        try {
            wide = _com_util::ConvertStringToBSTR(clsidStringA);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        HRESULT hr = CreateInstance(static_cast<LPCWSTR>(wide), pOuter, dwClsContext);
        SysFreeString(wide);
        return hr;
    }

    template <class _InterfaceType>
    HRESULT QueryInterface(const IID& iid, _InterfaceType*& p) noexcept {
        if (!m_pInterface) return E_POINTER;
        // The type of p is not checked against iid; the caller must pass a matching pair and
        // release the result.
        return m_pInterface->QueryInterface(iid, reinterpret_cast<void**>(&p));
    }
    template <class _InterfaceType>
    HRESULT QueryInterface(const IID& iid, _InterfaceType** p) noexcept {
        return QueryInterface(iid, *p);
    }

private:
    Interface* m_pInterface;

    void _AddRef() noexcept {
        if (m_pInterface) m_pInterface->AddRef();
    }
    void _Release() noexcept {
        if (m_pInterface) m_pInterface->Release();
    }
    template <class _InterfaceType>
    HRESULT _QueryInterface(_InterfaceType* p) noexcept {
        if (!p) {
            Attach(nullptr);
            return E_NOINTERFACE;
        }
        Interface* found = nullptr;
        HRESULT hr = p->QueryInterface(GetIID(), reinterpret_cast<void**>(&found));
        // The query comes before Attach because p may be kept alive only by the interface held
        // here. The found pointer is already counted, so it is adopted without AddRef.
        Attach(SUCCEEDED(hr) ? found : nullptr);
        return hr;
    }
    template <class _InterfaceType>
    void _QueryOrRaise(_InterfaceType* p) {
        HRESULT hr = _QueryInterface(p);
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    }
    HRESULT _QueryStdInterfaces(const _variant_t& varSrc) {
        // A variant that directly holds an interface lends it for the query; other types are first
        // converted into a temporary VT_UNKNOWN.
        if (V_VT(&varSrc) == VT_DISPATCH) return _QueryInterface(V_DISPATCH(&varSrc));
        if (V_VT(&varSrc) == VT_UNKNOWN) return _QueryInterface(V_UNKNOWN(&varSrc));
        VARIANT converted;
        VariantInit(&converted);
        HRESULT hr = VariantChangeType(&converted, &varSrc, 0, VT_UNKNOWN);
        if (SUCCEEDED(hr)) hr = _QueryInterface(V_UNKNOWN(&converted));
        // Drops the temporary's own reference; the interface found by the query has a separate
        // one.
        VariantClear(&converted);
        return hr;
    }
    template <class _InterfaceType>
    int _CompareUnknown(_InterfaceType* p) const {
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        if (m_pInterface) {
            HRESULT hr = m_pInterface->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
            if (FAILED(hr)) _com_issue_error(hr);
            // Only the address is needed for the comparison, and the object stays alive through
            // m_pInterface, so the reference can go back at once.
            a->Release();
        }
        if (p) {
            HRESULT hr = p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
            if (FAILED(hr)) _com_issue_error(hr);
            b->Release();
        }
        // Two null pointers compare equal. The order follows the IUnknown addresses, so it is of
        // use for sorting within a run but says nothing about the objects.
        return a == b ? 0 : (a < b ? -1 : 1);
    }
};
