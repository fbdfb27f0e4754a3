// Table styles (a:tblStyle) of the deck's table styles part, and the
// built-in style PowerPoint gives a table whose style id the part does not
// define: the fill, borders and text each part of a table takes (the whole
// table, banded rows and columns, first and last rows and columns, the
// corner cells). The cell text layout takes the text's boldness and colour
// from here and the painter the fills and borders, so what is measured and
// what is printed agree. Colours are kept as written, to be resolved
// against the slide's theme.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "powerpoint/model/fill.h"
#include "powerpoint/model/presentation.h"
#include "powerpoint/model/table.h"

namespace powerpoint::layout {

enum BorderSide { kLeft, kRight, kTop, kBottom, kInsideH, kInsideV, kBorderSides };

struct TableStylePart {
    std::optional<model::Fill> fill;                               // a:tcStyle/a:fill (a:noFill: Kind::None)
    std::array<std::optional<model::Line>, kBorderSides> borders;  // a:tcBdr (a:noFill line: fill None)
    std::optional<model::Color> text_color;                        // a:tcTxStyle
    std::optional<bool> bold, italic;                              // a:tcTxStyle b, i
};

struct TableStyle {
    std::map<std::string, TableStylePart> parts;  // by element name: wholeTbl, band1H, firstRow, nwCell...
    std::optional<model::Fill> background;        // a:tblBg
};

// The style of that id in the deck; the built-in default when the deck does
// not define it. Parsed once per content of the deck's table styles part.
const TableStyle& table_style(const model::Presentation& deck, const std::string& style_id);

// What the style gives one cell: its fill, the line of each side (left,
// top, right, bottom, as a:tcPr's lnL, lnT, lnR, lnB) and its text.
struct CellLook {
    std::optional<model::Fill> fill;
    std::array<std::optional<model::Line>, 4> sides;
    std::optional<model::Color> text_color;
    std::optional<bool> bold, italic;
};

// The parts the table's flags turn on apply in order, each over the one
// before (the whole table, banded columns, banded rows, last and first
// column, last and first row, the corner cells); a part's outer borders
// fall on the edges of the region it covers, its inside borders between
// the cells within it. The cell spans rows [row, row_end) and columns
// [col, col_end).
CellLook cell_look(const TableStyle& style, const model::Table& table, int row, int col, int row_end, int col_end);

// The style of the frame's table, or nullptr when it names none (or the
// frame belongs to no deck).
const TableStyle* table_style_of(const model::Shape& frame);

}  // namespace powerpoint::layout
