// Where the shell's folders are on this system: see win/shell_folders.h.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "files_common.h"
#include "knownfolders.h"
#include "win/shell_folders.h"
#include "win/text.h"
#include "win/unicode.h"

// Answers Windows questions about folders and environment variables from the Linux environment.
// folder_for is the centre: it maps a CSIDL to a Linux path taken from the XDG settings, the home
// folder or the tree found by windows_root, with an empty string for "no such folder". The SHGet
// functions, the directory functions and the made-up variables in lookup build on these paths and
// convert them to Windows form at the end. Reading a variable and expanding %NAME% share lookup,
// so both see the same values.
extern char** environ;

namespace {

// An empty variable counts as unset, so callers need only test for empty text.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : "";
}

std::string home() {
    std::string h = env("HOME");
    return h.empty() ? "/" : h;
}

// A relative value is ignored like an unset one: with HOME=/home/u and XDG_CONFIG_HOME=conf the
// result is /home/u/.config.
std::string xdg(const char* var, const char* fallback) {
    std::string v = env(var);
    return v.empty() || v[0] != '/' ? home() + "/" + fallback : v;
}

// An xdg-user-dirs folder: the variable, then the user-dirs.dirs file
// (lines XDG_DOCUMENTS_DIR="$HOME/Documents"), then the fallback.
std::string user_dir(const char* var, const char* fallback) {
    // As in xdg, only an absolute path in the variable is accepted.
    std::string v = env(var);
    if (!v.empty() && v[0] == '/') return v;
    std::ifstream in(xdg("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line, key = std::string(var) + "=";
    // Goes on until a line gives an absolute path. A file that can't be opened yields no lines,
    // which leads to the fallback.
    while (std::getline(in, line)) {
        // The key must stand at the very start of the line, so lines commented out with # are
        // passed over.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Music" loses its five leading characters and becomes
        // /home/u/Music.
        if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
        if (!value.empty() && value[0] == '/') return value;
    }
    return home() + "/" + fallback;
}

std::string library_folder() {
    Dl_info info;
    // The address of a function in this library tells dladdr which file it was loaded from.
    if (!dladdr(reinterpret_cast<void*>(&win::windows_root), &info) || !info.dli_fname) return "";
    std::string path = info.dli_fname;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The override variable is returned as it stands, without a check that the folder exists.
std::string system_folder() {
    std::string s = env("SCRIBEX_SYSTEM_DIR");
    if (!s.empty()) return s;
    std::string root = win::windows_root();
    return root.empty() ? "" : root + "/Windows/System32";
}

std::string windows_folder() {
    std::string root = win::windows_root();
    if (!root.empty()) return root + "/Windows";
    return "";
}

// The Linux folder for a CSIDL; empty for one this system has no folder for.
std::string folder_for(int csidl) {
    std::string root = win::windows_root();
    // Keeps "no root" from turning into a path such as "/ProgramData" on the real system.
    auto in_root = [&](const char* sub) { return root.empty() ? std::string() : root + "/" + sub; };
    switch (csidl) {
        case CSIDL_APPDATA:
            return xdg("XDG_CONFIG_HOME", ".config");
        case CSIDL_LOCAL_APPDATA:
            return xdg("XDG_DATA_HOME", ".local/share");
        case CSIDL_INTERNET_CACHE:
            return xdg("XDG_CACHE_HOME", ".cache");
        case CSIDL_PERSONAL:
            return user_dir("XDG_DOCUMENTS_DIR", "Documents");
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
            return user_dir("XDG_DESKTOP_DIR", "Desktop");
        case CSIDL_MYPICTURES:
            return user_dir("XDG_PICTURES_DIR", "Pictures");
        case CSIDL_MYMUSIC:
            return user_dir("XDG_MUSIC_DIR", "Music");
        case CSIDL_MYVIDEO:
            return user_dir("XDG_VIDEOS_DIR", "Videos");
        case CSIDL_TEMPLATES:
            return user_dir("XDG_TEMPLATES_DIR", "Templates");
        case CSIDL_PROFILE:
            return home();
        case CSIDL_FONTS:
            return xdg("XDG_DATA_HOME", ".local/share") + "/fonts";
        case CSIDL_COMMON_APPDATA:
            return in_root("ProgramData");
        case CSIDL_COMMON_DOCUMENTS:
            return in_root("Users/Public/Documents");
        case CSIDL_PROGRAM_FILES:
            return in_root("Program Files");
        case CSIDL_PROGRAM_FILESX86:
            return in_root("Program Files (x86)");
        case CSIDL_PROGRAM_FILES_COMMON:
            return in_root("Program Files/Common Files");
        case CSIDL_WINDOWS:
            return windows_folder();
        case CSIDL_SYSTEM:
        // Both system folders lead to the same place.
        case CSIDL_SYSTEMX86:
            return system_folder();
        default:
            return "";
    }
}

// Creates missing parents first by calling itself on the path up to the last slash; the recursion
// ends at a folder that exists, at the root or at a name without a slash. An existing file of that
// name gives false.
bool make_folders(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) return false;
    // EEXIST counts as success, since another process may create the folder between stat and
    // mkdir.
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// out must have room for MAX_PATH characters. Trailing backslashes go, except in a drive root of
// three characters such as "Z:\", which would change its meaning without one.
void copy_path(const std::string& linux_path, LPWSTR out) {
    std::u16string w = win::to_windows_path(linux_path);
    while (w.size() > 3 && w.back() == u'\\') w.pop_back();
    // Leaves the last place for the terminator.
    if (w.size() >= MAX_PATH) w.resize(MAX_PATH - 1);
    std::memcpy(out, w.data(), w.size() * sizeof(char16_t));
    out[w.size()] = 0;
}

struct KnownFolder {
    const GUID* id;
    int csidl;
};
// Known folders reuse the CSIDL mapping. FOLDERID_LocalAppDataLow has no CSIDL and is handled in
// SHGetKnownFolderPath.
constexpr KnownFolder kKnown[] = {
    {&FOLDERID_LocalAppData, CSIDL_LOCAL_APPDATA},
    {&FOLDERID_RoamingAppData, CSIDL_APPDATA},
    {&FOLDERID_Documents, CSIDL_PERSONAL},
    {&FOLDERID_Desktop, CSIDL_DESKTOPDIRECTORY},
    {&FOLDERID_Pictures, CSIDL_MYPICTURES},
    {&FOLDERID_Profile, CSIDL_PROFILE},
    {&FOLDERID_ProgramData, CSIDL_COMMON_APPDATA},
    {&FOLDERID_ProgramFiles, CSIDL_PROGRAM_FILES},
    {&FOLDERID_Windows, CSIDL_WINDOWS},
    {&FOLDERID_System, CSIDL_SYSTEM},
};

// On success returns the length without the terminator, otherwise the size needed with it: a path
// of 10 characters gives 10 for a buffer of 11, but 11 for a buffer of 10. An empty path gives 0
// and sets the last error.
UINT put_folder(const std::string& linux_path, LPWSTR buffer, UINT size) {
    if (linux_path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    std::u16string w = win::to_windows_path(linux_path);
    if (!buffer || w.size() + 1 > size) return UINT(w.size() + 1);
    std::memcpy(buffer, w.data(), w.size() * sizeof(char16_t));
    buffer[w.size()] = 0;
    return UINT(w.size());
}

// Held by lookup while it reads the environment and by SetEnvironmentVariableW while it changes
// it, because setenv may move or free the strings being read.
std::mutex g_env_mutex;

// The value of a Windows variable, from the environment or made up here.
bool lookup(std::u16string_view name, std::u16string& value) {
    std::string key = win::to_utf8(name);
    {
        std::lock_guard lock(g_env_mutex);
        if (const char* v = std::getenv(key.c_str())) {
            // Copied while the lock is held, as the pointer may not outlive the next change.
            value = win::to_utf16(v);
            return true;
        }
        // getenv minds case and Windows names do not, so a second pass lets "Path" find PATH. The
        // name is the text before the first '='.
        for (char** e = environ; e && *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            if (eq && win::equal_no_case(win::to_utf16(std::string_view(*e, size_t(eq - *e))), name)) {
                value = win::to_utf16(eq + 1);
                return true;
            }
        }
    }
    // Reports the variable as missing when the system has no such folder, instead of giving it an
    // empty value.
    auto folder = [&](const std::string& p) {
        if (p.empty()) return false;
        value = win::to_windows_path(p);
        return true;
    };
    if (win::equal_no_case(name, u"TEMP") || win::equal_no_case(name, u"TMP")) {
        char16_t buf[MAX_PATH];
        DWORD n = GetTempPathW(MAX_PATH, buf);
        // GetTempPathW ends its path with a backslash, which the variable should not have, hence n
        // - 1. A failed or oversized result gives empty text.
        value.assign(buf, n && n < MAX_PATH ? n - 1 : 0);
        return true;
    }
    if (win::equal_no_case(name, u"USERPROFILE")) return folder(home());
    if (win::equal_no_case(name, u"HOMEDRIVE")) return value = u"Z:", true;
    // Drops the two characters of the drive, which HOMEDRIVE supplies.
    if (win::equal_no_case(name, u"HOMEPATH")) return value = win::to_windows_path(home()).substr(2), true;
    if (win::equal_no_case(name, u"APPDATA")) return folder(folder_for(CSIDL_APPDATA));
    if (win::equal_no_case(name, u"LOCALAPPDATA")) return folder(folder_for(CSIDL_LOCAL_APPDATA));
    if (win::equal_no_case(name, u"ProgramData") || win::equal_no_case(name, u"ALLUSERSPROFILE"))
        return folder(folder_for(CSIDL_COMMON_APPDATA));
    if (win::equal_no_case(name, u"ProgramFiles") || win::equal_no_case(name, u"ProgramW6432"))
        return folder(folder_for(CSIDL_PROGRAM_FILES));
    if (win::equal_no_case(name, u"ProgramFiles(x86)")) return folder(folder_for(CSIDL_PROGRAM_FILESX86));
    if (win::equal_no_case(name, u"SystemRoot") || win::equal_no_case(name, u"windir")) return folder(windows_folder());
    if (win::equal_no_case(name, u"SystemDrive")) return value = u"Z:", true;
    if (win::equal_no_case(name, u"USERNAME")) {
        std::string user = env("USER");
        value = win::to_utf16(user.empty() ? "user" : user);
        return true;
    }
    return false;
}

}  // namespace

namespace win {

// The override variable wins and is not checked. Otherwise the root is a folder named "root"
// beside the library's own folder: a library in /opt/app/lib gives /opt/app/root, if that exists.
// Empty means there is no Windows tree, and the folders that depend on it are missing as well.
std::string windows_root() {
    std::string root = env("SCRIBEX_ROOT");
    if (!root.empty()) return root;
    std::string lib = library_folder();
    if (lib.empty()) return "";
    size_t slash = lib.find_last_of('/');
    std::string candidate = (slash == std::string::npos || slash == 0 ? std::string() : lib.substr(0, slash)) + "/root";
    return is_folder(candidate) ? candidate : "";
}

}  // namespace win

extern "C" {

HRESULT WINAPI SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
    if (!path) return E_INVALIDARG;
    // Set before anything can fail, so the caller finds an empty string after an error.
    path[0] = 0;
    // The flags share the integer with the folder number and must be masked off, or no case in
    // folder_for would match.
    std::string folder = folder_for(csidl & ~CSIDL_FLAG_MASK);
    if (folder.empty()) return E_INVALIDARG;
    // Creation comes before the existence check, so a folder made here passes it.
    if ((csidl & CSIDL_FLAG_CREATE) && !make_folders(folder)) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    if (!(csidl & CSIDL_FLAG_DONT_VERIFY) && !is_folder(folder)) return E_FAIL;
    copy_path(folder, path);
    return S_OK;
}

BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR path, int csidl, BOOL create) {
    HRESULT hr = SHGetFolderPathW(hwnd, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path);
    return hr == S_OK;
}

// The path is returned in a malloc block that the caller owns and has to free; unlike
// SHGetFolderPathW it is not limited to MAX_PATH. *out stays null on failure.
HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE, PWSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    std::string folder;
    if (id == FOLDERID_LocalAppDataLow) {
        folder = xdg("XDG_STATE_HOME", ".local/state");
    } else {
        for (const auto& k : kKnown)
            if (*k.id == id) folder = folder_for(k.csidl);
    }
    if (folder.empty()) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if ((flags & KF_FLAG_CREATE) && !make_folders(folder)) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    if (!(flags & KF_FLAG_DONT_VERIFY) && !is_folder(folder)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    std::u16string w = win::to_windows_path(folder);
    while (w.size() > 3 && w.back() == u'\\') w.pop_back();
    auto* s = static_cast<PWSTR>(std::malloc((w.size() + 1) * sizeof(char16_t)));
    if (!s) return E_OUTOFMEMORY;
    std::memcpy(s, w.data(), w.size() * sizeof(char16_t));
    s[w.size()] = 0;
    *out = s;
    return S_OK;
}

int WINAPI SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
    // Accepts "X:..." and "\\server..." forms only.
    if (!path || !*path || !((path[0] && path[1] == u':') || (path[0] == u'\\' && path[1] == u'\\')))
        return ERROR_BAD_PATHNAME;  // only full paths
    std::string linux_path;
    if (!win::files::map_path(path, linux_path)) return int(GetLastError());
    while (linux_path.size() > 1 && linux_path.back() == '/') linux_path.pop_back();
    struct stat st;
    // Something already there is an error here, with different codes for a folder and for a file,
    // although make_folders would accept the folder.
    if (stat(linux_path.c_str(), &st) == 0) {
        SetLastError(S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS);
        return int(GetLastError());
    }
    if (!make_folders(linux_path)) {
        // errno still belongs to the failed call, so it is translated before anything else can
        // change it.
        DWORD e = win::files::error_from_errno(errno, linux_path);
        SetLastError(e);
        return int(e);
    }
    SetLastError(ERROR_SUCCESS);
    return ERROR_SUCCESS;
}

// Without a Windows tree both functions return 0 with ERROR_PATH_NOT_FOUND.
UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return put_folder(windows_folder(), buffer, size); }
UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size) { return put_folder(system_folder(), buffer, size); }

