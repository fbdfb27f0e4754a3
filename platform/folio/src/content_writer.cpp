/*
 * Turns a tree of page elements back into content stream bytes, together with the resource
 * dictionary those bytes name. A Writer walks the elements in order and appends operators to one
 * string, while its Namer hands out resource names and collects the objects behind them. Drawn
 * elements stand in their own q ... Q, so state set for one does not reach the next; marked
 * content wraps its children and recurses. Edited forms owned by the target are written by a
 * nested Writer into their own stream, sharing the set that stops cycles. Bytes and dictionary
 * belong together and must be installed as a pair.
 */
#include "content_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace folio {
namespace {

// Writes a number in plain decimal form, since PDF syntax has no exponents, and leaves a space
// after it so the next operand or operator can follow directly. NaN and infinity become 0.
void put_num(std::string& out, double v) {
    if (!std::isfinite(v)) v = 0;
    char buf[48];
    double r = std::round(v);
    // Values within 1e-7 of a whole number lose their fraction, which hides the noise of matrix
    // arithmetic: 2.99999999 is written as 3.
    if (std::fabs(v - r) < 1e-7 && std::fabs(r) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", r);
    } else {
        std::snprintf(buf, sizeof buf, "%.6f", v);
        // Six decimals are trimmed from the right: 1.250000 becomes 1.25. The point goes too when
        // nothing is left behind it, so 0.0000004 ends as 0.
        char* end = buf + std::strlen(buf) - 1;
        while (*end == '0') *end-- = 0;
        if (*end == '.') *end = 0;
    }
    // A tiny negative value such as -0.0000004 is trimmed to -0, which is written as 0.
    out += std::strcmp(buf, "-0") == 0 ? "0" : buf;
    out += ' ';
}
// Writes only the six operands; the caller adds the operator, cm or Tm.
void put_matrix(std::string& out, const Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) put_num(out, v);
}

