/*
 * Chooses the temporary file a conversion writes and the final name of its PDF.
 * CScribex::GetFinalPdfName leads: it sets the temporary name, then, unless the request is silent,
 * takes the final name from MakeSharePdfName, from the save dialog, or from ResolveDefaultPdfName,
 * which asks about an existing file before calling that dialog. An empty choice counts as
 * cancelled. A COptionsInfo goes along to the dialog to answer questions about PowerPoint's
 * selection and slides.
 */
#include "support/output_name.h"

#include <new>

#include <shlwapi.h>

#include "support/analytics_reporter.h"
#include "support/bstr_text.h"
#include "support/dispatch_by_id.h"
#include "support/file_extension.h"
#include "support/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr DISPID kLocalizedString = 1;  // strings object
constexpr DISPID kMessageBox = 27;      // product object
constexpr DISPID kSaveDialog = 11;      // product object
constexpr int kShareNameAttempts = 499;

std::u16string temp_folder() {
    WCHAR folder[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, folder);
    // A return above MAX_PATH is the size needed, not a length, so the buffer holds no usable
    // path.
    if (n == 0 || n > MAX_PATH) return {};
    return folder;
}

bool starts_with_no_case(std::u16string_view text, std::u16string_view head) {
    return text.size() >= head.size() && win::compare_no_case(text.substr(0, head.size()), head) == 0;
}

void send_save_as_event(CScribex& scribex, bool cancelled) {
    // The first matching request type names the event, in the order share, review, sign. For other
    // requests the event stays null and nothing is sent.
    const char16_t* event = nullptr;
    if (scribex.options.shareRequest)
        event = u"Create_Share_SaveAs_Pdf";
    else if (scribex.options.reviewRequest)
        event = u"Create_Review_SaveAs_Pdf";
    else if (scribex.options.signRequest)
        event = u"Create_Sign_SaveAs_Pdf";
    if (!event) return;
    try {
        // The reporter is made on first use and kept in scribex for later events.
        if (!scribex.analyticsReporter) scribex.analyticsReporter = new CAnalyticsReporter();
        IDispatch* dialog = StatusDialogOf(scribex.progressDialog);
        if (dialog) dialog->AddRef();
        if (scribex.settingsObject) scribex.settingsObject->AddRef();
        scribex.analyticsReporter->SetComObjects(dialog, scribex.settingsObject);
        scribex.analyticsReporter->SendAnalyticsEvent(event, u"Powerpoint", cancelled ? u"Cancel" : u"OK");
    } catch (...) {
        // Analytics never decide a conversion.
    }
}

}  // namespace

COptionsInfo::COptionsInfo(PowerPoint::_Application* application, PowerPoint::_Presentation* presentation)
    : application_(application), presentation_(presentation) {
    // The references keep both objects alive as long as this one; either may be null, and the
    // methods that use them check for it.
    if (application_) application_->AddRef();
    if (presentation_) presentation_->AddRef();
}

COptionsInfo::~COptionsInfo() {
    if (presentation_) presentation_->Release();
    if (application_) application_->Release();
}

