// The finished PDF goes to the product for what the request asked: review,
// signature, a shared link, or just viewing it.
#include "frame/hand_off.h"

#include <vector>

#include "frame/conversion_workflow.h"
#include "frame/sharing_services.h"
#include "support/message_boxes.h"
#include "support/product_server.h"
#include "support/product_strings.h"
#include "support/progress_dialog.h"
#include "support/registry_helpers.h"
#include "support/scope_guards.h"
#include "support/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr const char16_t* kTrustManagerKey = u"SOFTWARE\\Torvane\\Torvane Lumora\\KX\\TrustManager";

// The dialog is hidden at once and no later progress report reaches it; it
// still goes with the conversion object.
void hide_and_detach_progress(CScribex& s) {
    // Also makes a second call harmless: it returns before the detached pointer could be
    // overwritten with null.
    if (!s.progressDialog) return;
    { CObjGuardImpl0<CProgressDialog*, HRESULT (CProgressDialog::*)()> hide(s.progressDialog, &CProgressDialog::Hide); }
    s.detachedProgressDialog = s.progressDialog;
    s.progressDialog = nullptr;
}

void call_product(CScribex& s, DISPID id, std::initializer_list<_variant_t> args) {
    product_server::Invoke(s.productObject, id, DISPATCH_METHOD, args);
}

// The variant carries the address, not a copy, so target has to outlive the call; callers pass a
// local that does.
_variant_t out_long(LONG* target) {
    _variant_t v;
    v.vt = VT_I4 | VT_BYREF;
    v.plVal = target;
    return v;
}

}  // namespace

bool IsProtectedViewEnforced() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTrustManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD protectedView = 0, enhanced = 1;
    ReadRegistryDword(key, u"iProtectedView", protectedView);
    ReadRegistryDword(key, u"bEnhancedSecurityStandalone", enhanced);
    RegCloseKey(key);
    // Both conditions are needed: 2 with a nonzero second value is true, 1 with the same value is
    // false.
    return protectedView == 2 && enhanced != 0;
}

std::u16string ShareFileNameOf(const std::u16string& presentationName) {
    std::u16string name = presentationName;
    size_t dot = name.find_last_of(u'.');
    size_t sep = name.find_last_of(u"\\/");
    // A dot counts only after the last separator. "deck.v2.pptx" becomes "deck.v2.pdf", while in
    // "a.b\deck" the dot at 1 lies before the separator at 3, so the name just gains ".pdf".
    if (dot != std::u16string::npos && (sep == std::u16string::npos || dot > sep)) name.erase(dot);
    return name + u".pdf";
}

// Tries review, then signing, then sharing, then viewing; the first one asked for ends the call,
// so a request with several flags gets one hand-off. Apart from test steps, the only result other
// than 0 is a cancel noticed just before viewing.
int CScribex::HandOffResult() {
    if (const auto& steps = ProductionStepsInForce(); steps.handOffResult) return steps.handOffResult(*this);

    if (options.reviewRequest) {
        hide_and_detach_progress(*this);
        // With no buffer the function returns the size needed, terminating null included: a path
        // of 20 characters gives 21. A zero from either call ends the hand-off with 0 and the
        // product is not called.
        DWORD length = GetLongPathNameW(outputName, nullptr, 0);
        if (length == 0) return 0;
        std::vector<WCHAR> longPath(length + 1, 0);
        if (GetLongPathNameW(outputName, longPath.data(), length) == 0) return 0;
        _bstr_t path(longPath.data());
        LONG ignored = 0;
        if (!IsShareAllowed()) {
            call_product(*this, product_server::kProductReview, {_variant_t(path), out_long(&ignored)});
        } else {
            LogShareStart(u"SEND_TO_LUMORA");
            call_product(*this, product_server::kProductReviewAlternate,
                         {_variant_t(path), out_long(&ignored), _variant_t(7L, VT_I4)});
        }
        return 0;
    }

    if (options.signRequest) {
        hide_and_detach_progress(*this);
        LONG ignored = 0;
        call_product(*this, product_server::kProductSign, {_variant_t(outputName), out_long(&ignored)});
        return 0;
    }

    if (!options.shareRequest) {
        if (!options.viewResult) return 0;
        // Unlike the other branches, viewing keeps the progress dialog attached, so the user can
        // still cancel here and the product is then not called.
        if (progressDialog && progressDialog->SetStatusTextById(3009, true) == E_ABORT) return kScbxCancelled;
        if (actionTarget.length() == 0) {
            call_product(*this, product_server::kProductView, {_variant_t(outputName), _variant_t(0L, VT_I4)});
            return 0;
        }
        // The box only informs: the view call below is made either way.
        if (IsProtectedViewEnforced()) {
            _bstr_t text, caption;
            try {
                GetLocalizedString(stringsObject, text, 2999);
                GetLocalizedString(stringsObject, caption, 3361);
            } catch (const _com_error&) {
            }
            MessageBoxW(nullptr, text, caption, MB_ICONINFORMATION);
        }
        call_product(*this, product_server::kProductViewAlternate,
                     {_variant_t(outputName), _variant_t(actionTarget), _variant_t(0L, VT_I4)});
        return 0;
    }

    if (!IsShareAllowed()) {
        call_product(*this, product_server::kProductShare, {_variant_t(outputName)});
        return 0;
    }
    hide_and_detach_progress(*this);
    // Replaces a null BSTR with an empty string, so what follows gets a real string pointer.
    if (!outputName.GetBSTR()) outputName = u"";
    // The shared file's name keeps every character of the presentation's.
    std::u16string fileName = u"PDF.pdf";
    try {
        _bstr_t name = presentation ? presentation->GetName() : _bstr_t();
        // An absent presentation or an empty name keeps "PDF.pdf"; without the length test an
        // empty name would give just ".pdf".
        if (name.length()) fileName = ShareFileNameOf(std::u16string(static_cast<const char16_t*>(name)));
    } catch (...) {
        fileName = u"PDF.pdf";
    }
    // The request is shared with the threads and callbacks of the share,
    // which hold it for as long as they use it.
    std::shared_ptr<ShareRequest> request;
    try {
        request = std::make_shared<ShareRequest>(hwnd, productObject, u"Powerpoint", fileName, 7, u"", nullptr);
    } catch (...) {
        // Without a request object no share starts, yet the result stays 0, because the PDF itself
        // is finished.
        return 0;
    }
    // The share's own outcome is not part of this return value.
    StartInstantLinkIfAllowed(request, outputName, options.instantLinkFlag);
    return 0;
}
