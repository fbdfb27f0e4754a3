#include "powerpoint/layout/table_style.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "loader/drawing_reader.h"
#include "loader/xml_doc.h"

namespace powerpoint::layout {

using namespace powerpoint::model;
using loader::attr;
using loader::child;
using loader::is;

namespace {

// PowerPoint's default table style (Medium Style 2, accent 1): rows in
// tints of the accent, white rules between every row and column, the
// header, total row and first and last columns in the accent with bold
// white text, a heavier rule under the header and over the total row.
constexpr char kBuiltinStyle[] = R"(<a:tblStyleLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">
<a:tblStyle styleId="builtin">
<a:wholeTbl><a:tcTxStyle><a:schemeClr val="dk1"/></a:tcTxStyle><a:tcStyle><a:tcBdr>
<a:left><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:left>
<a:right><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:right>
<a:top><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:top>
<a:bottom><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:bottom>
<a:insideH><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:insideH>
<a:insideV><a:ln w="12700"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:insideV>
</a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"><a:tint val="20000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:wholeTbl>
<a:band1H><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"><a:tint val="40000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:band1H>
<a:band1V><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"><a:tint val="40000"/></a:schemeClr></a:solidFill></a:fill></a:tcStyle></a:band1V>
<a:lastCol><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:lastCol>
<a:firstCol><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:firstCol>
<a:lastRow><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:top><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:top></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:lastRow>
<a:firstRow><a:tcTxStyle b="on"><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:bottom><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:bottom></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:firstRow>
</a:tblStyle></a:tblStyleLst>)";

const Relationships& no_relationships() {
    static const Relationships none;
    return none;
}

// The fill among a:fill's (or a:tblBg's) children; a:fillRef stands for the
// theme's fill in its colour, drawn solid.
std::optional<Fill> fill_in(const xmlNode* n) {
    if (!n) return std::nullopt;
    bool found = false;
    Fill f = loader::read_fill(n, no_relationships(), &found);
    if (found) return f;
    if (const xmlNode* ref = child(n, "fillRef")) {
        f.kind = Fill::Kind::Solid;
        f.color = loader::read_color(ref);
        return f;
    }
    return std::nullopt;
}

// One border: a:ln as written (no fill: no line), or a:lnRef's colour at
// the theme's thin width.
std::optional<Line> border_in(const xmlNode* n) {
    if (const xmlNode* ln = child(n, "ln")) {
        Line line = loader::read_line(ln, no_relationships());
        if (!attr(ln, "w")) line.width = 12700;
        if (!line.fill) line.fill = Fill{}, line.fill->kind = Fill::Kind::None;
        return line;
    }
    if (const xmlNode* ref = child(n, "lnRef")) {
        Line line;
        line.present = true;
        line.width = 12700;
        Fill f;
        f.kind = attr(ref, "idx").value_or("1") == "0" ? Fill::Kind::None : Fill::Kind::Solid;
        f.color = loader::read_color(ref);
        line.fill = f;
        return line;
    }
    return std::nullopt;
}

std::optional<bool> on_off(const xmlNode* n, const char* name) {
    auto v = attr(n, name);
    if (!v) return std::nullopt;
    return *v == "on";
}

TableStylePart part_of(const xmlNode* n) {
    TableStylePart p;
    if (const xmlNode* tx = child(n, "tcTxStyle")) {
        Color c = loader::read_color(tx);
        if (c.kind == Color::Kind::None) c = loader::read_color(child(tx, "fontRef"));
        if (c.kind != Color::Kind::None) p.text_color = c;
        p.bold = on_off(tx, "b");
        p.italic = on_off(tx, "i");
    }
    const xmlNode* tc = child(n, "tcStyle");
    static const char* const sides[kBorderSides] = {"left", "right", "top", "bottom", "insideH", "insideV"};
    const xmlNode* bdr = child(tc, "tcBdr");
    for (int s = 0; s < kBorderSides; ++s)
        if (const xmlNode* b = child(bdr, sides[s])) p.borders[static_cast<size_t>(s)] = border_in(b);
    p.fill = fill_in(child(tc, "fill"));
    return p;
}

std::map<std::string, TableStyle> read_styles(const std::string& bytes) {
    std::map<std::string, TableStyle> out;
    try {
        loader::XmlDoc doc(bytes, "/ppt/tableStyles.xml");
        for (const xmlNode* st : loader::children(doc.root(), "tblStyle")) {
            TableStyle style;
            for (const xmlNode* p = st->children; p; p = p->next) {
                if (p->type != XML_ELEMENT_NODE) continue;
                if (is(p, "tblBg"))
                    style.background = fill_in(p);
                else
                    style.parts[std::string(loader::local_name(p))] = part_of(p);
            }
            out[attr(st, "styleId").value_or("")] = std::move(style);
        }
    } catch (const std::exception&) {
        // A damaged part defines no styles: its tables draw as the default.
    }
    return out;
}

}  // namespace

