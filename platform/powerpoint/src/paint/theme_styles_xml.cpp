/*
 * Reads the fill, line and effect lists of a theme's format scheme and caches them by part name.
 * find parses a part on first request through read, which builds each entry with fill_of and
 * color_in. Positions in the lists carry meaning, because shapes refer to them by index, so
 * entries that cannot be fully understood still take up their place.
 */
#include "theme_styles_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

bool named(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

const xmlNode* child(const xmlNode* n, const char* name) {
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (named(c, name)) return c;
    return nullptr;
}

std::string attr(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(const_cast<xmlNode*>(n), reinterpret_cast<const xmlChar*>(name));
    if (!v) return {};
    std::string s(reinterpret_cast<char*>(v));
    xmlFree(v);
    return s;
}

// The default stands in for a missing or empty attribute; text that is not a number gives 0.
long number(const xmlNode* n, const char* name, long dflt = 0) {
    std::string v = attr(n, name);
    return v.empty() ? dflt : std::strtol(v.c_str(), nullptr, 10);
}

// a:schemeClr / a:srgbClr / a:sysClr / a:prstClr with its transforms.
std::optional<Color> color_in(const xmlNode* parent) {
    for (const xmlNode* c = parent ? parent->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // A fresh Color for each candidate; the first recognised element ends the search.
        Color out;
        if (named(c, "schemeClr"))
            out.kind = Color::Kind::Scheme, out.scheme = attr(c, "val");
        else if (named(c, "srgbClr"))
            out.kind = Color::Kind::Rgb, out.rgb = std::strtoul(attr(c, "val").c_str(), nullptr, 16);
        else if (named(c, "sysClr"))
            out.kind = Color::Kind::System, out.rgb = std::strtoul(attr(c, "lastClr").c_str(), nullptr, 16);
        else
            continue;
        // Alpha goes to its own field, while the other transforms keep document order, since
        // applying tint and shade in another order gives another colour. Values stay in
        // thousandths of a percent: an alpha of 50000 is half opaque, and one without val is fully
        // opaque.
        for (const xmlNode* t = c->children; t; t = t->next) {
            if (t->type != XML_ELEMENT_NODE) continue;
            std::string name = reinterpret_cast<const char*>(t->name);
            if (name == "alpha")
                out.alpha = static_cast<int>(number(t, "val", 100000));
            else
                out.transforms.push_back({name, static_cast<int>(number(t, "val"))});
        }
        return out;
    }
    return std::nullopt;
}

// An element of a kind not handled here gives a default Fill rather than nothing, which lets read
// keep its slot in the list.
Fill fill_of(const xmlNode* n) {
    Fill f;
    if (named(n, "solidFill")) {
        f.kind = Fill::Kind::Solid;
        if (auto c = color_in(n)) f.color = *c;
    } else if (named(n, "gradFill")) {
        f.kind = Fill::Kind::Gradient;
        // A stop whose colour cannot be read is dropped; positions stay as written, 0 to 100000
        // along the gradient.
        for (const xmlNode* gs = child(child(n, "gsLst"), "gs"); gs; gs = gs->next)
            if (named(gs, "gs"))
                if (auto c = color_in(gs)) f.stops.push_back({static_cast<int>(number(gs, "pos")), *c});
        // Angles stay in 60000ths of a degree, so 5400000 is 90 degrees.
        if (const xmlNode* lin = child(n, "lin")) f.gradient_angle = static_cast<int>(number(lin, "ang"));
        if (const xmlNode* path = child(n, "path")) f.gradient_path = attr(path, "path");
    } else if (named(n, "noFill")) {
        f.kind = Fill::Kind::None;
    } else if (named(n, "pattFill")) {
        f.kind = Fill::Kind::Pattern;
        if (auto c = color_in(child(n, "fgClr"))) f.color = *c;
        if (auto c = color_in(child(n, "bgClr"))) f.back_color = *c;
    }
    return f;
}

// No value means that the XML did not parse or has no fmtScheme. A scheme with empty lists is
// still a value, so callers have to check an index against the list's size.
std::optional<ThemeStyles> read(const std::string& bytes) {
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) return std::nullopt;
    const xmlNode* fmt = child(child(xmlDocGetRootElement(doc), "themeElements"), "fmtScheme");
    std::optional<ThemeStyles> out;
    if (fmt) {
        ThemeStyles s;
        // Each child element adds one entry, whatever its kind, so idx 1 is fills[0] and idx 3 is
        // fills[2].
        for (const xmlNode* f = child(fmt, "fillStyleLst") ? child(fmt, "fillStyleLst")->children : nullptr; f;
             f = f->next)
            if (f->type == XML_ELEMENT_NODE) s.fills.push_back(fill_of(f));
        for (const xmlNode* l = child(child(fmt, "lnStyleLst"), "ln"); l; l = l->next) {
            if (!named(l, "ln")) continue;
            Line line;
            line.present = true;
            // The default of 9525 EMU is three quarters of a point.
            line.width = number(l, "w", 9525);
            line.cap = attr(l, "cap");
            for (const xmlNode* c = l->children; c; c = c->next)
                if (named(c, "solidFill") || named(c, "noFill") || named(c, "gradFill")) line.fill = fill_of(c);
            if (const xmlNode* d = child(l, "prstDash")) line.dash = attr(d, "val");
            s.lines.push_back(std::move(line));
        }
        for (const xmlNode* e = child(child(fmt, "effectStyleLst"), "effectStyle"); e; e = e->next) {
            if (!named(e, "effectStyle")) continue;
            // Pushed even without an outer shadow, with present left as Shadow has it. Skipping it
            // would shift the styles after it: if the first of three had none, idx 3 would fall
            // off the end.
            Shadow sh;
            if (const xmlNode* o = child(child(e, "effectLst"), "outerShdw")) {
                sh.present = true;
                sh.blur = number(o, "blurRad");
                sh.distance = number(o, "dist");
                sh.direction = static_cast<int>(number(o, "dir"));
                if (auto c = color_in(o)) sh.color = *c;
            }
            s.shadows.push_back(sh);
        }
        out = std::move(s);
    }
    // Reached with or without a scheme, so the tree is freed on each return after a successful
    // parse.
    xmlFreeDoc(doc);
    return out;
}

}  // namespace

// The part name alone is the key, so one source serves one deck. Map nodes do not move, and a
// returned pointer stays valid while the source lives, even as more themes are added.
const ThemeStyles* ThemeStyleSource::find(const Presentation& deck, const Theme* theme) {
    if (!theme || theme->part_name.empty()) return nullptr;
    auto it = themes_.find(theme->part_name);
    if (it == themes_.end()) {
        const std::string* bytes = deck.package.data(theme->part_name);
        // A missing or unreadable part is stored as an empty optional, so the failure is
        // remembered and not parsed again.
        it = themes_.emplace(theme->part_name, bytes ? read(*bytes) : std::nullopt).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace powerpoint::paint
