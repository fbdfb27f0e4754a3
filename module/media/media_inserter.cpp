/*
 * Puts a video, audio or SWF file chosen in a settings dialog on the current slide as a player
 * control. One public call runs the stages in a fixed order: set-up, slide check, dialog, asset
 * copying, control creation and clean-up, each relying on members the earlier ones filled in. Path
 * members change meaning on the way: they start as source files, become targets in a folder beside
 * the presentation, and end as relative URLs. Failures travel as HRESULTs, while two flags, a
 * folder state and a list of created files tell the clean-up what to undo.
 */
#include "media/media_inserter.h"

#include <shellapi.h>
#include <shlobj.h>
#include <wingdi.h>

#include "media/poster_bitmap_file.h"
#include "media/transcoder_options_info.h"
#include "media/url_coding.h"
#include "pdf/folio_loader.h"
#include "product/product_interfaces.h"
#include "support/analytics_reporter.h"
#include "support/bstr_text.h"
#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"
#include "support/file_extension.h"
#include "support/product_strings.h"
#include "support/registry_helpers.h"
#include "support/shape_placement.h"
#include "win/text.h"

namespace {

// 1 + 2 + 4 + 16, in the order named.
constexpr DWORD kClassContext = 23;  // in-process, handler, local and remote servers
constexpr const char16_t* kPlayerProgId = u"Vividwave.Vividwave";
// The product's help page on media insertion, on a reserved host until the
// product names its own.
constexpr const char16_t* kMediaHelpUrl = u"https://help.torvane.example/lumora/insert-media";
// Compared with the high word of the control's PlayerVersion in CheckPlayerControl.
constexpr int kMinPlayerMajorVersion = 9;

// Children of the product object and the video-settings dialog's method.
constexpr DISPID kSetVersionName = 1;
constexpr DISPID kProductStrings = 9;
constexpr DISPID kProductSettings = 4;
constexpr DISPID kProductVideoSettings = 41;
constexpr DISPID kShowVideoSettings = 2;

_bstr_t Bstr(const std::u16string& text) { return _bstr_t(text.c_str()); }

bool FileExists(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::u16string& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Text without the character comes back whole: with a dot, "clip.flv" gives "flv" but "clip" gives
// "clip".
std::u16string AfterLast(const std::u16string& text, char16_t c) {
    size_t at = text.rfind(c);
    return at == std::u16string::npos ? text : text.substr(at + 1);
}

// The result is null on failure, and hr tells why; CheckPlayerControl needs that code to tell a
// blocked control from a missing one.
IDispatchPtr CreateByProgId(const char16_t* progId, HRESULT& hr) {
    CLSID clsid{};
    hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return nullptr;
    IDispatch* object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, kClassContext, IID_IDispatch, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return nullptr;
    // CoCreateInstance already counted this reference; false makes the smart pointer take it over
    // without adding another.
    return IDispatchPtr(object, false);
}

// A child of the product object by method id, asked for its product
// interface: a failure other than E_NOINTERFACE raises.
IDispatchPtr ProductChild(IDispatch* product, DISPID id, const IID& iid) {
    _variant_t child = InvokeByIdOrThrow(product, id, DISPATCH_METHOD, {});
    // A method that answers without an object gives null here, which CreateProductObjects turns
    // into E_FAIL.
    if (child.vt != VT_DISPATCH || !child.pdispVal) return nullptr;
    IDispatch* typed = nullptr;
    HRESULT hr = child.pdispVal->QueryInterface(iid, reinterpret_cast<void**>(&typed));
    if (hr == E_NOINTERFACE) return nullptr;
    if (FAILED(hr)) _com_issue_error(hr);
    return IDispatchPtr(typed, false);
}

void PutByName(IDispatch* object, const char16_t* name, const _variant_t& value) {
    HRESULT hr = PutPropertyByName(object, name, &value);
    if (FAILED(hr)) _com_issue_error(hr);
}

}  // namespace

_bstr_t GetPresentationPath(PowerPoint::_Presentation* presentation) { return presentation->GetPath(); }

_bstr_t GetApplicationVersion(PowerPoint::_Application* application) { return application->GetVersion(); }

// Answers an empty string when the read fails or the value is no string, so that
// InsertPlayerControl can append its marker either way.
_bstr_t GetControlRemoteValue(IDispatch* control) {
    _variant_t value;
    if (FAILED(GetPropertyByName(control, u"VWRemote", &value)) || value.vt != VT_BSTR) return _bstr_t(u"");
    return _bstr_t(value.bstrVal);
}

void AddShapeTag(PowerPoint::TagsPtr tags, const _bstr_t& name, const _bstr_t& value) { tags->Add(name, value); }

// Tests the name alone, not the disk. "clip.flv" passes; "..\clip.flv" fails on the backslash and
// "C:clip.flv" on the colon. A name such as "a..b" is accepted, since dots matter only when they
// are the whole name.
bool IsPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(u"\\/:") == std::u16string::npos;
}

