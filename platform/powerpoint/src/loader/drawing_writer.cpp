/*
 * Builds DrawingML elements from model values inside a libxml2 tree, mirroring the readers.
 * Callers first get the namespaces from ensure_names, then pass them to the write functions, which
 * append new elements under the given parent. Because children are appended, the order of calls is
 * the order in the document, and the schema fixes that order. Optional values that are unset are
 * left out so that inheritance still works after saving. Relationship ids are written as given;
 * the relationships themselves must be added by the caller.
 */
#include "loader/drawing_writer.h"

#include <cstdio>

#include "win/unicode.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Reuses a declaration already in scope, whatever its prefix, so an existing part does not gain a
// second prefix for the same namespace. The given prefix is used only for a new declaration.
xmlNs* find_or_declare(xmlNode* root, const char* href, const char* prefix) {
    if (xmlNs* ns = xmlSearchNsByHref(root->doc, root, X(href))) return ns;
    return xmlNewNs(root, X(href), X(prefix));
}

std::string num(long long v) { return std::to_string(v); }

// The mask limits the value to six digits, so with the terminator it fits the 8-byte buffer. 0xFF
// becomes "0000FF".
std::string hex6(std::uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", rgb & 0xFFFFFF);
    return buf;
}

// The set_opt helpers write nothing for an unset value, whereas a set zero, false or empty string
// is written. The difference matters because a missing attribute inherits and a written one
// overrides.
void set_opt(xmlNode* n, std::string_view name, const std::optional<std::string>& v) {
    if (v) set_attr(n, name, *v);
}

template <typename T>
void set_opt_num(xmlNode* n, std::string_view name, const std::optional<T>& v) {
    if (v) set_attr(n, name, num(static_cast<long long>(*v)));
}

void set_opt_bool(xmlNode* n, std::string_view name, const std::optional<bool>& v) {
    if (v) set_attr(n, name, *v ? "1" : "0");
}

void write_spacing(xmlNode* parent, const XmlNames& ns, std::string_view element, const std::optional<Spacing>& s) {
    // Returns before creating the element when neither unit is set, as an empty lnSpc or spcBef
    // would not be valid. If both are set, percent wins.
    if (!s || (!s->percent && !s->points)) return;
    xmlNode* n = add_child(parent, ns.a, element);
    if (s->percent)
        set_attr(add_child(n, ns.a, "spcPct"), "val", num(*s->percent));
    else
        set_attr(add_child(n, ns.a, "spcPts"), "val", num(*s->points));
}

}  // namespace

// Call this on the part's root before using the other writers. Declarations placed there are in
// scope for the elements below, so the returned pointers can be shared by all of them while the
// document lives.
XmlNames ensure_names(xmlNode* root) {
    return {find_or_declare(root, kNsDrawing, "a"), find_or_declare(root, kNsPresentation, "p"),
            find_or_declare(root, kNsRelationships, "r")};
}

// The name is copied because a string_view need not end in a null byte, which libxml2 relies on.
// The node goes after the existing children and belongs to the tree. With a null ns, xmlNewChild
// gives it the parent's namespace.
xmlNode* add_child(xmlNode* parent, xmlNs* ns, std::string_view name) {
    std::string n(name);
    return xmlNewChild(parent, ns, X(n.c_str()), nullptr);
}

// Replaces the attribute if it already exists. The value is passed as plain text, and the
// serializer escapes it on output.
void set_attr(xmlNode* n, std::string_view name, std::string_view value) {
    std::string k(name), v(value);
    xmlSetProp(n, X(k.c_str()), X(v.c_str()));
}

void set_rel_attr(xmlNode* n, const XmlNames& ns, std::string_view name, std::string_view value) {
    std::string k(name), v(value);
    xmlSetNsProp(n, ns.r, X(k.c_str()), X(v.c_str()));
}

