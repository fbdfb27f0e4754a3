// File handles: CreateFileW and the calls on what it returns. A handle is an
// entry of the process handle table holding the descriptor, the share mode it
// was opened with and, for FILE_FLAG_DELETE_ON_CLOSE, the path to remove.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "files_common.h"
#include "win/handles.h"
#include "win/text.h"

namespace win::files {

namespace {

struct FileObject : handles::Object {
    int fd = -1;
    int lock_fd = -1;
    ShareKey key{};
    DWORD access = 0;
    DWORD share = 0;
    bool append = false;
    std::string delete_path;

    ~FileObject() override { release(); }
    void on_close() override { release(); }
    void release() {
        if (fd < 0) return;
        if (!delete_path.empty()) unlink(delete_path.c_str());
        share_release(key, access, share);
        if (lock_fd >= 0) ::close(lock_fd);
        ::close(fd);
        fd = lock_fd = -1;
    }
};

std::shared_ptr<FileObject> file_of(HANDLE h) {
    auto f = handles::get_as<FileObject>(h);
    if (!f || f->fd < 0) SetLastError(ERROR_INVALID_HANDLE);
    return f && f->fd >= 0 ? f : nullptr;
}

}  // namespace

}  // namespace win::files

using namespace win::files;

extern "C" {

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD desired, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                          DWORD flags, HANDLE) {
    std::string path;
    if (!map_path(name, path)) return INVALID_HANDLE_VALUE;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DWORD access = access_bits(desired);
    if (disposition == TRUNCATE_EXISTING && !(access & kAccessWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    bool existed = stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        // Folders open only for their attributes and only when asked.
        if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || (access & kAccessWrite)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    if (existed && disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    if (!existed && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        SetLastError(error_from_errno(ENOENT, path));
        return INVALID_HANDLE_VALUE;
    }

    int oflags = O_CLOEXEC;
    if (existed && S_ISDIR(st.st_mode))
        oflags |= O_RDONLY | O_DIRECTORY;
    else if ((access & kAccessRead) && (access & kAccessWrite))
        oflags |= O_RDWR;
    else if (access & kAccessWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    bool create = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    bool created = false;
    int fd = -1;
    if (create && !existed) {
        mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        fd = open(path.c_str(), oflags | O_CREAT | O_EXCL, mode);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST && disposition != CREATE_NEW) fd = open(path.c_str(), oflags);
    } else {
        fd = open(path.c_str(), oflags);
    }
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : error_from_errno(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    fstat(fd, &st);

    auto file = std::make_shared<FileObject>();
    file->key = ShareKey{st.st_dev, st.st_ino};
    file->access = access;
    file->share = share;
    if (access) file->lock_fd = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (!share_acquire(file->key, file->lock_fd, access, share)) {
        if (file->lock_fd >= 0) ::close(file->lock_fd);
        ::close(fd);
        if (created) unlink(path.c_str());
        file->access = 0;
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    file->fd = fd;
    // Truncation waits for the share check, so a refused open never empties a file.
    if (!created && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) && S_ISREG(st.st_mode)) {
        if (ftruncate(fd, 0) != 0) {
            int e = errno;
            file->release();
            SetLastError(error_from_errno(e, path));
            return INVALID_HANDLE_VALUE;
        }
    }
    if (flags & FILE_FLAG_DELETE_ON_CLOSE) file->delete_path = path;
    HANDLE h = win::handles::add(file);
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
    return h;
}

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD desired, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                          DWORD flags, HANDLE templ) {
    if (!name) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string wide = win::from_ansi(name);
    return CreateFileW(wide.c_str(), desired, share, sa, disposition, flags, templ);
}

BOOL WINAPI ReadFile(HANDLE h, LPVOID buffer, DWORD count, LPDWORD read_count, LPVOID overlapped) {
    if (read_count) *read_count = 0;
    if (overlapped) return fail(ERROR_NOT_SUPPORTED);
    auto f = file_of(h);
    if (!f) return FALSE;
    if (!(f->access & kAccessRead)) return fail(ERROR_ACCESS_DENIED);
    if (!buffer && count) return fail(ERROR_INVALID_PARAMETER);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (read_count) *read_count = DWORD(done);
            return fail_errno(errno);
        }
        if (n == 0) break;  // end of file: success with fewer bytes, as Windows
        done += size_t(n);
    }
    if (read_count) *read_count = DWORD(done);
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE h, LPCVOID buffer, DWORD count, LPDWORD written, LPVOID overlapped) {
    if (written) *written = 0;
    if (overlapped) return fail(ERROR_NOT_SUPPORTED);
    auto f = file_of(h);
    if (!f) return FALSE;
    if (!(f->access & kAccessWrite)) return fail(ERROR_ACCESS_DENIED);
    if (!buffer && count) return fail(ERROR_INVALID_PARAMETER);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (written) *written = DWORD(done);
            return fail_errno(errno);
        }
        done += size_t(n);
    }
    if (written) *written = DWORD(done);
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE h) {
    auto f = file_of(h);
    if (!f) return FALSE;
    if (fsync(f->fd) != 0 && errno != EINVAL) return fail_errno(errno);
    return TRUE;
}

