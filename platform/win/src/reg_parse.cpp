// Reads regedit's .reg text into a list of operations. Nothing is applied
// here, so a file that fails on its last line changes nothing.
//
//   Windows Registry Editor Version 5.00      (or REGEDIT4)
//   [HKEY_CURRENT_USER\Software\X]            creates the key
//   [-HKEY_CURRENT_USER\Software\Old]         deletes the tree
//   @="default"                                the default value
//   "Name"="text with \\ and \""               REG_SZ
//   "Count"=dword:0000000a                     REG_DWORD
//   "Blob"=hex:01,02,\                         REG_BINARY, continued on the
//     03                                       next line
//   "Big"=hex(b):..  "Path"=hex(2):..  "List"=hex(7):..   any type by number
//   "Gone"=-                                   deletes the value
//   ; comment
#include <cctype>
#include <string>

#include "win/reg_file.h"
#include "win/text.h"
#include "win/unicode.h"

namespace win::reg {

namespace {

// Thrown by the helpers below and caught in parse_reg_text, which puts the line number in front;
// the helpers don't know which line they are on.
struct Failure {
    std::string what;
};

// Drops '\r' at the end but not at the start, which is how the CRLF line ends left by splitting on
// '\n' disappear.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The prefix must be given in lower case, since only the characters of s are lowered before the
// comparison.
bool starts_with_no_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The file as UTF-8: regedit writes UTF-16LE with a BOM.
std::string decode_text(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string wide;
        wide.reserve(bytes.size() / 2);
        // Each pair is low byte first, so 41 00 becomes 0x0041. The loop starts past the BOM, and
        // an odd last byte is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return to_utf8(wide);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return std::string(bytes);
}

// A quoted string starting at s[0] == '"'; leaves s after the closing quote.
// Only \\ and \" are escapes; a backslash before anything else stays, as
// hand-written paths ("C:\Temp") expect.
std::u16string take_quoted(std::string_view& s) {
    std::string out;
    size_t i = 1;
    for (;; ++i) {
        if (i >= s.size()) throw Failure{"unterminated string"};
        char c = s[i];
        if (c == '"') break;
        // "C:\\Temp" and "C:\Temp" both give C:\Temp, and \" doesn't end the string because the
        // escaped character is consumed here.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    s.remove_prefix(i + 1);
    return to_utf16(out);
}

// Turns "01, 2,ff" into the bytes 01 02 ff. One digit is enough for a byte, an empty list gives no
// bytes, and an empty item between two commas is an error.
std::vector<BYTE> take_hex_bytes(std::string_view s) {
    std::vector<BYTE> out;
    s = trim(s);
    while (!s.empty()) {
        size_t comma = s.find(',');
        std::string_view item = trim(s.substr(0, comma));
        if (item.empty() || item.size() > 2) throw Failure{"bad hex byte \"" + std::string(item) + "\""};
        int v = 0;
        for (char c : item) {
            int d = win::hex_digit_value(c);
            if (d < 0) throw Failure{"bad hex byte \"" + std::string(item) + "\""};
            v = v * 16 + d;
        }
        out.push_back(BYTE(v));
        if (comma == std::string_view::npos) break;
        s = trim(s.substr(comma + 1));  // a trailing comma ends the list
    }
    return out;
}

std::vector<BYTE> utf16_bytes(std::u16string_view s) {
    std::vector<BYTE> out;
    out.reserve(s.size() * 2);
    for (char16_t c : s) {
        out.push_back(BYTE(c & 0xFF));
        out.push_back(BYTE(c >> 8));
    }
    return out;
}

// In the registry's numbering these are REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ.
bool is_string_type(DWORD type) { return type == 1 || type == 2 || type == 7; }

// "Name"=data or @=data, without the surrounding whitespace.
Operation parse_value_line(std::string_view line, bool regedit4) {
    Operation op;
    op.kind = Operation::set_value;
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        // Moves line past the closing quote, so an '=' inside the name isn't taken for the
        // separator looked for below.
        op.value.name = take_quoted(line);
    }
    line = trim(line);
    if (line.empty() || line.front() != '=') throw Failure{"expected '=' after the value name"};
    line = trim(line.substr(1));
    // A bare '-' is a deletion; a quoted "-" still carries its quotes here and is stored as text.
    if (line == "-") {
        op.kind = Operation::delete_value;
        return op;
    }
    if (!line.empty() && line.front() == '"') {
        std::u16string text = take_quoted(line);
        if (!trim(line).empty()) throw Failure{"unexpected text after the string"};
        op.value.type = 1;
        op.value.data = utf16_bytes(text);
        // The stored string includes its terminating NUL, two zero bytes in UTF-16, so "ab" takes
        // six bytes and "" takes two.
        op.value.data.push_back(0);
        op.value.data.push_back(0);
        return op;
    }
    if (starts_with_no_case(line, "dword:")) {
        std::string_view digits = trim(line.substr(6));
        if (digits.empty() || digits.size() > 8) throw Failure{"bad dword \"" + std::string(digits) + "\""};
        uint32_t v = 0;
        for (char c : digits) {
            int d = win::hex_digit_value(c);
            if (d < 0) throw Failure{"bad dword \"" + std::string(digits) + "\""};
            // At most eight digits get this far, so the shifts can't push bits out of v.
            v = (v << 4) | uint32_t(d);
        }
        op.value.type = 4;
        // Stored low byte first: dword:0000000a becomes 0a 00 00 00.
        op.value.data = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        return op;
    }
    if (starts_with_no_case(line, "hex")) {
        std::string_view rest = line.substr(3);
        // Plain hex: means REG_BINARY, type 3. A number in parentheses, itself in hex, replaces
        // it, so hex(b) gives type 11.
        DWORD type = 3;
        if (!rest.empty() && rest.front() == '(') {
            size_t close = rest.find(')');
            // For "(2):" close is 2 and num is "2"; without a ')' num is empty and the next line
            // throws.
            std::string_view num = rest.substr(1, close == std::string_view::npos ? 0 : close - 1);
            if (close == std::string_view::npos || num.empty() || num.size() > 8) throw Failure{"bad hex(type)"};
            type = 0;
            for (char c : num) {
                int d = win::hex_digit_value(c);
                if (d < 0) throw Failure{"bad hex(type)"};
                type = (type << 4) | DWORD(d);
            }
            rest = rest.substr(close + 1);
        }
        if (rest.empty() || rest.front() != ':') throw Failure{"expected ':' after hex"};
        op.value.type = type;
        op.value.data = take_hex_bytes(rest.substr(1));
        // REGEDIT4 wrote the strings of hex(2) and hex(7) in the ANSI code page.
        if (regedit4 && is_string_type(type)) {
            // is_string_type also covers hex(1), so strings written in that form are converted as
            // well.
            std::string ansi(op.value.data.begin(), op.value.data.end());
            op.value.data = utf16_bytes(win::from_ansi(ansi));
        }
        return op;
    }
    throw Failure{"unknown value data \"" + std::string(line.substr(0, 20)) + "\""};
}

// Takes the first component as the hive, by full or abbreviated name, and leaves the rest in
// op.path. A hive with nothing after it is accepted with an empty path, which then names the
// hive's root.
void parse_key_path(std::u16string_view full, Operation& op) {
    size_t slash = full.find(u'\\');
    auto hive = hive_from_name(full.substr(0, slash));
    if (!hive) throw Failure{"unknown root key \"" + to_utf8(full.substr(0, slash)) + "\""};
    op.hive = *hive;
    if (slash == std::u16string_view::npos) return;
    bool ok = true;
    op.path = split_path(full.substr(slash + 1), &ok);
    if (!ok) throw Failure{"bad key path"};
}

}  // namespace

// The lines are views into text, which therefore has to outlive the loop. On failure ops is left
// empty and error, when given, holds the message with its line number.
bool parse_reg_text(std::string_view bytes, std::vector<Operation>* ops, std::string* error) {
    std::string text = decode_text(bytes);
    std::vector<std::string_view> lines;
    // Runs once even for empty text, so lines holds at least one entry and lines.size() - 1 below
    // can't wrap around.
    for (size_t start = 0; start <= text.size();) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        lines.emplace_back(std::string_view(text).substr(start, nl - start));
        start = nl + 1;
    }
    ops->clear();
    bool have_header = false, regedit4 = false;
    bool in_section = false, section_deleted = false;
    Operation section;
    size_t i = 0;
    try {
        for (; i < lines.size(); ++i) {
            std::string_view line = trim(lines[i]);
            if (line.empty() || line.front() == ';') continue;
            // Blank lines and comments may precede the header, but the first other line has to be
            // one, spelled exactly.
            if (!have_header) {
                if (line == "Windows Registry Editor Version 5.00") {
                    have_header = true;
                } else if (line == "REGEDIT4") {
                    have_header = regedit4 = true;
                } else {
                    throw Failure{"not a registry file (expected \"Windows Registry Editor Version 5.00\")"};
                }
                continue;
            }
            if (line.front() == '[') {
                // The last ']' closes the name, so [HKEY_CURRENT_USER\a]b] names the key a]b.
                size_t close = line.rfind(']');
                if (close == std::string_view::npos || !trim(line.substr(close + 1)).empty())
                    throw Failure{"expected ']' at the end of the key name"};
                std::string_view name = line.substr(1, close - 1);
                section = Operation{};
                section_deleted = !name.empty() && name.front() == '-';
                if (section_deleted) name.remove_prefix(1);
                parse_key_path(to_utf16(name), section);
                section.kind = section_deleted ? Operation::delete_tree : Operation::create_key;
                // The section is an operation of its own, so a key without values is still
                // created.
                ops->push_back(section);
                in_section = true;
                continue;
            }
            if (line.front() != '"' && line.front() != '@') throw Failure{"expected a key, a value or a comment"};
            if (!in_section) throw Failure{"value before any key"};
            // A trailing backslash continues the line (regedit wraps hex data).
            // Errors name the line the value starts on.
            size_t last = i;
            std::string joined(line);
            // "hex:01,02,\" followed by "  03" is joined to "hex:01,02,03". A backslash on the
            // file's last line has nothing to join and stays in the text.
            while (!joined.empty() && joined.back() == '\\' && last + 1 < lines.size()) {
                joined.pop_back();
                joined += trim(lines[++last]);
            }
            Operation op = parse_value_line(joined, regedit4);
            // Moving i any earlier would make a failure report the last continuation line.
            i = last;
            // The line has been parsed by now, so a malformed value is an error even under a
            // deleted key.
            if (section_deleted) continue;  // regedit ignores values of a deleted key
            op.hive = section.hive;
            op.path = section.path;
            ops->push_back(std::move(op));
        }
        if (!have_header) throw Failure{"empty file, no \"Windows Registry Editor Version 5.00\" header"};
    } catch (const Failure& f) {
        // A missing header is found after the loop, when i equals lines.size(); the clamp turns
        // that into the last line.
        if (error) *error = "line " + std::to_string(std::min(i, lines.size() - 1) + 1) + ": " + f.what;
        ops->clear();
        return false;
    }
    return true;
}

// HKCU and hkey_current_user both give current_user. The result is empty for a root outside the
// table, such as HKEY_CURRENT_CONFIG.
std::optional<Hive> hive_from_name(std::u16string_view name) {
    struct Entry {
        std::u16string_view full, abbrev;
        Hive hive;
    };
    static constexpr Entry kHives[] = {
        {u"HKEY_CLASSES_ROOT", u"HKCR", Hive::classes_root},
        {u"HKEY_CURRENT_USER", u"HKCU", Hive::current_user},
        {u"HKEY_LOCAL_MACHINE", u"HKLM", Hive::local_machine},
        {u"HKEY_USERS", u"HKU", Hive::users},
    };
    for (const auto& e : kHives)
        if (equal_no_case(name, e.full) || equal_no_case(name, e.abbrev)) return e.hive;
    return std::nullopt;
}

std::u16string hive_name(Hive hive) {
    switch (hive) {
        case Hive::classes_root:
            return u"HKEY_CLASSES_ROOT";
        case Hive::current_user:
            return u"HKEY_CURRENT_USER";
        case Hive::local_machine:
            return u"HKEY_LOCAL_MACHINE";
        case Hive::users:
            return u"HKEY_USERS";
    }
    return {};
}

}  // namespace win::reg