// Serializes without added whitespace, since indentation could alter text content. Only
// declarations made on the node itself appear, so a fragment may use prefixes declared on an
// ancestor. The text is copied out before the buffer is freed.
std::string dump_node(const xmlNode* n) {
    if (!n) return {};
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, n->doc, const_cast<xmlNode*>(n), 0, 0);
    std::string out(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

// XML 1.0 cannot hold control characters below 0x20 other than tab, line feed and carriage return,
// even as character references, so they are dropped. For example, "a", vertical tab, "b" comes out
// as "ab".
std::string xml_text(std::u16string_view s) {
    std::u16string clean;
    clean.reserve(s.size());
    for (char16_t c : s)
        if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') clean.push_back(c);
    return win::to_utf8(clean);
}

// Adds one colour element under parent, or nothing for Kind::None. A colour read from scrgbClr or
// hslClr has kind Rgb and is therefore written as srgbClr, with its transforms as children.
void write_color(xmlNode* parent, const XmlNames& ns, const Color& c) {
    xmlNode* n = nullptr;
    switch (c.kind) {
        case Color::Kind::None:
            return;
        case Color::Kind::Rgb:
            n = add_child(parent, ns.a, "srgbClr");
            set_attr(n, "val", hex6(c.rgb));
            break;
        case Color::Kind::Scheme:
            n = add_child(parent, ns.a, "schemeClr");
            set_attr(n, "val", c.scheme.empty() ? "tx1" : c.scheme);
            break;
        case Color::Kind::System:
            n = add_child(parent, ns.a, "sysClr");
            set_attr(n, "val", c.system.empty() ? "windowText" : c.system);
            set_attr(n, "lastClr", hex6(c.rgb));
            break;
        case Color::Kind::Preset:
            n = add_child(parent, ns.a, "prstClr");
            set_attr(n, "val", c.system.empty() ? "black" : c.system);
            break;
    }
    // The alpha the object model sets lives in `alpha`; the reader also keeps it among the transforms.
    for (const auto& t : c.transforms)
        if (t.name != "alpha" && !t.name.empty()) set_attr(add_child(n, ns.a, t.name), "val", num(t.value));
    // 100000 is fully opaque, the same as having no alpha element, so only other values are
    // written. Alpha always comes after the other transforms, wherever it stood when read.
    if (c.alpha != 100000) set_attr(add_child(n, ns.a, "alpha"), "val", num(c.alpha));
}

// Adds exactly one fill element. Background has no element of its own at this level and is written
// as noFill, just like None.
void write_fill(xmlNode* parent, const XmlNames& ns, const Fill& f) {
    switch (f.kind) {
        case Fill::Kind::None:
        case Fill::Kind::Background:
            add_child(parent, ns.a, "noFill");
            return;
        case Fill::Kind::Solid:
            write_color(add_child(parent, ns.a, "solidFill"), ns, f.color);
            return;
        case Fill::Kind::Gradient: {
            xmlNode* g = add_child(parent, ns.a, "gradFill");
            xmlNode* lst = add_child(g, ns.a, "gsLst");
            for (const auto& s : f.stops) {
                xmlNode* gs = add_child(lst, ns.a, "gs");
                set_attr(gs, "pos", num(s.position));
                write_color(gs, ns, s.color);
            }
            // path and lin are alternatives in the schema. A non-empty gradient_path selects the
            // path form, and the angle is then not written.
            if (!f.gradient_path.empty()) {
                set_attr(add_child(g, ns.a, "path"), "path", f.gradient_path);
            } else {
                xmlNode* lin = add_child(g, ns.a, "lin");
                set_attr(lin, "ang", num(f.gradient_angle));
                set_attr(lin, "scaled", "0");
            }
            return;
        }
        case Fill::Kind::Pattern: {
            xmlNode* p = add_child(parent, ns.a, "pattFill");
            set_attr(p, "prst", f.pattern.empty() ? "pct5" : f.pattern);
            write_color(add_child(p, ns.a, "fgClr"), ns, f.color);
            write_color(add_child(p, ns.a, "bgClr"), ns, f.back_color);
            return;
        }
        case Fill::Kind::Picture: {
            xmlNode* b = add_child(parent, ns.a, "blipFill");
            xmlNode* blip = add_child(b, ns.a, "blip");
            // The id goes under link or embed according to the flag read_fill set. Without an id
            // the blip is written with no reference.
            if (!f.picture_rel.empty()) set_rel_attr(blip, ns, f.picture_linked ? "link" : "embed", f.picture_rel);
            add_child(add_child(b, ns.a, "stretch"), ns.a, "fillRect");
            return;
        }
        case Fill::Kind::Group:
            add_child(parent, ns.a, "grpFill");
            return;
    }
}

// Writes the ln element even if the line sets nothing, and returns it so the caller can add to it.
// Width 0 and the compound type "sng" are omitted because read_line yields the same values when
// they are absent. Fill, dash, head end and tail end follow the schema order.
xmlNode* write_line(xmlNode* parent, const XmlNames& ns, const Line& l) {
    xmlNode* ln = add_child(parent, ns.a, "ln");
    if (l.width > 0) set_attr(ln, "w", num(l.width));
    if (!l.cap.empty()) set_attr(ln, "cap", l.cap);
    if (!l.compound.empty() && l.compound != "sng") set_attr(ln, "cmpd", l.compound);
    if (!l.alignment.empty()) set_attr(ln, "algn", l.alignment);
    if (l.fill) write_fill(ln, ns, *l.fill);
    // A custom dash has no preset to name; it is written as solid rather than lost to a wrong preset.
    if (!l.dash.empty() && l.dash != "custom") set_attr(add_child(ln, ns.a, "prstDash"), "val", l.dash);
    auto end = [&](const char* name, const LineEnd& e) {
        // An empty type means that no end was given, so no element is written and an inherited one
        // stays in effect. "none" is not empty and is written.
        if (e.type.empty()) return;
        xmlNode* n = add_child(ln, ns.a, name);
        set_attr(n, "type", e.type);
        if (!e.width.empty()) set_attr(n, "w", e.width);
        if (!e.length.empty()) set_attr(n, "len", e.length);
    };
    end("headEnd", l.head);
    end("tailEnd", l.tail);
    return ln;
}

// ns is the namespace of the xfrm element itself, which depends on the parent. The drawing
// namespace must already be declared on parent or above it, which ensure_names takes care of.
xmlNode* write_xfrm(xmlNode* parent, xmlNs* ns, const Transform& t, bool group) {
    xmlNode* x = add_child(parent, ns, "xfrm");
    if (t.rotation) set_attr(x, "rot", num(t.rotation));
    if (t.flip_h) set_attr(x, "flipH", "1");
    if (t.flip_v) set_attr(x, "flipV", "1");
    // The children of p:xfrm are in the drawing namespace whatever the parent's is.
    xmlNs* a = xmlSearchNsByHref(parent->doc, parent, X(kNsDrawing));
    xmlNode* off = add_child(x, a, "off");
    set_attr(off, "x", num(t.bounds.x));
    set_attr(off, "y", num(t.bounds.y));
    xmlNode* ext = add_child(x, a, "ext");
    set_attr(ext, "cx", num(t.bounds.cx));
    set_attr(ext, "cy", num(t.bounds.cy));
    // Groups also carry the coordinate space of their children. The child offset and extent map
    // onto off and ext, so a mismatch would move or scale what the group contains.
    if (group) {
        xmlNode* co = add_child(x, a, "chOff");
        set_attr(co, "x", num(t.child_offset.x));
        set_attr(co, "y", num(t.child_offset.y));
        xmlNode* ce = add_child(x, a, "chExt");
        set_attr(ce, "cx", num(t.child_extent.cx));
        set_attr(ce, "cy", num(t.child_extent.cy));
    }
    return x;
}

void write_action(xmlNode* parent, const XmlNames& ns, const Action& a, std::string_view element) {
    // A set rel_id is enough to write the element, even if the action type says nothing is set.
    if (!a.is_set() && a.rel_id.empty()) return;
    xmlNode* h = add_child(parent, ns.a, element);
    // The id is written even when empty: actions such as a jump to the next slide have no
    // relationship, but the schema requires the attribute. read_action treats an empty id as no
    // relationship.
    set_rel_attr(h, ns, "id", a.rel_id);
    if (!a.action.empty()) set_attr(h, "action", a.action);
    if (!a.tooltip.empty()) set_attr(h, "tooltip", xml_text(a.tooltip));
    if (a.highlight_click) set_attr(h, "highlightClick", "1");
    if (!a.sound_rel.empty()) set_rel_attr(add_child(h, ns.a, "snd"), ns, "embed", a.sound_rel);
}

// Adds the element even when no property is set. Fill, highlight, fonts and links are written in
// the order the schema demands, so a new child element has to go in at its proper place.
void write_run_props(xmlNode* parent, const XmlNames& ns, const RunProps& p, std::string_view element) {
    xmlNode* r = add_child(parent, ns.a, element);
    set_opt(r, "lang", p.lang);
    set_opt_num(r, "sz", p.size);
    set_opt_bool(r, "b", p.bold);
    set_opt_bool(r, "i", p.italic);
    set_opt(r, "u", p.underline);
    set_opt(r, "strike", p.strike);
    set_opt_num(r, "kern", p.kern);
    set_opt(r, "cap", p.caps);
    set_opt_num(r, "spc", p.spacing);
    set_opt_num(r, "baseline", p.baseline);
    // An explicit no_fill takes precedence over a colour; only one fill element is allowed.
    if (p.no_fill && *p.no_fill)
        add_child(r, ns.a, "noFill");
    else if (p.color && p.color->is_set())
        write_color(add_child(r, ns.a, "solidFill"), ns, *p.color);
    if (p.highlight && p.highlight->is_set()) write_color(add_child(r, ns.a, "highlight"), ns, *p.highlight);
    auto font = [&](const char* name, const std::optional<std::string>& face) {
        if (face) set_attr(add_child(r, ns.a, name), "typeface", *face);
    };
    font("latin", p.latin_font);
    font("ea", p.east_asian_font);
    font("cs", p.complex_font);
    font("sym", p.symbol_font);
    write_action(r, ns, p.click, "hlinkClick");
    write_action(r, ns, p.hover, "hlinkMouseOver");
}

// The element name is a parameter because pPr, defPPr and the lvlNpPr entries share this content.
// Children go out in schema order: spacing, bullet colour, size, font, kind, then defRPr.
void write_paragraph_props(xmlNode* parent, const XmlNames& ns, const ParagraphProps& p, std::string_view element) {
    xmlNode* n = add_child(parent, ns.a, element);
    set_opt_num(n, "marL", p.margin_left);
    set_opt_num(n, "marR", p.margin_right);
    set_opt_num(n, "lvl", p.level);
    set_opt_num(n, "indent", p.indent);
    set_opt(n, "algn", p.align);
    set_opt_num(n, "defTabSz", p.default_tab);
    set_opt_bool(n, "rtl", p.rtl);
    set_opt_bool(n, "eaLnBrk", p.east_asian_line_break);
    set_opt(n, "fontAlgn", p.font_align);
    write_spacing(n, ns, "lnSpc", p.line_spacing);
    write_spacing(n, ns, "spcBef", p.space_before);
    write_spacing(n, ns, "spcAft", p.space_after);
    const Bullet& b = p.bullet;
    if (b.color && b.color->is_set()) write_color(add_child(n, ns.a, "buClr"), ns, *b.color);
    // Each of these pairs is a choice in the schema, so at most one is written. Percent is
    // preferred over points, and following the text font over a named font.
    if (b.size_percent)
        set_attr(add_child(n, ns.a, "buSzPct"), "val", num(*b.size_percent));
    else if (b.size_points)
        set_attr(add_child(n, ns.a, "buSzPts"), "val", num(*b.size_points));
    if (b.font_follows_text && *b.font_follows_text)
        add_child(n, ns.a, "buFontTx");
    else if (b.font)
        set_attr(add_child(n, ns.a, "buFont"), "typeface", *b.font);
    switch (b.kind) {
        // Inherit writes no kind element, which leaves the bullet to the list style. None writes
        // buNone, which turns an inherited bullet off.
        case Bullet::Kind::Inherit:
            break;
        case Bullet::Kind::None:
            add_child(n, ns.a, "buNone");
            break;
        case Bullet::Kind::Char:
            set_attr(add_child(n, ns.a, "buChar"), "char", xml_text(b.character));
            break;
        case Bullet::Kind::AutoNumber: {
            xmlNode* an = add_child(n, ns.a, "buAutoNum");
            set_attr(an, "type", b.autonumber_scheme.empty() ? "arabicPeriod" : b.autonumber_scheme);
            if (b.start_at != 1) set_attr(an, "startAt", num(b.start_at));
            break;
        }
        case Bullet::Kind::Picture: {
            xmlNode* blip = add_child(add_child(n, ns.a, "buBlip"), ns.a, "blip");
            if (!b.picture_rel.empty()) set_rel_attr(blip, ns, "embed", b.picture_rel);
            break;
        }
    }
    const RunProps& d = p.default_run;
    // write_run_props always creates its element, so this test avoids an empty defRPr. It has to
    // name every field that function writes: a field added there but not here would be lost when
    // it is the only one set.
    bool has_default = d.size || d.bold || d.italic || d.underline || d.strike || d.baseline || d.caps || d.spacing ||
                       d.kern || d.color || d.no_fill || d.highlight || d.lang || d.latin_font || d.east_asian_font ||
                       d.complex_font || d.symbol_font || d.click.is_set() || d.hover.is_set();
    if (has_default) write_run_props(n, ns, d, "defRPr");
}

void write_list_style(xmlNode* parent, const XmlNames& ns, const ListStyle& s) {
    xmlNode* l = add_child(parent, ns.a, "lstStyle");
    if (s.default_paragraph) write_paragraph_props(l, ns, *s.default_paragraph, "defPPr");
    // levels[0] becomes lvl1pPr and levels[8] lvl9pPr; unset levels are skipped. read_list_style
    // clears the level of these entries, so no lvl attribute is repeated inside them.
    for (int i = 0; i < 9; ++i)
        if (s.levels[i]) write_paragraph_props(l, ns, *s.levels[i], "lvl" + std::to_string(i + 1) + "pPr");
}

void write_body_props(xmlNode* parent, const XmlNames& ns, const BodyProps& b) {
    xmlNode* n = add_child(parent, ns.a, "bodyPr");
    set_opt_num(n, "rot", b.rotation);
    set_opt(n, "vert", b.vert);
    set_opt(n, "wrap", b.wrap);
    set_opt_num(n, "lIns", b.inset_left);
    set_opt_num(n, "tIns", b.inset_top);
    set_opt_num(n, "rIns", b.inset_right);
    set_opt_num(n, "bIns", b.inset_bottom);
    set_opt_num(n, "numCol", b.columns);
    set_opt_num(n, "spcCol", b.column_spacing);
    set_opt_bool(n, "rtlCol", b.rtl_columns);
    set_opt(n, "anchor", b.anchor);
    set_opt_bool(n, "anchorCtr", b.anchor_center);
    set_opt_bool(n, "upright", b.upright);
    // The text warp comes before the autofit element in the schema, so it stays ahead of the
    // switch.
    if (b.preset_warp) set_attr(add_child(n, ns.a, "prstTxWarp"), "prst", *b.preset_warp);
    switch (b.autofit) {
        case BodyProps::AutoFit::Inherit:
            break;
        case BodyProps::AutoFit::None:
            add_child(n, ns.a, "noAutofit");
            break;
        case BodyProps::AutoFit::Shape:
            add_child(n, ns.a, "spAutoFit");
            break;
        case BodyProps::AutoFit::Normal: {
            xmlNode* f = add_child(n, ns.a, "normAutofit");
            if (b.font_scale != 100000) set_attr(f, "fontScale", num(b.font_scale));
            if (b.line_space_reduction) set_attr(f, "lnSpcReduction", num(b.line_space_reduction));
            break;
        }
    }
}

xmlNode* write_paragraph(xmlNode* parent, const XmlNames& ns, const Paragraph& para) {
    xmlNode* p = add_child(parent, ns.a, "p");
    xmlNode* ppr = nullptr;
    {
        // An empty a:pPr says nothing; it is left out.
        xmlNode* probe = add_child(p, ns.a, "probe");
        write_paragraph_props(probe, ns, para.props, "pPr");
        ppr = probe->children;
        if (ppr && (ppr->properties || ppr->children)) {
            xmlUnlinkNode(ppr);
            xmlAddChild(p, ppr);
        }
        xmlUnlinkNode(probe);
        xmlFreeNode(probe);
    }
    for (const auto& run : para.runs) {
        switch (run.kind) {
            case TextRun::Kind::Text: {
                xmlNode* r = add_child(p, ns.a, "r");
                write_run_props(r, ns, run.props, "rPr");
                xmlNode* t = add_child(r, ns.a, "t");
                std::string text = xml_text(run.text);
                // xmlNodeAddContentLen takes raw text, so characters such as & and < need no
                // escaping here and are escaped on output. The length is in UTF-8 bytes, not
                // characters.
                xmlNodeAddContentLen(t, X(text.c_str()), static_cast<int>(text.size()));
                break;
            }
            case TextRun::Kind::Break:
                // The run's vertical tab is not written, because the br element itself stands for
                // it.
                write_run_props(add_child(p, ns.a, "br"), ns, run.props, "rPr");
                break;
            case TextRun::Kind::Field: {
                xmlNode* f = add_child(p, ns.a, "fld");
                // The schema requires an id on a field, so one is written even if the run has
                // none; type is optional and can be left out.
                set_attr(f, "id", run.field_id.empty() ? "{00000000-0000-0000-0000-000000000000}" : run.field_id);
                if (!run.field_type.empty()) set_attr(f, "type", run.field_type);
                write_run_props(f, ns, run.props, "rPr");
                xmlNode* t = add_child(f, ns.a, "t");
                std::string text = xml_text(run.text);
                xmlNodeAddContentLen(t, X(text.c_str()), static_cast<int>(text.size()));
                break;
            }
        }
    }
    // endParaRPr must be the last child of the paragraph, so it follows the runs. It is written
    // even when it has no properties.
    write_run_props(p, ns, para.end_props, "endParaRPr");
    return p;
}

// body_ns applies to txBody alone, whose namespace depends on the kind of part, while its contents
// are always in the drawing namespace. bodyPr, lstStyle and the paragraphs must keep this order.
xmlNode* write_text_body(xmlNode* parent, const XmlNames& ns, xmlNs* body_ns, const TextBody& body) {
    xmlNode* tx = add_child(parent, body_ns, "txBody");
    write_body_props(tx, ns, body.body);
    write_list_style(tx, ns, body.list_style);
    // A text body holds at least one paragraph (CT_TextBody).
    if (body.paragraphs.empty()) write_paragraph(tx, ns, Paragraph{});
    for (const auto& para : body.paragraphs) write_paragraph(tx, ns, para);
    return tx;
}

}  // namespace powerpoint::loader
