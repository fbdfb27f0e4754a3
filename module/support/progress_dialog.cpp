#include "support/progress_dialog.h"

#include <mutex>

#include "product/office_addin.h"
#include "support/product_server.h"
#include "support/product_strings.h"
#include "support/registry_helpers.h"

namespace {

constexpr const char16_t* kHostModule = u"ScbxOfficeAddin.dll";
constexpr const char16_t* kHostFromSmelter = u"\\..\\Scribex\\Office\\x64\\ScbxOfficeAddin.dll";

// The host's export, found once and kept for the process. Not finding it
// is not remembered: the host may load later.
struct ProgressHost {
    std::mutex mutex;
    UpdateProgressProc update = nullptr;
};

ProgressHost& host() {
    static ProgressHost found;
    return found;
}

UpdateProgressProc find_update_progress() {
    ProgressHost& h = host();
    std::lock_guard lock(h.mutex);
    if (h.update) return h.update;
    HMODULE module = GetModuleHandleW(kHostModule);
    if (!module) {
        _bstr_t smelter;
        GetSmelterInstallDir(smelter);
        // An unknown install folder would make a root-relative path.
        if (smelter.length() == 0) return nullptr;
        _bstr_t path = smelter + _bstr_t(kHostFromSmelter);
        module = LoadLibraryW(path);
    }
    if (!module) return nullptr;
    h.update = reinterpret_cast<UpdateProgressProc>(GetProcAddress(module, "UpdateProgress"));
    return h.update;
}

}  // namespace

int ReportProgress(int kind, float percent, const WCHAR* text, IDispatch* dialog, int visible) {
    if (dialog) {
        _variant_t cancelled = product_server::Invoke(dialog, product_server::kStatusCancelled, DISPATCH_PROPERTYGET);
        if (cancelled.vt != VT_BOOL) cancelled.ChangeType(VT_BOOL);
        if (cancelled.boolVal != VARIANT_FALSE) return 1;
    }
    UpdateProgressProc update = find_update_progress();
    if (!update) return 0;
    if (dialog) dialog->AddRef();  // the export releases it
    return update(kind, percent, text, dialog, !visible);
}

void ResetProgressHostForTesting() {
    ProgressHost& h = host();
    std::lock_guard lock(h.mutex);
    h.update = nullptr;
}

CProgressDialog::CProgressDialog(IDispatch* strings) {
    IDispatch* dialog = nullptr;
    if (SUCCEEDED(product_server::CreateProductObject(product_server::kStatusDialogProgId,
                                                      product_server::kIidStatusDialog, &dialog)))
        dialog_ = dialog;
    strings_ = strings;
}

CProgressDialog::~CProgressDialog() {
    if (dialog_) dialog_->Release();
    if (strings_) strings_->Release();
}

void CProgressDialog::SetDialogForTesting(IDispatch* dialog) {
    if (dialog) dialog->AddRef();
    if (dialog_) dialog_->Release();
    dialog_ = dialog;
}

HRESULT CProgressDialog::Show(int visible) {
    if (shown_) return E_FAIL;
    visible_ = visible;
    product_server::Invoke(dialog_, product_server::kStatusShow, DISPATCH_METHOD,
                           {_variant_t(u"p"), _variant_t(0L), _variant_t(visible ? 0L : 64L)});
    shown_ = 1;
    return S_OK;
}

HRESULT CProgressDialog::Hide() {
    if (!shown_) return S_OK;
    product_server::Invoke(dialog_, product_server::kStatusHide, DISPATCH_METHOD);
    shown_ = 0;
    return S_OK;
}

void CProgressDialog::SetMode(bool progress) {
    product_server::Invoke(dialog_, progress ? product_server::kStatusProgressMode : product_server::kStatusWaitMode,
                           DISPATCH_METHOD);
}

HRESULT CProgressDialog::SetStatusText(_bstr_t text, bool remember) {
    if (visible_) {
        product_server::Invoke(dialog_, product_server::kStatusText, DISPATCH_METHOD, {_variant_t(text)});
        if (remember) lastText_ = text;
    }
    const WCHAR* chars = text;
    return ReportProgress(1, 0.0f, chars ? chars : u"", dialog_, visible_) ? E_ABORT : S_OK;
}

HRESULT CProgressDialog::SetStatusTextById(int id, bool remember) {
    if (!strings_) _com_issue_error(E_POINTER);
    _bstr_t text;
    GetLocalizedString(strings_, text, id);
    if (text.length() == 0) return E_INVALIDARG;
    return SetStatusText(text, remember);
}

HRESULT CProgressDialog::Advance(float percent) {
    if (percent < 0.0f) percent = step_;
    return ReportProgress(1, percent, u"", dialog_, visible_) ? E_ABORT : S_OK;
}
