// Text: TextFrame, TextRange with its units (Paragraphs, Lines, Runs,
// Characters, Words) and Bound* from the text layout, Font, ParagraphFormat
// and BulletFormat over the effective formatting, and the TextFrame2 family
// that clients of PowerPoint 12 and later read by name.
#include <algorithm>

#include "objects.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/table.h"
#include "text_span.h"

namespace powerpoint::om {

// ---- TextHost ----

model::TextBody* TextHost::body() const {
    // The cell is looked up on each call, so a host whose row or column is gone answers null and
    // not a stale pointer.
    if (is_cell()) {
        model::TableCell* c = shape->table.cell(row, col);
        return c ? &c->text : nullptr;
    }
    // Points into the shape's optional text, so the pointer is good as long as that body is not
    // removed or replaced. Callers fetch it again for each use.
    return shape->text ? &*shape->text : nullptr;
}

// The identity of the text for caches. All cells of a table share the frame shape as their node,
// so it has to be used together with sub(): -1 for the shape's own text, and for cell (2, 3) the
// value (2 << 16) | 3 = 131075.
const void* TextHost::node() const { return shape; }

layout::TextLayout TextHost::layout() const {
    return is_cell() ? layout::layout_cell_text(*shape, row, col) : layout::layout_shape_text(*shape);
}

// For a cell this dereferences body(), so callers test body() for null first and answer default
// formatting in that case.
model::TextStyleResolver TextHost::style() const {
    return is_cell() ? model::TextStyleResolver(*shape, *body()) : model::TextStyleResolver(*shape);
}

// The single way by which text, fonts and paragraph formats in this file are changed. The callback
// gets the body of the shape that modify_shape passes in, so callers should work on that body and
// not on pointers fetched before.
void TextHost::edit(model::Presentation& deck, const std::function<void(model::TextBody&)>& change) const {
    int r = row, c = col;
    model::modify_shape(
        deck, *shape,
        [&](model::Shape& s) {
            // A cell that does not exist leaves the text as it is: the change is not called and no
            // error is raised.
            if (r >= 0) {
                if (model::TableCell* cell = s.table.cell(r, c)) change(cell->text);
                return;
            }
            // A new body gets one empty paragraph, so that a change which walks the paragraphs,
            // such as setting a font or an alignment on an empty shape, has something to write to.
            if (!s.text) {
                s.text.emplace();
                s.text->paragraphs.emplace_back();
            }
            change(*s.text);
        },
        "text");
}

namespace {

// One shared, constant body with a single empty paragraph. It lets readers look up a paragraph
// without a special case for shapes that have no text.
const model::TextBody& empty_body() {
    static const model::TextBody body = [] {
        model::TextBody b;
        b.paragraphs.emplace_back();
        return b;
    }();
    return body;
}

// The text of a host as seen at the time of a call.
struct TextView {
    // A reference to the model's body, or to the shared empty one, next to a copy of the text. An
    // edit can make the reference stale while the copy stays as it was, so a view is for use
    // within one call.
    const model::TextBody& body;
    std::u16string text;
};

// The host's text body, or an empty one; without building its text.
const model::TextBody& body_of(const TextHost& host) {
    // A missing body and one without paragraphs are treated alike, so the result has at least one
    // paragraph to index. Whether there is formatting to resolve is a separate question, which
    // callers put to host.body().
    const model::TextBody* b = host.body();
    return b && !b->paragraphs.empty() ? *b : empty_body();
}

TextView view_of(const TextHost& host) {
    const model::TextBody& body = body_of(host);
    // Builds the whole text each time; where the length alone is needed, text_size(body_of(host))
    // does without that.
    return {body, body.text()};
}

// The length of body.text(), without building it.
long text_size(const model::TextBody& body) {
    // Has to agree with body.text() to the character, because range() clips with this number and
    // text() then cuts the real string by it. Runs "ab", a break and "c", followed by a paragraph
    // "de", count 2 + 1 + 1 + 1 + 2 = 7.
    long n = 0;
    for (size_t i = 0; i < body.paragraphs.size(); ++i) {
        // The separator stands between paragraphs, so the first one adds none.
        if (i) ++n;
        for (const auto& r : body.paragraphs[i].runs)
            n += r.kind == model::TextRun::Kind::Break ? 1 : long(r.text.size());
    }
    return n;
}

// Characters(start, length) of a range, as pick_units answers for units of
// one character, without listing them.
Span character_span(Span range, long start, long length) {
    // A negative length is treated as empty here; a caller with a range of the whole text has to
    // turn it into real positions first.
    const long n = std::max(range.length, 0L);
    // An omitted start arrives as -1 and, like 0, means the first character.
    if (start < 1) start = 1;
    // Past the end the answer is an empty span at the end of the range, not an error.
    if (n == 0 || start > n) return {range.end(), 0};
    // start and last are 1-based and count from the start of the range. A negative length runs to
    // its end, and a longer one is cut there. Range {10, 5} with start 2 and length 3 gives last =
    // 4 and the span {11, 3}.
    long last = length < 0 ? n : std::min(n, start + length - 1);
    // A length of 0 is answered as one character: the same range with start 2 and length 0 gives
    // {11, 1}.
    if (length == 0) last = start;
    return {range.first + start - 1, last - start + 1};
}

long align_code(const std::string& a) {
    static const std::pair<const char*, long> kAlign[] = {{"l", 1},    {"ctr", 2},      {"r", 3},      {"just", 4},
                                                          {"dist", 5}, {"thaiDist", 6}, {"justLow", 7}};
    // A linear search over seven names. A name that is not in the table, the empty one included,
    // falls through to left.
    for (auto [name, code] : kAlign)
        if (a == name) return code;
    return PowerPoint::ppAlignLeft;
}

std::string align_name(long code) {
    // The inverse of align_code: the order here must follow the codes 1 to 7 in kAlign, or an
    // alignment would read back as another one than was set.
    static const char* kNames[] = {"l", "ctr", "r", "just", "dist", "thaiDist", "justLow"};
    // Comes before the index, since the code is the client's own number.
    if (code < 1 || code > 7) fail(E_INVALIDARG, u"ParagraphFormat.Alignment : Invalid enumeration value.");
    return kNames[code - 1];
}

// A colour seen through two callbacks, so the same object serves a font, a bullet or a fixed
// colour. The callbacks own whatever they need to stay valid, since this object may outlive the
// one that made it.
class ColorFormatObject : public Automation<ColorFormatObject, PowerPoint::ColorFormat> {
public:
    ColorFormatObject(std::function<std::uint32_t()> get, std::function<void(std::uint32_t)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    static const win::DispatchTable<ColorFormatObject>& dispatch_table() {
        using S = ColorFormatObject;
        // Clients count red in the low byte, the callbacks in the high one, so RGB is converted
        // both ways: pure red is 0xFF0000 inside and 255 for the client.
        static const win::DispatchTable<S> table{
            {u"RGB", 0, win::getter([](S& s) { return to_bgr(s.get_()); }), win::setter([](S& s, long bgr) {
                 // An empty set_ marks a colour as read-only, as color_object() makes it.
                 if (!s.set_) fail(E_FAIL, u"ColorFormat.RGB : this colour cannot be changed.");
                 s.set_(from_bgr(bgr));
             })},
            {u"Type", 1, win::getter([](S&) { return 1L; })},  // msoColorTypeRGB
            {u"SchemeColor", 2, win::getter([](S&) { return 0L; }), win::setter([](S&, long) {})},
            {u"Brightness", 3, win::getter([](S&) { return 0.0f; })},
        };
        return table;
    }

private:
    std::function<std::uint32_t()> get_;
    std::function<void(std::uint32_t)> set_;
};

// ---- Font ----

class FontObject : public Automation<FontObject, PowerPoint::Font> {
public:
    // Keeps the range as it was when Font was asked for; it is not adjusted when the text later
    // changes length.
    FontObject(DocRef doc, TextHost host, Span range) : doc_(std::move(doc)), host_(host), range_(range) {}
    static const win::DispatchTable<FontObject>& dispatch_table();

