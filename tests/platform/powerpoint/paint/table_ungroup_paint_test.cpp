// A table ungrouped into its cell shapes (PowerPoint 11 and earlier) prints
// as the table did: every cell shape paints its cell of the table.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>

#include "powerpoint/layout/table_grid.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/load.h"
#include "powerpoint/paint/slide_painter.h"
#include "table_deck.h"

using namespace powerpoint;
using namespace powerpoint::model;

namespace {

// The slide's pixels at one pixel a point.
std::vector<unsigned char> paint(const Presentation& deck, const Slide& slide) {
    // 12700 EMU make one point, so dividing turns the slide's size into pixels at one pixel a
    // point: 9144000 EMU become 720. The cast to int drops any fraction of a pixel.
    const int w = int(deck.slide_size.cx / 12700), h = int(deck.slide_size.cy / 12700);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    paint::SlidePainter(deck).paint_slide(cr, slide);
    cairo_destroy(cr);
    // The pixels are read straight from the surface's memory below, so cairo has to finish pending
    // drawing first.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The buffer belongs to the surface and goes with it, so the bytes are copied out before the
    // destroy. The stride counts the bytes of a whole row, padding included.
    std::vector<unsigned char> out(data, data + size_t(cairo_image_surface_get_stride(surface)) * size_t(h));
    cairo_surface_destroy(surface);
    return out;
}

TEST(TableUngroupPaint, CellShapesPaintTheTableTheyCameFrom) {
    std::unique_ptr<Presentation> deck = load_presentation(table_deck::build());
    Slide& slide = *deck->slides[2];
    Shape& frame = *slide.find_shape(4);
    // The picture of the table before any edit; each later state of the slide is compared with
    // these bytes.
    const std::vector<unsigned char> table = paint(*deck, slide);

    const layout::TableGrid grid = layout::cached_table_grid(frame);
    std::vector<Shape*> cells = ungroup_table(*deck, frame,
                                              [&](int r, int c) { return grid.cell_rect(frame.table, r, c); });
    // Five rows by three columns make 15 places; the merge of the first column's last two rows
    // covers one of them, which leaves 14 shapes.
    ASSERT_EQ(cells.size(), 14u);
    EXPECT_EQ(slide.find_shape(4), nullptr);
    const std::vector<unsigned char> ungrouped = paint(*deck, slide);
    // The sizes must agree first, since memcmp reads table.size() bytes from both buffers.
    ASSERT_EQ(ungrouped.size(), table.size());
    EXPECT_TRUE(std::memcmp(ungrouped.data(), table.data(), table.size()) == 0);

    // A cell shape hidden hides its cell only.
    cells[0]->hidden = true;
    EXPECT_FALSE(std::memcmp(paint(*deck, slide).data(), table.data(), table.size()) == 0);
    cells[0]->hidden = false;

    // Regrouping hands back the very Shape the table had, not a copy, so the reference taken
    // before the ungroup still names it.
    ASSERT_EQ(regroup_table(*deck, cells), &frame);
    EXPECT_EQ(slide.find_shape(4), &frame);
    EXPECT_TRUE(std::memcmp(paint(*deck, slide).data(), table.data(), table.size()) == 0);

    // Undo takes back the regroup, then the ungroup.
    ASSERT_TRUE(undo(*deck));
    EXPECT_EQ(slide.find_shape(4), nullptr);
    EXPECT_EQ(slide.find_shape(cells[0]->id), cells[0]);
    EXPECT_TRUE(std::memcmp(paint(*deck, slide).data(), table.data(), table.size()) == 0);
    ASSERT_TRUE(undo(*deck));
    EXPECT_EQ(slide.find_shape(4), &frame);
    EXPECT_EQ(slide.find_shape(cells[0]->id), nullptr);
    EXPECT_TRUE(std::memcmp(paint(*deck, slide).data(), table.data(), table.size()) == 0);
}

TEST(TableUngroupPaint, OnlyAllCellsOfOneTableRegroup) {
    std::unique_ptr<Presentation> deck = load_presentation(table_deck::build());
    Shape& frame = *deck->slides[2]->find_shape(4);
    const layout::TableGrid grid = layout::cached_table_grid(frame);
    std::vector<Shape*> cells = ungroup_table(*deck, frame,
                                              [&](int r, int c) { return grid.cell_rect(frame.table, r, c); });
    std::vector<Shape*> some(cells.begin(), cells.end() - 1);
    EXPECT_EQ(regroup_table(*deck, some), nullptr);
    // The list is 14 long again but still lacks the last cell, so a check of the count alone would
    // let it through.
    some.push_back(cells.front());  // one cell twice
    EXPECT_EQ(regroup_table(*deck, some), nullptr);
    EXPECT_EQ(deck->slides[2]->find_shape(4), nullptr);
}

}  // namespace
