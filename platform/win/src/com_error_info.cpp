// Error objects: one per thread, handed from a failing server to the caller
// through SetErrorInfo / GetErrorInfo; reading it clears it.
#include <atomic>
#include <new>
#include <string>

#include "oleauto.h"

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    STDMETHODIMP GetGUID(GUID* pGUID) override {
        if (!pGUID) return E_INVALIDARG;
        *pGUID = guid_;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* out) override { return give(source_, out); }
    STDMETHODIMP GetDescription(BSTR* out) override { return give(description_, out); }
    STDMETHODIMP GetHelpFile(BSTR* out) override { return give(help_file_, out); }
    STDMETHODIMP GetHelpContext(DWORD* out) override {
        if (!out) return E_INVALIDARG;
        *out = help_context_;
        return S_OK;
    }

    STDMETHODIMP SetGUID(REFGUID rguid) override {
        guid_ = rguid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR s) override { return take(source_, s); }
    STDMETHODIMP SetDescription(LPOLESTR s) override { return take(description_, s); }
    STDMETHODIMP SetHelpFile(LPOLESTR s) override { return take(help_file_, s); }
    STDMETHODIMP SetHelpContext(DWORD c) override {
        help_context_ = c;
        return S_OK;
    }

private:
    std::atomic<ULONG> refs_{1};
    GUID guid_ = GUID_NULL;
    std::u16string source_, description_, help_file_;
    DWORD help_context_ = 0;

    static HRESULT give(const std::u16string& text, BSTR* out) {
        if (!out) return E_INVALIDARG;
        *out = text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()));
        return (!text.empty() && !*out) ? E_OUTOFMEMORY : S_OK;
    }
    static HRESULT take(std::u16string& field, LPOLESTR s) {
        field = s ? s : u"";
        return S_OK;
    }
};

// Releases what a thread leaves behind when it ends.
struct ThreadError {
    IErrorInfo* info = nullptr;
    ~ThreadError() {
        if (info) info->Release();
    }
};

thread_local ThreadError t_error;

}  // namespace

extern "C" {

HRESULT WINAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0) return E_INVALIDARG;
    if (perrinfo) perrinfo->AddRef();
    IErrorInfo* old = t_error.info;
    t_error.info = perrinfo;
    if (old) old->Release();
    return S_OK;
}

HRESULT WINAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (dwReserved != 0 || !pperrinfo) return E_INVALIDARG;
    *pperrinfo = t_error.info;
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = new (std::nothrow) ErrorObject;
    return *pperrinfo ? S_OK : E_OUTOFMEMORY;
}

}  // extern "C"
