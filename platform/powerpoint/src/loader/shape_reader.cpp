/*
 * Turns the elements of a shape tree into model shapes. read_shape branches by element name and
 * fills one Shape from its non-visual properties, its spPr, its style and its own content; groups
 * recurse through read_shape_tree, and an mc:AlternateContent recurses into one of its branches.
 * Relationship ids are resolved against ctx.rels on the way, so ctx.rels has to belong to the part
 * the XML came from. Each shape keeps origin_part and origin_id, the key by which its source
 * element can be found again. Missing elements and attributes fall back to defaults instead of
 * failing.
 */
#include "loader/shape_reader.h"

#include "loader/control_reader.h"
#include "loader/drawing_reader.h"
#include "loader/xml_doc.h"
#include "win/unicode.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

// No xfrm gives nullopt, which is not the same as a box of zeros: a placeholder without one takes
// its place from the layout. Offsets and extents are EMU, 914400 to the inch, and rot is in
// 60000ths of a degree, so 5400000 is a quarter turn.
std::optional<Transform> read_xfrm(const xmlNode* x) {
    if (!x) return std::nullopt;
    Transform t;
    if (xmlNode* off = child(x, "off")) t.bounds.x = attr_int_or(off, "x", 0), t.bounds.y = attr_int_or(off, "y", 0);
    if (xmlNode* ext = child(x, "ext"))
        t.bounds.cx = attr_int_or(ext, "cx", 0), t.bounds.cy = attr_int_or(ext, "cy", 0);
    // chOff and chExt give the coordinate space a group's children are placed in. With a chExt cx
    // of 200 and an ext cx of 100 the children show at half width.
    if (xmlNode* off = child(x, "chOff")) t.child_offset = {attr_int_or(off, "x", 0), attr_int_or(off, "y", 0)};
    if (xmlNode* ext = child(x, "chExt")) t.child_extent = {attr_int_or(ext, "cx", 0), attr_int_or(ext, "cy", 0)};
    t.rotation = static_cast<int>(attr_int_or(x, "rot", 0));
    t.flip_h = attr_bool_or(x, "flipH", false);
    t.flip_v = attr_bool_or(x, "flipV", false);
    return t;
}

