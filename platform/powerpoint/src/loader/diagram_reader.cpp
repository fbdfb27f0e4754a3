// Reading a diagram's cached drawing part (dsp:drawing) into shapes.
#include <map>

#include "loader/package_xml.h"
#include "loader/shape_reader.h"
#include "loader/xml_doc.h"
#include "powerpoint/model/diagram.h"
#include "powerpoint/model/load.h"

namespace powerpoint::model {

namespace {

using namespace powerpoint::loader;

// Searches depth first through n, its later siblings and their descendants, so from the root it
// covers the whole tree in document order. The first match wins; null means there is none.
const xmlNode* find_element(const xmlNode* n, std::string_view name) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (is(n, name)) return n;
        if (const xmlNode* f = find_element(n->children, name)) return f;
    }
    return nullptr;
}

// Every dsp:cNvPr in the part carries id 0, so a shape is known by the place
// of its cNvPr in document order (1-based), as the painter looks up its
// geometry.
void number_shapes(const xmlNode* n, std::map<const xmlNode*, std::uint32_t>& out, std::uint32_t& next) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // The cNvPr sits two levels below its shape (sp, nvSpPr, cNvPr), so the grandparent is the
        // key. The tree's own cNvPr counts too: when spTree has one, it takes 1 and the first
        // shape gets 2.
        if (is(n, "cNvPr") && n->parent && n->parent->parent) out[n->parent->parent] = ++next;
        number_shapes(n->children, out, next);
    }
}

// No txXfrm gives nullopt, which tells the caller to leave the text inside its shape. A missing
// off or ext keeps the default bounds.
std::optional<Transform> read_text_xfrm(const xmlNode* x) {
    if (!x) return std::nullopt;
    Transform t;
    if (xmlNode* off = child(x, "off")) t.bounds.x = attr_int_or(off, "x", 0), t.bounds.y = attr_int_or(off, "y", 0);
    if (xmlNode* ext = child(x, "ext"))
        t.bounds.cx = attr_int_or(ext, "cx", 0), t.bounds.cy = attr_int_or(ext, "cy", 0);
    t.rotation = static_cast<int>(attr_int_or(x, "rot", 0));
    return t;
}

// The text of a dsp:sp in its own box: no fill, no line, the font reference kept.
std::unique_ptr<Shape> text_shape(Shape& s, const Transform& box) {
    auto t = std::make_unique<Shape>();
    t->kind = ShapeKind::Shape;
    t->origin_part = s.origin_part;
    t->xfrm = box;
    t->preset_geometry = "rect";
    t->fill_written = true;
    t->line.present = true;
    t->line.fill = Fill{};
    t->style.font = s.style.font;
    t->text = std::move(s.text);
    // Taking the text away from the source shape keeps it from appearing twice, once in each box.
    s.text.reset();
    return t;
}

}  // namespace

// Tries three routes, from the most to the least specific: the relId in the data part, resolved
// through the sheet's relationships; the data part's own relationships; then the sheet's. A data
// part that fails to parse falls through to the next route. The result is empty when no route
// leads to a part in the package.
std::string diagram_drawing_part(const Package& package, const std::string& sheet_part, const std::string& data_part) {
    Relationships sheet_rels = read_relationships(package, sheet_part);
    if (const std::string* bytes = package.data(data_part)) {
        try {
            XmlDoc doc(*bytes, data_part);
            if (const xmlNode* ext = find_element(doc.root(), "dataModelExt"))
                if (const Relationship* r = sheet_rels.by_id(attr_or(ext, "relId", "")); r && package.has(r->target))
                    return r->target;
        } catch (const PackageError&) {
        }
        if (const Relationship* r = read_relationships(package, data_part).by_type("diagramDrawing"))
            if (package.has(r->target)) return r->target;
    }
    // With two or more drawings on the sheet nothing here tells which belongs to this diagram, so
    // only a single one is accepted.
    auto drawings = sheet_rels.all_of_type("diagramDrawing");
    if (drawings.size() == 1 && package.has(drawings.front()->target)) return drawings.front()->target;
    return {};
}

std::vector<std::unique_ptr<Shape>> read_diagram_drawing(const Package& package, const std::string& drawing_part) {
    std::vector<std::unique_ptr<Shape>> out;
    const std::string* bytes = package.data(drawing_part);
    if (!bytes) return out;
    try {
        XmlDoc doc(*bytes, drawing_part);
        const xmlNode* tree = child(doc.root(), "spTree");
        if (!tree) return out;
        std::map<const xmlNode*, std::uint32_t> numbers;
        std::uint32_t next = 0;
        number_shapes(doc.root(), numbers, next);
        Relationships rels = read_relationships(package, drawing_part);
        ShapeContext ctx;
        ctx.rels = &rels;
        ctx.package = &package;
        ctx.part = drawing_part;
        for (xmlNode* n : children(tree)) {
            auto s = read_shape_element(n, ctx);
            if (!s) continue;
            if (auto it = numbers.find(n); it != numbers.end()) s->origin_id = it->second;
            auto box = read_text_xfrm(child(n, "txXfrm"));
            // This has to run before s is moved into out, since text_shape takes the text from it.
            // The text box is then pushed right after its shape.
            std::unique_ptr<Shape> text = box && s->text ? text_shape(*s, *box) : nullptr;
            out.push_back(std::move(s));
            if (text) out.push_back(std::move(text));
        }
    } catch (const PackageError&) {
        // A failure partway drops the shapes already read, so the caller gets the whole drawing or
        // nothing.
        out.clear();
    }
    return out;
}

}  // namespace powerpoint::model