CMediaInserter::CMediaInserter() = default;

CMediaInserter::~CMediaInserter() {
    if (options_) options_->Release();
}

// Failures are not reported to the caller: the stages show their own messages and this method just
// returns.
void CMediaInserter::InsertMedia(IUnknown* application) {
    if (!application) return;
    PowerPoint::_Application* app = nullptr;
    if (FAILED(application->QueryInterface(uuid_of<PowerPoint::_Application>(), reinterpret_cast<void**>(&app))) ||
        !app)
        return;
    // Attach takes over the reference QueryInterface returned, without another AddRef.
    application_.Attach(app);
    try {
        if (FAILED(SetUp())) return;
        ReportInsertMediaEvent();
        // Returning without CleanUp is enough here: the first two stages create no files or
        // folders, and CopyPlayerAssets calls CleanUp itself before it fails.
        if (FAILED(CheckTargetSlide()) || FAILED(RunVideoSettingsDialog()) || FAILED(PrepareAssets())) return;
        // The control's result needs no test: InsertPlayerControl records a failure in the two
        // delete flags, and CleanUp runs after success and failure alike, acting on the flags
        // alone.
        if (SUCCEEDED(CopyMediaIntoAssets())) InsertPlayerControl();
        CleanUp();
    } catch (...) {
        // Nothing leaves the export.
    }
}

// ---- set-up -----------------------------------------------------------------