// Names objects in the resource categories. The resources written hold
// only what the content names (a replaced soft mask or alpha state must not
// linger where a reader takes it for the page's own); an object the base
// dictionary already names keeps that name.
class Namer {
public:
    Namer(QPDFObjectHandle base, QPDF& target) : base_(base), target_(target) {
        res_ = QPDFObjectHandle::newDictionary();
    }
    // Returns the name, slash included, under which the content can use obj, and enters obj in the
    // written resources on first use. The category carries its slash, the prefix does not. An
    // object seen before gets the name it was given then; otherwise the base's name is tried, and
    // last a numbered one is made.
    std::string name(const char* category, const char* prefix, QPDFObjectHandle obj) {
        QPDFObjectHandle cat = res_.getKey(category);
        if (!cat.isDictionary()) {
            cat = QPDFObjectHandle::newDictionary();
            // The dictionary is shared through its handle, so entries added to cat later show up
            // in res_ as well.
            res_.replaceKey(category, cat);
        }
        auto& index = known_[category];
        std::string id = identity(obj);
        auto it = index.find(id);
        if (it != index.end()) return it->second;
        std::string n = base_name(category, id);
        if (n.empty() || cat.hasKey(n)) {
            // A new name must be free in the base too, or a base object met later could not keep
            // its own. If the base has /F1 for another font, the first new font becomes /F2.
            int& counter = counters_[category];
            do n = "/" + std::string(prefix) + std::to_string(++counter);
            while (cat.hasKey(n) || base_category(category).hasKey(n));
        }
        cat.replaceKey(n, local(obj, 0));
        // The index holds the identity from before the copy into the target, because callers come
        // back with the source object, not the copy.
        index.emplace(id, n);
        return n;
    }
    // Keeps a base entry under its own name, for what names it from outside
    // the elements (the colour space of an inline image).
    void keep(const char* category, const std::string& n) {
        QPDFObjectHandle v = base_category(category).getKey(n);
        if (v.isNull()) return;
        QPDFObjectHandle cat = res_.getKey(category);
        if (!cat.isDictionary()) {
            cat = QPDFObjectHandle::newDictionary();
            res_.replaceKey(category, cat);
        }
        if (!cat.hasKey(n)) cat.replaceKey(n, local(v, 0));
        // emplace leaves an earlier name for the same object in place, so names already written
        // into the content stay the ones handed out.
        known_[category].emplace(identity(v), n);
    }
    // A form without resources of its own draws with those of the content
    // that draws it (ISO 32000 7.8.3): then every base resource stays.
    void keep_all() {
        if (!base_.isDictionary()) return;
        for (const auto& category : base_.getKeys()) {
            QPDFObjectHandle c = base_.getKey(category);
            if (!c.isDictionary()) {
                // A category that is no dictionary, such as a /ProcSet array, has no names to keep
                // one by one and is taken whole.
                if (!res_.hasKey(category)) res_.replaceKey(category, local(c, 0));
                continue;
            }
            for (const auto& key : c.getKeys()) keep(category.c_str(), key);
        }
    }
    // The object as the target document can hold it (ISO 32000 7.3.10: an
    // indirect reference names an object of its own file).
    QPDFObjectHandle local(QPDFObjectHandle h, int depth) {
        // References within the target stay as they are; those of another document are copied over
        // by qpdf, which returns a reference valid in the target.
        if (h.isIndirect()) return h.getOwningQPDF() == &target_ ? h : target_.copyForeignObject(h);
        // Limits the recursion through nested direct objects; what lies deeper than 32 levels is
        // returned unchanged.
        if (depth > 32) return h;
        if (h.isArray()) {
            // Direct arrays and dictionaries are rebuilt rather than passed on, since references
            // to another file may sit at some level inside them.
            std::vector<QPDFObjectHandle> items;
            for (QPDFObjectHandle x : h.aitems()) items.push_back(local(x, depth + 1));
            return QPDFObjectHandle::newArray(items);
        }
        if (h.isDictionary()) {
            QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
            for (const auto& key : h.getKeys()) d.replaceKey(key, local(h.getKey(key), depth + 1));
            return d;
        }
        return h;
    }
    QPDFObjectHandle resources() const { return res_; }

private:
    // The key that decides whether two handles mean the same resource: number and generation for
    // an indirect object, the written form for a direct one. Two direct dictionaries with equal
    // contents therefore share one name.
    static std::string identity(QPDFObjectHandle h) {
        if (h.isIndirect()) return std::to_string(h.getObjectID()) + " " + std::to_string(h.getGeneration()) + " R";
        return h.unparse();
    }
    // Gives an empty dictionary when the base or the category is missing, so callers can ask for
    // keys without a check. That dictionary is not attached to the base.
    QPDFObjectHandle base_category(const char* category) {
        QPDFObjectHandle c = base_.isDictionary() ? base_.getKey(category) : QPDFObjectHandle::newNull();
        return c.isDictionary() ? c : QPDFObjectHandle::newDictionary();
    }
    // Finds the base's name for an identity, or an empty string. The reverse index of a category
    // is built once, on first use. When one object has two names, emplace keeps the first in key
    // order, so /F1 wins over /F2.
    std::string base_name(const char* category, const std::string& id) {
        auto& index = base_index_[category];
        if (!indexed_[category]) {
            indexed_[category] = true;
            QPDFObjectHandle c = base_category(category);
            for (const auto& key : c.getKeys()) index.emplace(identity(c.getKey(key)), key);
        }
        auto it = index.find(id);
        return it == index.end() ? std::string() : it->second;
    }
    QPDFObjectHandle base_;
    QPDF& target_;
    QPDFObjectHandle res_;
    // Both map category to identity to name: known_ for names in the written resources,
    // base_index_ for those in the base.
    std::map<std::string, std::map<std::string, std::string>> known_, base_index_;
    std::map<std::string, bool> indexed_;
    // The last number tried for each category, so numbering goes on from there instead of starting
    // over.
    std::map<std::string, int> counters_;
};

// Writes one content stream. A nested form gets a Writer of its own, with separate output and
// names, because its names resolve in its own resources; the target and the set of forms in
// progress are shared.
class Writer {
public:
    Writer(QPDFObjectHandle base, QPDF& target, std::set<QPDFObjGen>& writing)
        : names_(base, target), target_(target), writing_(writing) {}
    void content(const PDEContentRec& c) {
        for (const auto& e : c.elems) element(*e);
    }
    // Moves the output out, so it is called once, after the last content().
    WrittenContent result() { return {std::move(out_), names_.resources()}; }

private:
    void element(const PDEElementRec& e);
    void clip(const PDEClipRec* c);
    void segments(const std::vector<PathSeg>& segs, const Matrix& to_user);
    void gstate(const GState& g, bool with_colors = true);
    void color(const ColorState& c, bool fill);
    void text(const PDETextRec& t);
    void marked_props(const std::string& tag, QPDFObjectHandle dict, bool is_inline, const char* point_op,
                      const char* seq_op);
    void form(const PDEFormRec& f);

