/*
 * Turns a deck's table styles part into TableStyle values and works out from one of them how a
 * single cell is painted. read_styles parses the XML into parts keyed by element name, find keeps
 * the result and picks a style by id, and cell_look lays the parts over one another, later ones
 * replacing what earlier ones set. An empty optional means that a part is silent on that point,
 * whereas a fill of kind None is a statement that replaces what lies beneath.
 */
#include "table_styles_xml.h"

#include <libxml/parser.h>

#include <cstdlib>
#include <cstring>

#include "theme_styles_xml.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

namespace {

// PowerPoint's default table style (Medium Style 2, accent 1): rows in
// tints of the accent, white rules between every row and column, the
// header, total row and first and last columns in the accent with white
// text, a heavier rule under the header and over the total row.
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
<a:lastCol><a:tcTxStyle><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:lastCol>
<a:firstCol><a:tcTxStyle><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:firstCol>
<a:lastRow><a:tcTxStyle><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:top><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:top></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:lastRow>
<a:firstRow><a:tcTxStyle><a:schemeClr val="lt1"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:bottom><a:ln w="38100"><a:solidFill><a:schemeClr val="lt1"/></a:solidFill></a:ln></a:bottom></a:tcBdr><a:fill><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:fill></a:tcStyle></a:firstRow>
</a:tblStyle></a:tblStyleLst>)";

// libxml keeps the local name apart from the prefix, so a:ln is matched as "ln". Null and text
// nodes simply do not match.
bool named(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// A null parent gives null, so lookups can be nested without testing each level.
const xmlNode* child(const xmlNode* n, const char* name) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (named(c, name)) return c;
  return nullptr;
}

std::string attr(const xmlNode* n, const char* name) {
  xmlChar* v = xmlGetProp(const_cast<xmlNode*>(n), reinterpret_cast<const xmlChar*>(name));
  if (!v) return {};
  std::string s(reinterpret_cast<char*>(v));
  // xmlGetProp hands out a copy that the caller has to free.
  xmlFree(v);
  return s;
}

// The fill among a:fill's (or a:tblBg's) children; a:fillRef stands for the
// theme's fill in its colour, drawn solid.
std::optional<Fill> fill_in(const xmlNode* n) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next) {
    if (named(c, "solidFill") || named(c, "noFill") || named(c, "gradFill") || named(c, "pattFill")) return xml_fill(c);
    if (named(c, "fillRef")) {
      Fill f;
      f.kind = Fill::Kind::Solid;
      // Without a readable colour the fill stays solid in Fill's default colour.
      if (auto color = xml_color_in(c)) f.color = *color;
      return f;
    }
  }
  return std::nullopt;
}

// One border: a:ln as written, or a:lnRef's colour at the theme's thin width.
std::optional<Line> border_in(const xmlNode* n) {
  Line line;
  line.present = true;
  if (const xmlNode* ln = child(n, "ln")) {
    const std::string w = attr(ln, "w");
    // Widths are in EMU, 12700 to the point, so a line without w is one point wide.
    line.width = w.empty() ? 12700 : std::strtol(w.c_str(), nullptr, 10);
    for (const xmlNode* c = ln->children; c; c = c->next)
      if (named(c, "solidFill") || named(c, "noFill") || named(c, "gradFill") || named(c, "pattFill")) line.fill = xml_fill(c);
    if (const xmlNode* d = child(ln, "prstDash")) line.dash = attr(d, "val");
    // An a:ln without a fill becomes an explicit None, so in cell_look it still replaces the
    // border of a broader part. Left unset, it could not be told from a line whose fill was never
    // decided.
    if (!line.fill) {
      line.fill = Fill{};
      line.fill->kind = Fill::Kind::None;
    }
    return line;
  }
  if (const xmlNode* ref = child(n, "lnRef")) {
    line.width = 12700;
    Fill f;
    // Index 0 refers to no line style, hence a border that is stated but not drawn.
    f.kind = attr(ref, "idx") == "0" ? Fill::Kind::None : Fill::Kind::Solid;
    if (auto color = xml_color_in(ref)) f.color = *color;
    line.fill = f;
    return line;
  }
  // Neither form is present: the part says nothing about this side and cell_look keeps what it
  // has.
  return std::nullopt;
}

TableStylePart part_of(const xmlNode* n) {
  TableStylePart p;
  if (const xmlNode* tx = child(n, "tcTxStyle")) {
    p.text_color = xml_color_in(tx);
    // The colour may stand directly in tcTxStyle or inside its fontRef; the direct one wins.
    if (!p.text_color) p.text_color = xml_color_in(child(tx, "fontRef"));
  }
  const xmlNode* tc = child(n, "tcStyle");
  // The order has to match the BorderSide values, since the loop stores by position here and
  // cell_look reads by enumerator.
  static const char* const sides[kBorderSides] = {"left", "right", "top", "bottom", "insideH", "insideV"};
  const xmlNode* bdr = child(tc, "tcBdr");
  for (int s = 0; s < kBorderSides; ++s)
    if (const xmlNode* b = child(bdr, sides[s])) p.borders[static_cast<size_t>(s)] = border_in(b);
  p.fill = fill_in(child(tc, "fill"));
  return p;
}

