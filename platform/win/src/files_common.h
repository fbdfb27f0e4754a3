// What the file, path and shell-folder sources share: path mapping with the
// Win32 error it sets, errno translation and the table of open files that
// share modes are checked against.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "win/base.h"
#include "win/files.h"

// Codes win/errors.h does not define.

namespace win::files {

// The absolute, normalised Windows form of a path as GetFullPathNameW makes
// it: separators become "\", "." and ".." resolve lexically, relative paths
// join the current directory. False for text that is no path (empty, a
// device name).
bool full_windows_path(std::u16string_view path, std::u16string& out);

// Maps a Windows path to the Linux one, setting the last error on failure
// (ERROR_PATH_NOT_FOUND for unmapped drives and UNC paths, ERROR_INVALID_NAME
// for bad text). A component that does not exist as written resolves to the
// single existing sibling with the same name under case folding.
bool map_path(const WCHAR* path, std::string& linux_path);

// The Win32 error for errno after an operation on path: ENOENT splits into
// ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND by whether the folder exists.
DWORD error_from_errno(int error, const std::string& path = {});
inline BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}
inline BOOL fail_errno(int error, const std::string& path = {}) { return fail(error_from_errno(error, path)); }

FILETIME to_filetime(const struct timespec& t);
DWORD attributes_of(const struct stat& st, std::string_view name);

// Share modes. Each CreateFileW registers its access and share mode under the
// file's (st_dev, st_ino); a new open, a delete or a copy over the file asks
// first. Other processes see the same through open-file-description locks on
// bytes far past any real data (see files_share.cpp).
struct ShareKey {
    dev_t dev;
    ino_t ino;
    bool operator==(const ShareKey&) const = default;
};
constexpr DWORD kAccessRead = 1, kAccessWrite = 2, kAccessDelete = 4;
DWORD access_bits(DWORD desired_access);
// Registers the open when it is compatible with every open of the file;
// false (nothing registered) on a sharing violation. fd is the open file,
// used for the cross-process locks.
bool share_acquire(const ShareKey& key, int fd, DWORD access, DWORD share);
void share_release(const ShareKey& key, DWORD access, DWORD share);
// Whether a new open with that access and share mode would be refused by an
// open handle here or elsewhere (for DeleteFileW, CopyFileW, MoveFileExW).
bool share_conflicts(const std::string& linux_path, DWORD access, DWORD share);

}  // namespace win::files
