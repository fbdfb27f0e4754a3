/*
 * Prints the presentation on the product's PDF printer, which turns the print job into the PDF.
 * Each print-out selects that printer, changes the print options under a keeper, writes a registry
 * entry that names the output file for the job, prints, and then asks the status dialog whether
 * the job completed. The keepers and key holders undo their work on each way out, and the two
 * entry points turn exceptions into error codes. Saved print ranges sit in one vector for the
 * whole module, so only one print-out at a time can rely on them.
 */
#include "frame/print_route.h"

#include <string>

#include "support/bstr_text.h"
#include "support/dispatch_by_name.h"
#include "support/localized_format.h"
#include "support/module_log.h"
#include "support/output_name.h"
#include "support/product_server.h"
#include "support/product_strings.h"
#include "support/progress_dialog.h"
#include "support/registry_helpers.h"
#include "support/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr const char16_t* kPdfPrinterName = u"Torvane PDF";
constexpr const char16_t* kProductVersionText = u"25.1";
constexpr int kJobOptionsSetting = 18;
constexpr const char* kPrintFailedLog =
    "Scribex::DoPrintOut: Failed to Print PDF with error 'kScbxErrorWhilePrinting'.";

// Replaced as a whole by each SavePrintRanges and not emptied by RestorePrintRanges.
std::vector<std::pair<int32_t, int32_t>> gPrintRanges;

// Closes a registry key on every path out.
struct KeyHolder {
    HKEY key = nullptr;
    KeyHolder() = default;
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    ~KeyHolder() {
        if (key) RegCloseKey(key);
    }
};

LSTATUS write_dword(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LSTATUS write_string(HKEY key, const char16_t* name, const std::u16string& text) {
    // The size is in bytes and includes the terminating null that REG_SZ data should carry: a text
    // of 2 characters is written as 3 units, or 6 bytes.
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(char16_t)));
}

LSTATUS write_byte(HKEY key, const char16_t* name, BYTE value) {
    return RegSetValueExW(key, name, 0, REG_BINARY, &value, 1);
}

bool explorer_hides_extensions() {
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", 0,
                      KEY_QUERY_VALUE, &key.key) != ERROR_SUCCESS)
        return false;
    DWORD hide = 0;
    // A missing value, or one other than 1, counts as extensions being shown, like the missing key
    // above.
    return ReadRegistryDword(key.key, u"HideFileExt", hide) && hide == 1;
}

// The print options the route changes, put back by Restore or, at the
// latest, when the route leaves by any path. Each put stands on its own so
// one refusal never leaves the others at the route's values.
class PrintOptionsKeeper {
public:
    explicit PrintOptionsKeeper(PowerPoint::PrintOptions* print) : print_(print) {}
    PrintOptionsKeeper(const PrintOptionsKeeper&) = delete;
    PrintOptionsKeeper& operator=(const PrintOptionsKeeper&) = delete;
    ~PrintOptionsKeeper() { Restore(); }

    void KeepPrinter(const _bstr_t& printer) { printer_ = printer, hasPrinter_ = true; }
    // Each Keep call must come before the matching Put, or it would save the route's own value.
    // The mark is set after the getter has returned, so a getter that throws leaves nothing to put
    // back.
    void KeepBackground() { background_ = print_->GetPrintInBackground(), hasBackground_ = true; }
    void KeepHidden() { hidden_ = print_->GetPrintHiddenSlides(), hasHidden_ = true; }
    void KeepFitToPage() { fit_ = print_->GetFitToPage(), hasFit_ = true; }
    void KeepRangeType() { range_ = print_->GetRangeType(), hasRange_ = true; }
    Office::MsoTriState FitToPage() const { return fit_; }