STDMETHODIMP COptionsInfo::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == uuid_of<IOptionsInfo>() || riid == IID_IUnknown) {
        *ppv = static_cast<IOptionsInfo*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COptionsInfo::AddRef() { return ULONG(++refs_); }

STDMETHODIMP_(ULONG) COptionsInfo::Release() {
    // The count starts at one for the creator, so the object must be made with new and ends with
    // the last Release. The local copy is needed because refs_ is gone after the delete.
    long left = --refs_;
    if (left == 0) delete this;
    return ULONG(left);
}

int COptionsInfo::IsSlidesSelection() {
    try {
        if (!application_) return 0;
        // Only a selection of whole slides gives 1; another kind of selection, or an error such as
        // having no active window, gives 0.
        return application_->GetActiveWindow()->GetSelection()->GetType() == PowerPoint::ppSelectionSlides ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int COptionsInfo::GetSlideCount() {
    if (!presentation_) return 0;
    try {
        return int(presentation_->GetSlides()->GetCount());
    } catch (...) {
        // A failing call gives -1, which keeps it apart from the 0 for no presentation.
        return -1;
    }
}

// Holds the third place after the IUnknown methods in the interface's method table, so it must
// stay even though its answer is fixed.
int COptionsInfo::NotSupported() { return -1; }

_bstr_t MakeTempFileName() {
    std::u16string folder = temp_folder();
    WCHAR name[MAX_PATH + 1] = {};
    // With 0 as the number, GetTempFileNameW looks for an unused name and creates the file, which
    // is why there is one to delete.
    if (folder.empty() || GetTempFileNameW(folder.c_str(), u"ppt", 0, name) == 0) return _bstr_t(u"");
    DeleteFileW(name);
    return _bstr_t(name);
}

bool IsHttpUrl(const _bstr_t& text) {
    std::u16string s = TextOf(text);
    if (s.size() <= 9) return false;
    return starts_with_no_case(s, u"https://") || starts_with_no_case(s, u"http://");
}

_bstr_t ShowProductSaveDialog(IDispatch* product, const _bstr_t& folder, int showDialog, const _bstr_t& fileName,
                              IOptionsInfo* info) {
    _variant_t options;
    options.vt = VT_UNKNOWN;
    options.punkVal = info;
    // The _variant_t releases its pointer when destroyed, so it needs a reference of its own; the
    // caller's stays untouched.
    if (info) info->AddRef();
    _variant_t chosen = InvokeByIdOrThrow(
        product, kSaveDialog, DISPATCH_METHOD,
        {_variant_t(folder), _variant_t(long(showDialog)), _variant_t(fileName), options});
    if (chosen.vt == VT_EMPTY || chosen.vt == VT_NULL) return _bstr_t(u"");
    chosen.ChangeType(VT_BSTR);
    // Detach gives up the BSTR and false makes the _bstr_t take it over without a copy, so it is
    // freed exactly once.
    return _bstr_t(chosen.Detach().bstrVal, false);
}

std::u16string MakeSharePdfName(const std::u16string& tempFolder, const std::u16string& base) {
    std::u16string candidate = tempFolder + base + u".pdf";
    for (int attempt = 1; attempt <= kShareNameAttempts; ++attempt) {
        // Must be asked before CreateFileW, because OPEN_ALWAYS creates a missing file and the
        // probe could then not be told from a file that was already there.
        bool existed = PathFileExistsW(candidate.c_str()) != FALSE;
        // Share mode 0 makes the open fail while another handle to the file is in use. An existing
        // file that nobody holds open is therefore accepted, and its name is used again.
        HANDLE h = CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            if (!existed) DeleteFileW(candidate.c_str());
            return candidate;
        }
        // With base "Plan", a locked Plan.pdf leads to Plan(1).pdf, then Plan(2).pdf. The 499
        // attempts test Plan.pdf and numbers 1 to 498; the name with 499 is returned untested.
        candidate = tempFolder + base + u"(" + win::to_utf16(std::to_string(attempt)) + u").pdf";
    }
    return candidate;
}

int ShowMessageBoxWithText(const _bstr_t& text, int captionId, UINT flags, int silentAnswer, const CScribex& scribex) {
    if (scribex.silentRequest && scribex.noPromptCopy) return silentAnswer;
    try {
        // Only the caption is looked up by id. If that lookup fails, no box appears and the silent
        // answer is returned.
        _variant_t caption = InvokeByIdOrThrow(scribex.stringsObject, kLocalizedString, DISPATCH_METHOD,
                                               {_variant_t(long(captionId))});
        caption.ChangeType(VT_BSTR);
        long hwnd = long(int32_t(uintptr_t(scribex.hwnd)));
        _variant_t answer = InvokeByIdOrThrow(scribex.productObject, kMessageBox, DISPATCH_METHOD,
                                              {_variant_t(hwnd), _variant_t(text), caption, _variant_t(long(flags))});
        return int(long(answer));
    } catch (...) {
        return silentAnswer;
    }
}

std::u16string FillStringPlaceholder(std::u16string_view text, std::u16string_view value) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%') continue;
        // A doubled percent sign is stepped over and stays doubled: "100%% %s" filled with "a.pdf"
        // gives "100%% a.pdf".
        if (text[i + 1] == u'%') {
            ++i;
            continue;
        }
        size_t length = text[i + 1] == u's' ? 2 : (text.substr(i + 1, 2) == u"ls" ? 3 : 0);
        if (!length) continue;
        return std::u16string(text.substr(0, i)) + std::u16string(value) + std::u16string(text.substr(i + length));
    }
    return std::u16string(text);
}