    // The effective formatting of the range's first character.
    model::ResolvedRun resolved() {
        doc_->model();
        const model::TextBody& body = body_of(host_);
        // Finds the paragraph and run of the first character. A negative run means that the
        // position lies in no run.
        RunAt at = run_at(body, range_.first);
        const model::Paragraph& p = body.paragraphs[size_t(at.paragraph)];
        // Without a run at the position, the formatting is that of the paragraph's last run, as
        // for a caret behind the text, or of the paragraph end when there are no runs at all.
        const model::RunProps& props = at.run >= 0      ? p.runs[size_t(at.run)].props
                                       : p.runs.empty() ? p.end_props
                                                        : p.runs.back().props;
        // Must stay before the use of style(), which for a cell dereferences the body.
        if (!host_.body()) return model::ResolvedRun{};
        // p and props are references into the body, so the addresses handed over are those of the
        // model's own objects and not of local copies. The lambda holds the actual resolving, for
        // resolved_run to call.
        return doc_->resolved_run(&p, &props, [&] { return host_.style().run(p, props); });
    }
    // Applies a change to every run the range touches (and to the paragraph
    // end when the range covers it).
    void change(const std::function<void(model::RunProps&)>& fn) {
        // The range is half-open: first is in it, end is not.
        long first = range_.first, end = range_.end();
        host_.edit(doc_->model(), [&](model::TextBody& body) {
            long at = 0;
            for (size_t i = 0; i < body.paragraphs.size(); ++i) {
                model::Paragraph& p = body.paragraphs[i];
                long para_start = at;
                for (model::TextRun& r : p.runs) {
                    long n = long(r.text.size());
                    // A run changes as a whole when any part of it is in the range; runs are not
                    // split. With runs "abc" and "def", the range {2, 2} touches both. An empty
                    // range takes the run it lies inside of, or one that starts exactly there.
                    if ((n && at < end && at + n > first) || (range_.length == 0 && at == first)) fn(r.props);
                    at += n;
                }
                // For a paragraph without runs this is the one place where the change can be kept,
                // so that an empty shape remembers the font it was given.
                if (at >= first && para_start <= end) fn(p.end_props);
                // Steps over the separator between two paragraphs, which has a position of its own
                // in the text.
                ++at;
            }
        });
    }

private:
    DocRef doc_;
    TextHost host_;
    Span range_;
};

const win::DispatchTable<FontObject>& FontObject::dispatch_table() {
    using S = FontObject;
    // Getters answer for the first character of the range, while setters go through change() and
    // reach all of it. Superscript and Subscript are two views of one baseline value, told apart
    // by its sign, so setting either to false writes 0 and clears the other too.
    static const win::DispatchTable<S> table{
        {u"Name", 0, win::getter([](S& s) { return u16(s.resolved().font); }), win::setter([](S& s, std::u16string v) {
             std::string face = u8(v);
             s.change([&](model::RunProps& p) { p.latin_font = face; });
         })},
        {u"Size", 1, win::getter([](S& s) { return float(s.resolved().size); }), win::setter([](S& s, float v) {
             // Checked before the change, so a refused size leaves no edit behind.
             if (v < 1 || v > 4000) fail(E_INVALIDARG, u"Font.Size : The value is out of range.");
             // The model keeps hundredths of a point, the client gives points: 10.5 is stored as
             // 1050.
             s.change([&](model::RunProps& p) { p.size = int(std::lround(v * 100)); });
         })},
        {u"Color", 2, win::getter([](S& s) {
             // The colour object works through a plain pointer to this font. The shared reference
             // taken beside it goes into both callbacks and keeps the font alive for as long as
             // the client holds the colour.
             FontObject* self = &s;
             IDispatchPtr keep = s.share();
             return (new ColorFormatObject([self, keep] { return self->resolved().color; },
                                           [self, keep](std::uint32_t rgb) {
                                               // Writes a fixed RGB colour into the runs, in place
                                               // of whatever kind of colour they had.
                                               self->change(
                                                   [&](model::RunProps& p) { p.color = model::Color::from_rgb(rgb); });
                                           }))
                 ->take();
         })},
        {u"Bold", 3, win::getter([](S& s) { return tri(s.resolved().bold); }),
         win::setter([](S& s, long v) { s.change([&](model::RunProps& p) { p.bold = from_tri(v); }); })},
        {u"Italic", 4, win::getter([](S& s) { return tri(s.resolved().italic); }),
         win::setter([](S& s, long v) { s.change([&](model::RunProps& p) { p.italic = from_tri(v); }); })},
        {u"Underline", 5, win::getter([](S& s) { return tri(s.resolved().underline != "none"); }),
         win::setter(
             [](S& s, long v) { s.change([&](model::RunProps& p) { p.underline = from_tri(v) ? "sng" : "none"; }); })},
        {u"Superscript", 6, win::getter([](S& s) { return tri(s.resolved().baseline > 0); }),
         win::setter(
             [](S& s, long v) { s.change([&](model::RunProps& p) { p.baseline = from_tri(v) ? 30000 : 0; }); })},
        {u"Subscript", 7, win::getter([](S& s) { return tri(s.resolved().baseline < 0); }),
         win::setter(
             [](S& s, long v) { s.change([&](model::RunProps& p) { p.baseline = from_tri(v) ? -25000 : 0; }); })},
        {u"BaseLineOffset", 8, win::getter([](S& s) { return float(s.resolved().baseline / 100000.0); }),
         win::setter([](S& s, float v) {
             // The offset is a fraction for the client and is stored times 100000: 0.3 becomes
             // 30000, the same value that Superscript writes.
             s.change([&](model::RunProps& p) { p.baseline = int(std::lround(v * 100000.0)); });
         })},
        {u"Shadow", 9, win::getter([](S&) { return tri(false); }), win::setter([](S&, long) {})},
        {u"Emboss", 10, win::getter([](S&) { return tri(false); }), win::setter([](S&, long) {})},
        {u"Embedded", 11, win::getter([](S& s) {
             // Compares the effective Latin face of the first character with the presentation's
             // list of embedded fonts, by exact name.
             const auto& fonts = s.doc_->model().embedded_fonts;
             return tri(std::find(fonts.begin(), fonts.end(), s.resolved().font) != fonts.end());
         })},
        {u"NameFarEast", 12, win::getter([](S& s) { return u16(s.resolved().east_asian_font); })},
        {u"NameComplexScript", 13, win::getter([](S& s) { return u16(s.resolved().font); })},
    };
    return table;
}

// ---- Bullets and paragraphs ----

class ParagraphFormatObject : public Automation<ParagraphFormatObject, PowerPoint::ParagraphFormat> {
public:
    ParagraphFormatObject(DocRef doc, TextHost host, Span range) : doc_(std::move(doc)), host_(host), range_(range) {}
    static const win::DispatchTable<ParagraphFormatObject>& dispatch_table();

