/*
 * Drives one conversion from the first warnings to the handing over of the finished PDF. The steps
 * share the options record and the presentation held by the CScribex object, and a negative code
 * from a step ends the run. The document's state is saved before the PDF is made and restored
 * after it, whether or not production succeeded. The PDF is produced under a temporary name and
 * copied to its final name only at the end. Failures in analytics, font logging and the optional
 * warnings are swallowed so that they do not stop a conversion.
 */
#include "frame/conversion_workflow.h"

#include <cstdio>
#include <string>

#include "frame/dialog_log.h"
#include "frame/document_state.h"
#include "frame/print_route.h"
#include "frame/sharing_services.h"
#include "product/conversion_request.h"
#include "support/analytics_reporter.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"
#include "support/feature_state.h"
#include "support/module_log.h"
#include "support/output_name.h"
#include "support/progress_dialog.h"
#include "support/registry_helpers.h"
#include "support/scope_guards.h"
#include "support/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr DISPID kLocalizedString = 1;

// Without a review, share or sign request, only a record that carries one of these names is
// reported. Reporting replaces the name with one that is not in the list, so the same record is
// not reported twice.
const char16_t* const kEntryPoints[] = {u"Create_Scribex_Menu_Click", u"SaveAs_Scribex_Menu_Click",
                                        u"SaveAs_Scribex_BackStage_Click", u"Create_Scribex_BackStage_Click"};

void log_step_failure(const char* line, int rc) { LogInfoLine(std::string(line) + std::to_string(rc) + " ."); }

std::u16string text_of(BSTR b) { return b ? std::u16string(b) : u""; }

_bstr_t localized(IDispatch* strings, long id) {
    _variant_t text = InvokeByIdOrThrow(strings, kLocalizedString, DISPATCH_METHOD, {_variant_t(id)});
    text.ChangeType(VT_BSTR);
    // Detach gives up the variant's string and the false argument makes _bstr_t take it over
    // without a copy, so it is freed exactly once.
    return _bstr_t(text.Detach().bstrVal, false);
}

constexpr const char16_t* kAipKey = u"Software\\Torvane\\Torvane Lumora\\KX\\MicrosoftAIP";

// The reporter with the status dialog and the settings as its objects; the
// reporter takes over the references it is given.
CAnalyticsReporter* prepared_reporter(CScribex& s) {
    // Created on first use and kept in the object, so later calls share one reporter.
    if (!s.analyticsReporter) s.analyticsReporter = new CAnalyticsReporter();
    IDispatch* dialog = StatusDialogOf(s.progressDialog);
    if (dialog) dialog->AddRef();
    if (s.settingsObject) s.settingsObject->AddRef();
    s.analyticsReporter->SetComObjects(dialog, s.settingsObject);
    return s.analyticsReporter;
}

// The record owns both strings, so the old ones are freed before they are replaced; SysFreeString
// accepts null.
void set_record_entry(ConversionRequestRecord* record, const char16_t* entry_point) {
    SysFreeString(record->entryPointId);
    record->entryPointId = SysAllocString(entry_point);
    SysFreeString(record->hostName);
    record->hostName = SysAllocString(u"Powerpoint");
}

}  // namespace

// The machine policy decides whenever it exists, even against the user's value: policy 0 with user
// value 1 gives false. With neither present the answer is false.
bool IsMIPLabellingEnabled() {
    DWORD value = 0;
    if (ReadRegistryDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown",
                          u"bMIPLabelling", value))
        return value != 0;
    return ReadRegistryDword(HKEY_CURRENT_USER, kAipKey, u"bMIPLabellingUser", value) && value != 0;
}

// A missing value allows the export. The value is read as signed, so 0xFFFFFFFF counts as -1 and
// forbids it, as 0 does.
bool IsMIPExportToPdfAllowed() {
    DWORD value = 0;
    if (!ReadRegistryDword(HKEY_CURRENT_USER, kAipKey, u"bEnableMIPExportToPDF", value)) return true;
    return int32_t(value) > 0;
}

