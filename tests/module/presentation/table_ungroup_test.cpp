// Tables of PowerPoint 11: ungrouped into named cell shapes put in cell
// order, each cell finding its grid position, and regrouped afterwards with
// the names and alternative texts they had.
#include <gtest/gtest.h>

#include "powerpoint/om/host.h"
#include "presentation/slide.h"
#include "table_deck.h"

using namespace presentation_test;

namespace {

std::u16string Str(const _bstr_t& b) {
    const char16_t* chars = static_cast<const char16_t*>(b);
    return chars ? std::u16string(chars, b.length()) : std::u16string();
}

class TableUngroupTest : public TablePdfTest {
protected:
    void SetUp() override {
        TablePdfTest::SetUp();
        powerpoint::om::set_version(u"11.0");
    }
    PowerPoint::ShapesPtr Shapes() { return slide(1)->GetShapes(); }
    std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        PowerPoint::ShapesPtr shapes = Shapes();
        for (long i = 1; i <= shapes->GetCount(); ++i) names.push_back(Str(shapes->Item(_variant_t(i))->GetName()));
        return names;
    }
};

// 2 x 3 at (100, 100), cells 200 x 50; the two top-left cells merged; a
// text box above the table.
std::string MergedTableDeck() {
    return table_frame(100, 100, 200, 50, 2, 3,
                       [](int r, int c) {
                           if (r == 0 && c == 0) return table_cell("A", " gridSpan=\"2\"");
                           if (r == 0 && c == 1) return table_cell("", " hMerge=\"1\"");
                           return table_cell(std::string(1, char('A' + r * 3 + c)));
                       }) +
           text_box(3, "Note", 10, 10, 50, 20, "<a:p><a:r><a:t>x</a:t></a:r></a:p>");
}

TEST_F(TableUngroupTest, CellsAreNamedOrderedAdoptedAndRegrouped) {
    CTableShape* table = Load(MergedTableDeck());
    ASSERT_EQ(scribex_->pptMajorVersion, 11);
    EXPECT_TRUE(table->allCells.empty());  // before 12 the cells are the table's children
    PowerPoint::TablePtr grid = table->table;
    grid->Cell(1, 3)->GetShape()->PutAlternativeText(_bstr_t(u"third"));
    grid->Cell(2, 1)->GetShape()->PutName(_bstr_t(u"Cell D"));

    PowerPoint::ShapeRange* raw = nullptr;
    ASSERT_EQ(table->Ungroup(&raw), 0);
    PowerPoint::ShapeRangePtr range(raw, false);
    EXPECT_EQ(table->cells[0].colSpan, 2);
    EXPECT_EQ(table->cells[0].rowSpan, 1);
    ASSERT_EQ(range->GetCount(), 5);
    const struct {
        const char16_t* name;
        const char16_t* alt;
        int row, column, startsRow;
    } want[] = {{u"0\t0", u"\t0", 0, 0, 1},
                {u"1\t2", u"third\t2", 0, 2, 0},
                {u"2\t3", u"\t3", 1, 0, 1},
                {u"3\t4", u"\t4", 1, 1, 0},
                {u"4\t5", u"\t5", 1, 2, 0}};
    for (long i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        PowerPoint::ShapePtr shape = range->Item(_variant_t(i));
        EXPECT_EQ(shape->GetZOrderPosition(), i);  // in the table's place, the note above
        EXPECT_EQ(Str(shape->GetName()), want[i - 1].name);
        EXPECT_EQ(Str(shape->GetAlternativeText()), want[i - 1].alt);
        CCellShape cell;
        cell.m_pptShape = shape;
        table->AdoptChild(&cell, int(i - 1), nullptr);
        EXPECT_EQ(cell.row, want[i - 1].row);
        EXPECT_EQ(cell.column, want[i - 1].column);
        EXPECT_EQ(cell.startsNewRow, want[i - 1].startsRow);
        cell.m_pptShape = nullptr;
    }
    EXPECT_EQ(Names().back(), u"Note");

    // The conversion's end puts the table back as it was.
    delete table_;
    table_ = nullptr;
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Table 1", u"Note"}));
    PowerPoint::ShapePtr frame = Shapes()->Item(_variant_t(1L));
    ASSERT_EQ(frame->GetHasTable(), Office::msoTrue);
    grid = frame->GetTable();
    EXPECT_EQ(Str(grid->Cell(1, 3)->GetShape()->GetAlternativeText()), u"third");
    EXPECT_EQ(Str(grid->Cell(1, 3)->GetShape()->GetName()), u"");
    EXPECT_EQ(Str(grid->Cell(2, 1)->GetShape()->GetName()), u"Cell D");
    EXPECT_EQ(Str(grid->Cell(1, 2)->GetShape()->GetAlternativeText()), u"");
}

