#include "share/instant_link.h"

#include <cstdio>
#include <thread>

#include "share/server_bridge.h"
#include "share/share_mail.h"
#include "share/share_policy.h"
#include "share/share_product.h"
#include "share/thread_com.h"
#include "support/registry_helpers.h"
#include "win/files.h"
#include "win/unicode.h"

namespace {

constexpr const char16_t* kTestAutomationKey = u"Software\\Torvane\\Torvane Lumora\\KX\\VevovOduzudi\\TestAutomation";

uint8_t review_byte() { return IsReviewToggleSet() ? 0 : 1; }

// A drive's root or a UNC share: a folder that does not hang on the
// current one.
bool is_absolute_windows_path(const std::u16string& path) {
    if (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) return true;
    return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

// The share stops here: the failure message, then the request goes.
void fail_share(const ShareRequest& request, void* context) {
    ShowShareFailedMessage(request.owner);
    EndShare(context);
}

}  // namespace

bool StartInstantLinkIfAllowed(const std::shared_ptr<ShareRequest>& request, const _bstr_t& pdfPath, int synchronous) {
    if (!request || !IsInstantLinkAllowed()) return false;
    return StartInstantLinkShare(request, static_cast<WCHAR*>(pdfPath), synchronous);
}

bool StartInstantLinkShare(const std::shared_ptr<ShareRequest>& request, BSTR pdfPath, int synchronous) {
    if (!request || !pdfPath) return false;
    ScribexShareLog& log = *request->shareLog;
    bool started = false;
    try {
        request->pdfPath = std::u16string(pdfPath, SysStringLen(pdfPath));
        log.Write(u"WF_started1");
        IServerBridge* bridge = GetServerBridge();
        log.Write(u"WF_started2");
        if (!bridge) {
            log.Write(u"ServerBridgeInitFailed");
        } else if (synchronous) {
            std::u16string first, second;
            std::string narrow;
            bridge->RequestLink(first, request->pdfPath, second, 0, nullptr, request.get(), 0, review_byte(), narrow);
            WriteTestAutomationResult(*request, second);
            started = true;
        } else if (bridge->QueryLinkMode() == 0) {
            void* context = BeginShare(request);
            std::u16string first, second;
            std::string narrow;
            int32_t status = bridge->RequestLink(first, request->pdfPath, second, 1, &OnInstantLinkCreated, context, 0,
                                                 review_byte(), narrow);
            log.WriteWithCode(u"INSTANT_LINK_", status);
            if (status != 0) fail_share(*request, context);
            started = true;
        }
    } catch (...) {
        log.Write(u"ServerBridgeInitExceptionRaised");
        EndShare(request.get());
        started = false;
    }
    // Later events come from the library's threads, each through objects
    // of its own.
    log.ReleaseOwnerObjects();
    return started;
}

void OnInstantLinkCreated(int32_t code, const std::u16string& first, const std::u16string& second,
                          const std::u16string& third, void* context) {
    ThreadCom com;
    std::shared_ptr<ShareRequest> request = FindShare(context);
    if (!request) return;
    try {
        ShareProductObjects objects;
        if (!ObtainShareProductObjects(objects)) {
            EndShare(context);
            return;
        }
        ScribexShareLog& log = *request->shareLog;
        log.WriteWithCode(u"INSTANT_LINK_CB_", code);
        IServerBridge* bridge = GetServerBridge();
        if (code != 0 || second.empty() || !bridge) {
            if (!bridge) log.Write(u"ServerBridgeInitFailed");
            ShowShareFailedMessage(objects, request->owner);
            EndShare(context);
            return;
        }
        log.Write(u"InstantLink_generated");
        std::thread(&UploadWorker, first, second, third, request).detach();
        ShareMailRecord record;
        record.displayName = request->displayName;
        record.pdfPath = request->pdfPath;
        record.linkText = second.c_str();
        record.stringsObject = objects.strings;
        record.owner = request->owner;
        record.productObject = objects.product;
        ComposeShareMail(record, bridge->GetMailFlag());
    } catch (...) {
        EndShare(context);
    }
}

void UploadWorker(std::u16string first, std::u16string, std::u16string third, std::shared_ptr<ShareRequest> request) {
    ThreadCom com;
    if (!request) return;
    void* context = request.get();
    try {
        IServerBridge* bridge = GetServerBridge();
        ServerBridgeUploadRequest upload;
        upload.files.push_back(request->pdfPath);
        upload.flag1 = 1;
        upload.flag2 = 0;
        upload.flag3 = 1;
        upload.links.emplace(request->pdfPath, first);
        upload.number = request->requestNumber;
        ScribexShareLog& log = *request->shareLog;
        if (!bridge) {
            log.Write(u"ServerBridgeInitFailed");
            EndShare(context);
            return;
        }
        // The upload may be done before Upload returns: the parcel step
        // must find its text already in place.
        request->parcelText = third;
        int32_t status = bridge->Upload(&upload, &OnUploadDone, nullptr, context);
        log.WriteWithCode(u"UPLOAD_STARTS_", status);
        if (status != 0) fail_share(*request, context);
    } catch (...) {
        EndShare(context);
    }
}

void OnUploadDone(int32_t code, std::u16string first, std::u16string, void* context, std::u16string last) {
    ThreadCom com;
    std::shared_ptr<ShareRequest> request = FindShare(context);
    if (!request) return;
    try {
        IServerBridge* bridge = GetServerBridge();
        ScribexShareLog& log = *request->shareLog;
        log.WriteWithCode(u"UPLOAD_CALL_CB_", code);
        if (!bridge) {
            log.Write(u"ServerBridgeInitFailed");
            EndShare(context);
            return;
        }
        ShareProductObjects objects;
        if (!ObtainShareProductObjects(objects)) {
            EndShare(context);
            return;
        }
        if (ClassifyUploadStatus(code) != 0) {
            ShowShareFailedMessage(objects, request->owner);
            EndShare(context);
            return;
        }
        std::u16string out;
        std::string narrow;
        int32_t status = bridge->Parcel(last, first, out, 1, &OnParcelDone, context, 0, review_byte(), narrow,
                                        request->parcelText, request->requestNumber);
        log.WriteWithCode(u"PARCEL_CALL_", status);
        if (status != 0) {
            ShowShareFailedMessage(objects, request->owner);
            EndShare(context);
        }
    } catch (...) {
        EndShare(context);
    }
}

void OnParcelDone(int32_t code, const std::u16string&, const std::u16string& second, const std::u16string&,
                  void* context) {
    ThreadCom com;
    std::shared_ptr<ShareRequest> request = FindShare(context);
    if (!request) return;
    try {
        ScribexShareLog& log = *request->shareLog;
        log.WriteWithCode(u"PARCEL_CALL_CB_", code);
        if (code == 0 && !second.empty())
            log.Write(u"ShareSuccessful");
        else
            ShowShareFailedMessage(request->owner);
    } catch (...) {
    }
    EndShare(context);
}

void WriteTestAutomationResult(const ShareRequest&, const std::u16string& text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTestAutomationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::u16string on, folder;
    bool enabled = ReadRegistryString(key, u"TestAutomationOn", 260, on) && on == u"1" &&
                   ReadRegistryString(key, u"TestAutomationPath", 260, folder) && is_absolute_windows_path(folder);
    RegCloseKey(key);
    // Never a file relative to the current folder.
    if (!enabled) return;
    if (folder.back() != u'\\') folder += u'\\';
    folder += u"Test.txt";
    FILE* file = _wfopen(folder.c_str(), u"a");
    if (!file) return;
    std::string line = win::to_utf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}