    void Restore() {
        attempt(hasBackground_, [&] { print_->PutPrintInBackground(background_); });
        attempt(hasHidden_, [&] { print_->PutPrintHiddenSlides(hidden_); });
        attempt(hasFit_, [&] { print_->PutFitToPage(fit_); });
        attempt(hasRange_, [&] { print_->PutRangeType(range_); });
        attempt(hasRanges_, [&] { RestorePrintRanges(print_->GetRanges()); });
        attempt(hasPrinter_, [&] { print_->PutActivePrinter(printer_); });
    }
    void KeepRanges() {
        SavePrintRanges(print_->GetRanges());
        hasRanges_ = true;
    }
    // FitToPage is put back only when the route changed it.
    void ForgetFitToPage() { hasFit_ = false; }

private:
    template <class F>
    static void attempt(bool& pending, F&& put) {
        if (!pending) return;
        // Cleared before the put, so neither a value already restored nor one that was refused is
        // written again when the destructor calls Restore a second time.
        pending = false;
        try {
            put();
        } catch (...) {
        }
    }
    PowerPoint::PrintOptions* print_;
    _bstr_t printer_;
    Office::MsoTriState background_{}, hidden_{}, fit_{};
    PowerPoint::PpPrintRangeType range_{};
    bool hasPrinter_ = false, hasBackground_ = false, hasHidden_ = false, hasFit_ = false, hasRange_ = false,
         hasRanges_ = false;
};

// PowerPoint 12's print values, put back however the print-out ends.
class Ppt12Keeper {
public:
    explicit Ppt12Keeper(CScribex& s) : s_(s) {}
    Ppt12Keeper(const Ppt12Keeper&) = delete;
    Ppt12Keeper& operator=(const Ppt12Keeper&) = delete;
    ~Ppt12Keeper() { Restore(); }
    // On versions other than 12 this succeeds without a change, and the restore then returns just
    // as early.
    int Set() {
        int rc = SetPpt12PrintSettings(s_, saved_);
        // The second value may have been changed even when the call failed
        // on nothing; only a failed first write leaves everything untouched.
        active_ = rc >= 0;
        return rc;
    }
    void Restore() {
        if (!active_) return;
        active_ = false;
        RestorePpt12PrintSettings(s_, saved_);
    }

private:
    CScribex& s_;
    Ppt12PrintSettings saved_;
    bool active_ = false;
};

// The dialog's look only; a dialog that cannot switch stops nothing.
void set_mode(CScribex& s, bool progress) {
    try {
        if (s.progressDialog) s.progressDialog->SetMode(progress);
    } catch (...) {
    }
}

// Without a dialog the answer is S_OK, so a conversion that shows none is not taken for a
// cancelled one.
HRESULT advance(CScribex& s) { return s.progressDialog ? s.progressDialog->Advance(-1.0f) : S_OK; }

// Method 15 of the status dialog: 1 once the product saw the job complete.
// No dialog or a failed call can never confirm the PDF.
bool print_job_complete(CScribex& s) {
    IDispatch* dialog = StatusDialogOf(s.progressDialog);
    if (!dialog) return false;
    try {
        _variant_t answer = product_server::Invoke(dialog, product_server::kStatusPrintJobComplete, DISPATCH_METHOD,
                                                   {_variant_t(0L, VT_I4)});
        // Only a VT_I4 holding exactly 1 confirms the job; another type is not converted and
        // counts as not complete.
        return answer.vt == VT_I4 && answer.lVal == 1;
    } catch (...) {
        return false;
    }
}

int print_failed(CScribex& s, int message) {
    ShowMessageBoxById(message, 3003, MB_ICONHAND, 1, s.MessageOwner());
    // Set even when the box was skipped for a silent request.
    s.errorShown = 1;
    LogInfoLine(kPrintFailedLog);
    return kScbxErrorWhilePrinting;
}

// The whole presentation is printed with from and to left empty; the PowerPoint 9 pass gives the
// same slide number for both and prints a single slide.
HRESULT print_out(PowerPoint::_Presentation* presentation, const _variant_t& from, const _variant_t& to) {
    _variant_t ignored;
    return InvokeMethodByName(presentation, u"PrintOut", &ignored,
                              {from, to, _variant_t(), _variant_t(), _variant_t()});
}

