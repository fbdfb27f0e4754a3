// Stand-ins for the sharing and companion-editor services until their own
// code joins the module: sharing is never allowed, no edit runs. The share
// log keeps its process-wide life cycle so the workflow's calls stay balanced.
#include <mutex>

#include "frame/sharing_services.h"

namespace {

// Held only while gShareLog is set, copied or reset. Writing goes through the caller's own shared
// pointer, outside the lock.
std::mutex gShareLogMutex;
std::shared_ptr<ScribexShareLog> gShareLog;

}  // namespace

// The isShareAllowed callback that Starter::ApplySettings passes on therefore answers false for
// each request.
bool IsShareAllowed() { return false; }

ScribexShareLog::ScribexShareLog(std::u16string entryPoint, std::u16string hostName)
    : entryPoint_(std::move(entryPoint)), hostName_(std::move(hostName)) {}

void ScribexShareLog::Write(const std::u16string&) {}

std::shared_ptr<ScribexShareLog> CreateShareLog(const std::u16string& entryPoint, const std::u16string& hostName) {
    auto log = std::make_shared<ScribexShareLog>(entryPoint, hostName);
    std::lock_guard<std::mutex> lock(gShareLogMutex);
    // A new log replaces the former one here; the former lives on while a holder such as a
    // ShareRequest keeps it.
    gShareLog = log;
    return log;
}

std::shared_ptr<ScribexShareLog> CurrentShareLog() {
    std::lock_guard<std::mutex> lock(gShareLogMutex);
    // The returned copy keeps the log alive even if ResetShareLog runs right after.
    return gShareLog;
}

void LogShareStart(const std::u16string& text) {
    if (auto log = CurrentShareLog()) log->Write(text.empty() ? u"LUMOSHARESTART" : text);
}

void LogShareResult(const std::u16string& text, HRESULT code) {
    auto log = CurrentShareLog();
    if (!log) return;
    if (code == E_ABORT) {
        log->Write(text + u"Abort");
        return;
    }
    // Codes are written as signed decimals: E_FAIL, 0x80004005, becomes -2147467259. The digits
    // and sign are ASCII, so widening them one by one is correct.
    std::string digits = std::to_string(long(code));
    log->Write(text + std::u16string(digits.begin(), digits.end()));
}

void ResetShareLog() {
    std::lock_guard<std::mutex> lock(gShareLogMutex);
    gShareLog.reset();
}

// A null log is replaced by the current one, which may be null too.
ShareRequest::ShareRequest(HWND window, IDispatch* product, std::u16string hostName, std::u16string fileName,
                           int kind, std::u16string text, std::shared_ptr<ScribexShareLog> log)
    : window_(window), product_(product), hostName_(std::move(hostName)), fileName_(std::move(fileName)),
      kind_(kind), text_(std::move(text)), log_(log ? std::move(log) : CurrentShareLog()) {
    // Paired with the Release in the destructor; a null product skips both.
    if (product_) product_->AddRef();
}

ShareRequest::~ShareRequest() {
    if (product_) product_->Release();
}

bool StartInstantLinkIfAllowed(ShareRequest*, const _bstr_t&, int) { return false; }

void StartEditImageInBrisko(PowerPoint::_Application*, int) {}
bool IsBriskoEditRunning() { return false; }
void EndEditImageSession() {}
void ReleaseServerBridge() {}