    std::string out_;
    Namer names_;
    QPDF& target_;
    std::set<QPDFObjGen>& writing_;  // the forms whose content is being written, against cycles
};

// Writes path operators with the points taken through to_user, which leads from the space of the
// segments to the one in force where they are written. It neither paints nor ends the path; the
// caller must do that.
void Writer::segments(const std::vector<PathSeg>& segs, const Matrix& to_user) {
    double x, y;
    const bool axis = to_user.b == 0 && to_user.c == 0;
    for (const PathSeg& s : segs) {
        switch (s.op) {
            case kPDEMoveTo:
            case kPDELineTo:
                to_user.apply(s.p[0], s.p[1], x, y);
                put_num(out_, x);
                put_num(out_, y);
                out_ += s.op == kPDEMoveTo ? "m\n" : "l\n";
                break;
            case kPDECurveTo:
                for (int i = 0; i < 6; i += 2) {
                    to_user.apply(s.p[i], s.p[i + 1], x, y);
                    put_num(out_, x);
                    put_num(out_, y);
                }
                out_ += "c\n";
                break;
            case kPDERect:
                if (axis) {
                    to_user.apply(s.p[0], s.p[1], x, y);
                    put_num(out_, x);
                    put_num(out_, y);
                    // Width and height are lengths, so they take the scale but not the
                    // translation: under a = 2 and d = 3, a 10 by 20 rectangle is written as 20 by
                    // 60.
                    put_num(out_, s.p[2] * to_user.a);
                    put_num(out_, s.p[3] * to_user.d);
                    out_ += "re\n";
                } else {
                    // The re operator can only state sides parallel to the axes. Under rotation or
                    // skew the four corners are transformed one by one and joined as a closed
                    // path.
                    double pts[4][2] = {{s.p[0], s.p[1]},
                                        {s.p[0] + s.p[2], s.p[1]},
                                        {s.p[0] + s.p[2], s.p[1] + s.p[3]},
                                        {s.p[0], s.p[1] + s.p[3]}};
                    for (int i = 0; i < 4; ++i) {
                        to_user.apply(pts[i][0], pts[i][1], x, y);
                        put_num(out_, x);
                        put_num(out_, y);
                        out_ += i == 0 ? "m\n" : "l\n";
                    }
                    out_ += "h\n";
                }
                break;
            case kPDEClosePath:
                out_ += "h\n";
                break;
            default:
                break;
        }
    }
}

// Writes the clip paths with untransformed points, so it has to run before any cm of the element.
// Each W narrows the clip left by the one before, which makes the result the intersection of the
// paths.
void Writer::clip(const PDEClipRec* c) {
    if (!c) return;
    for (const auto& e : c->elems) {
        if (e->kind != kPDEPath) continue;  // text clips are not kept
        const auto& p = static_cast<const PDEPathRec&>(*e);
        segments(p.segs, Matrix{});
        // W only marks the path; it takes effect with the next painting operator, and n supplies
        // that without drawing.
        out_ += (p.paint & kPDEEoFill) ? "W* n\n" : "W n\n";
    }
}

void Writer::color(const ColorState& c, bool fill) {
    // The conditional yields a temporary string in either case, which the const reference keeps
    // alive to the end of the method.
    const std::string& fam = c.space ? c.space->family : std::string("DeviceGray");
    const char* simple = fam == "DeviceGray"   ? (fill ? "g" : "G")
                         : fam == "DeviceRGB"  ? (fill ? "rg" : "RG")
                         : fam == "DeviceCMYK" ? (fill ? "k" : "K")
                                               : nullptr;
    size_t want = fam == "DeviceGray" ? 1 : fam == "DeviceRGB" ? 3 : 4;
    // The short operators fix both the space and the number of operands, so a colour with another
    // component count takes the cs and scn route below.
    if (simple && c.comps.size() == want) {
        if (fam == "DeviceGray" && c.comps[0] == 0) return;  // the initial colour
        for (double v : c.comps) put_num(out_, v);
        out_ += simple;
        out_ += '\n';
        return;
    }
    // A pattern colour names its pattern (ISO 32000 8.7.3.1); without one
    // there is nothing valid to write and the colour before it stays.
    if (fam == "Pattern" && !c.pattern) return;
    // Device spaces and a bare Pattern are named directly in the content and need no resource
    // entry. Others, including a Pattern array with an underlying space, go through /ColorSpace.
    if (fam == "DeviceGray" || fam == "DeviceRGB" || fam == "DeviceCMYK" || (fam == "Pattern" && c.space->obj.isName()))
        out_ += "/" + fam;
    else if (c.space)
        out_ += names_.name("/ColorSpace", "CS", c.space->obj);
    out_ += fill ? " cs " : " CS ";
    for (double v : c.comps) put_num(out_, v);
    // The pattern name comes after the components, as scn expects for an uncoloured pattern, whose
    // tint is given by those numbers.
    if (c.pattern) out_ += names_.name("/Pattern", "P", c.pattern->obj) + " ";
    out_ += fill ? "scn\n" : "SCN\n";
}