    // The effective formatting of the paragraph in which the range starts. Getters answer from it
    // even when the range covers several paragraphs.
    model::ResolvedParagraph resolved() {
        doc_->model();
        TextView v = view_of(host_);
        RunAt at = run_at(v.body, range_.first);
        // A text that has no body yet answers default formatting. The check has to come before
        // style(), which needs the body of a cell.
        if (!host_.body()) return model::ResolvedParagraph{};
        return host_.style().paragraph(v.body.paragraphs[size_t(at.paragraph)]);
    }
    // The result refers into the host's body or the shared empty one, not into the local view, so
    // it remains valid after the return, up to the next edit of the text.
    const model::Paragraph& first_paragraph() {
        TextView v = view_of(host_);
        return v.body.paragraphs[size_t(run_at(v.body, range_.first).paragraph)];
    }
    // The formatting of the paragraph's first run, wherever in the paragraph the range begins. The
    // bullet stands in front of that run and takes from it what it does not define itself.
    model::ResolvedRun first_run() {
        const model::Paragraph& p = first_paragraph();
        if (!host_.body()) return model::ResolvedRun{};
        return host_.style().run(p, p.runs.empty() ? p.end_props : p.runs.front().props);
    }
    void change(const std::function<void(model::ParagraphProps&)>& fn) {
        Span range = range_;
        host_.edit(doc_->model(), [&](model::TextBody& body) {
            // One span per paragraph in the same order, so i indexes the spans and the paragraphs
            // alike.
            std::vector<Span> spans = paragraph_spans(body);
            for (size_t i = 0; i < spans.size(); ++i) {
                // An empty range counts as inside a paragraph at both its start and its end, so a
                // caret behind the last character still finds it. Otherwise the two must overlap:
                // with spans {0, 4} and {4, 3}, the range {4, 2} meets the second alone, because
                // the first ends at 4.
                bool meets = range.length == 0 ? (range.first >= spans[i].first && range.first <= spans[i].end())
                                               : (spans[i].end() > range.first && spans[i].first < range.end());
                if (meets) fn(body.paragraphs[i].props);
            }
        });
    }
    // Space as PowerPoint reports it: points, or lines when the rule is by line.
    static float space(double percent, double points) { return float(points > 0 ? points : percent); }

private:
    DocRef doc_;
    TextHost host_;
    Span range_;
};

// The bullet's font as PowerPoint reads it: the bullet's own face, size and
// colour where the paragraph gives them, else the first run's. Its colour is
// the bullet's own (a:buClr) once set.
class BulletFontObject : public Automation<BulletFontObject, PowerPoint::Font> {
public:
    // owner_ is a plain pointer to the paragraph format and keep_ the reference that keeps it
    // alive. The two must name the same object.
    BulletFontObject(IDispatchPtr paragraph_format, ParagraphFormatObject* owner)
        : keep_(std::move(paragraph_format)), owner_(owner) {}
    static const win::DispatchTable<BulletFontObject>& dispatch_table() {
        using S = BulletFontObject;
        static const win::DispatchTable<S> table{
            {u"Name", 0, win::getter([](S& s) {
                 model::ResolvedParagraph p = s.owner_->resolved();
                 // An empty bullet_font means that the paragraph gives the bullet no face of its
                 // own.
                 return u16(p.bullet_font.empty() ? s.owner_->first_run().font : p.bullet_font);
             })},
            {u"Size", 1, win::getter([](S& s) {
                 model::ResolvedParagraph p = s.owner_->resolved();
                 // A size in points wins. Otherwise the percent is a factor on the first run's
                 // size: 0.75 with text of 24 points gives 18.
                 return float(p.bullet_size_points > 0 ? p.bullet_size_points
                                                       : s.owner_->first_run().size * p.bullet_size_percent);
             })},
            {u"Color", 2, win::getter([](S& s) {
                 // Both are copied out of this object, so the colour the client gets depends on
                 // the paragraph format and not on the BulletFont, which may be released first.
                 ParagraphFormatObject* owner = s.owner_;
                 IDispatchPtr keep = s.keep_;
                 return color_format(
                     [owner, keep] { return owner->resolved().bullet_color; },
                     [owner, keep](std::uint32_t rgb) {
                         // Writes the bullet's colour in each paragraph the range meets; the
                         // colour of the text runs is left alone.
                         owner->change([&](model::ParagraphProps& p) { p.bullet.color = model::Color::from_rgb(rgb); });
                     });
             })},
        };
        return table;
    }

private:
    IDispatchPtr keep_;
    ParagraphFormatObject* owner_;
};

class BulletFormatObject : public Automation<BulletFormatObject, PowerPoint::BulletFormat> {
public:
    // Built by ParagraphFormat.Bullet with its own shared reference and its address. Reads and
    // changes go through owner_, so a bullet change reaches the same paragraphs as any other
    // paragraph format.
    explicit BulletFormatObject(IDispatchPtr paragraph_format, ParagraphFormatObject* owner)
        : keep_(std::move(paragraph_format)), owner_(owner) {}
    static const win::DispatchTable<BulletFormatObject>& dispatch_table() {
        using S = BulletFormatObject;
        using K = model::Bullet::Kind;
        static const win::DispatchTable<S> table{
            {u"Type", 1, win::getter([](S& s) {
                 // Asks for the effective kind, so a bullet that comes from a layout or master is
                 // reported as well. Kinds without a case, None and Inherit among them, read as no
                 // bullet.
                 switch (s.owner_->resolved().bullet.kind) {
                     case K::Char:
                         return long(PowerPoint::ppBulletUnnumbered);
                     case K::AutoNumber:
                         return long(PowerPoint::ppBulletNumbered);
                     case K::Picture:
                         return long(PowerPoint::ppBulletPicture);
                     default:
                         return long(PowerPoint::ppBulletNone);
                 }
             }),
             win::setter([](S& s, long v) {
                 s.owner_->change([&](model::ParagraphProps& p) {
                     // None and numbered are matched by name, and any other value makes a
                     // character bullet.
                     p.bullet.kind = v == PowerPoint::ppBulletNone       ? K::None
                                     : v == PowerPoint::ppBulletNumbered ? K::AutoNumber
                                                                         : K::Char;
                     // The kind alone would leave a bullet with nothing to draw, so a character is
                     // supplied when there is none. One that is present is kept, and since
                     // switching to None does not erase it, it comes back when the bullet is
                     // turned on again. The numbering scheme below is treated the same way.
                     if (p.bullet.kind == K::Char && p.bullet.character.empty()) p.bullet.character = u"\u2022";
                     if (p.bullet.kind == K::AutoNumber && p.bullet.autonumber_scheme.empty())
                         p.bullet.autonumber_scheme = "arabicPeriod";
                 });
             })},
            {u"Visible", 2, win::getter([](S& s) {
                 // Inherit that is still there after resolving means that no level gave a bullet,
                 // so it counts as not visible.
                 K k = s.owner_->resolved().bullet.kind;
                 return tri(k != K::None && k != K::Inherit);
             }),
             win::setter([](S& s, long v) {
                 s.owner_->change([&](model::ParagraphProps& p) {
                     p.bullet.kind = from_tri(v) ? K::Char : K::None;
                     if (from_tri(v) && p.bullet.character.empty()) p.bullet.character = u"\u2022";
                 });
             })},
            {u"Font", 3, win::getter([](S& s) { return (new BulletFontObject(s.keep_, s.owner_))->take(); })},
            {u"Character", 4, win::getter([](S& s) {
                 // resolved() returns a temporary; binding a reference to its member keeps the
                 // whole temporary alive to the end of the getter.
                 const std::u16string& c = s.owner_->resolved().bullet.character;
                 // The first UTF-16 unit as a number, 8226 for U+2022, or 0 when there is no
                 // character.
                 return long(c.empty() ? 0 : c[0]);
             }),
             win::setter([](S& s, long v) {
                 s.owner_->change([&](model::ParagraphProps& p) {
                     // Setting a character also sets the kind, so a numbered or bulletless
                     // paragraph shows it at once.
                     p.bullet.kind = model::Bullet::Kind::Char;
                     p.bullet.character = std::u16string(1, char16_t(v));
                 });
             })},
            {u"StartValue", 5, win::getter([](S& s) { return long(s.owner_->resolved().bullet.start_at); }),
             win::setter([](S& s, long v) {
                 s.owner_->change([&](model::ParagraphProps& p) { p.bullet.start_at = int(v); });
             })},
            {u"RelativeSize", 6, win::getter([](S& s) { return float(s.owner_->resolved().bullet_size_percent); })},
            {u"UseTextFont", 7, win::getter([](S& s) { return tri(s.owner_->resolved().bullet_font.empty()); })},
            {u"UseTextColor", 8, win::getter([](S& s) { return tri(s.owner_->resolved().bullet_color_follows_text); })},
        };
        return table;
    }

private:
    IDispatchPtr keep_;
    ParagraphFormatObject* owner_;
};

const win::DispatchTable<ParagraphFormatObject>& ParagraphFormatObject::dispatch_table() {
    using S = ParagraphFormatObject;
    // Fills one of the two fields and leaves the other at its default, which is how the model
    // tells the rules apart. Lines are stored times 100000 and points times 100: 1.5 lines gives
    // 150000 and 6 points gives 600.
    auto spacing = [](float v, bool lines) {
        model::Spacing sp;
        if (lines)
            sp.percent = int(std::lround(v * 100000.0));
        else
            sp.points = int(std::lround(v * 100.0));
        return sp;
    };
    static const win::DispatchTable<S> table{
        {u"Alignment", 1, win::getter([](S& s) { return align_code(s.resolved().align); }),
         win::setter([](S& s, long v) {
             // The name is worked out before the edit starts, so an invalid code fails with the
             // text untouched.
             std::string a = align_name(v);
             s.change([&](model::ParagraphProps& p) { p.align = a; });
         })},
        {u"SpaceBefore", 2, win::getter([](S& s) {
             auto p = s.resolved();
             return space(p.space_before_percent, p.space_before_points);
         }),
         win::setter([spacing](S& s, float v) {
             // The number from the client has no unit, so it is read by the rule now in force:
             // lines if the effective spacing is a percentage, points otherwise. A paragraph with
             // no space before has neither, so 6 means 6 points. The rule must be read before the
             // change, which overwrites it.
             bool lines = s.resolved().space_before_points <= 0 && s.resolved().space_before_percent > 0;
             s.change([&](model::ParagraphProps& p) { p.space_before = spacing(v, lines); });
         })},
        {u"SpaceAfter", 3, win::getter([](S& s) {
             auto p = s.resolved();
             return space(p.space_after_percent, p.space_after_points);
         }),
         win::setter([spacing](S& s, float v) {
             // The same choice as for SpaceBefore, made from the space after the paragraph.
             bool lines = s.resolved().space_after_points <= 0 && s.resolved().space_after_percent > 0;
             s.change([&](model::ParagraphProps& p) { p.space_after = spacing(v, lines); });
         })},
        {u"SpaceWithin", 4, win::getter([](S& s) {
             auto p = s.resolved();
             return space(p.line_spacing_percent, p.line_spacing_points);
         }),
         win::setter([spacing](S& s, float v) {
             s.change([&](model::ParagraphProps& p) { p.line_spacing = spacing(v, true); });
         })},
        {u"LineRuleBefore", 5, win::getter([](S& s) { return tri(s.resolved().space_before_points <= 0); })},
        {u"LineRuleAfter", 6, win::getter([](S& s) { return tri(s.resolved().space_after_points <= 0); })},
        {u"LineRuleWithin", 7, win::getter([](S& s) { return tri(s.resolved().line_spacing_points <= 0); })},
        {u"TextDirection", 8, win::getter([](S& s) {
             return s.resolved().rtl ? long(PowerPoint::ppDirectionRightToLeft)
                                     : long(PowerPoint::ppDirectionLeftToRight);
         }),
         win::setter([](S& s, long v) {
             s.change([&](model::ParagraphProps& p) { p.rtl = v == PowerPoint::ppDirectionRightToLeft; });
         })},
        {u"Bullet", 9, win::getter([](S& s) { return (new BulletFormatObject(s.share(), &s))->take(); })},
    };
    return table;
}

// ---- TextRange ----

class TextRangeObject : public Automation<TextRangeObject, PowerPoint::TextRange> {
public:
    // `count` is the number of units (paragraphs, lines, runs...) the range
    // was picked as, which TextRange.Count answers.
    TextRangeObject(DocRef doc, TextHost host, Span range, long count = 1)
        : doc_(std::move(doc)), host_(host), range_(range), count_(count) {}
    static const win::DispatchTable<TextRangeObject>& dispatch_table();

