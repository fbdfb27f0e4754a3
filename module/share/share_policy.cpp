#include "share/share_policy.h"

#include <atomic>
#include <mutex>

#include "share/registry_text.h"
#include "support/registry_helpers.h"

namespace {

constexpr const char16_t* kLockDownKey = u"SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown";
constexpr const char16_t* kServicesKey = u"SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown\\cServices";

DWORD policy(const char16_t* key, const char16_t* name, DWORD fallback) {
    DWORD value = fallback;
    ReadRegistryDword(HKEY_LOCAL_MACHINE, key, name, value);
    return value;
}

// The last answer read, kept when a later read fails.
bool remembered(std::atomic<bool>& answer, const char16_t* key, const char16_t* name) {
    DWORD value = 0;
    if (ReadRegistryDword(HKEY_LOCAL_MACHINE, key, name, value)) answer.store(value != 0);
    return answer.load();
}

std::mutex gShareAllowedMutex;
int gShareAllowed = -1;
std::atomic<bool> gInstantLink{true};
std::atomic<bool> gReviewToggle{false};

}  // namespace

bool IsShareAllowedByPolicy() {
    DWORD shareLink = policy(kLockDownKey, u"bScribexShareLink", 1);
    DWORD updater = policy(kServicesKey, u"bUpdater", 1);
    DWORD relayward = policy(kServicesKey, u"bToggleRelayward", 0);
    DWORD documentServices = policy(kServicesKey, u"bToggleTorvaneDocumentServices", 0);
    return shareLink == 1 && updater == 1 && relayward == 0 && documentServices == 0;
}

bool IsShareAllowed() {
    std::lock_guard<std::mutex> lock(gShareAllowedMutex);
    if (gShareAllowed < 0) gShareAllowed = IsShareAllowedByPolicy() ? 1 : 0;
    return gShareAllowed == 1;
}

void ResetSharePolicyForTesting() {
    std::lock_guard<std::mutex> lock(gShareAllowedMutex);
    gShareAllowed = -1;
    gInstantLink.store(true);
    gReviewToggle.store(false);
}

bool IsInstantLinkAllowed() { return remembered(gInstantLink, kLockDownKey, u"bVevovOduzudiInstantLink"); }

bool IsReviewToggleSet() { return remembered(gReviewToggle, kServicesKey, u"bToggleTorvaneReview"); }

int32_t ClassifyUploadStatus(int32_t code) {
    switch (code) {
        case 12:
        case 14:
            return 0;
        case 13:
        case 15:
        case 16:
        case 17:
        case 18:
            return 1;
        default:
            return code;
    }
}