// Writes the state values that differ from the starting ones, such as width 1 or miter limit 10,
// relying on the q just before. Text passes with_colors as false because its runs carry their own
// colours.
void Writer::gstate(const GState& g, bool with_colors) {
    if (g.ext && g.ext->dict.isDictionary()) {
        // A soft mask is taken in the space current when the state is set:
        // set it under the transform it was read under, then go back.
        const bool masked = g.ext->dict.getKey("/SMask").isDictionary();
        const bool moved = masked && !g.ext_ctm.identity() && g.ext_ctm.invertible();
        if (moved) {
            put_matrix(out_, g.ext_ctm);
            out_ += "cm\n";
        }
        // gs stands before the single operators, so that those written below take precedence over
        // entries of the dictionary.
        out_ += names_.name("/ExtGState", "GS", g.ext->dict) + " gs\n";
        if (moved) {
            // The second cm cancels the first: with a scale of 2, the gs stands between 2 0 0 2 0
            // 0 cm and 0.5 0 0 0.5 0 0 cm. Clip, path and later matrices are thus unaffected.
            put_matrix(out_, g.ext_ctm.inverse());
            out_ += "cm\n";
        }
    }
    if (g.line_width != 1) {
        put_num(out_, g.line_width);
        out_ += "w\n";
    }
    if (g.line_cap) out_ += std::to_string(g.line_cap) + " J\n";
    if (g.line_join) out_ += std::to_string(g.line_join) + " j\n";
    if (g.miter_limit != 10) {
        put_num(out_, g.miter_limit);
        out_ += "M\n";
    }
    if (!g.dashes.empty()) {
        out_ += "[";
        for (double d : g.dashes) put_num(out_, d);
        out_ += "] ";
        put_num(out_, g.dash_phase);
        out_ += "d\n";
    }
    if (!g.intent.empty()) out_ += "/" + g.intent + " ri\n";
    if (g.flatness != 0) {
        put_num(out_, g.flatness);
        out_ += "i\n";
    }
    if (!with_colors) return;
    color(g.fill, true);
    color(g.stroke, false);
}