    // The range clipped to the text as it is now. A range of the whole text
    // (length -1, as TextFrame.TextRange makes it) follows edits of the text.
    Span range() {
        doc_->model();
        long size = text_size(body_of(host_));
        // Worked out anew on each call, which is how a range of the whole text follows edits.
        if (range_.length < 0) return {0, size};
        // The start is clipped first and the length then fitted to what is left. With a text of 4
        // characters, {3, 5} becomes {3, 1} and {6, 2} becomes the empty {4, 0}.
        long first = std::min(range_.first, size);
        return {first, std::min(range_.length, size - first)};
    }
    std::u16string text() {
        Span r = range();
        // substr throws if the start lies past the end; the clipping in range() rules that out,
        // provided that text_size and the built text agree.
        return view_of(host_).text.substr(size_t(r.first), size_t(r.length));
    }
    // The span is in positions of the whole text, not relative to this range. The new range has a
    // Count of 1.
    IDispatchPtr sub(Span s) { return (new TextRangeObject(doc_, host_, s))->take(); }
    // The layout is asked for by node and sub, since cells of one table share the node. The
    // document returns a reference, so the result is not to be kept across an edit.
    const layout::TextLayout& layout_of_host() {
        return doc_->text_layout(host_.node(), host_.sub(), [this] { return host_.layout(); });
    }
    // Shared by Paragraphs, Lines, Runs and Words: `all` lists the units of the whole text, and
    // the pick is made among those in this range. The new range gets both the span of the units
    // picked and their number.
    IDispatchPtr units(const std::vector<Span>& all, long start, long length) {
        Span r = range();
        long in = long(units_in(all, r).size());
        long first = std::max(start, 1L);
        // Numbers are 1-based within the range. A negative length means up to the last unit and 0
        // is answered as one unit, in line with character_span.
        long last = length < 0 ? in : length == 0 ? first : std::min(in, first + length - 1);
        // Of 5 paragraphs, (2, 3) gives last = 4 and a count of 3, while (4, 3) is cut at 5 and
        // counts 2. A start behind the last unit counts 0.
        long count = first > in ? 0 : last - first + 1;
        return (new TextRangeObject(doc_, host_, pick_units(all, r, start, length), count))->take();
    }
    // Characters(start, length), as units() answers for units of one
    // character, without listing every character of the text.
    IDispatchPtr characters(long start, long length) {
        Span r = range();
        // With an empty range there is nothing to compute from, so the characters are listed after
        // all and units() decides, as it does for any other kind of unit.
        if (r.length <= 0) {
            std::vector<Span> all;
            long n = text_size(body_of(host_));
            for (long i = 0; i < n; ++i) all.push_back({i, 1});
            return units(all, start, length);
        }
        // Each character is one unit, so the length is also the number of units. The steps below
        // repeat those of units() and must change together with them.
        const long in = r.length;
        const long first = std::max(start, 1L);
        const long last = length < 0 ? in : length == 0 ? first : std::min(in, first + length - 1);
        const long count = first > in ? 0 : last - first + 1;
        return (new TextRangeObject(doc_, host_, character_span(r, start, length), count))->take();
    }
    // Lines exist only in the layout, so this lays the text out if need be. The spans use the same
    // character positions as the text.
    std::vector<Span> lines() {
        const layout::TextLayout& l = layout_of_host();
        std::vector<Span> out;
        for (const layout::LineBox& line : l.lines) out.push_back({line.first_char, line.length});
        // A layout without lines still has to give units to pick from, so each paragraph stands
        // for a line.
        if (out.empty()) return paragraph_spans(view_of(host_).body);
        return out;
    }
    // The rectangle that the layout gives for the characters of the clipped range; the four Bound
    // properties each take one side or size of it.
    layout::BoxPt bounds() {
        Span r = range();
        return layout_of_host().bounds(int(r.first), int(r.length));
    }
    void set_text(const std::u16string& value) {
        Span r = range();
        // The new text is put together before the edit, while the positions in r still match the
        // body.
        std::u16string all = view_of(host_).text;
        std::u16string next = all.substr(0, size_t(r.first)) + value + all.substr(size_t(r.end()));
        // The body gets the complete new text, not just the replaced piece. "Hello world" with the
        // range {0, 5} set to "Bye" is passed on as "Bye world".
        host_.edit(doc_->model(), [&](model::TextBody& body) { body.set_text(next); });
        // A range with a fixed length now covers the new text, {0, 3} in that example, so a second
        // assignment replaces it and not its neighbours. A range of the whole text keeps its
        // negative length and goes on following the text.
        if (range_.length >= 0) range_ = {r.first, long(value.size())};
    }
    // Returns a pointer into the model's run, for the click or the hover action of the first
    // character. It is null when there is no run there, and an edit of the text can make it stale.
    model::Action* run_action(bool hover) {
        model::TextBody* body = host_.body();
        if (!body || body->paragraphs.empty()) return nullptr;
        RunAt at = run_at(*body, range().first);
        model::Paragraph& p = body->paragraphs[size_t(at.paragraph)];
        if (at.run < 0) return nullptr;
        return hover ? &p.runs[size_t(at.run)].props.hover : &p.runs[size_t(at.run)].props.click;
    }
    const TextHost& host() const { return host_; }
    const DocRef& doc() const { return doc_; }

