/*
 * Turns DrawingML elements into model values, from single colours up to whole text bodies. The
 * readers nest: a text body reads its list style and paragraphs, these read run properties, and
 * those read colours and actions. Relationship ids are resolved through the Relationships passed
 * down from the caller, and no state is kept between calls. A null element gives a default value,
 * so callers can pass the result of a child lookup straight in. Optional fields stay unset when
 * the attribute is absent, which keeps "not written" apart from a written zero or false.
 */
#include "loader/drawing_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "loader/xml_doc.h"
#include "win/unicode.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

// A string that is not exactly six characters long reads as 0, which is black. "FF8000" gives
// 0xFF8000, red in the high byte.
std::uint32_t hex_rgb(const std::string& s) {
    if (s.size() != 6) return 0;
    return static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 16));
}

// Stands in when a sysClr carries no lastClr: white for the three names listed, black for the
// rest.
std::uint32_t sys_default(const std::string& name) {
    if (name == "window" || name == "highlightText" || name == "btnHighlight") return 0xFFFFFF;
    return 0x000000;
}

}  // namespace

// Takes the first child that is a known colour element and skips other children, so a parent such
// as a shadow or a glow can be passed directly. When there is no such child the Color comes back
// in its default state.
Color read_color(const xmlNode* parent) {
    Color c;
    if (!parent) return c;
    for (xmlNode* n : children(parent)) {
        std::string_view name = local_name(n);
        if (name == "srgbClr") {
            c.kind = Color::Kind::Rgb;
            c.rgb = hex_rgb(attr_or(n, "val", ""));
        } else if (name == "schemeClr") {
            c.kind = Color::Kind::Scheme;
            c.scheme = attr_or(n, "val", "tx1");
        } else if (name == "sysClr") {
            c.kind = Color::Kind::System;
            c.system = attr_or(n, "val", "");
            auto last = attr(n, "lastClr");
            c.rgb = last ? hex_rgb(*last) : sys_default(c.system);
        } else if (name == "prstClr") {
            c.kind = Color::Kind::Preset;
            c.system = attr_or(n, "val", "black");
        } else if (name == "scrgbClr") {
            c.kind = Color::Kind::Rgb;
            // The components are linear light in 1/100000 units and are converted with the sRGB
            // transfer curve. For 50000, v is 0.5, the power branch gives about 0.735, and 0.735 *
            // 255 rounds to 188. The clamp keeps components outside 0 to 100000 within one byte,
            // so the shifts below cannot overlap.
            auto comp = [&](const char* a) {
                double v = attr_int_or(n, a, 0) / 100000.0;
                v = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            c.rgb = (comp("r") << 16) | (comp("g") << 8) | comp("b");
        } else if (name == "hslClr") {
            c.kind = Color::Kind::Rgb;
            // HSL is not converted here. A mid grey serves as the base, and hue, sat and lum go in
            // as the first transforms, ahead of the element's own children, so their order in the
            // list matters.
            c.rgb = 0x808080;
            c.transforms.push_back({"hue", static_cast<int>(attr_int_or(n, "hue", 0))});
            c.transforms.push_back({"sat", static_cast<int>(attr_int_or(n, "sat", 0))});
            c.transforms.push_back({"lum", static_cast<int>(attr_int_or(n, "lum", 0))});
        } else {
            continue;
        }
        for (xmlNode* t : children(n)) {
            ColorTransform ct{std::string(local_name(t)), static_cast<int>(attr_int_or(t, "val", 0))};
            // Alpha is kept both in its own field and in the transform list. write_color skips the
            // list entry and writes the field, so a change to alpha must go to the field.
            if (ct.name == "alpha") c.alpha = ct.value;
            c.transforms.push_back(ct);
        }
        // Only unknown elements reach the continue above, so this stops at the first real colour.
        break;
    }
    return c;
}

// Reads the first fill element among the children of parent. found separates an explicit noFill
// (true) from no fill element at all (false), which the returned Fill alone cannot show. It may be
// null when the caller does not care.
Fill read_fill(const xmlNode* parent, const Relationships& rels, bool* found) {
    Fill f;
    if (found) *found = false;
    if (!parent) return f;
    for (xmlNode* n : children(parent)) {
        std::string_view name = local_name(n);
        if (name == "noFill") {
            f.kind = Fill::Kind::None;
        } else if (name == "solidFill") {
            f.kind = Fill::Kind::Solid;
            f.color = read_color(n);
        } else if (name == "gradFill") {
            f.kind = Fill::Kind::Gradient;
            for (xmlNode* gs : children(child(n, "gsLst"), "gs"))
                f.stops.push_back({static_cast<int>(attr_int_or(gs, "pos", 0)), read_color(gs)});
            if (xmlNode* lin = child(n, "lin")) f.gradient_angle = static_cast<int>(attr_int_or(lin, "ang", 0));
            if (xmlNode* p = child(n, "path")) {
                f.gradient_path = attr_or(p, "path", "circle");
                if (xmlNode* focus = child(p, "fillToRect")) {
                    f.focus_left = static_cast<int>(attr_int_or(focus, "l", 0));
                    f.focus_top = static_cast<int>(attr_int_or(focus, "t", 0));
                    f.focus_right = static_cast<int>(attr_int_or(focus, "r", 0));
                    f.focus_bottom = static_cast<int>(attr_int_or(focus, "b", 0));
                }
            }
            // The first stop doubles as the plain colour, so code that looks only at color still
            // gets something sensible for a gradient.
            if (!f.stops.empty()) f.color = f.stops.front().color;
        } else if (name == "pattFill") {
            f.kind = Fill::Kind::Pattern;
            f.pattern = attr_or(n, "prst", "pct5");
            f.color = read_color(child(n, "fgClr"));
            f.back_color = read_color(child(n, "bgClr"));
        } else if (name == "blipFill") {
            f.kind = Fill::Kind::Picture;
            if (xmlNode* blip = child(n, "blip")) {
                auto embed = attr_ns(blip, "embed");
                auto link = attr_ns(blip, "link");
                // An embedded picture wins over a linked one when the blip has both, and
                // picture_linked is set only when link is the sole reference. write_fill uses that
                // flag to choose the attribute name.
                f.picture_rel = embed ? *embed : link.value_or("");
                f.picture_linked = !embed && link;
                if (const Relationship* r = rels.by_id(f.picture_rel)) f.picture_target = r->target;
                for (xmlNode* ext : children(child(blip, "extLst"), "ext")) {
                    xmlNode* svg = child(ext, "svgBlip");
                    auto id = svg ? attr_ns(svg, "embed") : std::nullopt;
                    const Relationship* r = id ? rels.by_id(*id) : nullptr;
                    // Only an SVG stored inside the package is taken; an external target is
                    // ignored and the raster picture stays the only source.
                    if (r && !r->external) f.picture_svg_target = r->target;
                }
            }
        } else if (name == "grpFill") {
            f.kind = Fill::Kind::Group;
        } else {
            // Children that are not fills are passed over, which lets read_line hand in a whole ln
            // element with its dashes and line ends.
            continue;
        }
        if (found) *found = true;
        break;
    }
    return f;
}

// A null ln returns a Line with present false. Once the element exists, present is true even if it
// has no attributes, and a width of 0 means that none was written or that zero was.
Line read_line(const xmlNode* ln, const Relationships& rels) {
    Line l;
    if (!ln) return l;
    l.present = true;
    l.width = attr_int_or(ln, "w", 0);
    l.compound = attr_or(ln, "cmpd", "sng");
    l.cap = attr_or(ln, "cap", "");
    l.alignment = attr_or(ln, "algn", "");
    bool found = false;
    Fill f = read_fill(ln, rels, &found);
    // The fill is stored only if the ln names one. An unset fill is thus distinct from noFill, and
    // write_line then leaves the element out.
    if (found) l.fill = f;
    if (xmlNode* d = child(ln, "prstDash")) l.dash = attr_or(d, "val", "solid");
    // Checked after prstDash so that a custom dash takes precedence. The dash lengths themselves
    // are not kept, only the marker "custom".
    if (child(ln, "custDash")) l.dash = "custom";
    // A missing end element returns the default LineEnd. One that is present has its missing
    // attributes filled in, so <a:headEnd type="arrow"/> becomes arrow, med, med.
    auto end = [](const xmlNode* e) {
        LineEnd le;
        if (!e) return le;
        le.type = attr_or(e, "type", "none");
        le.width = attr_or(e, "w", "med");
        le.length = attr_or(e, "len", "med");
        return le;
    };
    l.head = end(child(ln, "headEnd"));
    l.tail = end(child(ln, "tailEnd"));
    return l;
}

// Reports through found whether an effectLst exists, even an empty one, which is how a shape
// states that it has no effects. An sp3d by itself sets three_d but leaves found false.
Effects read_effects(const xmlNode* sppr, bool* found) {
    Effects e;
    if (found) *found = false;
    if (!sppr) return e;
    if (xmlNode* lst = child(sppr, "effectLst")) {
        if (found) *found = true;
        // The model holds one shadow, so the first present of outerShdw, innerShdw and prstShdw is
        // used. The inner and preset flags record which kind it was; both stay false for an outer
        // shadow.
        xmlNode* sh = child(lst, "outerShdw");
        if (!sh) {
            sh = child(lst, "innerShdw");
            e.shadow.inner = sh != nullptr;
        }
        if (!sh) {
            sh = child(lst, "prstShdw");
            e.shadow.preset = sh != nullptr;
        }
        if (sh) {
            e.shadow.present = true;
            e.shadow.blur = attr_int_or(sh, "blurRad", 0);
            e.shadow.distance = attr_int_or(sh, "dist", 0);
            e.shadow.direction = static_cast<int>(attr_int_or(sh, "dir", 0));
            // Scales are in thousandths of a percent, so the fallback of 100000 is the shape's own
            // size.
            e.shadow.scale_x = static_cast<int>(attr_int_or(sh, "sx", 100000));
            e.shadow.scale_y = static_cast<int>(attr_int_or(sh, "sy", 100000));
            e.shadow.color = read_color(sh);
        }
        if (xmlNode* g = child(lst, "glow")) {
            e.glow = true;
            e.glow_radius = attr_int_or(g, "rad", 0);
            e.glow_color = read_color(g);
        }
        if (xmlNode* s = child(lst, "softEdge")) {
            e.soft_edge = true;
            e.soft_edge_radius = attr_int_or(s, "rad", 0);
        }
        e.reflection = child(lst, "reflection") != nullptr;
    }
    if (xmlNode* sp3d = child(sppr, "sp3d")) {
        // An sp3d with no bevel, depth or extrusion draws flat.
        e.three_d = child(sp3d, "bevelT") || child(sp3d, "bevelB") || attr_int_or(sp3d, "extrusionH", 0) > 0 ||
                    attr_int_or(sp3d, "z", 0) != 0;
    }
    return e;
}

// Maps a hyperlink element to an action type. The action string and relationship id are kept as
// read, so write_action can put them back without rebuilding them from the type. The relationship
// lookup is skipped for an empty id, and r stays null when the id is unknown.
Action read_action(const xmlNode* h, const Relationships& rels) {
    Action a;
    if (!h) return a;
    a.action = attr_or(h, "action", "");
    a.rel_id = attr_ns(h, "id").value_or("");
    a.tooltip = win::to_utf16(attr_or(h, "tooltip", ""));
    a.highlight_click = attr_bool_or(h, "highlightClick", false);
    if (xmlNode* snd = child(h, "snd")) {
        a.sound_rel = attr_ns(snd, "embed").value_or("");
        a.sound_name = win::to_utf16(attr_or(snd, "name", ""));
    }
    const Relationship* r = a.rel_id.empty() ? nullptr : rels.by_id(a.rel_id);
    const std::string& act = a.action;
    auto jump = [&](const std::string& what) { return act == "ppaction://hlinkshowjump?jump=" + what; };
    if (act.empty()) {
        if (r) {
            a.type = ActionType::Hyperlink;
            // An external target is used as written in the relationship, an internal one in its
            // resolved form.
            std::string target = r->external ? r->raw_target : r->target;
            auto hash = target.find('#');
            if (hash != std::string::npos) {
                // Splits at the first '#': "a.htm#top" gives address "a.htm" and sub_address
                // "top". The fragment has to be copied before resize cuts it off.
                a.sub_address = win::to_utf16(target.substr(hash + 1));
                target.resize(hash);
            }
            a.address = win::to_utf16(target);
        } else if (auto inv = attr(h, "invalidUrl")) {
            a.type = ActionType::Hyperlink;
            a.address = win::to_utf16(*inv);
        }
    } else if (jump("nextslide")) {
        a.type = ActionType::NextSlide;
    } else if (jump("previousslide")) {
        a.type = ActionType::PreviousSlide;
    } else if (jump("firstslide")) {
        a.type = ActionType::FirstSlide;
    } else if (jump("lastslide")) {
        a.type = ActionType::LastSlide;
    } else if (jump("lastslideviewed")) {
        a.type = ActionType::LastSlideViewed;
    } else if (jump("endshow")) {
        a.type = ActionType::EndShow;
    } else if (act == "ppaction://hlinksldjump") {
        a.type = ActionType::Hyperlink;
        if (r) a.target_part = r->target;
    } else if (act.rfind("ppaction://customshow", 0) == 0) {
        a.type = ActionType::NamedSlideShow;
    } else if (act.rfind("ppaction://macro", 0) == 0) {
        a.type = ActionType::RunMacro;
        auto q = act.find("name=");
        if (q != std::string::npos) a.macro = win::to_utf16(act.substr(q + 5));
    } else if (act.rfind("ppaction://program", 0) == 0) {
        a.type = ActionType::RunProgram;
        if (r) a.address = win::to_utf16(r->external ? r->raw_target : r->target);
    } else if (act.rfind("ppaction://ole", 0) == 0) {
        a.type = ActionType::OleVerb;
    } else if (act.rfind("ppaction://media", 0) == 0) {
        a.type = ActionType::Play;
    } else if (act.rfind("ppaction://hlinkfile", 0) == 0 || act.rfind("ppaction://hlinkpres", 0) == 0) {
        a.type = ActionType::Hyperlink;
        if (r) a.address = win::to_utf16(r->external ? r->raw_target : r->target);
    } else if (act == "ppaction://noaction") {
        a.type = ActionType::None;
    } else {
        // An action string not recognised above still counts as a hyperlink if it resolves to a
        // relationship; otherwise it does nothing.
        a.type = r ? ActionType::Hyperlink : ActionType::None;
    }
    return a;
}

// Sets only what the element states, leaving the rest unset for inheritance. The same reader
// serves rPr, endParaRPr and defRPr, which share their structure.
RunProps read_run_props(const xmlNode* rpr, const Relationships& rels) {
    RunProps p;
    if (!rpr) return p;
    if (auto v = attr_int(rpr, "sz")) p.size = static_cast<int>(*v);
    if (auto v = attr_bool(rpr, "b")) p.bold = *v;
    if (auto v = attr_bool(rpr, "i")) p.italic = *v;
    if (auto v = attr(rpr, "u")) p.underline = *v;
    if (auto v = attr(rpr, "strike")) p.strike = *v;
    if (auto v = attr_int(rpr, "baseline")) p.baseline = static_cast<int>(*v);
    if (auto v = attr(rpr, "cap")) p.caps = *v;
    if (auto v = attr_int(rpr, "spc")) p.spacing = static_cast<int>(*v);
    if (auto v = attr_int(rpr, "kern")) p.kern = static_cast<int>(*v);
    if (auto v = attr(rpr, "lang")) p.lang = *v;
    if (xmlNode* f = child(rpr, "latin")) p.latin_font = attr_or(f, "typeface", "");
    if (xmlNode* f = child(rpr, "ea")) p.east_asian_font = attr_or(f, "typeface", "");
    if (xmlNode* f = child(rpr, "cs")) p.complex_font = attr_or(f, "typeface", "");
    if (xmlNode* f = child(rpr, "sym")) p.symbol_font = attr_or(f, "typeface", "");
    // The three fills exclude one another. Text colour is a single value in the model, so a
    // gradient is reduced to its first stop.
    if (xmlNode* s = child(rpr, "solidFill"))
        p.color = read_color(s);
    else if (xmlNode* g = child(rpr, "gradFill"))
        p.color = read_color(child(child(g, "gsLst"), "gs"));
    else if (child(rpr, "noFill"))
        p.no_fill = true;
    if (xmlNode* h = child(rpr, "highlight")) p.highlight = read_color(h);
    // Only records that effects, an outline or an effect graph exist; their contents are not read
    // here.
    p.has_effects = child(rpr, "effectLst") || child(rpr, "ln") || child(rpr, "effectDag");
    p.click = read_action(child(rpr, "hlinkClick"), rels);
    p.hover = read_action(child(rpr, "hlinkMouseOver"), rels);
    return p;
}

namespace {

// Fills exactly one of percent and points. An element holding neither counts as absent, so it does
// not override an inherited spacing. A spcPct of 90000 is 90 percent, and a spcPts of 1200 is 12
// points.
std::optional<Spacing> read_spacing(const xmlNode* n) {
    if (!n) return std::nullopt;
    Spacing s;
    if (xmlNode* pct = child(n, "spcPct"))
        s.percent = static_cast<int>(attr_int_or(pct, "val", 100000));
    else if (xmlNode* pts = child(n, "spcPts"))
        s.points = static_cast<int>(attr_int_or(pts, "val", 0));
    else
        return std::nullopt;
    return s;
}

}  // namespace

ParagraphProps read_paragraph_props(const xmlNode* ppr, const Relationships& rels) {
    ParagraphProps p;
    if (!ppr) return p;
    if (auto v = attr_int(ppr, "lvl")) p.level = static_cast<int>(*v);
    if (auto v = attr(ppr, "algn")) p.align = *v;
    if (auto v = attr_int(ppr, "marL")) p.margin_left = *v;
    if (auto v = attr_int(ppr, "marR")) p.margin_right = *v;
    if (auto v = attr_int(ppr, "indent")) p.indent = *v;
    if (auto v = attr_int(ppr, "defTabSz")) p.default_tab = *v;
    if (auto v = attr_bool(ppr, "rtl")) p.rtl = *v;
    if (auto v = attr(ppr, "fontAlgn")) p.font_align = *v;
    if (auto v = attr_bool(ppr, "eaLnBrk")) p.east_asian_line_break = *v;
    p.line_spacing = read_spacing(child(ppr, "lnSpc"));
    p.space_before = read_spacing(child(ppr, "spcBef"));
    p.space_after = read_spacing(child(ppr, "spcAft"));
    Bullet& b = p.bullet;
    // A bullet is spread over several sibling elements for colour, size, font and kind, so the
    // loop collects them one by one instead of stopping at the first. If two elements set the same
    // field, the later one stands. With no kind element, kind keeps its default while colour, size
    // or font can still be set.
    for (xmlNode* n : children(ppr)) {
        std::string_view name = local_name(n);
        if (name == "buNone") {
            b.kind = Bullet::Kind::None;
        } else if (name == "buChar") {
            b.kind = Bullet::Kind::Char;
            b.character = win::to_utf16(attr_or(n, "char", "\xE2\x80\xA2"));
        } else if (name == "buAutoNum") {
            b.kind = Bullet::Kind::AutoNumber;
            b.autonumber_scheme = attr_or(n, "type", "arabicPeriod");
            b.start_at = static_cast<int>(attr_int_or(n, "startAt", 1));
        } else if (name == "buBlip") {
            b.kind = Bullet::Kind::Picture;
            if (xmlNode* blip = child(n, "blip")) b.picture_rel = attr_ns(blip, "embed").value_or("");
        } else if (name == "buFont") {
            b.font = attr_or(n, "typeface", "");
            // Naming a font is an explicit false here, which differs from the unset state where
            // the choice is inherited.
            b.font_follows_text = false;
        } else if (name == "buFontTx") {
            b.font_follows_text = true;
        } else if (name == "buClr") {
            b.color = read_color(n);
        } else if (name == "buSzPct") {
            b.size_percent = static_cast<int>(attr_int_or(n, "val", 100000));
        } else if (name == "buSzPts") {
            b.size_points = static_cast<int>(attr_int_or(n, "val", 1800));
        }
    }
    p.default_run = read_run_props(child(ppr, "defRPr"), rels);
    return p;
}

ListStyle read_list_style(const xmlNode* lst, const Relationships& rels) {
    ListStyle s;
    if (!lst) return s;
    if (xmlNode* d = child(lst, "defPPr")) s.default_paragraph = read_paragraph_props(d, rels);
    // Index 0 holds lvl1pPr and index 8 holds lvl9pPr. Levels without an element stay unset.
    for (int i = 0; i < 9; ++i) {
        std::string name = "lvl" + std::to_string(i + 1) + "pPr";
        if (xmlNode* l = child(lst, name)) {
            s.levels[i] = read_paragraph_props(l, rels);
            // The level a list-style entry describes is its position, whatever lvl it writes.
            s.levels[i]->level.reset();
        }
    }
    return s;
}

BodyProps read_body_props(const xmlNode* b) {
    BodyProps p;
    if (!b) return p;
    if (auto v = attr_int(b, "lIns")) p.inset_left = *v;
    if (auto v = attr_int(b, "tIns")) p.inset_top = *v;
    if (auto v = attr_int(b, "rIns")) p.inset_right = *v;
    if (auto v = attr_int(b, "bIns")) p.inset_bottom = *v;
    if (auto v = attr(b, "wrap")) p.wrap = *v;
    if (auto v = attr(b, "anchor")) p.anchor = *v;
    if (auto v = attr_bool(b, "anchorCtr")) p.anchor_center = *v;
    if (auto v = attr(b, "vert")) p.vert = *v;
    if (auto v = attr_int(b, "rot")) p.rotation = static_cast<int>(*v);
    if (auto v = attr_int(b, "numCol")) p.columns = static_cast<int>(*v);
    if (auto v = attr_int(b, "spcCol")) p.column_spacing = *v;
    if (auto v = attr_bool(b, "upright")) p.upright = *v;
    if (auto v = attr_bool(b, "rtlCol")) p.rtl_columns = *v;
    if (child(b, "noAutofit")) p.autofit = BodyProps::AutoFit::None;
    if (child(b, "spAutoFit")) p.autofit = BodyProps::AutoFit::Shape;
    // Checked last, so it prevails if several autofit elements are present. The fallbacks of
    // 100000 and 0 mean full font size and no line space reduction, and write_body_props omits
    // exactly those values.
    if (xmlNode* n = child(b, "normAutofit")) {
        p.autofit = BodyProps::AutoFit::Normal;
        p.font_scale = static_cast<int>(attr_int_or(n, "fontScale", 100000));
        p.line_space_reduction = static_cast<int>(attr_int_or(n, "lnSpcReduction", 0));
    }
    if (xmlNode* w = child(b, "prstTxWarp")) p.preset_warp = attr_or(w, "prst", "textNoShape");
    return p;
}

TextBody read_text_body(const xmlNode* tx, const Relationships& rels) {
    TextBody body;
    if (!tx) return body;
    body.body = read_body_props(child(tx, "bodyPr"));
    body.list_style = read_list_style(child(tx, "lstStyle"), rels);
    // Paragraphs and runs are stored in document order. pPr and endParaRPr are fetched by name, so
    // the run loop skips them along with anything else that is not r, br or fld.
    for (xmlNode* pn : children(tx, "p")) {
        Paragraph para;
        para.props = read_paragraph_props(child(pn, "pPr"), rels);
        for (xmlNode* rn : children(pn)) {
            std::string_view name = local_name(rn);
            TextRun run;
            if (name == "r") {
                run.kind = TextRun::Kind::Text;
                run.text = win::to_utf16(text_of(child(rn, "t")));
            } else if (name == "br") {
                run.kind = TextRun::Kind::Break;
                // A break is a run whose text is one vertical tab, so it takes up a character
                // position. write_paragraph goes by the run kind and writes br without this text.
                run.text = u"\v";
            } else if (name == "fld") {
                run.kind = TextRun::Kind::Field;
                run.field_type = attr_or(rn, "type", "");
                run.field_id = attr_or(rn, "id", "");
                run.text = win::to_utf16(text_of(child(rn, "t")));
            } else {
                continue;
            }
            run.props = read_run_props(child(rn, "rPr"), rels);
            para.runs.push_back(std::move(run));
        }
        para.end_props = read_run_props(child(pn, "endParaRPr"), rels);
        body.paragraphs.push_back(std::move(para));
    }
    return body;
}

}  // namespace powerpoint::loader
