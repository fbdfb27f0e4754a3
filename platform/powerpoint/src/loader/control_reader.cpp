#include "loader/control_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "loader/package_xml.h"
#include "loader/xml_doc.h"
#include "powerpoint/model/load.h"
#include "win/unicode.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

// ax:classid and the other ax: attributes are namespaced; a hand-written
// part may leave the prefix out.
std::optional<std::string> ax_attr(const xmlNode* n, std::string_view local) {
    if (auto v = attr_ns(n, local)) return v;
    return attr(n, local);
}

void read_control_part(OleObject& o, const ShapeContext& ctx) {
    const std::string* bytes = ctx.package ? ctx.package->data(o.target) : nullptr;
    if (!bytes) return;
    try {
        XmlDoc x(*bytes, o.target);
        const xmlNode* ocx = x.root();
        if (!is(ocx, "ocx")) return;
        o.class_id = ax_attr(ocx, "classid").value_or("");
        // A persistStream control keeps its state in a binary part (r:id); the
        // property bag's ax:ocxPr pairs stand beside it. A persistStorage part is
        // a compound file no running control here reads; it is kept as it is.
        std::string persistence = ax_attr(ocx, "persistence").value_or("");
        auto id = attr_ns(ocx, "id");
        if ((persistence == "persistStream" || persistence == "persistStreamInit") && id && !id->empty()) {
            Relationships rels = read_relationships(*ctx.package, o.target);
            if (const Relationship* r = rels.by_id(*id); r && !r->external)
                if (const std::string* data = ctx.package->data(r->target)) o.persisted_data = *data;
        }
        for (xmlNode* pr : children(ocx, "ocxPr")) {
            auto name = ax_attr(pr, "name");
            auto value = ax_attr(pr, "value");
            // Font and picture properties are child elements, not values.
            if (!name || name->empty() || !value) continue;
            o.control_properties.push_back({win::to_utf16(*name), win::to_utf16(*value)});
        }
    } catch (const PackageError&) {
        o.class_id.clear();
        o.control_properties.clear();
        o.persisted_data.clear();
    }
}

// "_x0000_s1026" (the legacy drawing's shape name) or "1026".
std::uint32_t spid_number(const std::string& spid) {
    size_t s = spid.rfind('s');
    std::string digits = s == std::string::npos ? spid : spid.substr(s + 1);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
}

// One length of a VML style ("72pt", "1in", "96px", "2.5cm"); EMU.
std::optional<long long> vml_length(std::string_view text) {
    std::string t(text);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(v) || std::fabs(v) > 1e7) return std::nullopt;
    std::string unit(end);
    double emu_per = unit == "pt"                   ? 12700
                     : unit == "in"                 ? 914400
                     : unit == "cm"                 ? 360000
                     : unit == "mm"                 ? 36000
                     : unit == "emu"                ? 1
                     : unit == "px" || unit.empty() ? 9525
                                                    : 0;
    if (emu_per == 0) return std::nullopt;
    return static_cast<long long>(std::llround(v * emu_per));
}

// The place of a v:shape from its CSS-like style: left, top, width, height.
std::optional<Rect> vml_bounds(const std::string& style) {
    Rect r{};
    int found = 0;
    size_t i = 0;
    while (i < style.size()) {
        size_t semi = style.find(';', i);
        std::string decl = style.substr(i, semi == std::string::npos ? std::string::npos : semi - i);
        i = semi == std::string::npos ? style.size() : semi + 1;
        size_t colon = decl.find(':');
        if (colon == std::string::npos) continue;
        std::string key = decl.substr(0, colon), value = decl.substr(colon + 1);
        auto trim = [](std::string& s) {
            s.erase(0, s.find_first_not_of(" \t\r\n"));
            s.erase(s.find_last_not_of(" \t\r\n") + 1);
        };
        trim(key), trim(value);
        auto len = vml_length(value);
        if (!len) continue;
        if (key == "left" || key == "margin-left")
            r.x = *len, found |= 1;
        else if (key == "top" || key == "margin-top")
            r.y = *len, found |= 2;
        else if (key == "width")
            r.cx = *len, found |= 4;
        else if (key == "height")
            r.cy = *len, found |= 8;
    }
    if ((found & 12) != 12) return std::nullopt;
    return r;
}

const xmlNode* find_vml_shape(const xmlNode* n, std::uint32_t number) {
    for (xmlNode* c : children(n)) {
        std::string sid = attr_ns(c, "spid").value_or(attr_or(c, "id", ""));
        if (is(c, "shape") && spid_number(sid) == number) return c;
        if (const xmlNode* deeper = find_vml_shape(c, number)) return deeper;
    }
    return nullptr;
}