int do_print_out(CScribex& s) {
    LogInfoLine("Scribex::DoPrintOut: Print the PDF workflow has Started.");
    set_mode(s, false);
    if (!s.presentation) _com_issue_error(E_POINTER);
    PowerPoint::PrintOptionsPtr print = s.presentation->GetPrintOptions();
    if (!print) _com_issue_error(E_POINTER);
    PrintOptionsKeeper keeper(print);
    _bstr_t previous;
    int rc = SelectPdfPrinter(s, print, previous);
    if (rc < 0) return rc;
    // previous is the printer that was active before the switch. From here on, each return or
    // exception puts it back through the keeper.
    keeper.KeepPrinter(previous);

    keeper.KeepBackground();
    // With background printing, PrintOut could return before the job is handed over, and the
    // options restored below would change while it is still running.
    print->PutPrintInBackground(Office::msoFalse);
    keeper.KeepHidden();
    print->PutPrintHiddenSlides(s.options.convertHiddenSlides ? Office::msoTrue : Office::msoFalse);
    // Read in both cases, because largePageLimit takes the user's own setting when it is not
    // forced.
    keeper.KeepFitToPage();
    if (s.options.forceFitToPage) {
        print->PutFitToPage(Office::msoTrue);
        // -1 is the numeric value of msoTrue, the same value the other branch stores when the user
        // has FitToPage on.
        s.largePageLimit = -1;
    } else {
        keeper.ForgetFitToPage();
        s.largePageLimit = keeper.FitToPage();
    }

    // The entry and the announcement must be in place before PrintOut: the entry carries the
    // output file for this job, and the completion check depends on the announcement.
    if ((rc = WritePrinterJobControl(s, s.outputName)) < 0) return rc;
    AnnouncePrintJob(StatusDialogOf(s.progressDialog), s.outputName, s.presentation->GetFullName());

    bool printed = false;
    {
        // The block ends this keeper right after the print, so PowerPoint's registry values are
        // back before a failure box can open. A failed Set skips the print and is reported like a
        // failed one.
        Ppt12Keeper ppt12(s);
        if (ppt12.Set() >= 0) printed = SUCCEEDED(print_out(s.presentation, _variant_t(), _variant_t()));
    }

    set_mode(s, true);
    // Called here so the user's options are back before a message box appears; the destructor then
    // finds nothing pending.
    keeper.Restore();
    if (!printed) return print_failed(s, 251);

    // Asked before the completion check, so a user who cancelled gets kScbxCancelled and not
    // failure message 3106.
    if (advance(s) == E_ABORT) {
        LogInfoLine("Scribex::DoPrintOut: User has cancelled Print PDF Workflow with error 'kScbxCancelled'.");
        return kScbxCancelled;
    }
    if (!print_job_complete(s)) return print_failed(s, 3106);
    LogInfoLine("Scribex::DoPrintOut: Print the PDF workflow has Completed with return value 0");
    return kScbxNoError;
}

// Prints one blank slide to a temporary file and removes both again; the real print-out follows
// later in ConvertToPDF through DoPrintOut. Range type and ranges are kept here as well, because
// this print names a page range.
int do_print_out_ppt9(CScribex& s) {
    set_mode(s, false);
    if (!s.presentation) _com_issue_error(E_POINTER);
    PowerPoint::PrintOptionsPtr print = s.presentation->GetPrintOptions();
    PowerPoint::PageSetupPtr setup = s.presentation->GetPageSetup();
    if (!print || !setup) _com_issue_error(E_POINTER);
    PrintOptionsKeeper keeper(print);
    _bstr_t previous;
    int rc = SelectPdfPrinter(s, print, previous);
    if (rc < 0) return rc;
    keeper.KeepPrinter(previous);
    keeper.KeepRangeType();
    keeper.KeepRanges();
    keeper.KeepBackground();
    print->PutPrintInBackground(Office::msoFalse);
    keeper.KeepHidden();
    print->PutPrintHiddenSlides(Office::msoTrue);

    _bstr_t throwaway = MakeTempFileName();
    if ((rc = WritePrinterJobControl(s, throwaway)) < 0) return rc;
    AnnouncePrintJob(StatusDialogOf(s.progressDialog), throwaway, s.presentation->GetFullName());

    bool printed = false;
    {
        PowerPoint::SlidesPtr slides = s.presentation->GetSlides();
        _variant_t blank;
        // The arguments are the position and the layout: 1 puts the slide at the front, and 12 is
        // ppLayoutBlank.
        HRESULT hr = InvokeMethodByName(slides, u"Add", &blank, {_variant_t(1L, VT_I4), _variant_t(12L, VT_I4)});
        // A success code without an object is turned into E_FAIL, since the steps below need the
        // slide both to print it and to delete it.
        if (FAILED(hr) || blank.vt != VT_DISPATCH || !blank.pdispVal) _com_issue_error(FAILED(hr) ? hr : E_FAIL);
        // The blank slide goes again whatever the print does.
        struct BlankSlide {
            // A borrowed pointer. The guard is declared after blank and so destroyed before it,
            // while blank still holds the reference that Delete is called on.
            IDispatch* slide;
            ~BlankSlide() {
                _variant_t ignored;
                InvokeMethodByName(slide, u"Delete", &ignored, {});
            }
        } remove{blank.pdispVal};
        _variant_t off(false);
        PutPropertyByName(blank.pdispVal, u"DisplayMasterShapes", &off, {});
        // The front slide carries the first number from the page setup, which need not be 1: with
        // a first number of 5 the print runs from 5 to 5.
        _variant_t first(long(setup->GetFirstSlideNumber()), VT_I4);
        printed = SUCCEEDED(print_out(s.presentation, first, first));
        set_mode(s, true);
    }
    keeper.Restore();
    if (!printed) return print_failed(s, 251);

    bool complete = print_job_complete(s);
    // The answer is dropped here; ConvertToPDF asks the dialog again for a cancel after it has
    // reconciled the options.
    advance(s);
    if (!complete) return print_failed(s, 3106);
    DeleteFileW(throwaway);
    return kScbxNoError;
}

}  // namespace

