// The cloud-connect library without a cloud: a "share" copies the PDF into
// a local share folder ($SCRIBEX_SHARE_FOLDER, else
// $XDG_DATA_HOME/scribex/share) and the link is that copy's file:// URL.
// Answers that a cloud library would give later arrive on threads of their
// own, as the service's would.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "product/server_bridge.h"
#include "win/files.h"
#include "win/unicode.h"
#include "windows.h"

namespace {

std::string share_folder() {
    if (const char* f = std::getenv("SCRIBEX_SHARE_FOLDER"); f && *f) return f;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/scribex/share";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/scribex/share";
}

// RFC 8089 file URI: the path's bytes, unreserved ones kept, the rest
// percent-encoded (RFC 3986, section 2.1).
std::u16string file_url(const std::string& linux_path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : linux_path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            url += char(c);
        else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return win::to_utf16(url);
}

std::string file_name(const std::u16string& windows_path) {
    size_t cut = windows_path.find_last_of(u"\\/");
    return win::to_utf8(cut == std::u16string::npos ? windows_path : windows_path.substr(cut + 1));
}

std::atomic<unsigned> g_next_id{1};

std::u16string new_share_id() {
    return win::to_utf16("share-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(g_next_id++));
}

// An id this library handed out: "share-" and digits and dashes, nothing
// that could name a folder outside the share folder.
bool is_share_id(const std::u16string& id) {
    if (id.rfind(u"share-", 0) != 0 || id.size() == 6) return false;
    for (char16_t c : id.substr(6))
        if (!(c == u'-' || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

// Where a shared file lands; its folder is made on the way.
std::string share_target(const std::u16string& id, const std::u16string& source) {
    std::string folder = share_folder() + "/" + win::to_utf8(id);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder + "/" + file_name(source);
}

// Status codes of this library.
constexpr int32_t kOk = 0;
constexpr int32_t kNoFile = 2;
constexpr int32_t kCopyFailed = 5;
constexpr int32_t kBadRequest = 87;
constexpr int32_t kNotSupported = -1;

class LocalServerBridge final : public IServerBridge {
public:
    int32_t Reserved2() override { return kNotSupported; }
    int32_t Reserved3() override { return kNotSupported; }

    int32_t RequestLink(std::u16string& first, const std::u16string& pdf_path, std::u16string& second,
                        int16_t answer_by_callback, ServerBridgeCallback callback, void* context, uint8_t,
                        uint8_t review, std::string& narrow) override {
        if (GetFileAttributesW(pdf_path.c_str()) == INVALID_FILE_ATTRIBUTES) return kNoFile;
        std::u16string id = new_share_id();
        std::u16string link = file_url(share_target(id, pdf_path));
        std::u16string third = review ? u"review" : u"view";
        narrow = win::to_utf8(id);
        // The share's id first, its link second.
        if (answer_by_callback == 1 && callback) {
            std::thread([=] { callback(kOk, id, link, third, context); }).detach();
            return kOk;
        }
        first = id;
        second = link;
        return kOk;
    }

    int32_t Upload(ServerBridgeUploadRequest* request, ServerBridgeUploadCallback callback, void*,
                   void* context) override {
        if (!request || request->files.empty() || !callback) return kBadRequest;
        ServerBridgeUploadRequest copy = *request;
        std::thread([copy, callback, context] {
            int32_t code = kOk;
            std::u16string link, target_windows, id;
            for (const std::u16string& file : copy.files) {
                // A file whose link was asked for goes into that share.
                auto known = copy.links.find(file);
                id = known != copy.links.end() && is_share_id(known->second) ? known->second : new_share_id();
                std::string target = share_target(id, file);
                target_windows = win::to_windows_path(target);
                if (!CopyFileW(file.c_str(), target_windows.c_str(), FALSE)) code = kCopyFailed;
                link = file_url(target);
            }
            callback(code, link, id, context, target_windows);
        }).detach();
        return kOk;
    }

    int32_t Reserved6() override { return kNotSupported; }
    int32_t Reserved7() override { return kNotSupported; }
    int32_t Reserved8() override { return kNotSupported; }
    int32_t Reserved9() override { return kNotSupported; }

    // The upload's copy is already in the share folder: its link is final.
    int32_t Parcel(const std::u16string& last_upload_string, const std::u16string& first_upload_string,
                   std::u16string& out, int16_t, ServerBridgeCallback callback, void* context, uint8_t, uint8_t,
                   std::string& narrow, const std::u16string&, uint32_t request_number) override {
        std::string linux;
        std::u16string link = win::to_linux_path(last_upload_string, linux) && !linux.empty() ? file_url(linux)
                                                                                              : first_upload_string;
        out = link;
        narrow = std::to_string(request_number);
        if (callback) std::thread([=] { callback(kOk, u"", link, u"", context); }).detach();
        return kOk;
    }

    int32_t Reserved11() override { return kNotSupported; }
    int32_t Reserved12() override { return kNotSupported; }
    int32_t Reserved13() override { return kNotSupported; }
    int32_t Reserved14() override { return kNotSupported; }
    int32_t Reserved15() override { return kNotSupported; }
    int32_t Reserved16() override { return kNotSupported; }
    int32_t Reserved17() override { return kNotSupported; }
    int32_t Reserved18() override { return kNotSupported; }
    int32_t Reserved19() override { return kNotSupported; }
    int32_t Reserved20() override { return kNotSupported; }
    int32_t Reserved21() override { return kNotSupported; }
    int32_t Reserved22() override { return kNotSupported; }
    int32_t Reserved23() override { return kNotSupported; }
    int32_t Reserved24() override { return kNotSupported; }
    int16_t QueryLinkMode() override { return 0; }
    int32_t Reserved26() override { return kNotSupported; }
    int32_t Reserved27() override { return kNotSupported; }
    // A local share has no viewers to comment: the plain closing text.
    bool GetMailFlag() override { return false; }
};

}  // namespace

IServerBridge* CServerBridgeFactory::CreateServerBridge(const ServerBridgeType::SBridge&) {
    return new LocalServerBridge;
}

// The factory under a plain name, for a loader that finds it by name. It
// makes the bridge itself: the module declares a factory of the same name,
// which must not stand in for this library's.
extern "C" SCRIBEX_CLOUD_API IServerBridge* CreateServerBridge(const ServerBridgeType::SBridge* type) {
    return type ? new LocalServerBridge : nullptr;
}
