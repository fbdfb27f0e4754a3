#include "support/lumo_log_config.h"

#include <stdexcept>

#include <windows.h>

#include "support/registry_helpers.h"
#include "win/unicode.h"

namespace LumoLogManager {

namespace {

constexpr DWORD kMaxFilterBytes = 2048;

class KeyCloser {
public:
    explicit KeyCloser(HKEY key) : key_(key) {}
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;
    ~KeyCloser() { RegCloseKey(key_); }

private:
    HKEY key_;
};

}  // namespace

std::u16string EditionKeyPath(const std::string& edition, std::u16string_view leaf) {
    std::u16string path = edition == "Lumora" ? u"Software\\Torvane\\Torvane Lumora\\KX\\"
                                              : u"Software\\Torvane\\Lumora Vela\\KX\\";
    path += leaf;
    return path;
}

std::shared_ptr<LumoLogConfig> ReadLumoLogConfig(const std::string& edition) {
    auto config = std::make_shared<LumoLogConfig>();
    config->logLevel = 2;
    HKEY key = nullptr;
    std::u16string path = EditionKeyPath(edition, u"LumoLogging");
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return config;
    KeyCloser closer(key);

    DWORD mask = 0;
    DWORD size = sizeof(mask);
    if (RegQueryValueExW(key, u"uEnableLumoLogging", nullptr, nullptr, reinterpret_cast<BYTE*>(&mask), &size) ==
            ERROR_SUCCESS &&
        size == sizeof(mask))
        config->enableMask = mask;
    ReadRegistryDword(key, u"LogLevel", config->logLevel);
    ReadRegistryDword(key, u"MaxFileSize", config->maxFileSize);
    ReadRegistryDword(key, u"FlushPolicy", config->flushPolicy);
    ReadRegistryDword(key, u"FlushLogLevel", config->flushLogLevel);
    ReadRegistryDword(key, u"FlushTimeout", config->flushTimeout);
    ReadRegistryDword(key, u"RotatingFiles", config->rotatingFiles);

    std::u16string filter;
    if (ReadRegistryString(key, u"LogFilteringStr", kMaxFilterBytes, filter)) config->filter = win::to_utf8(filter);
    return config;
}

bool IsSameLogConfig(const LumoLogConfig& a, const LumoLogConfig& b) {
    return a.enableMask == b.enableMask && a.logLevel == b.logLevel && a.maxFileSize == b.maxFileSize &&
           a.flushPolicy == b.flushPolicy && a.flushLogLevel == b.flushLogLevel && a.flushTimeout == b.flushTimeout &&
           a.rotatingFiles == b.rotatingFiles && a.queueSize == b.queueSize && a.workerThreads == b.workerThreads &&
           a.filter == b.filter;
}

void WriteLoggingEnableMask(const std::string& edition, uint32_t mask) {
    std::u16string path = EditionKeyPath(edition, u"LumoLogging");
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    KeyCloser closer(key);
    try {
        DWORD value = mask;
        if (RegSetValueExW(key, u"uEnableLumoLogging", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                           sizeof(value)) != ERROR_SUCCESS)
            throw std::runtime_error("error setting key lumo logging key");
    } catch (const std::exception&) {
        // Logging set-up never reports its failures.
    }
}

}  // namespace LumoLogManager
