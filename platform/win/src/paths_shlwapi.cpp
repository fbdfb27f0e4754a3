/*
 * Answers questions about Windows path strings and rewrites them, working on the text alone except
 * for the existence and directory tests, which ask for file attributes. Functions that join or
 * normalise paths build the result in a separate string, pass it through canonical and store it
 * with put, which enforces MAX_PATH. The root length limits how far a ".." can climb, and the
 * extension functions start from the position PathFindExtensionW returns. Apart from the URL
 * conversion, output buffers come without a size, so the caller must provide room for MAX_PATH
 * characters.
 */
#include <cstring>
#include <string>
#include <vector>

#include "shlwapi.h"
#include "win/text.h"
#include "win/unicode.h"

namespace {

bool is_sep(char16_t c) { return c == u'\\' || c == u'/'; }
bool is_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Length of the root the path starts with: "C:\" 3, "C:" 2, "\\server\share\" up to the share, "\" 1.
size_t root_length(std::u16string_view p) {
    if (p.size() >= 2 && is_letter(p[0]) && p[1] == u':') return p.size() >= 3 && is_sep(p[2]) ? 3 : 2;
    if (p.size() >= 2 && is_sep(p[0]) && is_sep(p[1])) {
        // Runs past two separators after the leading pair: "\\s\h\x" gives 6, just after the
        // share's separator. With nothing behind the share, "\\s\h" gives its whole length, 5.
        size_t i = 2;
        for (int parts = 0; i < p.size() && parts < 2; ++i)
            if (is_sep(p[i])) ++parts;
        return i;
    }
    return !p.empty() && is_sep(p[0]) ? 1 : 0;
}

// The limit leaves room for the terminator: at most MAX_PATH - 1 characters fit. A longer result
// empties dest, so a caller that must keep the old text on failure has to check the length first.
// Callers have already ruled out a null dest.
bool put(LPWSTR dest, const std::u16string& s) {
    if (s.size() >= MAX_PATH) {
        if (dest) dest[0] = 0;
        return false;
    }
    std::memmove(dest, s.data(), s.size() * sizeof(char16_t));
    dest[s.size()] = 0;
    return true;
}

// Removes "." and ".." components without going above the root.
std::u16string canonical(std::u16string_view p) {
    size_t root = root_length(p);
    std::u16string out(p.substr(0, root));
    std::vector<std::u16string> parts;
    size_t i = root;
    bool trailing = false;
    while (i < p.size()) {
        size_t j = i;
        while (j < p.size() && !is_sep(p[j])) ++j;
        std::u16string part(p.substr(i, j - i));
        // True only when this part's separator is the last character, so "a\b\" keeps its final
        // backslash while "a\b\.." ends as "a".
        trailing = j < p.size() && j + 1 == p.size();
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != u".") {
            // Empty parts are kept, so a doubled separator inside the path survives, and a
            // following ".." removes the empty part rather than the name before it.
            parts.push_back(part);
        }
        i = j + 1;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += u'\\';
        out += parts[k];
    }
    if (trailing && !parts.empty()) out += u'\\';
    // Everything cancelled out and there was no root, as with "a\.." or an empty input.
    if (out.empty()) out = u"\\";
    return out;
}

size_t file_name_start(std::u16string_view p) {
    size_t start = 0;
    // A separator in last place does not start a new name: "C:\dir\" gives 3, so the name is
    // "dir\" and is not empty.
    for (size_t i = 0; i < p.size(); ++i)
        if ((is_sep(p[i]) || p[i] == u':') && i + 1 < p.size()) start = i + 1;
    return start;
}

// Percent escapes: runs of escaped bytes decode as UTF-8 when they form it,
// else each byte stands for the character of that value.
std::u16string percent_decode(std::u16string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        // An escape needs two hex digits after the percent sign; a cut-off or malformed one, such
        // as "%4" at the end, is copied as it stands.
        if (s[i] != u'%' || i + 2 >= s.size() || win::hex_digit_value(s[i + 1]) < 0 ||
            win::hex_digit_value(s[i + 2]) < 0) {
            out += s[i++];
            continue;
        }
        // Adjacent escapes are collected before decoding because one character may span several:
        // "%C3%A9" is a single letter in UTF-8.
        std::string bytes;
        while (i + 2 < s.size() && s[i] == u'%' && win::hex_digit_value(s[i + 1]) >= 0 &&
               win::hex_digit_value(s[i + 2]) >= 0) {
            bytes += char(win::hex_digit_value(s[i + 1]) * 16 + win::hex_digit_value(s[i + 2]));
            i += 3;
        }
        std::u16string decoded = win::to_utf16(bytes);
        // One bad sequence sends the whole run to the byte-by-byte reading, so "%41%E9" becomes
        // U+0041 and U+00E9.
        if (decoded.find(u'\xFFFD') != std::u16string::npos)
            for (unsigned char b : bytes) out += char16_t(b);
        else
            out += decoded;
    }
    return out;
}

}  // namespace