const TableStyle& table_style(const Presentation& deck, const std::string& style_id) {
    static const TableStyle none;
    static const TableStyle builtin = [] {
        auto one = read_styles(kBuiltinStyle);
        return one.empty() ? TableStyle{} : one.begin()->second;
    }();
    // "No Style, No Grid": nothing at all.
    if (style_id == "{2D5ABB26-0587-4C30-8999-92F81FD0307C}") return none;
    // Read once per content of the part, and kept: a style handed out stays
    // valid whatever other deck is read meanwhile.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const std::map<std::string, TableStyle>>> by_content;
    const std::string* bytes = deck.package.data("/ppt/tableStyles.xml");
    if (!bytes) return builtin;
    const std::map<std::string, TableStyle>* styles = nullptr;
    {
        std::lock_guard lock(mutex);
        auto& slot = by_content[*bytes];
        if (!slot) slot = std::make_unique<const std::map<std::string, TableStyle>>(read_styles(*bytes));
        styles = slot.get();
    }
    auto it = styles->find(style_id);
    return it == styles->end() ? builtin : it->second;
}

const TableStyle* table_style_of(const Shape& frame) {
    if (!frame.has_table() || frame.table.style_id.empty() || !frame.owner || !frame.owner->presentation)
        return nullptr;
    return &table_style(*frame.owner->presentation, frame.table.style_id);
}

CellLook cell_look(const TableStyle& style, const Table& t, int row, int col, int row_end, int col_end) {
    const int rows = t.row_count(), cols = t.column_count();
    CellLook out;
    // A part covering rows [r0, r1) and columns [c0, c1) of the table.
    auto apply = [&](const char* name, int r0, int r1, int c0, int c1) {
        auto it = style.parts.find(name);
        if (it == style.parts.end()) return;
        const TableStylePart& p = it->second;
        if (p.fill) out.fill = p.fill;
        // The whole table's and the bands' text colour is the slide's text
        // colour already; the header's, total row's and edge columns' stand.
        const bool emphasis = std::strcmp(name, "wholeTbl") != 0 && std::strncmp(name, "band", 4) != 0;
        if (p.text_color && emphasis) out.text_color = p.text_color;
        if (p.bold) out.bold = p.bold;
        if (p.italic) out.italic = p.italic;
        auto take = [&](int side, BorderSide outer, bool on_edge) {
            const auto& b = p.borders[static_cast<size_t>(on_edge                    ? outer
                                                          : (side == 0 || side == 2) ? kInsideV
                                                                                     : kInsideH)];
            if (b) out.sides[static_cast<size_t>(side)] = b;
        };
        take(0, kLeft, col <= c0);
        take(1, kTop, row <= r0);
        take(2, kRight, col_end >= c1);
        take(3, kBottom, row_end >= r1);
    };
    const int body_first = t.first_row ? 1 : 0, body_last = t.last_row ? rows - 1 : rows;
    const int body_left = t.first_col ? 1 : 0, body_right = t.last_col ? cols - 1 : cols;
    apply("wholeTbl", 0, rows, 0, cols);
    if (t.band_col && col >= body_left && col < body_right)
        apply((col - body_left) % 2 == 0 ? "band1V" : "band2V", 0, rows, col, col + 1);
    if (t.band_row && row >= body_first && row < body_last)
        apply((row - body_first) % 2 == 0 ? "band1H" : "band2H", row, row + 1, 0, cols);
    if (t.last_col && col_end >= cols) apply("lastCol", 0, rows, cols - 1, cols);
    if (t.first_col && col == 0) apply("firstCol", 0, rows, 0, 1);
    if (t.last_row && row_end >= rows) apply("lastRow", rows - 1, rows, 0, cols);
    if (t.first_row && row == 0) apply("firstRow", 0, 1, 0, cols);
    if (t.last_row && t.last_col && row_end >= rows && col_end >= cols) apply("seCell", row, row + 1, col, col + 1);
    if (t.last_row && t.first_col && row_end >= rows && col == 0) apply("swCell", row, row + 1, col, col + 1);
    if (t.first_row && t.last_col && row == 0 && col_end >= cols) apply("neCell", row, row + 1, col, col + 1);
    if (t.first_row && t.first_col && row == 0 && col == 0) apply("nwCell", row, row + 1, col, col + 1);
    return out;
}

}  // namespace powerpoint::layout