// Fills identity, links, locks, placeholder, media and tags from an nv*Pr element. The holder
// names differ per shape kind, and lookups that do not apply simply find nothing, so one function
// serves all kinds.
void read_nv(Shape& s, const xmlNode* nv, const ShapeContext& ctx) {
    if (!nv) return;
    if (xmlNode* c = child(nv, "cNvPr")) {
        s.id = static_cast<std::uint32_t>(attr_int_or(c, "id", 0));
        s.name = win::to_utf16(attr_or(c, "name", ""));
        s.description = win::to_utf16(attr_or(c, "descr", ""));
        s.title = win::to_utf16(attr_or(c, "title", ""));
        s.hidden = attr_bool_or(c, "hidden", false);
        s.click = read_action(child(c, "hlinkClick"), *ctx.rels);
        s.hover = read_action(child(c, "hlinkHover"), *ctx.rels);
    }
    if (xmlNode* c = child(nv, "cNvSpPr")) s.is_text_box = attr_bool_or(c, "txBox", false);
    // Each kind keeps its locks in a different holder. Any child of the holder with noChangeAspect
    // set counts, whatever the locks element is called.
    for (const char* holder : {"cNvSpPr", "cNvPicPr", "cNvGraphicFramePr", "cNvCxnSpPr", "cNvGrpSpPr"})
        if (xmlNode* c = child(nv, holder))
            for (xmlNode* locks : children(c))
                if (attr_bool_or(locks, "noChangeAspect", false)) s.lock_aspect_ratio = true;
    if (xmlNode* c = child(nv, "cNvCxnSpPr")) {
        if (xmlNode* st = child(c, "stCxn")) s.start_shape = static_cast<std::uint32_t>(attr_int_or(st, "id", 0));
        if (xmlNode* en = child(c, "endCxn")) s.end_shape = static_cast<std::uint32_t>(attr_int_or(en, "id", 0));
    }
    xmlNode* nvpr = child(nv, "nvPr");
    if (!nvpr) return;
    if (xmlNode* ph = child(nvpr, "ph")) {
        Placeholder p;
        // type and idx are optional in p:ph and default to obj and 0. The _written flags record
        // whether they were spelled out: a ph with only idx 1 gives type obj with type_written
        // false, and the sheet writer then leaves type out again.
        auto type = attr(ph, "type");
        p.type_written = type.has_value();
        p.type = type.value_or("obj");
        auto idx = attr_int(ph, "idx");
        p.idx_written = idx.has_value();
        p.idx = static_cast<std::uint32_t>(idx.value_or(0));
        p.orient = attr_or(ph, "orient", "");
        p.size = attr_or(ph, "sz", "");
        p.has_custom_prompt = attr_bool_or(ph, "hasCustomPrompt", false);
        s.placeholder = p;
    }
    for (const char* kind : {"videoFile", "audioFile", "quickTimeFile", "audioCd"}) {
        xmlNode* m = child(nvpr, kind);
        if (!m) continue;
        s.is_media = true;
        std::string k = kind;
        s.media.kind = k == "videoFile"   ? Media::Kind::Video
                       : k == "audioFile" ? Media::Kind::Audio
                       : k == "audioCd"   ? Media::Kind::Cd
                                          : Media::Kind::QuickTime;
        s.media.link_rel = attr_ns(m, "link").value_or("");
        // An id that resolves to nothing leaves link_target and linked as they were, while
        // link_rel still keeps the id as read.
        if (const Relationship* r = ctx.rels->by_id(s.media.link_rel)) {
            s.media.link_target = r->target;
            s.media.linked = r->external;
        }
    }
    for (xmlNode* ext : children(child(nvpr, "extLst"), "ext"))
        if (xmlNode* m = child(ext, "media")) {
            // The p14:media extension names the embedded file and its trim beside the older
            // r:link, so one shape can carry both a link_target and an embed_target.
            s.media.has_p14 = true;
            s.media.embed_rel = attr_ns(m, "embed").value_or("");
            if (const Relationship* r = ctx.rels->by_id(s.media.embed_rel)) {
                s.media.embed_target = r->target;
                s.media.content_type = ctx.package->content_type(r->target);
            }
            if (xmlNode* trim = child(m, "trim")) {
                s.media.trim_start_ms = static_cast<int>(attr_int_or(trim, "st", 0));
                s.media.trim_end_ms = static_cast<int>(attr_int_or(trim, "end", 0));
            }
        }
    if (xmlNode* cd = child(nvpr, "custDataLst"))
        for (xmlNode* t : children(cd, "tags")) {
            const Relationship* r = ctx.rels->by_id(attr_ns(t, "id").value_or(""));
            // read_tags is optional. The sheet writer leaves it unset when it re-reads an element
            // for comparison, and the shape then has no tags.
            if (r && ctx.read_tags) {
                Tags tags = ctx.read_tags(r->target);
                for (auto& item : tags.items) s.tags.items.push_back(item);
                s.tags.part_name = r->target;
            }
        }
}

// The _written flags, set by read_fill and read_effects, tell a fill or effect that is present in
// the XML from one left to the style or the placeholder. The writer needs that difference to avoid
// pinning down inherited formatting.
void read_sppr(Shape& s, const xmlNode* sppr, const ShapeContext& ctx) {
    if (!sppr) return;
    s.xfrm = read_xfrm(child(sppr, "xfrm"));
    if (xmlNode* g = child(sppr, "prstGeom")) s.preset_geometry = attr_or(g, "prst", "rect");
    s.custom_geometry = child(sppr, "custGeom") != nullptr;
    s.fill = read_fill(sppr, *ctx.rels, &s.fill_written);
    if (xmlNode* ln = child(sppr, "ln")) s.line = read_line(ln, *ctx.rels);
    s.effects = read_effects(sppr, &s.effects_written);
}

