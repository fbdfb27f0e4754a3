#include "pkg/base_pkg_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <windows.h>

#include "pkg/io_error_text.h"
#include "pkg/package_exception.h"

namespace pkg {

namespace {

constexpr uint32_t kReadAhead = 64 * 1024;

[[noreturn]] void ThrowLastError() { throw PackageIOException(LastErrorText()); }
[[noreturn]] void ThrowErrno(int e) { throw PackageIOException(std::strerror(e)); }

HANDLE OpenHandle(const std::u16string& path, const char* mode_text, DWORD extra_flags = 0) {
    const std::string m = mode_text;
    DWORD access = 0;
    DWORD disposition = 0;
    if (m == "rb") {
        access = GENERIC_READ;
        disposition = OPEN_EXISTING;
    } else if (m == "wb") {
        access = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
    } else if (m == "r+b") {
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = OPEN_EXISTING;
    } else {
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
    }
    // The sharing the C runtime's fopen asks for.
    return CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL | extra_flags, nullptr);
}

std::u16string FolderOf(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return u".";
    if (slash == 0 || (slash == 2 && path[1] == u':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

}  // namespace

BasePkgFSFile::BasePkgFSFile(IPkgFileSystem* fs, FSFileNamePtr name, OpenMode mode, void* handle,
                             std::u16string temp_path)
    : fs_(fs), name_(std::move(name)), mode_(mode), handle_(handle), temp_path_(std::move(temp_path)) {}

BasePkgFSFile::~BasePkgFSFile() {
    if (!open_) return;
    try {
        Close();
    } catch (...) {
    }
}

void BasePkgFSFile::RequireOpen() const {
    if (!open_) ThrowErrno(EBADF);
}

void BasePkgFSFile::Close() {
    if (!open_) ThrowErrno(EBADF);
    open_ = false;
    buffer_length_ = 0;
    const BOOL closed = CloseHandle(handle_);
    const DWORD error = GetLastError();
    if (!temp_path_.empty()) DeleteFileW(reinterpret_cast<LPCWSTR>(temp_path_.c_str()));
    if (!closed) {
        SetLastError(error);
        ThrowLastError();
    }
}

void BasePkgFSFile::SyncHandlePosition() {
    if (handle_pos_ == pos_) return;
    LARGE_INTEGER to;
    to.QuadPart = pos_;
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) ThrowLastError();
    handle_pos_ = pos_;
}

uint32_t BasePkgFSFile::ReadHandle(void* buffer, uint32_t count) {
    SyncHandlePosition();
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, count, &got, nullptr)) ThrowLastError();
    handle_pos_ += got;
    return got;
}

uint32_t BasePkgFSFile::Read(void* buffer, uint32_t count) {
    RequireOpen();
    char* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const int64_t buffer_end = buffer_start_ + buffer_length_;
        if (pos_ >= buffer_start_ && pos_ < buffer_end) {
            const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(buffer_end - pos_, count - done));
            std::memcpy(out + done, buffer_.data() + (pos_ - buffer_start_), n);
            pos_ += n;
            done += n;
            continue;
        }
        const uint32_t want = count - done;
        if (want >= kReadAhead) {
            // Large reads go straight to the caller's buffer.
            const uint32_t got = ReadHandle(out + done, want);
            pos_ += got;
            done += got;
            if (got < want) break;
            continue;
        }
        buffer_.resize(kReadAhead);
        buffer_length_ = 0;
        buffer_start_ = pos_;
        buffer_length_ = ReadHandle(buffer_.data(), kReadAhead);
        if (buffer_length_ == 0) break;
    }
    return done;
}

void BasePkgFSFile::Write(const void* buffer, uint32_t count) {
    RequireOpen();
    buffer_length_ = 0;
    SyncHandlePosition();
    DWORD written = 0;
    const BOOL ok = WriteFile(handle_, buffer, count, &written, nullptr);
    handle_pos_ += written;
    pos_ = handle_pos_;
    if (!ok) ThrowLastError();
    if (written < count) throw PackageIOException("Not all bytes written");
}

void BasePkgFSFile::Seek(int64_t offset, SeekOrigin origin) {
    RequireOpen();
    if (origin == kSeekEnd) {
        LARGE_INTEGER by;
        by.QuadPart = offset;
        LARGE_INTEGER now;
        if (!SetFilePointerEx(handle_, by, &now, FILE_END)) ThrowLastError();
        handle_pos_ = pos_ = now.QuadPart;
        return;
    }
    int64_t target = offset;
    if (origin == kSeekCurrent) {
        if ((offset > 0 && pos_ > std::numeric_limits<int64_t>::max() - offset)) ThrowErrno(EINVAL);
        target = pos_ + offset;
    } else if (origin != kSeekStart) {
        ThrowErrno(EINVAL);
    }
    if (target < 0) ThrowErrno(EINVAL);
    if (target >= buffer_start_ && target <= buffer_start_ + buffer_length_) {
        pos_ = target;
        return;
    }
    LARGE_INTEGER to;
    to.QuadPart = target;
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) ThrowLastError();
    handle_pos_ = pos_ = target;
    buffer_length_ = 0;
}

