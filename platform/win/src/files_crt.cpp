// The C runtime's wide file functions. Files open without denying other
// opens (the runtime's _SH_DENYNO); text mode does no newline translation
// and a ",ccs=" encoding is accepted and ignored.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files_common.h"

namespace {

// "r", "w", "a" with "+", "b", "t" and the runtime's extra letters (c, n, N,
// S, R, T, D) into the C library's mode; false for a mode it does not know.
bool to_mode(const WCHAR* mode, std::string& out) {
    if (!mode) return false;
    std::u16string m(mode);
    m = m.substr(0, m.find(u','));
    while (!m.empty() && m.back() == u' ') m.pop_back();
    if (m.empty() || (m[0] != u'r' && m[0] != u'w' && m[0] != u'a')) return false;
    bool plus = false, exclusive = false;
    for (size_t i = 1; i < m.size(); ++i) {
        switch (m[i]) {
            case u'+':
                plus = true;
                break;
            case u'x':
                exclusive = true;
                break;
            case u'b':
            case u't':
            case u'c':
            case u'n':
            case u'N':
            case u'S':
            case u'R':
            case u'T':
            case u'D':
                break;
            default:
                return false;
        }
    }
    out = char(m[0]);
    if (plus) out += '+';
    if (exclusive) out += 'x';
    out += 'e';  // close-on-exec: child processes do not inherit the stream
    return true;
}

bool map_or_errno(const WCHAR* path, std::string& out) {
    if (!path) {
        errno = EINVAL;
        return false;
    }
    if (!win::to_linux_path(path, out) || !*path) {
        errno = ENOENT;
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
    std::string path, m;
    if (!to_mode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    if (!map_or_errno(filename, path)) return nullptr;
    return std::fopen(path.c_str(), m.c_str());
}

int _wfopen_s(FILE** file, const WCHAR* filename, const WCHAR* mode) {
    if (!file) return EINVAL;
    *file = _wfopen(filename, mode);
    return *file ? 0 : errno;
}

int _wchmod(const WCHAR* filename, int mode) {
    std::string path;
    if (!map_or_errno(filename, path)) return -1;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    // _S_IWRITE makes the file writable; without it the file becomes read-only.
    mode_t m = st.st_mode & 07777;
    if (mode & _S_IWRITE)
        m |= S_IWUSR;
    else
        m &= mode_t(~0222);
    return chmod(path.c_str(), m);
}

int _wremove(const WCHAR* filename) {
    std::string path;
    if (!map_or_errno(filename, path)) return -1;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return -1;
    }
    return unlink(path.c_str());
}

int _wrename(const WCHAR* oldname, const WCHAR* newname) {
    std::string from, to;
    if (!map_or_errno(oldname, from) || !map_or_errno(newname, to)) return -1;
    // The runtime's rename never replaces an existing file.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno == EEXIST) errno = EACCES;
    return -1;
}

}  // extern "C"
