/*
 * Merges text properties from one inheritance level into another and converts text bodies to and
 * from flat strings. Each inherit fills in only what is still unset, so callers must apply sources
 * from the nearest to the farthest. In the flat form a carriage return separates paragraphs and a
 * vertical tab stands for a line break, and set_text reads the same marks back while reusing the
 * old formatting.
 */
#include "powerpoint/model/text.h"

namespace powerpoint::model {

namespace {

template <typename T>
void take(std::optional<T>& field, const std::optional<T>& base) {
    if (!field && base) field = base;
}

void take_action(Action& a, const Action& base) {
    if (!a.is_set()) a = base;
}

}  // namespace

void RunProps::inherit(const RunProps& b) {
    take(latin_font, b.latin_font);
    take(east_asian_font, b.east_asian_font);
    take(complex_font, b.complex_font);
    take(symbol_font, b.symbol_font);
    take(size, b.size);
    take(bold, b.bold);
    take(italic, b.italic);
    take(underline, b.underline);
    take(strike, b.strike);
    take(baseline, b.baseline);
    take(caps, b.caps);
    take(spacing, b.spacing);
    take(kern, b.kern);
    // Colour and no_fill are taken as a pair: a run that states either one must not pick up the
    // other from its base.
    if (!color && !no_fill) {
        color = b.color;
        no_fill = b.no_fill;
    }
    take(highlight, b.highlight);
    take(lang, b.lang);
    take_action(click, b.click);
    take_action(hover, b.hover);
}

void ParagraphProps::inherit(const ParagraphProps& b) {
    take(level, b.level);
    take(align, b.align);
    take(margin_left, b.margin_left);
    take(margin_right, b.margin_right);
    take(indent, b.indent);
    take(default_tab, b.default_tab);
    take(rtl, b.rtl);
    take(font_align, b.font_align);
    take(line_spacing, b.line_spacing);
    take(space_before, b.space_before);
    take(space_after, b.space_after);
    take(east_asian_line_break, b.east_asian_line_break);
    // The bullet's kind, font, colour and size each inherit on their own.
    if (bullet.kind == Bullet::Kind::Inherit) {
        bullet.kind = b.bullet.kind;
        bullet.character = b.bullet.character;
        bullet.autonumber_scheme = b.bullet.autonumber_scheme;
        bullet.start_at = b.bullet.start_at;
        bullet.picture_rel = b.bullet.picture_rel;
    }
    // An explicit font and following the text's font are alternatives, so either one blocks both
    // inherited values.
    if (!bullet.font && !bullet.font_follows_text) {
        bullet.font = b.bullet.font;
        bullet.font_follows_text = b.bullet.font_follows_text;
    }
    take(bullet.color, b.bullet.color);
    // Percent and points are two ways to give one size; inheriting them separately could leave
    // both set.
    if (!bullet.size_percent && !bullet.size_points) {
        bullet.size_percent = b.bullet.size_percent;
        bullet.size_points = b.bullet.size_points;
    }
    default_run.inherit(b.default_run);
}

bool ListStyle::empty() const {
    if (default_paragraph) return false;
    for (const auto& l : levels)
        if (l) return false;
    return true;
}

std::u16string Paragraph::text() const {
    std::u16string out;
    // A break always yields a vertical tab, whatever its own text holds.
    for (const auto& r : runs) out += r.kind == TextRun::Kind::Break ? u"\v" : r.text;
    return out;
}

std::u16string TextBody::text() const {
    std::u16string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // The separator goes between paragraphs, so three paragraphs give two carriage returns and
        // none at the end.
        if (i) out += u'\r';
        out += paragraphs[i].text();
    }
    return out;
}

bool TextBody::has_text() const {
    for (const auto& p : paragraphs)
        for (const auto& r : p.runs)
            if (!r.text.empty()) return true;
    return false;
}

void TextBody::set_text(std::u16string_view text) {
    // The old paragraphs are kept aside as formatting templates while the new list is built.
    std::vector<Paragraph> old = std::move(paragraphs);
    paragraphs.clear();
    auto template_for = [&](size_t i) -> Paragraph {
        Paragraph p;
        // Paragraphs past the old count reuse the last old one: with two old and four new
        // paragraphs the sources are 0, 1, 1, 1.
        const Paragraph* src = old.empty() ? nullptr : &old[std::min(i, old.size() - 1)];
        if (src) {
            p.props = src->props;
            p.end_props = src->end_props;
            // The first run that is not a break lends its properties to end_props, which
            // flush_chunk then gives to each new run. Formatting that differed between later runs
            // is not kept.
            for (const auto& r : src->runs)
                if (r.kind != TextRun::Kind::Break) {
                    p.end_props = r.props;
                    break;
                }
        }
        return p;
    };
    Paragraph cur = template_for(0);
    std::u16string chunk;
    auto flush_chunk = [&] {
        if (chunk.empty()) return;
        TextRun r;
        r.text = chunk;
        r.props = cur.end_props;
        cur.runs.push_back(std::move(r));
        chunk.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // A carriage return followed by a line feed ends one paragraph, not two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            // Pending text belongs to the paragraph being closed, so it must be flushed before cur
            // is moved into the list.
            flush_chunk();
            paragraphs.push_back(std::move(cur));
            // After the push the list size equals the index of the paragraph now starting.
            cur = template_for(paragraphs.size());
        } else if (c == u'\v') {
            flush_chunk();
            TextRun br;
            br.kind = TextRun::Kind::Break;
            br.text = u"\v";
            br.props = cur.end_props;
            cur.runs.push_back(std::move(br));
        } else {
            chunk += c;
        }
    }
    flush_chunk();
    // The last paragraph is added even when it has no runs, so empty input leaves one paragraph
    // and "a\r" gives two.
    paragraphs.push_back(std::move(cur));
}

void BodyProps::inherit(const BodyProps& b) {
    take(inset_left, b.inset_left);
    take(inset_top, b.inset_top);
    take(inset_right, b.inset_right);
    take(inset_bottom, b.inset_bottom);
    take(wrap, b.wrap);
    take(anchor, b.anchor);
    take(anchor_center, b.anchor_center);
    take(vert, b.vert);
    take(rotation, b.rotation);
    take(columns, b.columns);
    take(column_spacing, b.column_spacing);
    // The font scale and line reduction belong to the autofit mode and are taken only together
    // with it.
    if (autofit == AutoFit::Inherit) {
        autofit = b.autofit;
        font_scale = b.font_scale;
        line_space_reduction = b.line_space_reduction;
    }
    take(upright, b.upright);
    take(rtl_columns, b.rtl_columns);
    take(preset_warp, b.preset_warp);
}

}  // namespace powerpoint::model