    // Fixed when the range was made. Later edits of the text do not change it.
    long count() const { return count_; }

private:
    DocRef doc_;
    TextHost host_;
    Span range_;
    long count_;
};

const win::DispatchTable<TextRangeObject>& TextRangeObject::dispatch_table() {
    using S = TextRangeObject;
    // Turns a function that lists the units of a text into a method with optional Start and
    // Length. The function pointer is captured by value, as the static table outlives this call.
    auto split = [](std::vector<Span> (*units)(S&)) {
        return [units](S& s, std::optional<long> start, std::optional<long> length) {
            // The inner call runs the listing function, the outer one is the member that picks. An
            // omitted argument becomes -1, which units() reads as the first unit for Start and as
            // up to the last for Length.
            return s.units(units(s), start.value_or(-1), length.value_or(-1));
        };
    };
    static const win::DispatchTable<S> table{
        {u"Text", 0, win::getter(&S::text), win::setter(&S::set_text)},
        {u"Start", 1, win::getter([](S& s) { return s.range().first + 1; })},
        {u"Length", 2, win::getter([](S& s) { return s.range().length; })},
        {u"IndentLevel", 3, win::getter([](S& s) {
             model::TextBody* body = s.host().body();
             // Without text the level is the first one, and style() is not reached.
             if (!body || body->paragraphs.empty()) return 1L;
             const model::Paragraph& p = body->paragraphs[size_t(run_at(*body, s.range().first).paragraph)];
             // The model counts levels from 0 and the client from 1. The level is the effective
             // one of the paragraph in which the range starts.
             return long(s.host().style().paragraph(p).level + 1);
         }),
         win::setter([](S& s, long v) {
             // 1 to 9 for the client are 0 to 8 in the model. The check comes before the edit.
             if (v < 1 || v > 9) fail(E_INVALIDARG, u"TextRange.IndentLevel : The value is out of range.");
             // A temporary paragraph format, used for its change(), so that the level reaches
             // exactly the paragraphs that a ParagraphFormat of this range would.
             ParagraphFormatObject(s.doc(), s.host(), s.range()).change([&](model::ParagraphProps& p) {
                 p.level = int(v - 1);
             });
         })},
        {u"BoundLeft", 4, win::getter([](S& s) { return float(s.bounds().left); })},
        {u"BoundTop", 5, win::getter([](S& s) { return float(s.bounds().top); })},
        {u"BoundWidth", 6, win::getter([](S& s) { return float(s.bounds().width); })},
        {u"BoundHeight", 7, win::getter([](S& s) { return float(s.bounds().height); })},
        {u"Font", 8, win::getter([](S& s) { return (new FontObject(s.doc(), s.host(), s.range()))->take(); })},
        {u"ParagraphFormat", 9,
         win::getter([](S& s) { return (new ParagraphFormatObject(s.doc(), s.host(), s.range()))->take(); })},
        {u"ActionSettings", 10, win::getter([](S& s) {
             model::Action* click = s.run_action(false);
             model::Action* hover = s.run_action(true);
             // Stand in for text without a run, since the settings object gets an address in
             // either case. They are static because that object lives on after this getter
             // returns.
             static model::Action none_click, none_hover;
             return action_settings_object(s.doc(), click ? click : &none_click, hover ? hover : &none_hover,
                                           s.host().shape);
         })},
        {u"Count", 11, win::getter([](S& s) { return s.count(); })},
        {u"Paragraphs", 12, win::method(split([](S& s) { return paragraph_spans(view_of(s.host()).body); })),
         win::params(u"Start", u"Length")},
        {u"Lines", 13, win::method(split([](S& s) { return s.lines(); })), win::params(u"Start", u"Length")},
        {u"Characters", 14, win::method([](S& s, std::optional<long> start, std::optional<long> length) {
             return s.characters(start.value_or(-1), length.value_or(-1));
         }),
         win::params(u"Start", u"Length")},
        {u"Runs", 15, win::method(split([](S& s) { return run_spans(view_of(s.host()).body); })),
         win::params(u"Start", u"Length")},
        {u"Words", 16, win::method(split([](S& s) { return word_spans(view_of(s.host()).text); })),
         win::params(u"Start", u"Length")},
        {u"Sentences", 17, win::method(split([](S& s) { return paragraph_spans(view_of(s.host()).body); })),
         win::params(u"Start", u"Length")},
        {u"Find", 18,
         win::method([](S& s, std::u16string what, std::optional<long> after, std::optional<long> match_case,
                        std::optional<long> whole_words) -> IDispatchPtr {
             // An empty string would match at the first place tried, so it is answered as not
             // found.
             if (what.empty()) return IDispatchPtr();
             Span r = s.range();
             // The search sees the range alone, so matches start and end inside it, and positions
             // count from its start.
             std::u16string hay = s.text();
             std::u16string needle = what;
             // Without MatchCase both sides are folded alike. Places found in the folded text are
             // used for the original one, so folding must not change the number of characters.
             if (!match_case.value_or(0)) {
                 hay = win::fold_case(hay);
                 needle = win::fold_case(needle);
             }
             // After is the 1-based number of the last character to skip, which is the same as the
             // 0-based index of the first to look at: 5 starts at the sixth character. Omitted or
             // negative, the search starts at the beginning.
             size_t from = size_t(std::max(0L, after.value_or(0)));
             auto word_char = [](char16_t c) { return c != u' ' && c != u'\r' && c != u'\v' && c != u'\t'; };
             // After a refused match the search moves on by one character, so that matches which
             // overlap it are tried too.
             for (size_t at = hay.find(needle, from); at != std::u16string::npos; at = hay.find(needle, at + 1)) {
                 // With WholeWords, the characters on both sides must be separators as defined
                 // above. The edges of the range also count as such, since nothing outside it is
                 // in hay.
                 if (whole_words.value_or(0) &&
                     ((at > 0 && word_char(hay[at - 1])) ||
                      (at + needle.size() < hay.size() && word_char(hay[at + needle.size()]))))
                     continue;
                 // Turns the place in the range back into a position in the whole text.
                 return s.sub({r.first + long(at), long(needle.size())});
             }
             return IDispatchPtr();
         }),
         win::params(u"FindWhat", u"After", u"MatchCase", u"WholeWords")},
        {u"Select", 19, win::method([](S& s) {
             // The kind of selection and the two lists describe one state and are set together;
             // slides left in the list would contradict a text selection.
             WindowState& w = s.doc()->window();
             w.selection = PowerPoint::ppSelectionText;
             w.selected_shapes = {s.host().shape};
             w.selected_slides.clear();
         })},
        {u"Delete", 20, win::method([](S& s) { s.set_text(u""); })},
        {u"Parent", 21, win::getter([](S& s) { return text_frame_object(s.doc(), s.host()); })},
        {u"InsertAfter", 22, win::method([](S& s, std::u16string text) {
             // Inserts at the end of the range and returns a range of just the new text. In "abcd"
             // with the range {0, 2}, inserting "X" gives "abXcd" and returns {2, 1}. Unlike
             // set_text, this leaves the range's own positions alone.
             Span r = s.range();
             std::u16string all = view_of(s.host()).text;
             std::u16string next = all.substr(0, size_t(r.end())) + text + all.substr(size_t(r.end()));
             s.host().edit(s.doc()->model(), [&](model::TextBody& body) { body.set_text(next); });
             return s.sub({r.end(), long(text.size())});
         }),
         win::params(u"NewText")},
    };
    return table;
}

// ---- TextFrame ----

long orientation_code(const std::string& vert) {
    // Several model values share one Office code, so reading loses detail: eaVert and
    // mongolianVert both read as far-eastern vertical. An unknown or empty value is horizontal.
    if (vert == "vert") return Office::msoTextOrientationDownward;
    if (vert == "vert270") return Office::msoTextOrientationUpward;
    if (vert == "eaVert" || vert == "mongolianVert") return Office::msoTextOrientationVerticalFarEast;
    if (vert == "wordArtVert" || vert == "wordArtVertRtl") return Office::msoTextOrientationVertical;
    return Office::msoTextOrientationHorizontal;
}

// Made through text_frame_object() and cached by shape and cell. Getters read the effective body
// properties through body(), while setters write to the text's own body through the host.
class TextFrameObject : public Automation<TextFrameObject, PowerPoint::TextFrame>, public DocBound {
public:
    TextFrameObject(DocRef doc, CacheKey key, TextHost host) : DocBound(std::move(doc), key), host_(host) {}
    ~TextFrameObject() override { leave_cache(dispatch()); }
    static const win::DispatchTable<TextFrameObject>& dispatch_table() {
        using S = TextFrameObject;
        // Makes a getter out of a pointer to one of the inset members, so the four margins share
        // one body. The pointer is captured by value for the static table.
        auto margin = [](double model::ResolvedBody::*field) {
            return [field](S& s) { return float(s.body().*field); };
        };
        static const win::DispatchTable<S> table{
            {u"Orientation", 1, win::getter([](S& s) { return orientation_code(s.body().vert); }),
             win::setter([](S& s, long v) {
                 std::string vert = v == Office::msoTextOrientationUpward            ? "vert270"
                                    : v == Office::msoTextOrientationDownward        ? "vert"
                                    : v == Office::msoTextOrientationVerticalFarEast ? "eaVert"
                                                                                     : "horz";
                 s.host_.edit(s.deck(), [&](model::TextBody& b) { b.body.vert = vert; });
             })},
            {u"AutoSize", 2, win::getter([](S& s) {
                 // Fitting the shape to the text is the one mode reported as such; any other
                 // autofit reads as none.
                 return s.body().autofit == model::BodyProps::AutoFit::Shape
                            ? long(PowerPoint::ppAutoSizeShapeToFitText)
                            : long(PowerPoint::ppAutoSizeNone);
             }),
             win::setter([](S& s, long v) {
                 s.host_.edit(s.deck(), [&](model::TextBody& b) {
                     // ppAutoSizeNone is 0, so any other value turns fitting on.
                     b.body.autofit = v ? model::BodyProps::AutoFit::Shape : model::BodyProps::AutoFit::None;
                 });
             })},
            {u"HasText", 3, win::getter([](S& s) {
                 s.deck();
                 model::TextBody* b = s.host_.body();
                 return tri(b && b->has_text());
             })},
            {u"TextRange", 4, win::getter([](S& s) {
                 s.deck();
                 // The length of -1 makes a range of the whole text, which goes on following it as
                 // it is edited.
                 return text_range_object(s.doc_ref(), s.host_, 0, -1);
             })},
            {u"WordWrap", 5, win::getter([](S& s) { return tri(s.body().wrap); }), win::setter([](S& s, long v) {
                 s.host_.edit(s.deck(), [&](model::TextBody& b) { b.body.wrap = from_tri(v) ? "square" : "none"; });
             })},
            {u"MarginLeft", 6, win::getter(margin(&model::ResolvedBody::inset_left))},
            {u"MarginTop", 7, win::getter(margin(&model::ResolvedBody::inset_top))},
            {u"MarginRight", 8, win::getter(margin(&model::ResolvedBody::inset_right))},
            {u"MarginBottom", 9, win::getter(margin(&model::ResolvedBody::inset_bottom))},
            {u"Parent", 10, win::getter([](S& s) {
                 // For a shape's own text the parent is that shape. The search below is for cells.
                 if (!s.host_.is_cell()) return shape_object(s.doc_ref(), s.host_.shape);
                 // The cell of a table ungrouped into its cell shapes: that shape.
                 model::Shape* own = nullptr;
                 // Goes through the shapes of the sheet on which the table lies, looking for one
                 // that records this table, row and column as its origin. A frame without an owner
                 // has no sheet to search.
                 if (model::SlideBase* sheet = s.host_.shape->owner)
                     sheet->for_each_shape([&](model::Shape& c) {
                         const model::Shape::CellOf& of = c.cell_of;
                         if (of.table == s.host_.shape && of.row == s.host_.row && of.col == s.host_.col) own = &c;
                     });
                 // While the table has not been broken up there is no such shape, and the cell's
                 // own shape object is the parent.
                 return own ? shape_object(s.doc_ref(), own)
                            : cell_shape_object(s.doc_ref(), s.host_.shape, s.host_.row, s.host_.col);
             })},
            {u"VerticalAnchor", 11, win::getter([](S& s) {
                 const std::string& a = s.body().anchor;
                 // Top is also the answer for an empty or unknown anchor.
                 return a == "ctr" ? 3L : a == "b" ? 4L : 1L;  // msoAnchorMiddle, msoAnchorBottom, msoAnchorTop
             })},
        };
        return table;
    }
    // The effective properties of the text body. Without a body the defaults are answered, and
    // style() is not called, since for a cell it needs one.
    model::ResolvedBody body() {
        deck();
        if (!host_.body()) return model::ResolvedBody{};
        return host_.style().body();
    }

private:
    TextHost host_;
};

// ---- TextFrame2 ----

// Office's TextFrame2 family as far as clients read it: the text, its
// characters, and each character's Font2 with the effect formats.
class Font2Object : public Automation<Font2Object> {
public:
    // Keeps a copy of the resolved formatting and no link to the document, so it goes on showing
    // the font as it was when asked for, unlike FontObject, which resolves on each read.
    Font2Object(model::ResolvedRun run, bool effects) : run_(std::move(run)), effects_(effects) {}
    static const win::DispatchTable<Font2Object>& dispatch_table() {
        using S = Font2Object;
        static const win::DispatchTable<S> table{
            {u"Name", 1, win::getter([](S& s) { return u16(s.run_.font); })},
            {u"Size", 2, win::getter([](S& s) { return float(s.run_.size); })},
            {u"Bold", 3, win::getter([](S& s) { return tri(s.run_.bold); })},
            {u"Italic", 4, win::getter([](S& s) { return tri(s.run_.italic); })},
            {u"Fill", 5, win::getter([](S& s) {
                 // Alpha is opacity out of 100000 and the client wants transparency from 0 to 1:
                 // an alpha of 60000 gives 0.4.
                 return (new Effect2Object(!s.run_.no_fill, 1, 1.0f - s.run_.alpha / 100000.0f, 0, 0))->take();
             })},
            {u"Line", 6, win::getter([](S&) { return (new Effect2Object(false, 0, 0, 0, 0))->take(); })},
            // The package only says that a run has text effects; they read as an outer shadow.
            {u"Shadow", 7,
             win::getter([](S& s) { return (new Effect2Object(s.effects_, 0, 0, s.effects_ ? 4.0f : 0, 0))->take(); })},
            {u"Glow", 8, win::getter([](S&) { return (new Effect2Object(false, 0, 0, 0, 0))->take(); })},
            {u"Reflection", 9, win::getter([](S&) { return (new Effect2Object(false, 0, 0, 0, 0))->take(); })},
            {u"SoftEdgeFormat", 10, win::getter([](S&) { return 0L; })},
        };
        return table;
    }

private:
    // Named by the getters above before it is declared, which works because member function bodies
    // are compiled as if after the whole class.
    class Effect2Object : public Automation<Effect2Object> {
    public:
        // Plain values fixed at construction. One class answers for fill, line, shadow, glow and
        // reflection, so each of them offers all the properties, with zeros where a value has no
        // meaning.
        Effect2Object(bool visible, long type, float transparency, float blur, float radius)
            : visible_(visible), type_(type), transparency_(transparency), blur_(blur), radius_(radius) {}
        static const win::DispatchTable<Effect2Object>& dispatch_table() {
            using E = Effect2Object;
            static const win::DispatchTable<E> table{
                {u"Visible", 1, win::getter([](E& e) { return tri(e.visible_); })},
                {u"Type", 2, win::getter([](E& e) { return e.type_; })},
                {u"Transparency", 3, win::getter([](E& e) { return e.transparency_; })},
                {u"Blur", 4, win::getter([](E& e) { return e.blur_; })},
                {u"Radius", 5, win::getter([](E& e) { return e.radius_; })},
                {u"Size", 6, win::getter([](E&) { return 100.0f; })},
            };
            return table;
        }

