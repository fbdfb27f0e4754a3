// Writes keys as regedit exports them, so that the text reads back into the
// same tree: strings that the quoted form cannot carry exactly (no final NUL,
// an inner NUL, a line break, an odd byte count) are written as hex(1), and a
// DWORD that is not four bytes as hex(4).
#include <cstdio>

#include "win/reg_file.h"
#include "win/unicode.h"

namespace win::reg {

namespace {

void append_quoted(std::string& out, std::u16string_view s) {
    out += '"';
    for (char c : to_utf8(s)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
}

// The text of a REG_SZ when the quoted form round-trips it.
bool plain_string(const std::vector<BYTE>& data, std::u16string* text) {
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    text->clear();
    for (size_t i = 0; i + 2 < data.size(); i += 2) {
        char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (c == 0 || c == u'\r' || c == u'\n') return false;
        text->push_back(c);
    }
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return false;
    return to_utf16(to_utf8(*text)) == *text;  // unpaired surrogates would not survive UTF-8
}

void append_hex(std::string& out, size_t line_start, const char* prefix, const std::vector<BYTE>& data) {
    out += prefix;
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        out += byte;
        if (i + 1 == data.size()) break;
        out += ',';
        // regedit wraps at 80 columns, continuing with a backslash.
        if (out.size() - line_start > 76) {
            out += "\\\n  ";
            line_start = out.size() - 2;
        }
    }
}

void append_value(std::string& out, const Value& v) {
    size_t line_start = out.size();
    if (v.name.empty()) {
        out += '@';
    } else {
        append_quoted(out, v.name);
    }
    out += '=';
    std::u16string text;
    if (v.type == 1 && plain_string(v.data, &text)) {
        append_quoted(out, text);
    } else if (v.type == 4 && v.data.size() == 4) {
        char buf[16];
        uint32_t d = uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 |
                     uint32_t(v.data[3]) << 24;
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else if (v.type == 3) {
        append_hex(out, line_start, "hex:", v.data);
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", v.type);
        append_hex(out, line_start, prefix, v.data);
    }
    out += '\n';
}

}  // namespace

void write_reg_tree(std::string& out, const std::u16string& path, const Key& key) {
    bool hive_root = path.find(u'\\') == std::u16string::npos;
    if (!hive_root || !key.values.empty()) {
        out += '[';
        out += to_utf8(path);
        out += "]\n";
        for (const auto& v : key.values) append_value(out, v);
        out += '\n';
    }
    for (const auto& sub : key.subkeys) write_reg_tree(out, path + u'\\' + sub->name, *sub);
}

}  // namespace win::reg