HRESULT CMediaInserter::SetUp() {
    // The product objects come first because strings_ is among them: until it is set,
    // ShowInserterMessage shows nothing. The later checks need application_ and presentation_, and
    // each step runs only if the one before it succeeded.
    HRESULT hr = CreateProductObjects();
    if (SUCCEEDED(hr)) hr = GetActiveObjects();
    if (SUCCEEDED(hr)) hr = EnsurePresentationSaved();
    if (SUCCEEDED(hr)) hr = CheckPlayerControl();
    if (FAILED(hr)) return hr;
    // The media probes read files through the PDF library.
    if (!LoadFolioLibrary()) {
        ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CMediaInserter::CreateProductObjects() {
    try {
        HRESULT hr = S_OK;
        applicationInfo_ = CreateByProgId(u"TorvaneScribexX.ApplicationInfo", hr);
        if (FAILED(hr)) return hr;
        // The host name is "p" followed by PowerPoint's version, for example "p16.0" for version
        // 16.0.
        _bstr_t host = _bstr_t(u"p") + GetApplicationVersion(application_);
        InvokeByIdOrThrow(applicationInfo_, kSetVersionName, DISPATCH_METHOD, {_variant_t(host)});
        product_ = CreateByProgId(u"TorvaneScribexX.Word", hr);
        if (FAILED(hr)) return hr;
        strings_ = ProductChild(product_, kProductStrings, uuid_of<product::IScribexStrings>());
        settings_ = ProductChild(product_, kProductSettings, IID_IDispatch);
        videoSettings_ = ProductChild(product_, kProductVideoSettings, uuid_of<product::IScribexVideoSettings>());
        statusDialog_ = CreateByProgId(u"TorvaneScribexX.WordStatusDlg", hr);
        // hr holds the status dialog's creation result at this point, so set-up also fails without
        // that object, even when the three children are there.
        return strings_ && settings_ && videoSettings_ ? hr : E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CMediaInserter::GetActiveObjects() {
    presentation_ = application_->GetActivePresentation();
    if (!presentation_ || presentation_->GetSlides()->GetCount() < 1) {
        ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    window_ = application_->GetActiveWindow();
    appWindow_ = reinterpret_cast<HWND>(static_cast<INT_PTR>(application_->GetHWND()));
    return S_OK;
}

HRESULT CMediaInserter::EnsurePresentationSaved() {
    // Kept for CleanUp: deleting a half-made shape would leave a presentation that had no changes
    // marked as changed.
    savedState_ = presentation_->GetSaved() ? 1 : 0;
    // PowerPoint gives an empty path until a presentation is first saved. The Assets folder is
    // placed beside the file, so insertion cannot go on without one.
    if (GetPresentationPath(presentation_).length() != 0) return S_OK;
    if (ShowInserterMessage(kMsgNotSaved, kMsgCaption, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return E_FAIL;
    _variant_t dialog;
    if (SUCCEEDED(GetPropertyByName(application_, u"FileDialog", &dialog, {_variant_t(2L)})) &&
        dialog.vt == VT_DISPATCH && dialog.pdispVal) {
        WCHAR documents[MAX_PATH] = {};
        // The dialog is meant to open in the user's documents; if the folder is unknown, the
        // current directory stays as it was.
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents)))
            SetCurrentDirectoryW(documents);
        _variant_t name(presentation_->GetName());
        PutPropertyByName(dialog.pdispVal, u"InitialFileName", &name);
        _variant_t shown;
        // Show answers nonzero when the user confirms, and only Execute then carries out the save.
        if (SUCCEEDED(InvokeMethodByName(dialog.pdispVal, u"Show", &shown)) && shown.vt != VT_EMPTY &&
            long(shown) != 0) {
            _variant_t unused;
            InvokeMethodByName(dialog.pdispVal, u"Execute", &unused);
        }
    }
    // The path is read again instead of trusting the dialog's results: a cancelled, failed or
    // unavailable dialog all leave it empty and end here.
    if (GetPresentationPath(presentation_).length() == 0) {
        ShowInserterMessage(kMsgStillNotSaved, kMsgCaption, MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    // The save has just left the presentation without pending changes.
    savedState_ = 1;
    return S_OK;
}

HRESULT CMediaInserter::CheckPlayerControl() {
    HRESULT hr = S_OK;
    playerControl_ = CreateByProgId(kPlayerProgId, hr);
    if (SUCCEEDED(hr)) {
        _variant_t version;
        // PlayerVersion packs the major version into the high 16 bits: 0x000A0000 shifted right by
        // 16 gives 10, which passes the minimum of 9, while 0x00080000 gives 8 and fails. The
        // value is first converted to VT_I4 so that lVal can be read.
        if (FAILED(InvokeMethodByName(playerControl_, u"PlayerVersion", &version)) ||
            FAILED(VariantChangeType(&version, &version, 0, VT_I4)) ||
            ((version.lVal >> 16) & 0xFFFF) < kMinPlayerMajorVersion)
            hr = E_FAIL;
    }
    if (SUCCEEDED(hr)) return hr;
    // Access denied means the control exists but may not be created, so the user is offered the
    // help page rather than the message for a missing control. The insertion ends in both cases.
    if (hr == E_ACCESSDENIED) {
        HWND owner = window_ ? reinterpret_cast<HWND>(static_cast<INT_PTR>(window_->GetHWND())) : appWindow_;
        if (ShowInserterMessage(kMsgControlBlocked, kMsgCaption, MB_OKCANCEL | MB_ICONEXCLAMATION, owner) == IDOK)
            ShellExecuteW(owner, u"open", kMediaHelpUrl, nullptr, nullptr, SW_SHOW);
        return hr;
    }
    ShowInserterMessage(kMsgNoControl, kMsgCaption, MB_ICONEXCLAMATION);
    return hr;
}

// ---- the slide --------------------------------------------------------------

HRESULT CMediaInserter::CheckTargetSlide() {
    try {
        // The view check must come first: it fails when window_ is null, and GetTargetShapes uses
        // window_ without testing it.
        HRESULT hr = CheckViewType();
        return SUCCEEDED(hr) ? GetTargetShapes() : hr;
    } catch (...) {
        ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
        return E_FAIL;
    }
}

HRESULT CMediaInserter::CheckViewType() {
    // A missing window counts as view 0, which is not in the accepted list.
    long view = window_ ? long(window_->GetViewType()) : 0;
    if (view == 1 || view == 2 || view == 7 || view == 8 || view == 9) return S_OK;
    ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
    return E_INVALIDARG;
}

HRESULT CMediaInserter::GetTargetShapes() {
    PowerPoint::SelectionPtr selection = window_->GetSelection();
    // A selection of exactly one slide decides the target. With two slides selected, or none, the
    // slide shown in the view is used below.
    if (selection && long(selection->GetType()) == 1) {
        PowerPoint::SlideRangePtr range = selection->GetSlideRange();
        _variant_t shapes;
        if (range && range->GetCount() == 1 && SUCCEEDED(GetPropertyByName(range, u"Shapes", &shapes)) &&
            shapes.vt == VT_DISPATCH && shapes.pdispVal)
            targetShapes_ = shapes.pdispVal;
    }
    if (!targetShapes_) {
        PowerPoint::ViewPtr view = window_->GetView();
        IDispatchPtr slide = view ? view->GetSlide() : nullptr;
        _variant_t shapes;
        if (slide && SUCCEEDED(GetPropertyByName(slide, u"Shapes", &shapes)) && shapes.vt == VT_DISPATCH &&
            shapes.pdispVal)
            targetShapes_ = shapes.pdispVal;
    }
    if (targetShapes_) return S_OK;
    ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
    return E_FAIL;
}

// ---- the dialog -------------------------------------------------------------

HRESULT CMediaInserter::RunVideoSettingsDialog() {
    HRESULT hr = CreateTranscoderOptions();
    if (SUCCEEDED(hr)) hr = ShowVideoSettingsDialog();
    if (FAILED(hr)) return hr;
    return ReadDialogResults();
}

HRESULT CMediaInserter::CreateTranscoderOptions() {
    // The new object's first reference is held in a raw pointer until the destructor releases it.
    // The dialog writes its answers into this same object, so it has to outlive
    // ShowVideoSettingsDialog.
    options_ = new CTranscoderOptionsInfo();
    PowerPoint::PageSetupPtr page = presentation_->GetPageSetup();
    float width = page->GetSlideWidth(), height = page->GetSlideHeight();
    HWND active = reinterpret_cast<HWND>(static_cast<INT_PTR>(window_->GetHWND()));
    HDC dc = GetDC(active);
    if (dc) {
        // A device that reports no resolution keeps the screen's 96.
        if (int x = GetDeviceCaps(dc, LOGPIXELSX); x > 0) dpiX_ = x;
        if (int y = GetDeviceCaps(dc, LOGPIXELSY); y > 0) dpiY_ = y;
        ReleaseDC(active, dc);
    }
    // PowerPoint measures slides in points, 72 to the inch, and the dialog is given pixels: a
    // width of 720 points at 96 dpi becomes 720 / 72 * 96 = 960. ReadDialogResults converts back
    // with the same dpi values.
    options_->slideWidth = int(width / 72.0f * float(dpiX_));
    options_->slideHeight = int(height / 72.0f * float(dpiY_));
    return S_OK;
}

HRESULT CMediaInserter::ShowVideoSettingsDialog() {
    HRESULT hr = E_FAIL;
    try {
        _variant_t argument(static_cast<IUnknown*>(static_cast<ITranscoderOptionsInfo*>(options_)));
        _variant_t result = InvokeByIdOrThrow(videoSettings_, kShowVideoSettings, DISPATCH_METHOD, {argument});
        // The dialog's outcome comes as an HRESULT inside a VT_ERROR variant; an answer of another
        // type counts as a failure.
        hr = result.vt == VT_ERROR ? result.scode : E_FAIL;
    } catch (...) {
        hr = E_FAIL;
    }
    // E_ABORT ends the insertion without a message; other failures are shown to the user.
    if (SUCCEEDED(hr) || hr == E_ABORT) return hr;
    ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
    return hr;
}

HRESULT CMediaInserter::ReadDialogResults() {
    mediaPath_ = options_->GetMediaPath();
    mediaName_ = options_->GetMediaName();
    skinName_ = options_->GetSkinName();
    // Both names become parts of paths in the Assets folder: only plain file
    // names, so that neither "..\" nor a drive can reach outside it.
    if (!FileExists(mediaPath_) || !IsPlainFileName(mediaName_) ||
        (!skinName_.empty() && !IsPlainFileName(skinName_))) {
        ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    mediaTargetPath_ = Bstr(mediaPath_);
    posterBitmap_ = options_->GetPosterBitmap();
    mediaKind_ = options_->GetMediaKind();
    hasVideo_ = options_->GetHasVideo();
    duration_ = options_->GetDuration();
    playerHeight_ = options_->GetPlayerHeight();
    playerWidth_ = options_->GetPlayerWidth();
    // The way back from pixels to points: a player 320 pixels wide at 96 dpi is 320 / 96 * 72 =
    // 240 points wide.
    playerWidthPt_ = float(playerWidth_) / float(dpiX_) * 72.0f;
    playerHeightPt_ = float(playerHeight_) / float(dpiY_) * 72.0f;
    return S_OK;
}

// ---- the assets -------------------------------------------------------------

bool CMediaInserter::IsSwfMedia() const { return _wcsicmp(mediaExtension_.c_str(), u"swf") == 0; }

HRESULT CMediaInserter::PrepareAssets() {
    // The order matters: CopyPlayerAssets needs the player file name and source paths that
    // ChoosePlayer sets.
    HRESULT hr = ChoosePlayer();
    if (FAILED(hr)) return hr;
    SavePosterBitmap();
    return CopyPlayerAssets();
}

HRESULT CMediaInserter::ChoosePlayer() {
    mediaExtension_ = AfterLast(mediaPath_, u'.');
    // An SWF file is its own movie, so the player and skin paths stay unset and CopyPlayerAssets
    // skips copying them.
    if (IsSwfMedia()) return S_OK;
    _bstr_t install;
    GetSmelterInstallDir(install);
    if (install.length() == 0) {
        ShowInserterMessage(kMsgPlayerMissing, kMsgCaption, MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    std::u16string skins = TextOf(install) + u"\\Multimedia Skins\\";
    skinPath_ = Bstr(skins + skinName_);
    // Only mp3, in upper or lower case, gets the audio player; other extensions get the video
    // player.
    playerFileName_ = _wcsicmp(mediaExtension_.c_str(), u"mp3") == 0 ? u"AudioPlayer.swf" : u"VideoPlayer.swf";
    playerPath_ = Bstr(skins + u"Players\\" + TextOf(playerFileName_));
    if (!FileExists(TextOf(playerPath_))) {
        ShowInserterMessage(kMsgPlayerMissing, kMsgCaption, MB_ICONEXCLAMATION);
        return E_FAIL;
    }
    playerCopyPath_ = playerPath_;
    skinCopyPath_ = skinPath_;
    return S_OK;
}

void CMediaInserter::SavePosterBitmap() {
    if (!posterBitmap_) return;
    WCHAR folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    // With 0 as its number, GetTempFileNameW picks a free name and creates an empty .tmp file
    // under it. Only the name is wanted: "LumA1B2.tmp" becomes "LumA1B2.bmp" for the poster, and
    // the empty file is deleted below.
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, u"LumM", 0, name)) return;
    std::u16string created = name;
    size_t dot = created.rfind(u'.');
    posterPath_ = Bstr((dot == std::u16string::npos ? created : created.substr(0, dot)) + u".bmp");
    DeleteFileW(created.c_str());
    SaveBitmapToFile(static_cast<const char16_t*>(posterPath_), posterBitmap_);
}

// Copies one file and remembers it for CleanUp. Without overwrite, a file already at the target
// counts as success and is left untouched.
bool CMediaInserter::CopyIntoAssets(const _bstr_t& from, const _bstr_t& to, bool overwrite) {
    const char16_t* target = static_cast<const char16_t*>(to);
    // Must be read before the copy, because afterwards the target exists in either case. A file
    // that was there earlier never enters createdFiles_, so CleanUp cannot delete it.
    bool existed = FileExists(TextOf(to));
    if (!CopyFileW(static_cast<const char16_t*>(from), target, overwrite ? FALSE : TRUE)) {
        DWORD error = GetLastError();
        return !overwrite && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
    }
    if (!existed) createdFiles_.push_back(to);
    return true;
}

HRESULT CMediaInserter::CopyPlayerAssets() {
    std::u16string folder = TextOf(GetPresentationPath(presentation_));
    std::u16string fileName = TextOf(presentation_->GetName());
    std::u16string name = RemoveExtensionW(fileName);
    size_t dot = fileName.rfind(u'.');
    // "Talk.pptx" gets the folder "Talk_pptx" and "Talk.ppt" gets "Talk", so the two can lie side
    // by side without sharing assets. The same suffix is later appended to the control's VWRemote
    // value.
    if (dot != std::u16string::npos && fileName.substr(dot) == u".pptx") {
        name += u"_pptx";
        companionMarker_ = u"_pptx";
    }
    companionFolder_ = folder + u"\\" + name;
    assetsFolder_ = companionFolder_ + u"\\Assets";
    playerCopyPath_ = Bstr(assetsFolder_ + u"\\" + TextOf(playerFileName_));
    skinCopyPath_ = Bstr(assetsFolder_ + u"\\" + skinName_);
    mediaTargetPath_ = Bstr(assetsFolder_ + u"\\" + mediaName_);

    bool made = true;
    // foldersCreated_ records what CleanUp may remove: 1 when the companion folder was made here,
    // 2 when only Assets was, 0 when both were there already. The companion folder has to come
    // first, since CreateDirectoryW does not create missing parents.
    if (!FolderExists(companionFolder_)) {
        made = CreateDirectoryW(companionFolder_.c_str(), nullptr) != FALSE;
        if (made) foldersCreated_ = 1;
    }
    if (made && !FolderExists(assetsFolder_)) {
        made = CreateDirectoryW(assetsFolder_.c_str(), nullptr) != FALSE;
        if (made && foldersCreated_ != 1) foldersCreated_ = 2;
    }
    if (!made) {
        ShowInserterMessage(kMsgFolderFailed, kMsgCaption, MB_ICONEXCLAMATION, nullptr, assetsFolder_);
        deleteMediaOnFailure_ = 1;
        CleanUp();
        return E_FAIL;
    }
    if (!IsSwfMedia()) {
        // The player and the skin are shared by every insertion into this
        // presentation: an existing copy stays as it is.
        bool copied = CopyIntoAssets(playerPath_, playerCopyPath_, false) &&
                      (skinName_.empty() || CopyIntoAssets(skinPath_, skinCopyPath_, false));
        if (!copied) {
            ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
            deleteMediaOnFailure_ = 1;
            CleanUp();
            return E_FAIL;
        }
        // CopyFileW carries the read-only attribute over to the copy, and DeleteFileW refuses
        // read-only files, so the copies are made writable.
        _wchmod(static_cast<const char16_t*>(playerCopyPath_), _S_IWRITE);
        if (!skinName_.empty()) _wchmod(static_cast<const char16_t*>(skinCopyPath_), _S_IWRITE);
    }
    // Relative paths let the presentation and its folder be moved together: for "Talk.pptx" this
    // is ".\Talk_pptx\Assets\". movieUrl_ holds just this folder until BuildPlayerUrl replaces it
    // with the full URL.
    std::u16string relative = u".\\" + AfterLast(companionFolder_, u'\\') + u"\\Assets\\";
    movieUrl_ = Bstr(relative);
    skinPath_ = Bstr(relative + skinName_);
    playerPath_ = playerFileName_;
    return S_OK;
}

HRESULT CMediaInserter::CopyMediaIntoAssets() {
    if (mediaKind_ != 0) {
        // The free name is chosen before the copy, so although overwriting is allowed, media from
        // an earlier insertion is not replaced.
        MakeUniqueMediaName();
        if (!CopyIntoAssets(Bstr(mediaPath_), mediaTargetPath_, true)) {
            // No player may point at a copy that is not there.
            ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
            deleteMediaOnFailure_ = 1;
            return E_FAIL;
        }
    } else {
        // Kind 0: the control plays the dialog's own file, which is never a copy of ours.
        mediaTargetPath_ = Bstr(mediaPath_);
    }
    // Has to follow the renaming above, because the URL takes its file name from mediaTargetPath_.
    BuildPlayerUrl();
    return S_OK;
}

void CMediaInserter::MakeUniqueMediaName() {
    std::u16string target = TextOf(mediaTargetPath_);
    size_t dot = target.rfind(u'.');
    size_t slash = target.rfind(u'\\');
    // A dot before the last backslash belongs to a folder: in "C:\My.Decks\Assets\clip" it must
    // not split the path, and the number goes at the end.
    if (dot != std::u16string::npos && slash != std::u16string::npos && dot < slash) dot = std::u16string::npos;
    std::u16string base = dot == std::u16string::npos ? target : target.substr(0, dot);
    std::u16string ext = dot == std::u16string::npos ? std::u16string() : target.substr(dot);
    std::u16string candidate = base + ext;
    // If "clip.flv" is taken, "clip_1.flv" is tried, then "clip_2.flv" and so on. A folder of the
    // same name also blocks a candidate.
    for (int n = 1; FileExists(candidate) || FolderExists(candidate); ++n) {
        std::string digits = std::to_string(n);
        candidate = base + u"_" + std::u16string(digits.begin(), digits.end()) + ext;
    }
    mediaTargetPath_ = Bstr(candidate);
}

void CMediaInserter::BuildPlayerUrl() {
    std::u16string name = AfterLast(TextOf(mediaTargetPath_), u'\\');
    // Saved first, because movieUrl_ is both the input, as the relative Assets folder, and the
    // output of this method.
    _bstr_t relative = movieUrl_;
    _bstr_t encodedAssets = UrlEncodeBstr(relative);
    if (IsSwfMedia()) {
        mediaNameInUrl_ = UrlEncodeBstr(Bstr(name));
        movieUrl_ = encodedAssets + mediaNameInUrl_;
        return;
    }
    bool mp3 = _wcsicmp(mediaExtension_.c_str(), u"mp3") == 0;
    // An mp3 source carries the relative Assets folder in front of its name; other media pass the
    // bare name.
    mediaNameInUrl_ = UrlEncodeBstr(mp3 ? relative + Bstr(name) : Bstr(name));
    playerPath_ = UrlEncodeBstr(playerPath_);
    // Before encoding, a video "clip.flv" gives "VideoPlayer.swf?source=clip.flv&skin=" and then
    // the skin's relative path. The parts are encoded one by one, so the separators joining them
    // stay literal.
    movieUrl_ = playerPath_ + _bstr_t(u"?source=") + mediaNameInUrl_ + _bstr_t(u"&skin=") + UrlEncodeBstr(skinPath_);
}

// ---- the control ------------------------------------------------------------

HRESULT CMediaInserter::InsertPlayerControl() {
    try {
        // Drops the instance made by CheckPlayerControl, so that the null test below speaks only
        // of the control on the slide.
        playerControl_ = nullptr;
        _variant_t none;  // an omitted argument
        _variant_t no(false);
        _variant_t added;
        // The arguments follow AddOLEObject's order: the fifth is the class name, the seventh
        // DisplayAsIcon and the last Link. A class name without a file name creates a new, empty
        // control.
        HRESULT hr = InvokeMethodByName(
            targetShapes_, u"AddOLEObject", &added,
            {none, none, none, none, _variant_t(kPlayerProgId), none, no, none, none, none, no});
        if (SUCCEEDED(hr) && added.vt == VT_DISPATCH && added.pdispVal) {
            PowerPoint::Shape* shape = nullptr;
            if (SUCCEEDED(
                    added.pdispVal->QueryInterface(uuid_of<PowerPoint::Shape>(), reinterpret_cast<void**>(&shape))))
                insertedShape_.Attach(shape);
            if (insertedShape_) playerControl_ = insertedShape_->GetOLEFormat()->GetObject();
        }
        if (!playerControl_) {
            // Nothing will play the copies made for it: they go with the shape.
            deleteShapeOnFailure_ = 1;
            deleteMediaOnFailure_ = 1;
            ShowInserterMessage(kMsgCannotInsert, kMsgCaption, MB_ICONEXCLAMATION);
            return E_FAIL;
        }
        if (posterPath_.length() != 0) PutByName(playerControl_, u"VWRemote", _variant_t(posterPath_));
        // Appends to the value just set, so the poster path must be written first: "LumA1B2.bmp"
        // in the temporary folder ends up as its full path followed by "?_pptx".
        if (companionMarker_.length() != 0)
            PutByName(playerControl_, u"VWRemote",
                      _variant_t(GetControlRemoteValue(playerControl_) + _bstr_t(u"?") + companionMarker_));
        PutByName(playerControl_, u"Base", _variant_t(u".\\"));
        if (IsSwfMedia()) PutByName(playerControl_, u"EmbedMovie", _variant_t(true));
        LoadControlMovie(0, movieUrl_);
        PutByName(playerControl_, u"ScaleMode", _variant_t(0L));
        // The size is set before the aspect ratio is locked, since with the lock on, changing the
        // height would also change the width. Centring comes last because it depends on the final
        // size.
        insertedShape_->PutWidth(playerWidthPt_);
        insertedShape_->PutHeight(playerHeightPt_);
        insertedShape_->PutLockAspectRatio(Office::msoTrue);
        CenterShapeOnSlide(insertedShape_, presentation_->GetPageSetup());
        AddMediaTags();
        return hr;
    } catch (...) {
        // A player that could not be set up is not left on the slide.
        deleteShapeOnFailure_ = 1;
        deleteMediaOnFailure_ = 1;
        return E_FAIL;
    }
}

void CMediaInserter::LoadControlMovie(long layer, const _bstr_t& url) {
    _variant_t unused;
    HRESULT hr = InvokeMethodByName(playerControl_, u"LoadMovie", &unused, {_variant_t(layer), _variant_t(url)});
    // Raises instead of returning, so that InsertPlayerControl's handler marks the shape and its
    // files for removal.
    if (FAILED(hr)) _com_issue_error(hr);
}

void CMediaInserter::AddMediaTags() {
    PowerPoint::TagsPtr tags = insertedShape_->GetTags();
    bool mp3 = _wcsicmp(mediaExtension_.c_str(), u"mp3") == 0;
    // Only media played through the video player gets its full path recorded; SWF and mp3 go
    // without this tag.
    if (!IsSwfMedia() && !mp3) AddShapeTag(tags, u"ZOVIZO_FLV_FILE_PATH", mediaTargetPath_);
    AddShapeTag(tags, u"ZOVIZO_MANAGE_ASSETS", u"FALSE");
    AddShapeTag(tags, u"ZOVIZO_IS_H264", mediaKind_ == 1 || mediaKind_ == 2 ? u"1" : u"0");
    // With an unknown length of 0, none of the three time tags is written. A duration of 95 gives
    // duration "95", start "0" and stop "95".
    if (duration_ == 0) return;
    std::string digits = std::to_string(duration_);
    _bstr_t duration(std::u16string(digits.begin(), digits.end()).c_str());
    AddShapeTag(tags, u"ZOVIZO_DURATION", duration);
    AddShapeTag(tags, u"MMPORD_START_TIME", u"0");
    AddShapeTag(tags, u"ZOVIZO_STOP_TIME", duration);
}

void CMediaInserter::CleanUp() {
    if (deleteShapeOnFailure_) {
        try {
            if (insertedShape_) insertedShape_->Delete();
            insertedShape_ = nullptr;
            // Deleting the shape marks the presentation as changed; one that was saved before the
            // insertion gets its saved state back.
            if (savedState_ != 0) presentation_->PutSaved(Office::msoTrue);
        } catch (...) {
        }
    }
    if (!deleteMediaOnFailure_) return;
    // Only what this insertion made goes; each deletion is tried once.
    for (const _bstr_t& file : createdFiles_) DeleteFileW(static_cast<const char16_t*>(file));
    createdFiles_.clear();
    if (foldersCreated_ != 0) RemoveDirectoryW(assetsFolder_.c_str());
    if (foldersCreated_ == 1) RemoveDirectoryW(companionFolder_.c_str());
    // With the list emptied and this state reset, a second call finds no files or folders left to
    // remove.
    foldersCreated_ = 0;
}

// ---- messages and events ----------------------------------------------------

int CMediaInserter::ShowInserterMessage(int textId, int captionId, UINT type, HWND owner,
                                        const std::u16string& argument) {
    // 0 matches no button, so callers that wait for IDYES or IDOK take a message that could not be
    // shown as a refusal.
    if (!strings_) return 0;
    try {
        _bstr_t text, caption;
        GetLocalizedString(strings_, text, textId);
        GetLocalizedString(strings_, caption, captionId);
        std::u16string shown = TextOf(text);
        size_t at = shown.find(u"%s");
        // Only the first "%s" is replaced, and only when an argument is given; CopyPlayerAssets
        // uses it to name the folder that could not be made.
        if (at != std::u16string::npos && !argument.empty()) shown.replace(at, 2, argument);
        return MessageBoxW(owner ? owner : appWindow_, shown.c_str(), static_cast<const char16_t*>(caption), type);
    } catch (...) {
        return 0;
    }
}

void CMediaInserter::ReportInsertMediaEvent() {
    // Exceptions stop here, so a failed report does not keep the media from being inserted.
    try {
        CAnalyticsReporter reporter;
        // Each object gets an extra reference before it is handed to the reporter; the members
        // keep their own.
        if (statusDialog_) statusDialog_->AddRef();
        if (settings_) settings_->AddRef();
        reporter.SetComObjects(statusDialog_, settings_);
        reporter.SendAnalyticsEvent(u"Insert_Media", u"Powerpoint", u"Scribex_Menu");
    } catch (...) {
    }
}
