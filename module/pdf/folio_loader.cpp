#include "pdf/folio_loader.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "pdf/folio_startup.h"
#include "pdf/folio_support.h"
#include "pdf/folio_tables.h"
#include "support/registry_helpers.h"
#include "windows.h"

FolioSupportLibraries gFolioSupport;

namespace {

constexpr const char16_t* kFolioDll = u"TorvaneFolio.dll";
constexpr const char16_t* kOwnModule = u"ScbxPowerPoint.dll";
constexpr DWORD kPathChars = 260;

HMODULE gFolioModule = nullptr;
bool gLoadedByModule = false;
std::optional<bool> gIs64Bit;
bool gSmelterParentKnown = false;
char16_t gSmelterParent[kPathChars];

// Reads a REG_SZ value into a string; nothing when the value is missing, not
// a string, or longer than the buffer. The buffer is terminated whatever the
// registry stored, so what follows can append to it safely.
std::optional<std::u16string> ReadString(HKEY root, const char16_t* subKey, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    char16_t buffer[kPathChars] = {};
    DWORD type = 0;
    DWORD size = sizeof(buffer) - sizeof(char16_t);
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    buffer[std::min<DWORD>(size / sizeof(char16_t), kPathChars - 1)] = 0;
    return std::u16string(buffer);
}

template <class Proc>
bool Resolve(HMODULE module, const char* name, Proc& proc) {
    proc = reinterpret_cast<Proc>(GetProcAddress(module, name));
    return proc != nullptr;
}

std::u16string Join(const std::u16string& a, const char16_t* b) { return a + b; }

// Restores the current folder when the load is over, whatever its outcome.
class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::u16string& folder) {
        saved_ok_ = GetCurrentDirectoryW(kPathChars, saved_) != 0;
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentDirectoryScope() {
        if (saved_ok_) SetCurrentDirectoryW(saved_);
    }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

private:
    char16_t saved_[kPathChars] = {};
    bool saved_ok_ = false;
};

bool TakeOverLoadedLibrary(HMODULE folio) {
    auto getCore = reinterpret_cast<FolioGetCoreHFTFn>(GetProcAddress(folio, "FolioGetCoreHFT"));
    if (!getCore) return false;
    gFolioModule = folio;
    gCoreHFT = getCore();
    gCoreVersion = kFolioCoreHFTVersion;
    if (gCoreHFT && ImportFolioHFTs()) return true;
    // A library that was there before is not ours to free.
    gFolioModule = nullptr;
    return false;
}

void FreeOwnedLibrary() {
    FolioTerm();
    if (gFolioModule) FreeLibrary(gFolioModule);
    gFolioModule = nullptr;
    gLoadedByModule = false;
    FreeSupportLibraries();
}

}  // namespace

bool LoadSupportLibraries(const char16_t* folder) {
    FolioSupportLibraries& s = gFolioSupport;
    std::u16string base = folder ? folder : u"";
    struct Library {
        const char16_t* name;
        HMODULE* handle;
    };
    const Library libraries[] = {
        {u"\\Tint.DLL", &s.tint},         {u"\\Quill.DLL", &s.quill},       {u"\\TUK.DLL", &s.tuk},
        {u"\\TUKUtils.DLL", &s.tukUtils}, {u"\\Fontwell.DLL", &s.fontwell}, {u"\\MosaicLib.DLL", &s.mosaic},
        {u"\\Ochre.DLL", &s.ochre},
    };
    bool all = true;
    for (const Library& l : libraries) {
        *l.handle = LoadLibraryW(Join(base, l.name).c_str());
        all = all && *l.handle;
    }
    bool procs = all && Resolve(s.tuk, "TUKInitialize4", s.TUKInitialize4) &&
                 Resolve(s.tuk, "TUKTerminate", s.TUKTerminate) &&
                 Resolve(s.tuk, "TUKGetGetProcAddress", s.TUKGetGetProcAddress) &&
                 Resolve(s.tint, "TintInitialize", s.TintInitialize) &&
                 Resolve(s.tint, "TintTerminate", s.TintTerminate) &&
                 Resolve(s.tukUtils, "TUKUtilsInitialize", s.TUKUtilsInitialize) &&
                 Resolve(s.tukUtils, "TUKUtilsTerminate", s.TUKUtilsTerminate) &&
                 Resolve(s.quill, "QuillInitialize", s.QuillInitialize) &&
                 Resolve(s.quill, "QuillTerminate", s.QuillTerminate) && Resolve(s.fontwell, "FWInit", s.FWInit) &&
                 Resolve(s.fontwell, "FWCleanup", s.FWCleanup) && Resolve(s.mosaic, "MosaicLibInit", s.MosaicLibInit) &&
                 Resolve(s.mosaic, "MosaicLibShutDown", s.MosaicLibShutDown) &&
                 Resolve(s.ochre, "Ochre_Initialize", s.Ochre_Initialize) &&
                 Resolve(s.ochre, "Ochre_Terminate", s.Ochre_Terminate);
    if (procs) return true;
    FreeSupportLibraries();
    return false;
}

void FreeSupportLibraries() {
    FolioSupportLibraries& s = gFolioSupport;
    for (HMODULE* h : {&s.tint, &s.quill, &s.tuk, &s.tukUtils, &s.fontwell, &s.mosaic, &s.further, &s.ochre}) {
        if (*h) FreeLibrary(*h);
        *h = nullptr;
    }
    s = FolioSupportLibraries{};
}

