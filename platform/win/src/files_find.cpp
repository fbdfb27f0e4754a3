// FindFirstFileW / FindNextFileW. The folder is read once when the search
// starts; names match the pattern without case, with the wildcard rules of
// the Windows file system: "*" any run, "?" one character, "*.*" everything,
// a trailing ".*" or "." also matching a name with no extension.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files_common.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace win::files {

namespace {

bool match(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || fold_case(pattern[p]) == fold_case(name[n]))) {
            ++p, ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    if (p == pattern.size()) return true;
    // "name.*" and "name." find "name" too.
    std::u16string_view tail = pattern.substr(p);
    return (tail == u"." || tail == u".*") && name.find(u'.') == std::u16string_view::npos;
}

struct FindObject : handles::Object {
    std::vector<WIN32_FIND_DATAW> entries;
    size_t next = 0;
};

bool has_wildcards(std::u16string_view s) { return s.find_first_of(u"*?") != std::u16string_view::npos; }

void fill(WIN32_FIND_DATAW& data, const struct stat& st, const std::u16string& name, const std::string& linux_name) {
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = attributes_of(st, linux_name);
    data.ftCreationTime = to_filetime(st.st_ctim);
    data.ftLastAccessTime = to_filetime(st.st_atim);
    data.ftLastWriteTime = to_filetime(st.st_mtim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    data.nFileSizeHigh = DWORD(size >> 32);
    data.nFileSizeLow = DWORD(size);
    std::memcpy(data.cFileName, name.data(), name.size() * sizeof(char16_t));
}

}  // namespace

}  // namespace win::files

using namespace win::files;

extern "C" {

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view text(pattern);
    size_t sep = text.find_last_of(u"\\/");
    std::u16string folder = sep == std::u16string_view::npos ? u"." : std::u16string(text.substr(0, sep + 1));
    if (sep == 2 && text[1] == u':') folder = std::u16string(text.substr(0, 3));
    std::u16string name_pattern(sep == std::u16string_view::npos ? text : text.substr(sep + 1));
    if (name_pattern.empty() || has_wildcards(folder)) {
        SetLastError(name_pattern.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (name_pattern == u"*.*") name_pattern.assign(1, u'*');

    std::string dir;
    if (!map_path(folder.c_str(), dir)) return INVALID_HANDLE_VALUE;
    if (dir.empty() || dir.back() != '/') dir += '/';
    DIR* d = opendir(dir.c_str());
    if (!d) {
        int e = errno;
        SetLastError(e == ENOENT || e == ENOTDIR ? ERROR_PATH_NOT_FOUND : error_from_errno(e));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<FindObject>();
    bool is_root = dir == "/";
    while (dirent* e = readdir(d)) {
        std::string linux_name = e->d_name;
        // The root of a drive lists no "." and "..".
        if (is_root && (linux_name == "." || linux_name == "..")) continue;
        std::u16string name = win::to_utf16(linux_name);
        if (name.size() >= MAX_PATH || !match(name_pattern, name)) continue;
        struct stat st;
        if (stat((dir + linux_name).c_str(), &st) != 0 && lstat((dir + linux_name).c_str(), &st) != 0) continue;
        WIN32_FIND_DATAW entry;
        fill(entry, st, name, linux_name);
        find->entries.push_back(entry);
    }
    closedir(d);
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[0];
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return win::handles::add(find);
}

BOOL WINAPI FindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
    auto find = win::handles::get_as<FindObject>(h);
    if (!find) return fail(ERROR_INVALID_HANDLE);
    if (!data) return fail(ERROR_INVALID_PARAMETER);
    if (find->next >= find->entries.size()) return fail(ERROR_NO_MORE_FILES);
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE h) {
    if (!win::handles::get_as<FindObject>(h)) return fail(ERROR_INVALID_HANDLE);
    win::handles::close(h);
    return TRUE;
}

}  // extern "C"
