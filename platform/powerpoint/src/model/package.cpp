/*
 * Looks up a package's parts, their content types and the relationships that link them, and does
 * the path arithmetic between part names and relationship targets. Lookups report a miss with a
 * null pointer or an empty string rather than an error. Resolving turns a target written relative
 * to its source part into an absolute name that starts with a slash, and the relative form is its
 * inverse for writing targets back.
 */
#include "powerpoint/model/package.h"

#include <algorithm>
#include <vector>

namespace powerpoint::model {

const Relationship* Relationships::by_id(std::string_view id) const {
    for (const auto& r : items)
        if (r.id == id) return &r;
    return nullptr;
}

namespace {

// Matches the whole last segment of the type URI, whatever comes before it: a type ending in
// "/slideMaster" matches "slideMaster" but not "Master", because the character before the suffix
// must be a slash. The strict size test keeps that index in range.
bool type_is(const std::string& type, std::string_view suffix) {
    return type.size() > suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           type[type.size() - suffix.size() - 1] == '/';
}

}  // namespace

// The first match in stored order wins. The pointer refers into items, so it should not be kept
// across changes to them.
const Relationship* Relationships::by_type(std::string_view suffix) const {
    for (const auto& r : items)
        if (type_is(r.type, suffix)) return &r;
    return nullptr;
}

std::vector<const Relationship*> Relationships::all_of_type(std::string_view suffix) const {
    std::vector<const Relationship*> out;
    for (const auto& r : items)
        if (type_is(r.type, suffix)) out.push_back(&r);
    return out;
}

std::string Relationships::new_id() const {
    // Starts past the count and steps over taken ids: with three items, one of them rId4, the
    // result is rId5. Nothing is reserved, so a second call before the new item is added returns
    // the same id.
    for (int n = static_cast<int>(items.size()) + 1;; ++n) {
        std::string id = "rId" + std::to_string(n);
        if (!by_id(id)) return id;
    }
}

// Null means there is no such part; a part that is present but empty gives a pointer to an empty
// string.
const std::string* Package::data(std::string_view part) const {
    auto it = parts.find(std::string(part));
    return it == parts.end() ? nullptr : &it->second;
}

std::string Package::content_type(std::string_view part) const {
    // An override for the exact part name beats the default for its extension.
    auto it = override_types.find(std::string(part));
    if (it != override_types.end()) return it->second;
    auto dot = part.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(part.substr(dot + 1));
    // The extension is lowered before the lookup, so "PNG" finds "png" and the keys of
    // default_types must be lower case.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    auto d = default_types.find(ext);
    return d == default_types.end() ? std::string() : d->second;
}

std::string Package::rels_name(std::string_view part) {
    if (part.empty() || part == "/") return "/_rels/.rels";
    auto slash = part.rfind('/');
    // "/ppt/slides/slide1.xml" gives "/ppt/slides/_rels/slide1.xml.rels".
    return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

std::string Package::resolve(std::string_view source_part, std::string_view target) {
    std::string t(target);
    std::replace(t.begin(), t.end(), '\\', '/');
    std::string base;
    // A target with a leading slash is already absolute and ignores the source's folder.
    if (!t.empty() && t[0] == '/') {
        base.clear();
    } else {
        auto slash = source_part.rfind('/');
        base = slash == std::string_view::npos ? std::string() : std::string(source_part.substr(0, slash));
    }
    std::vector<std::string> segs;
    auto push_path = [&](const std::string& s) {
        size_t i = 0;
        while (i <= s.size()) {
            size_t j = s.find('/', i);
            if (j == std::string::npos) j = s.size();
            std::string seg = s.substr(i, j - i);
            if (seg == "..") {
                // Going up from the root is ignored. From "/ppt/slides/slide1.xml",
                // "../media/image1.png" drops slides and gives "/ppt/media/image1.png".
                if (!segs.empty()) segs.pop_back();
            } else if (!seg.empty() && seg != ".") {
                segs.push_back(seg);
            }
            i = j + 1;
        }
    };
    push_path(base);
    push_path(t);
    std::string out;
    for (const auto& s : segs) out += "/" + s;
    return out.empty() ? "/" : out;
}

std::string Package::relative(std::string_view source_part, std::string_view part) {
    auto split = [](std::string_view p) {
        std::vector<std::string> segs;
        size_t i = 0;
        while (i < p.size()) {
            size_t j = p.find('/', i);
            if (j == std::string_view::npos) j = p.size();
            if (j > i) segs.emplace_back(p.substr(i, j - i));
            i = j + 1;
        }
        return segs;
    };
    auto from = split(source_part);
    if (!from.empty()) from.pop_back();  // the source's folder
    auto to = split(part);
    size_t common = 0;
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
    std::string out;
    // One step up for each source folder that is not shared. The shared part stops short of the
    // target's last segment, so the file name is always written: from "/ppt/slides/slide1.xml" to
    // "/ppt/media/image1.png" gives "../media/image1.png".
    for (size_t i = common; i < from.size(); ++i) out += "../";
    for (size_t i = common; i < to.size(); ++i) out += (i > common ? "/" : "") + to[i];
    return out;
}

}  // namespace powerpoint::model