// An exception, including the E_POINTER raised for a missing object, ends as the generic error
// without a box. DoPrintOutPpt9 reports kScbxErrorWhilePrinting instead.
int DoPrintOut(CScribex& scribex) {
    try {
        return do_print_out(scribex);
    } catch (...) {
        return kScbxErrorGeneric;
    }
}

int DoPrintOutPpt9(CScribex& scribex) {
    try {
        return do_print_out_ppt9(scribex);
    } catch (...) {
        return kScbxErrorWhilePrinting;
    }
}

_bstr_t GetPdfPrinterFullName(IDispatch* jobOptions, const _bstr_t& printer) {
    _variant_t name = product_server::Invoke(jobOptions, product_server::kJobOptionsPrinterName, DISPATCH_METHOD,
                                             {_variant_t(printer)});
    // An answer that is not a string gives an empty name, which SelectPdfPrinter treats as a
    // missing printer.
    if (name.vt != VT_BSTR) return _bstr_t();
    return _bstr_t(name.Detach().bstrVal, false);
}

// On success the PDF printer is active and previous holds the one before it. When the printer is
// missing, neither print nor previous is touched, so the caller has nothing to put back.
int SelectPdfPrinter(CScribex& s, PowerPoint::PrintOptions* print, _bstr_t& previous) {
    _bstr_t full = GetPdfPrinterFullName(s.jobOptionsObject, _bstr_t(kPdfPrinterName));
    if (full.length() == 0) {
        // Shown also for a silent request: without the printer nothing can
        // be converted, and the user has to install it.
        try {
            _bstr_t text, caption;
            GetLocalizedString(s.stringsObject, text, 3093);
            GetLocalizedString(s.stringsObject, caption, 3361);
            std::u16string filled = FillLocalizedString(TextOf(text), {kProductVersionText});
            ShowProductMessageBox(s.productObject, nullptr, _bstr_t(filled.c_str()), caption, MB_ICONEXCLAMATION);
        } catch (...) {
        }
        s.errorShown = 1;
        return kScbxErrorWhilePrinting;
    }
    // Must be read before the next line replaces it.
    previous = print->GetActivePrinter();
    print->PutActivePrinter(full);
    return kScbxNoError;
}

// Works in two calls. With a null or too small buffer it stores the needed size in length and
// returns kScbxErrorBadInput; with enough room it writes the title and its terminating null.
int BuildJobTitle(CScribex& s, WCHAR* buffer, DWORD* length) {
    if (!length || !s.application || !s.presentation) return kScbxErrorBadInput;
    std::u16string app = TextOf(s.application->GetName());
    std::u16string document;
    bool read_only = s.presentation->GetReadOnly() != Office::msoFalse;
    if (s.pptMajorVersion < 12 && !read_only) {
        document = TextOf(s.presentation->GetName());
    } else {
        PowerPoint::DocumentWindowsPtr windows = s.presentation->GetWindows();
        if (!windows) _com_issue_error(E_POINTER);
        PowerPoint::DocumentWindowPtr first = windows->Item(1);
        if (!first) _com_issue_error(E_POINTER);
        document = TextOf(first->GetCaption());
    }
    // Explorer hiding extensions hides them in PowerPoint's job name too;
    // only the document's part is cut, never the application's name.
    if (s.pptMajorVersion < 12 && !s.presentationWasUnsaved && explorer_hides_extensions()) {
        // Only the part after the last dot goes: "a.b.ppt" becomes "a.b", and a name without a dot
        // stays whole.
        size_t dot = document.rfind(u'.');
        if (dot != std::u16string::npos) document.resize(dot);
    }
    // The 4 is three characters for " - " and one for the null. An application name of 10 and a
    // document name of 4 characters need 18.
    DWORD needed = DWORD(app.size() + document.size() + 4);
    if (!buffer || *length < needed) {
        *length = needed;
        return kScbxErrorBadInput;
    }
    std::u16string title = app + u" - " + document;
    std::copy(title.begin(), title.end(), buffer);
    buffer[title.size()] = 0;
    return kScbxNoError;
}

