// Reading a c:chartSpace part into the chart model (ECMA-376 Part 1, 21.2.2).
#include <cmath>
#include <cstdlib>

#include "loader/drawing_reader.h"
#include "loader/package_xml.h"
#include "loader/xml_doc.h"
#include "powerpoint/model/chart.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/number_format.h"
#include "win/unicode.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

// Cached caches hold at most this many points per series; a part claiming
// more is cut, so a hostile ptCount cannot make us allocate without bound.
constexpr long long kMaxPoints = 100000;

// The child is handed on unchecked, so an absent element and an element without val both end in
// the fallback.
std::string val(const xmlNode* n, std::string_view name, std::string_view fallback = "") {
    return attr_or(child(n, name), "val", fallback);
}

// Three cases: no element gives the fallback, an element without val is true, and otherwise val
// decides. So a bare c:smooth turns smoothing on, while a series with no c:smooth gets the false
// that read_series passes.
bool flag(const xmlNode* n, std::string_view name, bool fallback) {
    xmlNode* c = child(n, name);
    return c ? attr_bool_or(c, "val", true) : fallback;
}

// Nullopt stands for a gap: empty text, text that does not start with a number, and non-finite
// values. Callers keep it apart from a real 0.
std::optional<double> number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // "NaN" and "INF" read as numbers to strtod; a cache holds neither.
    if (end == s.c_str() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Fill and line are set only when the properties hold them, so a caller can tell "not specified"
// from a value that was read. A null sppr gives a format with nothing set.
ChartFormat read_format(const xmlNode* sppr, const Relationships& rels) {
    ChartFormat f;
    if (!sppr) return f;
    bool found = false;
    Fill fill = read_fill(sppr, rels, &found);
    if (found) f.fill = fill;
    if (xmlNode* ln = child(sppr, "ln")) f.line = read_line(ln, rels);
    return f;
}

// Only the default run properties of the paragraph are read; whatever they leave out stays unset
// in the result.
ChartTextFormat read_text_format(const xmlNode* tx_pr, const Relationships& rels) {
    ChartTextFormat t;
    const xmlNode* rpr = path(tx_pr, {"p", "pPr", "defRPr"});
    if (!rpr) return t;
    RunProps p = read_run_props(rpr, rels);
    // DrawingML gives sizes in hundredths of a point: 1800 becomes 18.
    if (p.size) t.size = *p.size / 100.0;
    t.bold = p.bold;
    t.italic = p.italic;
    t.color = p.color;
    if (p.latin_font && !p.latin_font->empty()) t.font = p.latin_font;
    return t;
}

// The points of a c:strCache, c:numCache or c:strLit/c:numLit by index.
template <class T, class Convert>
std::vector<T> read_points(const xmlNode* cache, Convert convert) {
    std::vector<T> out;
    if (!cache) return out;
    // The cap applies before the resize, and a negative count becomes 0. Points the cache leaves
    // out keep T's default: with ptCount 3 and points 0 and 2, entry 1 is an empty string or
    // nullopt.
    long long count = std::min(attr_int_or(child(cache, "ptCount"), "val", 0), kMaxPoints);
    out.resize(static_cast<size_t>(std::max(0LL, count)));
    for (xmlNode* pt : children(cache, "pt")) {
        long long idx = attr_int_or(pt, "idx", -1);
        // A point without idx reads as -1 and is skipped. The upper check bounds the growth below,
        // just as the cap bounds ptCount.
        if (idx < 0 || idx >= kMaxPoints) continue;
        // An index past ptCount extends the result: ptCount 2 with a point at 4 gives five
        // entries.
        if (static_cast<size_t>(idx) >= out.size()) out.resize(static_cast<size_t>(idx) + 1);
        out[static_cast<size_t>(idx)] = convert(text_of(child(pt, "v")));
    }
    return out;
}

// The cache under a data source (c:cat, c:val, c:tx...): strRef/numRef's
// cache, or a literal; multi-level categories give their first level.
const xmlNode* cache_of(const xmlNode* source, bool* numeric) {
    // With a null source, numeric is left untouched, so callers set it to false beforehand.
    if (!source) return nullptr;
    for (xmlNode* c : children(source)) {
        std::string_view name = local_name(c);
        *numeric = name == "numRef" || name == "numLit";
        if (name == "numRef") return child(c, "numCache");
        if (name == "strRef") return child(c, "strCache");
        // A literal holds its points directly, so the element serves as its own cache.
        if (name == "numLit" || name == "strLit") return c;
        // A c:lvl has no ptCount of its own, so read_points starts from an empty result and grows
        // it by the idx values.
        if (name == "multiLvlStrRef") return child(child(c, "multiLvlStrCache"), "lvl");
    }
    return nullptr;
}

// The entries line up with the point indices, and text that is no number leaves a gap instead of a
// 0. format_code is written only when there is a cache; otherwise the caller's string keeps its
// value.
std::vector<std::optional<double>> read_numbers(const xmlNode* source, std::string* format_code = nullptr) {
    bool numeric = false;
    const xmlNode* cache = cache_of(source, &numeric);
    if (format_code && cache) *format_code = text_of(child(cache, "formatCode"));
    return read_points<std::optional<double>>(cache, number);
}

// Text of each point; numbers (dates among them) as their format shows them.
std::vector<std::u16string> read_strings(const xmlNode* source) {
    bool numeric = false;
    const xmlNode* cache = cache_of(source, &numeric);
    // String caches are taken as they stand, even where the text looks like a number; only numRef
    // and numLit go through a format.
    if (!numeric) return read_points<std::u16string>(cache, [](const std::string& s) { return win::to_utf16(s); });
    const std::string code = text_of(child(cache, "formatCode"));
    return read_points<std::u16string>(cache, [&](const std::string& s) {
        auto v = number(s);
        // A point that does not parse keeps its raw text, and a cache without a format code is
        // shown as General.
        return v ? format_number(*v, code.empty() ? "General" : code) : win::to_utf16(s);
    });
}

// Paragraphs and line breaks both become a newline. The separator is added only once there is
// text, so empty leading paragraphs leave no trace: "", "A", "B" gives A, newline, B.
std::u16string rich_text(const xmlNode* rich) {
    std::u16string out;
    for (xmlNode* p : children(rich, "p")) {
        if (!out.empty()) out += u'\n';
        for (xmlNode* r : children(p)) {
            if (is(r, "r") || is(r, "fld"))
                out += win::to_utf16(text_of(child(r, "t")));
            else if (is(r, "br"))
                out += u'\n';
        }
    }
    return out;
}

ChartTitle read_title(const xmlNode* t, const Relationships& rels) {
    ChartTitle title;
    if (!t) return title;
    // A title element without any text still counts as present; Chart::title_text then finds a
    // text for it.
    title.present = true;
    if (const xmlNode* tx = child(t, "tx")) {
        if (const xmlNode* rich = child(tx, "rich")) {
            title.text = rich_text(rich);
            title.format = read_text_format(tx, rels);
            if (!title.format.size)
                if (const xmlNode* rpr = path(rich, {"p", "r", "rPr"})) {
                    RunProps p = read_run_props(rpr, rels);
                    if (p.size) title.format.size = *p.size / 100.0;
                    if (p.bold) title.format.bold = p.bold;
                    if (p.color) title.format.color = p.color;
                }
        } else {
            // Without rich text the title is linked to a cell, and the first cached string is its
            // text.
            auto strings = read_strings(tx);
            if (!strings.empty()) title.text = strings.front();
        }
    }
    // Applied last, so a size, boldness or colour given here replaces one taken from the rich
    // text, and one left out here changes nothing.
    if (const xmlNode* tx_pr = child(t, "txPr")) {
        ChartTextFormat f = read_text_format(tx_pr, rels);
        if (f.size) title.format.size = f.size;
        if (f.bold) title.format.bold = f.bold;
        if (f.color) title.format.color = f.color;
    }
    title.shape = read_format(child(t, "spPr"), rels);
    return title;
}

// Starts from a copy of base and overrides just what the element states. read_series passes the
// plot's labels as base: if the plot shows values and the series only adds showPercent, the series
// shows both. A null element returns base unchanged.
ChartDataLabels read_labels(const xmlNode* d, const Relationships& rels, const ChartDataLabels& base = {}) {
    ChartDataLabels l = base;
    if (!d) return l;
    l.present = true;
    // Unlike the flags below, deletion is not inherited: a series with its own dLbls has labels
    // again unless it deletes them itself.
    l.deleted = flag(d, "delete", false);
    l.show_value = flag(d, "showVal", l.show_value);
    l.show_category = flag(d, "showCatName", l.show_category);
    l.show_series = flag(d, "showSerName", l.show_series);
    l.show_percent = flag(d, "showPercent", l.show_percent);
    l.show_bubble_size = flag(d, "showBubbleSize", l.show_bubble_size);
    if (xmlNode* p = child(d, "dLblPos")) l.position = attr_or(p, "val", "");
    if (xmlNode* f = child(d, "numFmt")) l.number_format = attr_or(f, "formatCode", "");
    if (xmlNode* s = child(d, "separator")) l.separator = text_of(s);
    if (xmlNode* tx = child(d, "txPr")) l.format = read_text_format(tx, rels);
    return l;
}

// 3-D variants share the type of their flat form, and a stock chart is read as lines.
ChartType type_of(std::string_view element) {
    if (element == "barChart" || element == "bar3DChart") return ChartType::Bar;
    if (element == "lineChart" || element == "line3DChart" || element == "stockChart") return ChartType::Line;
    if (element == "pieChart" || element == "pie3DChart") return ChartType::Pie;
    if (element == "doughnutChart") return ChartType::Doughnut;
    if (element == "areaChart" || element == "area3DChart") return ChartType::Area;
    if (element == "scatterChart") return ChartType::Scatter;
    if (element == "bubbleChart") return ChartType::Bubble;
    if (element == "radarChart") return ChartType::Radar;
    // Elements such as surfaceChart end here; ChartPlot::element still holds their name.
    return ChartType::Other;
}

// Needs plot.type and plot.labels already filled in: the type selects the data elements, and the
// labels are the defaults for the series' own.
ChartSeries read_series(const xmlNode* ser, const ChartPlot& plot, const Relationships& rels) {
    ChartSeries s;
    s.index = static_cast<int>(attr_int_or(child(ser, "idx"), "val", 0));
    s.order = static_cast<int>(attr_int_or(child(ser, "order"), "val", s.index));
    if (const xmlNode* tx = child(ser, "tx")) {
        // The name is either written directly in c:v or cached under a cell reference.
        if (xmlNode* v = child(tx, "v"))
            s.name = win::to_utf16(text_of(v));
        else if (auto names = read_strings(tx); !names.empty())
            s.name = names.front();
    }
    s.format = read_format(child(ser, "spPr"), rels);
    const bool xy = plot.type == ChartType::Scatter || plot.type == ChartType::Bubble;
    s.values = read_numbers(child(ser, xy ? "yVal" : "val"), &s.format_code);
    // The x values are read twice: as numbers for the positions and as text for the categories. An
    // xVal holding text gives gaps in x_values but still keeps its strings.
    if (xy) {
        s.x_values = read_numbers(child(ser, "xVal"));
        s.categories = read_strings(child(ser, "xVal"));
    } else {
        s.categories = read_strings(child(ser, "cat"));
    }
    if (plot.type == ChartType::Bubble) s.bubble_sizes = read_numbers(child(ser, "bubbleSize"));
    s.explosion = static_cast<int>(attr_int_or(child(ser, "explosion"), "val", 0));
    // Point formats are keyed by point index, so a dPt without an idx cannot be placed and is
    // skipped.
    for (xmlNode* dpt : children(ser, "dPt")) {
        int idx = static_cast<int>(attr_int_or(child(dpt, "idx"), "val", -1));
        if (idx < 0) continue;
        s.points[idx] = read_format(child(dpt, "spPr"), rels);
        // Recorded only when given, so a point's explicit 0 stays distinct from a point that says
        // nothing about explosion.
        if (xmlNode* e = child(dpt, "explosion")) s.point_explosion[idx] = static_cast<int>(attr_int_or(e, "val", 0));
    }
    // The marker stays unset when the series has no element for it, which differs from a marker
    // with the default symbol and size.
    if (const xmlNode* m = child(ser, "marker")) {
        ChartMarker marker;
        marker.symbol = val(m, "symbol", "auto");
        marker.size = static_cast<int>(attr_int_or(child(m, "size"), "val", 5));
        marker.format = read_format(child(m, "spPr"), rels);
        s.marker = marker;
    }
    s.smooth = flag(ser, "smooth", false);
    s.labels = read_labels(child(ser, "dLbls"), rels, plot.labels);
    return s;
}

// The series are read last because read_series looks at the type and labels stored in p by then.
ChartPlot read_plot(const xmlNode* n, const Relationships& rels) {
    ChartPlot p;
    p.element = std::string(local_name(n));
    p.type = type_of(p.element);
    p.horizontal = val(n, "barDir", "col") == "bar";
    p.grouping = val(n, "grouping", p.type == ChartType::Bar ? "clustered" : "standard");
    p.vary_colors = flag(n, "varyColors", false);
    p.gap_width = static_cast<int>(attr_int_or(child(n, "gapWidth"), "val", 150));
    p.overlap = static_cast<int>(attr_int_or(child(n, "overlap"), "val", 0));
    // Stacked bars must lie on top of each other, so without an overlap element they get 100
    // instead of 0. An overlap that is written, even 0, is kept.
    if (p.type == ChartType::Bar && p.grouping != "clustered" && !child(n, "overlap")) p.overlap = 100;
    p.hole_size = static_cast<int>(attr_int_or(child(n, "holeSize"), "val", 50));
    p.first_slice_angle = static_cast<int>(attr_int_or(child(n, "firstSliceAng"), "val", 0));
    // One field serves two chart types: the radar style for radar charts, the scatter style for
    // the rest, empty when there is none.
    p.style = p.type == ChartType::Radar ? val(n, "radarStyle", "standard") : val(n, "scatterStyle", "");
    p.markers = flag(n, "marker", true);
    p.labels = read_labels(child(n, "dLbls"), rels);
    // These ids are matched against ChartAxis::id through Chart::axis.
    for (xmlNode* id : children(n, "axId")) p.axis_ids.push_back(attr_int_or(id, "val", 0));
    for (xmlNode* ser : children(n, "ser")) p.series.push_back(read_series(ser, p, rels));
    return p;
}

ChartAxis read_axis(const xmlNode* n, const Relationships& rels) {
    ChartAxis a;
    std::string_view name = local_name(n);
    // read_chart passes just four element names, so the last case is valAx.
    a.kind = name == "catAx"    ? ChartAxis::Kind::Category
             : name == "dateAx" ? ChartAxis::Kind::Date
             : name == "serAx"  ? ChartAxis::Kind::Series
                                : ChartAxis::Kind::Value;
    a.id = attr_int_or(child(n, "axId"), "val", 0);
    a.cross_id = attr_int_or(child(n, "crossAx"), "val", 0);
    a.position = val(n, "axPos", "b");
    a.deleted = flag(n, "delete", false);
    if (const xmlNode* sc = child(n, "scaling")) {
        a.reversed = val(sc, "orientation", "minMax") == "maxMin";
        // A limit that is missing or not a number stays unset, which is not the same as a limit of
        // 0.
        if (xmlNode* m = child(sc, "min")) a.min = number(attr_or(m, "val", ""));
        if (xmlNode* m = child(sc, "max")) a.max = number(attr_or(m, "val", ""));
    }
    if (xmlNode* u = child(n, "majorUnit")) a.major_unit = number(attr_or(u, "val", ""));
    // A step of zero or less would never advance along the axis, so it is dropped as if none had
    // been given.
    if (a.major_unit && *a.major_unit <= 0) a.major_unit.reset();
    // The element's presence alone turns the gridlines on; its spPr is optional.
    if (const xmlNode* g = child(n, "majorGridlines")) {
        a.major_gridlines = true;
        a.gridline_format = read_format(child(g, "spPr"), rels);
    }
    a.minor_gridlines = child(n, "minorGridlines") != nullptr;
    if (xmlNode* f = child(n, "numFmt")) {
        a.number_format = attr_or(f, "formatCode", "General");
        a.source_linked = attr_bool_or(f, "sourceLinked", false);
    }
    a.tick_label_position = val(n, "tickLblPos", "nextTo");
    a.major_tick_mark = val(n, "majorTickMark", "out");
    a.crosses = val(n, "crosses", "autoZero");
    // True when crossBetween is missing; midCat makes it false.
    a.between = val(n, "crossBetween", "between") == "between";
    a.title = read_title(child(n, "title"), rels);
    a.format = read_format(child(n, "spPr"), rels);
    a.text = read_text_format(child(n, "txPr"), rels);
    return a;
}

}  // namespace

}  // namespace powerpoint::loader

