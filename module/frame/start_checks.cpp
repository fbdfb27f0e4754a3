#include "frame/start_checks.h"

#include <atomic>
#include <string>
#include <vector>

#include <shlwapi.h>
#include <winspool.h>

#include "frame/sharing_services.h"
#include "frame/starter.h"
#include "support/bstr_text.h"
#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"
#include "support/file_extension.h"
#include "support/module_log.h"
#include "support/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr DISPID kJobOptionsCheck = 18;
constexpr DISPID kStatusHasLocaleFile = 26;
constexpr DISPID kStatusLocaleFileValid = 27;

std::atomic<bool> gLocaleValidated{false};

struct PaperSize {
    short code;
    float width;
    float height;
};

constexpr PaperSize kPapers[] = {
    {1, 612.0f, 792.0f}, {3, 792.0f, 1224.0f},   {4, 1224.0f, 792.0f},  {5, 612.0f, 1008.0f},
    {7, 522.0f, 756.0f}, {8, 841.89f, 1190.55f}, {9, 595.28f, 841.89f}, {66, 1190.55f, 1683.78f},
};

void log_failure(const char* line, int rc) { LogInfoLine(std::string(line) + std::to_string(rc)); }

bool is_true(const _variant_t& v) {
    _variant_t copy(v);
    copy.ChangeType(VT_BOOL);
    return copy.boolVal != VARIANT_FALSE;
}

bool ends_with_no_case(const std::u16string& text, std::u16string_view tail) {
    if (text.size() < tail.size()) return false;
    return win::compare_no_case(std::u16string_view(text).substr(text.size() - tail.size()), tail) == 0;
}

}  // namespace