int WritePrinterJobControl(CScribex& s, const _bstr_t& outFile) {
    std::u16string job_options;
    std::u16string title;
    try {
        job_options = TextOf(product_server::GetSettingString(s.settingsObject, kJobOptionsSetting));
        DWORD length = 0;
        // The result is ignored because this call only measures. If the application or
        // presentation is missing, length stays 0 and the second call reports the failure.
        BuildJobTitle(s, nullptr, &length);
        std::u16string buffer;
        try {
            buffer.resize(length);
        } catch (const std::bad_alloc&) {
            return kScbxErrorOutOfMemory;
        }
        if (BuildJobTitle(s, buffer.data(), &length) < 0) return kScbxErrorGeneric;
        // Copies up to the null, as buffer's own size counts the terminator, which must not become
        // part of the title.
        title.assign(buffer.c_str());
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
    // The title becomes a registry key name below, and Windows limits the length of those.
    if (title.size() > kMaxJobTitleLength) title.resize(kMaxJobTitleLength);

    KeyHolder control, job;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kPrinterJobControlKey, 0, nullptr, 0, KEY_CREATE_SUB_KEY, nullptr,
                        &control.key, nullptr) != ERROR_SUCCESS)
        return kScbxErrorFailed;
    // If a key with this title exists already, it is opened and the values below overwrite the
    // earlier ones.
    if (RegCreateKeyW(control.key, title.c_str(), &job.key) != ERROR_SUCCESS) return kScbxErrorFailed;
    // The converter reads these by name; the order is the one it was built
    // against and is kept as it is.
    if (write_string(job.key, u"JobOptions", job_options) != ERROR_SUCCESS ||
        write_byte(job.key, u"ViewPrintOutput", 0x00) != ERROR_SUCCESS ||
        write_byte(job.key, u"AskForPdfFileName", 0x00) != ERROR_SUCCESS ||
        write_byte(job.key, u"DeleteLogOnSuccess", 0xFF) != ERROR_SUCCESS ||
        write_string(job.key, u"OutFile", TextOf(outFile)) != ERROR_SUCCESS ||
        write_byte(job.key, u"IgnoreSecuritySettings", 0xFF) != ERROR_SUCCESS)
        return kScbxErrorFailed;
    return kScbxNoError;
}

void RemoveStalePrinterJobEntry() {
    std::u16string path = std::u16string(kPrinterJobControlKey) + u"\\" + kStalePrinterJobEntry;
    // The result is dropped, so an entry that does not exist is no error.
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

void AnnouncePrintJob(IDispatch* statusDialog, const _bstr_t& outFile, const _bstr_t& presentationFullName) {
    if (!statusDialog) return;
    try {
        product_server::Invoke(statusDialog, product_server::kStatusAnnouncePrintJob, DISPATCH_METHOD,
                               {_variant_t(outFile), _variant_t(presentationFullName)});
    } catch (...) {
        // Without the announcement the product never confirms the job, and
        // the completion check reports the failure.
    }
}

int SetPpt12PrintSettings(CScribex& s, Ppt12PrintSettings& saved) {
    // Cleared first, so that a flag set below means the value really existed.
    saved = {};
    if (s.pptMajorVersion != 12) return kScbxNoError;
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPpt12OptionsKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key.key) !=
        ERROR_SUCCESS)
        return kScbxErrorFailed;
    DWORD value = 0;
    // The flag tells a missing value from a stored 0: the restore deletes the first and writes
    // back the second.
    if (ReadRegistryDword(key.key, u"PrintTileMem", value)) saved.printTileMem = value, saved.flags |= kPpt12HadTileMem;
    if (write_dword(key.key, u"PrintTileMem", 0) != ERROR_SUCCESS) return kScbxErrorFailed;
    // Each old value is mirrored right after its write and before the next value is touched, so
    // the module's settings hold a copy while PowerPoint's are changed.
    MirrorPpt12PrintSettings(s, saved, kPpt12HadTileMem);
    if (ReadRegistryDword(key.key, u"PrintDisableRasterEffects", value))
        saved.disableRasterEffects = value, saved.flags |= kPpt12HadDisableRaster;
    if (write_dword(key.key, u"PrintDisableRasterEffects", 0) == ERROR_SUCCESS)
        MirrorPpt12PrintSettings(s, saved, kPpt12HadDisableRaster);
    // A second write that failed is not reported: the print goes ahead, and the restore still
    // handles both values.
    return kScbxNoError;
}