void read_style(Shape& s, const xmlNode* style) {
    if (!style) return;
    // One reader for the four references. lnRef, fillRef and effectRef carry a number, while the
    // idx of fontRef is a word, mapped as none 0, minor 1 and major 2. An absent reference comes
    // back as a default StyleRef.
    auto ref = [](const xmlNode* n, bool font) {
        StyleRef r;
        if (!n) return r;
        r.present = true;
        if (font) {
            std::string idx = attr_or(n, "idx", "none");
            r.index = idx == "minor" ? 1 : idx == "major" ? 2 : 0;
        } else {
            r.index = static_cast<int>(attr_int_or(n, "idx", 0));
        }
        r.color = read_color(n);
        return r;
    };
    s.style.line = ref(child(style, "lnRef"), false);
    s.style.fill = ref(child(style, "fillRef"), false);
    s.style.effect = ref(child(style, "effectRef"), false);
    s.style.font = ref(child(style, "fontRef"), true);
}

void read_picture(Shape& s, const xmlNode* blip_fill, const ShapeContext& ctx) {
    if (!blip_fill) return;
    Picture& p = s.picture;
    if (xmlNode* blip = child(blip_fill, "blip")) {
        auto embed = attr_ns(blip, "embed");
        auto link = attr_ns(blip, "link");
        // r:embed wins over r:link. Here only a link sets linked, and below an external
        // relationship sets it too, so an embed id whose relationship is external still counts as
        // linked.
        p.rel_id = embed ? *embed : link.value_or("");
        p.linked = !embed && link.has_value();
        if (const Relationship* r = ctx.rels->by_id(p.rel_id)) {
            p.target = r->target;
            p.linked = p.linked || r->external;
            // Content types belong to package parts, so an external target has none to look up.
            if (!r->external) p.content_type = ctx.package->content_type(r->target);
        }
        if (xmlNode* lum = child(blip, "lum")) {
            p.brightness = static_cast<int>(attr_int_or(lum, "bright", 0));
            p.contrast = static_cast<int>(attr_int_or(lum, "contrast", 0));
        }
        p.grayscale = child(blip, "grayscl") != nullptr;
        p.bilevel = child(blip, "biLevel") != nullptr;
        // The raster image stays the main target. An svgBlip in the extension list adds the SVG
        // part beside it, and only when its relationship is internal.
        for (xmlNode* ext : children(child(blip, "extLst"), "ext")) {
            xmlNode* svg = child(ext, "svgBlip");
            auto id = svg ? attr_ns(svg, "embed") : std::nullopt;
            const Relationship* r = id ? ctx.rels->by_id(*id) : nullptr;
            if (r && !r->external) p.svg_target = r->target;
        }
    }
    if (xmlNode* src = child(blip_fill, "srcRect")) {
        // Crops are 1000ths of a percent of the image's side: an l of 25000 cuts off the left
        // quarter.
        p.crop_left = static_cast<int>(attr_int_or(src, "l", 0));
        p.crop_top = static_cast<int>(attr_int_or(src, "t", 0));
        p.crop_right = static_cast<int>(attr_int_or(src, "r", 0));
        p.crop_bottom = static_cast<int>(attr_int_or(src, "b", 0));
    }
}