int64_t BasePkgFSFile::Tell() {
    RequireOpen();
    return pos_;
}

void BasePkgFSFile::Flush() {
    RequireOpen();
    if ((mode_ & std::ios_base::out) && !FlushFileBuffers(handle_)) ThrowLastError();
}

void BasePkgFSFile::Truncate(int64_t size) {
    RequireOpen();
    if (size < 0) ThrowErrno(EINVAL);
    buffer_length_ = 0;
    LARGE_INTEGER to;
    to.QuadPart = size;
    if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) ThrowLastError();
    handle_pos_ = size;
    SyncHandlePosition();
}

FSFilePtr& BasePkgFileSystem::OpenFile(FSFilePtr& out, const FSFileNamePtr& name, OpenMode mode) {
    const char* text = ModeText(mode);
    const std::u16string path = name->GetPath();
    HANDLE h = OpenHandle(path, text);
    if (h == INVALID_HANDLE_VALUE) ThrowLastError();
    out.reset(new BasePkgFSFile(this, name, mode, h));
    return out;
}

FSFilePtr& BasePkgFileSystem::CreateTempFile(FSFilePtr& out) {
    WCHAR folder[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH) ThrowLastError();
    WCHAR path[MAX_PATH + 1];
    if (GetTempFileNameW(folder, u"pkg", 0, path) == 0) ThrowLastError();
    HANDLE h = OpenHandle(path, "w+b", FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        DeleteFileW(path);
        SetLastError(error);
        ThrowLastError();
    }
    const OpenMode mode = std::ios_base::in | std::ios_base::out | std::ios_base::trunc;
    out.reset(new BasePkgFSFile(this, FSFileNamePtr(), mode, h, path));
    return out;
}

FSFileNamePtr& BasePkgFileSystem::MakeFileName(FSFileNamePtr& out, const std::u16string& path) {
    out.reset(new BasePkgFSFileName(this, path));
    return out;
}

FSFilePtr& BasePkgFileSystem::CreateSiblingFile(FSFilePtr& out, const FSFileNamePtr& near) {
    const std::u16string folder = FolderOf(near->GetPath());
    WCHAR path[MAX_PATH + 1];
    if (GetTempFileNameW(reinterpret_cast<LPCWSTR>(folder.c_str()), u"pkg", 0, path) == 0) ThrowLastError();
    FSFileNamePtr name;
    MakeFileName(name, path);
    try {
        OpenFile(out, name, std::ios_base::in | std::ios_base::out | std::ios_base::trunc);
    } catch (...) {
        DeleteFileW(path);
        throw;
    }
    return out;
}

void BasePkgFileSystem::ReplaceFile(const FSFileNamePtr& replacement, const FSFileNamePtr& replaced) {
    const std::u16string from = replacement->GetPath();
    const std::u16string to = replaced->GetPath();
    if (!MoveFileExW(reinterpret_cast<LPCWSTR>(from.c_str()), reinterpret_cast<LPCWSTR>(to.c_str()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ThrowLastError();
}

void BasePkgFileSystem::RemoveFile(const FSFileNamePtr& name) {
    const std::u16string path = name->GetPath();
    if (DeleteFileW(reinterpret_cast<LPCWSTR>(path.c_str()))) return;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) ThrowLastError();
}

bool BasePkgFileSystem::SameFile(const FSFileNamePtr& a, const FSFileNamePtr& b) {
    if (!a || !b) return false;
    auto full = [](const std::u16string& p) {
        WCHAR buffer[4 * MAX_PATH];
        const DWORD n = GetFullPathNameW(reinterpret_cast<LPCWSTR>(p.c_str()), 4 * MAX_PATH, buffer, nullptr);
        return (n == 0 || n >= 4 * MAX_PATH) ? p : std::u16string(buffer, n);
    };
    // The Z: drive maps onto a case-sensitive file system, so names that
    // differ in case are different files here.
    return full(a->GetPath()) == full(b->GetPath());
}

BasePkgFileSystem& GetDefaultPkgFileSystem() {
    static BasePkgFileSystem fs;
    return fs;
}

}  // namespace pkg
