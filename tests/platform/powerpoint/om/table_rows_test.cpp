// Rows that grow to fit their text, as the object model reports them:
// Row.Height, the cells' shapes below them, the table's frame, the cells'
// text bounds, and a Row.Height set too small for the text.
#include "om_fixture.h"
#include "table_deck.h"

namespace {

using om_test::OmTest;

constexpr double kTol = 0.02;  // points; the object model answers floats

class TableRows : public OmTest {
protected:
    void SetUp() override {
        OmTest::SetUp();
        deck.Attach(app->GetPresentations()->Open(windows(table_deck::build())).Detach());
        frame = deck->GetSlides()->Item(_variant_t(3L))->GetShapes()->Item(_variant_t(table_deck::kTableName));
        table = frame->GetTable();
    }
    double row(long i) { return table->GetRows()->Item(i)->GetHeight(); }
    PowerPoint::ShapePtr cell(long r, long c) { return table->Cell(r, c)->GetShape(); }
    // The line height follows from the header row: one line and margins of 21.6 and 36 pt.
    double line() { return row(1) - 57.6; }

    PowerPoint::_PresentationPtr deck;
    PowerPoint::ShapePtr frame;
    PowerPoint::TablePtr table;
};

TEST_F(TableRows, RowsCellsAndFrameReportTheGrownHeights) {
    const double L = line();
    ASSERT_GT(L, 18.0);
    ASSERT_LT(L, 22.0);
    const std::vector<double> want = table_deck::expected_rows(L);
    double top = table_deck::kFrameTop;
    for (long r = 1; r <= 5; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_NEAR(row(r), want[size_t(r - 1)], kTol);
        for (long c = 2; c <= 3; ++c) {
            EXPECT_NEAR(cell(r, c)->GetTop(), top, kTol);
            EXPECT_NEAR(cell(r, c)->GetHeight(), want[size_t(r - 1)], kTol);
        }
        top += want[size_t(r - 1)];
    }
    // The merge over rows 4 and 5 is one shape as tall as both.
    EXPECT_NEAR(cell(5, 1)->GetTop(), cell(4, 1)->GetTop(), kTol);
    EXPECT_NEAR(cell(4, 1)->GetHeight(), want[3] + want[4], kTol);
    EXPECT_NEAR(frame->GetTop(), table_deck::kFrameTop, kTol);
    EXPECT_NEAR(frame->GetHeight(), top - table_deck::kFrameTop, kTol);

    // The text lies in its row: its first line at the top margin, the short
    // row's two lines ending at its bottom margin.
    PowerPoint::TextRangePtr two = cell(2, 1)->GetTextFrame()->GetTextRange();
    EXPECT_NEAR(two->GetBoundTop(), cell(2, 1)->GetTop() + 3.6, kTol);
    EXPECT_NEAR(two->GetBoundTop() + two->GetBoundHeight(), cell(3, 1)->GetTop() - 3.6, kTol);
    EXPECT_NEAR(cell(3, 1)->GetTextFrame()->GetTextRange()->GetBoundTop(), cell(3, 1)->GetTop() + 3.6, kTol);
}

TEST_F(TableRows, ARowSetShorterThanItsTextStillFitsIt) {
    const double L = line();
    const struct {
        float set;
        double reads;
    } cases[] = {{5.0f, 2 * L + 7.2}, {0.0f, 2 * L + 7.2}, {150.0f, 150.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        table->GetRows()->Item(2)->PutHeight(c.set);
        EXPECT_NEAR(row(2), c.reads, kTol);
        EXPECT_NEAR(cell(3, 2)->GetTop(), table_deck::kFrameTop + row(1) + c.reads, kTol);
    }
    // More text in a cell grows its row, and the frame with it.
    const double before = frame->GetHeight();
    cell(3, 2)->GetTextFrame()->GetTextRange()->PutText(_bstr_t(u"1\r2\r3\r4\r5\r6"));
    EXPECT_NEAR(row(3), 6 * L + 7.2, kTol);
    EXPECT_NEAR(frame->GetHeight(), before + 6 * L + 7.2 - 100, kTol);
}

}  // namespace