bool IsProduct64Bit() {
    if (!gIs64Bit) {
        DWORD value = 0;
        gIs64Bit = ReadRegistryDword(HKEY_LOCAL_MACHINE, u"Software\\Torvane\\Torvane Lumora\\KX\\Installer",
                                     u"Is64BitProduct", value) &&
                   value == 1;
    }
    return *gIs64Bit;
}

const char16_t* GetSmelterParentFolder() {
    if (gSmelterParentKnown) return gSmelterParent;
    auto path = ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe",
                           u"Path");
    if (!path) return nullptr;
    std::u16string p = *path;
    if (!p.empty() && p.back() == u'\\') p.pop_back();
    size_t slash = p.rfind(u'\\');
    if (slash == std::u16string::npos) return nullptr;
    p.resize(slash);
    wcscpy_s(gSmelterParent, kPathChars, p.c_str());
    gSmelterParentKnown = true;
    return gSmelterParent;
}

int FillFolioInitData(FolioInitData* data) {
    const char16_t* root = GetSmelterParentFolder();
    if (!root || !data) return 0;
    const int count = 1;
    std::u16string cmap = std::u16string(root) + u"\\Resource\\CMap";
    std::u16string unicode = std::u16string(root) + u"\\Resource\\TypeSupport\\Unicode";
    if (cmap.size() >= kPathChars || unicode.size() >= kPathChars) return 0;
    char16_t local[kPathChars] = {};
    if (!SHGetSpecialFolderPathW(nullptr, local, CSIDL_LOCAL_APPDATA, TRUE)) return 0;
    std::u16string cache = local;
    if (!cache.empty() && cache.back() == u'\\') cache.pop_back();
    cache += u"\\Torvane\\Lumora\\Scribex KX\\Cache\\";

    data->resourceFolderCount = count;
    data->resourceFolders = static_cast<char16_t**>(std::calloc(count, sizeof(char16_t*)));
    data->fontListCaches = static_cast<char16_t**>(std::calloc(count, sizeof(char16_t*)));
    if (!data->resourceFolders || !data->fontListCaches) {
        FreeFolioInitData(data);
        return 0;
    }
    data->resourceFolders[0] = _wcsdup(cmap.c_str());
    data->cmapFolder = _wcsdup(cmap.c_str());
    data->unicodeFolder = _wcsdup(unicode.c_str());
    for (int i = 0; i < count; ++i) {
        char16_t name[kPathChars * 2];
        swprintf(name, std::size(name), u"%sTorvaneFnt%02d.lst", cache.c_str(), i);
        data->fontListCaches[i] = _wcsdup(name);
    }
    data->flags &= ~1u;
    data->commonFontListCache = _wcsdup((cache + u"TorvaneFntComm.lst").c_str());
    data->systemFontListCache = _wcsdup((cache + u"TorvaneFntSys.lst").c_str());
    return count;
}

void FreeFolioInitData(FolioInitData* data) {
    if (!data) return;
    for (char16_t** list : {data->resourceFolders, data->fontListCaches}) {
        if (!list) continue;
        for (int i = 0; i < data->resourceFolderCount; ++i) std::free(list[i]);
        std::free(list);
    }
    data->resourceFolders = nullptr;
    data->fontListCaches = nullptr;
    for (char16_t** s :
         {&data->systemFontListCache, &data->commonFontListCache, &data->cmapFolder, &data->unicodeFolder}) {
        std::free(*s);
        *s = nullptr;
    }
}

bool LoadFolioLibrary() {
    if (gFolioModule) return true;
    if (HMODULE loaded = GetModuleHandleW(kFolioDll)) return TakeOverLoadedLibrary(loaded);

    char16_t own[kPathChars] = {};
    if (!GetModuleFileNameW(GetModuleHandleW(kOwnModule), own, kPathChars)) return false;
    auto install = ReadString(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Torvane\\Lumora Smelter\\KX", u"InstallPath");
    if (!install) return false;
    std::u16string folder = *install;
    if (!IsProduct64Bit()) folder += u"\\x64";

    CurrentDirectoryScope cwd(folder);
    if (!LoadSupportLibraries(folder.c_str())) return false;

    FolioInitData data{};
    data.size = sizeof(data);
    BOOL dirSet = SetDllDirectoryW(folder.c_str());
    gFolioModule = LoadLibraryW(kFolioDll);
    if (dirSet) SetDllDirectoryW(nullptr);
    if (!gFolioModule) {
        FreeSupportLibraries();
        return false;
    }
    data.folioModule = gFolioModule;
    FillFolioInitData(&data);
    int result = FolioInit(&data);
    FreeFolioInitData(&data);
    if (result != 0) {
        FreeOwnedLibrary();
        return false;
    }
    gLoadedByModule = true;
    auto getCore = reinterpret_cast<FolioGetCoreHFTFn>(GetProcAddress(gFolioModule, "FolioGetCoreHFT"));
    gCoreHFT = getCore ? getCore() : nullptr;
    gCoreVersion = kFolioCoreHFTVersion;
    if (gCoreHFT && ImportFolioHFTs()) return true;
    FreeOwnedLibrary();
    return false;
}

void UnloadFolioLibrary() {
    try {
        gFolioModule = GetModuleHandleW(kFolioDll);
        if (!gFolioModule || !gLoadedByModule) return;
        FreeOwnedLibrary();
    } catch (...) {
    }
}

HMODULE FolioModuleHandle() { return gFolioModule; }
bool FolioLoadedByModule() { return gLoadedByModule; }

void ResetFolioLoaderCachesForTest() {
    gIs64Bit.reset();
    gSmelterParentKnown = false;
    gSmelterParent[0] = 0;
}
