/*
 * Reads adjust values and custom paths out of a part's XML and keeps them per part. The first
 * find() for a part parses it and lets collect() walk the tree, which stores a record for each
 * shape that has such data, through read_guides() and read_custom(). Later calls are plain map
 * lookups. Strings are copied out of libxml, so the document is freed straight after the walk. The
 * returned pointer leads into parts_, from which nothing is erased, so it stays good as long as
 * the source lives.
 */
#include "shape_geometry_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

namespace powerpoint::paint {

namespace {

// Compares the local name and ignores the namespace prefix. A null node answers false, so callers
// need not test first.
bool named(const xmlNode* n, const char* name) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Looks at direct children and gives the first match. A null parent gives nullptr, which lets
// calls be chained over elements that may be missing.
const xmlNode* child(const xmlNode* n, const char* name) {
    for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
        if (named(c, name)) return c;
    return nullptr;
}

// xmlGetProp returns an allocated copy, freed here once it is in the string. A missing attribute
// and an empty one both read as "".
std::string attr(const xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(const_cast<xmlNode*>(n), reinterpret_cast<const xmlChar*>(name));
    if (!v) return {};
    std::string s(reinterpret_cast<char*>(v));
    xmlFree(v);
    return s;
}

// Guides of the form "val N" (ECMA-376 20.1.9.11); formulas with operators
// are not evaluated and read as 0.
void read_guides(const xmlNode* list, AdjustValues& out) {
    for (const xmlNode* gd = list ? list->children : nullptr; gd; gd = gd->next) {
        if (!named(gd, "gd")) continue;
        std::string fmla = attr(gd, "fmla");
        // For "val 16667" the number starts at offset 4, giving 16667. A later guide of the same
        // name replaces the earlier one. Other formulas leave no entry, and that is why
        // coordinate() ends up at 0 for them.
        if (fmla.rfind("val ", 0) == 0) out[attr(gd, "name")] = std::strtol(fmla.c_str() + 4, nullptr, 10);
    }
}

// Tries a plain number, then a guide, then the built-in names, and falls back to 0. Guides come
// before the names, so a guide called "w" hides the width. With w = 200, "hc" gives 100.
double coordinate(const std::string& v, const AdjustValues& guides, double w, double h) {
    if (v.empty()) return 0;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The whole text must be a number: "12a" stops early and is looked up as a guide name.
    if (end && *end == 0) return d;
    if (auto it = guides.find(v); it != guides.end()) return static_cast<double>(it->second);
    if (v == "w" || v == "r") return w;
    if (v == "h" || v == "b") return h;
    if (v == "wd2" || v == "hc") return w / 2;
    if (v == "hd2" || v == "vc") return h / 2;
    return 0;
}

std::vector<CustomPath> read_custom(const xmlNode* cust) {
    std::vector<CustomPath> out;
    AdjustValues guides;
    read_guides(child(cust, "avLst"), guides);
    // Read into the same map after avLst, so a gdLst guide wins over an adjust value of the same
    // name.
    read_guides(child(cust, "gdLst"), guides);
    for (const xmlNode* p = child(child(cust, "pathLst"), "path"); p; p = p->next) {
        if (!named(p, "path")) continue;
        CustomPath path;
        // A missing size reads as 0. The sizes are set before the commands because coordinate()
        // needs them.
        path.w = std::strtod(attr(p, "w").c_str(), nullptr);
        path.h = std::strtod(attr(p, "h").c_str(), nullptr);
        // Filling and stroking are on unless the attribute turns them off, so a missing one means
        // yes.
        path.fill = attr(p, "fill") != "none";
        path.stroke = attr(p, "stroke") != "0" && attr(p, "stroke") != "false";
        for (const xmlNode* c = p->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            CustomPath::Command cmd;
            // Appends x and y for each pt in document order, so a lnTo with one point has 2 values
            // and a cubicBezTo with three has 6. The count is not checked here.
            auto points = [&] {
                for (const xmlNode* pt = c->children; pt; pt = pt->next)
                    if (named(pt, "pt")) {
                        cmd.values.push_back(coordinate(attr(pt, "x"), guides, path.w, path.h));
                        cmd.values.push_back(coordinate(attr(pt, "y"), guides, path.w, path.h));
                    }
            };
            if (named(c, "moveTo"))
                cmd.op = CustomPath::Command::Op::Move, points();
            else if (named(c, "lnTo"))
                cmd.op = CustomPath::Command::Op::Line, points();
            else if (named(c, "cubicBezTo"))
                cmd.op = CustomPath::Command::Op::Cubic, points();
            else if (named(c, "quadBezTo"))
                cmd.op = CustomPath::Command::Op::Quad, points();
            else if (named(c, "close"))
                cmd.op = CustomPath::Command::Op::Close;
            else if (named(c, "arcTo")) {
                cmd.op = CustomPath::Command::Op::Arc;
                // The order of this list fixes the places of the four values. Angles stay in
                // 60000ths of a degree: a swAng of 5400000, a quarter turn, is stored as 5400000.
                for (const char* a : {"wR", "hR", "stAng", "swAng"})
                    cmd.values.push_back(coordinate(attr(c, a), guides, path.w, path.h));
            } else
                continue;
            path.commands.push_back(std::move(cmd));
        }
        out.push_back(std::move(path));
    }
    return out;
}

// A diagram's drawing part (dsp:drawing) writes id 0 on every shape: its
// shapes are known by the place of their cNvPr in document order instead.
void collect(const xmlNode* n, std::map<std::uint32_t, ShapeGeometryXml>& out, bool by_place, std::uint32_t& place) {
    // Visits a node before its children and those before its next sibling, which is document
    // order. The count in `place` is shared by the whole recursion.
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (named(n, "cNvPr") && n->parent && n->parent->parent) {
            // Counted before knowing whether the shape has any geometry; otherwise a plain shape
            // would shift the place of those after it.
            ++place;
            // The cNvPr sits inside a non-visual properties element, so the shape is its
            // grandparent.
            const xmlNode* shape = n->parent->parent;
            const xmlNode* sppr = child(shape, "spPr");
            ShapeGeometryXml g;
            if (const xmlNode* prst = child(sppr, "prstGeom")) read_guides(child(prst, "avLst"), g.adjust);
            if (const xmlNode* cust = child(sppr, "custGeom")) g.custom = read_custom(cust);
            // Shapes with nothing to say get no entry, and find() answers nullptr for them. A
            // repeated id keeps the last one.
            if (!g.adjust.empty() || !g.custom.empty())
                out[by_place ? place : static_cast<std::uint32_t>(std::strtoul(attr(n, "id").c_str(), nullptr, 10))] =
                    std::move(g);
        }
        collect(n->children, out, by_place, place);
    }
}

}  // namespace

const ShapeGeometryXml* ShapeGeometrySource::find(const model::Presentation& deck, const model::Shape& shape) {
    if (shape.origin_part.empty()) return nullptr;
    auto it = parts_.find(shape.origin_part);
    if (it == parts_.end()) {
        PartMap map;
        if (const std::string* bytes = deck.package.data(shape.origin_part)) {
            // NONET keeps the parser from fetching anything over the network.
            xmlDoc* doc = xmlReadMemory(bytes->data(), static_cast<int>(bytes->size()), nullptr, nullptr,
                                        XML_PARSE_NONET | XML_PARSE_NOBLANKS);
            if (doc) {
                const xmlNode* root = xmlDocGetRootElement(doc);
                std::uint32_t place = 0;
                // A root called "drawing" switches to keys by place, so there the shape's
                // origin_id has to hold that place.
                collect(root, map, named(root, "drawing"), place);
                xmlFreeDoc(doc);
            }
        }
        // Stored even when the part is missing or does not parse, so a bad part is tried once and
        // not at each paint.
        it = parts_.emplace(shape.origin_part, std::move(map)).first;
    }
    auto found = it->second.find(shape.origin_id);
    return found == it->second.end() ? nullptr : &found->second;
}

}  // namespace powerpoint::paint
