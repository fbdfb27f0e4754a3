// RegGetValue and RegSetKeyValue: the open-query-close conveniences, with
// RegGetValue's type filter, string termination and %VAR% expansion.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "win/reg_tree.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace {

// Environment names compare without case, as on Windows.
const char* lookup_env(const std::string& name) {
    if (const char* v = std::getenv(name.c_str())) return v;
    std::u16string wanted = win::to_utf16(name);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq && win::equal_no_case(win::to_utf16(std::string_view(*e, size_t(eq - *e))), wanted)) return eq + 1;
    }
    return nullptr;
}

// ExpandEnvironmentStrings' rule: %NAME% becomes the variable's value; an
// unknown name or a lone '%' stays as written.
std::u16string expand(std::u16string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t open = s.find(u'%', i);
        if (open == std::u16string_view::npos) break;
        size_t close = s.find(u'%', open + 1);
        if (close == std::u16string_view::npos) break;
        out.append(s.substr(i, open - i));
        std::u16string_view name = s.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : lookup_env(win::to_utf8(name));
        if (value) {
            out += win::to_utf16(value);
            i = close + 1;
        } else {
            out += u'%';
            out.append(name);
            i = close;  // the closing '%' may open the next name
        }
    }
    out.append(s.substr(i));
    return out;
}

std::u16string units_of(const std::vector<BYTE>& data) {
    std::u16string s;
    for (size_t i = 0; i + 1 < data.size(); i += 2) s += char16_t(data[i] | (data[i + 1] << 8));
    return s;
}

std::vector<BYTE> bytes_of(std::u16string_view s) {
    std::vector<BYTE> out;
    for (char16_t c : s) {
        out.push_back(BYTE(c & 0xFF));
        out.push_back(BYTE(c >> 8));
    }
    return out;
}

DWORD type_flag(DWORD type) {
    switch (type) {
        case REG_NONE:
            return RRF_RT_REG_NONE;
        case REG_SZ:
            return RRF_RT_REG_SZ;
        case REG_EXPAND_SZ:
            return RRF_RT_REG_EXPAND_SZ;
        case REG_BINARY:
            return RRF_RT_REG_BINARY;
        case REG_DWORD:
            return RRF_RT_REG_DWORD;
        case REG_MULTI_SZ:
            return RRF_RT_REG_MULTI_SZ;
        case REG_QWORD:
            return RRF_RT_REG_QWORD;
        default:
            return 0;
    }
}

bool type_allowed(DWORD type, size_t size, DWORD rt) {
    if (rt == RRF_RT_ANY) return true;
    if (!(type_flag(type) & rt)) return false;
    // RRF_RT_DWORD and RRF_RT_QWORD take REG_BINARY only of the integer's size.
    constexpr DWORD kIntegers = RRF_RT_REG_BINARY | RRF_RT_REG_DWORD | RRF_RT_REG_QWORD;
    if (type == REG_BINARY && (rt & ~kIntegers) == 0 && (rt & (RRF_RT_REG_DWORD | RRF_RT_REG_QWORD)))
        return ((rt & RRF_RT_REG_DWORD) && size == 4) || ((rt & RRF_RT_REG_QWORD) && size == 8);
    return true;
}

LSTATUS read_value(HKEY key, LPCWSTR name, DWORD* type, std::vector<BYTE>* data) {
    for (;;) {
        DWORD size = 0;
        if (LSTATUS st = RegQueryValueExW(key, name, nullptr, type, nullptr, &size)) return st;
        data->resize(size);
        LSTATUS st = RegQueryValueExW(key, name, nullptr, type, data->data(), &size);
        if (st == ERROR_MORE_DATA) continue;  // changed in between
        data->resize(size);
        return st;
    }
}

LSTATUS get_value(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                  LPDWORD pcbData) {
    DWORD rt = dwFlags & RRF_RT_ANY;
    if (!rt || (pvData && !pcbData)) return ERROR_INVALID_PARAMETER;
    // Asking for REG_EXPAND_SZ alone makes sense only unexpanded.
    if (rt != RRF_RT_ANY && (rt & RRF_RT_REG_EXPAND_SZ) && !(dwFlags & RRF_NOEXPAND)) return ERROR_INVALID_PARAMETER;
    HKEY key = hkey;
    if (lpSubKey && *lpSubKey)
        if (LSTATUS st = RegOpenKeyExW(hkey, lpSubKey, 0, KEY_QUERY_VALUE, &key)) return st;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    LSTATUS st = read_value(key, lpValue, &type, &data);
    if (key != hkey) RegCloseKey(key);
    if (st) return st;
    if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
        std::u16string text = units_of(data);
        if (auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
        data = bytes_of(expand(text));
        type = REG_SZ;
    }
    if (pdwType) *pdwType = type;
    if (!type_allowed(type, data.size(), rt)) return ERROR_UNSUPPORTED_TYPE;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        if (data.size() % 2) data.pop_back();
        std::u16string text = units_of(data);
        if (text.empty() || text.back() != 0) text += u'\0';
        if (type == REG_MULTI_SZ && text.size() >= 2 && text[text.size() - 2] != 0) text += u'\0';
        data = bytes_of(text);
    }
    if (!pcbData) return ERROR_SUCCESS;
    DWORD size = DWORD(data.size());
    if (pvData && *pcbData < size) {
        *pcbData = size;
        return ERROR_MORE_DATA;
    }
    if (pvData && size) std::memcpy(pvData, data.data(), size);
    *pcbData = size;
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                            LPDWORD pcbData) {
    DWORD capacity = pcbData ? *pcbData : 0;
    LSTATUS st = get_value(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
    if (st && (dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
    return st;
}

LSTATUS WINAPI RegSetKeyValueW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName, DWORD dwType, LPCVOID lpData,
                               DWORD cbData) {
    if (!lpSubKey || !*lpSubKey)
        return RegSetValueExW(hKey, lpValueName, 0, dwType, static_cast<const BYTE*>(lpData), cbData);
    HKEY key = nullptr;
    if (LSTATUS st = RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) return st;
    LSTATUS st = RegSetValueExW(key, lpValueName, 0, dwType, static_cast<const BYTE*>(lpData), cbData);
    RegCloseKey(key);
    return st;
}

}  // extern "C"
