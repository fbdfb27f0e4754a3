// Command-line splitting with the Microsoft C runtime's rules, and
// CommandLineToArgvW, whose first argument (the program) ends at the first
// blank or is quoted as a whole, with no backslash processing.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "shellapi.h"
#include "win/memory.h"
#include "win/modules.h"
#include "win/process.h"
#include "win/unicode.h"

namespace {

// Line breaks are not blanks, so they stay inside an argument.
bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

// Reads one argument from pos; false when only blanks are left.
bool next_argument(std::u16string_view text, size_t& pos, std::u16string& out) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    if (pos >= text.size()) return false;
    // Something other than a blank follows, so an argument exists even if it ends up empty, as ""
    // does.
    out.clear();
    bool quoted = false;
    while (pos < text.size()) {
        char16_t c = text[pos];
        if (c == u'\\') {
            // The whole run is counted first, since its meaning depends on what follows. Three
            // backslashes and a quote give one backslash and a literal quote; two and a quote give
            // one backslash, and the quote is left for the next pass as a delimiter. Before
            // anything else they are all literal.
            size_t slashes = 0;
            while (pos < text.size() && text[pos] == u'\\') ++slashes, ++pos;
            if (pos < text.size() && text[pos] == u'"') {
                out.append(slashes / 2, u'\\');
                if (slashes % 2) {
                    out += u'"';
                    ++pos;
                }
            } else {
                out.append(slashes, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            ++pos;
            // A doubled quote inside a quoted part is one literal quote and the part stays open:
            // "a""b" reads as a"b.
            if (quoted && pos < text.size() && text[pos] == u'"') {
                out += u'"';
                ++pos;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        // pos stays on the blank; the next call skips it.
        if (is_blank(c) && !quoted) break;
        out += c;
        ++pos;
    }
    return true;
}

std::u16string program_argument(std::u16string_view text, size_t& pos) {
    if (!text.empty() && text[0] == u'"') {
        size_t end = text.find(u'"', 1);
        if (end == std::u16string_view::npos) end = text.size();
        // With no closing quote pos ends one past the text, so callers must compare it with the
        // size before taking a substring.
        pos = end + 1;
        return std::u16string(text.substr(1, end - 1));
    }
    size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) ++end;
    // Text that begins with a blank gives an empty program name and leaves pos at 0.
    pos = end;
    return std::u16string(text.substr(0, end));
}

}  // namespace

namespace win {

// The first argument gets no special treatment here, so a full command line needs its program name
// taken off beforehand. Text of blanks alone gives an empty list.
std::vector<std::u16string> split_command_line(std::u16string_view text) {
    std::vector<std::u16string> args;
    size_t pos = 0;
    std::u16string arg;
    while (next_argument(text, pos, arg)) args.push_back(arg);
    return args;
}

}  // namespace win

extern "C" {

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs) {
    if (!pNumArgs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> args;
    if (!lpCmdLine || !*lpCmdLine) {
        args.push_back(win::process_image_path());
    } else {
        std::u16string_view text(lpCmdLine);
        size_t pos = 0;
        args.push_back(program_argument(text, pos));
        if (pos < text.size()) {
            auto rest = win::split_command_line(text.substr(pos));
            args.insert(args.end(), rest.begin(), rest.end());
        }
    }
    // One block: the pointer array, then the strings, so LocalFree frees all.
    size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
    // Each string needs its terminator. With 8-byte pointers, "a" and "bc" take 24 bytes for three
    // pointers and 10 for the text, 34 in all.
    for (const auto& a : args) bytes += (a.size() + 1) * sizeof(WCHAR);
    auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto** argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<WCHAR*>(block + (args.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < args.size(); ++i) {
        argv[i] = text;
        std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(WCHAR));
        text += args[i].size() + 1;
    }
    // The extra slot ends the array with a null pointer, which pNumArgs does not count.
    argv[args.size()] = nullptr;
    *pNumArgs = int(args.size());
    return argv;
}

}  // extern "C"

namespace win {

// Produces text that next_argument reads back as the same argument. Without blanks or quotes
// nothing needs escaping, backslashes included; an empty argument must become "" or it would
// vanish.
std::u16string quote_argument(std::u16string_view argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos)
        return std::u16string(argument);
    std::u16string out = u"\"";
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: double them there.
        out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

}  // namespace win

extern "C" LPWSTR WINAPI GetCommandLineW() {
    // Built once, on the first call; later calls return the same writable buffer, so a caller's
    // change to it is seen by the others.
    static std::u16string line = [] {
        WCHAR image[MAX_PATH * 4];
        DWORD n = GetModuleFileNameW(nullptr, image, DWORD(std::size(image)));
        std::u16string text = win::quote_argument(std::u16string(image, n));
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string arg;
        bool first = true;
        // Entries end in NUL, so blanks and empty arguments come through intact and are quoted
        // again. If the file cannot be opened, the line holds just the image path.
        while (std::getline(in, arg, '\0')) {
            if (first) {
                first = false;  // the image path stands in for argv[0]
                continue;
            }
            text += u' ';
            text += win::quote_argument(win::to_utf16(arg));
        }
        return text;
    }();
    return line.data();
}