int CScribex::GetFinalPdfName() {
    options.tempPdfName = MakeTempFileName();
    outputName = options.tempPdfName;
    // Reset on each call, and set to 1 below only for a presentation opened from a web address.
    attachGate = 0;
    // A silent request ends here with the temporary name set and options.finalPdfName unchanged.
    if (silentRequest) return 0;

    if (!presentation) _com_issue_error(E_POINTER);
    std::u16string full_name = TextOf(presentation->GetFullName());
    WCHAR drive[_MAX_DRIVE] = {}, dir[256] = {}, file[256] = {}, ext[256] = {};
    WCHAR folder[MAX_PATH] = {};
    // The buffers for folder, file and extension hold 256 units with the terminator, so a full
    // name of up to 255 units fits whichever part is longest.
    if (full_name.size() > 255) {
        ShowMessageBoxById(3479, 3003, MB_ICONEXCLAMATION, IDOK, MessageOwner());
        return kScbxCancelled;
    }
    _wsplitpath_s(full_name.c_str(), drive, _MAX_DRIVE, dir, 256, file, 256, ext, 256);
    _wmakepath_s(folder, MAX_PATH, drive, dir, nullptr, nullptr);
    bool web = IsHttpUrl(full_name.c_str());
    if (web) attachGate = 1;

    _bstr_t chosen(u"");
    // A share request takes precedence over the prompt setting, and no dialog is shown for it.
    if (options.shareRequestAllowed) {
        chosen = MakeSharePdfName(temp_folder(), RemoveExtensionW(TextOf(presentation->GetName()))).c_str();
    } else if (options.promptForFileName) {
        COptionsInfo* info = new COptionsInfo(application, presentation);
        try {
            if (web) {
                // A web address gives no local path to propose, so the name is built from the
                // presentation's name alone.
                std::u16string name = RemoveExtensionW(TextOf(presentation->GetName())) + u".pdf";
                chosen = ShowProductSaveDialog(productObject, u"", 1, name.c_str(), info);
            } else {
                WCHAR name[MAX_PATH] = {};
                _wmakepath_s(name, MAX_PATH, nullptr, nullptr, file, u"pdf");
                chosen = ShowProductSaveDialog(productObject, folder, 1, name, info);
            }
        } catch (...) {
            // The creator's reference is dropped on the error path as well, before the error goes
            // on to the caller.
            info->Release();
            throw;
        }
        info->Release();
    } else {
        WCHAR path[MAX_PATH] = {};
        _wmakepath_s(path, MAX_PATH, drive, dir, file, u"pdf");
        chosen = ResolveDefaultPdfName(path, folder);
    }
    bool cancelled = chosen.length() == 0;
    // On cancel the earlier finalPdfName is kept; the analytics event is sent in both cases.
    if (!cancelled) options.finalPdfName = chosen;
    send_save_as_event(*this, cancelled);
    return cancelled ? kScbxCancelled : 0;
}

_bstr_t CScribex::ResolveDefaultPdfName(const _bstr_t& default_path, const _bstr_t& folder) {
    int show = 0;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(default_path, &found);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        _variant_t text = InvokeByIdOrThrow(stringsObject, kLocalizedString, DISPATCH_METHOD, {_variant_t(3226L)});
        text.ChangeType(VT_BSTR);
        std::u16string filled = FillStringPlaceholder(TextOf(text.bstrVal), TextOf(default_path));
        if (filled.size() > 510) filled.resize(510);
        // IDYES is also the answer when the box cannot be shown, so a failure there counts as
        // consent to replace the file.
        int answer = ShowMessageBoxWithText(filled.c_str(), 3003, MB_YESNO | MB_ICONEXCLAMATION, IDYES, *this);
        show = answer != IDYES ? 1 : 0;
    }
    COptionsInfo* info = new COptionsInfo(application, presentation);
    _bstr_t chosen;
    try {
        // The dialog method is called whether or not the file exists; only show differs. Its
        // answer, not default_path, becomes the result.
        chosen = ShowProductSaveDialog(productObject, folder, show, default_path, info);
    } catch (...) {
        info->Release();
        throw;
    }
    info->Release();
    return chosen;
}
