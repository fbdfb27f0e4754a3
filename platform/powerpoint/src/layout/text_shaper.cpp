#include "text_shaper.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>

namespace powerpoint::layout {

namespace {

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

char32_t code_point(const std::u16string& text, size_t i) {
    char16_t u = text[i];
    if (is_high(u) && i + 1 < text.size() && is_low(text[i + 1]))
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    return u;
}

// Characters that belong with the one before them: marks, joiners and
// variation selectors take its face, so a cluster is never split.
bool clings(char32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    const auto gc = u_charType(static_cast<UChar32>(c));
    return gc == U_NON_SPACING_MARK || gc == U_ENCLOSING_MARK || gc == U_COMBINING_SPACING_MARK;
}

// Whitespace and punctuation shared by every script.
bool is_common(char32_t c) {
    UErrorCode err = U_ZERO_ERROR;
    const UScriptCode sc = uscript_getScript(static_cast<UChar32>(c), &err);
    return U_SUCCESS(err) && (sc == USCRIPT_COMMON || sc == USCRIPT_INHERITED);
}

// Whether the paragraph holds anything the bidirectional algorithm would
// move: a right-to-left character or explicit formatting.
bool needs_bidi(const std::u16string& text) {
    for (char16_t u : text) {
        if (u < 0x0590) continue;
        if ((u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF) ||
            (u >= 0x200E && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || is_high(u))
            return true;
    }
    return false;
}

std::vector<std::uint8_t> levels_of(const std::u16string& text, bool rtl) {
    std::vector<std::uint8_t> levels(text.size(), rtl ? 1 : 0);
    if (text.empty() || (!rtl && !needs_bidi(text))) return levels;
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(static_cast<int32_t>(text.size()), 0, &err),
                                                        &ubidi_close);
    if (U_FAILURE(err)) return levels;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                  rtl ? 1 : 0, nullptr, &err);
    if (U_FAILURE(err)) return levels;
    const UBiDiLevel* got = ubidi_getLevels(bidi.get(), &err);
    if (U_FAILURE(err) || !got) return levels;
    levels.assign(got, got + text.size());
    return levels;
}

// The face for each character: its run's when that has it, else one that does.
std::vector<const Face*> faces_of(const std::u16string& text, const std::vector<int>& style_of,
                                  const std::vector<ShapingStyle>& styles, std::vector<bool>& symbol) {
    std::vector<const Face*> faces(text.size(), nullptr);
    symbol.assign(text.size(), false);
    for (size_t i = 0; i < text.size(); ++i) {
        const ShapingStyle& st = styles[static_cast<size_t>(style_of[i])];
        const Face* own = st.face;
        const Face* before = i ? faces[i - 1] : nullptr;
        if (is_low(text[i]) && i && is_high(text[i - 1])) {
            faces[i] = before, symbol[i] = symbol[i - 1];
            continue;
        }
        const char32_t c = code_point(text, i);
        if (c < 0x20 || !own) {
            faces[i] = own;
            continue;
        }
        // Marks, and spaces or punctuation inside text of a fallback face, stay with it.
        if (before && before != own && !symbol[i - 1] && (clings(c) || is_common(c)) && before->has(c)) {
            faces[i] = before;
            continue;
        }
        if (own->has(c)) {
            faces[i] = own;
            continue;
        }
        if (own->glyph(c)) {  // a symbol font's private-use mapping
            faces[i] = own, symbol[i] = true;
            continue;
        }
        const Face* other = FontCache::instance().fallback(c, st.bold, st.italic);
        faces[i] = other ? other : own;
    }
    return faces;
}

// The first character of each glyph's text group: glyphs cut into the
// smallest groups whose characters are contiguous and follow the glyphs'
// order (left to right, or right to left in a right-to-left item).
std::vector<int> text_groups(const hb_glyph_info_t* info, unsigned n, bool rtl) {
    std::vector<int> out(n);
    if (!n) return out;
    auto cluster = [&](unsigned k) { return static_cast<int>(info[k].cluster); };
    // after[k]: the lowest (highest, right to left) cluster of glyphs k and on.
    std::vector<int> after(n + 1, rtl ? -1 : 1 << 30);
    for (unsigned k = n; k-- > 0;)
        after[k] = rtl ? std::max(after[k + 1], cluster(k)) : std::min(after[k + 1], cluster(k));
    unsigned start = 0;
    int lowest = cluster(0), highest = cluster(0);
    for (unsigned k = 0; k <= n; ++k) {
        const bool boundary = k == n || (k > start && (rtl ? after[k] < lowest : after[k] > highest));
        if (boundary) {
            for (unsigned g = start; g < k; ++g) out[g] = lowest;
            if (k == n) break;
            start = k;
            lowest = highest = cluster(k);
        }
        lowest = std::min(lowest, cluster(k)), highest = std::max(highest, cluster(k));
    }
    return out;
}

hb_feature_t off(hb_tag_t tag) {
    hb_feature_t f{};
    f.tag = tag;
    f.value = 0;
    f.start = HB_FEATURE_GLOBAL_START;
    f.end = HB_FEATURE_GLOBAL_END;
    return f;
}

void shape_item(ShapedItem& item, const std::u16string& text, const std::u16string& for_shaping, const ShapingStyle& st,
                bool symbol, bool kerning, hb_buffer_t* buf) {
    auto width_of = [&](int cluster, double advance) {
        if (text[static_cast<size_t>(cluster)] == u'\t') return advance * 4;
        return text[static_cast<size_t>(cluster)] == u'\v' ? 0.0 : advance;
    };
    const double scale = item.face ? st.size / item.face->units_per_em() : 0;
    if (symbol || !item.face) {
        for (int i = item.begin; i < item.end; ++i) {
            if (is_low(text[static_cast<size_t>(i)]) && i > item.begin) continue;
            ShapedGlyph g;
            g.cluster = g.own = i;
            if (item.face && text[static_cast<size_t>(i)] != u'\v') {
                g.id = item.face->glyph(code_point(for_shaping, static_cast<size_t>(i)));
                g.advance = width_of(i, item.face->advance(g.id) * st.size) + st.spacing;
            }
            if (text[static_cast<size_t>(i)] != u'\v') item.glyphs.push_back(g);
        }
        return;
    }
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf16(buf, reinterpret_cast<const std::uint16_t*>(for_shaping.data()),
                        static_cast<int>(for_shaping.size()), static_cast<unsigned>(item.begin), item.end - item.begin);
    hb_buffer_set_direction(buf, item.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Each character its own cluster where the font allows: the PDF then
    // maps glyphs to characters one by one, and only glyphs the font reorders
    // (a vowel sign drawn before its consonant) need a cluster together.
    hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
    hb_buffer_guess_segment_properties(buf);
    // PowerPoint kerns a run only when its kern attribute asks (the layout
    // does not read it), and forms no Latin, Greek or Cyrillic ligatures; the
    // features other scripts need to be written at all stay on.
    const hb_script_t script = hb_buffer_get_script(buf);
    const bool alphabet = script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
                          script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
    const hb_feature_t features[] = {off(HB_TAG('k', 'e', 'r', 'n')), off(HB_TAG('l', 'i', 'g', 'a')),
                                     off(HB_TAG('c', 'l', 'i', 'g'))};
    hb_shape(item.face->shaper(), buf, features, kerning ? 0u : alphabet ? 3u : 1u);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    const std::vector<int> group = text_groups(info, n, item.rtl);
    item.glyphs.reserve(n);
    int last_cluster = -1;
    for (unsigned k = 0; k < n; ++k) {
        const int cluster = group[k];
        if (text[static_cast<size_t>(cluster)] == u'\v') continue;
        ShapedGlyph g;
        g.id = info[k].codepoint;
        g.cluster = cluster;
        g.own = static_cast<int>(info[k].cluster);
        g.advance = width_of(cluster, pos[k].x_advance * scale);
        g.dx = pos[k].x_offset * scale;
        g.dy = pos[k].y_offset * scale;
        if (cluster != last_cluster) g.advance += st.spacing;
        last_cluster = cluster;
        item.glyphs.push_back(g);
    }
}

}  // namespace

ShapedParagraph shape_paragraph(const std::u16string& text, const std::vector<int>& style_of,
                                const std::vector<ShapingStyle>& styles, bool rtl, bool kerning) {
    ShapedParagraph p;
    const size_t n = text.size();
    p.level = levels_of(text, rtl);
    std::vector<bool> symbol;
    p.face = faces_of(text, style_of, styles, symbol);
    p.item_of.assign(n, 0);
    p.advance.assign(n, 0);
    p.cluster_start.assign(n, false);
    // Tabs and line breaks shape as spaces (fonts have no glyph for them).
    std::u16string for_shaping = text;
    for (auto& u : for_shaping)
        if (u == u'\t' || u == u'\v') u = u' ';
    for (size_t i = 0; i < n; ++i) {
        const bool same = i > 0 && style_of[i] == style_of[i - 1] && p.face[i] == p.face[i - 1] &&
                          p.level[i] == p.level[i - 1] && symbol[i] == symbol[i - 1];
        if (!same) {
            ShapedItem item;
            item.begin = static_cast<int>(i);
            item.face = p.face[i];
            item.style = style_of[i];
            item.rtl = p.level[i] & 1;
            p.items.push_back(item);
        }
        p.items.back().end = static_cast<int>(i) + 1;
        p.item_of[i] = static_cast<int>(p.items.size()) - 1;
    }
    hb_buffer_t* buf = hb_buffer_create();
    for (auto& item : p.items) {
        shape_item(item, text, for_shaping, styles[static_cast<size_t>(item.style)],
                   symbol[static_cast<size_t>(item.begin)], kerning, buf);
        for (const auto& g : item.glyphs) {
            p.advance[static_cast<size_t>(g.cluster)] += g.advance;
            // A line breaks between groups, but never before a mark or joiner.
            const char32_t c = code_point(text, static_cast<size_t>(g.cluster));
            p.cluster_start[static_cast<size_t>(g.cluster)] = !clings(c) &&
                                                              !is_low(text[static_cast<size_t>(g.cluster)]);
        }
        // A character with no glyph of its own (a line break) still starts a cluster.
        for (int i = item.begin; i < item.end; ++i)
            if (text[static_cast<size_t>(i)] == u'\v') p.cluster_start[static_cast<size_t>(i)] = true;
    }
    hb_buffer_destroy(buf);
    return p;
}

std::vector<VisualPiece> visual_pieces(const ShapedParagraph& p, int begin, int end) {
    std::vector<VisualPiece> pieces;
    std::vector<UBiDiLevel> levels;
    bool mixed = false;
    for (int i = begin; i < end; ++i) {
        const int item = p.item_of[static_cast<size_t>(i)];
        if (pieces.empty() || pieces.back().item != item) {
            pieces.push_back({item, i, i + 1});
            levels.push_back(p.level[static_cast<size_t>(i)]);
            mixed = mixed || levels.back() != 0;
        } else {
            pieces.back().end = i + 1;
        }
    }
    if (!mixed) return pieces;
    std::vector<int32_t> map(pieces.size());
    ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), map.data());
    std::vector<VisualPiece> out;
    out.reserve(pieces.size());
    for (int32_t logical : map) out.push_back(pieces[static_cast<size_t>(logical)]);
    return out;
}

}  // namespace powerpoint::layout
