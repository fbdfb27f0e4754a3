#include "share/registry_text.h"

#include <vector>

bool RegReadStringValue(HKEY root, LPCWSTR subkey, LPCWSTR name, std::u16string& text, const std::u16string& fallback) {
    text = fallback;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    if (ok) {
        std::vector<BYTE> data(size + sizeof(WCHAR), 0);
        ok = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
        if (ok) text = std::u16string(reinterpret_cast<const char16_t*>(data.data()));
    }
    RegCloseKey(key);
    return ok;
}
