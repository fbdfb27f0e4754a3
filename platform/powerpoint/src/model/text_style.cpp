/*
 * Works out the final look of text by merging what a run, paragraph, shape, master and
 * presentation say, then filling the gaps with defaults. chain gathers the paragraph properties
 * for one level from the nearest source to the farthest, and both paragraph and run merge it
 * beneath their own values. body does the same for the text frame, and its scaling feeds back into
 * font sizes and line spacing. Resolved values come out in points and fractions, and colours go
 * through the sheet's colour map and theme.
 */
#include "powerpoint/model/text_style.h"

#include <algorithm>

namespace powerpoint::model {

namespace {

constexpr double kDefaultSize = 18.0;

// Returns null for a shape that is no placeholder, has no owner or sits on a sheet without a
// master, and chain then skips this step.
const ListStyle* master_style_for(const Shape& shape) {
    if (!shape.placeholder) return nullptr;
    const SlideBase* sheet = shape.owner;
    const SlideMaster* master = nullptr;
    if (!sheet) return nullptr;
    // The kind tag decides the cast, so it must agree with the sheet's real type.
    switch (sheet->kind) {
        case SheetKind::Slide:
            master = static_cast<const Slide*>(sheet)->master();
            break;
        case SheetKind::Layout:
            master = static_cast<const SlideLayout*>(sheet)->master;
            break;
        case SheetKind::Master:
        case SheetKind::NotesMaster:
            master = static_cast<const SlideMaster*>(sheet);
            break;
        case SheetKind::Notes:
            master = static_cast<const NotesSlide*>(sheet)->notes_master;
            break;
        default:
            break;
    }
    if (!master) return nullptr;
    // A notes master has one body style for all placeholders; other masters choose by text
    // category.
    if (master->kind == SheetKind::NotesMaster) return &master->body_style;
    return &master->style_for(shape.placeholder->text_style_category());
}

const Presentation* presentation_of(const Shape& shape) { return shape.owner ? shape.owner->presentation : nullptr; }

// The entry for the level goes first because inherit keeps what is already set, which lets it
// override the list's default paragraph. Levels run from 0 to 8.
void add_level(ParagraphProps& acc, const ListStyle& ls, int level) {
    if (level >= 0 && level < 9 && ls.levels[level]) acc.inherit(*ls.levels[level]);
    if (ls.default_paragraph) acc.inherit(*ls.default_paragraph);
}

// Stored as hundredths of a point, so 1200 gives 12. A spacing given in the other unit, or not at
// all, yields 0.
double spacing_points(const std::optional<Spacing>& s) { return s && s->points ? *s->points / 100.0 : 0; }
// Stored in thousandths of a percent, so 20000 gives 0.2.
double spacing_percent(const std::optional<Spacing>& s) { return s && s->percent ? *s->percent / 100000.0 : 0; }

std::uint32_t preset_rgb(const std::string& name) {
    static const std::pair<const char*, std::uint32_t> table[] = {
        {"black", 0x000000},  {"white", 0xFFFFFF}, {"red", 0xFF0000},  {"green", 0x008000},  {"blue", 0x0000FF},
        {"yellow", 0xFFFF00}, {"gray", 0x808080},  {"grey", 0x808080}, {"orange", 0xFFA500}, {"purple", 0x800080},
        {"silver", 0xC0C0C0}, {"navy", 0x000080},  {"lime", 0x00FF00}, {"cyan", 0x00FFFF},   {"magenta", 0xFF00FF}};
    for (const auto& [n, v] : table)
        if (name == n) return v;
    // An unknown name comes out as black.
    return 0;
}

}  // namespace

std::uint32_t resolve_color(const Color& c, const SlideBase* sheet, std::uint32_t fallback) {
    std::uint32_t base = fallback;
    switch (c.kind) {
        case Color::Kind::None:
            return fallback;
        case Color::Kind::Rgb:
        case Color::Kind::System:
            base = c.rgb;
            break;
        case Color::Kind::Preset:
            // A stored value of 0 sends the lookup to the name, which gives 0 again for black.
            base = c.rgb ? c.rgb : preset_rgb(c.system);
            break;
        case Color::Kind::Scheme: {
            const Theme* theme = sheet ? sheet->theme() : nullptr;
            std::string name = c.scheme;
            // phClr stands for the colour supplied by the caller, so the transforms apply to the
            // fallback and no theme lookup takes place.
            if (name == "phClr") return apply_color_transforms(fallback, c.transforms, nullptr);
            if (sheet)
                name = sheet->color_map().resolve(name);
            else
                name = ColorMap{}.resolve(name);
            // A theme that lacks the name leaves the fallback in place. Without a theme only lt1
            // and dk1 get fixed values, white and black.
            if (theme) {
                auto it = theme->colors.find(name);
                if (it != theme->colors.end()) base = it->second;
            } else if (name == "lt1") {
                base = 0xFFFFFF;
            } else if (name == "dk1") {
                base = 0x000000;
            }
            break;
        }
    }
    return apply_color_transforms(base, c.transforms, nullptr);
}

// The text counts as table text when body is not the shape's own text object. The test compares
// addresses, so passing a copy of the shape's text also takes the table path.
TextStyleResolver::TextStyleResolver(const Shape& shape, const TextBody& body)
    : shape_(shape), body_(body), in_table_(!shape.text || &*shape.text != &body) {}

namespace {
const TextBody& empty_body() {
    // Static, so the returned reference stays valid after the call.
    static const TextBody b;
    return b;
}
}  // namespace

TextStyleResolver::TextStyleResolver(const Shape& shape)
    : shape_(shape), body_(shape.text ? *shape.text : empty_body()), in_table_(false) {}

// Sources are added from the nearest to the farthest, since the first one to set a property wins:
// the body's list style, the shapes it inherits from, the style font, the master and last the
// presentation default.
ParagraphProps TextStyleResolver::chain(int level) const {
    ParagraphProps acc;
    add_level(acc, body_.list_style, level);
    // Table text skips the shape's ancestors, style font and master, and goes straight to the
    // presentation default.
    if (!in_table_) {
        for (const Shape* s = shape_.inherits_from; s; s = s->inherits_from)
            if (s->text) add_level(acc, s->text->list_style, level);
        // The shape's style font reference ranks above the master and default styles.
        if (shape_.style.font.present) {
            ParagraphProps f;
            if (shape_.style.font.color.is_set()) f.default_run.color = shape_.style.font.color;
            // Index 1 selects the theme's minor font and 2 its major font; any other index leaves
            // the font to later sources.
            if (shape_.style.font.index == 1) f.default_run.latin_font = "+mn-lt";
            if (shape_.style.font.index == 2) f.default_run.latin_font = "+mj-lt";
            acc.inherit(f);
        }
        if (const ListStyle* ms = master_style_for(shape_)) add_level(acc, *ms, level);
    }
    if (const Presentation* p = presentation_of(shape_)) add_level(acc, p->default_text_style, level);
    return acc;
}

ResolvedBody TextStyleResolver::body() const {
    BodyProps b = body_.body;
    if (!in_table_)
        for (const Shape* s = shape_.inherits_from; s; s = s->inherits_from)
            if (s->text) b.inherit(s->text->body);
    ResolvedBody r;
    auto pt = [](const std::optional<Emu>& v, double dflt) { return v ? emu_to_points(*v) : dflt; };
    // The defaults are 0.1 inch at the sides (7.2 points) and 0.05 inch at top and bottom (3.6
    // points).
    r.inset_left = pt(b.inset_left, 7.2);
    r.inset_right = pt(b.inset_right, 7.2);
    r.inset_top = pt(b.inset_top, 3.6);
    r.inset_bottom = pt(b.inset_bottom, 3.6);
    r.wrap = b.wrap.value_or("square") != "none";
    r.anchor = b.anchor.value_or("t");
    r.anchor_center = b.anchor_center.value_or(false);
    r.vert = b.vert.value_or("horz");
    // Inherit left over after the whole chain means that no source chose a mode, so it becomes
    // None.
    r.autofit = b.autofit == BodyProps::AutoFit::Inherit ? BodyProps::AutoFit::None : b.autofit;
    // The scale factors are read only in this mode; 90000 becomes 0.9.
    if (r.autofit == BodyProps::AutoFit::Normal) {
        r.font_scale = b.font_scale / 100000.0;
        r.line_space_reduction = b.line_space_reduction / 100000.0;
    }
    r.columns = std::max(1, b.columns.value_or(1));
    return r;
}

ResolvedParagraph TextStyleResolver::paragraph(const Paragraph& para) const {
    // The level is clamped because it selects an entry in the nine-level list styles.
    int level = std::clamp(para.props.level.value_or(0), 0, 8);
    ParagraphProps p = para.props;
    p.inherit(chain(level));
    ResolvedParagraph r;
    r.level = level;
    r.align = p.align.value_or("l");
    r.margin_left = p.margin_left ? emu_to_points(*p.margin_left) : 0;
    r.margin_right = p.margin_right ? emu_to_points(*p.margin_right) : 0;
    r.indent = p.indent ? emu_to_points(*p.indent) : 0;
    r.rtl = p.rtl.value_or(false);
    ResolvedBody b = body();
    // A fixed line height ignores the autofit reduction. A relative one is lowered by it: 90
    // percent with a 20 percent reduction gives 0.7, and the result never falls below 0.
    if (p.line_spacing && p.line_spacing->points) {
        r.line_spacing_points = *p.line_spacing->points / 100.0;
        r.line_spacing_percent = 0;
    } else {
        r.line_spacing_percent = p.line_spacing && p.line_spacing->percent ? *p.line_spacing->percent / 100000.0 : 1.0;
        r.line_spacing_percent = std::max(0.0, r.line_spacing_percent - b.line_space_reduction);
    }
    r.space_before_points = spacing_points(p.space_before);
    r.space_before_percent = spacing_percent(p.space_before);
    r.space_after_points = spacing_points(p.space_after);
    r.space_after_percent = spacing_percent(p.space_after);
    r.bullet = p.bullet;
    if (r.bullet.kind == Bullet::Kind::Inherit) r.bullet.kind = Bullet::Kind::None;
    const Theme* theme = shape_.owner ? shape_.owner->theme() : nullptr;
    if (p.bullet.font && !p.bullet.font_follows_text.value_or(false))
        r.bullet_font = theme ? theme->resolve_font(*p.bullet.font) : *p.bullet.font;
    if (p.bullet.color) {
        r.bullet_color_follows_text = false;
        r.bullet_color = resolve_color(*p.bullet.color, shape_.owner);
    }
    if (p.bullet.size_points)
        r.bullet_size_points = *p.bullet.size_points / 100.0;
    else if (p.bullet.size_percent)
        r.bullet_size_percent = *p.bullet.size_percent / 100000.0;
    // The bullet takes after the first run, or after the end properties when the paragraph has no
    // runs.
    r.default_run = run(para, para.runs.empty() ? para.end_props : para.runs.front().props);
    // Must follow the default_run step, which supplies the colour being copied.
    if (r.bullet_color_follows_text) r.bullet_color = r.default_run.color;
    return r;
}

ResolvedRun TextStyleResolver::run(const Paragraph& para, const RunProps& props) const {
    int level = std::clamp(para.props.level.value_or(0), 0, 8);
    RunProps rp = props;
    // The run's own values rank first, then the paragraph's run defaults, then the chain.
    rp.inherit(para.props.default_run);
    rp.inherit(chain(level).default_run);
    const Theme* theme = shape_.owner ? shape_.owner->theme() : nullptr;
    ResolvedRun r;
    std::string latin = rp.latin_font.value_or("+mn-lt");
    r.font = theme ? theme->resolve_font(latin) : latin;
    // A name still starting with a plus sign is a theme reference that could not be resolved, as
    // happens when there is no theme.
    if (r.font.empty() || r.font[0] == '+') r.font = "Calibri";
    if (rp.east_asian_font) r.east_asian_font = theme ? theme->resolve_font(*rp.east_asian_font) : *rp.east_asian_font;
    if (rp.symbol_font) r.symbol_font = *rp.symbol_font;
    // Sizes are in hundredths of a point and shrink with autofit: 2400 at a scale of 0.9 gives
    // 21.6.
    r.size = (rp.size ? *rp.size / 100.0 : kDefaultSize) * body().font_scale;
    r.bold = rp.bold.value_or(false);
    r.italic = rp.italic.value_or(false);
    r.underline = rp.underline.value_or("none");
    r.strike = rp.strike.value_or("noStrike");
    r.baseline = rp.baseline.value_or(0);
    r.caps = rp.caps.value_or("none");
    r.spacing = rp.spacing ? *rp.spacing / 100.0 : 0;
    r.no_fill = rp.no_fill.value_or(false);
    if (rp.color) {
        r.color = resolve_color(*rp.color, shape_.owner);
        r.alpha = rp.color->alpha;
    } else {
        // With no colour from any source, text takes the theme's main text colour through the
        // sheet's colour map.
        Color tx1;
        tx1.kind = Color::Kind::Scheme;
        tx1.scheme = "tx1";
        r.color = resolve_color(tx1, shape_.owner);
    }
    return r;
}

}  // namespace powerpoint::model
