#include "powerpoint/layout/text_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "powerpoint/layout/font_cache.h"
#include "text_shaper.h"

namespace powerpoint::layout {

using namespace powerpoint::model;

namespace {

struct Glyph {
    char16_t unit = 0;
    std::uint32_t glyph = 0;
    const Face* face = nullptr;
    ResolvedRun style;
    std::string font_name;
    double advance = 0;  // points
    bool space = false;
    bool hard_break = false;
    bool cluster_start = true;  // a line may break before it
};

std::u16string autonumber(const std::string& scheme, int n) {
    auto roman = [](int v, bool upper) {
        static const std::pair<int, const char*> t[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                        {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                                                        {5, "v"},    {4, "iv"},   {1, "i"}};
        std::string s;
        for (auto [k, r] : t)
            while (v >= k) s += r, v -= k;
        if (upper)
            for (auto& c : s) c = static_cast<char>(std::toupper(c));
        return s;
    };
    std::string body;
    if (scheme.rfind("alphaLc", 0) == 0)
        body = std::string(1, static_cast<char>('a' + (n - 1) % 26));
    else if (scheme.rfind("alphaUc", 0) == 0)
        body = std::string(1, static_cast<char>('A' + (n - 1) % 26));
    else if (scheme.rfind("romanLc", 0) == 0)
        body = roman(n, false);
    else if (scheme.rfind("romanUc", 0) == 0)
        body = roman(n, true);
    else
        body = std::to_string(n);
    std::string s;
    if (scheme.find("ParenBoth") != std::string::npos)
        s = "(" + body + ")";
    else if (scheme.find("ParenR") != std::string::npos)
        s = body + ")";
    else if (scheme.find("Plain") != std::string::npos)
        s = body;
    else
        s = body + ".";
    return std::u16string(s.begin(), s.end());
}

void shape_glyphs(std::vector<Glyph>& out, const std::u16string& text, const ResolvedRun& style,
                  std::set<std::string>& warnings) {
    FaceMatch m = FontCache::instance().find(style.font, style.bold, style.italic);
    if (m.fell_back) warnings.insert(style.font);
    for (char16_t c : text) {
        Glyph g;
        g.unit = c;
        g.face = m.face;
        g.style = style;
        g.font_name = style.font;
        g.space = c == u' ' || c == u'\t';
        g.hard_break = c == u'\v';
        if (!g.hard_break && m.face) {
            char32_t cp = c == u'\t' ? U' ' : c;
            g.glyph = m.face->glyph(cp);
            g.advance = m.face->advance(g.glyph) * style.size + style.spacing;
            if (c == u'\t') g.advance *= 4;
        }
        out.push_back(std::move(g));
    }
}

// The run's clusters for the PDF's text, from its glyphs in reading order:
// a text group of one glyph is one cluster; the glyphs of a larger group
// (glyphs the font reorders) each take the characters of their own cluster
// and are given in those characters' order, so every glyph keeps one
// meaning and the text reads as typed; only a character drawn by several
// glyphs stays one cluster of them all.
void text_clusters(const std::vector<const ShapedGlyph*>& glyphs, const std::u16string& text, int end, GlyphRun& r) {
    // glyphs[g] is r.glyphs[index_of(g)]: reading order runs from the right in a right-to-left run.
    auto index_of = [&](size_t g) { return static_cast<int>(r.rtl ? glyphs.size() - 1 - g : g); };
    for (size_t k = 0; k < glyphs.size();) {
        const int start = glyphs[k]->cluster;
        size_t next = k + 1;
        while (next < glyphs.size() && glyphs[next]->cluster == start) ++next;
        const int stop = next < glyphs.size() ? glyphs[next]->cluster : end;
        auto add = [&](int from, int to, int count) {
            r.cluster_text += text.substr(static_cast<size_t>(from), static_cast<size_t>(std::max(0, to - from)));
            r.clusters.push_back({std::max(0, to - from), count});
        };
        std::vector<int> owns;
        for (size_t g = k; g < next; ++g) owns.push_back(glyphs[g]->own);
        std::vector<int> sorted = owns;
        std::sort(sorted.begin(), sorted.end());
        const bool distinct = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
        if (next - k == 1 || !distinct || sorted.front() < start || sorted.back() >= stop) {
            add(start, stop, static_cast<int>(next - k));
            for (size_t g = k; g < next; ++g) r.reading_order.push_back(index_of(g));
        } else {
            // Their characters' order: a vowel sign drawn before its consonant is read after it.
            for (size_t j = 0; j < sorted.size(); ++j) {
                add(j ? sorted[j] : start, j + 1 < sorted.size() ? sorted[j + 1] : stop, 1);
                for (size_t g = k; g < next; ++g)
                    if (glyphs[g]->own == sorted[j]) r.reading_order.push_back(index_of(g));
            }
        }
        k = next;
    }
}

// Runs that look alike are shaped as one text.
bool same_look(const ResolvedRun& a, const ResolvedRun& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.color == b.color &&
           a.alpha == b.alpha && a.underline == b.underline && a.strike == b.strike && a.baseline == b.baseline &&
           a.spacing == b.spacing;
}

double line_height_of(const Glyph& g) {
    if (!g.face) return g.style.size * 1.2;
    FontMetrics fm = g.face->metrics();
    return (fm.ascent + fm.descent + fm.line_gap) * g.style.size;
}

}  // namespace

BoxPt TextLayout::bounds(int first, int length) const {
    BoxPt out;
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = std::max(0, first); i < first + length && i < static_cast<int>(chars.size()); ++i) {
        const BoxPt& b = chars[i].box;
        if (!any) x0 = b.left, y0 = b.top, x1 = b.right(), y1 = b.bottom(), any = true;
        x0 = std::min(x0, b.left), y0 = std::min(y0, b.top), x1 = std::max(x1, b.right()),
        y1 = std::max(y1, b.bottom());
    }
    if (any) out = {x0, y0, x1 - x0, y1 - y0};
    return out;
}

BoxPt TextLayout::bounds_all() const { return bounds(0, static_cast<int>(chars.size())); }

TextLayout layout_text(const TextBody& body, const TextStyleResolver& style, const BoxPt& frame,
                       const LayoutOptions& options) {
    TextLayout out;
    out.frame = frame;
    ResolvedBody rb = style.body();
    out.font_scale = rb.font_scale;
    out.text_area = {frame.left + rb.inset_left, frame.top + rb.inset_top,
                     std::max(0.0, frame.width - rb.inset_left - rb.inset_right),
                     std::max(0.0, frame.height - rb.inset_top - rb.inset_bottom)};
    const double area_w = rb.wrap ? out.text_area.width : 1e9;
    std::set<std::string> warnings;
    double y = 0;  // relative to the text area top, before anchoring
    int char_index = 0;
    std::map<int, int> autonum_counter;
    for (size_t pi = 0; pi < body.paragraphs.size(); ++pi) {
        const Paragraph& para = body.paragraphs[pi];
        ResolvedParagraph rp = style.paragraph(para);
        // The paragraph's characters and the style of each, runs alike in look
        // sharing one style so they shape together.
        std::u16string ptext;
        std::vector<int> style_of;
        std::vector<ResolvedRun> run_styles;
        for (const auto& run : para.runs) {
            ResolvedRun rr = style.run(para, run.props);
            std::u16string text = run.text;
            if (run.kind == TextRun::Kind::Field && run.field_type == "slidenum") {
                std::string n = std::to_string(options.slide_number);
                text.assign(n.begin(), n.end());
            }
            if (rr.caps == "all")
                for (auto& c : text)
                    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            if (text.empty()) continue;
            if (run_styles.empty() || !same_look(run_styles.back(), rr)) run_styles.push_back(rr);
            ptext += text;
            style_of.insert(style_of.end(), text.size(), static_cast<int>(run_styles.size()) - 1);
        }
        std::vector<ShapingStyle> shaping;
        for (const auto& rr : run_styles) {
            FaceMatch m = FontCache::instance().find(rr.font, rr.bold, rr.italic);
            if (m.fell_back) warnings.insert(rr.font);
            shaping.push_back({m.face, rr.size, rr.spacing, rr.bold, rr.italic});
        }
        const ShapedParagraph shaped = shape_paragraph(ptext, style_of, shaping, rp.rtl, false);
        std::vector<Glyph> glyphs(ptext.size());
        for (size_t k = 0; k < ptext.size(); ++k) {
            Glyph& g = glyphs[k];
            g.unit = ptext[k];
            g.face = shaped.face[k];
            g.style = run_styles[static_cast<size_t>(style_of[k])];
            g.font_name = g.style.font;
            g.space = g.unit == u' ' || g.unit == u'\t';
            g.hard_break = g.unit == u'\v';
            g.advance = shaped.advance[k];
            g.cluster_start = shaped.cluster_start[k];
        }
        ResolvedRun end_style = style.run(para, para.end_props);
        ParagraphBox pbox;
        pbox.first_char = char_index;
        pbox.level = rp.level;
        pbox.first_line = static_cast<int>(out.lines.size());

        // The bullet sits at marL + indent; text starts at marL (or after the bullet when it is wider).
        std::vector<Glyph> bullet;
        if (!glyphs.empty() && rp.bullet.kind != Bullet::Kind::None && rp.bullet.kind != Bullet::Kind::Picture) {
            ResolvedRun bs = rp.default_run;
            bs.font = rp.bullet_font.empty() ? rp.default_run.font : rp.bullet_font;
            bs.size = rp.bullet_size_points > 0 ? rp.bullet_size_points : rp.default_run.size * rp.bullet_size_percent;
            bs.color = rp.bullet_color;
            bs.bold = bs.italic = false;
            std::u16string btext;
            if (rp.bullet.kind == Bullet::Kind::Char) {
                btext = rp.bullet.character;
            } else {
                int& n = autonum_counter[rp.level];
                n = n ? n + 1 : rp.bullet.start_at;
                btext = autonumber(rp.bullet.autonumber_scheme, n);
            }
            shape_glyphs(bullet, btext, bs, warnings);
        } else if (rp.bullet.kind != Bullet::Kind::AutoNumber) {
            autonum_counter.erase(rp.level);
        }
        double bullet_w = 0;
        for (const auto& g : bullet) bullet_w += g.advance;

        const double first_start = rp.margin_left + rp.indent;
        double text_start_first = bullet.empty() ? first_start : std::max(rp.margin_left, first_start + bullet_w);
        if (rp.indent >= 0 && !bullet.empty()) text_start_first = first_start + bullet_w;

        double first_font = glyphs.empty() ? end_style.size : glyphs.front().style.size;
        auto spacing = [&](double pts, double pct) { return pts + pct * first_font * 1.2; };
        // PowerPoint ignores the space before the first paragraph of a body.
        if (pi > 0) y += spacing(rp.space_before_points, rp.space_before_percent);

        // Greedy line breaking at spaces; a word wider than the line breaks between characters.
        size_t i = 0;
        bool first_line = true;
        do {
            double start = first_line ? text_start_first : rp.margin_left;
            double avail = std::max(1.0, area_w - start - rp.margin_right);
            size_t line_begin = i, last_break = std::string::npos;
            double w = 0, w_at_break = 0;
            while (i < glyphs.size()) {
                const Glyph& g = glyphs[i];
                if (g.hard_break) {
                    ++i;
                    break;
                }
                if (w + g.advance > avail && !g.space && i > line_begin && g.cluster_start) {
                    if (last_break != std::string::npos) {
                        i = last_break;
                        w = w_at_break;
                    }
                    break;
                }
                w += g.advance;
                ++i;
                if (g.space) last_break = i, w_at_break = w;
            }
            // Line metrics from the glyphs on it (the end mark's font for an empty line).
            double lh = 0, asc = 0, desc = 0;
            auto take = [&](const Glyph& g) {
                lh = std::max(lh, line_height_of(g));
                FontMetrics fm = g.face ? g.face->metrics() : FontMetrics{0.8, 0.2, 0};
                asc = std::max(asc, fm.ascent * g.style.size);
                desc = std::max(desc, fm.descent * g.style.size);
            };
            for (size_t k = line_begin; k < i; ++k) take(glyphs[k]);
            if (i == line_begin) {
                Glyph e;
                e.style = end_style;
                e.face = FontCache::instance().find(end_style.font, end_style.bold, end_style.italic).face;
                take(e);
            }
            double height = rp.line_spacing_points > 0 ? rp.line_spacing_points : lh * rp.line_spacing_percent;
            double visible_w = w;
            for (size_t k = i; k > line_begin && glyphs[k - 1].space; --k) visible_w -= glyphs[k - 1].advance;
            double x = start;
            if (rp.align == "ctr")
                x = start + (avail - visible_w) / 2;
            else if (rp.align == "r")
                x = start + avail - visible_w;
            LineBox lb;
            lb.paragraph = static_cast<int>(pi);
            lb.first_char = char_index + static_cast<int>(line_begin);
            lb.ascent = asc;
            lb.descent = desc;
            lb.box = {x, y, visible_w, height};
            lb.baseline = y + height - desc;
            if (first_line && !bullet.empty()) {
                double bx = first_start;
                pbox.bullet = {bx, y, bullet_w, height};
                GlyphRun br;
                br.is_bullet = true;
                br.paragraph = static_cast<int>(pi);
                for (const auto& g : bullet) {
                    br.glyphs.push_back(g.glyph);
                    br.x.push_back(bx);
                    br.y.push_back(lb.baseline);
                    br.text += g.unit;
                    bx += g.advance;
                }
                if (!bullet.empty() && bullet[0].face) {
                    br.font_file = bullet[0].face->file();
                    br.face_index = bullet[0].face->index();
                    br.font_name = bullet[0].font_name;
                    br.size = bullet[0].style.size;
                    br.color = bullet[0].style.color;
                    br.baseline_y = lb.baseline;
                    br.width = bullet_w;
                }
                out.runs.push_back(std::move(br));
            }
            // Glyph runs, the line's pieces left to right, and character boxes.
            const size_t count = i - line_begin;
            std::vector<double> left(count, 1e18), right(count, -1e18);
            double pen = x;
            size_t drawn_end = i;
            while (drawn_end > line_begin && glyphs[drawn_end - 1].hard_break) --drawn_end;
            for (const VisualPiece& piece :
                 visual_pieces(shaped, static_cast<int>(line_begin), static_cast<int>(drawn_end))) {
                const ShapedItem& item = shaped.items[static_cast<size_t>(piece.item)];
                const Glyph& first = glyphs[static_cast<size_t>(piece.begin)];
                if (!item.face) continue;
                GlyphRun r;
                r.font_file = item.face->file();
                r.face_index = item.face->index();
                r.font_name = first.font_name;
                r.size = first.style.size;
                r.color = first.style.color;
                r.alpha = first.style.alpha;
                r.bold = first.style.bold;
                r.italic = first.style.italic;
                r.synthetic_bold = first.style.bold && !item.face->is_bold();
                r.synthetic_italic = first.style.italic && !item.face->is_italic();
                r.underline = first.style.underline;
                r.strike = first.style.strike;
                r.baseline_y = lb.baseline - first.style.baseline / 100000.0 * first.style.size;
                r.paragraph = static_cast<int>(pi);
                r.rtl = item.rtl;
                r.text = ptext.substr(static_cast<size_t>(piece.begin), static_cast<size_t>(piece.end - piece.begin));
                std::vector<const ShapedGlyph*> drawn;
                for (const ShapedGlyph& sg : item.glyphs) {
                    if (sg.cluster < piece.begin || sg.cluster >= piece.end) continue;
                    const size_t at = static_cast<size_t>(sg.cluster) - line_begin;
                    left[at] = std::min(left[at], pen), right[at] = std::max(right[at], pen + sg.advance);
                    r.glyphs.push_back(sg.id);
                    r.x.push_back(pen + sg.dx);
                    r.y.push_back(r.baseline_y - sg.dy);
                    drawn.push_back(&sg);
                    pen += sg.advance;
                    r.width += sg.advance;
                }
                if (r.glyphs.empty()) continue;
                if (r.rtl) std::reverse(drawn.begin(), drawn.end());
                text_clusters(drawn, ptext, piece.end, r);
                out.runs.push_back(std::move(r));
            }
            // A cluster's box is shared among its characters, in their direction.
            for (size_t k = 0; k < count;) {
                size_t end = k + 1;
                while (end < count && !glyphs[line_begin + end].cluster_start) ++end;
                double lo = 1e18, hi = -1e18;
                for (size_t u = k; u < end; ++u) lo = std::min(lo, left[u]), hi = std::max(hi, right[u]);
                const bool drawn = lo <= hi;
                const double l = drawn ? lo : pen, share = drawn ? (hi - l) / static_cast<double>(end - k) : 0;
                const bool rtl = shaped.level[line_begin + k] & 1;
                for (size_t u = k; u < end; ++u) {
                    const double offset = static_cast<double>(rtl ? end - 1 - u : u - k) * share;
                    CharBox cb;
                    cb.box = {l + offset, y, share, height};
                    cb.line = static_cast<int>(out.lines.size());
                    cb.paragraph = static_cast<int>(pi);
                    out.chars.push_back(cb);
                }
                k = end;
            }
            lb.length = static_cast<int>(i - line_begin);
            out.lines.push_back(lb);
            y += height;
            first_line = false;
        } while (i < glyphs.size());
        char_index += static_cast<int>(glyphs.size());
        // The paragraph mark: '\r' between paragraphs, as TextRange counts it.
        if (pi + 1 < body.paragraphs.size()) {
            LineBox& last = out.lines.back();
            CharBox cb;
            cb.box = {last.box.right(), last.box.top, 0, last.box.height};
            cb.line = static_cast<int>(out.lines.size()) - 1;
            cb.paragraph = static_cast<int>(pi);
            out.chars.push_back(cb);
            ++last.length;
            ++char_index;
        }
        y += spacing(rp.space_after_points, rp.space_after_percent);
        pbox.line_count = static_cast<int>(out.lines.size()) - pbox.first_line;
        pbox.length = char_index - pbox.first_char;
        double top = out.lines[pbox.first_line].box.top, bottom = out.lines.back().box.bottom();
        double left = 1e18, right = -1e18;
        for (int l = pbox.first_line; l < static_cast<int>(out.lines.size()); ++l)
            left = std::min(left, out.lines[l].box.left), right = std::max(right, out.lines[l].box.right());
        if (pbox.bullet.width > 0) left = std::min(left, pbox.bullet.left);
        pbox.box = {left, top, std::max(0.0, right - left), bottom - top};
        out.paragraphs.push_back(pbox);
    }
    out.text_height = y;
    // Vertical anchoring, then everything moves into slide space.
    double dy = 0;
    if (rb.anchor == "ctr")
        dy = (out.text_area.height - y) / 2;
    else if (rb.anchor == "b")
        dy = out.text_area.height - y;
    double ox = out.text_area.left, oy = out.text_area.top + dy;
    auto move = [&](BoxPt& b) { b.left += ox, b.top += oy; };
    for (auto& l : out.lines) move(l.box), l.baseline += oy;
    for (auto& p : out.paragraphs) {
        move(p.box);
        if (p.bullet.width > 0) move(p.bullet);
    }
    for (auto& c : out.chars) move(c.box);
    for (auto& r : out.runs) {
        r.baseline_y += oy;
        for (auto& x : r.x) x += ox;
        for (auto& yy : r.y) yy += oy;
    }
    out.warnings.assign(warnings.begin(), warnings.end());
    return out;
}

TextLayout layout_shape_text(const Shape& shape, const LayoutOptions& options) {
    static const TextBody empty;
    RectPt r = to_points(shape.bounds());
    TextStyleResolver style(shape);
    return layout_text(shape.text ? *shape.text : empty, style, {r.left, r.top, r.width, r.height}, options);
}

}  // namespace powerpoint::layout
