// The product's status dialog for one conversion. Every status text and
// advance also goes to the Office host module's UpdateProgress, which draws
// the progress and tells whether the user cancelled; a cancel comes back as
// E_ABORT, which every pass turns into -2. Without the host module, or
// without its export, progress reporting does nothing and cancels nothing.
#pragma once

#include <comdef.h>

class CProgressDialog {
public:
    // Creates the status dialog (a failure leaves it null) and keeps a
    // reference of the strings object; the by-value reference passed in is
    // the caller's, released here.
    explicit CProgressDialog(IDispatch* strings);
    ~CProgressDialog();
    CProgressDialog(const CProgressDialog&) = delete;
    CProgressDialog& operator=(const CProgressDialog&) = delete;

    // E_FAIL when already shown.
    HRESULT Show(int visible);
    HRESULT Hide();
    void SetMode(bool progress);
    HRESULT SetStatusText(_bstr_t text, bool remember);
    // E_INVALIDARG for an id without text.
    HRESULT SetStatusTextById(int id, bool remember);
    // A negative percent is one default step.
    HRESULT Advance(float percent);

    void SetStep(float step) { step_ = step; }
    float GetStep() const { return step_; }
    IDispatch* GetDialog() const { return dialog_; }
    _bstr_t GetLastStatusText() const { return lastText_; }
    bool IsShown() const { return shown_ != 0; }

    // For tests: a dialog object of their own in place of the product's.
    void SetDialogForTesting(IDispatch* dialog);

private:
    IDispatch* dialog_ = nullptr;
    int shown_ = 0;
    int visible_ = 0;
    IDispatch* strings_ = nullptr;
    float step_ = 0.0f;
    _bstr_t lastText_;
};

// Non-zero when the user cancelled: the dialog's own cancel state first,
// then the host module's answer.
int ReportProgress(int kind, float percent, const WCHAR* text, IDispatch* dialog, int visible);

// Forgets the host module found before, so a test can start as a fresh
// process does.
void ResetProgressHostForTesting();