extern "C" {

LPWSTR WINAPI PathFindExtensionW(LPCWSTR path) {
    if (!path) return nullptr;
    std::u16string_view p(path);
    size_t start = file_name_start(p);
    size_t dot = p.rfind(u'.');
    // A dot in a folder name does not count: in "C:\a.b\c" the dot is at 4 and the name starts at
    // 7. Without an extension the result points at the terminator, not null, which the functions
    // below rely on.
    if (dot == std::u16string_view::npos || dot < start) dot = p.size();
    return const_cast<LPWSTR>(path + dot);
}

LPWSTR WINAPI PathFindFileNameW(LPCWSTR path) {
    if (!path) return nullptr;
    return const_cast<LPWSTR>(path + file_name_start(path));
}

BOOL WINAPI PathFileExistsW(LPCWSTR path) { return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }
BOOL WINAPI PathFileExistsA(LPCSTR path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

BOOL WINAPI PathIsDirectoryW(LPCWSTR path) {
    DWORD a = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    // Success is the attribute bit itself, not TRUE, so callers should test for nonzero.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}

BOOL WINAPI PathIsRelativeW(LPCWSTR path) {
    if (!path || !*path) return TRUE;
    // "C:name" counts as not relative here, although it depends on that drive's current folder.
    return !(is_sep(path[0]) || (is_letter(path[0]) && path[1] == u':'));
}

BOOL WINAPI PathIsUNCW(LPCWSTR path) { return path && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'?'; }

BOOL WINAPI PathIsURLW(LPCWSTR path) {
    if (!path) return FALSE;
    std::u16string_view p(path);
    size_t colon = p.find(u':');
    // A one-letter scheme is a drive.
    if (colon == std::u16string_view::npos || colon < 2 || !is_letter(p[0])) return FALSE;
    for (size_t i = 1; i < colon; ++i) {
        char16_t c = p[i];
        if (!(is_letter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return FALSE;
    }
    return TRUE;
}

BOOL WINAPI PathRemoveFileSpecW(LPWSTR path) {
    if (!path) return FALSE;
    std::u16string p(path);
    size_t root = root_length(p);
    size_t sep = p.find_last_of(u"\\/");
    std::u16string out;
    // Cutting at a separator inside the root would damage it, so the root is kept whole: "C:\a"
    // becomes "C:\", while "C:\a\b" becomes "C:\a". A bare name has no root and becomes empty.
    if (sep == std::u16string::npos || sep < root)
        out = p.substr(0, root);
    else if (sep + 1 == root)
        out = p.substr(0, root);
    else
        out = p.substr(0, sep);
    if (out == p) return FALSE;
    put(path, out);
    return TRUE;
}

BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more) {
    if (!path || !more) return FALSE;
    std::u16string_view m(more);
    while (!m.empty() && is_sep(m[0])) m.remove_prefix(1);
    // The leading separators of more are gone by now, so "\x" is appended below path instead of
    // replacing it.
    std::u16string p(path);
    if (!p.empty() && !is_sep(p.back()) && !m.empty()) p += u'\\';
    p += m;
    return put(path, canonical(p));
}

LPWSTR WINAPI PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file) {
    if (!dest || (!dir && !file)) {
        if (dest) dest[0] = 0;
        return nullptr;
    }
    // Both inputs are copied before dest is written, so dest may be the same buffer as dir or
    // file.
    std::u16string d = dir ? dir : u"", f = file ? file : u"";
    std::u16string combined;
    // The cases run from most to least specific: a file with its own drive or share replaces dir,
    // "\x" on "C:\d" gives "C:\x", and a plain "x" gives "C:\d\x".
    if (f.empty())
        combined = d;
    else if (d.empty() || root_length(f) >= 2)
        combined = f;
    else if (is_sep(f[0]))
        combined = d.substr(0, root_length(d) >= 2 ? 2 : 0) + f;  // rooted on dir's drive
    else
        combined = d + (is_sep(d.back()) ? u"" : u"\\") + f;
    return put(dest, canonical(combined)) ? dest : nullptr;
}

BOOL WINAPI PathCanonicalizeW(LPWSTR dest, LPCWSTR path) {
    if (!dest || !path) return FALSE;
    return put(dest, canonical(path));
}

void WINAPI PathRemoveExtensionW(LPWSTR path) {
    // Without an extension this writes a zero over the existing terminator, which changes nothing.
    if (path) *PathFindExtensionW(path) = 0;
}

BOOL WINAPI PathRenameExtensionW(LPWSTR path, LPCWSTR ext) {
    if (!path || !ext) return FALSE;
    LPWSTR at = PathFindExtensionW(path);
    std::u16string p(path, size_t(at - path));
    // No dot is supplied: ext must bring its own, or "a.txt" with "log" becomes "alog".
    p += ext;
    // Checked before put, which would empty path on overflow; this way a failure leaves it
    // unchanged.
    if (p.size() >= MAX_PATH) return FALSE;
    return put(path, p);
}

BOOL WINAPI PathAddExtensionW(LPWSTR path, LPCWSTR ext) {
    if (!path) return FALSE;
    // A lone final dot counts as an extension, so "name." is refused.
    if (*PathFindExtensionW(path)) return FALSE;
    std::u16string p(path);
    p += ext && *ext ? ext : u".exe";
    if (p.size() >= MAX_PATH) return FALSE;
    return put(path, p);
}

LPWSTR WINAPI PathAddBackslashW(LPWSTR path) {
    if (!path) return nullptr;
    size_t n = win::wide_length(path);
    if (n && is_sep(path[n - 1])) return path + n;
    // The backslash and the terminator must both fit within MAX_PATH. On success the returned
    // pointer is at the terminator, ready for appending.
    if (n + 1 >= MAX_PATH) return nullptr;
    path[n] = u'\\';
    path[n + 1] = 0;
    return path + n + 1;
}

LPWSTR WINAPI PathRemoveBackslashW(LPWSTR path) {
    if (!path) return nullptr;
    size_t n = win::wide_length(path);
    if (!n) return path;
    // A root keeps its backslash: "\" and "C:\".
    bool root = n == 1 || (n == 3 && path[1] == u':');
    // Either way the result points at the last character's place; it reads as zero only if a
    // backslash was removed.
    if (is_sep(path[n - 1]) && !root) {
        path[n - 1] = 0;
        return path + n - 1;
    }
    return path + n - 1;
}

void WINAPI PathStripPathW(LPWSTR path) {
    if (!path) return;
    LPWSTR name = PathFindFileNameW(path);
    // Source and target overlap in the same buffer, hence memmove; the extra one carries the
    // terminator.
    if (name != path) std::memmove(path, name, (win::wide_length(name) + 1) * sizeof(char16_t));
}

HRESULT WINAPI PathCreateFromUrlW(LPCWSTR url, LPWSTR path, LPDWORD length, DWORD) {
    if (!url || !path || !length) return E_INVALIDARG;
    std::u16string_view u(url);
    if (u.size() < 5 || !win::equal_no_case(u.substr(0, 5), u"file:")) return E_INVALIDARG;
    u.remove_prefix(5);
    std::u16string out;
    if (u.substr(0, 2) == u"//") {
        u.remove_prefix(2);
        size_t slash = u.find(u'/');
        std::u16string_view host = u.substr(0, slash);
        std::u16string_view rest = slash == std::u16string_view::npos ? std::u16string_view() : u.substr(slash + 1);
        if (host.empty() || win::equal_no_case(host, u"localhost")) {
            out = percent_decode(rest);
            // "file:///home/x": no drive, so a path rooted on the current drive.
            if (!(out.size() >= 2 && is_letter(out[0]) && (out[1] == u':' || out[1] == u'|'))) out.insert(0, u"\\");
        } else {
            out = u"\\\\" + percent_decode(host) + u"\\" + percent_decode(rest);
        }
    } else {
        while (!u.empty() && u[0] == u'/') u.remove_prefix(1);
        out = percent_decode(u);
    }
    // "C|" is an older URL spelling of a drive.
    if (out.size() >= 2 && out[1] == u'|') out[1] = u':';
    for (auto& c : out)
        if (c == u'/') c = u'\\';
    // On input length counts the terminator. If the buffer is too small it returns the size
    // needed, terminator included; on success it returns the length without it.
    if (out.size() + 1 > *length) {
        *length = DWORD(out.size() + 1);
        return E_POINTER;
    }
    std::memcpy(path, out.data(), out.size() * sizeof(char16_t));
    path[out.size()] = 0;
    *length = DWORD(out.size());
    return S_OK;
}

}  // extern "C"
