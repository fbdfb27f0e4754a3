/*
 * Guards the user's PowerPoint state around a conversion. SaveDocState reads each print setting,
 * marks it in docStateSaved and only then changes it; RestoreDocState puts back the marked ones
 * and clears their marks. SaveDocState also notes whether the presentation was unchanged, and
 * ReopenPresentation relies on that note before it closes the file without saving, so the save has
 * to run first.
 */
#include "frame/document_state.h"

#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"
#include "support/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr DISPID kStatusReopened = 17;
constexpr DISPID kStatusReopening = 18;

IDispatch* status_dialog(const CScribex& scribex);

}  // namespace

HRESULT ExecuteUndo(PowerPoint::_Application* application) {
    // CommandBars and ExecuteMso are reached by name through IDispatch, and a result that is not a
    // live object ends the call before ExecuteMso is tried.
    if (!application) return E_POINTER;
    _variant_t bars;
    if (FAILED(GetPropertyByName(application, u"CommandBars", &bars, {})) || bars.vt != VT_DISPATCH || !bars.pdispVal)
        return E_FAIL;
    _variant_t ignored;
    return InvokeMethodByName(bars.pdispVal, u"ExecuteMso", &ignored, {_variant_t(u"Undo")});
}

ScribexRetVals CScribex::SaveDocState() {
    // Starts from an empty mask, so marks from an earlier save cannot lead a restore to put back
    // old values.
    docStateSaved = 0;
    try {
        if (!presentation) _com_issue_error(E_POINTER);
        PowerPoint::PrintOptionsPtr print = presentation->GetPrintOptions();
        if (!print) _com_issue_error(E_POINTER);
        // The printer first: whatever a later step selects, this puts it back.
        savedActivePrinter = print->GetActivePrinter();
        docStateSaved |= kSavedActivePrinter;
        if (pptMajorVersion > 9) {
            _variant_t comments;
            HRESULT hr = GetPropertyByName(print, u"PrintComments", &comments, {});
            if (FAILED(hr)) _com_issue_error(hr);
            // The late-bound value may arrive as an integer; an Office true of -1 becomes
            // VARIANT_TRUE, which is what the restore compares with 0.
            comments.ChangeType(VT_BOOL);
            savedPrintComments = comments.boolVal;
            // The mark is set before the put below: if that put fails, the restore still knows
            // there is an original value to write.
            docStateSaved |= kSavedPrintComments;
            _variant_t off(false);
            hr = PutPropertyByName(print, u"PrintComments", &off, {});
            if (FAILED(hr)) _com_issue_error(hr);
        }
        savedPrintColorType = print->GetPrintColorType();
        docStateSaved |= kSavedPrintColorType;
        print->PutPrintColorType(PowerPoint::ppPrintColor);
        if (!options.keepPrintOutputType) {
            savedOutputType = print->GetOutputType();
            docStateSaved |= kSavedOutputType;
            print->PutOutputType(PowerPoint::ppPrintOutputSlides);
        }
        fullSlideLineDone = print->GetFrameSlides();
        presentationSavedBefore = presentation->GetSaved() != 0 ? 1 : 0;
    } catch (...) {
        ShowMessageBoxById(210, 3003, MB_ICONHAND, 1, MessageOwner());
        errorShown = 1;
        return kScbxErrorFailed;
    }
    // The view type is only a convenience: with no window, or on an error, 9 stands in and the
    // save still succeeds.
    savedViewType = 9;
    try {
        if (application) {
            PowerPoint::DocumentWindowPtr window = application->GetActiveWindow();
            if (window) savedViewType = window->GetViewType();
        }
    } catch (...) {
        savedViewType = 9;
    }
    return kScbxNoError;
}

// Every saved setting is put back on its own, so one refused put never
// leaves the others at the conversion's values. A read-only presentation
// gets its settings back too: they are PowerPoint's, not the file's.
ScribexRetVals CScribex::RestoreDocState() {
    unsigned saved = docStateSaved;
    if (!saved || !presentation) return kScbxNoError;
    PowerPoint::PrintOptionsPtr print;
    try {
        print = presentation->GetPrintOptions();
    } catch (...) {
        return kScbxErrorFailed;
    }
    if (!print) return kScbxErrorFailed;
    bool failed = false;
    // Tests the copy in saved but clears the bit in docStateSaved only after put returns. With
    // bits 1 and 2 saved and the put for 2 refused, docStateSaved ends as 2, so another call
    // retries just that one.
    auto attempt = [&](unsigned bit, auto&& put) {
        if (!(saved & bit)) return;
        try {
            put();
            docStateSaved &= ~bit;
        } catch (...) {
            failed = true;
        }
    };
    attempt(kSavedPrintComments, [&] {
        _variant_t value(savedPrintComments != 0);
        HRESULT hr = PutPropertyByName(print, u"PrintComments", &value, {});
        if (FAILED(hr)) _com_issue_error(hr);
    });
    attempt(kSavedPrintColorType,
            [&] { print->PutPrintColorType(static_cast<PowerPoint::PpPrintColorType>(savedPrintColorType)); });
    attempt(kSavedOutputType,
            [&] { print->PutOutputType(static_cast<PowerPoint::PpPrintOutputType>(savedOutputType)); });
    attempt(kSavedActivePrinter, [&] {
        if (savedActivePrinter.length() == 0) return;
        _bstr_t now = print->GetActivePrinter();
        if (now != savedActivePrinter) print->PutActivePrinter(savedActivePrinter);
    });
    return failed ? kScbxErrorFailed : kScbxNoError;
}

// Returns 0 once the presentation is open again, and 1 when it was left open or, for a silent
// request, closed and not reopened. The kScbxError values mean its details could not be read or
// the user gave up on reopening.
int CScribex::ReopenPresentation() {
    if (!presentation) return kScbxErrorFailed;
    _bstr_t full_name;
    long read_only = 0;
    try {
        // Name and read-only state are read before Close, because the object cannot supply them
        // afterwards.
        full_name = presentation->GetFullName();
        read_only = presentation->GetReadOnly();
    } catch (...) {
        return kScbxErrorFailed;
    }
    // Closing discards every change since the last save: only a presentation
    // that held none of the user's before the conversion may go.
    if (!presentationSavedBefore) return 1;
    try {
        // Marked as saved so that Close does not ask about the conversion's changes.
        presentation->PutSaved(Office::msoTrue);
        presentation->Close();
    } catch (...) {
        return 1;
    }
    // The member is a raw pointer that owns a reference, so it is released by hand here and takes
    // over a new one through Detach below.
    presentation->Release();
    presentation = nullptr;
    if (silentRequest) return 1;
    for (;;) {
        try {
            IDispatch* dialog = status_dialog(*this);
            if (dialog) InvokeById(dialog, kStatusReopening, DISPATCH_METHOD, nullptr, 0, nullptr);
            PowerPoint::_PresentationPtr reopened = application->GetPresentations()->Open(
                full_name, static_cast<Office::MsoTriState>(read_only), Office::msoFalse, Office::msoTrue);
            presentation = reopened.Detach();
            if (dialog) InvokeById(dialog, kStatusReopened, DISPATCH_METHOD, nullptr, 0, nullptr);
            return 0;
        } catch (...) {
            // Yes tries the same file again; any other answer leaves presentation null.
            if (ShowMessageBoxById(208, 3003, MB_YESNO | MB_ICONQUESTION, IDNO, MessageOwner()) != IDYES)
                return kScbxErrorOpenFailed;
        }
    }
}

namespace {

IDispatch* status_dialog(const CScribex& scribex) { return StatusDialogOf(scribex.progressDialog); }

}  // namespace
