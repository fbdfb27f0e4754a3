#include "share/edit_image_session.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "share/registry_text.h"
#include "support/analytics_reporter.h"
#include "support/edit_image_string.h"
#include "support/product_server.h"
#include "support/registry_helpers.h"

namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr const char16_t* kMessageName = u"MSG_PPT_IMAGE_EDITED_WITH_BRISKO";
constexpr const char16_t* kInstallPathKey = u"Software\\Torvane\\Torvane Lumora\\KX\\InstallPath";
constexpr const char16_t* kLockDownKey = u"SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown";
constexpr const char16_t* kPrivilegedKey = u"Software\\Torvane\\Torvane Lumora\\KX\\Privileged";
constexpr const char16_t* kPublishKey = u"Software\\Torvane\\Torvane Lumora\\KX\\EditImageInBrisko";
constexpr const char16_t* kPublishValue = u"EditImageViaPPTImagePath";
constexpr int kEditFailedText = 33145;
constexpr int kEditRunningText = 33146;
constexpr long kPngFilter = 2;
constexpr long kExportMode = 2;
constexpr const char16_t* kEditorTag = u"Brisko";

// The process-wide variables of one edit. The presentation and slide are
// the ones the edit started from: the result goes there whatever window
// is active when it arrives.
struct EditImageSession {
    bool editRunning = false;
    bool minimizeAttempted = false;
    int actionId = 0;
    HANDLE editorProcess = nullptr;
    HWND frameWindow = nullptr;
    PowerPoint::_ApplicationPtr application;
    PowerPoint::_PresentationPtr presentation;
    PowerPoint::_SlidePtr slide;
    PowerPoint::ShapeRangePtr selectedRange;
    float pictureLeft = 0, pictureTop = 0, pictureWidth = 0, pictureHeight = 0;
    long zOrderPosition = 0;
    _bstr_t savedProperty;
};

EditImageSession& session() {
    static EditImageSession s;
    return s;
}

int gPublishedChoice = -1;

void show(int id) {
    _bstr_t ignored;
    GetEditImageString(ignored, id, true);
}

void close_editor_handle() {
    EditImageSession& s = session();
    if (s.editorProcess && s.editorProcess != INVALID_HANDLE_VALUE) CloseHandle(s.editorProcess);
    s.editorProcess = nullptr;
}

bool protected_mode_value(HKEY root, const char16_t* key) {
    DWORD value = 0;
    return ReadRegistryDword(root, key, u"bProtectedMode", value) && value == 1;
}

