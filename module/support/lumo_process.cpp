#include "support/lumo_process.h"

#include <mutex>
#include <optional>
#include <vector>

#include <windows.h>

#include "support/lumo_log_config.h"
#include "support/registry_helpers.h"
#include "win/unicode.h"

namespace LumoLogManager {

namespace {

struct Caches {
    std::mutex mutex;
    std::optional<std::string> edition;
    std::optional<std::string> process_name;
    std::optional<bool> protected_mode;
};

Caches& caches() {
    static Caches c;
    return c;
}

std::u16string lower(std::u16string text) {
    for (char16_t& c : text) c = win::fold_case(c);
    return text;
}

bool starts_with(const std::u16string& text, const std::u16string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The default value of an InstallPath key when it is a REG_SZ, lower-cased.
std::optional<std::u16string> install_path(const WCHAR* subkey) {
    std::vector<BYTE> data((MAX_PATH + 1) * sizeof(WCHAR) * 4, 0);
    DWORD type = 0;
    DWORD size = DWORD(data.size() - sizeof(WCHAR));
    if (RegQueryDefaultValue(HKEY_LOCAL_MACHINE, subkey, &type, data.data(), &size) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    std::u16string path(reinterpret_cast<const char16_t*>(data.data()));
    return lower(path);
}

std::u16string image_path() {
    std::vector<WCHAR> buffer(1024);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::u16string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::u16string GetHostExeFolder() {
    std::u16string path = image_path();
    size_t slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::string GetEditionName() {
    std::u16string folder = lower(GetHostExeFolder());
    auto vela = install_path(u"Software\\Torvane\\Lumora Vela\\KX\\InstallPath");
    if (vela && !vela->empty() && starts_with(folder, *vela)) return "Vela";
    auto lumora = install_path(u"Software\\Torvane\\Torvane Lumora\\KX\\InstallPath");
    if (!lumora || lumora->empty()) return "Vela";
    if (starts_with(folder, *lumora)) return "Lumora";
    return folder.find(u"microsoft") != std::u16string::npos ? "Lumora" : "Vela";
}

std::string GetCachedEditionName() {
    Caches& c = caches();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.edition) c.edition = GetEditionName();
    return *c.edition;
}

bool IsProtectedMode() {
    Caches& c = caches();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.protected_mode) return *c.protected_mode;
    }
    bool on = false;
    std::u16string path = EditionKeyPath(GetCachedEditionName(), u"Privileged");
    DWORD value = 0;
    if (ReadRegistryDword(HKEY_CURRENT_USER, path.c_str(), u"bProtectedMode", value)) on = value != 0;
    std::lock_guard<std::mutex> lock(c.mutex);
    c.protected_mode = on;
    return on;
}

static bool IsRendererProcess() {
    const WCHAR* line = GetCommandLineW();
    return line && std::u16string_view(line).find(u"--type=renderer") != std::u16string_view::npos;
}

std::string GetCurrentProcessName() {
    // The wide image path, so a name outside the ANSI code page keeps its
    // characters in the log file's name.
    std::vector<WCHAR> buffer(1024, 0);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    DWORD n = GetModuleFileNameExW(process ? process : GetCurrentProcess(), nullptr, buffer.data(),
                                   DWORD(buffer.size()));
    if (process) CloseHandle(process);
    std::u16string path(buffer.data(), n < buffer.size() ? n : 0);
    size_t slash = path.rfind(u'\\');
    if (slash == std::u16string::npos) return {};
    std::u16string file = path.substr(slash + 1);
    size_t dot = file.find(u'.');
    if (dot == std::u16string::npos) return {};
    std::string name = win::to_utf8(file.substr(0, dot));
    // A protected-mode Lumora runs a broker and its renderers; only the
    // broker logs under its own name.
    if ((name == "Lumora" || name == "LumoVela32") && IsProtectedMode() && !IsRendererProcess()) name += "Broker";
    return name;
}

std::string GetCachedProcessName() {
    Caches& c = caches();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.process_name) c.process_name = GetCurrentProcessName();
    return *c.process_name;
}

bool IsLoggingEnabledForProcess(const std::string& name, uint32_t mask) {
    struct Entry {
        const char* name;
        uint32_t bit;
    };
    static constexpr Entry kProcesses[] = {
        {"Lumora", 0x01},          {"LumoVela32", 0x01},           {"TorvaneLumora", 0x01}, {"TorvaneVela", 0x01},
        {"TorvaneTeamlink", 0x02}, {"TorvaneDepotKeeper", 0x02},   {"LumoCEF", 0x04},       {"VelaCEF", 0x04},
        {"WINWORD", 0x08},         {"Microsoft Word", 0x08},       {"EXCEL", 0x10},         {"Microsoft Excel", 0x10},
        {"POWERPNT", 0x20},        {"Microsoft Powerpoint", 0x20}, {"OUTLOOK", 0x40},       {"Microsoft Outlook", 0x40},
        {"Lumora Minima", 0x80},
    };
    for (const Entry& e : kProcesses)
        if (name == e.name) return (mask & e.bit) != 0;
    return false;
}

void ResetProcessCachesForTesting() {
    Caches& c = caches();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.edition.reset();
    c.process_name.reset();
    c.protected_mode.reset();
}

}  // namespace LumoLogManager
