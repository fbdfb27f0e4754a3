// Small registry lookups several parts of the module share.
#pragma once

#include <string>

#include <comdef.h>
#include <windows.h>

// Reads the default (unnamed) value of root\subkey: the query's error, else
// the close's. A string value that fits is always NUL-terminated in data,
// with *size counting the terminator, even when the stored value lacks one.
LSTATUS RegQueryDefaultValue(HKEY root, LPCWSTR subkey, DWORD* type, BYTE* data, DWORD* size);

// The folder of the Smelter converter (App Paths of LumoDist.exe, value
// "Path") without one trailing backslash; empty when the key or the value
// is missing or not a string. Callers must treat empty as unknown and never
// build a root-relative path from it.
void GetSmelterInstallDir(_bstr_t& dir);

// Reads a REG_SZ or REG_EXPAND_SZ value of at most max_bytes into text,
// cut at its first NUL; false (text empty) when the value is missing, of
// another type or longer than max_bytes. A null name reads the default value.
bool ReadRegistryString(HKEY key, LPCWSTR name, DWORD max_bytes, std::u16string& text);

// Reads a REG_DWORD value of exactly four bytes into value; false (value
// untouched) when the value is missing, of another type or another size.
bool ReadRegistryDword(HKEY key, LPCWSTR name, DWORD& value);
// The same for a value of root\subkey.
bool ReadRegistryDword(HKEY root, LPCWSTR subkey, LPCWSTR name, DWORD& value);
