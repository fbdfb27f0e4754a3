// Where a table's columns and rows fall on the slide. A row is as tall as
// its a:tr h or as its tallest cell needs, whichever is more: the cell's text
// height plus its top and bottom margins (marT/marB). PowerPoint grows a row
// that way when its h is 0 or too small for its text, and so the table's
// frame grows with it. The object model, the cell text layout and the
// painter all take the grid from here, so what is reported and what is
// printed agree. Lengths are EMU, slide space.
#pragma once

#include <vector>

#include "powerpoint/model/geometry.h"
#include "powerpoint/model/shape.h"

namespace powerpoint::layout {

struct TableGrid {
    std::vector<model::Emu> column_x;  // column_count + 1 edges; column_x[0] is the frame's left
    std::vector<model::Emu> row_y;     // row_count + 1 edges; row_y[0] is the frame's top

    model::Emu height() const { return row_y.empty() ? 0 : row_y.back() - row_y.front(); }
    // The rectangle of the cell at (row, col) and its gridSpan/rowSpan, the
    // spans clipped to the grid; an empty rectangle when (row, col) is outside.
    model::Rect cell_rect(const model::Table& table, int row, int col) const;
};

// Each row's height once grown to fit its cells' text. A cell spanning rows
// grows the last of them when together they are too short.
std::vector<model::Emu> table_row_heights(const model::Shape& frame);

// The grid of the frame's table, measured afresh.
TableGrid table_grid(const model::Shape& frame);

// The same grid, kept while neither the deck's generation nor the table's
// shape and text change: the object model asks for it once per cell, and
// measuring lays out every cell's text.
TableGrid cached_table_grid(const model::Shape& frame);

// The frame's bounds with its rows' total height: a table's frame is as tall
// as its rows (the written height stands only for a table without rows).
model::Rect table_frame_bounds(const model::Shape& frame, const TableGrid& grid);

}  // namespace powerpoint::layout
