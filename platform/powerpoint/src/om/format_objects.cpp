// Formats: FillFormat (of shapes, table cells and backgrounds, with the
// gradient stops), LineFormat (of shapes and cell borders), ShadowFormat,
// the effect formats (3-D, soft edge, glow, reflection, WordArt text) and
// PictureFormat. Values come from the spPr as written, else from the shape's
// style reference into the theme, as PowerPoint shows them.
#include <cmath>

#include "objects.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/slide_master.h"
#include "powerpoint/model/text_style.h"

namespace powerpoint::om {

namespace {

// Turns degrees into radians and back for ShadowFormat's offsets.
constexpr double kPi = 3.14159265358979323846;

// How a format reads and changes its fill or line.
struct FillAccess {
    // Returns a copy of the fill in effect, so editing the result changes nothing in the document;
    // changes have to go through set.
    std::function<model::Fill()> get;
    // Runs the given function on the stored fill. The implementations below first copy the fill in
    // effect into that place, so a function that touches one value keeps the others as they were
    // shown.
    std::function<void(const std::function<void(model::Fill&)>&)> set;
    // The sheet that colours are resolved against, since a theme colour has an RGB value only
    // through a sheet's theme.
    const model::SlideBase* sheet = nullptr;
};

// Finds the fill a shape shows. The order matters: a written fill wins, then the style reference
// as a plain solid of its colour, then the shape it inherits from by the same rules, and last the
// stored fill as it stands. With nothing written and a style index of 2 the result is solid in the
// style's colour; with index 0 the search goes on to the inherited shape. The recursion ends only
// because a chain of inherits_from has an end.
model::Fill shape_fill(const model::Shape& s) {
    if (s.fill_written) return s.fill;
    if (s.style.fill.present && s.style.fill.index > 0) {
        model::Fill f;
        f.kind = model::Fill::Kind::Solid;
        f.color = s.style.fill.color;
        return f;
    }
    if (s.inherits_from) return shape_fill(*s.inherits_from);
    return s.fill;
}

// Builds the accessors for a table cell or for a whole shape, so that FillFormatObject need not
// know which it serves. The closures keep the shape as a raw pointer and look the cell up by row
// and column on each call, so the shape has to outlive them, while a cell may be missing by the
// time of a call.
FillAccess fill_access(const DocRef& doc, const TextHost& host) {
    model::Shape* shape = host.shape;
    int r = host.row, c = host.col;
    FillAccess a;
    a.sheet = shape->owner;
    if (host.is_cell()) {
        a.get = [shape, r, c] {
            // A cell without a fill of its own shows the table's fill, and a default Fill when the
            // table has none either. A missing cell takes the same path.
            const model::TableCell* cell = shape->table.cell(r, c);
            if (cell && cell->fill) return *cell->fill;
            return shape->table.fill.value_or(model::Fill{});
        };
        a.set = [doc, shape, r, c](const std::function<void(model::Fill&)>& fn) {
            model::modify_shape(doc->model(), *shape, [&](model::Shape& s) {
                model::TableCell* cell = s.table.cell(r, c);
                // A cell that is not found makes the change a silent no-op instead of an error.
                if (!cell) return;
                // The table's fill is copied into the cell before the edit. Without this, setting
                // only the transparency would start from a blank fill and lose the colour the cell
                // was showing.
                if (!cell->fill) cell->fill = s.table.fill.value_or(model::Fill{});
                fn(*cell->fill);
            });
        };
    } else {
        a.get = [shape] { return shape_fill(*shape); };
        a.set = [doc, shape](const std::function<void(model::Fill&)>& fn) {
            model::modify_shape(doc->model(), *shape, [&](model::Shape& s) {
                // Writes out the styled or inherited fill before the edit. This has to come before
                // fill_written is set, because shape_fill returns s.fill as it is once that flag
                // is true, and the colour in effect would be lost.
                if (!s.fill_written) s.fill = shape_fill(s);
                s.fill_written = true;
                fn(s.fill);
            });
        };
    }
    return a;
}

// A fill of kind None also lands in the default and reports msoFillSolid; whether anything is
// drawn is told by Visible, not by Type.
long fill_type(const model::Fill& f) {
    switch (f.kind) {
        case model::Fill::Kind::Pattern:
            return Office::msoFillPatterned;
        case model::Fill::Kind::Gradient:
            return Office::msoFillGradient;
        case model::Fill::Kind::Picture:
            return Office::msoFillPicture;
        case model::Fill::Kind::Background:
            return Office::msoFillBackground;
        default:
            return Office::msoFillSolid;
    }
}

// The colour standing for the whole fill: the first stop of a gradient, else the plain colour. A
// gradient without stops falls back to the plain colour too. The result refers into f, so a caller
// passing a temporary must finish with it, or copy it, within the same expression.
const model::Color& fore_color(const model::Fill& f) {
    if (f.kind == model::Fill::Kind::Gradient && !f.stops.empty()) return f.stops.front().color;
    return f.color;
}

// One stop, held as a copy. Its colour comes in already resolved to RGB, so the object needs no
// sheet. Positions are stored in 100000ths: 50000 reads as 0.5.
class GradientStopObject : public Automation<GradientStopObject> {
public:
    GradientStopObject(model::GradientStop stop, std::uint32_t rgb) : stop_(std::move(stop)), rgb_(rgb) {}
    static const win::DispatchTable<GradientStopObject>& dispatch_table() {
        using S = GradientStopObject;
        static const win::DispatchTable<S> table{
            {u"Position", 1, win::getter([](S& s) { return float(s.stop_.position / 100000.0); })},
            {u"Transparency", 2, win::getter([](S& s) { return float(s.stop_.color.transparency()); })},
            {u"Color", 3, win::getter([](S& s) { return color_object(s.rgb_); })},
        };
        return table;
    }

private:
    model::GradientStop stop_;
    std::uint32_t rgb_;
};

class GradientStopsObject : public Automation<GradientStopsObject> {
public:
    // Keeps its own copy of the fill, so a collection a script holds on to goes on showing the
    // stops as they were when GradientStops was read.
    GradientStopsObject(model::Fill fill, const model::SlideBase* sheet) : fill_(std::move(fill)), sheet_(sheet) {}
    static const win::DispatchTable<GradientStopsObject>& dispatch_table() {
        using S = GradientStopsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.fill_.stops.size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    // Indexes count from 1 as in other Office collections. The range test has to come before the
    // subtraction, because an index of 0 would turn into a huge size_t; with three stops, 1 to 3
    // are accepted and map to elements 0 to 2.
    IDispatchPtr item(long i) {
        long n = long(fill_.stops.size());
        if (i < 1 || i > n) fail_range(u"GradientStops.Item", i, n);
        const model::GradientStop& stop = fill_.stops[size_t(i - 1)];
        return (new GradientStopObject(stop, model::resolve_color(stop.color, sheet_)))->take();
    }

private:
    model::Fill fill_;
    const model::SlideBase* sheet_;
};

// The one FillFormat class for shapes, cells and backgrounds; the difference lies wholly in the
// FillAccess it is given. It stores no fill, so each property read asks get again and sees changes
// made through other objects. GradientStops is the exception, handing out a snapshot. Angles are
// stored in 60000ths of a degree, so 5400000 reads as 90.
class FillFormatObject : public Automation<FillFormatObject, PowerPoint::FillFormat> {
public:
    explicit FillFormatObject(FillAccess access) : a_(std::move(access)) {}
    static const win::DispatchTable<FillFormatObject>& dispatch_table() {
        using S = FillFormatObject;
        using K = model::Fill::Kind;
        static const win::DispatchTable<S> table{
            {u"Visible", 1, win::getter([](S& s) { return tri(s.a_.get().kind != K::None); }),
             win::setter([](S& s, long v) {
                 // Hiding changes only the kind and leaves the colour in place, so showing the
                 // fill again brings that colour back as a solid. Setting Visible to true on a
                 // fill that already shows leaves its kind alone, so a gradient stays a gradient.
                 s.a_.set([&](model::Fill& f) {
                     if (!from_tri(v))
                         f.kind = K::None;
                     else if (f.kind == K::None)
                         f.kind = K::Solid;
                 });
             })},
            {u"Type", 2, win::getter([](S& s) { return fill_type(s.a_.get()); })},
            {u"ForeColor", 3, win::getter([](S& s) {
                 // The access is copied into the colour object's closures, which may still be
                 // called after this FillFormat has been released.
                 FillAccess a = s.a_;
                 return color_format([a] { return model::resolve_color(fore_color(a.get()), a.sheet); },
                                     [a](std::uint32_t rgb) {
                                         // Giving a colour makes the fill solid, whatever kind it
                                         // was.
                                         a.set([&](model::Fill& f) {
                                             f.kind = K::Solid;
                                             // The alpha is saved first because the next
                                             // assignment replaces the whole colour, and with it
                                             // the transparency.
                                             int alpha = f.color.alpha;
                                             f.color = model::Color::from_rgb(rgb);
                                             f.color.alpha = alpha;
                                         });
                                     });
             })},
            {u"BackColor", 4, win::getter([](S& s) {
                 FillAccess a = s.a_;
                 // The last stop stands for the back colour of a gradient, as the first does for
                 // ForeColor. Only a getter is supplied.
                 return color_format(
                     [a] {
                         model::Fill f = a.get();
                         const model::Color& c = f.kind == K::Gradient && !f.stops.empty() ? f.stops.back().color
                                                                                           : f.back_color;
                         return model::resolve_color(c, a.sheet, 0xFFFFFF);
                     },
                     nullptr);
             })},
            {u"Transparency", 5, win::getter([](S& s) { return float(fore_color(s.a_.get()).transparency()); }),
             win::setter([](S& s, float v) {
                 // The test comes before set, so a refused value leaves the document unchanged and
                 // writes no inherited fill into the shape.
                 if (v < 0 || v > 1) fail(E_INVALIDARG, u"FillFormat.Transparency : The value is out of range.");
                 s.a_.set([&](model::Fill& f) { f.color.alpha = int(std::lround((1.0 - v) * 100000.0)); });
             })},
            {u"Solid", 6, win::method([](S& s) { s.a_.set([](model::Fill& f) { f.kind = K::Solid; }); })},
            {u"GradientStops", 7, win::getter([](S& s) {
                 model::Fill f = s.a_.get();
                 // A fill of another kind gives an error rather than an empty collection.
                 if (f.kind != K::Gradient) fail(E_FAIL, u"FillFormat.GradientStops : This fill is not a gradient.");
                 return (new GradientStopsObject(f, s.a_.sheet))->take();
             })},
            {u"GradientAngle", 8, win::getter([](S& s) { return float(s.a_.get().gradient_angle / 60000.0); })},
        };
        return table;
    }

protected:
    // Ties these members to version 12. The names must match those in the dispatch table, and the
    // array is static because the returned span only points at it.
    std::span<const VersionGate> gates() const override {
        static const VersionGate gates[] = {{u"GradientStops", 12}, {u"GradientAngle", 12}};
        return gates;
    }

private:
    FillAccess a_;
};

// ---- Lines ----

struct LineAccess {
    // Returns the line as written, without the style's share; effective() adds that.
    std::function<model::Line()> get;
    std::function<void(const std::function<void(model::Line&)>&)> set;
    const model::SlideBase* sheet = nullptr;
    // Filled in by line_object. Cell borders leave it at 0, so they never take a width or colour
    // from the theme. This and style_color are copies made when the format object is created.
    int style_index = 0;       // the shape's lnRef, 0 for none
    model::Color style_color;  // its colour
};

// Office 2007 theme line widths for lnRef 1..3.
constexpr model::Emu kThemeLineWidth[] = {9525, 25400, 38100};

// What the line looks like once the style is counted in, next to the line as written. The getters
// take visibility, colour and width from the first three fields, and dash, compound type and ends
// from the raw line.
struct EffectiveLine {
    bool visible = false;
    model::Color color;
    // 9525 EMU is 0.75 pt; it stands when the line is neither written nor styled.
    model::Emu width = 9525;
    model::Line line;
};

// Merges the written line with the style reference. Visibility and colour are decided apart from
// the width, since a line may give one and leave the other to the theme.
EffectiveLine effective(const LineAccess& a) {
    EffectiveLine e;
    e.line = a.get();
    bool styled = a.style_index > 0;
    // A written fill wins even when its kind is None; that is how a shape hides an outline its
    // style would draw. With neither a fill nor a style the line stays invisible and its colour
    // unset.
    if (e.line.fill) {
        e.visible = e.line.fill->kind != model::Fill::Kind::None;
        e.color = fore_color(*e.line.fill);
    } else if (styled) {
        e.visible = true;
        e.color = a.style_color;
    }
    // A written width of 0 counts as not given when there is a style to ask. With style index 2
    // and width 0 the result is 25400 EMU, 2 pt; an index of 5 is held to the third entry, 38100
    // EMU or 3 pt, so the array is never overrun. The subtraction is valid because styled means an
    // index of at least 1.
    if (e.line.present && (e.line.width > 0 || !styled))
        e.width = e.line.width;
    else if (styled)
        e.width = kThemeLineWidth[std::min(a.style_index, 3) - 1];
    return e;
}

// Maps the DrawingML dash name to its MsoLineDashStyle number. An unknown or empty name reads as
// solid.
long dash_code(const std::string& d) {
    static const std::pair<const char*, long> kDash[] = {
        {"solid", 1},  {"sysDot", 2},    {"dot", 3},          {"dash", 4},     {"dashDot", 5},    {"sysDashDotDot", 6},
        {"lgDash", 7}, {"lgDashDot", 8}, {"lgDashDotDot", 9}, {"sysDash", 10}, {"sysDashDot", 12}};
    for (auto [name, code] : kDash)
        if (d == name) return code;
    return Office::msoLineSolid;
}

// The array is ordered by code, with code 1 at position 0, so the range test must come before the
// lookup. Codes 2 and 11 both give sysDot, which dash_code reads back as 2.
std::string dash_name(long code) {
    static const char* kNames[] = {"solid",  "sysDot",    "dot",          "dash",    "dashDot", "sysDashDotDot",
                                   "lgDash", "lgDashDot", "lgDashDotDot", "sysDash", "sysDot",  "sysDashDot"};
    if (code < 1 || code > 12) fail(E_INVALIDARG, u"LineFormat.DashStyle : Invalid enumeration value.");
    return kNames[code - 1];
}

// A missing or unknown compound type reads as a single line. A value added here also needs its
// place in compound_name.
long compound_code(const std::string& c) {
    if (c == "dbl") return Office::msoLineThinThin;
    if (c == "thinThick") return Office::msoLineThinThick;
    if (c == "thickThin") return Office::msoLineThickThin;
    if (c == "tri") return Office::msoLineThickBetweenThin;
    return Office::msoLineSingle;
}

// Lengths and widths of arrowheads share these sizes: 1 small, 2 medium, 3 large. A value that is
// absent or unknown reads as medium.
long end_size_code(const std::string& v) { return v == "sm" ? 1 : v == "lg" ? 3 : 2; }
// Unlike arrow_name this refuses nothing: a number other than 1 or 3 is written as medium.
std::string end_size_name(long v) { return v == 1 ? "sm" : v == 3 ? "lg" : "med"; }

// Ordered by MsoArrowheadStyle starting at 1, so code 3, the open arrowhead, becomes "arrow".
// Codes outside 1 to 6 fail before the array is touched.
std::string arrow_name(long code) {
    static const char* kNames[] = {"none", "triangle", "arrow", "stealth", "diamond", "oval"};
    if (code < 1 || code > 6) fail(E_INVALIDARG, u"LineFormat : Invalid enumeration value.");
    return kNames[code - 1];
}

// The counterpart of compound_code, ordered by MsoLineStyle: 1 gives "sng" and 5 gives "tri".
// Reordering the array would change what is written without an error.
std::string compound_name(long code) {
    static const char* kNames[] = {"sng", "dbl", "thinThick", "thickThin", "tri"};
    if (code < 1 || code > 5) fail(E_INVALIDARG, u"LineFormat.Style : Invalid enumeration value.");
    return kNames[code - 1];
}

// Reverses arrow_name; a name not listed reads as no arrowhead.
long arrow_code(const std::string& t) {
    if (t == "triangle") return Office::msoArrowheadTriangle;
    if (t == "arrow") return Office::msoArrowheadOpen;
    if (t == "stealth") return Office::msoArrowheadStealth;
    if (t == "diamond") return Office::msoArrowheadDiamond;
    if (t == "oval") return Office::msoArrowheadOval;
    return Office::msoArrowheadNone;
}

// Serves shape outlines and cell borders alike through LineAccess. Getters other than BackColor
// read through effective(), so a script sees the themed line, while changes go to the raw line
// through set.
class LineFormatObject : public Automation<LineFormatObject, PowerPoint::LineFormat> {
public:
    explicit LineFormatObject(LineAccess access) : a_(std::move(access)) {}
    static const win::DispatchTable<LineFormatObject>& dispatch_table() {
        using S = LineFormatObject;
        // Makes the setters for both line ends. The member pointers choose the end and its field,
        // and name turns the number into the stored word. They are captured by copy because the
        // setter lives on in the static table after this function has returned.
        auto end_setter = [](model::LineEnd model::Line::*end, std::string model::LineEnd::*field,
                             std::string (*name)(long)) {
            return win::setter([end, field, name](S& s, long v) {
                // The conversion runs before set, so an invalid code fails before an edit has
                // begun.
                std::string value = name(v);
                s.a_.set([&](model::Line& l) { (l.*end).*field = value; });
            });
        };
        // Replaces the whole fill, not just its colour, so gradient stops, a pattern or a back
        // colour do not survive. Anything to be kept from the old line must be read beforehand.
        auto solid = [](model::Line& l, const model::Color& c) {
            l.present = true;
            l.fill = model::Fill{};
            l.fill->kind = model::Fill::Kind::Solid;
            l.fill->color = c;
        };
        static const win::DispatchTable<S> table{
            {u"Visible", 1, win::getter([](S& s) { return tri(effective(s.a_).visible); }),
             win::setter([solid](S& s, long v) {
                 // Read before the edit, because solid() overwrites the fill that the colour comes
                 // from. Showing a styled line thus writes the style's colour into the shape, and
                 // black is used when no colour is known.
                 EffectiveLine e = effective(s.a_);
                 s.a_.set([&](model::Line& l) {
                     if (from_tri(v))
                         solid(l, e.color.is_set() ? e.color : model::Color::from_rgb(0));
                     else {
                         // Hiding stores a default Fill, relying on its kind being None, instead
                         // of removing the fill. With the fill removed, effective() would turn to
                         // the style reference and a themed outline would stay visible.
                         l.present = true;
                         l.fill = model::Fill{};
                     }
                 });
             })},
            {u"Weight", 2, win::getter([](S& s) { return emu_pt(effective(s.a_).width); }),
             win::setter([](S& s, float v) {
                 if (v < 0) fail(E_INVALIDARG, u"LineFormat.Weight : The value is out of range.");
                 s.a_.set([&](model::Line& l) {
                     // effective() ignores the written width unless present is set, so the new
                     // weight would have no effect without this.
                     l.present = true;
                     l.width = pt_emu(v);
                 });
             })},
            {u"DashStyle", 3, win::getter([](S& s) { return dash_code(effective(s.a_).line.dash); }),
             win::setter([](S& s, long v) {
                 // Converted outside the edit, so a bad code fails with the line untouched.
                 std::string d = dash_name(v);
                 s.a_.set([&](model::Line& l) {
                     l.present = true;
                     l.dash = d;
                 });
             })},
            {u"Style", 4, win::getter([](S& s) { return compound_code(effective(s.a_).line.compound); }),
             win::setter([](S& s, long v) {
                 std::string c = compound_name(v);
                 s.a_.set([&](model::Line& l) { l.compound = c; });
             })},
            {u"ForeColor", 5, win::getter([solid](S& s) {
                 LineAccess a = s.a_;
                 return color_format([a] { return model::resolve_color(effective(a).color, a.sheet); },
                                     [a, solid](std::uint32_t rgb) {
                                         // A new colour keeps the line's transparency, as PowerPoint does.
                                         int alpha = effective(a).color.alpha;
                                         // solid() puts a fresh fill in place, so the alpha is
                                         // read ahead of it and put back after. Since it comes
                                         // from effective(), a line drawn by the style keeps the
                                         // transparency of the style's colour.
                                         a.set([&](model::Line& l) {
                                             solid(l, model::Color::from_rgb(rgb));
                                             l.fill->color.alpha = alpha;
                                         });
                                     });
             })},
            {u"BackColor", 6, win::getter([](S& s) {
                 LineAccess a = s.a_;
                 return color_format(
                     [a] {
                         // Reads the raw line, as EffectiveLine carries no back colour. A line
                         // without a fill reports white.
                         model::Line l = a.get();
                         return l.fill ? model::resolve_color(l.fill->back_color, a.sheet, 0xFFFFFF) : 0xFFFFFFu;
                     },
                     [a](std::uint32_t rgb) {
                         a.set([&](model::Line& l) {
                             if (!l.fill) l.fill.emplace();
                             l.fill->back_color = model::Color::from_rgb(rgb);
                         });
                     });
             })},
            {u"Transparency", 7, win::getter([](S& s) { return float(effective(s.a_).color.transparency()); }),
             win::setter([solid](S& s, float v) {
                 if (v < 0 || v > 1) fail(E_INVALIDARG, u"LineFormat.Transparency : The value is out of range.");
                 // Taken before the edit so that a themed line's colour is at hand if it has to be
                 // written out.
                 EffectiveLine e = effective(s.a_);
                 // Transparency is stored as its opposite, opacity in 100000ths: 0.25 becomes
                 // 75000. Rounding matters because the float 0.1 is slightly more than a tenth;
                 // the product is about 89999.9998, which a plain cast would cut to 89999.
                 int alpha = int(std::lround((1.0 - v) * 100000.0));
                 s.a_.set([&](model::Line& l) {
                     // A line drawn from the theme's style gets its colour written out, so the alpha has a place.
                     if (!l.fill) solid(l, e.color.is_set() ? e.color : model::Color::from_rgb(0));
                     l.present = true;
                     l.fill->color.alpha = alpha;
                     // The getter reads a gradient's first stop rather than the fill's own colour,
                     // so the stops must change too. Giving each the same alpha makes the whole
                     // line evenly transparent.
                     for (model::GradientStop& stop : l.fill->stops) stop.color.alpha = alpha;
                 });
             })},
            {u"BeginArrowheadStyle", 8, win::getter([](S& s) { return arrow_code(effective(s.a_).line.head.type); }),
             end_setter(&model::Line::head, &model::LineEnd::type, arrow_name)},
            {u"EndArrowheadStyle", 9, win::getter([](S& s) { return arrow_code(effective(s.a_).line.tail.type); }),
             end_setter(&model::Line::tail, &model::LineEnd::type, arrow_name)},
            {u"BeginArrowheadLength", 12,
             win::getter([](S& s) { return end_size_code(effective(s.a_).line.head.length); }),
             end_setter(&model::Line::head, &model::LineEnd::length, end_size_name)},
            {u"BeginArrowheadWidth", 13,
             win::getter([](S& s) { return end_size_code(effective(s.a_).line.head.width); }),
             end_setter(&model::Line::head, &model::LineEnd::width, end_size_name)},
            {u"EndArrowheadLength", 14,
             win::getter([](S& s) { return end_size_code(effective(s.a_).line.tail.length); }),
             end_setter(&model::Line::tail, &model::LineEnd::length, end_size_name)},
            {u"EndArrowheadWidth", 15, win::getter([](S& s) { return end_size_code(effective(s.a_).line.tail.width); }),
             end_setter(&model::Line::tail, &model::LineEnd::width, end_size_name)},
            {u"Pattern", 10, win::getter([](S& s) {
                 model::Line l = effective(s.a_).line;
                 return l.fill && l.fill->kind == model::Fill::Kind::Pattern ? long(Office::msoPattern50Percent)
                                                                             : long(Office::msoPatternMixed);
             }),
             win::setter([](S&, long) {})},
            {u"InsetPen", 11, win::getter([](S& s) { return tri(effective(s.a_).line.alignment == "in"); }),
             win::setter(
                 [](S& s, long v) { s.a_.set([&](model::Line& l) { l.alignment = from_tri(v) ? "in" : "ctr"; }); })},
        };
        return table;
    }

protected:
    std::span<const VersionGate> gates() const override {
        static const VersionGate gates[] = {{u"InsetPen", 12}};
        return gates;
    }

private:
    LineAccess a_;
};

// ---- Shadow and effects ----

class ShadowFormatObject : public Automation<ShadowFormatObject, PowerPoint::ShadowFormat> {
public:
    // The shape is held as a raw pointer and has to outlive this object; values are read from it
    // afresh on each call.
    ShadowFormatObject(DocRef doc, model::Shape* shape) : doc_(std::move(doc)), shape_(shape) {}
    static const win::DispatchTable<ShadowFormatObject>& dispatch_table() {
        using S = ShadowFormatObject;
        static const win::DispatchTable<S> table{
            {u"Visible", 1, win::getter([](S& s) { return tri(s.shadow().present); }), win::setter([](S& s, long v) {
                 model::modify_shape(s.doc_->model(), *s.shape_, [&](model::Shape& sh) {
                     sh.effects.shadow.present = from_tri(v);
                     // A distance of 0 is taken as a shadow that was never set up and gets
                     // starting values: 38100 EMU is 3 pt and 2700000 is 45 degrees, which puts it
                     // about 2.12 pt right and 2.12 pt down, in black. A shadow that has a
                     // distance comes back with its old values.
                     if (from_tri(v) && sh.effects.shadow.distance == 0) {
                         sh.effects.shadow.distance = 38100;
                         sh.effects.shadow.direction = 2700000;
                         sh.effects.shadow.color = model::Color::from_rgb(0);
                     }
                     sh.effects_written = true;
                 });
             })},
            {u"OffsetX", 2, win::getter([](S& s) { return s.offset(true); }),
             win::setter([](S& s, float v) { s.set_offset(v, s.offset(false)); })},
            {u"OffsetY", 3, win::getter([](S& s) { return s.offset(false); }),
             win::setter([](S& s, float v) { s.set_offset(s.offset(true), v); })},
            {u"Transparency", 4, win::getter([](S& s) { return float(s.shadow().color.transparency()); }),
             win::setter([](S& s, float v) {
                 // Checked before change, so a refused value does not mark the effects as written.
                 if (v < 0 || v > 1) fail(E_INVALIDARG, u"ShadowFormat.Transparency : The value is out of range.");
                 s.change([&](model::Shadow& sh) { sh.color.alpha = int(std::lround((1.0 - v) * 100000.0)); });
             })},
            {u"ForeColor", 5,
             win::getter([](S& s) { return color_object(model::resolve_color(s.shadow().color, s.shape_->owner)); })},
            {u"Blur", 6, win::getter([](S& s) { return emu_pt(s.shadow().blur); })},
            {u"Size", 7, win::getter([](S& s) { return float(s.shadow().scale_x / 1000.0); })},
            {u"Style", 8, win::getter([](S& s) {
                 return s.shadow().inner ? long(Office::msoShadowStyleInnerShadow)
                                         : long(Office::msoShadowStyleOuterShadow);
             })},
            {u"Obscured", 9, win::getter([](S&) { return tri(false); })},
        };
        return table;
    }
    const model::Shadow& shadow() {
        // The result is dropped; the call is made for what it does itself, and it comes before
        // shape_ is followed. effects() and pic() keep the same order.
        doc_->model();
        return shape_->effects.shadow;
    }
    // The offset as DrawingML keeps it: a distance and a direction measured
    // clockwise from the x axis (y grows downwards, as OffsetY does).
    float offset(bool x) {
        const model::Shadow& sh = shadow();
        // Directions are in 60000ths of a degree: 2700000 is 45 degrees, about 0.785 radians. At a
        // distance of 3 pt both offsets then come out near 2.12.
        double angle = sh.direction / 60000.0 * kPi / 180.0;
        double d = emu_pt(sh.distance);
        return float(x ? d * std::cos(angle) : d * std::sin(angle));
    }
    // The reverse of offset(), with x and y in points. Distance and direction each depend on both
    // axes, so the OffsetX and OffsetY setters read the other axis first and pass it along to keep
    // it unchanged.
    void set_offset(double x, double y) {
        double d = std::hypot(x, y);
        double deg = std::atan2(y, x) * 180.0 / kPi;
        // atan2 gives -180 to 180, while the stored direction runs from 0 up to a full turn. An
        // offset of 0 across and -3 down gives -90, which becomes 270 and is stored as 16200000.
        if (deg < 0) deg += 360.0;
        change([&](model::Shadow& sh) {
            sh.distance = pt_emu(d);
            // A zero offset has no direction, so the old one is kept. The remainder catches an
            // angle just under 360 degrees that rounds up to 21600000, and stores it as 0.
            if (d > 0) sh.direction = int(std::lround(deg * 60000.0)) % 21600000;
        });
    }
    // A change of the shadow's values leaves its visibility as it was.
    void change(const std::function<void(model::Shadow&)>& fn) {
        model::modify_shape(doc_->model(), *shape_, [&](model::Shape& sh) {
            fn(sh.effects.shadow);
            sh.effects_written = true;
        });
    }

protected:
    std::span<const VersionGate> gates() const override {
        static const VersionGate gates[] = {{u"Blur", 12}, {u"Size", 12}, {u"Style", 12}};
        return gates;
    }

private:
    DocRef doc_;
    model::Shape* shape_;
};

// Soft edge sizes of msoSoftEdgeType1..6 in points.
constexpr double kSoftEdgeRadius[] = {1, 2.5, 5, 10, 25, 50};

// One class for five formats, told apart at run time by which_: 0 is 3-D, 1 soft edge, 2 glow, 3
// reflection, and 4, handled as the default, WordArt text. Iface sets only the interface the
// object is seen as. The members are the same for each kind, so a getter that does not fit which_
// has to return something harmless such as 0.
template <class Iface>
class EffectObject : public Automation<EffectObject<Iface>, Iface> {
public:
    EffectObject(DocRef doc, model::Shape* shape, int which) : doc_(std::move(doc)), shape_(shape), which_(which) {}
    static const win::DispatchTable<EffectObject>& dispatch_table() {
        using S = EffectObject;
        static const win::DispatchTable<S> table{
            {u"Visible", 1, win::getter([](S& s) { return tri(s.on()); }), win::setter([](S& s, long v) {
                 bool on = from_tri(v);
                 model::modify_shape(s.doc_->model(), *s.shape_, [&](model::Shape& sh) {
                     switch (s.which_) {
                         case 0:
                             sh.effects.three_d = on;
                             break;
                         case 1:
                             sh.effects.soft_edge = on;
                             break;
                         case 2:
                             sh.effects.glow = on;
                             break;
                         case 3:
                             sh.effects.reflection = on;
                             break;
                         default:
                             // Text effects have no on/off flag to write, so this leaves before
                             // effects_written is set and the shape's effects stay as they were.
                             return;
                     }
                     sh.effects_written = true;
                 });
             })},
            {u"Type", 2, win::getter([](S& s) -> long {
                 const model::Effects& e = s.effects();
                 if (s.which_ == 1) {
                     if (!e.soft_edge) return Office::msoSoftEdgeTypeNone;
                     // The file stores a radius, not a type, so the nearest of the six preset
                     // sizes is reported. The strict comparison lets the smaller type win a tie:
                     // 7.5 pt is equally far from 5 and 10 and gives type 3.
                     double r = emu_pt(e.soft_edge_radius);
                     long best = 1;
                     for (long i = 1; i <= 6; ++i)
                         if (std::abs(kSoftEdgeRadius[i - 1] - r) < std::abs(kSoftEdgeRadius[best - 1] - r)) best = i;
                     return best;
                 }
                 // Only the presence of a reflection is looked at, so one of any shape reports
                 // type 1.
                 if (s.which_ == 3) return e.reflection ? Office::msoReflectionType1 : Office::msoReflectionTypeNone;
                 return 0;
             })},
            {u"Radius", 3, win::getter([](S& s) {
                 // An effect that is switched off reports 0 even if a radius is still stored for
                 // it.
                 const model::Effects& e = s.effects();
                 if (s.which_ == 2) return e.glow ? emu_pt(e.glow_radius) : 0.0f;
                 if (s.which_ == 1) return e.soft_edge ? emu_pt(e.soft_edge_radius) : 0.0f;
                 return 0.0f;
             })},
            {u"Color", 4, win::getter([](S& s) {
                 return color_object(model::resolve_color(s.effects().glow_color, s.shape_->owner));
             })},
            {u"Transparency", 5, win::getter([](S& s) { return float(s.effects().glow_color.transparency()); })},
            {u"Text", 6, win::getter([](S& s) { return s.shape_->text ? s.shape_->text->text() : std::u16string(); })},
            {u"Depth", 7, win::getter([](S&) { return 0.0f; })},
            {u"FontName", 8, win::getter([](S& s) {
                 // The first run, in reading order, that names a Latin font itself decides. Runs
                 // that leave the font to inheritance are passed over, and the result is an empty
                 // string when none names one.
                 const model::Shape& sh = *s.shape_;
                 if (sh.text)
                     for (auto& p : sh.text->paragraphs)
                         for (auto& r : p.runs)
                             if (r.props.latin_font) return u16(*r.props.latin_font);
                 return std::u16string();
             })},
            {u"FontSize", 9, win::getter([](S& s) {
                 // Searches as FontName does. Sizes are stored in hundredths of a point, so 2400
                 // reads as 24; 18 is returned when no run sets a size of its own.
                 const model::Shape& sh = *s.shape_;
                 if (sh.text)
                     for (auto& p : sh.text->paragraphs)
                         for (auto& r : p.runs)
                             if (r.props.size) return float(*r.props.size / 100.0);
                 return 18.0f;
             })},
        };
        return table;
    }
    const model::Effects& effects() {
        doc_->model();
        return shape_->effects;
    }
    // Backs the Visible getter. The numbers must agree with the switch in the Visible setter and
    // with effect_format_object.
    bool on() {
        const model::Effects& e = effects();
        switch (which_) {
            case 0:
                return e.three_d;
            case 1:
                return e.soft_edge;
            case 2:
                return e.glow;
            case 3:
                return e.reflection;
            default:
                // WordArt counts as on when its text body names a preset warp; a missing name and
                // an empty one both count as off.
                return shape_->text && !shape_->text->body.preset_warp.value_or("").empty();
        }
    }

private:
    DocRef doc_;
    model::Shape* shape_;
    int which_;
};

// Creating the object never fails for lack of a picture; each member calls pic() with its own name
// first, and that is where other shapes are turned away.
class PictureFormatObject : public Automation<PictureFormatObject, PowerPoint::PictureFormat> {
public:
    PictureFormatObject(DocRef doc, model::Shape* shape) : doc_(std::move(doc)), shape_(shape) {}
    static const win::DispatchTable<PictureFormatObject>& dispatch_table() {
        using S = PictureFormatObject;
        static const win::DispatchTable<S> table{
            {u"Brightness", 1,
             win::getter([](S& s) { return float(0.5 + s.pic(u"Brightness").brightness / 200000.0); }),
             win::setter([](S& s, float v) {
                 // Called only for its check. It stands before the range test, so a shape that is
                 // no picture gets that error whatever the value.
                 s.pic(u"Brightness");
                 if (v < 0 || v > 1) fail(E_INVALIDARG, u"PictureFormat.Brightness : The value is out of range.");
                 model::modify_shape(s.doc_->model(), *s.shape_, [&](model::Shape& sh) {
                     // Scripts use 0 to 1 with 0.5 as neutral, while the model stores -100000 to
                     // 100000 around 0. So 0.75 is stored as 50000, and the getter turns it back
                     // into 0.75.
                     sh.picture.brightness = int(std::lround((v - 0.5) * 200000));
                 });
             })},
            {u"Contrast", 2, win::getter([](S& s) { return float(0.5 + s.pic(u"Contrast").contrast / 200000.0); })},
            {u"CropLeft", 3, win::getter([](S& s) { return s.crop(s.pic(u"CropLeft").crop_left, true); })},
            {u"CropTop", 4, win::getter([](S& s) { return s.crop(s.pic(u"CropTop").crop_top, false); })},
            {u"CropRight", 5, win::getter([](S& s) { return s.crop(s.pic(u"CropRight").crop_right, true); })},
            {u"CropBottom", 6, win::getter([](S& s) { return s.crop(s.pic(u"CropBottom").crop_bottom, false); })},
        };
        return table;
    }
    // PowerPoint hands a PictureFormat to every shape, but only a picture
    // (an OLE object shows as one) or a picture-filled shape answers it.
    const model::Picture& pic(std::u16string_view member) {
        doc_->model();
        const model::Shape& s = *shape_;
        // Goes through shape_fill instead of the shape's own fill, so a picture fill taken over
        // from an inherited shape counts as well.
        bool picture = s.kind == model::ShapeKind::Picture || s.graphic == model::GraphicKind::Ole ||
                       shape_fill(s).kind == model::Fill::Kind::Picture;
        if (!picture)
            fail(E_FAIL,
                 u"PictureFormat." + std::u16string(member) + u" : This member can only be accessed for a picture.");
        return s.picture;
    }
    // Crops are stored as shares of the whole picture; PowerPoint reports
    // points of the picture at its shown scale.
    float crop(int share, bool horizontal) {
        const model::Picture& p = shape_->picture;
        model::RectPt b = model::to_points(shape_->bounds());
        // The visible share of the picture along one axis. A picture shown 150 pt wide with
        // crop_left at 25000 and no right crop keeps 0.75, so the whole is 200 pt wide and
        // CropLeft reads 50.
        double kept = 1.0 - (horizontal ? p.crop_left + p.crop_right : p.crop_top + p.crop_bottom) / 100000.0;
        // When the crops leave nothing, the size of the whole cannot be worked out, and 0 is
        // returned instead of dividing by zero or by a negative share.
        double whole = kept > 0 ? (horizontal ? b.width : b.height) / kept : 0;
        return float(whole * share / 100000.0);
    }

private:
    DocRef doc_;
    model::Shape* shape_;
};

// Gives a sheet's background the same FillFormat that shapes have, by supplying accessors that
// work on the sheet instead of a shape.
class BackgroundObject : public Automation<BackgroundObject> {
public:
    BackgroundObject(DocRef doc, model::SlideBase* sheet) : doc_(std::move(doc)), sheet_(sheet) {}
    static const win::DispatchTable<BackgroundObject>& dispatch_table() {
        using S = BackgroundObject;
        static const win::DispatchTable<S> table{
            {u"Fill", 1, win::getter([](S& s) {
                 FillAccess a;
                 a.sheet = s.sheet_;
                 model::SlideBase* sheet = s.sheet_;
                 DocRef doc = s.doc_;
                 a.get = [sheet] { return background_of(sheet); };
                 a.set = [doc, sheet](const std::function<void(model::Fill&)>& fn) {
                     // Copies the background being shown, perhaps the layout's or master's, into
                     // this sheet. It must come before present is set, because from then on
                     // background_of stops at this sheet's own fill. The layout and master are not
                     // altered.
                     sheet->background.fill = background_of(sheet);
                     sheet->background.present = true;
                     fn(sheet->background.fill);
                     // A background is no shape, so modify_shape is not involved and the sheet and
                     // the document are marked as changed by hand, after the edit has run.
                     sheet->changed = true;
                     doc->touch();
                 };
                 return (new FillFormatObject(a))->take();
             })},
        };
        return table;
    }
    // The sheet's own background, else the one it follows (layout, master).
    static model::Fill background_of(const model::SlideBase* sheet) {
        // Climbs from slide to layout to master and stops at the first background that is present.
        // A link that is null ends the loop as well.
        while (sheet) {
            if (sheet->background.present) return sheet->background.fill;
            if (sheet->kind == model::SheetKind::Slide) {
                const auto* slide = static_cast<const model::Slide*>(sheet);
                // A slide without a layout goes straight to its master. The cast gives both
                // branches of the conditional one pointer type.
                sheet = slide->layout ? static_cast<const model::SlideBase*>(slide->layout) : slide->master();
            } else if (sheet->kind == model::SheetKind::Layout) {
                sheet = static_cast<const model::SlideLayout*>(sheet)->master;
            } else {
                break;
            }
        }
        // Reached when no sheet on the way has a background: plain white, so the caller still gets
        // a usable fill.
        model::Fill white;
        white.kind = model::Fill::Kind::Solid;
        white.color = model::Color::from_rgb(0xFFFFFF);
        return white;
    }

private:
    DocRef doc_;
    model::SlideBase* sheet_;
};

}  // namespace

IDispatchPtr fill_object(const DocRef& doc, const TextHost& host) {
    return (new FillFormatObject(fill_access(doc, host)))->take();
}

// The outline of a shape. The style's index and colour are read once, here, while get and set work
// on the shape's current line.
IDispatchPtr line_object(const DocRef& doc, model::Shape* shape) {
    LineAccess a;
    a.sheet = shape->owner;
    // An index counts only if the style has a line reference; 0 switches off the theme fallback in
    // effective().
    a.style_index = shape->style.line.present ? shape->style.line.index : 0;
    a.style_color = shape->style.line.color;
    a.get = [shape] { return shape->line; };
    a.set = [doc, shape](const std::function<void(model::Line&)>& fn) {
        model::modify_shape(doc->model(), *shape, [&](model::Shape& s) { fn(s.line); });
    };
    return (new LineFormatObject(a))->take();
}

// The border of one cell, where frame is the shape that holds the table and side picks the entry
// in the cell's borders, so it must be a valid position there. The style fields keep their
// defaults, which leaves a border to its written values alone.
IDispatchPtr border_object(const DocRef& doc, model::Shape* frame, int row, int col, int side) {
    LineAccess a;
    a.sheet = frame->owner;
    a.get = [frame, row, col, side] {
        const model::TableCell* c = frame->table.cell(row, col);
        // A missing cell and an unwritten border both read as a default line, so looking at a
        // border never creates one.
        return c && c->borders[side] ? *c->borders[side] : model::Line{};
    };
    a.set = [doc, frame, row, col, side](const std::function<void(model::Line&)>& fn) {
        model::modify_shape(doc->model(), *frame, [&](model::Shape& s) {
            model::TableCell* c = s.table.cell(row, col);
            if (!c) return;
            // The border comes into being only when it is about to be edited; a cell that is not
            // found is left alone without an error.
            if (!c->borders[side]) c->borders[side] = model::Line{};
            fn(*c->borders[side]);
        });
    };
    return (new LineFormatObject(a))->take();
}

IDispatchPtr shadow_object(const DocRef& doc, model::Shape* shape) {
    return (new ShadowFormatObject(doc, shape))->take();
}

// Here which picks the interface as well as the behaviour: 0 and 4 have typed ones, while soft
// edge, glow and reflection are served through plain IDispatch. The same number goes on to the
// object, so a new kind needs a case here and in EffectObject's switches.
IDispatchPtr effect_format_object(const DocRef& doc, model::Shape* shape, int which) {
    switch (which) {
        case 0:
            return (new EffectObject<PowerPoint::ThreeDFormat>(doc, shape, which))->take();
        case 4:
            return (new EffectObject<PowerPoint::TextEffectFormat>(doc, shape, which))->take();
        default:
            return (new EffectObject<IDispatch>(doc, shape, which))->take();
    }
}

// Accepts any shape; whether it has a picture is tested later, when a member is used.
IDispatchPtr picture_format_object(const DocRef& doc, model::Shape* shape) {
    return (new PictureFormatObject(doc, shape))->take();
}

IDispatchPtr background_object(const DocRef& doc, model::SlideBase* sheet) {
    return (new BackgroundObject(doc, sheet))->take();
}

}  // namespace powerpoint::om
