// A table of a graphicFrame (a:tbl): grid columns, rows, cells with their
// merges (gridSpan/rowSpan start a merge, hMerge/vMerge mark the covered
// cells), margins, borders and fills, and the table style flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "powerpoint/model/fill.h"
#include "powerpoint/model/geometry.h"
#include "powerpoint/model/text.h"

namespace powerpoint::model {

enum class BorderSide { Left = 0, Top = 1, Right = 2, Bottom = 3, DiagonalDown = 4, DiagonalUp = 5 };

struct TableCell {
    TextBody text;
    int grid_span = 1;
    int row_span = 1;
    bool h_merge = false;  // covered by the cell to the left
    bool v_merge = false;  // covered by the cell above
    Emu margin_left = 91440;
    Emu margin_right = 91440;
    Emu margin_top = 45720;
    Emu margin_bottom = 45720;
    std::string anchor = "t";
    std::optional<std::string> vert;
    std::optional<Fill> fill;        // a:tcPr fill; unset: from the table style
    std::optional<Line> borders[6];  // a:lnL, lnT, lnR, lnB, lnTlToBr, lnBlToTr
    // The name and alternative text of the cell's own shape (not saved: the
    // file format has no place for them).
    std::u16string name;
    std::u16string description;

    bool merged_away() const { return h_merge || v_merge; }
};

struct TableRow {
    Emu height = 0;
    std::vector<TableCell> cells;
};

struct Table {
    std::vector<Emu> columns;  // a:gridCol w
    std::vector<TableRow> rows;
    bool first_row = false;
    bool first_col = false;
    bool last_row = false;
    bool last_col = false;
    bool band_row = false;
    bool band_col = false;
    bool rtl = false;
    std::string style_id;      // a:tableStyleId
    std::optional<Fill> fill;  // a:tblPr fill

    int row_count() const { return static_cast<int>(rows.size()); }
    int column_count() const { return static_cast<int>(columns.size()); }
    // 0-based; nullptr when out of range.
    TableCell* cell(int row, int col);
    const TableCell* cell(int row, int col) const;
    // The cell whose merge covers (row, col): itself when it is not covered.
    // Merged cells answer the same anchor, as PowerPoint gives them one shape.
    std::pair<int, int> merge_anchor(int row, int col) const;
};

}  // namespace powerpoint::model
