// Operations on files and folders by name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files_common.h"
#include "win/text.h"

namespace win::files {

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, const char* data, size_t n) {
    while (n) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w, n -= size_t(w);
    }
    return true;
}

// Copies into a temporary file beside the target and renames it into place,
// so the target is either the old file or the whole new one. With
// fail_if_exists the final step is link(), which refuses an existing name
// atomically.
BOOL copy_file(const std::string& from, const std::string& to, bool fail_if_exists) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail_errno(errno, from);
    struct stat st;
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return fail(ERROR_ACCESS_DENIED);
    }
    std::string temp = folder_of(to) + "/." + name_of(to) + ".XXXXXX";
    int out = mkstemp(temp.data());
    if (out < 0) {
        int e = errno;
        ::close(in);
        return fail_errno(e, to);
    }
    char buf[1 << 16];
    bool ok = true;
    int error = 0;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false, error = errno;
            break;
        }
        if (n == 0) break;
        if (!write_all(out, buf, size_t(n))) {
            ok = false, error = errno;
            break;
        }
    }
    ::close(in);
    if (ok && fsync(out) != 0 && errno != EINVAL) ok = false, error = errno;
    // CopyFile keeps the attributes and the last-write time of the source.
    fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    if (::close(out) != 0 && ok) ok = false, error = errno;
    if (ok) {
        if (fail_if_exists) {
            if (link(temp.c_str(), to.c_str()) != 0) ok = false, error = errno;
        } else if (rename(temp.c_str(), to.c_str()) != 0) {
            ok = false, error = errno;
        }
    }
    unlink(temp.c_str());
    if (!ok) return fail(error == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(error, to));
    return TRUE;
}

}  // namespace

}  // namespace win::files

using namespace win::files;

extern "C" {

BOOL WINAPI DeleteFileW(LPCWSTR name) {
    std::string path;
    if (!map_path(name, path)) return FALSE;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return fail_errno(errno, path);
    if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
    if (!(st.st_mode & S_IWUSR) && !S_ISLNK(st.st_mode)) return fail(ERROR_ACCESS_DENIED);  // read-only attribute
    if (share_conflicts(path, kAccessDelete, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return fail(ERROR_SHARING_VIOLATION);
    if (unlink(path.c_str()) != 0) return fail_errno(errno, path);
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR name) {
    if (!name) return fail(ERROR_PATH_NOT_FOUND);
    return DeleteFileW(win::from_ansi(name).c_str());
}

BOOL WINAPI CopyFileW(LPCWSTR existing, LPCWSTR new_name, BOOL fail_if_exists) {
    std::string from, to;
    if (!map_path(existing, from) || !map_path(new_name, to)) return FALSE;
    struct stat src, dst;
    if (stat(from.c_str(), &src) != 0) return fail_errno(errno, from);
    if (share_conflicts(from, kAccessRead, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return fail(ERROR_SHARING_VIOLATION);
    if (stat(to.c_str(), &dst) == 0) {
        if (fail_if_exists) return fail(ERROR_FILE_EXISTS);
        if (src.st_dev == dst.st_dev && src.st_ino == dst.st_ino) return fail(ERROR_SHARING_VIOLATION);
        if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED);
        if (share_conflicts(to, kAccessWrite, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
            return fail(ERROR_SHARING_VIOLATION);
    }
    return copy_file(from, to, fail_if_exists);
}

BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR new_name, DWORD flags) {
    std::string from, to;
    if (!map_path(existing, from)) return FALSE;
    if (!new_name) return fail(ERROR_INVALID_PARAMETER);  // delay-until-reboot deletes are not kept
    if (!map_path(new_name, to)) return FALSE;
    struct stat src, dst;
    if (lstat(from.c_str(), &src) != 0) return fail_errno(errno, from);
    const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (share_conflicts(from, kAccessDelete, all)) return fail(ERROR_SHARING_VIOLATION);
    bool target_exists = lstat(to.c_str(), &dst) == 0;
    bool same = target_exists && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino;
    if (target_exists && !same) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
        if (share_conflicts(to, kAccessDelete, all)) return fail(ERROR_SHARING_VIOLATION);
    }
    int r;
    if (target_exists && !same)
        r = rename(from.c_str(), to.c_str());
    else
        r = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), same ? 0 : RENAME_NOREPLACE);
    if (r == 0) return TRUE;
    int e = errno;
    if (e == EEXIST) return fail(ERROR_ALREADY_EXISTS);
    if (e == EXDEV) {
        if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(src.st_mode)) return fail(ERROR_NOT_SAME_DEVICE);
        if (!copy_file(from, to, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
        unlink(from.c_str());
        return TRUE;
    }
    return fail_errno(e, to);
}

BOOL WINAPI MoveFileW(LPCWSTR existing, LPCWSTR new_name) {
    return MoveFileExW(existing, new_name, MOVEFILE_COPY_ALLOWED);
}

DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
    std::string path;
    if (!map_path(name, path)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        fail_errno(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes_of(st, name_of(path));
}

DWORD WINAPI GetFileAttributesA(LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(win::from_ansi(name).c_str());
}

BOOL WINAPI GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (level != GetFileExInfoStandard || !info) return fail(ERROR_INVALID_PARAMETER);
    std::string path;
    if (!map_path(name, path)) return FALSE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fail_errno(errno, path);
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    data->dwFileAttributes = attributes_of(st, name_of(path));
    data->ftCreationTime = to_filetime(st.st_ctim);
    data->ftLastAccessTime = to_filetime(st.st_atim);
    data->ftLastWriteTime = to_filetime(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    data->nFileSizeHigh = DWORD(size >> 32);
    data->nFileSizeLow = DWORD(size);
    return TRUE;
}

BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
    std::string path;
    if (!map_path(name, path)) return FALSE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fail_errno(errno, path);
    // Only the read-only attribute has a Linux counterpart: the write bits.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= mode_t(~0222);
    else if (!(mode & S_IWUSR))
        mode |= S_IWUSR;
    if (chmod(path.c_str(), mode) != 0) return fail_errno(errno, path);
    return TRUE;
}

BOOL WINAPI CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
    std::string path;
    if (!map_path(name, path)) return FALSE;
    if (mkdir(path.c_str(), 0777) != 0)
        return fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : error_from_errno(errno, path));
    return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR name) {
    std::string path;
    if (!map_path(name, path)) return FALSE;
    if (rmdir(path.c_str()) != 0) return fail(errno == ENOTDIR ? ERROR_DIRECTORY : error_from_errno(errno, path));
    return TRUE;
}

}  // extern "C"