// Writes the runs in one BT ... ET. The stroke matrix of the first run becomes the cm for the
// whole element, and its inverse is worked into each text matrix, so glyphs stay where tm puts
// them while line widths get the right scale.
void Writer::text(const PDETextRec& t) {
    // The transform line widths are measured in comes first; cm may not
    // stand inside BT ... ET.
    Matrix stroke = t.runs.empty() ? Matrix{} : t.runs.front().stroke;
    // A matrix without an inverse is replaced by the identity here, before both the cm and to_user
    // are derived from it, so the two still cancel.
    if (!stroke.invertible()) stroke = Matrix{};
    Matrix to_user = stroke.inverse();
    if (!stroke.identity()) {
        put_matrix(out_, stroke);
        out_ += "cm\n";
    }
    out_ += "BT\n";
    // The last run actually written; skipped runs do not count, since they leave no operators
    // behind.
    const TextRun* prev = nullptr;
    for (const TextRun& r : t.runs) {
        // A run whose font was missing from the resources shows nothing
        // (ISO 32000 9.3.2 has no text without a font): it is not written.
        if (!r.font || !r.font->dict.isDictionary()) continue;
        color(r.gs.fill, true);
        color(r.gs.stroke, false);
        if (r.gs.line_width != 1 && (r.render == 1 || r.render == 2 || r.render == 5 || r.render == 6)) {
            put_num(out_, r.gs.line_width);
            out_ += "w\n";
        }
        if (r.gs.ext && r.gs.ext->dict.isDictionary() && (!prev || prev->gs.ext.get() != r.gs.ext.get()))
            out_ += names_.name("/ExtGState", "GS", r.gs.ext->dict) + " gs\n";
        bool same_font = prev && prev->font.get() == r.font.get() && prev->size == r.size;
        if (!same_font) {
            out_ += names_.name("/Font", "F", r.font->dict) + " ";
            put_num(out_, r.size);
            out_ += "Tf\n";
        }
        // Writes a text parameter only when it changes. The first run is compared with the PDF
        // starting value, later ones with the run before: char spacings of 0, 2, 2, 0 give
        // nothing, 2 Tc, nothing, 0 Tc.
        auto set = [&](double v, double prev_v, double initial, const char* op) {
            if (prev ? v == prev_v : v == initial) return;
            put_num(out_, v);
            out_ += op;
            out_ += '\n';
        };
        set(r.char_spacing, prev ? prev->char_spacing : 0, 0, "Tc");
        set(r.word_spacing, prev ? prev->word_spacing : 0, 0, "Tw");
        set(r.hscale, prev ? prev->hscale : 100, 100, "Tz");
        set(r.rise, prev ? prev->rise : 0, 0, "Ts");
        set(r.render, prev ? prev->render : 0, 0, "Tr");
        // Written for every run, because Tj moves the text position and the runs hold absolute
        // matrices. With a stroke scale of 2, a tm of scale 24 at (100, 200) is written as scale
        // 12 at (50, 100), and the cm doubles it back.
        put_matrix(out_, r.tm.then(to_user));
        out_ += "Tm\n";
        // unparse() escapes or hex-encodes the bytes, so parentheses, backslashes and binary codes
        // come through intact.
        out_ += QPDFObjectHandle::newString(r.bytes).unparse();
        out_ += " Tj\n";
        prev = &r;
    }
    out_ += "ET\n";
}

// Writes the tag and the operator of marked content. Without properties it uses point_op (BMC or
// MP), which takes the tag alone; with them seq_op (BDC or DP), which takes a second operand.
void Writer::marked_props(const std::string& tag, QPDFObjectHandle dict, bool is_inline, const char* point_op,
                          const char* seq_op) {
    out_ += "/" + tag + " ";
    if (!dict.isInitialized() || dict.isNull()) {
        out_ += point_op;
        out_ += '\n';
        return;
    }
    // A content stream cannot hold an indirect reference, so an indirect dictionary goes through
    // /Properties even when it is flagged as inline.
    if (is_inline && !dict.isIndirect())
        out_ += names_.local(dict, 0).unparse();
    else
        out_ += names_.name("/Properties", "MC", dict);
    out_ += ' ';
    out_ += seq_op;
    out_ += '\n';
}