void publish_folder(bool sandboxed, const std::u16string& folder) {
    if (gPublishedChoice == int(sandboxed)) return;
    gPublishedChoice = int(sandboxed);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kPublishKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    if (RegSetValueExW(key, kPublishValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       DWORD((folder.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS)
        RegFlushKey(key);
    RegCloseKey(key);
}

// Makes each missing folder of the path, from the root down.
void make_folders(const std::u16string& folder) {
    for (size_t at = folder.find(u'\\', 3);; at = folder.find(u'\\', at + 1)) {
        std::u16string part = at == std::u16string::npos ? folder : folder.substr(0, at);
        if (GetFileAttributesW(part.c_str()) == INVALID_FILE_ATTRIBUTES) CreateDirectoryW(part.c_str(), nullptr);
        if (at == std::u16string::npos) return;
    }
}

bool file_exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The editor's result must be a PNG file: the signature of PNG, section 5.2.
bool is_png(const std::u16string& path) {
    FILE* file = _wfopen(path.c_str(), u"rb");
    if (!file) return false;
    unsigned char head[8] = {};
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return got == sizeof head && std::equal(head, head + 8, kSignature);
}

void DeleteEditImageFiles() {
    DeleteFileW(EditImageExtractedPath().c_str());
    DeleteFileW(EditImageReplacementPath().c_str());
}

void MaximizeWindow(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return;
    if (placement.showCmd == SW_SHOWMAXIMIZED) return;
    placement.showCmd = SW_SHOWMAXIMIZED;
    SetWindowPlacement(window, &placement);
}

void InstallEditImageSubclass() {
    EditImageSession& s = session();
    s.frameWindow = FindPowerPointFrameWindow();
    if (!s.frameWindow) return;
    MaximizeWindow(s.frameWindow);
    SetWindowSubclass(s.frameWindow, &FrameWindowSubclassProc, kSubclassId, 0);
    ChangeWindowMessageFilterEx(s.frameWindow, EditImageMessage(), MSGFLT_ALLOW, nullptr);
}

void SendEditImageTelemetry(const std::u16string& label, const std::u16string& entry, const std::u16string& category) {
    static std::unique_ptr<CAnalyticsReporter> reporter;
    try {
        if (!reporter) {
            IDispatch* dialog = nullptr;
            IDispatch* product = nullptr;
            if (FAILED(
                    product_server::CreateProductObject(product_server::kStatusDialogProgId, IID_IDispatch, &dialog)))
                return;
            if (FAILED(product_server::CreateProductObject(product_server::kProductProgId, IID_IDispatch, &product))) {
                dialog->Release();
                return;
            }
            IDispatchPtr productRef(product, false);
            IDispatchPtr settings = product_server::GetChildObject(product, product_server::kProductConversionSettings,
                                                                   product_server::kIidConversionSettings);
            auto made = std::make_unique<CAnalyticsReporter>();
            made->SetComObjects(dialog, settings.Detach());
            reporter = std::move(made);
        }
        reporter->SendAnalyticsEvent(_bstr_t(label.c_str()), _bstr_t(entry.c_str()), _bstr_t(category.c_str()));
    } catch (...) {
    }
}

void telemetry_if_minimized() {
    EditImageSession& s = session();
    if (!s.minimizeAttempted) return;
    SendEditImageTelemetry(u"Minimized", kEditorTag, u"UserAction");
    s.minimizeAttempted = false;
}

void WaitForEditorExit(HANDLE process) {
    if (!process || process == INVALID_HANDLE_VALUE) return;
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE) WaitForSingleObject(process, 2000);
}

// The selection must be exactly one picture; its range, place, size,
// stacking position and alternate text are kept for the replacement.
// Returns the exported file, or raises.
std::u16string ExportSelectedPicture(PowerPoint::_Application* application) {
    EditImageSession& s = session();
    if (!application) _com_issue_error(E_POINTER);
    PowerPoint::DocumentWindowPtr window = application->GetActiveWindow();
    PowerPoint::SelectionPtr selection = window->GetSelection();
    PowerPoint::ViewPtr view = window->GetView();
    s.presentation = window->GetPresentation();
    IDispatchPtr slide = view->GetSlide();
    PowerPoint::_SlidePtr asSlide;
    if (slide) slide.QueryInterface(uuid_of<PowerPoint::_Slide>(), &asSlide);
    if (!asSlide) _com_issue_error(E_NOINTERFACE);
    s.slide = asSlide;
    if (selection->GetType() != PowerPoint::ppSelectionShapes) _com_issue_error(E_INVALIDARG);
    PowerPoint::ShapeRangePtr range = selection->GetShapeRange();
    if (range->GetCount() != 1 || range->GetType() != Office::msoPicture) _com_issue_error(E_INVALIDARG);
    s.selectedRange = range;
    s.savedProperty = range->GetAlternativeText();
    s.zOrderPosition = range->GetZOrderPosition();
    std::u16string path = EditImageExtractedPath();
    range->Export(_bstr_t(path.c_str()), kPngFilter, 0, 0, kExportMode);
    return path;
}

// Starts the editor; false when it is not installed or cannot start.
bool LaunchBriskoEditor(const std::u16string& picture) {
    EditImageSession& s = session();
    std::u16string exe = GetLumoraExePath();
    if (exe.empty() || exe.find(u"Lumora.exe") == std::u16string::npos) return false;
    std::u16string parameters = EditorParameters(s.actionId, picture);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.hwnd = GetActiveWindow();
    info.lpFile = exe.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info) || !info.hProcess) return false;
    close_editor_handle();
    s.editorProcess = info.hProcess;
    return true;
}

// The edited picture takes the old one's place, size, stacking position and
// alternate text on the slide the edit started from; only once it stands
// there is the old one deleted, so a failure leaves the slide as it was.
void ReplaceEditedPicture(const std::u16string& path) {
    EditImageSession& s = session();
    if (!s.slide || !s.selectedRange) return;
    PowerPoint::ShapePtr added;
    try {
        added = s.slide->GetShapes()->AddPicture(_bstr_t(path.c_str()), Office::msoFalse, Office::msoTrue,
                                                 s.pictureLeft, s.pictureTop, s.pictureWidth, s.pictureHeight);
        // Also an empty one: the file's name is no description of the picture.
        added->PutAlternativeText(s.savedProperty.length() ? s.savedProperty : _bstr_t(u""));
        if (s.zOrderPosition > 0 && !RestoreZOrder(added, s.zOrderPosition)) _com_issue_error(E_FAIL);
        s.selectedRange->Delete();
        s.selectedRange = nullptr;
        added = nullptr;
        std::u16string text = GetEditActionText(s.actionId);
        if (s.presentation) s.presentation->SetUndoText(_bstr_t(text.c_str()));
        if (s.application) s.application->StartNewUndoEntry();
    } catch (const _com_error&) {
        if (added) {
            try {
                added->Delete();
            } catch (const _com_error&) {
            }
        }
    }
}

// The editor's message counts only during an edit and only for the
// replacement file this module named, when that file is a PNG.
void on_picture_edited() {
    EditImageSession& s = session();
    if (!s.editRunning) return;
    std::u16string replacement = EditImageReplacementPath();
    if (s.selectedRange && file_exists(replacement) && is_png(replacement)) ReplaceEditedPicture(replacement);
    DeleteEditImageFiles();
    RemoveEditImageSubclass();
    telemetry_if_minimized();
}

}  // namespace

UINT EditImageMessage() {
    static const UINT message = RegisterWindowMessageW(kMessageName);
    return message;
}

