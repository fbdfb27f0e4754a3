// Shell folders, the Windows and system folders, and the environment.
//
// The user's folders follow the XDG base directories:
//   CSIDL_APPDATA (roaming)      $XDG_CONFIG_HOME, else ~/.config
//   CSIDL_LOCAL_APPDATA          $XDG_DATA_HOME, else ~/.local/share
//   FOLDERID_LocalAppDataLow     $XDG_STATE_HOME, else ~/.local/state
//   CSIDL_PERSONAL and the media folders: the xdg-user-dirs entries
//     ($XDG_DOCUMENTS_DIR..., then ~/.config/user-dirs.dirs), else ~/Documents...
//   CSIDL_PROFILE                $HOME
// The machine's folders live in the install tree's Windows-like root:
// $SCRIBEX_ROOT, else the "root" folder beside the folder libwin.so is in
// (the build's layout: <build>/bin/libwin.so and <build>/root):
//   CSIDL_PROGRAM_FILES(X86)     <root>/Program Files (x86) for X86
//   CSIDL_COMMON_APPDATA         <root>/ProgramData
//   CSIDL_WINDOWS                <root>/Windows
//   CSIDL_SYSTEM                 $SCRIBEX_SYSTEM_DIR, else <root>/Windows/System32
// GetWindowsDirectoryW and GetSystemDirectoryW give the last two.
// Strings from SHGetKnownFolderPath are malloc'd: CoTaskMemFree must be free.
#pragma once

#include <string>

#include "win/base.h"
#include "win/errors.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_PROGRAM_FILES_COMMON 0x002b
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

#define KF_FLAG_DEFAULT 0x00000000
#define KF_FLAG_CREATE 0x00008000
#define KF_FLAG_DONT_VERIFY 0x00004000
#define KF_FLAG_NO_ALIAS 0x00001000

extern "C" {
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR path, int csidl, BOOL create);
HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE token, DWORD flags, LPWSTR path);
HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path);
int WINAPI SHCreateDirectoryExW(HWND hwnd, LPCWSTR path, const SECURITY_ATTRIBUTES* sa);
UINT WINAPI GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT WINAPI GetSystemDirectoryW(LPWSTR buffer, UINT size);
// %NAME% references expand from the environment, where the Windows names
// (TEMP, USERPROFILE, APPDATA, ProgramFiles, SystemRoot...) have values here
// when the environment does not set them; names compare without case.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR src, LPWSTR dest, DWORD size);
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
}

namespace win {

// The install tree's root as a Linux path (see above); empty when unknown.
std::string windows_root();

}  // namespace win
