#include "support/scribex.h"

#include "support/analytics_reporter.h"
#include "support/progress_dialog.h"

using namespace SCRIBEXAPILib;

CScribex* gScribex = nullptr;
ConversionOptions* gScribexOptions = nullptr;

namespace {

template <class I>
void release(I*& p) {
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

CScribex::CScribex() { actionTarget = u""; }

CScribex::~CScribex() {
    try {
        if (ownedPresentationDoc && destroyPresentationDoc) destroyPresentationDoc(ownedPresentationDoc);
        ownedPresentationDoc = nullptr;
        presentationDoc = nullptr;
        // The document goes before its file: an open PDF may hold the file.
        if (pdDoc && closePdDoc) closePdDoc(pdDoc);
        pdDoc = nullptr;
        if (options.tempPdfName.length() != 0) DeleteFileW(options.tempPdfName);
        if (progressDialog) {
            progressDialog->Hide();
            delete progressDialog;
            progressDialog = nullptr;
        }
        delete detachedProgressDialog;
        detachedProgressDialog = nullptr;
        if (spaceFont && releaseSpaceFont) releaseSpaceFont(spaceFont);
        spaceFont = nullptr;
        delete analyticsReporter;
        analyticsReporter = nullptr;
    } catch (...) {
    }
    release(settingsObject);
    release(productObject);
    release(stringsObject);
    release(jobOptionsObject);
    release(applicationInfo);
    release(markerReference);
    release(endMarkerShape);
    release(beginMarkerShape);
    release(currentShapes);
    release(commandBarControl);
    release(helperSlide);
    release(presentation);
    release(application);
}

IDispatch* StatusDialogOf(const CProgressDialog* dialog) { return dialog ? dialog->GetDialog() : nullptr; }

MessageBoxOwner CScribex::MessageOwner() const {
    MessageBoxOwner owner;
    owner.silentRequest = silentRequest != 0;
    owner.noPrompt = noPromptCopy != 0;
    owner.strings = stringsObject;
    owner.product = productObject;
    owner.hwnd = hwnd;
    return owner;
}

void ShowCopyFailedMessage(CScribex& scribex, int rc) {
    if (scribex.errorShown || rc != kScbxErrorCopyFailed) return;
    ShowMessageBoxById(3105, 3003, MB_OK, IDOK, scribex.MessageOwner());
}

void ShowConversionFailedMessage(CScribex& scribex) {
    if (scribex.errorShown) return;
    ShowMessageBoxById(253, 3003, MB_OK, IDOK, scribex.MessageOwner());
}

void ShowFinalMessage(CScribex& scribex, int rc) {
    if (rc >= 0 || rc == kScbxCancelled || rc == kScbxErrorProductObjects) return;
    if (rc == kScbxErrorCopyFailed)
        ShowCopyFailedMessage(scribex, rc);
    else
        ShowConversionFailedMessage(scribex);
}
