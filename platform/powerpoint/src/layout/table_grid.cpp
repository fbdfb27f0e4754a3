#include "powerpoint/layout/table_grid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include "powerpoint/layout/table_style.h"
#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/presentation.h"
#include "powerpoint/model/slide_base.h"

namespace powerpoint::layout {

using namespace powerpoint::model;

namespace {

int span_end(int start, int span, int count) { return std::min(start + std::max(1, span), count); }

// The cell's text body as the layout takes it: the cell's margins are the
// insets and its anchor the body's; the table style's boldness and text
// colour for the cell stand where the runs do not set their own.
TextBody cell_body(const Shape& frame, const TableCell& cell, int row, int col) {
    TextBody body = cell.text;
    body.body.inset_left = cell.margin_left;
    body.body.inset_right = cell.margin_right;
    body.body.inset_top = cell.margin_top;
    body.body.inset_bottom = cell.margin_bottom;
    body.body.anchor = cell.anchor;
    const TableStyle* style = table_style_of(frame);
    if (!style) return body;
    const Table& t = frame.table;
    const CellLook look = cell_look(*style, t, row, col, span_end(row, cell.row_span, t.row_count()),
                                    span_end(col, cell.grid_span, t.column_count()));
    auto apply = [&](RunProps& p) {
        if (look.bold && !p.bold) p.bold = look.bold;
        if (look.italic && !p.italic) p.italic = look.italic;
        if (look.text_color && !p.color) p.color = look.text_color;
    };
    for (Paragraph& para : body.paragraphs) {
        for (TextRun& run : para.runs) apply(run.props);
        apply(para.end_props);
    }
    return body;
}

std::vector<Emu> column_edges(const Table& t, Emu left) {
    std::vector<Emu> xs{left};
    for (Emu w : t.columns) xs.push_back(xs.back() + w);
    return xs;
}

// What the cell's text needs from top margin to bottom margin, laid out at
// the width its columns give it.
Emu needed_height(const Shape& frame, const TableCell& cell, int row, int col, Emu width) {
    TextBody body = cell_body(frame, cell, row, col);
    TextStyleResolver style(frame, body);
    ResolvedBody rb = style.body();
    TextLayout l = layout_text(body, style, {0, 0, emu_to_points(std::max<Emu>(0, width)), 0});
    return points_to_emu(l.text_height + rb.inset_top + rb.inset_bottom);
}

}  // namespace

Rect TableGrid::cell_rect(const Table& table, int row, int col) const {
    const TableCell* cell = table.cell(row, col);
    if (!cell || col >= static_cast<int>(column_x.size()) - 1 || row >= static_cast<int>(row_y.size()) - 1) return {};
    int c1 = span_end(col, cell->grid_span, static_cast<int>(column_x.size()) - 1);
    int r1 = span_end(row, cell->row_span, static_cast<int>(row_y.size()) - 1);
    return {column_x[col], row_y[row], column_x[c1] - column_x[col], row_y[r1] - row_y[row]};
}

std::vector<Emu> table_row_heights(const Shape& frame) {
    const Table& t = frame.table;
    const int rows = t.row_count(), cols = t.column_count();
    std::vector<Emu> heights;
    for (const TableRow& r : t.rows) heights.push_back(std::max<Emu>(0, r.height));
    const std::vector<Emu> xs = column_edges(t, 0);
    // Single rows first, so that a cell spanning rows sees what the rows
    // already hold before it adds to the last of them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int ri = 0; ri < rows; ++ri) {
            const auto& cells = t.rows[ri].cells;
            for (int ci = 0; ci < cols && ci < static_cast<int>(cells.size()); ++ci) {
                const TableCell& cell = cells[ci];
                if (cell.merged_away()) continue;
                int r1 = span_end(ri, cell.row_span, rows);
                if ((r1 - ri > 1) != (pass == 1)) continue;
                Emu need = needed_height(frame, cell, ri, ci, xs[span_end(ci, cell.grid_span, cols)] - xs[ci]);
                Emu have = 0;
                for (int r = ri; r < r1; ++r) have += heights[r];
                if (need > have) heights[r1 - 1] += need - have;
            }
        }
    }
    return heights;
}

TableGrid table_grid(const Shape& frame) {
    Rect b = frame.bounds();
    TableGrid g;
    g.column_x = column_edges(frame.table, b.x);
    g.row_y = {b.y};
    for (Emu h : table_row_heights(frame)) g.row_y.push_back(g.row_y.back() + h);
    return g;
}

namespace {

// What the grid depends on besides the deck's styles: the frame's place, the
// table's shape, and every cell's text, spans and margins. Edits through the
// model move the deck's generation; this also tells apart two tables that
// happen to reuse one address at the same generation.
std::size_t fingerprint(const Shape& frame) {
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    Rect b = frame.bounds();
    for (Emu v : {b.x, b.y, b.cx, b.cy}) mix(static_cast<std::size_t>(v));
    const Table& t = frame.table;
    for (Emu w : t.columns) mix(static_cast<std::size_t>(w));
    for (const TableRow& r : t.rows) {
        mix(static_cast<std::size_t>(r.height));
        mix(r.cells.size());
        for (const TableCell& c : r.cells) {
            mix(std::hash<std::u16string>{}(c.text.text()));
            for (Emu v : {c.margin_left, c.margin_right, c.margin_top, c.margin_bottom})
                mix(static_cast<std::size_t>(v));
            mix(static_cast<std::size_t>(c.grid_span) << 32 | static_cast<std::uint32_t>(c.row_span));
            mix((c.h_merge ? 1u : 0u) | (c.v_merge ? 2u : 0u));
        }
    }
    return h;
}

struct CachedGrid {
    const Shape* frame = nullptr;
    const Presentation* deck = nullptr;
    std::uint64_t generation = 0;
    std::size_t print = 0;
    TableGrid grid;
};

}  // namespace

TableGrid cached_table_grid(const Shape& frame) {
    static std::mutex mutex;
    static std::vector<CachedGrid> kept;  // most recent last
    constexpr std::size_t kKeep = 16;
    const Presentation* deck = frame.owner ? frame.owner->presentation : nullptr;
    const std::uint64_t generation = deck ? deck->generation : 0;
    const std::size_t print = fingerprint(frame);
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->frame == &frame && it->deck == deck && it->generation == generation && it->print == print) {
                std::rotate(it, it + 1, kept.end());
                return kept.back().grid;
            }
        }
    }
    TableGrid grid = table_grid(frame);
    std::lock_guard<std::mutex> lock(mutex);
    if (kept.size() >= kKeep) kept.erase(kept.begin());
    kept.push_back({&frame, deck, generation, print, grid});
    return grid;
}

Rect table_frame_bounds(const Shape& frame, const TableGrid& grid) {
    Rect b = frame.bounds();
    if (frame.table.row_count() > 0) b.cy = grid.height();
    return b;
}

TextLayout layout_cell_text(const Shape& frame, int row, int col, const TableGrid& grid, const LayoutOptions& options) {
    const TableCell* cell = frame.table.cell(row, col);
    if (!cell) return {};
    TextBody body = cell_body(frame, *cell, row, col);
    TextStyleResolver style(frame, body);
    RectPt r = to_points(grid.cell_rect(frame.table, row, col));
    return layout_text(body, style, {r.left, r.top, std::max(0.0, r.width), r.height}, options);
}

TextLayout layout_cell_text(const Shape& frame, int row, int col, const LayoutOptions& options) {
    return layout_cell_text(frame, row, col, cached_table_grid(frame), options);
}

}  // namespace powerpoint::layout