int RestorePpt12PrintSettings(CScribex& s, const Ppt12PrintSettings& saved) {
    if (s.pptMajorVersion != 12) return kScbxNoError;
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPpt12OptionsKey, 0, KEY_SET_VALUE, &key.key) != ERROR_SUCCESS)
        return kScbxNoError;
    // If PrintTileMem was 500, it is 0 during the print and 500 is written back; if it did not
    // exist, the 0 is deleted.
    auto put_back = [&](const char16_t* name, uint32_t flag, uint32_t value) {
        if (saved.flags & flag)
            write_dword(key.key, name, value);
        else
            RegDeleteValueW(key.key, name);
    };
    put_back(u"PrintTileMem", kPpt12HadTileMem, saved.printTileMem);
    put_back(u"PrintDisableRasterEffects", kPpt12HadDisableRaster, saved.disableRasterEffects);
    // Comes last, so the mirror lasts as long as the changed values. When the options key cannot
    // be opened, the return above leaves the mirror in place.
    ClearPpt12PrintSettingsMirror(s);
    return kScbxNoError;
}

void MirrorPpt12PrintSettings(CScribex&, const Ppt12PrintSettings& saved, uint32_t mask) {
    KeyHolder key;
    // Opens the key without creating it, so nothing is mirrored when the module has no settings
    // key.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kModuleSettingsKey, 0, KEY_SET_VALUE, &key.key) != ERROR_SUCCESS) return;
    write_dword(key.key, u"PPT12RestoreFlags", saved.flags);
    // mask names the value just changed. On the second call flags may hold both bits, but only the
    // raster value is written again.
    uint32_t both = saved.flags & mask;
    if (both & kPpt12HadTileMem) write_dword(key.key, u"PPT12PrintTileMem", saved.printTileMem);
    if (both & kPpt12HadDisableRaster) write_dword(key.key, u"PPT12DisableRasterFX", saved.disableRasterEffects);
}

void ClearPpt12PrintSettingsMirror(CScribex&) {
    KeyHolder key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kModuleSettingsKey, 0, KEY_SET_VALUE, &key.key) != ERROR_SUCCESS) return;
    for (const char16_t* name : {u"PPT12RestoreFlags", u"PPT12PrintTileMem", u"PPT12DisableRasterFX"})
        RegDeleteValueW(key.key, name);
}

void SavePrintRanges(PowerPoint::PrintRanges* ranges) {
    // Emptied before the null check, so ranges of an earlier print-out cannot come back through a
    // later restore.
    gPrintRanges.clear();
    if (!ranges) return;
    long count = ranges->GetCount();
    // Office collections count from 1, so the last item is number count.
    for (long i = 1; i <= count; ++i) {
        PowerPoint::PrintRangePtr range = ranges->Item(i);
        if (range) gPrintRanges.emplace_back(int32_t(range->GetStart()), int32_t(range->GetEnd()));
    }
}

void RestorePrintRanges(PowerPoint::PrintRanges* ranges) {
    if (!ranges) return;
    // Without this the saved ranges would be added to those already there. An empty saved set
    // leaves the presentation with no ranges.
    ranges->ClearAll();
    for (const auto& [start, end] : gPrintRanges) ranges->Add(start, end);
}

const std::vector<std::pair<int32_t, int32_t>>& SavedPrintRanges() { return gPrintRanges; }
