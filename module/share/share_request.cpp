#include "share/share_request.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

std::mutex gSharesMutex;
std::condition_variable gSharesChanged;
std::map<void*, std::shared_ptr<ShareRequest>> gShares;
int gAlive = 0;

}  // namespace

ShareRequest::Alive::Alive() {
    std::lock_guard<std::mutex> lock(gSharesMutex);
    ++gAlive;
}

ShareRequest::Alive::~Alive() {
    {
        std::lock_guard<std::mutex> lock(gSharesMutex);
        --gAlive;
    }
    gSharesChanged.notify_all();
}

ShareRequest::ShareRequest(HWND owner_, IDispatch*, const std::u16string& entryId, const std::u16string& displayName_,
                           uint32_t requestNumber_, const std::u16string& controlId,
                           std::shared_ptr<ScribexShareLog> log)
    : owner(owner_), displayName(displayName_), requestNumber(requestNumber_) {
    if (!log) log = TakeShareLog();
    if (!log) log = std::make_shared<ScribexShareLog>(controlId, entryId, false);
    shareLog = std::move(log);
    shareLog->SetInShare();
}

void* BeginShare(const std::shared_ptr<ShareRequest>& request) {
    void* context = request.get();
    std::lock_guard<std::mutex> lock(gSharesMutex);
    gShares[context] = request;
    return context;
}

std::shared_ptr<ShareRequest> FindShare(void* context) {
    if (!context) return nullptr;
    std::lock_guard<std::mutex> lock(gSharesMutex);
    auto found = gShares.find(context);
    return found == gShares.end() ? nullptr : found->second;
}

void EndShare(void* context) {
    std::shared_ptr<ShareRequest> ended;
    {
        std::lock_guard<std::mutex> lock(gSharesMutex);
        auto found = gShares.find(context);
        if (found == gShares.end()) return;
        ended = std::move(found->second);
        gShares.erase(found);
    }
}

bool WaitForSharesToEnd(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(gSharesMutex);
    return gSharesChanged.wait_for(lock, limit, [] { return gAlive == 0; });
}