void read_table(Table& t, const xmlNode* tbl, const ShapeContext& ctx) {
    if (xmlNode* pr = child(tbl, "tblPr")) {
        t.first_row = attr_bool_or(pr, "firstRow", false);
        t.first_col = attr_bool_or(pr, "firstCol", false);
        t.last_row = attr_bool_or(pr, "lastRow", false);
        t.last_col = attr_bool_or(pr, "lastCol", false);
        t.band_row = attr_bool_or(pr, "bandRow", false);
        t.band_col = attr_bool_or(pr, "bandCol", false);
        t.rtl = attr_bool_or(pr, "rtl", false);
        if (xmlNode* id = child(pr, "tableStyleId")) t.style_id = text_of(id);
        bool found = false;
        Fill f = read_fill(pr, *ctx.rels, &found);
        if (found) t.fill = f;
    }
    // columns is filled before the rows because its size is what short rows are padded to.
    for (xmlNode* gc : children(child(tbl, "tblGrid"), "gridCol")) t.columns.push_back(attr_int_or(gc, "w", 0));
    for (xmlNode* tr : children(tbl, "tr")) {
        TableRow row;
        row.height = attr_int_or(tr, "h", 0);
        for (xmlNode* tc : children(tr, "tc")) {
            TableCell cell;
            // A span below 1 is raised to 1, so gridSpan 0 reads as an ordinary cell.
            cell.grid_span = static_cast<int>(std::max<long long>(1, attr_int_or(tc, "gridSpan", 1)));
            cell.row_span = static_cast<int>(std::max<long long>(1, attr_int_or(tc, "rowSpan", 1)));
            cell.h_merge = attr_bool_or(tc, "hMerge", false);
            cell.v_merge = attr_bool_or(tc, "vMerge", false);
            cell.text = read_text_body(child(tc, "txBody"), *ctx.rels);
            if (xmlNode* pr = child(tc, "tcPr")) {
                // 91440 EMU is 0.1 inch and 45720 is 0.05 inch, the DrawingML defaults for cell
                // margins. They apply here when tcPr omits the attribute; a cell with no tcPr
                // keeps the initial values of TableCell.
                cell.margin_left = attr_int_or(pr, "marL", 91440);
                cell.margin_right = attr_int_or(pr, "marR", 91440);
                cell.margin_top = attr_int_or(pr, "marT", 45720);
                cell.margin_bottom = attr_int_or(pr, "marB", 45720);
                cell.anchor = attr_or(pr, "anchor", "t");
                if (auto v = attr(pr, "vert")) cell.vert = *v;
                // This order is the index into cell.borders: 0 left, 1 top, 2 right, 3 bottom,
                // then the diagonals. The sheet writer maps from these indexes, so both must
                // change together.
                const char* sides[] = {"lnL", "lnT", "lnR", "lnB", "lnTlToBr", "lnBlToTr"};
                for (int i = 0; i < 6; ++i)
                    if (xmlNode* ln = child(pr, sides[i])) cell.borders[i] = read_line(ln, *ctx.rels);
                bool found = false;
                Fill f = read_fill(pr, *ctx.rels, &found);
                if (found) cell.fill = f;
            }
            row.cells.push_back(std::move(cell));
        }
        // A short row is padded so every row has a cell per grid column.
        while (row.cells.size() < t.columns.size()) row.cells.emplace_back();
        t.rows.push_back(std::move(row));
    }
}

void read_ole(Shape& s, const xmlNode* ole, const ShapeContext& ctx) {
    OleObject& o = s.ole;
    o.prog_id = attr_or(ole, "progId", "");
    o.name = win::to_utf16(attr_or(ole, "name", ""));
    o.show_as_icon = attr_bool_or(ole, "showAsIcon", false);
    o.image_width = static_cast<int>(attr_int_or(ole, "imgW", 0));
    o.image_height = static_cast<int>(attr_int_or(ole, "imgH", 0));
    o.rel_id = attr_ns(ole, "id").value_or("");
    if (xmlNode* link = child(ole, "link")) {
        o.linked = true;
        o.update_automatic = attr_bool_or(link, "updateAutomatic", false);
    }
    if (const Relationship* r = ctx.rels->by_id(o.rel_id)) {
        // A linked file lies outside the package, so its target is kept as the relationship writes
        // it; an embedded object is given by its part name.
        o.target = r->external ? r->raw_target : r->target;
        o.linked = o.linked || r->external;
    }
    // The OLE object's fallback picture (p:pic inside p:oleObj) gives its preview.
    if (xmlNode* pic = child(ole, "pic")) read_picture(s, child(pic, "blipFill"), ctx);
}

// The element to read for an mc:AlternateContent: the first mc:Choice with
// content we know, else mc:Fallback.
const xmlNode* pick_alternate(const xmlNode* ac) {
    // A Choice is taken as soon as it has a child element; its Requires attribute is not
    // consulted. alternate_pick in the sheet writer makes the same choice and has to keep doing
    // so, or elements would be indexed under another id than the shape carries.
    for (xmlNode* c : children(ac, "Choice"))
        if (xmlNode* first = children(c).empty() ? nullptr : children(c).front()) return first;
    if (xmlNode* fb = child(ac, "Fallback"))
        if (!children(fb).empty()) return children(fb).front();
    return nullptr;
}