void Writer::element(const PDEElementRec& e) {
    switch (e.kind) {
        case kPDEContainer: {
            const auto& c = static_cast<const PDEContainerRec&>(e);
            // No q ... Q here: the children bring their own. EMC is written even when the
            // container has no content, to keep the pairs balanced.
            marked_props(c.tag, c.dict, c.is_inline, "BMC", "BDC");
            if (c.content) content(*c.content);
            out_ += "EMC\n";
            return;
        }
        case kPDEPlace: {
            const auto& p = static_cast<const PDEPlaceRec&>(e);
            marked_props(p.tag, p.dict, p.is_inline, "MP", "DP");
            return;
        }
        default:
            break;
    }
    out_ += "q\n";
    clip(e.clip.get());
    switch (e.kind) {
        case kPDEText:
            gstate(e.gs, false);
            text(static_cast<const PDETextRec&>(e));
            break;
        case kPDEPath: {
            const auto& p = static_cast<const PDEPathRec&>(e);
            gstate(e.gs);
            // The segments are already in the space outside ctm, so a fill needs no cm. A stroke
            // does, as its pen is shaped by the matrix: with a scale of 2, the point (100, 50) is
            // written as 50 25 after the cm, and a width of 1 draws 2 wide.
            Matrix ctm = e.ctm.invertible() ? e.ctm : Matrix{};
            if (!ctm.identity() && (p.paint & kPDEStroke)) {
                put_matrix(out_, ctm);
                out_ += "cm\n";
                segments(p.segs, ctm.inverse());
            } else {
                segments(p.segs, Matrix{});
            }
            const int32_t f = p.paint;
            // A path with neither stroke nor fill still gets n, since the path has to be ended
            // before Q.
            const char* op = (f & kPDEStroke) && (f & kPDEFill) ? ((f & kPDEEoFill) ? "B*" : "B")
                             : (f & kPDEStroke)                 ? "S"
                             : (f & kPDEFill)                   ? ((f & kPDEEoFill) ? "f*" : "f")
                                                                : "n";
            out_ += op;
            out_ += '\n';
            break;
        }
        case kPDEImage: {
            const auto& im = static_cast<const PDEImageRec&>(e);
            gstate(e.gs);
            put_matrix(out_, e.ctm);
            out_ += "cm\n";
            if (im.stream.isStream()) {
                out_ += names_.name("/XObject", "Im", im.stream) + " Do\n";
            } else {
                QPDFObjectHandle cs = im.inline_dict.getKey("/CS");
                // Inline images may use the short key or the full one; the short one is looked at
                // first.
                if (cs.isNull()) cs = im.inline_dict.getKey("/ColorSpace");
                // The inline dictionary is written unchanged, so a colour space it names must stay
                // reachable under that very name. Names absent from the base, such as device
                // spaces, add nothing.
                if (cs.isName()) names_.keep("/ColorSpace", cs.getName());
                out_ += "BI\n";
                for (const auto& key : im.inline_dict.getKeys()) {
                    out_ += key + " " + im.inline_dict.getKey(key).unparse() + "\n";
                }
                out_ += "ID ";
                out_ += im.inline_data;
                char last = im.inline_data.empty() ? 0 : im.inline_data.back();
                // EI must be set off from the data by white space. A newline is added unless the
                // data already ends in one of these characters; empty data gets one too.
                if (last != '\n' && last != '\r' && last != ' ') out_ += '\n';
                out_ += "EI\n";
            }
            break;
        }
        case kPDEForm: {
            const auto& fm = static_cast<const PDEFormRec&>(e);
            gstate(e.gs);
            put_matrix(out_, e.ctm);
            out_ += "cm\n";
            if (fm.stream.isStream()) {
                form(fm);
                out_ += names_.name("/XObject", "Fm", fm.stream) + " Do\n";
            }
            break;
        }
        case kPDEShading: {
            const auto& sh = static_cast<const PDEShadingRec&>(e);
            gstate(e.gs);
            put_matrix(out_, e.ctm);
            out_ += "cm\n";
            // sh fills the whole current clip, so the clip written at the start of the element
            // bounds what is painted.
            out_ += names_.name("/Shading", "Sh", sh.obj) + " sh\n";
            break;
        }
        default:
            break;
    }
    out_ += "Q\n";
}

// A form whose content was edited gets that content written into its
// stream, with the resources it names; an unedited form is left as read.
void Writer::form(const PDEFormRec& f) {
    QPDFObjectHandle dict = f.stream.getDict();
    if (!f.content || !content_edited(*f.content)) {
        // The stream stays untouched, so its names are looked up in the resources written here and
        // must all be found there.
        if (!dict.getKey("/Resources").isDictionary()) names_.keep_all();
        return;
    }
    if (f.stream.getOwningQPDF() != &target_) return;  // copied as it stands with the resources
    // A form that draws itself, directly or through another, is met again while still in the set;
    // returning here ends the recursion.
    if (!writing_.insert(f.stream.getObjGen()).second) return;
    QPDFObjectHandle own = dict.getKey("/Resources");
    // The form's own resources serve as the base for names; if it has none, those recorded with
    // the element do.
    Writer inner(own.isDictionary() ? own : f.resources, target_, writing_);
    inner.content(*f.content);
    WrittenContent w = inner.result();
    // The new data is not encoded, so null is passed for the filter and its parameters in place of
    // those of the old data. The stream changes in place, which affects each use of it.
    f.stream.replaceStreamData(w.data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    f.stream.getDict().replaceKey("/Resources", w.resources);
    // With the mark cleared, writing this content again takes the unedited path above and leaves
    // the stream as it now is.
    clear_content_edited(*f.content);
    writing_.erase(f.stream.getObjGen());
}

}  // namespace

// Returns the bytes and resources without installing them. Although content is const, the call can
// change the target: edited forms in it have their streams replaced and their edited marks
// cleared. The base resources are only read, and may be something other than a dictionary, in
// which case names are made afresh.
WrittenContent write_content(const PDEContentRec& content, QPDFObjectHandle base_resources, QPDF& target) {
    std::set<QPDFObjGen> writing;
    Writer w(base_resources, target, writing);
    w.content(content);
    return w.result();
}

}  // namespace folio
