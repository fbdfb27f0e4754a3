// Windows paths onto the Linux tree. "Z:\" is "/"; both slashes separate;
// "." and ".." resolve on the text, as Windows does, before the file system
// is asked. Linux names are case-sensitive and Windows ones are not, so a
// component that does not exist as written takes the one existing sibling
// whose name matches under case folding (none or several: it stays as
// written, and whatever the caller does then fails or creates it).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files_common.h"
#include "win/unicode.h"

namespace win::files {

namespace {

bool is_sep(char16_t c) { return c == u'\\' || c == u'/'; }
bool is_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::u16string current_directory() {
    std::string cwd;
    char buf[4096];
    if (getcwd(buf, sizeof buf))
        cwd = buf;
    else
        cwd = "/";
    return to_windows_path(cwd);
}

// Splits off the root: "X:" or "\\server\share". rest is what follows it.
void split_root(std::u16string_view p, std::u16string& root, std::u16string_view& rest) {
    if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
        size_t server_end = 2;
        while (server_end < p.size() && !is_sep(p[server_end])) ++server_end;
        size_t share_end = server_end + 1;
        while (share_end < p.size() && !is_sep(p[share_end])) ++share_end;
        if (share_end > p.size()) share_end = p.size();
        root = u"\\\\";
        root += p.substr(2, server_end - 2);
        if (server_end < p.size()) {
            root += u'\\';
            root += p.substr(server_end + 1, share_end - server_end - 1);
        }
        rest = p.substr(share_end);
        return;
    }
    root = std::u16string(p.substr(0, 2));
    root[0] = char16_t(fold_case(root[0]) - 32);  // drive letters in upper case
    rest = p.substr(2);
}

}  // namespace

bool full_windows_path(std::u16string_view in, std::u16string& out) {
    if (in.empty()) return false;
    std::u16string p(in);
    if (p.rfind(u"\\\\?\\", 0) == 0 || p.rfind(u"//?/", 0) == 0) {
        p.erase(0, 4);
        if (p.size() >= 4 && equal_no_case(std::u16string_view(p).substr(0, 3), u"UNC") && is_sep(p[3]))
            p = u"\\\\" + p.substr(4);
    } else if (p.rfind(u"\\\\.\\", 0) == 0) {
        return false;  // devices have no file-system form
    }
    if (p.empty()) return false;

    std::u16string root;
    std::u16string_view rest;
    std::u16string joined;
    if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
        split_root(p, root, rest);
    } else if (p.size() >= 2 && is_letter(p[0]) && p[1] == u':') {
        std::u16string_view after = std::u16string_view(p).substr(2);
        if (after.empty() || !is_sep(after[0])) {
            // "X:name" is relative to that drive's current folder; only the
            // current drive has one, other drives start at their root.
            std::u16string cwd = current_directory();
            if (fold_case(cwd[0]) == fold_case(p[0]))
                joined = cwd + u"\\" + std::u16string(after);
            else
                joined = std::u16string(p.substr(0, 2)) + u"\\" + std::u16string(after);
            split_root(joined, root, rest);
        } else {
            split_root(p, root, rest);
        }
    } else {
        std::u16string cwd = current_directory();
        if (is_sep(p[0]))
            joined = cwd.substr(0, 2) + p;  // rooted on the current drive
        else
            joined = cwd + u"\\" + p;
        split_root(joined, root, rest);
    }

    std::vector<std::u16string_view> parts;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && is_sep(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !is_sep(rest[j])) ++j;
        std::u16string_view part = rest.substr(i, j - i);
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = j;
    }
    out = root;
    for (auto part : parts) {
        out += u'\\';
        out += part;
    }
    bool trailing = !rest.empty() && is_sep(rest.back()) && !parts.empty();
    if (parts.empty() || trailing) out += u'\\';
    return true;
}

namespace {

// The existing spelling of path, component by component, where the spelling
// given does not exist. path is absolute.
std::string resolve_case(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
    std::string resolved;
    size_t i = 1;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part.empty()) break;
        std::string candidate = resolved + "/" + part;
        if (lstat(candidate.c_str(), &st) != 0) {
            std::string dir = resolved.empty() ? "/" : resolved;
            std::u16string wanted = to_utf16(part);
            std::string match;
            int matches = 0;
            if (DIR* d = opendir(dir.c_str())) {
                while (dirent* e = readdir(d)) {
                    if (equal_no_case(to_utf16(e->d_name), wanted)) {
                        match = e->d_name;
                        ++matches;
                    }
                }
                closedir(d);
            }
            if (matches != 1) return resolved + path.substr(i - 1);  // the rest as written
            candidate = resolved + "/" + match;
        }
        resolved = candidate;
        i = j + 1;
    }
    if (!path.empty() && path.back() == '/' && resolved.size() > 0) resolved += '/';
    return resolved.empty() ? path : resolved;
}

}  // namespace

bool map_path(const WCHAR* path, std::string& linux_path) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!to_linux_path(path, linux_path)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

}  // namespace win::files

namespace win {

bool to_linux_path(std::u16string_view windows_path, std::string& linux_path) {
    std::u16string full;
    if (!files::full_windows_path(windows_path, full)) return false;
    if (full.size() < 3 || fold_case(full[0]) != u'z' || full[1] != u':') return false;
    // Windows file names cannot hold NUL; a Linux path cannot either.
    if (full.find(u'\0') != std::u16string::npos) return false;
    std::string p = to_utf8(std::u16string_view(full).substr(2));
    for (char& c : p)
        if (c == '\\') c = '/';
    linux_path = files::resolve_case(p);
    return true;
}

std::u16string to_windows_path(std::string_view linux_path) {
    std::u16string p = to_utf16(linux_path);
    for (char16_t& c : p)
        if (c == u'/') c = u'\\';
    if (!linux_path.empty() && linux_path[0] == '/') p.insert(0, u"Z:");
    return p;
}

}  // namespace win