HRESULT LookUpPaperSize(short paperCode, float* width, float* height) {
    for (const PaperSize& p : kPapers) {
        if (p.code != paperCode) continue;
        *width = p.width;
        *height = p.height;
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT GetPdfPrinterPaperSize(float* width, float* height, LPCWSTR printer, LPCWSTR port) {
    if (!width || !height) return E_POINTER;
    bool pdf_printer = !printer || !port;
    std::u16string printer_name = pdf_printer ? u"Torvane PDF" : printer;
    std::u16string port_name = pdf_printer ? u"Torvane PDF Port" : port;
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{};
    defaults.DesiredAccess = PRINTER_READ;
    if (!OpenPrinterW(printer_name.data(), &handle, &defaults) || !handle) return E_FAIL;
    HRESULT hr = E_FAIL;
    LONG size = DocumentPropertiesW(nullptr, handle, printer_name.data(), nullptr, nullptr, 0);
    if (size > 0) {
        std::vector<BYTE> buffer;
        try {
            buffer.assign(size_t(size), 0);
        } catch (...) {
            ClosePrinter(handle);
            return E_OUTOFMEMORY;
        }
        auto* mode = reinterpret_cast<DEVMODEW*>(buffer.data());
        if (DocumentPropertiesW(nullptr, handle, printer_name.data(), mode, nullptr, DM_OUT_BUFFER) < 0) {
            hr = E_UNEXPECTED;
        } else {
            bool found = false;
            if (mode->dmFields & DM_PAPERSIZE) {
                hr = LookUpPaperSize(mode->dmPaperSize, width, height);
                found = SUCCEEDED(hr);
                if (!found) {
                    int codes = DeviceCapabilitiesW(printer_name.c_str(), port_name.c_str(), DC_PAPERS, nullptr,
                                                    nullptr);
                    int sizes = DeviceCapabilitiesW(printer_name.c_str(), port_name.c_str(), DC_PAPERSIZE, nullptr,
                                                    nullptr);
                    if (codes > 0 && codes == sizes) {
                        std::vector<WORD> list(static_cast<size_t>(codes));
                        std::vector<POINT> dims(static_cast<size_t>(codes));
                        DeviceCapabilitiesW(printer_name.c_str(), port_name.c_str(), DC_PAPERS,
                                            reinterpret_cast<LPWSTR>(list.data()), nullptr);
                        DeviceCapabilitiesW(printer_name.c_str(), port_name.c_str(), DC_PAPERSIZE,
                                            reinterpret_cast<LPWSTR>(dims.data()), nullptr);
                        for (int i = 0; i < codes; ++i) {
                            if (short(list[size_t(i)]) != mode->dmPaperSize) continue;
                            // Tenths of a millimetre to points.
                            *width = float(dims[size_t(i)].x) * 72.0f / 254.0f;
                            *height = float(dims[size_t(i)].y) * 72.0f / 254.0f;
                            found = true;
                            hr = S_OK;
                            break;
                        }
                    }
                }
            }
            if (!found && (mode->dmFields & DM_PAPERLENGTH) && (mode->dmFields & DM_PAPERWIDTH)) {
                *width = float(mode->dmPaperWidth) * 72.0f / 254.0f;
                *height = float(mode->dmPaperLength) * 72.0f / 254.0f;
                hr = S_OK;
            }
        }
    }
    ClosePrinter(handle);
    return hr;
}

std::u16string FreePptCopyName(const std::u16string& fullName) {
    std::u16string base = RemoveExtensionW(fullName) + u"_pptx";
    std::u16string candidate = base + u".ppt";
    for (int n = 1; PathFileExistsW(candidate.c_str()); ++n)
        candidate = base + u"(" + win::to_utf16(std::to_string(n)) + u").ppt";
    return candidate;
}

void ResetLocaleValidationForTesting() { gLocaleValidated = false; }

int CScribex::VerifyStartConversion() {
    if (!application) _com_issue_error(E_POINTER);
    if (application->GetPresentations()->GetCount() == 0) {
        ShowMessageBoxById(214, 3003, MB_ICONHAND, IDOK, MessageOwner());
        errorShown = 1;
        LogInfoLine(
            "Scribex::VerifyStartConversion: total number of slides is 0 , so return with error "
            "'kScbxErrorNoDocument' .");
        return kScbxErrorNoDocument;
    }
    PowerPoint::_PresentationPtr active = application->GetActivePresentation();
    if (!active) _com_issue_error(E_POINTER);
    if (presentation) presentation->Release();
    presentation = active.Detach();
    PowerPoint::PageSetupPtr setup = presentation->GetPageSetup();
    slideWidth = setup->GetSlideWidth();
    slideHeight = setup->GetSlideHeight();
    slideOrientation = slideWidth == slideHeight ? 1 : int32_t(setup->GetSlideOrientation());
    if (presentation->GetSlides()->GetCount() == 0) {
        ShowMessageBoxById(751, 3003, MB_ICONHAND, IDOK, MessageOwner());
        errorShown = 1;
        LogInfoLine(
            "Scribex::VerifyStartConversion: total number of slides is 0 in second, so return with error "
            "'kScbxErrorNoContent' .");
        return kScbxErrorNoContent;
    }
    struct Check {
        int (CScribex::*run)();
        const char* line;
    };
    static const Check checks[] = {
        {&CScribex::VerifyPresentationSaved,
         "Scribex::VerifyStartConversion: Verify Presentation Saved workflow has failed with return value "},
        {&CScribex::VerifyValidJobOptions,
         "Scribex::VerifyStartConversion: Verify Valid Job Options workflow has failed with return value "},
        {&CScribex::VerifySelectionDiscoverable,
         "Scribex::VerifyStartConversion: Verify Selection Discoverable workflow has failed with return value "},
        {&CScribex::VerifyPredictedPaperSizeOK,
         "Scribex::VerifyStartConversion: Verify Predicted Paper Size OK workflow has failed with return value "},
    };
    int rc = 0;
    for (const Check& check : checks) {
        rc = (this->*check.run)();
        if (rc < 0) {
            log_failure(check.line, rc);
            return rc;
        }
    }
    LogInfoLine("Scribex::VerifyStartConversion: Verify Start Conversion workflow has Completed with return value " +
                std::to_string(rc));
    return rc;
}

int CScribex::VerifyPresentationSaved() {
    if (silentRequest) return 0;
    try {
        if (!presentation) _com_issue_error(E_POINTER);
        _bstr_t path = presentation->GetPath();
        bool saved = presentation->GetSaved() != 0;
        std::u16string full_name = TextOf(presentation->GetFullName());
        bool read_only = presentation->GetReadOnly() != 0;
        bool needs_save_as = read_only || path.length() == 0;
        bool save = true;
        if (saved && !needs_save_as) {
            save = false;
        } else {
            presentationWasUnsaved = 1;
            if (!options.saveWithoutAsking) {
                if (pptMajorVersion == 9 && needs_save_as) {
                    ShowMessageBoxById(202, 3003, MB_ICONASTERISK, IDOK, MessageOwner());
                    errorShown = 1;
                    save = false;
                } else if (IsShareAllowed() && IsShareRun()) {
                    LogShareResult(u"PowerpointSaveDialogSkipped", 0);
                } else if (ShowMessageBoxById(3135, 3003, MB_YESNO | MB_ICONQUESTION, IDYES, MessageOwner()) != IDYES) {
                    save = false;
                }
            }
        }
        if (save) {
            if (needs_save_as) {
                _variant_t dialog;
                HRESULT hr = GetPropertyByName(application, u"FileDialog", &dialog, {_variant_t(2L)});
                if (SUCCEEDED(hr) && dialog.vt == VT_DISPATCH && dialog.pdispVal) {
                    std::u16string initial = TextOf(presentation->GetName());
                    WCHAR folder[MAX_PATH] = {};
                    if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PERSONAL, FALSE) && folder[0]) {
                        std::u16string documents = folder;
                        if (documents.back() != u'\\') documents += u'\\';
                        initial = documents + initial;
                    }
                    _variant_t name(initial.c_str());
                    PutPropertyByName(dialog.pdispVal, u"InitialFileName", &name, {});
                    _variant_t shown;
                    if (SUCCEEDED(InvokeMethodByName(dialog.pdispVal, u"Show", &shown, {})) && shown.vt != VT_EMPTY &&
                        long(_variant_t(shown)) != 0) {
                        _variant_t ignored;
                        InvokeMethodByName(dialog.pdispVal, u"Execute", &ignored, {});
                    }
                }
            } else if (ends_with_no_case(full_name, u".pptx") && pptMajorVersion < 12) {
                presentation->SaveAs(FreePptCopyName(full_name).c_str(), PowerPoint::ppSaveAsPresentation,
                                     Office::msoTriStateMixed);
                presentation->PutSaved(Office::msoTrue);
            } else {
                presentation->Save();
            }
        }
        // The presentation object stays the one converted: a Save As renames
        // it, and only it is marked saved.
        if (TextOf(presentation->GetFullName()) != full_name) presentation->PutSaved(Office::msoTrue);
        if (presentation->GetSaved() == 0 || presentation->GetPath().length() == 0) {
            errorShown = 1;
            return kScbxErrorFailed;
        }
        return 0;
    } catch (...) {
        return kScbxErrorFailed;
    }
}

