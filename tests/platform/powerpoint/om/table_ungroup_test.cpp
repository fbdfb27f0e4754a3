// PowerPoint 11 and earlier know a table as a group of its cell shapes: its
// GroupItems are the cells (a merge one cell), Ungroup puts one shape per
// cell in its place and Regroup puts the table back. Later versions cannot
// ungroup a table.
#include "om_fixture.h"
#include "table_deck.h"

namespace {

using om_test::OmTest;

// The table deck's 5 x 3 grid: the first column's rows 4 and 5 are one cell.
constexpr long kCells = 14;

class TableUngroup : public OmTest {
protected:
    void SetUp() override {
        OmTest::SetUp();
        powerpoint::om::set_version(u"11.0");
        deck.Attach(app->GetPresentations()->Open(windows(table_deck::build())).Detach());
        shapes = deck->GetSlides()->Item(_variant_t(3L))->GetShapes();
        frame = shapes->Item(_variant_t(table_deck::kTableName));
    }
    // A Shapes.Range argument: an array of z-order positions.
    static _variant_t positions(const std::vector<long>& at) {
        SAFEARRAY* list = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(at.size()));
        for (LONG i = 0; i < LONG(at.size()); ++i) {
            _variant_t v(at[size_t(i)]);
            SafeArrayPutElement(list, &i, &v);
        }
        VARIANT out;
        out.vt = VT_ARRAY | VT_VARIANT;
        out.parray = list;
        return _variant_t(out, false);
    }
    static std::u16string text_of(PowerPoint::Shape* s) {
        return std::u16string(static_cast<const char16_t*>(s->GetTextFrame()->GetTextRange()->GetText()));
    }

    PowerPoint::_PresentationPtr deck;
    PowerPoint::ShapesPtr shapes;
    PowerPoint::ShapePtr frame;
};

TEST_F(TableUngroup, CellsUngroupInPlaceAndRegroupIntoTheTable) {
    PowerPoint::TablePtr table = frame->GetTable();
    ASSERT_EQ(frame->GetGroupItems()->GetCount(), kCells);
    // A cell's shape has its own name and alternative text; a merge's
    // positions answer one shape.
    table->Cell(4, 1)->GetShape()->PutName(_bstr_t(u"merged"));
    EXPECT_EQ(table->Cell(5, 1)->GetShape()->GetName(), _bstr_t(u"merged"));
    table->Cell(2, 2)->GetShape()->PutAlternativeText(_bstr_t(u"B cell"));
    EXPECT_EQ(table->Cell(2, 3)->GetShape()->GetAlternativeText(), _bstr_t(u""));
    EXPECT_EQ(frame->GetName(), _bstr_t(table_deck::kTableName));

    struct Cell {
        long row, col;
        float left, top, width, height;
        std::u16string text;
    };
    std::vector<Cell> before;
    for (long r = 1; r <= 5; ++r)
        for (long c = 1; c <= 3; ++c) {
            if (r == 5 && c == 1) continue;
            PowerPoint::ShapePtr s = table->Cell(r, c)->GetShape();
            before.push_back({r, c, s->GetLeft(), s->GetTop(), s->GetWidth(), s->GetHeight(), text_of(s)});
        }
    const long count = shapes->GetCount();
    const long p = frame->GetZOrderPosition();

    PowerPoint::ShapeRangePtr cells = frame->Ungroup();
    ASSERT_EQ(cells->GetCount(), kCells);
    EXPECT_EQ(shapes->GetCount(), count - 1 + kCells);
    for (long i = 1; i <= kCells; ++i) {
        const Cell& want = before[size_t(i - 1)];
        SCOPED_TRACE("cell " + std::to_string(want.row) + "," + std::to_string(want.col));
        PowerPoint::ShapePtr s = cells->Item(_variant_t(i));
        EXPECT_EQ(s->GetZOrderPosition(), p + i - 1);  // row-major, in the table's place
        EXPECT_EQ(s->GetHasTextFrame(), Office::msoTrue);
        EXPECT_EQ(s->GetHasTable(), Office::msoFalse);
        EXPECT_EQ(text_of(s), want.text);
        EXPECT_NEAR(s->GetLeft(), want.left, 0.01);
        EXPECT_NEAR(s->GetTop(), want.top, 0.01);
        EXPECT_NEAR(s->GetWidth(), want.width, 0.01);
        EXPECT_NEAR(s->GetHeight(), want.height, 0.01);
    }
    PowerPoint::ShapePtr merged = cells->Item(_variant_t(10L)), b = cells->Item(_variant_t(5L));
    EXPECT_EQ(merged->GetName(), _bstr_t(u"merged"));
    EXPECT_EQ(b->GetAlternativeText(), _bstr_t(u"B cell"));
    PowerPoint::ShapePtr owner = IDispatchPtr(om_test::get(b->GetTextFrame(), u"Parent"));
    EXPECT_EQ(owner->GetZOrderPosition(), b->GetZOrderPosition());
    // The table is gone while it is ungrouped.
    long gone = 0;
    EXPECT_TRUE(FAILED(frame->get_ZOrderPosition(&gone)));

    // A cell shape's name, alternative text and text reach the table's cell.
    b->PutAlternativeText(_bstr_t(u"B cell\t4"));
    b->GetTextFrame()->GetTextRange()->PutText(_bstr_t(u"B edited"));
    PowerPoint::ShapePtr back = cells->Regroup();
    EXPECT_EQ(shapes->GetCount(), count);
    EXPECT_EQ(back->GetName(), _bstr_t(table_deck::kTableName));
    EXPECT_EQ(back->GetZOrderPosition(), p);
    EXPECT_EQ(back->GetHasTable(), Office::msoTrue);
    PowerPoint::TablePtr again = back->GetTable();
    EXPECT_EQ(again->Cell(2, 2)->GetShape()->GetAlternativeText(), _bstr_t(u"B cell\t4"));
    EXPECT_EQ(text_of(again->Cell(2, 2)->GetShape()), u"B edited");
    EXPECT_EQ(again->Cell(5, 1)->GetShape()->GetName(), _bstr_t(u"merged"));
}

