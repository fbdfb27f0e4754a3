// _com_error and the functions that raise it.
#include <cstdio>

#include "comdef.h"

namespace {

struct Message {
    HRESULT hr;
    const char16_t* text;
};

// The system's texts for the HRESULTs this platform produces.
constexpr Message kMessages[] = {
    {E_UNEXPECTED, u"Catastrophic failure"},
    {E_NOTIMPL, u"Not implemented"},
    {E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, u"The parameter is incorrect."},
    {E_NOINTERFACE, u"No such interface supported"},
    {E_POINTER, u"Invalid pointer"},
    {E_HANDLE, u"The handle is invalid."},
    {E_ABORT, u"Operation aborted"},
    {E_FAIL, u"Unspecified error"},
    {E_ACCESSDENIED, u"Access is denied."},
    {E_PENDING, u"The data necessary to complete this operation is not yet available."},
    {CO_E_NOTINITIALIZED, u"CoInitialize has not been called."},
    {CO_E_ALREADYINITIALIZED, u"CoInitialize has already been called."},
    {CO_E_CLASSSTRING, u"Invalid class string"},
    {CO_E_DLLNOTFOUND, u"DLL for class not found"},
    {CO_E_ERRORINDLL, u"Error in the DLL"},
    {CO_E_APPNOTFOUND, u"Application not found"},
    {REGDB_E_CLASSNOTREG, u"Class not registered"},
    {REGDB_E_READREGDB, u"Could not read key from registry"},
    {CLASS_E_NOAGGREGATION, u"Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, u"ClassFactory cannot supply requested class"},
    {RPC_E_CHANGED_MODE, u"Cannot change thread mode after it is set."},
    {RPC_E_DISCONNECTED, u"The object invoked has disconnected from its clients."},
    {DISP_E_UNKNOWNINTERFACE, u"Unknown interface."},
    {DISP_E_MEMBERNOTFOUND, u"Member not found."},
    {DISP_E_PARAMNOTFOUND, u"Parameter not found."},
    {DISP_E_TYPEMISMATCH, u"Type mismatch."},
    {DISP_E_UNKNOWNNAME, u"Unknown name."},
    {DISP_E_NONAMEDARGS, u"No named arguments."},
    {DISP_E_BADVARTYPE, u"Bad variable type."},
    {DISP_E_EXCEPTION, u"Exception occurred."},
    {DISP_E_OVERFLOW, u"Out of present range."},
    {DISP_E_BADINDEX, u"Invalid index."},
    {DISP_E_UNKNOWNLCID, u"Unknown language."},
    {DISP_E_ARRAYISLOCKED, u"Memory is locked."},
    {DISP_E_BADPARAMCOUNT, u"Invalid number of parameters."},
    {DISP_E_PARAMNOTOPTIONAL, u"Parameter not optional."},
    {DISP_E_BADCALLEE, u"Invalid callee."},
    {DISP_E_NOTACOLLECTION, u"Does not support a collection."},
    {DISP_E_DIVBYZERO, u"Division by zero."},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified."},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), u"The system cannot find the path specified."},
    {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), u"The specified module could not be found."},
    {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), u"The specified procedure could not be found."},
    {HRESULT_FROM_WIN32(ERROR_BAD_FORMAT), u"An attempt was made to load a program with an incorrect format."},
    {HRESULT_FROM_WIN32(ERROR_CANCELLED), u"The operation was canceled by the user."},
};

std::u16string ascii(const char* s) {
    std::u16string out;
    while (*s) out.push_back(char16_t(*s++));
    return out;
}

_bstr_t read_text(IErrorInfo* info, HRESULT (STDMETHODCALLTYPE IErrorInfo::*getter)(BSTR*)) {
    if (!info) return _bstr_t();
    BSTR text = nullptr;
    if (FAILED((info->*getter)(&text))) return _bstr_t();
    return _bstr_t(text, false);
}

}  // namespace

_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, bool fAddRef) noexcept : m_hresult(hr), m_perrinfo(perrinfo) {
    if (m_perrinfo && fAddRef) m_perrinfo->AddRef();
}

_com_error::_com_error(const _com_error& that) noexcept : m_hresult(that.m_hresult), m_perrinfo(that.m_perrinfo) {
    if (m_perrinfo) m_perrinfo->AddRef();
}

_com_error::~_com_error() noexcept {
    if (m_perrinfo) m_perrinfo->Release();
}

_com_error& _com_error::operator=(const _com_error& that) noexcept {
    if (this != &that) {
        if (that.m_perrinfo) that.m_perrinfo->AddRef();
        if (m_perrinfo) m_perrinfo->Release();
        m_hresult = that.m_hresult;
        m_perrinfo = that.m_perrinfo;
        m_message.clear();
    }
    return *this;
}

IErrorInfo* _com_error::ErrorInfo() const noexcept {
    if (m_perrinfo) m_perrinfo->AddRef();
    return m_perrinfo;
}

_bstr_t _com_error::Description() const { return read_text(m_perrinfo, &IErrorInfo::GetDescription); }
_bstr_t _com_error::HelpFile() const { return read_text(m_perrinfo, &IErrorInfo::GetHelpFile); }
_bstr_t _com_error::Source() const { return read_text(m_perrinfo, &IErrorInfo::GetSource); }

DWORD _com_error::HelpContext() const noexcept {
    DWORD context = 0;
    if (m_perrinfo) m_perrinfo->GetHelpContext(&context);
    return context;
}

::GUID _com_error::GUID() const noexcept {
    ::GUID g = GUID_NULL;
    if (m_perrinfo) m_perrinfo->GetGUID(&g);
    return g;
}

const TCHAR* _com_error::ErrorMessage() const noexcept {
    if (m_message.empty()) {
        try {
            for (const Message& m : kMessages) {
                if (m.hr == m_hresult) {
                    m_message = m.text;
                    break;
                }
            }
            if (m_message.empty()) {
                char text[64];
                WORD wcode = WCode();
                if (wcode != 0)
                    std::snprintf(text, sizeof text, "IDispatch error #%u", unsigned(wcode));
                else
                    std::snprintf(text, sizeof text, "Unknown error 0x%0lX",
                                  static_cast<unsigned long>(uint32_t(m_hresult)));
                m_message = ascii(text);
            }
        } catch (...) {
            return u"";
        }
    }
    return m_message.c_str();
}

void STDAPICALLTYPE _com_issue_error(HRESULT hr) { throw _com_error(hr); }

// The error object is taken only when the object says this interface sets
// one, as the compiler-generated wrappers do.
void STDAPICALLTYPE _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid) {
    IErrorInfo* info = nullptr;
    if (punk) {
        ISupportErrorInfo* support = nullptr;
        if (SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) {
            if (support->InterfaceSupportsErrorInfo(riid) == S_OK && GetErrorInfo(0, &info) != S_OK) info = nullptr;
            support->Release();
        }
    }
    throw _com_error(hr, info);
}
