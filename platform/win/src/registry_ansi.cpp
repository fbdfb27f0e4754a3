// The A forms of the Reg* calls: names and string data pass through the ANSI
// code page (Windows-1252) to the W forms.
#include <cstring>
#include <optional>
#include <vector>

#include "win/reg_file.h"
#include "win/registry.h"
#include "win/text.h"

using win::from_ansi;
using win::to_ansi;

namespace {

std::optional<std::u16string> wide(LPCSTR s) {
    if (!s) return std::nullopt;
    return from_ansi(s);
}

LPCWSTR ptr(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

bool is_string_type(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// UTF-16LE string data as ANSI bytes, one per unit, NULs included.
std::vector<BYTE> to_ansi_bytes(const std::vector<BYTE>& data) {
    std::u16string units;
    for (size_t i = 0; i + 1 < data.size(); i += 2) units += char16_t(data[i] | (data[i + 1] << 8));
    std::string ansi = to_ansi(units);
    return std::vector<BYTE>(ansi.begin(), ansi.end());
}

LSTATUS copy_out(const std::vector<BYTE>& data, LPBYTE out, LPDWORD cb) {
    if (!cb) return ERROR_SUCCESS;
    DWORD size = DWORD(data.size());
    if (out && *cb < size) {
        *cb = size;
        return ERROR_MORE_DATA;
    }
    if (out && size) std::memcpy(out, data.data(), size);
    *cb = size;
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    auto sub = wide(lpSubKey);
    return RegOpenKeyExW(hKey, ptr(sub), ulOptions, samDesired, phkResult);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR, DWORD dwOptions, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
    auto sub = wide(lpSubKey);
    return RegCreateKeyExW(hKey, ptr(sub), Reserved, nullptr, dwOptions, samDesired, lpSecurityAttributes, phkResult,
                           lpdwDisposition);
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    auto name = wide(lpValueName);
    DWORD type = REG_NONE, size = 0;
    if (LSTATUS st = RegQueryValueExW(hKey, ptr(name), nullptr, &type, nullptr, &size)) return st;
    std::vector<BYTE> data(size);
    if (LSTATUS st = RegQueryValueExW(hKey, ptr(name), nullptr, &type, data.data(), &size)) return st;
    data.resize(size);
    if (lpType) *lpType = type;
    if (is_string_type(type)) data = to_ansi_bytes(data);
    return copy_out(data, lpData, lpcbData);
}

LSTATUS WINAPI RegGetValueA(HKEY hkey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                            LPDWORD pcbData) {
    if (pvData && !pcbData) return ERROR_INVALID_PARAMETER;
    DWORD capacity = pcbData ? *pcbData : 0;
    auto sub = wide(lpSubKey);
    auto name = wide(lpValue);
    DWORD flags = dwFlags & ~DWORD(RRF_ZEROONFAILURE);
    DWORD type = REG_NONE, size = 0;
    LSTATUS st = RegGetValueW(hkey, ptr(sub), ptr(name), flags, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (!st) st = RegGetValueW(hkey, ptr(sub), ptr(name), flags, &type, data.data(), &size);
    if (!st) {
        data.resize(size);
        if (pdwType) *pdwType = type;
        if (is_string_type(type)) data = to_ansi_bytes(data);
        st = copy_out(data, static_cast<LPBYTE>(pvData), pcbData);
    }
    if (st && (dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
    return st;
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    auto name = wide(lpValueName);
    if (!is_string_type(dwType)) return RegSetValueExW(hKey, ptr(name), Reserved, dwType, lpData, cbData);
    std::u16string text = from_ansi(std::string_view(reinterpret_cast<const char*>(lpData), cbData));
    return RegSetValueExW(hKey, ptr(name), Reserved, dwType, reinterpret_cast<const BYTE*>(text.data()),
                          DWORD(text.size() * sizeof(char16_t)));
}

LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    auto name = wide(lpValueName);
    return RegDeleteValueW(hKey, ptr(name));
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    auto sub = wide(lpSubKey);
    return RegDeleteKeyW(hKey, ptr(sub));
}

}  // extern "C"
