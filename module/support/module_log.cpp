/*
 * Formats information lines for the logging library and reads from the current user's registry
 * whether to log. LogInfoLine first calls GetModuleLog, which on first use builds the CModuleLog
 * and passes a non-zero enable mask to LogManager; LogLine then asks LogManager for a logger and
 * drops the line if there is none. The module log and the cached host product have separate
 * mutexes, and GetModuleLog takes the second while holding the first.
 */
#include "support/module_log.h"

#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <windows.h>

#include "support/log_manager.h"
#include "support/lumo_log_config.h"
#include "support/lumo_process.h"
#include "support/registry_helpers.h"
#include "win/unicode.h"

namespace {

constexpr const WCHAR* kSettingsKey = u"Software\\Torvane\\Lumora\\Scribex\\KX\\Global\\Settings";
constexpr const WCHAR* kModuleName = u"ScbxPowerPoint";
// Counted in bytes: 520 bytes hold 260 UTF-16 units.
constexpr DWORD kMaxLogPathBytes = 520;

std::mutex module_log_mutex;
CModuleLog* module_log = nullptr;

std::mutex host_product_mutex;
std::optional<std::string> host_product;

std::string module_name_narrow() {
    std::string name;
    for (const WCHAR* p = kModuleName; *p; ++p) name += char(*p);
    return name;
}

std::u16string temp_folder() {
    std::vector<WCHAR> buffer(MAX_PATH + 1, 0);
    DWORD n = GetTempPathW(DWORD(buffer.size()), buffer.data());
    // On success the return value is the length without the terminator; with too small a buffer it
    // is the size needed, which the upper bound rejects.
    return n > 0 && n < buffer.size() ? std::u16string(buffer.data(), n) : std::u16string();
}

}  // namespace

CModuleLog::CModuleLog() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD level = 0;
    if (ReadRegistryDword(key, u"ScbxLogLevel", level)) logLevel = level;
    enabled = logLevel != 0;
    std::u16string folder;
    // The temporary folder stands in only when logging is on and the path value cannot be read.
    if (enabled && !ReadRegistryString(key, u"ScbxLogPath", kMaxLogPathBytes, folder)) folder = temp_folder();
    RegCloseKey(key);
    if (!enabled || folder.empty()) return;

    std::u16string path = folder;
    if (path.back() != u'\\') path += u'\\';
    path += kModuleName;
    path += u".log";
    file = _wfopen(path.c_str(), u"ab");
}

CModuleLog::~CModuleLog() {
    if (file) fclose(file);
}

CModuleLog* GetModuleLog() {
    std::lock_guard<std::mutex> lock(module_log_mutex);
    if (module_log) return module_log;
    // module_log_mutex stays locked until the return, so nothing called from here may log through
    // LogInfoLine: the same thread would lock the mutex twice.
    module_log = new CModuleLog();

    HKEY key = nullptr;
    std::u16string path = LumoLogManager::EditionKeyPath(GetHostProduct(), u"LumoLogging");
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        DWORD mask = 0;
        DWORD size = sizeof(mask);
        bool read = RegQueryValueExW(key, u"uEnableLumoLogging", nullptr, nullptr, reinterpret_cast<BYTE*>(&mask),
                                     &size) == ERROR_SUCCESS &&
                    size == sizeof(mask);
        RegCloseKey(key);
        // A zero or unreadable mask leaves the library's state alone; it does not switch logging
        // off.
        if (read && mask != 0) LumoLogManager::LogManager::SetLoggingEnabled(mask);
    }
    return module_log;
}

// Pointers obtained earlier from GetModuleLog are invalid after this.
void DeleteModuleLog() {
    std::lock_guard<std::mutex> lock(module_log_mutex);
    delete module_log;
    module_log = nullptr;
}

void LogLine(uint32_t level, std::string_view format, std::string_view a1, std::string_view a2, std::string_view a3,
             std::string_view a4, std::string_view a5) {
    auto logger = LumoLogManager::LogManager::Instance().GetLogger();
    if (!logger) return;
    std::string text;
    try {
        text = fmt::format(fmt::runtime(format), a1, a2, a3, a4, a5);
    } catch (const fmt::format_error&) {
        return;
    }
    logger->Log(level, text);
}

void LogInfoLine(const char* text) { LogInfoLine(std::string(text ? text : "")); }

void LogInfoLine(const std::string& text) {
    // The first line of a conversion makes the log object, which reads the
    // log settings and the logging enable mask afresh.
    GetModuleLog();
    // The text is passed as an argument, not as part of the format, so braces in it are printed as
    // they are.
    LogLine(2, "[Version:{}] [{}]{}[{}] {}", "25.1.20937", "msg", "[SCRIBEX] ", module_name_narrow(), text);
}

void LogInfoLine(std::u16string_view text) {
    GetModuleLog();
    // This test spares the UTF-8 conversion when logging is off. It must follow GetModuleLog,
    // which may be what switches logging on.
    if (!LumoLogManager::LogManager::Instance().GetLogger()) return;
    LogInfoLine(win::to_utf8(text));
}

std::string GetHostProduct() {
    std::lock_guard<std::mutex> lock(host_product_mutex);
    // The optional marks "not asked yet", so even an empty answer is kept and not asked for again.
    if (!host_product) host_product = LumoLogManager::GetEditionName();
    return *host_product;
}

void ResetHostProductForTesting() {
    std::lock_guard<std::mutex> lock(host_product_mutex);
    host_product.reset();
}
