#include "support/local_low_folder.h"

#include <mutex>
#include <vector>

#include <knownfolders.h>
#include <objbase.h>
#include <windows.h>

namespace LumoLogManager {

namespace {

std::mutex folder_mutex;
std::string cached_folder;

std::u16string system_folder() {
    std::vector<WCHAR> buffer(MAX_PATH + 1, 0);
    UINT n = GetSystemDirectoryW(buffer.data(), UINT(buffer.size()));
    if (n >= buffer.size()) {
        buffer.assign(n + 1, 0);
        n = GetSystemDirectoryW(buffer.data(), UINT(buffer.size()));
        if (n >= buffer.size()) return {};
    }
    return std::u16string(buffer.data(), n);
}

std::string ask_shell() {
    std::u16string folder = system_folder();
    if (folder.empty()) return {};
    // Loaded by full path so no other Shell32.dll on the search path answers.
    HMODULE shell = LoadLibraryW((folder + u"\\Shell32.dll").c_str());
    if (!shell) return {};
    using Fn = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    auto get_known_folder = reinterpret_cast<Fn>(GetProcAddress(shell, "SHGetKnownFolderPath"));
    std::string result;
    PWSTR path = nullptr;
    if (get_known_folder && SUCCEEDED(get_known_folder(FOLDERID_LocalAppDataLow, 0, nullptr, &path)) && path) {
        OutputDebugStringW(path);
        result = WideToUtf8(path);
    }
    if (path) CoTaskMemFree(path);
    FreeLibrary(shell);
    return result;
}

}  // namespace

std::string WideToUtf8(std::u16string_view text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr) != n) return {};
    return out;
}

std::string GetLocalLowFolder() {
    std::lock_guard<std::mutex> lock(folder_mutex);
    if (cached_folder.empty()) cached_folder = ask_shell();
    return cached_folder;
}

void ResetLocalLowFolderForTesting() {
    std::lock_guard<std::mutex> lock(folder_mutex);
    cached_folder.clear();
}

}  // namespace LumoLogManager
