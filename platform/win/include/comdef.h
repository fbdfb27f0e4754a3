// Compiler COM support: _com_error, _COM_SMARTPTR_TYPEDEF and the smart
// pointer types of the standard interfaces.
#pragma once

#include <string>

#include "comip.h"
#include "ocidl.h"

// _com_error is not a std::exception, as on Windows: callers catch it by name.
class _com_error {
public:
    // Takes over perrinfo's reference unless fAddRef asks for one of its own.
    _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) noexcept;
    _com_error(const _com_error& that) noexcept;
    virtual ~_com_error() noexcept;
    _com_error& operator=(const _com_error& that) noexcept;

    HRESULT Error() const noexcept { return m_hresult; }
    WORD WCode() const noexcept { return HRESULTToWCode(m_hresult); }
    // A new reference, or null.
    IErrorInfo* ErrorInfo() const noexcept;

    // From the error object; empty without one.
    _bstr_t Description() const;
    DWORD HelpContext() const noexcept;
    _bstr_t HelpFile() const;
    _bstr_t Source() const;
    ::GUID GUID() const noexcept;

    // The system's message for the HRESULT ("Unknown error 0x80041234" when
    // there is none); lives as long as this object.
    const TCHAR* ErrorMessage() const noexcept;

    static HRESULT WCodeToHRESULT(WORD wCode) noexcept { return wCode >= 0xFE00 ? 0x80040200 : 0x80040200 + wCode; }
    static WORD HRESULTToWCode(HRESULT hr) noexcept {
        return (hr >= static_cast<HRESULT>(0x80040200) && hr <= static_cast<HRESULT>(0x8004FFFF))
                   ? WORD(hr - static_cast<HRESULT>(0x80040200))
                   : 0;
    }

private:
    HRESULT m_hresult;
    IErrorInfo* m_perrinfo;
    mutable std::u16string m_message;
};

#define _COM_SMARTPTR_TYPEDEF(Interface, IID) typedef _com_ptr_t<_com_IIID<Interface, &(IID)>> Interface##Ptr

_COM_SMARTPTR_TYPEDEF(IUnknown, uuid_of<IUnknown>());
_COM_SMARTPTR_TYPEDEF(IDispatch, uuid_of<IDispatch>());
_COM_SMARTPTR_TYPEDEF(IClassFactory, uuid_of<IClassFactory>());
_COM_SMARTPTR_TYPEDEF(IErrorInfo, uuid_of<IErrorInfo>());
_COM_SMARTPTR_TYPEDEF(ICreateErrorInfo, uuid_of<ICreateErrorInfo>());
_COM_SMARTPTR_TYPEDEF(ISupportErrorInfo, uuid_of<ISupportErrorInfo>());
_COM_SMARTPTR_TYPEDEF(IEnumVARIANT, uuid_of<IEnumVARIANT>());
_COM_SMARTPTR_TYPEDEF(IRecordInfo, uuid_of<IRecordInfo>());
_COM_SMARTPTR_TYPEDEF(ITypeInfo, uuid_of<ITypeInfo>());
_COM_SMARTPTR_TYPEDEF(IPicture, uuid_of<IPicture>());
_COM_SMARTPTR_TYPEDEF(IPictureDisp, uuid_of<IPictureDisp>());