    private:
        bool visible_;
        long type_;
        float transparency_, blur_, radius_;
    };

    model::ResolvedRun run_;
    bool effects_;
};

class TextRange2Object : public Automation<TextRange2Object> {
public:
    // The span must have a real length, because it is used and reported as it stands; -1 for the
    // whole text has no meaning here.
    TextRange2Object(DocRef doc, TextHost host, Span range) : doc_(std::move(doc)), host_(host), range_(range) {}
    static const win::DispatchTable<TextRange2Object>& dispatch_table() {
        using S = TextRange2Object;
        static const win::DispatchTable<S> table{
            {u"Text", 0, win::getter([](S& s) {
                 return view_of(s.host_).text.substr(size_t(s.range_.first), size_t(s.range_.length));
             })},
            {u"Start", 1, win::getter([](S& s) { return s.range_.first + 1; })},
            {u"Length", 2, win::getter([](S& s) { return s.range_.length; })},
            {u"Characters", 3, win::method([](S& s, std::optional<long> start, std::optional<long> length) {
                 // Start counts from the beginning of this range, and the resulting span is in
                 // positions of the whole text, so calls can be chained.
                 return (new TextRange2Object(s.doc_, s.host_,
                                              character_span(s.range_, start.value_or(-1), length.value_or(-1))))
                     ->take();
             }),
             win::params(u"Start", u"Length")},
            {u"Paragraphs", 4, win::method([](S& s, std::optional<long> start, std::optional<long> length) {
                 // Lists the paragraphs of the whole text and picks among those in this range, as
                 // TextRange does, but keeps no count.
                 Span p = pick_units(paragraph_spans(view_of(s.host_).body), s.range_, start.value_or(-1),
                                     length.value_or(-1));
                 return (new TextRange2Object(s.doc_, s.host_, p))->take();
             }),
             win::params(u"Start", u"Length")},
            {u"Font", 5, win::getter([](S& s) {
                 s.doc_->model();
                 // With no body this is the shared empty one, so the lookup of paragraph and run
                 // below needs no check of its own; whether to resolve is decided further down.
                 const model::TextBody& body = body_of(s.host_);
                 RunAt at = run_at(body, s.range_.first);
                 const model::Paragraph& p = body.paragraphs[size_t(at.paragraph)];
                 const model::RunProps& props = at.run >= 0 ? p.runs[size_t(at.run)].props : p.end_props;
                 model::ResolvedRun run = s.host_.body()
                                              ? s.doc_->resolved_run(&p, &props,
                                                                     [&] { return s.host_.style().run(p, props); })
                                              : model::ResolvedRun{};
                 // The effects flag is taken from the run's own properties, as it is passed beside
                 // the resolved formatting.
                 return (new Font2Object(run, props.has_effects))->take();
             })},
        };
        return table;
    }

private:
    DocRef doc_;
    TextHost host_;
    Span range_;
};

class TextFrame2Object : public Automation<TextFrame2Object> {
public:
    TextFrame2Object(DocRef doc, TextHost host) : doc_(std::move(doc)), host_(host) {}
    static const win::DispatchTable<TextFrame2Object>& dispatch_table() {
        using S = TextFrame2Object;
        static const win::DispatchTable<S> table{
            {u"HasText", 1, win::getter([](S& s) {
                 model::TextBody* b = s.host_.body();
                 return tri(b && b->has_text());
             })},
            {u"TextRange", 2, win::getter([](S& s) {
                 s.doc_->model();
                 // The length is taken now, so the range covers the text as it is at this moment
                 // and does not grow with it, in contrast to TextFrame.TextRange.
                 return (new TextRange2Object(s.doc_, s.host_, {0, long(view_of(s.host_).text.size())}))->take();
             })},
        };
        return table;
    }

private:
    DocRef doc_;
    TextHost host_;
};

}  // namespace

IDispatchPtr text_frame_object(const DocRef& doc, const TextHost& host) {
    // The shape's own text has -1 as the last part of its key and cell (0, 0) has 0, so the frames
    // of a table's cells and a frame for its shape stay apart.
    return cached<TextFrameObject>(doc, CacheKey{kTextFrameObject, host.node(), host.sub()}, host);
}
IDispatchPtr text_frame2_object(const DocRef& doc, const TextHost& host) {
    // Not cached: each call makes a new object, which holds nothing but the document and the host.
    return (new TextFrame2Object(doc, host))->take();
}
// Start is 0-based here, unlike the client's Start. With a negative length it has no effect, since
// range() then begins at 0.
IDispatchPtr text_range_object(const DocRef& doc, const TextHost& host, long start, long length) {
    return (new TextRangeObject(doc, host, {start, length}))->take();
}
IDispatchPtr color_object(std::uint32_t rgb) {
    // The colour is captured by value, and the null setter makes RGB fail on assignment.
    return (new ColorFormatObject([rgb] { return rgb; }, nullptr))->take();
}
// The callbacks must keep alive whatever they refer to. An empty set gives a read-only colour.
IDispatchPtr color_format(std::function<std::uint32_t()> get, std::function<void(std::uint32_t)> set) {
    return (new ColorFormatObject(std::move(get), std::move(set)))->take();
}

}  // namespace powerpoint::om