BOOL WINAPI SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, PLARGE_INTEGER new_pointer, DWORD method) {
    auto f = file_of(h);
    if (!f) return FALSE;
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) return fail(ERROR_INVALID_PARAMETER);
    off_t base = lseek(f->fd, 0, whence == SEEK_SET ? SEEK_CUR : whence);
    if (whence == SEEK_SET) base = 0;
    if (base < 0) return fail_errno(errno);
    long long target = (long long)base + distance.QuadPart;
    if (target < 0) return fail(ERROR_NEGATIVE_SEEK);
    off_t at = lseek(f->fd, off_t(target), SEEK_SET);
    if (at < 0) return fail_errno(errno);
    if (new_pointer) new_pointer->QuadPart = at;
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE h, LONG distance, PLONG distance_high, DWORD method) {
    LARGE_INTEGER d;
    d.QuadPart = distance_high ? (LONGLONG(*distance_high) << 32) | DWORD(distance) : LONGLONG(distance);
    LARGE_INTEGER at;
    if (!SetFilePointerEx(h, d, &at, method)) return INVALID_SET_FILE_POINTER;
    if (distance_high)
        *distance_high = at.HighPart;
    else if (at.HighPart) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    SetLastError(ERROR_SUCCESS);  // callers tell a real 0xFFFFFFFF apart by the error
    return at.LowPart;
}

BOOL WINAPI SetEndOfFile(HANDLE h) {
    auto f = file_of(h);
    if (!f) return FALSE;
    if (!(f->access & kAccessWrite)) return fail(ERROR_ACCESS_DENIED);
    off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(f->fd, at) != 0) return fail_errno(errno);
    return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
    auto f = file_of(h);
    if (!f) return FALSE;
    if (!size) return fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (fstat(f->fd, &st) != 0) return fail_errno(errno);
    size->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE h, LPDWORD high) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) return INVALID_FILE_SIZE;
    if (high) *high = DWORD(size.HighPart);
    SetLastError(ERROR_SUCCESS);
    return size.LowPart;
}

BOOL WINAPI GetFileTime(HANDLE h, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
    auto f = file_of(h);
    if (!f) return FALSE;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return fail_errno(errno);
    // Linux keeps no creation time in struct stat; the change time stands in.
    if (creation) *creation = to_filetime(st.st_ctim);
    if (access) *access = to_filetime(st.st_atim);
    if (write) *write = to_filetime(st.st_mtim);
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE h) {
    // The pseudo handles of the current process (-1) and thread (-2) close as a no-op.
    if (h == INVALID_HANDLE_VALUE || h == reinterpret_cast<HANDLE>(LONG_PTR(-2))) return TRUE;
    if (!win::handles::close(h)) return fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

}  // extern "C"