// A position whose shape was named already lies in a merge: the merge's
// first cell spans to it, across columns, rows or both.
TEST_F(TableUngroupTest, NamesFindTheMergesSpans) {
    struct Case {
        const char* merge;  // the first cell's attributes
        int rows, columns;
        std::vector<std::pair<int, int>> covered;  // (row, column), with "hMerge" or "vMerge"
        int rowSpan, colSpan;
        long cellShapes;
    };
    const Case cases[] = {
        {" rowSpan=\"2\"", 2, 2, {{1, 0}}, 2, 1, 3},
        {" gridSpan=\"2\" rowSpan=\"2\"", 3, 3, {{0, 1}, {1, 0}, {1, 1}}, 2, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.merge);
        CTableShape* table = Load(table_frame(100, 100, 100, 50, c.rows, c.columns, [&](int r, int col) {
            if (r == 0 && col == 0) return table_cell("M", c.merge);
            for (auto [cr, cc] : c.covered)
                if (cr == r && cc == col) return table_cell("", cc > 0 ? " hMerge=\"1\"" : " vMerge=\"1\"");
            return table_cell("x");
        }));
        PowerPoint::ShapeRange* raw = nullptr;
        ASSERT_EQ(table->Ungroup(&raw), 0);
        PowerPoint::ShapeRangePtr range(raw, false);
        EXPECT_EQ(range->GetCount(), c.cellShapes);
        EXPECT_EQ(table->cells[0].rowSpan, c.rowSpan);
        EXPECT_EQ(table->cells[0].colSpan, c.colSpan);
        for (int i = 1; i < table->cellCount; ++i) {
            EXPECT_EQ(table->cells[i].rowSpan, 1);
            EXPECT_EQ(table->cells[i].colSpan, 1);
        }
        delete table_;
        table_ = nullptr;
        EXPECT_EQ(Shapes()->Item(_variant_t(1L))->GetHasTable(), Office::msoTrue);
        TearDown();
        SetUp();
    }
}

// Without a structure element the table is only ungrouped, and still
// regrouped once its slide is written.
TEST_F(TableUngroupTest, UntaggedTableIsUngroupedAndRegrouped) {
    CTableShape* table = Load(MergedTableDeck(), kShapeStructAttributes);
    PowerPoint::ShapeRange* raw = nullptr;
    ASSERT_EQ(table->Ungroup(&raw), 0);
    PowerPoint::ShapeRangePtr range(raw, false);
    EXPECT_EQ(range->GetCount(), 5);
    EXPECT_EQ(Str(range->Item(_variant_t(1L))->GetName()), u"");
    // Its slide's page written, the slide's tables go back together.
    {
        CSlide page;
        page.shapes.push_back(table);
        page.RestoreUngroupedTables();
        page.shapes.clear();
    }
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Table 1", u"Note"}));
    EXPECT_EQ(table->RestoreUngroupedCells(), 0);  // once only
}

// A table named for its ungroup that then stayed whole (the ungroup
// failed) gets its cells' names and alternative texts back all the same.
TEST_F(TableUngroupTest, NamedTableThatStayedWholeIsGivenBack) {
    CTableShape* table = Load(MergedTableDeck());
    table->table->Cell(2, 3)->GetShape()->PutAlternativeText(_bstr_t(u"last"));
    ASSERT_EQ(NameCellsForMerge(table), 0);
    EXPECT_EQ(Str(table->table->Cell(2, 3)->GetShape()->GetAlternativeText()), u"last\t5");
    EXPECT_EQ(table->RestoreUngroupedCells(), 0);
    for (long r = 1; r <= 2; ++r)
        for (long c = 1; c <= 3; ++c) {
            PowerPoint::ShapePtr cell = table->table->Cell(r, c)->GetShape();
            EXPECT_EQ(Str(cell->GetName()), u"");
            EXPECT_EQ(Str(cell->GetAlternativeText()), r == 2 && c == 3 ? u"last" : u"");
        }
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Table 1", u"Note"}));
}

TEST_F(TableUngroupTest, LaterVersionsDoNotUngroup) {
    powerpoint::om::set_version(u"12.0");
    CTableShape* table = Load(MergedTableDeck());
    PowerPoint::ShapeRange* raw = nullptr;
    EXPECT_EQ(table->Ungroup(&raw), -13);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(Names().size(), 2u);
}

// The cell shapes come back from the ungrouping in any order: they are put
// in the order their names give, in the range's place, and shapes without
// a text frame stay behind them.
TEST_F(TableUngroupTest, CellShapesArePutInCellOrder) {
    struct Case {
        std::vector<const char16_t*> range;  // names; nullptr for a line
        std::vector<int> order;              // ReadCellOrder's answer
        int result;
        std::vector<const char16_t*> after;  // the range's positions afterwards
    };
    const Case cases[] = {
        {{u"2\t5", u"0\t0", nullptr, u"1\t3"}, {2, 0, -1, 1}, 0, {u"0\t0", u"1\t3", u"2\t5", nullptr}},
        {{nullptr, u"0\t0"}, {-1, 0}, 0, {u"0\t0", nullptr}},
        {{u"x", nullptr}, {-1, -1}, -13, {u"x", nullptr}},
    };
    CTableShape* table = Load(table_frame(100, 100, 200, 50, 1, 1, [](int, int) { return table_cell("A"); }) +
                              text_box(3, "Below", 0, 0, 10, 10, "<a:p/>"));
    PowerPoint::ShapesPtr shapes = Shapes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.size());
        for (const char16_t* name : c.range) {
            PowerPoint::ShapePtr s = name ? shapes->AddTextbox(Office::msoTextOrientationHorizontal, 0, 0, 10, 10)
                                          : shapes->AddLine(0, 0, 10, 10);
            s->PutName(_bstr_t(name ? name : u"line"));
        }
        shapes->AddTextbox(Office::msoTextOrientationHorizontal, 0, 0, 10, 10)->PutName(_bstr_t(u"Above"));
        // Slide: Table 1, Below, the range, Above.
        const long first = 3, count = long(c.range.size());
        std::vector<int> order(c.range.size());
        ASSERT_EQ(table->ReadCellOrder(shapes, order.data(), first, count), 0);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(table->ReorderCellShapes(shapes, order.data(), first, count, 3), c.result);
        std::vector<std::u16string> want{u"Table 1", u"Below"};
        for (const char16_t* name : c.after) want.push_back(name ? name : u"line");
        want.push_back(u"Above");
        EXPECT_EQ(Names(), want);
        while (shapes->GetCount() > 2) shapes->Item(_variant_t(3L))->Delete();
    }
}

}  // namespace