// Declared ahead because fallback_picture reads a whole shape, while read_shape in turn asks it
// for the fallback.
std::unique_ptr<Shape> read_shape(const xmlNode* n, const ShapeContext& ctx);

// Searches below n at any depth; n itself is not tested.
bool holds(const xmlNode* n, std::string_view name) {
    for (xmlNode* c : children(n))
        if (is(c, name) || holds(c, name)) return true;
    return false;
}

// The picture an mc:Fallback shows: a p:pic's, or a shape's picture fill.
Picture fallback_picture(const xmlNode* ac, const ShapeContext& ctx) {
    xmlNode* fb = child(ac, "Fallback");
    if (!fb || children(fb).empty()) return {};
    // Reading the fallback as a full shape covers both forms: a pic fills picture itself, and a
    // picture-filled sp gets picture.target from its fill.
    auto s = read_shape(children(fb).front(), ctx);
    return s ? s->picture : Picture{};
}

void read_graphic_frame(Shape& s, const xmlNode* n, const ShapeContext& ctx) {
    s.xfrm = read_xfrm(child(n, "xfrm"));
    xmlNode* data = path(n, {"graphic", "graphicData"});
    if (!data) return;
    s.payload.uri = attr_or(data, "uri", "");
    const std::string& uri = s.payload.uri;
    // What graphicData holds decides before the uri does: a table, an OLE object or a control is
    // recognised by its element, and only then is the uri searched.
    if (xmlNode* tbl = child(data, "tbl")) {
        s.graphic = GraphicKind::Table;
        read_table(s.table, tbl, ctx);
        return;
    }
    const xmlNode* ole = child(data, "oleObj");
    const xmlNode* fallback_ole = nullptr;
    if (!ole)
        if (xmlNode* ac = child(data, "AlternateContent")) {
            // Stops at the first Choice with an oleObj. The one in the Fallback is remembered too,
            // since it serves either as the object itself or, further down, just for its picture.
            for (xmlNode* c : children(ac, "Choice"))
                if ((ole = child(c, "oleObj"))) break;
            fallback_ole = child(child(ac, "Fallback"), "oleObj");
            if (!ole) ole = fallback_ole;
        }
    if (ole) {
        s.graphic = GraphicKind::Ole;
        read_ole(s, ole, ctx);
        // The newer form may leave the preview to the fallback's p:oleObj.
        if (s.picture.target.empty() && fallback_ole && fallback_ole != ole)
            if (xmlNode* pic = child(fallback_ole, "pic")) read_picture(s, child(pic, "blipFill"), ctx);
        return;
    }
    if (xmlNode* ctl = child(data, "control")) {
        read_control(s, ctl, ctx);
        return;
    }
    // A substring test, so a uri ending in /2006/chart matches whatever comes before it. A chart
    // names its part by r:id, a diagram by r:dm, the data model part.
    if (uri.find("/chart") != std::string::npos) {
        s.graphic = GraphicKind::Chart;
        if (xmlNode* c = child(data, "chart")) s.payload.rel_id = attr_ns(c, "id").value_or("");
    } else if (uri.find("/diagram") != std::string::npos) {
        s.graphic = GraphicKind::Diagram;
        if (xmlNode* d = child(data, "relIds")) s.payload.rel_id = attr_ns(d, "dm").value_or("");
    } else {
        s.graphic = GraphicKind::Other;
    }
    if (const Relationship* r = ctx.rels->by_id(s.payload.rel_id)) s.payload.target = r->target;
}

