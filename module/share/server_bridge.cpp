#include "share/server_bridge.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <windows.h>

#include "share/registry_text.h"
#include "support/registry_helpers.h"

namespace {

constexpr const char16_t* kSmelterKey = u"SOFTWARE\\Torvane\\Lumora Smelter\\KX";
constexpr const char16_t* kAppPathsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumora.exe";
constexpr const char16_t* kInstallerKey = u"SOFTWARE\\Torvane\\Torvane Lumora\\KX\\Installer";
constexpr const char16_t* kLibraryName = u"LumoVevovOduzudi.dll";
constexpr const char* kFactoryName = "CreateServerBridge";

// Its presence marks that the bridge was looked for.
class SingletonIServerBridge {
public:
    virtual ~SingletonIServerBridge() = default;
};

// The holder and the bridge are created and read under one lock: the
// bridge is asked for from PowerPoint's thread, the upload thread and the
// library's own threads, and is released at shutdown.
std::mutex gBridgeMutex;
SingletonIServerBridge* gHolder = nullptr;
IServerBridge* gBridge = nullptr;

std::atomic<int> gIs64Bit{-1};

using Factory = IServerBridge* (*)(const ServerBridgeType::SBridge*);

Factory load_factory() {
    static std::mutex loadMutex;
    static Factory factory = nullptr;
    std::lock_guard<std::mutex> lock(loadMutex);
    if (factory) return factory;
    HMODULE library = LoadLibraryW(kLibraryName);
    if (!library) throw DelayLoadError("the cloud-connect library LumoVevovOduzudi.dll could not be loaded");
    factory = reinterpret_cast<Factory>(GetProcAddress(library, kFactoryName));
    if (!factory) {
        FreeLibrary(library);
        throw DelayLoadError("the cloud-connect library has no CreateServerBridge");
    }
    // The library stays loaded: its threads may still be running.
    return factory;
}

// A folder to hand to SetDllDirectoryW, or empty when there is none worth
// setting: an empty install value would make the search relative to the
// current folder.
std::u16string library_folder() {
    std::u16string folder;
    if (!GetServerBridgeFolder(folder) || folder.empty()) return {};
    if (folder.back() != u'\\') folder += u'\\';
    if (!IsProductInstalled64Bit()) folder += u"x64\\";
    return folder;
}

}  // namespace

IServerBridge::IServerBridge() = default;
IServerBridge::IServerBridge(const IServerBridge&) = default;
IServerBridge::~IServerBridge() = default;
IServerBridge& IServerBridge::operator=(const IServerBridge&) { return *this; }

CServerBridgeFactory& CServerBridgeFactory::operator=(const CServerBridgeFactory&) { return *this; }
CServerBridgeFactory& CServerBridgeFactory::operator=(CServerBridgeFactory&&) { return *this; }

IServerBridge* CServerBridgeFactory::CreateServerBridge(const ServerBridgeType::SBridge& type) {
    return load_factory()(&type);
}

bool IsProductInstalled64Bit() {
    int known = gIs64Bit.load();
    if (known >= 0) return known == 1;
    DWORD value = 0;
    bool is64 = ReadRegistryDword(HKEY_LOCAL_MACHINE, kInstallerKey, u"Is64BitProduct", value) && value == 1;
    gIs64Bit.store(is64 ? 1 : 0);
    return is64;
}

bool GetServerBridgeFolder(std::u16string& folder) {
    folder.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSmelterKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        // A value that cannot be read leaves the folder empty; the key still
        // says the library is installed.
        ReadRegistryString(key, u"InstallPath", MAX_PATH * sizeof(WCHAR), folder);
        RegCloseKey(key);
        return true;
    }
    return RegReadStringValue(HKEY_LOCAL_MACHINE, kAppPathsKey, u"Path", folder, u"");
}

IServerBridge* GetServerBridge() {
    std::lock_guard<std::mutex> lock(gBridgeMutex);
    if (gHolder) return gBridge;
    gHolder = new (std::nothrow) SingletonIServerBridge;
    if (!gHolder) return nullptr;
    std::u16string folder;
    try {
        std::u16string found;
        if (!GetServerBridgeFolder(found)) return nullptr;
        folder = library_folder();
    } catch (...) {
    }
    if (folder.empty()) return nullptr;
    SetDllDirectoryW(folder.c_str());
    gBridge = CServerBridgeFactory::CreateServerBridge(ServerBridgeType::kDefault);
    return gBridge;
}

void ReleaseServerBridge() {
    std::lock_guard<std::mutex> lock(gBridgeMutex);
    if (!gHolder) return;
    delete gBridge;
    gBridge = nullptr;
    delete gHolder;
    gHolder = nullptr;
}

void ResetServerBridgeForTesting() {
    ReleaseServerBridge();
    gIs64Bit.store(-1);
}

void SetServerBridgeForTesting(IServerBridge* bridge) {
    ReleaseServerBridge();
    std::lock_guard<std::mutex> lock(gBridgeMutex);
    gHolder = new SingletonIServerBridge;
    gBridge = bridge;
}