int CScribex::VerifyValidJobOptions() {
    _variant_t valid = InvokeByIdOrThrow(jobOptionsObject, kJobOptionsCheck, DISPATCH_METHOD,
                                         {_variant_t(options.jobOptionsName)});
    if (is_true(valid)) return 0;
    ShowMessageBoxById(3133, 3003, MB_ICONEXCLAMATION, IDOK, MessageOwner());
    errorShown = 1;
    return kScbxErrorBadInput;
}

int CScribex::VerifySelectionDiscoverable() {
    try {
        if (!presentation) _com_issue_error(E_POINTER);
        if (presentation->GetPrintOptions()->GetRangeType() != PowerPoint::ppPrintSelection) return 0;
        PowerPoint::DocumentWindowPtr window = application->GetActiveWindow();
        long view = window->GetViewType();
        long pane = window->GetPanes()->Item(1)->GetViewType();
        if (view != PowerPoint::ppViewNormal || pane != PowerPoint::ppViewOutline) return 0;
        ShowMessageBoxById(pptMajorVersion == 9 ? 575 : 576, 3003, MB_ICONASTERISK, IDOK, MessageOwner());
        errorShown = 1;
        return kScbxErrorFailed;
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
}

int CScribex::VerifyPredictedPaperSizeOK() {
    if (!presentation) _com_issue_error(E_POINTER);
    long fit = presentation->GetPrintOptions()->GetFitToPage();
    if (options.forceFitToPage || fit) return 1;
    float paper_width = 0, paper_height = 0;
    if (SUCCEEDED(GetPdfPrinterPaperSize(&paper_width, &paper_height, nullptr, nullptr))) {
        bool too_large = slideOrientation == 1 ? (slideWidth > paper_height || slideHeight > paper_width)
                                               : (slideWidth > paper_width || slideHeight > paper_height);
        if (too_large) options.forceFitToPage = -1;
    }
    return 0;
}

int CScribex::ValidateLocaleFile() {
    if (gLocaleValidated) return 0;
    try {
        IDispatch* dialog = StatusDialogOf(progressDialog);
        if (!is_true(InvokeByIdOrThrow(dialog, kStatusHasLocaleFile, DISPATCH_METHOD, {}))) {
            gLocaleValidated = true;
            return 0;
        }
        if (is_true(InvokeByIdOrThrow(dialog, kStatusLocaleFileValid, DISPATCH_METHOD, {}))) {
            gLocaleValidated = true;
            return 0;
        }
        ShowMessageBoxById(3646, 3361, MB_OK, IDOK, MessageOwner());
        errorShown = 1;
        return kScbxErrorFailed;
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
}