// Logging is best effort: when the folder or the file is not available, the line is dropped
// without an error.
void AppendFontLog(const char* text) {
    WCHAR folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns 0 on failure and the needed size when the buffer is too small, so in
    // both cases there is no usable path.
    if (n == 0 || n > MAX_PATH) return;
    std::u16string path = std::u16string(folder) + u"ScribexFontLogs.txt";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    // An existing file opens at its start; without this move the new line would overwrite the
    // oldest ones.
    SetFilePointer(h, 0, nullptr, FILE_END);
    std::string line = std::to_string(GetTickCount()) + " : " + (text ? text : "") + "\n";
    DWORD written = 0;
    WriteFile(h, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(h);
}

// IsShareAllowed is asked only when a share or review request is present.
bool CScribex::IsShareRun() { return (options.shareRequest || options.reviewRequest) && IsShareAllowed(); }

// Returns the result of the hand-off on success and a negative code otherwise. Exceptions do not
// leave the workflow body: they become kScbxErrorFailed.
int CScribex::DoConversion() {
    LogInfoLine("Scribex::DoConversion: Power Point to PDF conversion workflow has started.");
    GuardList guards;
    std::string dialog_text;
    bool dialog_collected = false;
    int result = kScbxErrorFailed;
    bool threw = false;
    try {
        // The steps run inside a lambda so that each can return early and still reach the guard
        // clean-up and final logging below.
        result = [&]() -> int {
            // PDF/UA warning.
            try {
                // The populate call must come before the two option tests, since it fills both
                // noPrompt and pdfUaIdentification.
                if (IsPdfUaWarningEnabled() && PopulatePreConversionOptions() >= 0 && options.pdfUaIdentification) {
                    // A silent run without prompts collects the warning as text instead of showing
                    // it. With noPrompt set on a run that is not silent, neither branch applies
                    // and the conversion simply goes on.
                    if (options.noPrompt && silentRequest) {
                        AppendDialogLogEntry(dialog_text, localized(stringsObject, 3361),
                                             localized(stringsObject, 33132));
                        // Set after both texts have been looked up, so a failed lookup leaves
                        // nothing marked for writing.
                        dialog_collected = true;
                    } else if (!options.noPrompt) {
                        MessageBoxOwner owner = MessageOwner();
                        // The silent rule needs the silent request as well as noPrompt, so
                        // clearing it in this local owner makes sure the question is asked.
                        owner.silentRequest = false;
                        owner.hwnd = nullptr;
                        if (ShowMessageBoxById(33132, 3361, MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK, owner) != IDOK)
                            return kScbxCancelled;
                    }
                }
            } catch (...) {
                // A warning that fails is logged and the conversion continues; only an answer
                // other than OK cancels it.
                LogInfoLine(
                    "VBA::ScribexConvertUsingSettings:ScbxPowerPoint: Failed during UA compliance dialog alert");
            }

            // Sensitivity label.
            if (IsMIPLabellingEnabled()) {
                try {
                    if (presentation) presentation->Release();
                    presentation = application->GetActivePresentation().Detach();
                    _variant_t label, info, id, permission, policy;
                    // Each call depends on the object the one before it returned, so the types are
                    // tested along the way and the chain stops at the first miss. The presentation
                    // counts as labelled only when both the label id and the policy name are
                    // strings that are not empty.
                    bool labelled = SUCCEEDED(GetPropertyByName(presentation, u"SensitivityLabel", &label, {})) &&
                                    label.vt == VT_DISPATCH &&
                                    SUCCEEDED(InvokeMethodByName(label.pdispVal, u"GetLabel", &info, {})) &&
                                    info.vt == VT_DISPATCH &&
                                    SUCCEEDED(GetPropertyByName(info.pdispVal, u"LabelId", &id, {})) &&
                                    SUCCEEDED(GetPropertyByName(presentation, u"Permission", &permission, {})) &&
                                    permission.vt == VT_DISPATCH &&
                                    SUCCEEDED(GetPropertyByName(permission.pdispVal, u"PolicyName", &policy, {})) &&
                                    id.vt == VT_BSTR && SysStringLen(id.bstrVal) && policy.vt == VT_BSTR &&
                                    SysStringLen(policy.bstrVal);
                    if (labelled) {
                        MessageBoxOwner owner = MessageOwner();
                        owner.silentRequest = false;
                        owner.hwnd = nullptr;
                        // When export of labelled files is not allowed, the user gets a box with
                        // only an OK button and the run ends as cancelled.
                        if (!IsMIPExportToPdfAllowed()) {
                            ShowMessageBoxById(3647, 3361, MB_OK | MB_ICONEXCLAMATION, IDOK, owner);
                            return kScbxCancelled;
                        }
                        // Only an explicit cancel stops here, whereas the PDF/UA warning stops on
                        // anything but OK.
                        if (ShowMessageBoxById(3500, 3361, MB_OKCANCEL | MB_ICONEXCLAMATION, IDOK, owner) == IDCANCEL) {
                            LogInfoLine(
                                "VBA::ScribexConvertUsingSettings:ScbxPowerPoint to PDF conversion workflow for MIP "
                                "file was cancelled by user...");
                            return kScbxCancelled;
                        }
                    }
                } catch (...) {
                    LogInfoLine(
                        "VBA::ScribexConvertUsingSettings:ScbxPowerPoint:Getting the MIP label information "
                        "Failed.");
                }
            }

            // Entry-point analytics.
            if (!silentRequest && requestRecord) {
                // A run is plain when it ends in neither review, share nor signing. The other
                // kinds are reported whatever name the record carries.
                bool plain = !options.reviewRequest && !options.shareRequest && !options.signRequest;
                bool known = false;
                for (const char16_t* e : kEntryPoints) known = known || text_of(requestRecord->entryPointId) == e;
                if (!plain || known) {
                    try {
                        // Sent before the record is rewritten, because the rewrite frees the
                        // entry-point string that this call passes.
                        prepared_reporter(*this)->SendAnalyticsEvent(requestRecord->entryPointId, u"Powerpoint",
                                                                     requestRecord->label);
                    } catch (...) {
                    }
                    // When several requests are set, review takes precedence over signing, and
                    // signing over sharing.
                    set_record_entry(requestRecord, plain                   ? u"Create_Scribex_Menu"
                                                    : options.reviewRequest ? u"Create_Review_Conversion_Status"
                                                    : options.signRequest   ? u"Create_Sign_Conversion_Status"
                                                                            : u"Create_Share_Conversion_Status");
                }
            }

            RemoveStalePrinterJobEntry();

            // Reads the route that the locale check, the full population and the progress step
            // count below depend on.
            int rc = PopulateStartConversionOptions();
            if (rc < 0) {
                log_step_failure(
                    "Scribex::DoConversion: Populate the conversion options that are required to check if conversion "
                    "can be started. PopulateStartConversionOptions workflow has failed with return value ",
                    rc);
                return rc;
            }
            if ((rc = VerifyStartConversion()) < 0) {
                log_step_failure(
                    "Scribex::DoConversion: Verify Start Conversion workflow has failed with return value ", rc);
                return rc;
            }
            // The name has to be settled here, since the full population expects it to be known.
            if ((rc = GetFinalPdfName()) < 0) {
                log_step_failure("Scribex::DoConversion: Getting final pdf name workflow has failed with return value ",
                                 rc);
                return rc;
            }
            // The locale file matters only on the EMF route from PowerPoint 12 on; rc is left
            // unchanged otherwise.
            if (options.conversionRoute == kRouteEmf && pptMajorVersion >= 12 && (rc = ValidateLocaleFile()) < 0) {
                log_step_failure("Scribex::DoConversion: Validate Locale File workflow has failed with return value ",
                                 rc);
                return rc;
            }
            if ((rc = PopulateConversionOptions()) < 0) {
                log_step_failure(
                    "Scribex::DoConversion: Populate Conversion Options workflow has failed with return value ", rc);
                return rc;
            }
            // Needs the hidden-slide and security fields just read, and comes before SaveDocState
            // so that a refusal leaves the document untouched.
            if ((rc = ValidateConversionOptions()) < 0) {
                log_step_failure(
                    "Scribex::DoConversion: Validate Conversion Options workflow has failed with return value ", rc);
                return rc;
            }
            // Armed before the save, so a save that stops half-way still
            // puts back what it changed.
            auto* state_guard = AddObjGuard(guards, this, &CScribex::RestoreDocState);
            if ((rc = SaveDocState()) < 0) {
                log_step_failure("Scribex::DoConversion: Failed to save doc state with return value ", rc);
                return rc;
            }

            // The count also sets the size of a progress step further down.
            long slides = presentation->GetSlides()->GetCount();
            LogInfoLine("Scribex::DoConversion: Total number of slides in Power Point Presentation " +
                        std::to_string(slides) + " .");

            // Font logging.
            if (IsFontLoggingEnabled() && !silentRequest && application && presentation) {
                try {
                    if (!analyticsReporter) analyticsReporter = new CAnalyticsReporter();
                    PowerPoint::FontsPtr fonts = presentation->GetFonts();
                    long count = fonts->GetCount();
                    // PowerPoint collections start at 1. At most ten fonts are reported, so a
                    // presentation with 25 fonts logs the first ten.
                    for (long i = 1; i <= count && i <= 10; ++i) {
                        _variant_t index;
                        index.vt = VT_INT;
                        index.intVal = int(i);
                        _bstr_t name = fonts->Item(index)->GetName();
                        if (analyticsReporter)
                            prepared_reporter(*this)->SendAnalyticsEvent(u"OfficeFontData", u"PowerPoint", name);
                        AppendFontLog(win::to_utf8(text_of(name)).c_str());
                    }
                } catch (...) {
                }
            }

            // Progress.
            if (!progressDialog) return kScbxErrorFailed;
            // The EMF route takes one step per slide and the others take two, with 5 more for the
            // work around them. For 10 slides a step is 100 / 15, about 6.7, on the EMF route and
            // 100 / 25 = 4 otherwise.
            long k = options.conversionRoute == kRouteEmf ? slides : 2 * slides;
            progressDialog->SetStep(100.0f / float(k + 5));
            if (FAILED(progressDialog->Show(options.engineStatusHooks))) return kScbxErrorFailed;
            // Added only once the dialog is up, so a failed Show leaves nothing to hide.
            AddObjGuard(guards, progressDialog, &CProgressDialog::Hide);

            // An exception is turned into a code here because the restore and undo work below must
            // still run when production fails.
            int produced = kScbxErrorGeneric;
            try {
                produced = ConvertToPDF();
            } catch (...) {
                produced = kScbxErrorGeneric;
            }

            // Reports cancelled and failed share or review runs under different event names; the
            // failure event carries the code as its ending.
            if (produced < 0 && !silentRequest && requestRecord && (options.reviewRequest || options.shareRequest)) {
                try {
                    CAnalyticsReporter* reporter = prepared_reporter(*this);
                    if (produced == kScbxCancelled)
                        reporter->SendAnalyticsEvent(u"Share_Create_Cancel_Click", u"Powerpoint", requestRecord->label);
                    else
                        reporter->SendAnalyticsEvent(
                            (u"Share_Create_Unexpected_Error_" + win::to_utf16(std::to_string(produced))).c_str(),
                            u"Powerpoint", requestRecord->label);
                } catch (...) {
                }
            }

            // Disarmed first so that the clean-up at the end does not restore a second time. The
            // restore cannot wait for that clean-up, because the undo logic below has to see the
            // document after it.
            state_guard->armed = 0;
            RestoreDocState();

            // Read before a possible reopening of the presentation. A failure only means that the
            // analytics event gets no name.
            _bstr_t produced_name;
            bool have_name = false;
            try {
                produced_name = presentation->GetFullName();
                have_name = true;
            } catch (...) {
            }

            // Brings a document that the conversion changed back to its saved state, by undo if
            // possible and by reopening it if not.
            if (documentChanged) {
                // Stays 0 when the property cannot be read, so the view is then restored as for a
                // writable document.
                long read_only = 0;
                try {
                    read_only = presentation->GetReadOnly();
                } catch (...) {
                }
                bool first_read = false, saved = false;
                try {
                    saved = presentation->GetSaved() != 0;
                    first_read = true;
                } catch (...) {
                }
                bool undo_failed = false;
                // Undo is tried only when the document is known to be unsaved; one that already
                // reads as saved needs none.
                if (first_read && !saved) undo_failed = FAILED(ExecuteUndo(application));
                // If the saved state could not be read, or undo failed, reopening is the remaining
                // way back.
                bool reopen = !first_read || undo_failed;
                try {
                    // An undo that reports success may still leave changes behind, so the flag is
                    // read again. If this read throws, the decision made above stands.
                    if (!reopen && presentation->GetSaved() == 0) reopen = true;
                } catch (...) {
                }
                if (reopen) ReopenPresentation();
                // The view type is put back after any reopening, since a reopened presentation has
                // a new window.
                if (!read_only && presentation) {
                    try {
                        application->GetActiveWindow()->PutViewType(static_cast<PowerPoint::PpViewType>(savedViewType));
                    } catch (...) {
                    }
                }
            }

            // A failed production leaves only now, after the document has been put back, and
            // before the copy to the final name.
            if (produced < 0) return produced;

            // The platform's copy writes beside the target and renames over
            // it, so the user's PDF of that name stays until the new one is
            // complete; a failed copy leaves it untouched.
            if (!CopyFileW(options.tempPdfName, options.finalPdfName, FALSE))
                return options.shareRequestAllowed ? kScbxErrorCopyFailed : kScbxErrorGeneric;
            outputName = options.finalPdfName;

            if (options.timeConversion && analyticsReporter && requestRecord) {
                analyticsReporter->SetSecondMark();
                analyticsReporter->SetEventStrings(requestRecord->entryPointId, requestRecord->hostName,
                                                   requestRecord->label, requestRecord->value);
                prepared_reporter(*this);
                // Set only when the name was read; otherwise the event goes out without this call.
                if (have_name && produced_name.length()) analyticsReporter->SetEventName(produced_name);
                analyticsReporter->SetResult(produced);
            }

            // The result of the hand-off becomes the result of the run, but it is returned only
            // after the progress and the timing report are finished.
            int hand = HandOffResult();
            if (progressDialog) progressDialog->Advance(100.0f);
            if (options.timeConversion && analyticsReporter)
                analyticsReporter->SendConversionStatus(analyticsReporter->GetResult(),
                                                        analyticsReporter->GetEventName(), options.finalPdfName,
                                                        &pageCount, nullptr);
            return hand;
        }();
    } catch (...) {
        result = kScbxErrorFailed;
        threw = true;
    }
    // Runs after success, early returns and exceptions alike, and restores the document if the
    // guard is still armed.
    DeleteGuards(guards);
    // A run that returned a negative code skips this block, so it writes neither the collected
    // dialog text nor the completion line. An exception does get the line, with kScbxErrorFailed
    // as its value.
    if (result >= 0 || threw) {
        if (dialog_collected) WriteDialogLog(dialog_text, CStringW(static_cast<const WCHAR*>(options.finalPdfName)));
        LogInfoLine("Scribex::DoConversion: Power Point to PDF conversion workflow has Completed with return value " +
                    std::to_string(result) + " .");
    }
    return result;
}
