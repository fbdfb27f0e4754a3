// LoadLibraryW and friends over dlopen.
//
// A Windows name "Name.dll" stands for the shared library "libName.so" (then
// "Name.so", then a file really called "Name.dll") in the same folder, found
// without regard to case. "\..\" and "\.\" in a path resolve lexically, as
// Windows does. A name that is not a ".dll" name ("libfoo.so", "/usr/lib/x.so")
// goes to dlopen as it is.
//
// A bare name (no folder) is looked for in this order, the Windows order for
// desktop applications with safe DLL search mode:
//   1. a module already in the process under that name (same handle, one
//      more reference), whether loaded here or by the dynamic linker;
//   2. the application folder: the folder of the image path the process
//      reports (set_process_image_path), then of the real executable;
//   3. the folder given to SetDllDirectoryW;
//   4. the system folder (GetSystemDirectoryW);
//   5. the current folder, unless SetDllDirectoryW set a folder (as there);
//   6. the folders on PATH.
// LOAD_LIBRARY_SEARCH_* flags restrict steps 2 to 6 to the folders they name.
// A library's own dependencies are the dynamic linker's business: the build
// gives every library an RPATH of $ORIGIN, which is what
// LOAD_WITH_ALTERED_SEARCH_PATH asks for.
//
// HMODULE values index a table of our own (multiples of 0x10000, like image
// bases), counted per LoadLibrary/FreeLibrary. A library's exported DllMain
// is called with DLL_PROCESS_ATTACH after the first load and with
// DLL_PROCESS_DETACH before the last unload, under one recursive loader lock.
// Modules loaded by the dynamic linker (the executable, libwin.so itself) are
// registered when first asked for, never unloaded and never see DllMain.
// GetProcAddress knows exports by name only: the libraries have no ordinal
// table, so every ordinal fails with ERROR_PROC_NOT_FOUND.
#include "win/modules.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "win/files.h"
#include "win/process.h"
#include "win/shell_folders.h"
#include "win/unicode.h"

