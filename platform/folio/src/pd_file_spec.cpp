// File specifications of files outside the PDF (ISO 32000 7.11).
//
//   filespec  << /Type /Filespec /F (../dir/file.pptx) /UF (text string) >>
//
// The path is written in the device-independent form of 7.11.2: components
// joined by "/", ".." to go up one folder, an absolute path starting with
// "/" and its device as the first component ("/C/docs/a.pptx" for C:). A
// "\" or "/" inside a component is escaped with "\". /F carries the bytes
// (UTF-8, as Linux file names are), /UF the same path as a text string
// (7.11.3), which readers of PDF 1.7 prefer.
#include <cstring>
#include <optional>
#include <vector>

#include "pd_doc.h"
#include "win/unicode.h"

namespace folio {
namespace {

// A full path cut into its root and its folder and file names.
struct SplitPath {
    std::u16string root;  // empty: the Linux root; else "C:" or "\\server\share"
    std::vector<std::u16string> parts;
    bool folded = false;  // Windows roots compare names without case
};

void push_part(std::vector<std::u16string>& parts, const std::u16string& part) {
    if (part.empty() || part == u".") return;
    if (part == u"..") {
        if (!parts.empty()) parts.pop_back();
        return;
    }
    parts.push_back(part);
}

std::vector<std::u16string> split(std::u16string_view s, char16_t sep) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (char16_t c : s) {
        if (c == sep) {
            push_part(parts, part);
            part.clear();
        } else {
            part += c;
        }
    }
    push_part(parts, part);
    return parts;
}

std::optional<SplitPath> split_path(LSPathName p) {
    const std::u16string& foreign = foreign_path_of(p);
    if (foreign.empty()) {
        const std::string& linux_path = path_of(p);
        if (linux_path.empty() || linux_path[0] != '/') return std::nullopt;
        return SplitPath{u"", split(utf8_to_utf16(linux_path), u'/'), false};
    }
    size_t root_end = 2;  // "C:"
    if (foreign[0] == u'\\') {
        root_end = foreign.find(u'\\', 2);
        if (root_end != std::u16string::npos) root_end = foreign.find(u'\\', root_end + 1);
        if (root_end == std::u16string::npos) root_end = foreign.size();
    }
    std::u16string root = foreign.substr(0, root_end);
    return SplitPath{root, split(std::u16string_view(foreign).substr(root_end), u'\\'), true};
}

bool same_name(const std::u16string& a, const std::u16string& b, bool folded) {
    return folded ? win::equal_no_case(a, b) : a == b;
}

std::string escaped(const std::u16string& part) {
    std::string out;
    for (char c : utf16_to_utf8(part)) {
        if (c == '\\' || c == '/') out += '\\';
        out += c;
    }
    return out;
}

std::string join(const std::vector<std::u16string>& parts, size_t from) {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) {
        if (!out.empty()) out += '/';
        out += escaped(parts[i]);
    }
    return out;
}

std::string absolute_form(const SplitPath& p) {
    std::string device;
    if (!p.root.empty()) {
        // "C:" names device C; "\\server\share" the server, then the share.
        std::u16string r = p.root[0] == u'\\' ? p.root.substr(2) : p.root.substr(0, 1);
        for (const auto& part : split(r, u'\\')) device += "/" + escaped(part);
    }
    return device + "/" + join(p.parts, 0);
}

// Empty when the two paths have no relative path between them.
std::string relative_form(const SplitPath& p, const SplitPath& base_file) {
    if (!same_name(p.root, base_file.root, p.folded)) return {};
    if (p.parts.empty() || base_file.parts.empty()) return {};
    size_t folder = base_file.parts.size() - 1;
    size_t common = 0;
    while (common < folder && common < p.parts.size() - 1 &&
           same_name(p.parts[common], base_file.parts[common], p.folded))
        ++common;
    std::string out;
    for (size_t i = common; i < folder; ++i) out += "../";
    return out + join(p.parts, common);
}

QPDFObjectHandle spec_dict(const std::string& di_path) {
    return QPDFObjectHandle::newDictionary({{"/Type", QPDFObjectHandle::newName("/Filespec")},
                                            {"/F", QPDFObjectHandle::newString(di_path)},
                                            {"/UF", QPDFObjectHandle::newUnicodeString(di_path)}});
}

PDFileSpec spec_from_path(PDDoc doc, LSFileSys, LSPathName path, LSPathName relative_to) {
    PDDocRec* d = pd_checked(doc);
    if (!path) return PDFileSpec{};
    return guarded([&] {
        std::optional<SplitPath> p = split_path(path);
        if (!p || p->parts.empty()) return PDFileSpec{};
        std::string di;
        if (relative_to) {
            std::optional<SplitPath> base = split_path(relative_to);
            if (!base) return PDFileSpec{};
            di = relative_form(*p, *base);
        } else {
            di = absolute_form(*p);
        }
        if (di.empty()) return PDFileSpec{};
        return PDFileSpec{make_obj(d->cos, spec_dict(di))};
    });
}

PDFileSpec spec_from_cos(CosObj o) { return PDFileSpec{o}; }
CosObj spec_cos(PDFileSpec s) { return s.cos; }

std::optional<std::string> non_empty_string(QPDFObjectHandle h, bool text) {
    if (!h.isString()) return std::nullopt;
    std::string s = text ? h.getUTF8Value() : h.getStringValue();
    if (s.empty()) return std::nullopt;
    return s;
}

// The path a reader would open: /UF before /F, then the platform keys.
std::optional<std::string> spec_path(QPDFObjectHandle h) {
    if (h.isString()) return non_empty_string(h, false);
    if (!h.isDictionary()) return std::nullopt;
    if (auto uf = non_empty_string(h.getKey("/UF"), true)) return uf;
    for (const char* key : {"/F", "/Unix", "/DOS", "/Mac"})
        if (auto s = non_empty_string(h.getKey(key), false)) return s;
    return std::nullopt;
}

bool spec_valid(PDFileSpec s) {
    QPDFObjectHandle h = handle_of(s.cos);
    return guarded([&] { return spec_path(h).has_value(); });
}

int32_t spec_di_path(PDFileSpec s, char* buffer, int32_t size) {
    QPDFObjectHandle h = handle_of(s.cos);
    std::string path = guarded([&] { return spec_path(h).value_or(std::string()); });
    if (buffer && size > 0) {
        size_t n = std::min(path.size(), size_t(size - 1));
        std::memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
    }
    return int32_t(path.size() + 1);
}

}  // namespace

bool file_spec_valid(QPDFObjectHandle h) { return spec_path(h).has_value(); }

void fill_pd_model_file_specs(PDModelHFTRec& t) {
    t.PDFileSpecNewFromPath = &spec_from_path;
    t.PDFileSpecFromCosObj = &spec_from_cos;
    t.PDFileSpecGetCosObj = &spec_cos;
    t.PDFileSpecIsValid = &spec_valid;
    t.PDFileSpecGetDIPath = &spec_di_path;
}

}  // namespace folio
