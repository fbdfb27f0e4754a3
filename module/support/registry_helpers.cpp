#include "support/registry_helpers.h"

#include <vector>

namespace {

constexpr const WCHAR* kLumoDistAppPath = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe";

// A stored string need not end with a NUL; cut at the first one there is.
std::u16string string_of(const std::vector<BYTE>& data, DWORD size) {
    size_t units = size / sizeof(WCHAR);
    std::u16string text(units, u'\0');
    for (size_t i = 0; i < units; ++i) text[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    return text;
}

}  // namespace

LSTATUS RegQueryDefaultValue(HKEY root, LPCWSTR subkey, DWORD* type, BYTE* data, DWORD* size) {
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD capacity = size ? *size : 0;
    rc = RegQueryValueExW(key, nullptr, nullptr, type, data, size);
    if (rc == ERROR_SUCCESS && data && size && type && (*type == REG_SZ || *type == REG_EXPAND_SZ)) {
        // Terminate what was read, inside the caller's buffer.
        DWORD units = *size / sizeof(WCHAR);
        WCHAR* text = reinterpret_cast<WCHAR*>(data);
        bool terminated = units > 0 && text[units - 1] == u'\0';
        if (!terminated) {
            if ((units + 1) * sizeof(WCHAR) <= capacity) {
                text[units] = u'\0';
                *size = (units + 1) * sizeof(WCHAR);
            } else {
                rc = ERROR_MORE_DATA;
            }
        }
    }
    LSTATUS closed = RegCloseKey(key);
    return rc != ERROR_SUCCESS ? rc : closed;
}

bool ReadRegistryString(HKEY key, LPCWSTR name, DWORD max_bytes, std::u16string& text) {
    text.clear();
    std::vector<BYTE> data(max_bytes + sizeof(WCHAR), 0);
    DWORD type = 0;
    DWORD size = max_bytes;
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    text = string_of(data, size);
    return true;
}

void GetSmelterInstallDir(_bstr_t& dir) {
    dir = _bstr_t();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLumoDistAppPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::u16string path;
    bool found = ReadRegistryString(key, u"Path", 261 * sizeof(WCHAR), path);
    RegCloseKey(key);
    if (!found || path.empty()) return;
    if (path.back() == u'\\') path.pop_back();
    if (path.empty()) return;
    dir = _bstr_t(path.c_str());
}

bool ReadRegistryDword(HKEY key, LPCWSTR name, DWORD& value) {
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    value = data;
    return true;
}

bool ReadRegistryDword(HKEY root, LPCWSTR subkey, LPCWSTR name, DWORD& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool read = ReadRegistryDword(key, name, value);
    RegCloseKey(key);
    return read;
}