namespace {

struct Module {
    void* dl = nullptr;
    const link_map* map = nullptr;
    std::string linux_path;       // empty for the executable
    std::u16string windows_path;  // what GetModuleFileNameW reports
    std::u16string name;          // "FixtureLib.dll"
    long refs = 0;
    bool pinned = false;
    bool executable = false;
    PDLLMAIN dll_main = nullptr;
};

struct Loader {
    std::recursive_mutex lock;
    std::map<uintptr_t, Module> modules;
    uintptr_t next = 1;
    std::optional<std::u16string> dll_directory;
    std::optional<std::u16string> image_path;
    // Libraries FreeLibrary let go of that the dynamic linker may keep
    // mapped (C++ unique symbols make a library undeletable); they are not
    // loaded as far as Windows code can tell.
    std::vector<std::pair<const link_map*, std::string>> freed;  // with l_name: maps get reused
};

Loader& loader() {
    static Loader* l = new Loader;  // never destroyed: libraries may call in from their destructors
    return *l;
}

HMODULE to_handle(uintptr_t key) { return reinterpret_cast<HMODULE>(key * 0x10000); }

Module* find(HMODULE h) {
    auto value = reinterpret_cast<uintptr_t>(h);
    if (value == 0 || value % 0x10000 != 0) return nullptr;
    auto it = loader().modules.find(value / 0x10000);
    return it == loader().modules.end() ? nullptr : &it->second;
}

std::pair<HMODULE, Module*> find_by_map(const link_map* map) {
    for (auto& [key, m] : loader().modules)
        if (m.map == map) return {to_handle(key), &m};
    return {nullptr, nullptr};
}

bool ends_with_no_case(std::u16string_view s, std::u16string_view tail) {
    return s.size() >= tail.size() && win::equal_no_case(s.substr(s.size() - tail.size()), tail);
}

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string file_part(std::u16string_view path) {
    size_t cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

std::string linux_file_part(const std::string& path) {
    size_t cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string linux_folder_part(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

// The Windows name a shared library answers to: libName.so is Name.dll.
std::u16string windows_name_of(const std::string& file) {
    std::u16string name = win::to_utf16(file);
    if (name.size() > 6 && name.compare(0, 3, u"lib") == 0 && name.compare(name.size() - 3, 3, u".so") == 0)
        return name.substr(3, name.size() - 6) + u".dll";
    return name;
}

// The file names a Windows module name may have on disk, best first.
std::vector<std::u16string> disk_names_of(const std::u16string& name) {
    if (!ends_with_no_case(name, u".dll")) return {name};
    std::u16string stem = name.substr(0, name.size() - 4);
    return {u"lib" + stem + u".so", stem + u".so", name};
}

// A name without an extension means "name.dll"; a trailing dot means no extension.
std::u16string with_default_extension(std::u16string name) {
    if (!name.empty() && name.back() == u'.') {
        name.pop_back();
        return name;
    }
    if (file_part(name).find(u'.') == std::u16string::npos) name += u".dll";
    return name;
}

// Resolves "." and ".." lexically and unifies separators to backslashes.
std::u16string normalize_windows_path(std::u16string_view path) {
    std::u16string prefix;
    size_t pos = 0;
    if (path.size() >= 2 && path[1] == u':') {
        prefix = std::u16string(path.substr(0, 2));
        pos = 2;
    }
    bool rooted = pos < path.size() && is_separator(path[pos]);
    std::vector<std::u16string> parts;
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !is_separator(path[end])) ++end;
        std::u16string part(path.substr(pos, end - pos));
        if (part == u"..") {
            if (!parts.empty() && parts.back() != u"..")
                parts.pop_back();
            else if (!rooted)
                parts.push_back(part);
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::u16string out = prefix + (rooted ? u"\\" : u"");
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? u"\\" : u"") + parts[i];
    return out;
}

// The file in a Linux folder whose name matches one of the candidates,
// exactly or else without case.
std::optional<std::string> find_in_folder(const std::string& folder, const std::vector<std::u16string>& names) {
    for (const auto& name : names) {
        std::string exact = folder + "/" + win::to_utf8(name);
        struct stat st;
        if (::stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return exact;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> entries;
    while (dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name);
    ::closedir(dir);
    for (const auto& name : names) {
        for (const auto& entry : entries) {
            if (!win::equal_no_case(win::to_utf16(entry), name)) continue;
            std::string path = folder + "/" + entry;
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
        }
    }
    return std::nullopt;
}

std::string real_executable_path() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
}

// GetSystemDirectoryW's folder ($SCRIBEX_SYSTEM_DIR, else the install
// tree's Windows\System32), where Shell32.dll and its kind live.
std::string system_folder() {
    WCHAR buffer[1024];
    UINT n = GetSystemDirectoryW(buffer, 1024);
    std::string path;
    if (n == 0 || n >= 1024 || !win::to_linux_path(std::u16string_view(buffer, n), path)) return {};
    return path;
}

// The folders a bare name is looked for in, in order (see the head of the file).
std::vector<std::string> search_folders(DWORD flags) {
    constexpr DWORD search_flags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                   LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR;
    bool restricted = (flags & search_flags) != 0;
    bool application = !restricted ||
                       (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    bool system = !restricted || (flags & (LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    std::vector<std::string> folders;
    auto add = [&folders](const std::string& folder) {
        if (!folder.empty()) folders.push_back(folder);
    };
    if (application) {
        std::string image;
        if (win::to_linux_path(win::process_image_path(), image)) add(linux_folder_part(image));
        add(linux_folder_part(real_executable_path()));
    }
    const auto& dll_directory = loader().dll_directory;
    if (!restricted && dll_directory && !dll_directory->empty()) {
        std::string folder;
        if (win::to_linux_path(*dll_directory, folder)) add(folder);
    }
    if (system) add(system_folder());
    if (!restricted) {
        if (!dll_directory) add(".");
        if (const char* path = std::getenv("PATH")) {
            std::string list = path;
            size_t start = 0;
            while (start <= list.size()) {
                size_t end = list.find(':', start);
                if (end == std::string::npos) end = list.size();
                add(list.substr(start, end - start));
                start = end + 1;
            }
        }
    }
    return folders;
}

const link_map* link_map_of(void* dl) {
    link_map* map = nullptr;
    if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
    return map;
}

// dlsym searches a library's dependencies too; GetProcAddress must see only
// what the module itself exports.
void* own_symbol(const Module& m, const char* name) {
    void* symbol = ::dlsym(m.dl, name);
    if (!symbol) return nullptr;
    Dl_info info{};
    link_map* owner = nullptr;
    if (!::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return nullptr;
    return owner == m.map ? symbol : nullptr;
}

// Adds a module the dynamic linker loaded (dl from dlopen with RTLD_NOLOAD,
// or of the executable), or finds its entry.
std::pair<HMODULE, Module*> register_loaded(void* dl, bool executable) {
    if (!dl) return {nullptr, nullptr};
    const link_map* map = link_map_of(dl);
    if (auto found = find_by_map(map); found.second) {
        ::dlclose(dl);
        return found;
    }
    Module m;
    m.dl = dl;
    m.map = map;
    m.pinned = true;
    m.executable = executable;
    m.refs = 1;
    if (!executable && map && map->l_name) {
        m.linux_path = map->l_name;
        m.windows_path = win::to_windows_path(m.linux_path);
        m.name = windows_name_of(linux_file_part(m.linux_path));
        if (ends_with_no_case(m.windows_path, u".so")) {
            size_t cut = m.windows_path.find_last_of(u'\\');
            m.windows_path = m.windows_path.substr(0, cut + 1) + m.name;
        }
    }
    uintptr_t key = loader().next++;
    auto [it, inserted] = loader().modules.emplace(key, std::move(m));
    return {to_handle(key), &it->second};
}

bool was_freed(const link_map* map) {
    for (const auto& [freed, name] : loader().freed)
        if (map && freed == map && name == (map->l_name ? map->l_name : "")) return true;
    return false;
}

// A library the dynamic linker has loaded, unless it is one we freed.
std::pair<HMODULE, Module*> register_lingering(void* dl) {
    if (!dl) return {nullptr, nullptr};
    if (was_freed(link_map_of(dl))) {
        ::dlclose(dl);
        return {nullptr, nullptr};
    }
    return register_loaded(dl, false);
}

std::pair<HMODULE, Module*> executable_module() {
    for (auto& [key, m] : loader().modules)
        if (m.executable) return {to_handle(key), &m};
    void* dl = ::dlopen(nullptr, RTLD_NOW);
    if (!dl) return {nullptr, nullptr};
    return register_loaded(dl, true);
}

struct PhdrSearch {
    std::vector<std::u16string> names;
    std::string path;
};

int match_loaded_object(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<PhdrSearch*>(data);
    if (!info->dlpi_name || !*info->dlpi_name) return 0;
    std::u16string file = win::to_utf16(linux_file_part(info->dlpi_name));
    for (const auto& name : search->names) {
        if (win::equal_no_case(file, name)) {
            search->path = info->dlpi_name;
            return 1;
        }
    }
    return 0;
}

// A module already in the process under a bare name, loaded by us or not.
std::pair<HMODULE, Module*> find_loaded_by_name(const std::u16string& name) {
    auto names = disk_names_of(name);
    for (auto& [key, m] : loader().modules) {
        if (m.executable) continue;
        if (win::equal_no_case(m.name, name)) return {to_handle(key), &m};
        std::u16string file = win::to_utf16(linux_file_part(m.linux_path));
        for (const auto& n : names)
            if (win::equal_no_case(file, n)) return {to_handle(key), &m};
    }
    PhdrSearch search{names, {}};
    if (!::dl_iterate_phdr(match_loaded_object, &search)) return {nullptr, nullptr};
    return register_lingering(::dlopen(search.path.c_str(), RTLD_NOW | RTLD_NOLOAD));
}

DWORD error_from_dlerror(const char* text) {
    std::string message = text ? text : "";
    if (message.find("undefined symbol") != std::string::npos) return ERROR_PROC_NOT_FOUND;
    for (const char* bad_file : {"invalid ELF header", "file too short", "wrong ELF class", "not an ELF"})
        if (message.find(bad_file) != std::string::npos) return ERROR_BAD_EXE_FORMAT;
    return ERROR_MOD_NOT_FOUND;
}

bool call_dll_main(HMODULE h, PDLLMAIN entry, DWORD reason) {
    try {
        return entry(h, reason, nullptr) != FALSE;
    } catch (...) {
        return false;
    }
}

HMODULE load_file(const std::string& path) {
    ::dlerror();
    void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(error_from_dlerror(::dlerror()));
        return nullptr;
    }
    const link_map* map = link_map_of(dl);
    if (auto [h, existing] = find_by_map(map); existing) {
        ::dlclose(dl);
        ++existing->refs;
        return h;
    }
    std::erase_if(loader().freed, [map](const auto& f) { return f.first == map; });
    Module m;
    m.dl = dl;
    m.map = map;
    m.refs = 1;
    // The dynamic linker's path is absolute even when dlopen searched for a bare name.
    m.linux_path = map && map->l_name && map->l_name[0] == '/' ? std::string(map->l_name) : path;
    m.name = windows_name_of(linux_file_part(m.linux_path));
    std::u16string folder = win::to_windows_path(linux_folder_part(m.linux_path));
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    m.windows_path = folder + m.name;
    uintptr_t key = loader().next++;
    Module& added = loader().modules.emplace(key, std::move(m)).first->second;
    HMODULE h = to_handle(key);
    added.dll_main = reinterpret_cast<PDLLMAIN>(own_symbol(added, "DllMain"));
    if (added.dll_main && !call_dll_main(h, added.dll_main, DLL_PROCESS_ATTACH)) {
        // A failed attach is followed by a detach, then the library goes.
        call_dll_main(h, added.dll_main, DLL_PROCESS_DETACH);
        ::dlclose(dl);
        loader().modules.erase(key);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return h;
}

// The Linux file a Windows path with a folder names, or nothing.
std::optional<std::string> resolve_path(const std::u16string& windows_path) {
    std::u16string normalized = normalize_windows_path(windows_path);
    size_t cut = normalized.find_last_of(u'\\');
    std::u16string folder;
    if (cut == std::u16string::npos)
        folder = u".";
    else if (cut == 0 || (cut == 2 && normalized[1] == u':'))
        folder = normalized.substr(0, cut + 1);  // the root keeps its backslash
    else
        folder = normalized.substr(0, cut);
    std::u16string name = with_default_extension(normalized.substr(cut == std::u16string::npos ? 0 : cut + 1));
    std::string linux_folder;
    if (!win::to_linux_path(folder, linux_folder)) return std::nullopt;
    return find_in_folder(linux_folder, disk_names_of(name));
}

HMODULE load_library(const std::u16string& file, DWORD flags) {
    if (file.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (file[0] == u'/') return load_file(win::to_utf8(file));
    bool has_folder = file.find_first_of(u"\\/") != std::u16string::npos || (file.size() >= 2 && file[1] == u':');
    if (has_folder) {
        auto path = resolve_path(file);
        if (!path) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return load_file(*path);
    }
    std::u16string name = with_default_extension(file);
    if (auto [h, m] = find_loaded_by_name(name); m) {
        ++m->refs;
        return h;
    }
    if (!ends_with_no_case(name, u".dll")) return load_file(win::to_utf8(name));
    for (const auto& folder : search_folders(flags))
        if (auto path = find_in_folder(folder, disk_names_of(name))) return load_file(*path);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// The module a name stands for, without loading anything.
std::pair<HMODULE, Module*> module_by_name(const std::u16string& text) {
    bool has_folder = text.find_first_of(u"\\/") != std::u16string::npos || (text.size() >= 2 && text[1] == u':');
    if (!has_folder) return find_loaded_by_name(with_default_extension(text));
    std::optional<std::string> path = text[0] == u'/' ? std::optional(win::to_utf8(text)) : resolve_path(text);
    if (!path) return {nullptr, nullptr};
    return register_lingering(::dlopen(path->c_str(), RTLD_NOW | RTLD_NOLOAD));
}

std::pair<HMODULE, Module*> module_by_address(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return {nullptr, nullptr};
    if (auto found = find_by_map(map); found.second) return found;
    bool executable = !map->l_name || !*map->l_name;
    if (executable) return register_loaded(::dlopen(nullptr, RTLD_NOW), true);
    return register_lingering(::dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD));
}

// Copies with GetModuleFileName's rules: a short buffer gets the truncated,
// terminated text, the full size as result and ERROR_INSUFFICIENT_BUFFER.
template <class Char>
DWORD copy_out(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() < size) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
        buffer[text.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return DWORD(text.size());
    }
    std::memcpy(buffer, text.data(), (size - 1) * sizeof(Char));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// ANSI is Windows-1252: its 0x80-0x9F row differs from Latin-1.
std::string to_ansi(std::u16string_view text) {
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += char(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] && high[i] == c) mapped = char(0x80 + i);
        out += mapped;
    }
    return out;
}

std::u16string from_ansi(const char* text) {
    std::u16string out;
    for (; *text; ++text) {
        auto b = static_cast<unsigned char>(*text);
        if (b >= 0x80 && b <= 0x9F) {
            static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                              0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
            out += high[b - 0x80];
        } else {
            out += char16_t(b);
        }
    }
    return out;
}

}  // namespace

namespace win {

void set_process_image_path(const std::u16string& windows_path) {
    std::lock_guard lock(loader().lock);
    loader().image_path = windows_path;
}

std::u16string process_image_path() {
    std::lock_guard lock(loader().lock);
    if (!loader().image_path) loader().image_path = to_windows_path(real_executable_path());
    return *loader().image_path;
}

}  // namespace win

extern "C" {

HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
    if (!lpLibFileName || hFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(loader().lock);
    return load_library(lpLibFileName, dwFlags);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(from_ansi(lpLibFileName).c_str(), nullptr, 0);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    std::lock_guard lock(loader().lock);
    Module* m = find(hLibModule);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->pinned) {
        if (m->refs > 1) --m->refs;
        return TRUE;
    }
    if (--m->refs > 0) return TRUE;
    if (m->dll_main) call_dll_main(hLibModule, m->dll_main, DLL_PROCESS_DETACH);
    if (m->map) loader().freed.emplace_back(m->map, m->map->l_name ? m->map->l_name : "");
    ::dlclose(m->dl);
    loader().modules.erase(reinterpret_cast<uintptr_t>(hLibModule) / 0x10000);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    std::lock_guard lock(loader().lock);
    Module* m = hModule ? find(hModule) : executable_module().second;
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = own_symbol(*m, lpProcName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
    std::lock_guard lock(loader().lock);
    auto [h, m] = lpModuleName ? module_by_name(lpModuleName) : executable_module();
    if (!m) SetLastError(ERROR_MOD_NOT_FOUND);
    return h;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (!lpModuleName) return GetModuleHandleW(nullptr);
    return GetModuleHandleW(from_ansi(lpModuleName).c_str());
}

BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
    if (!phModule ||
        (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN && dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        if (phModule) *phModule = nullptr;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(loader().lock);
    std::pair<HMODULE, Module*> found;
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
        found = module_by_address(lpModuleName);
    else
        found = lpModuleName ? module_by_name(lpModuleName) : executable_module();
    *phModule = found.first;
    if (!found.second) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN)
        found.second->pinned = true;
    else if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
        ++found.second->refs;
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::u16string path;
    {
        std::lock_guard lock(loader().lock);
        Module* m = hModule ? find(hModule) : nullptr;
        if (hModule && !m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = m && !m->executable ? m->windows_path : win::process_image_path();
    }
    return copy_out(path, lpFilename, nSize);
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    WCHAR wide[4096];
    DWORD n = GetModuleFileNameW(hModule, wide, 4096);
    if (n == 0) return 0;
    return copy_out(to_ansi(std::u16string_view(wide, n)), lpFilename, nSize);
}

DWORD WINAPI GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::u16string image;
    bool current = false;
    if (!win::image_path_of_process(hProcess, image, current)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!current) {
        // A child: only its image is known, not its modules.
        if (hModule) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        return copy_out(image, lpFilename, nSize);
    }
    return GetModuleFileNameW(hModule, lpFilename, nSize);
}

DWORD WINAPI GetModuleFileNameExA(HANDLE hProcess, HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    WCHAR wide[4096];
    DWORD n = GetModuleFileNameExW(hProcess, hModule, wide, 4096);
    if (n == 0) return 0;
    return copy_out(to_ansi(std::u16string_view(wide, n)), lpFilename, nSize);
}

BOOL WINAPI SetDllDirectoryW(LPCWSTR lpPathName) {
    std::lock_guard lock(loader().lock);
    if (lpPathName)
        loader().dll_directory = std::u16string(lpPathName);
    else
        loader().dll_directory.reset();
    return TRUE;
}

DWORD WINAPI GetDllDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    std::u16string folder;
    {
        std::lock_guard lock(loader().lock);
        folder = loader().dll_directory.value_or(u"");
    }
    if (folder.size() >= nBufferLength || !lpBuffer) {
        if (lpBuffer && nBufferLength) lpBuffer[0] = 0;
        return DWORD(folder.size() + 1);
    }
    std::memcpy(lpBuffer, folder.data(), folder.size() * sizeof(WCHAR));
    lpBuffer[folder.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return DWORD(folder.size());
}

}  // extern "C"