// Adds to out, and leaves it untouched when the bytes do not parse. A styleId that occurs twice
// keeps its later definition.
void read_styles(const std::string& bytes, std::map<std::string, TableStyle>& out) {
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  if (!doc) return;
  for (const xmlNode* st = child(xmlDocGetRootElement(doc), "tblStyle"); st; st = st->next) {
    if (!named(st, "tblStyle")) continue;
    TableStyle style;
    for (const xmlNode* p = st->children; p; p = p->next) {
      if (p->type != XML_ELEMENT_NODE) continue;
      // The background belongs to the table as a whole. Other elements are filed under their own
      // name, which is the key cell_look asks for.
      if (named(p, "tblBg")) style.background = fill_in(p);
      else style.parts[reinterpret_cast<const char*>(p->name)] = part_of(p);
    }
    out[attr(st, "styleId")] = std::move(style);
  }
  xmlFreeDoc(doc);
}

}  // namespace

// The cell covers rows [row, row_end) and columns [col, col_end), so a merged cell is judged by
// its whole extent: in four columns, a cell at column 2 spanning two has col_end 4 and counts as
// last column.
CellLook cell_look(const TableStyle& style, const Table& t, int row, int col, int row_end, int col_end) {
  const int rows = t.row_count(), cols = t.column_count();
  CellLook out;
  // A part covering rows [r0, r1) and columns [c0, c1) of the table.
  auto apply = [&](const char* name, int r0, int r1, int c0, int c1) {
    auto it = style.parts.find(name);
    if (it == style.parts.end()) return;
    const TableStylePart& p = it->second;
    if (p.fill) out.fill = p.fill;
    // The whole table's and the bands' text colour is the text's own default;
    // the header, total and edge columns' is drawn over the runs' colours.
    const bool emphasis = std::strcmp(name, "wholeTbl") != 0 && std::strncmp(name, "band", 4) != 0;
    if (p.text_color && emphasis) out.text_color = p.text_color;
    // side numbers the cell's edges 0 left, 1 top, 2 right, 3 bottom, unlike BorderSide. An edge
    // on the part's rim takes the outer border, any other the inside rule: under wholeTbl with
    // four columns, the cell at column 1 gets insideV on both its left and right.
    auto take = [&](int side, BorderSide outer, bool on_edge) {
      const auto& b = p.borders[static_cast<size_t>(on_edge ? outer : (side == 0 || side == 2) ? kInsideV : kInsideH)];
      if (b) out.sides[static_cast<size_t>(side)] = b;
    };
    // Inequalities rather than equality, because a merged cell can reach beyond the part: one
    // covering the last two rows starts above lastRow's r0 and still takes its top border.
    take(0, kLeft, col <= c0);
    take(1, kTop, row <= r0);
    take(2, kRight, col_end >= c1);
    take(3, kBottom, row_end >= r1);
  };
  // Bands count from the first body row or column, leaving out the special ones. With five rows, a
  // header and a total row, the body is rows 1 to 3, painted band1H, band2H, band1H.
  const int body_first = t.first_row ? 1 : 0, body_last = t.last_row ? rows - 1 : rows;
  const int body_left = t.first_col ? 1 : 0, body_right = t.last_col ? cols - 1 : cols;
  // The order of these calls is the precedence: whole table, column bands, row bands, edge
  // columns, total and header rows, corners. Moving one changes which part wins where two overlap.
  apply("wholeTbl", 0, rows, 0, cols);
  if (t.band_col && col >= body_left && col < body_right)
    apply((col - body_left) % 2 == 0 ? "band1V" : "band2V", 0, rows, col, col + 1);
  if (t.band_row && row >= body_first && row < body_last)
    apply((row - body_first) % 2 == 0 ? "band1H" : "band2H", row, row + 1, 0, cols);
  if (t.last_col && col_end >= cols) apply("lastCol", 0, rows, cols - 1, cols);
  if (t.first_col && col == 0) apply("firstCol", 0, rows, 0, 1);
  if (t.last_row && row_end >= rows) apply("lastRow", rows - 1, rows, 0, cols);
  if (t.first_row && row == 0) apply("firstRow", 0, 1, 0, cols);
  // A corner needs both of its row and column options on. Its one-cell range puts all four edges
  // on the rim, so inside rules are not used.
  if (t.last_row && t.last_col && row_end >= rows && col_end >= cols) apply("seCell", row, row + 1, col, col + 1);
  if (t.last_row && t.first_col && row_end >= rows && col == 0) apply("swCell", row, row + 1, col, col + 1);
  if (t.first_row && t.last_col && row == 0 && col_end >= cols) apply("neCell", row, row + 1, col, col + 1);
  if (t.first_row && t.first_col && row == 0 && col == 0) apply("nwCell", row, row + 1, col, col + 1);
  return out;
}

// The styles are read once, from the first deck passed, so one source serves one deck. Returned
// references into the cached styles last as long as the source does.
const TableStyle& TableStyleSource::find(const Presentation& deck, const std::string& style_id) {
  if (!read_) {
    // Set before the lookup, so a deck without the part is not searched again.
    read_ = true;
    if (const std::string* bytes = deck.package.data("/ppt/tableStyles.xml")) read_styles(*bytes, styles_);
  }
  // The deck's own definition comes first, even for the id tested below.
  if (auto it = styles_.find(style_id); it != styles_.end()) return it->second;
  // "No Style, No Grid": nothing at all.
  static const TableStyle none;
  if (style_id == "{2D5ABB26-0587-4C30-8999-92F81FD0307C}") return none;
  // Parsed on first need; the list holds a single style, so begin() is that style.
  if (!builtin_) {
    std::map<std::string, TableStyle> one;
    read_styles(kBuiltinStyle, one);
    builtin_ = std::make_unique<TableStyle>(one.empty() ? TableStyle{} : one.begin()->second);
  }
  return *builtin_;
}

}  // namespace powerpoint::paint