std::unique_ptr<Shape> read_shape(const xmlNode* n, const ShapeContext& ctx) {
    std::string_view name = local_name(n);
    if (name == "AlternateContent") {
        const xmlNode* pick = pick_alternate(n);
        auto s = pick ? read_shape(pick, ctx) : nullptr;
        // pick_alternate may have returned the Fallback's own element. There is then no second
        // picture to attach, so this applies to a Choice only.
        if (s && pick->parent && is(pick->parent, "Choice")) {
            s->fallback = fallback_picture(n, ctx);
            s->has_math = holds(pick, "oMath");
            // Ink and equations print as their fallback picture: the shape shows
            // as filled with it, as what prints is that picture.
            const bool drawn_by_fallback = s->kind == ShapeKind::ContentPart ||
                                           (s->kind == ShapeKind::Shape && s->has_math);
            // The fill is replaced in the model only. When the sheet writer re-reads the source
            // element it gets the same substituted fill, so an unedited shape shows no difference
            // and its XML keeps its own fill.
            if (drawn_by_fallback && !s->fallback.target.empty()) {
                s->fill = Fill{};
                s->fill.kind = Fill::Kind::Picture;
                s->fill.picture_rel = s->fallback.rel_id;
                s->fill.picture_target = s->fallback.target;
                s->fill.picture_linked = s->fallback.linked;
                s->fill_written = true;
                s->picture = s->fallback;
            }
        }
        return s;
    }
    auto s = std::make_unique<Shape>();
    s->origin_part = ctx.part;
    if (name == "sp") {
        s->kind = ShapeKind::Shape;
        read_nv(*s, child(n, "nvSpPr"), ctx);
        read_sppr(*s, child(n, "spPr"), ctx);
        read_style(*s, child(n, "style"));
        if (xmlNode* tx = child(n, "txBody")) s->text = read_text_body(tx, *ctx.rels);
        if (s->fill.kind == Fill::Kind::Picture) s->picture.target = s->fill.picture_target;
    } else if (name == "pic") {
        s->kind = ShapeKind::Picture;
        read_nv(*s, child(n, "nvPicPr"), ctx);
        read_sppr(*s, child(n, "spPr"), ctx);
        read_style(*s, child(n, "style"));
        read_picture(*s, child(n, "blipFill"), ctx);
    } else if (name == "graphicFrame") {
        s->kind = ShapeKind::GraphicFrame;
        read_nv(*s, child(n, "nvGraphicFramePr"), ctx);
        read_graphic_frame(*s, n, ctx);
    } else if (name == "grpSp") {
        s->kind = ShapeKind::Group;
        read_nv(*s, child(n, "nvGrpSpPr"), ctx);
        read_sppr(*s, child(n, "grpSpPr"), ctx);
        s->children = read_shape_tree(n, ctx);
        // parent is a plain pointer to the heap object, so it stays valid when the unique_ptr is
        // moved into a list.
        for (auto& c : s->children) c->parent = s.get();
    } else if (name == "cxnSp") {
        s->kind = ShapeKind::Connector;
        read_nv(*s, child(n, "nvCxnSpPr"), ctx);
        read_sppr(*s, child(n, "spPr"), ctx);
        read_style(*s, child(n, "style"));
    } else if (name == "contentPart") {
        s->kind = ShapeKind::ContentPart;
        s->payload.rel_id = attr_ns(n, "id").value_or("");
        if (const Relationship* r = ctx.rels->by_id(s->payload.rel_id)) s->payload.target = r->target;
        s->xfrm = read_xfrm(path(n, {"xfrm"}));
    } else {
        return nullptr;
    }
    // Kept apart from id, since an edit may renumber the shape while its source element still has
    // the old number.
    s->origin_id = s->id;
    return s;
}

}  // namespace

std::unique_ptr<Shape> read_shape_element(const xmlNode* element, const ShapeContext& ctx) {
    return read_shape(element, ctx);
}

// Output order is document order, which is also the stacking order from back to front. Children
// that are no shapes, such as nvGrpSpPr, grpSpPr and extLst, yield nullptr and are passed over, so
// a spTree and a grpSp can be walked alike.
std::vector<std::unique_ptr<Shape>> read_shape_tree(const xmlNode* tree, const ShapeContext& ctx) {
    std::vector<std::unique_ptr<Shape>> out;
    if (!tree) return out;
    for (xmlNode* n : children(tree)) {
        auto s = read_shape(n, ctx);
        if (s) out.push_back(std::move(s));
    }
    return out;
}

}  // namespace powerpoint::loader