TEST_F(TableUngroup, OnlyAllOfOneTablesCellsRegroupIntoIt) {
    // A range holding the table ungroups it as well.
    PowerPoint::ShapeRangePtr cells = shapes->Range(positions({frame->GetZOrderPosition()}))->Ungroup();
    ASSERT_EQ(cells->GetCount(), kCells);
    const long p = cells->Item(_variant_t(1L))->GetZOrderPosition();
    // Some of the cells make an ordinary group, which ungroups again.
    PowerPoint::ShapePtr group = shapes->Range(positions({p, p + 1}))->Regroup();
    EXPECT_EQ(group->GetType(), Office::msoGroup);
    EXPECT_EQ(group->Ungroup()->GetCount(), 2);
    // Cells moved apart by other shapes between them still go back as one table.
    PowerPoint::ShapePtr line = shapes->AddLine(0, 0, 36, 0);
    line->ZOrder(Office::msoSendToBack);
    for (long i = 0; i < 3; ++i) line->ZOrder(Office::msoBringForward);
    std::vector<long> at;
    for (long i = 1; i <= kCells; ++i) at.push_back(cells->Item(_variant_t(i))->GetZOrderPosition());
    EXPECT_EQ(at[3] - at[2], 2);  // the line lies between the third and fourth cell
    PowerPoint::ShapePtr table = shapes->Range(positions(at))->Regroup();
    EXPECT_EQ(table->GetHasTable(), Office::msoTrue);
    EXPECT_EQ(table->GetGroupItems()->GetCount(), kCells);
}

TEST_F(TableUngroup, LaterVersionsCannotUngroupATable) {
    powerpoint::om::set_version(u"12.0");
    PowerPoint::ShapeRange* cells = nullptr;
    EXPECT_TRUE(FAILED(frame->raw_Ungroup(&cells)));
    PowerPoint::GroupShapes* items = nullptr;
    EXPECT_TRUE(FAILED(frame->get_GroupItems(&items)));
}

}  // namespace