namespace powerpoint::model {

// Gives the first axis with the id, or null when none has it. The pointer leads into axes and is
// valid only until that vector changes.
const ChartAxis* Chart::axis(long long id) const {
    for (const auto& a : axes)
        if (a.id == id) return &a;
    return nullptr;
}

// The title's own text comes first, then the name of a sole series, then the fixed text. A chart
// with two named series and an empty title therefore gets the fixed text.
std::u16string Chart::title_text() const {
    if (!title.text.empty()) return title.text;
    size_t series = 0;
    const ChartSeries* only = nullptr;
    for (const auto& p : plots)
        for (const auto& s : p.series) ++series, only = &s;
    // After the loops only points at the last series seen, so it is the sole series, and not null,
    // just when the count is 1.
    if (series == 1 && !only->name.empty()) return only->name;
    return u"Chart Title";
}

// Nullopt means the part is missing, its root is not chartSpace, or reading it threw a
// PackageError. Elements absent inside a valid part do not fail the read; they leave defaults.
std::optional<Chart> read_chart(const Package& package, const std::string& part) {
    using namespace powerpoint::loader;
    const std::string* bytes = package.data(part);
    if (!bytes) return std::nullopt;
    try {
        XmlDoc doc(*bytes, part);
        const xmlNode* root = doc.root();
        if (!is(root, "chartSpace")) return std::nullopt;
        Relationships rels = read_relationships(package, part);
        Chart c;
        c.part = part;
        c.style = static_cast<int>(attr_int_or(child(root, "style"), "val", 2));
        c.space = read_format(child(root, "spPr"), rels);
        c.text = read_text_format(child(root, "txPr"), rels);
        const xmlNode* chart = child(root, "chart");
        // A chartSpace without a chart element still gives a chart, with just its style and the
        // formats read so far.
        if (!chart) return c;
        c.title = read_title(child(chart, "title"), rels);
        c.auto_title_deleted = flag(chart, "autoTitleDeleted", false);
        if (const xmlNode* plot = child(chart, "plotArea")) {
            c.plot_area = read_format(child(plot, "spPr"), rels);
            // Axes and plots may come in any order, since plots refer to axes by id and nothing is
            // resolved here. Plots are recognised by the ending of the name: barChart and
            // surfaceChart match, layout and spPr do not.
            for (xmlNode* n : children(plot)) {
                std::string_view name = local_name(n);
                if (name == "catAx" || name == "valAx" || name == "dateAx" || name == "serAx")
                    c.axes.push_back(read_axis(n, rels));
                else if (name.size() > 5 && name.substr(name.size() - 5) == "Chart")
                    c.plots.push_back(read_plot(n, rels));
            }
        }
        if (const xmlNode* lg = child(chart, "legend")) {
            c.legend.present = true;
            c.legend.position = val(lg, "legendPos", "r");
            c.legend.overlay = flag(lg, "overlay", false);
            c.legend.text = read_text_format(child(lg, "txPr"), rels);
            c.legend.shape = read_format(child(lg, "spPr"), rels);
        }
        return c;
    } catch (const PackageError&) {
        // The half-filled chart is discarded, so callers never see a partly read one.
        return std::nullopt;
    }
}

}  // namespace powerpoint::model