std::u16string GetEditImageTempFolder() {
    WCHAR buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    std::u16string folder = length && length <= MAX_PATH ? std::u16string(buffer, length) : std::u16string();
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    bool sandboxed = !protected_mode_value(HKEY_LOCAL_MACHINE, kLockDownKey) &&
                     protected_mode_value(HKEY_CURRENT_USER, kPrivilegedKey);
    folder += sandboxed ? u"lumora_sbx\\Torvane" : u"Torvane";
    make_folders(folder);
    publish_folder(sandboxed, folder);
    return folder;
}

std::u16string EditImageExtractedPath() { return GetEditImageTempFolder() + u"\\ExtractedImage.png"; }
std::u16string EditImageReplacementPath() { return GetEditImageTempFolder() + u"\\ReplaceImage.png"; }

std::u16string GetLumoraExePath() {
    WCHAR buffer[262] = {};
    DWORD size = sizeof buffer - sizeof(WCHAR), type = 0;
    if (RegQueryDefaultValue(HKEY_LOCAL_MACHINE, kInstallPathKey, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || !buffer[0])
        return {};
    return std::u16string(buffer) + u"\\Lumora.exe";
}

std::u16string EditorParameters(int actionId, const std::u16string& picture) {
    std::string action = std::to_string(actionId);
    return u"--OpenImageInBriskoFromPPTRCM --i " + std::u16string(action.begin(), action.end()) + u" /h \"" + picture +
           u"\"";
}

// The position is read again after each step: a step past a group moves
// the shape by as many positions as the group holds shapes.
bool RestoreZOrder(PowerPoint::Shape* shape, long target) {
    try {
        long position = shape->GetZOrderPosition();
        while (position != target) {
            shape->ZOrder(position > target ? Office::msoSendBackward : Office::msoBringForward);
            long moved = shape->GetZOrderPosition();
            if (moved == position) return false;
            // Past the target (a group's shapes lie on both sides of it):
            // the nearest place on the far side is as close as it gets.
            if ((position > target) != (moved > target)) return true;
            position = moved;
        }
        return true;
    } catch (const _com_error&) {
        return false;
    }
}

std::u16string GetEditActionText(int actionId) {
    if (actionId < 0 || actionId > 3) return {};
    _bstr_t text;
    GetEditImageString(text, 33147 + actionId, false);
    return text.length() ? std::u16string(static_cast<const char16_t*>(text)) : std::u16string();
}

bool IsBriskoEditRunning() {
    EditImageSession& s = session();
    if (!s.editRunning || !s.editorProcess) return false;
    DWORD code = 0;
    return GetExitCodeProcess(s.editorProcess, &code) && code == STILL_ACTIVE;
}

void RemoveEditImageSubclass() {
    EditImageSession& s = session();
    s.editRunning = false;
    if (!s.frameWindow) return;
    RemoveWindowSubclass(s.frameWindow, &FrameWindowSubclassProc, kSubclassId);
    s.frameWindow = nullptr;
}

void EndEditImageSession() {
    RemoveEditImageSubclass();
    EditImageSession& s = session();
    s.zOrderPosition = 0;
    s.savedProperty = _bstr_t();
    s.selectedRange = nullptr;
    s.slide = nullptr;
    s.presentation = nullptr;
    // Nothing of PowerPoint's is held past the session: at shutdown its
    // objects may go before this module's variables do.
    s.application = nullptr;
    close_editor_handle();
}

void StartEditImageInBrisko(PowerPoint::_Application* application, int actionId) {
    if (IsBriskoEditRunning()) {
        show(kEditRunningText);
        return;
    }
    EditImageSession& s = session();
    EndEditImageSession();
    s.minimizeAttempted = false;
    s.editRunning = true;
    s.actionId = actionId;
    s.application = application;
    try {
        InstallEditImageSubclass();
        DeleteEditImageFiles();
        std::u16string picture = ExportSelectedPicture(application);
        s.pictureLeft = s.selectedRange->GetLeft();
        s.pictureTop = s.selectedRange->GetTop();
        s.pictureWidth = s.selectedRange->GetWidth();
        s.pictureHeight = s.selectedRange->GetHeight();
        if (!LaunchBriskoEditor(picture)) _com_issue_error(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    } catch (...) {
        show(kEditFailedText);
        EndEditImageSession();
    }
}

LRESULT CALLBACK FrameWindowSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == EditImageMessage()) {
        on_picture_edited();
        return 0;
    }
    switch (message) {
        case WM_SIZE:
            if (wParam == 0 || wParam == 1 || wParam == 3) {
                session().minimizeAttempted = true;
                ShowWindow(window, SW_MAXIMIZE);
                return 0;
            }
            break;
        case WM_WINDOWPOSCHANGING:
            if (auto* pos = reinterpret_cast<WINDOWPOS*>(lParam)) {
                pos->flags &= ~UINT(SWP_HIDEWINDOW);
                pos->flags |= SWP_NOSIZE | SWP_NOMOVE;
            }
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                DeleteEditImageFiles();
                RemoveEditImageSubclass();
                telemetry_if_minimized();
                WaitForEditorExit(session().editorProcess);
            }
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
