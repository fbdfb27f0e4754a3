// Temporary files, the current directory and the path-name queries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files_common.h"
#include "win/text.h"
#include "win/unicode.h"

namespace win::files {

namespace {

// The Win32 string-out convention: the length without the terminator when it
// fits, else the size needed with it (and nothing written).
DWORD put_string(const std::u16string& s, LPWSTR buffer, DWORD size) {
    // The +1 counts the terminator, which keeps the two kinds of result apart: for eight
    // characters, size 9 copies and returns 8, while size 8 or a null buffer returns 9.
    if (!buffer || s.size() + 1 > size) return DWORD(s.size() + 1);
    std::memcpy(buffer, s.data(), s.size() * sizeof(char16_t));
    buffer[s.size()] = 0;
    return DWORD(s.size());
}

// Converts before measuring, because the ANSI form can differ in length from the UTF-16 one.
// Copying size() + 1 bytes takes the string's own terminator along.
DWORD put_ansi(const std::u16string& s, LPSTR buffer, DWORD size) {
    std::string a = win::to_ansi(s);
    if (!buffer || a.size() + 1 > size) return DWORD(a.size() + 1);
    std::memcpy(buffer, a.data(), a.size() + 1);
    return DWORD(a.size());
}

std::u16string temp_folder() {
    const char* dir = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp.
    std::string path = dir && *dir == '/' ? dir : "/tmp";
    std::u16string w = win::to_windows_path(path);
    // Programs append a file name directly to the temp path, so it has to end in a backslash.
    if (w.back() != u'\\') w += u'\\';
    return w;
}

// Adds a separator only where the folder lacks one, takes at most three characters of the prefix
// and writes the number in upper-case hex: C:\T, abcd and 0x1A2B give C:\T\abc1A2B.tmp.
std::u16string temp_name(const std::u16string& folder, const char16_t* prefix, UINT number) {
    std::u16string name = folder;
    if (name.empty() || (name.back() != u'\\' && name.back() != u'/')) name += u'\\';
    if (prefix) name.append(prefix, wcsnlen(prefix, 3));
    return name + win::format_wide(u"%X.tmp", number);
}

// A start for the search that differs between threads and processes, so
// concurrent callers rarely try the same names.
UINT start_number() {
    // The clock and process id alone could coincide for two threads of one process; the counter
    // gives each call a different term.
    static std::atomic<UINT> counter{0};
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    UINT mix = UINT(now) ^ (UINT(getpid()) * 2654435761u) ^ (counter.fetch_add(1) * 40503u);
    return mix;
}

}  // namespace

}  // namespace win::files

using namespace win::files;

extern "C" {

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
    DWORD n = put_string(temp_folder(), buffer, size);
    SetLastError(ERROR_SUCCESS);
    return n;
}

DWORD WINAPI GetTempPathA(DWORD size, LPSTR buffer) {
    DWORD n = put_ansi(temp_folder(), buffer, size);
    SetLastError(ERROR_SUCCESS);
    return n;
}

UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out) {
    if (!folder || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string dir(folder);
    // A nonzero number only formats a name: the folder is not looked up and no file is created, so
    // the name may already be in use.
    if (unique) {
        std::u16string name = temp_name(dir, prefix, unique);
        // At most 259 characters pass, which leaves room for the terminator in MAX_PATH (260)
        // units, so put_string below does copy.
        if (name.size() >= MAX_PATH) return SetLastError(ERROR_BUFFER_OVERFLOW), 0;
        put_string(name, out, MAX_PATH);
        return unique;
    }
    std::string linux_dir;
    if (!map_path(dir.c_str(), linux_dir)) return 0;
    struct stat st;
    if (stat(linux_dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    if (linux_dir.back() != '/') linux_dir += '/';
    // Numbers are 16 bits as on Windows; O_EXCL makes each name belong to the
    // one caller that created it, whatever thread or process.
    UINT start = start_number();
    // 0x10000 steps visit each 16-bit number once from any start, and unsigned wrap-around does no
    // harm. Zero is skipped because a zero result means failure: a start of 0xFFFF tries FFFF,
    // then 1, then 2.
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT number = ((start + i) & 0xFFFF);
        if (!number) continue;
        std::u16string name = temp_name(dir, prefix, number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // temp_name guarantees a separator, so the search finds one. Only the last component is
        // converted, since linux_dir already holds the mapped folder.
        size_t slash = name.find_last_of(u"\\/");
        std::string path = linux_dir + win::to_utf8(std::u16string_view(name).substr(slash + 1));
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            put_string(name, out, MAX_PATH);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        // Only a name collision is worth another number; a missing permission or a full disk would
        // fail the same way up to 65535 times.
        if (errno != EEXIST) {
            SetLastError(error_from_errno(errno, path));
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

UINT WINAPI GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out) {
    if (!folder || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wide_prefix = prefix ? win::from_ansi(prefix) : u"";
    char16_t name[MAX_PATH];
    UINT r = GetTempFileNameW(win::from_ansi(folder).c_str(), prefix ? wide_prefix.c_str() : nullptr, unique, name);
    // On failure name was never filled in, so it must not be read.
    if (r) put_ansi(name, out, MAX_PATH);
    return r;
}

DWORD WINAPI GetLongPathNameW(LPCWSTR short_path, LPWSTR long_path, DWORD size) {
    if (!short_path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // There are no 8.3 aliases here: the long form is the name itself, once it exists.
    std::u16string path(short_path);
    // The path comes back as the caller spelled it, not made absolute.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    return put_string(path, long_path, size);
}

DWORD WINAPI GetShortPathNameW(LPCWSTR long_path, LPWSTR short_path, DWORD size) {
    return GetLongPathNameW(long_path, short_path, size);
}

DWORD WINAPI GetFullPathNameW(LPCWSTR name, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
    std::u16string full;
    if (!name || !full_windows_path(name, full)) {
        SetLastError(name ? ERROR_INVALID_NAME : ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD n = put_string(full, buffer, size);
    if (file_part) {
        *file_part = nullptr;
        size_t slash = full.find_last_of(u'\\');
        // n equals the length only if the text was copied; otherwise buffer may be null or too
        // small to point into. A path ending in a backslash, such as C:\T\, has no file part and
        // leaves the null.
        if (n == full.size() && slash != std::u16string::npos && slash + 1 < full.size())
            *file_part = buffer + slash + 1;
    }
    return n;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) {
        SetLastError(error_from_errno(errno));
        return 0;
    }
    return put_string(win::to_windows_path(buf), buffer, size);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR name) {
    std::string path;
    if (!map_path(name, path)) return FALSE;
    // chdir changes the directory for the whole process, all threads included.
    // GetCurrentDirectoryW asks the kernel each time, so there is no cached copy to update here.
    if (chdir(path.c_str()) != 0) return fail(errno == ENOTDIR ? ERROR_DIRECTORY : error_from_errno(errno, path));
    return TRUE;
}

}  // extern "C"
