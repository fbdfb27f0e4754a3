// The shell's path helpers (shlwapi). Paths are edited as text with the
// Windows rules; only PathFileExistsW and PathIsDirectoryW ask the file
// system. Buffers that are written are MAX_PATH units, as documented.
#pragma once

#include "windows.h"

extern "C" {
LPWSTR WINAPI PathFindExtensionW(LPCWSTR path);
LPWSTR WINAPI PathFindFileNameW(LPCWSTR path);
BOOL WINAPI PathFileExistsW(LPCWSTR path);
BOOL WINAPI PathFileExistsA(LPCSTR path);
BOOL WINAPI PathIsDirectoryW(LPCWSTR path);
BOOL WINAPI PathIsRelativeW(LPCWSTR path);
BOOL WINAPI PathIsUNCW(LPCWSTR path);
BOOL WINAPI PathIsURLW(LPCWSTR path);
BOOL WINAPI PathRemoveFileSpecW(LPWSTR path);
BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more);
LPWSTR WINAPI PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);
BOOL WINAPI PathCanonicalizeW(LPWSTR dest, LPCWSTR path);
void WINAPI PathRemoveExtensionW(LPWSTR path);
BOOL WINAPI PathRenameExtensionW(LPWSTR path, LPCWSTR ext);
BOOL WINAPI PathAddExtensionW(LPWSTR path, LPCWSTR ext);
LPWSTR WINAPI PathAddBackslashW(LPWSTR path);
LPWSTR WINAPI PathRemoveBackslashW(LPWSTR path);
void WINAPI PathStripPathW(LPWSTR path);
// file: URLs only: "file:///C:/a%20b" is "C:\a b", "file://host/share/x" is
// "\\host\share\x". Percent escapes decode as UTF-8 where they form it.
// *length is in: the buffer size, out: the length (or the size needed, with
// E_POINTER).
HRESULT WINAPI PathCreateFromUrlW(LPCWSTR url, LPWSTR path, LPDWORD length, DWORD reserved);
}
