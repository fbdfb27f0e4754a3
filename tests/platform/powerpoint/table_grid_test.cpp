// Table rows that grow to fit their text: the heights, the grid the cells
// sit in, the cells' text in it, and the kept grid following edits.
#include <gtest/gtest.h>

#include "powerpoint/layout/table_grid.h"
#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/presentation.h"
#include "table_deck.h"

using namespace powerpoint;
using namespace powerpoint::model;

namespace {

constexpr double kTol = 0.01;  // points; EMU rounding

struct TableGrid : ::testing::Test {
    std::unique_ptr<Presentation> deck = load_presentation(table_deck::build());
    Shape& frame = *deck->slides[2]->find_shape(4);
    // One 18 pt line, as the layout sets it (its own tests check the metrics).
    double line() const { return layout::layout_cell_text(frame, 1, 1).lines.at(0).box.height; }
};

TEST_F(TableGrid, RowsGrowToTheirTallestCellAndNoFurther) {
    ASSERT_TRUE(frame.has_table());
    const double L = line();
    ASSERT_GT(L, 18.0);
    ASSERT_LT(L, 22.0);  // one line fits the 29.2 pt row, so that row keeps its h
    const std::vector<double> want = table_deck::expected_rows(L);
    const std::vector<Emu> got = layout::table_row_heights(frame);
    ASSERT_EQ(got.size(), want.size());
    double total = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(emu_to_points(got[i]), want[i], kTol) << "row " << i + 1;
        total += want[i];
    }
    layout::TableGrid g = layout::table_grid(frame);
    EXPECT_NEAR(emu_to_points(g.row_y.front()), table_deck::kFrameTop, kTol);
    EXPECT_NEAR(emu_to_points(g.height()), total, kTol);
    // The frame is as tall as its rows, not the 87.4 pt it was written with.
    RectPt b = to_points(layout::table_frame_bounds(frame, g));
    EXPECT_NEAR(b.top, table_deck::kFrameTop, kTol);
    EXPECT_NEAR(b.height, total, kTol);
    EXPECT_NEAR(b.width, 3 * 2000000 / 12700.0, kTol);
}

TEST_F(TableGrid, CellTextSitsInItsGrownRow) {
    const double L = line();
    const std::vector<double> rows = table_deck::expected_rows(L);
    const double top2 = table_deck::kFrameTop + rows[0], top3 = top2 + rows[1], top4 = top3 + rows[2];
    // Both lines of the short row fit between its margins.
    layout::TextLayout two = layout::layout_cell_text(frame, 1, 0);
    ASSERT_EQ(two.line_count(), 2);
    EXPECT_NEAR(two.lines[0].box.top, top2 + 3.6, kTol);
    EXPECT_NEAR(two.lines[1].box.bottom(), top3 - 3.6, kTol);
    // The rows below move down with it.
    EXPECT_NEAR(layout::layout_cell_text(frame, 2, 0).lines.at(0).box.top, top3 + 3.6, kTol);
    // The custom margins push the header text down, and the spanning cell's
    // five lines end at the bottom margin of the last row it covers.
    EXPECT_NEAR(layout::layout_cell_text(frame, 0, 1).lines.at(0).box.top, table_deck::kFrameTop + 21.6, kTol);
    layout::TextLayout five = layout::layout_cell_text(frame, 3, 0);
    ASSERT_EQ(five.line_count(), 5);
    EXPECT_NEAR(five.frame.top, top4, kTol);
    EXPECT_NEAR(five.lines.back().box.bottom(), top4 + rows[3] + rows[4] - 3.6, kTol);
}

TEST_F(TableGrid, TheKeptGridFollowsEdits) {
    const double L = line();
    const Emu before = layout::cached_table_grid(frame).height();
    // Through the model's edits (the deck's generation moves) and straight
    // into the model (the table's text changes): either way a fresh measure.
    modify_shape(*deck, frame, [](Shape& s) { s.table.rows[2].cells[1].text.set_text(u"1\r2\r3\r4\r5\r6"); });
    const Emu grown = layout::cached_table_grid(frame).height();
    EXPECT_NEAR(emu_to_points(grown - before), 6 * L + 7.2 - 100, kTol);
    frame.table.rows[2].cells[1].text.set_text(u"1");
    EXPECT_EQ(layout::cached_table_grid(frame).height(), before);
    EXPECT_EQ(layout::cached_table_grid(frame).row_y, layout::table_grid(frame).row_y);
}

// Tables no editor writes still give a grid to paint and report.
TEST(TableGridOdd, MalformedTablesGiveAGridWithoutHarm) {
    Shape s;
    s.kind = ShapeKind::GraphicFrame;
    s.graphic = GraphicKind::Table;
    s.xfrm = Transform{};
    s.xfrm->bounds = {0, 0, 127000, 127000};
    s.table.columns = {0, -127000};
    s.table.rows.resize(3);
    s.table.rows[0].height = -5000;
    s.table.rows[0].cells.resize(5);
    s.table.rows[0].cells[0].grid_span = 1000;
    s.table.rows[0].cells[1].row_span = -3;
    s.table.rows[2].cells.resize(2);
    s.table.rows[2].cells[0].row_span = 50;
    s.table.rows[2].height = 254000;
    std::vector<Emu> h = layout::table_row_heights(s);
    ASSERT_EQ(h.size(), 3u);
    for (Emu v : h) EXPECT_GE(v, 0);
    EXPECT_EQ(h[1], 0);  // no cells, no height written
    EXPECT_EQ(h[2], 254000);
    layout::TableGrid g = layout::table_grid(s);
    EXPECT_EQ(g.cell_rect(s.table, 0, 4), Rect{});  // beyond the grid
    EXPECT_EQ(g.cell_rect(s.table, 7, 0), Rect{});
    EXPECT_EQ(g.cell_rect(s.table, 2, 0).cy, h[2]);  // the span clipped to the last row
    EXPECT_EQ(layout::layout_cell_text(s, 0, 4).frame.width, 0);
    // No rows: the frame keeps its written height.
    s.table.rows.clear();
    EXPECT_EQ(layout::table_frame_bounds(s, layout::table_grid(s)).cy, 127000);
}

}  // namespace