// Returns the size needed with the terminator, whether or not the text was written, so a result
// above size means that dest was left untouched. Inserted values are not expanded again.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dest, DWORD size) {
    if (!src) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view s(src);
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        // Looks for a closing % only when standing on an opening one. For "%NOPE%USERNAME%" with
        // NOPE unknown, "%NOPE" is copied, the scan resumes at the second %, and USERNAME is
        // expanded.
        size_t end = s[i] == u'%' ? s.find(u'%', i + 1) : std::u16string_view::npos;
        std::u16string value;
        if (end != std::u16string_view::npos && end > i + 1 && lookup(s.substr(i + 1, end - i - 1), value)) {
            out += value;
            i = end + 1;
        } else if (end != std::u16string_view::npos && end > i + 1) {
            out += s.substr(i, end - i);  // unknown: left as written, the closing % may open the next
            i = end;
        } else {
            // Takes ordinary characters, a % without a partner, and "%%", which has no name
            // between its signs and so stays as two characters.
            out += s[i++];
        }
    }
    DWORD needed = DWORD(out.size() + 1);
    if (dest && size >= needed) {
        std::memcpy(dest, out.data(), out.size() * sizeof(char16_t));
        dest[out.size()] = 0;
    }
    return needed;
}

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    std::u16string value;
    if (!name || !*name || !lookup(name, value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // A buffer that is too small gets nothing; the result then includes the terminator, while the
    // length returned on success does not.
    if (!buffer || value.size() + 1 > size) return DWORD(value.size() + 1);
    std::memcpy(buffer, value.data(), value.size() * sizeof(char16_t));
    buffer[value.size()] = 0;
    // An empty variable also returns 0, so the cleared last error is what tells it from a missing
    // one.
    SetLastError(ERROR_SUCCESS);
    return DWORD(value.size());
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    // An '=' in the name would make the entry split in the wrong place when it is read back.
    if (!name || !*name || std::u16string_view(name).find(u'=') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string key = win::to_utf8(name);
    std::lock_guard lock(g_env_mutex);
    // A null value removes the variable. For names that lookup can make up, such as APPDATA, later
    // reads then give the computed value again.
    int r = value ? setenv(key.c_str(), win::to_utf8(value).c_str(), 1) : unsetenv(key.c_str());
    if (r != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