// The legacy (VML) drawing of the sheet holds the place of a control written
// with only its spid.
std::optional<Rect> legacy_bounds(const std::string& spid, const ShapeContext& ctx) {
    std::uint32_t number = spid_number(spid);
    if (!number || !ctx.rels || !ctx.package) return std::nullopt;
    for (const Relationship* r : ctx.rels->all_of_type("vmlDrawing")) {
        const std::string* bytes = ctx.package->data(r->target);
        if (!bytes) continue;
        try {
            XmlDoc x(*bytes, r->target);
            if (const xmlNode* shape = find_vml_shape(x.root(), number))
                if (auto b = vml_bounds(attr_or(shape, "style", ""))) return b;
        } catch (const PackageError&) {
            // Legacy drawings are often not well-formed XML; the control keeps no place then.
        }
    }
    return std::nullopt;
}

void collect_ids(const std::vector<std::unique_ptr<Shape>>& shapes, std::set<std::uint32_t>& ids) {
    for (const auto& s : shapes) {
        ids.insert(s->id);
        collect_ids(s->children, ids);
    }
}

}  // namespace

void read_control(Shape& s, const xmlNode* control, const ShapeContext& ctx) {
    s.kind = ShapeKind::GraphicFrame;
    s.graphic = GraphicKind::Ole;
    OleObject& o = s.ole;
    o.is_control = true;
    if (auto name = attr(control, "name")) o.name = win::to_utf16(*name);
    if (auto spid = attr(control, "spid")) o.spid = *spid;
    if (auto id = attr_ns(control, "id")) o.rel_id = *id;
    if (auto w = attr_int(control, "imgW")) o.image_width = static_cast<int>(*w);
    if (auto h = attr_int(control, "imgH")) o.image_height = static_cast<int>(*h);
    o.show_as_icon = attr_bool_or(control, "showAsIcon", o.show_as_icon);
    if (o.target.empty() && ctx.rels)
        if (const Relationship* r = ctx.rels->by_id(o.rel_id); r && !r->external) {
            o.target = r->target;
            read_control_part(o, ctx);
        }
    // The fallback picture stands for the control where it cannot run and
    // gives its place on the slide.
    if (const xmlNode* pic = child(control, "pic"))
        if (auto p = read_shape_element(pic, ctx)) {
            if (!s.id) s.id = p->id;
            if (s.name.empty()) s.name = p->name;
            if (s.description.empty()) s.description = p->description;
            if (!s.xfrm) s.xfrm = p->xfrm;
            s.picture = p->picture;
        }
}

void read_control_list(const xmlNode* controls, const ShapeContext& ctx, std::vector<std::unique_ptr<Shape>>& shapes) {
    std::set<std::uint32_t> ids;
    collect_ids(shapes, ids);
    for (xmlNode* n : children(controls)) {
        std::vector<const xmlNode*> forms;
        if (is(n, "control")) {
            forms.push_back(n);
        } else if (is(n, "AlternateContent")) {
            // Both branches describe the same control: the choice names the
            // legacy shape, the fallback carries the picture.
            for (xmlNode* branch : children(n))
                if (xmlNode* c = child(branch, "control")) forms.push_back(c);
        }
        if (forms.empty()) continue;
        auto s = std::make_unique<Shape>();
        s->origin_part = ctx.part;
        for (const xmlNode* c : forms) read_control(*s, c, ctx);
        s->ole.in_control_list = true;
        if (!s->ole.name.empty()) s->name = s->ole.name;
        if (!s->xfrm)
            if (auto b = legacy_bounds(s->ole.spid, ctx)) s->xfrm = Transform{}, s->xfrm->bounds = *b;
        if (!s->xfrm) {
            s->xfrm = Transform{};
            s->xfrm->bounds = {0, 0, s->ole.image_width, s->ole.image_height};
        }
        // The legacy shape's number is the control's shape id (animations target it).
        if (std::uint32_t n = spid_number(s->ole.spid)) s->id = n;
        if (!s->id || ids.count(s->id)) s->id = ids.empty() ? 2 : std::max<std::uint32_t>(*ids.rbegin() + 1, 2);
        ids.insert(s->id);
        s->origin_id = s->id;
        shapes.push_back(std::move(s));
    }
}

}  // namespace powerpoint::loader
