#include <gtest/gtest.h>

#include "presentation/animation.h"
#include "table_deck.h"

using namespace presentation_test;

namespace {

// 2 x 3 at (100, 100), cells 200 x 50; the two top-left cells merged.
std::string MergedTable(const std::string& tblPr = "") {
    return table_frame(
        100, 100, 200, 50, 2, 3,
        [](int r, int c) {
            if (r == 0 && c == 0) return table_cell("A", " gridSpan=\"2\"");
            if (r == 0 && c == 1) return table_cell("", " hMerge=\"1\"");
            if (r == 0) return table_cell("B");
            return table_cell(c == 1 ? "" : (c == 0 ? "C" : "D"));
        },
        tblPr);
}

class TableShapeTest : public TablePdfTest {};

TEST_F(TableShapeTest, LoadMakesOneCellPerPositionAndSpansMerges) {
    CTableShape* table = Load(MergedTable());
    ASSERT_EQ(table->rows, 2);
    ASSERT_EQ(table->columns, 3);
    ASSERT_EQ(table->cellCount, 6);
    ASSERT_EQ(table->allCells.size(), 6u);
    EXPECT_EQ(table->distinctCells.size(), 5u);
    EXPECT_EQ(table->cells[0].colSpan, 2);
    EXPECT_EQ(table->cells[0].rowSpan, 1);
    EXPECT_EQ(table->rebuild, 0);  // a merge within one row needs no row rebuild

    // This host reports cell text in slide space already: no offset.
    EXPECT_EQ(table->allCells[0]->parentOffsetX, 0.0f);
    EXPECT_EQ(table->allCells[0]->paragraphs.size(), 1u);
    CCellShape* covered = table->allCells[1];
    EXPECT_EQ(covered->row, -1);
    EXPECT_EQ(covered->origin, table->allCells[0]);
    const int expected[6][3] = {{0, 0, 1}, {-1, -1, 0}, {0, 2, 0}, {1, 0, 1}, {1, 1, 0}, {1, 2, 0}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table->allCells[size_t(i)]->row, expected[i][0]);
        EXPECT_EQ(table->allCells[size_t(i)]->column, expected[i][1]);
        EXPECT_EQ(table->allCells[size_t(i)]->startsNewRow, expected[i][2]);
    }
}

TEST_F(TableShapeTest, VerticalMergeInFirstColumnAsksForRowRebuild) {
    CTableShape* table = Load(table_frame(100, 100, 200, 50, 2, 2, [](int r, int c) {
        if (r == 0 && c == 0) return table_cell("A", " rowSpan=\"2\"");
        if (r == 1 && c == 0) return table_cell("", " vMerge=\"1\"");
        return table_cell("x");
    }));
    EXPECT_EQ(table->cells[0].rowSpan, 2);
    EXPECT_EQ(table->allCells[2]->row, -1);
    EXPECT_EQ(table->rebuild, 1);
    EXPECT_EQ(table->CountNonEmptyCellsInRow(0), 2);
    EXPECT_EQ(table->CountNonEmptyCellsInRow(1), 1);
}

// Before PowerPoint 12 a cell finds its grid position in the index that
// the ungrouping put after the last tab of its alternate text.
TEST_F(TableShapeTest, OldCellReadsIndexAfterLastTabAndChecksIt) {
    const std::string deck = MergedTable() + text_box(3, "Cell", 10, 10, 50, 20, "<a:p><a:r><a:t>x</a:t></a:r></a:p>");
    CTableShape* table = Load(deck);
    scribex_->pptMajorVersion = 11;
    PowerPoint::ShapePtr shape = slide(1)->GetShapes()->Item(_variant_t(2L));
    struct Case {
        const char16_t* alt;
        int row, column;
    };
    const Case cases[] = {
        {u"\t4", 1, 1},      {u"note\t1\t5", 1, 2}, {u"1\t2", 0, 2},  {u"no index", 0, 0},
        {u"big\t6", -1, -1}, {u"x\t-3", -1, -1},    {u"x\t", -1, -1}, {u"x\t99999999999", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(_bstr_t(c.alt)));
        shape->PutAlternativeText(_bstr_t(c.alt));
        CCellShape cell;
        cell.m_pptShape = shape;
        table->currentRow = -1;
        EXPECT_EQ(table->AdoptChild(&cell, 0, nullptr), 0);
        EXPECT_EQ(cell.row, c.row);
        EXPECT_EQ(cell.column, c.column);
        EXPECT_EQ(cell.cellCount, 6);
        cell.m_pptShape = nullptr;
        // A cell without a grid position must not reach any record.
        cell.m_parent = table;
        if (c.row < 0) {
            EXPECT_EQ(cell.AddLayoutAttributes(Elem("TD")), 1);
        }
        cell.m_parent = nullptr;
    }
}

// The print route: the table's printed runs are dealt out to the cells,
// and each cell writes its TD under its row's TR.
TEST_F(TableShapeTest, ContentGoesToCellsAndCoveredPositionsToTheirMerge) {
    CTableShape* table = Load(MergedTable(" firstRow=\"1\""));
    // A host whose covered position answers for where the merged cell's
    // text printed: that text must still reach the merged cell.
    table->allCells[1]->m_bounds = table->allCells[0]->m_bounds;
    table->allCells[0]->m_bounds = SlideRect{100, 100, 101, 101};
    const std::pair<double, double> at[] = {{108, 120}, {508, 120}, {108, 170}, {508, 170}};
    const char* words[] = {"A", "B", "C", "D"};
    ASSERT_EQ(FolioErrorFrame([&] {
                  for (int i = 0; i < 4; ++i) {
                      PDEText text = TextAt(words[i], at[i].first, at[i].second);
                      PDEContentAddElem(content_, FOLIO_AFTER_LAST, text);
                      table->m_contentElements.push_back(text);
                      PDERelease(text);
                  }
              }),
              0);
    PDSElement slideElement{};
    ASSERT_EQ(FolioErrorFrame([&] { slideElement = Elem("Slide"); }), 0);
    PDSElement element{};
    EXPECT_GE(table->CreateStructElem(slideElement, &element), 0);
    std::string tree;
    ASSERT_EQ(FolioErrorFrame([&] { tree = Tree(element); }), 0);
    // Header row: both of its cells TH with Scope Column.
    EXPECT_EQ(tree,
              "Table[TR[TH{Table,Table}[P{Layout}[mc]],TH{Table}[P{Layout}[mc]]],"
              "TR[TD[P{Layout}[mc]],TD[P{Layout}],TD[P{Layout}[mc]]]]");
}

// What the table paints before its first text (its grid) and a cell's
// border after its text decorate what the cells' Layout attributes say:
// both are Layout artifacts, and nothing reaches the page untagged.
// The grid and every cell's border, fill and rule are Layout artifacts, kept
// in the order they were printed ahead of the cells' text: dealt out to the
// cells, a cell's fill would cover the border its neighbour printed first.
TEST_F(TableShapeTest, TheGridAndTheCellsBordersAreOneLayoutArtifactInPrintOrder) {
    CTableShape* table = Load(MergedTable());
    auto path = [&](double left, double top, double right, double bottom) {
        PDEPath p = PDEPathCreate();
        const int32_t data[5] = {kPDERect, Fx(left), Fx(540 - bottom), Fx(right - left), Fx(bottom - top)};
        PDEPathSetData(p, data, sizeof data);
        PDEPathSetPaintOp(p, kPDEStroke);
        PDEContentAddElem(content_, FOLIO_AFTER_LAST, p);
        table->m_contentElements.push_back(p);
        PDERelease(p);
    };
    ASSERT_EQ(FolioErrorFrame([&] {
                  path(100, 100, 700, 200);  // the grid, before any text
                  PDEText text = TextAt("C", 108, 170);
                  PDEContentAddElem(content_, FOLIO_AFTER_LAST, text);
                  table->m_contentElements.push_back(text);
                  PDERelease(text);
                  path(100, 150, 300, 200);  // the border of C's cell
              }),
              0);
    PDSElement slideElement{};
    ASSERT_EQ(FolioErrorFrame([&] { slideElement = Elem("Slide"); }), 0);
    PDSElement element{};
    EXPECT_GE(table->CreateStructElem(slideElement, &element), 0);

    std::vector<std::string> written;  // tag and Type of each top-level element
    ASSERT_EQ(FolioErrorFrame([&] {
                  for (int32_t i = 0; i < PDEContentGetNumElems(newContent_); ++i) {
                      PDEElement e = PDEContentGetElem(newContent_, i);
                      if (PDEObjectGetType(e) != kPDEContainer) {
                          written.push_back("untagged");
                          continue;
                      }
                      std::string entry = AtomGetString(PDEContainerGetMCTag(e));
                      CosObj dict{};
                      bool isInline = false;
                      if (entry == "Artifact" && PDEContainerGetDict(e, &dict, &isInline)) {
                          CosObj type = CosDictGet(dict, AtomFromString("Type"));
                          if (CosObjGetType(type) == kCosName)
                              entry += " " + std::string(AtomGetString(CosNameValue(type)));
                      }
                      if (entry == "Artifact Layout")
                          entry += " of " + std::to_string(PDEContentGetNumElems(PDEContainerGetContent(e)));
                      written.push_back(entry);
                  }
              }),
              0);
    EXPECT_EQ(written, (std::vector<std::string>{"Artifact Layout of 2", "P"}));
}

// An animated table's grid appears with the table: its Layout artifact
// holds the table's optional-content group.
TEST_F(TableShapeTest, AnimatedTablesGridIsInsideItsAnimationGroup) {
    CTableShape* table = Load(MergedTable());
    table->m_animation = NewAnimationInfo(0x0101);
    table->m_animation->number = 7;
    ASSERT_EQ(FolioErrorFrame([&] {
                  PDEPath grid = PDEPathCreate();
                  const int32_t data[5] = {kPDERect, Fx(100), Fx(340), Fx(600), Fx(100)};
                  PDEPathSetData(grid, data, sizeof data);
                  PDEPathSetPaintOp(grid, kPDEFill);
                  PDEContentAddElem(content_, FOLIO_AFTER_LAST, grid);
                  table->m_contentElements.push_back(grid);
                  PDERelease(grid);
              }),
              0);
    PDSElement slideElement{};
    ASSERT_EQ(FolioErrorFrame([&] { slideElement = Elem("Slide"); }), 0);
    PDSElement element{};
    EXPECT_GE(table->CreateStructElem(slideElement, &element), 0);
    ASSERT_EQ(table->m_animation->hasGroup, 1);
    ASSERT_EQ(FolioErrorFrame([&] {
                  ASSERT_EQ(PDEContentGetNumElems(newContent_), 1);
                  PDEElement artifact = PDEContentGetElem(newContent_, 0);
                  ASSERT_EQ(PDEContainerGetMCTag(artifact), AtomFromString("Artifact"));
                  PDEContent inside = PDEContainerGetContent(artifact);
                  ASSERT_EQ(PDEContentGetNumElems(inside), 1);
                  PDEElement oc = PDEContentGetElem(inside, 0);
                  ASSERT_EQ(PDEObjectGetType(oc), kPDEContainer);
                  EXPECT_EQ(PDEContainerGetMCTag(oc), AtomFromString("OC"));
                  CosObj dict{};
                  bool isInline = false;
                  ASSERT_TRUE(PDEContainerGetDict(oc, &dict, &isInline));
                  EXPECT_TRUE(CosObjEqual(dict, PDOCGGetCosObj(table->m_animation->ocg)));
              }),
              0);
}

// The EMF route: the engine's rows and cells are matched to the grid.
class TableFixupTest : public TablePdfTest {
protected:
    // The engine's TD under row: a P over printed text at slide (x, y).
    void EngineCell(PDSElement row, double x, double y) {
        PDSElement paragraph = Elem("P", Elem("TD", row));
        PDEContainer mc = PDEContainerCreate(AtomFromString("P"), nullptr, true);
        PDEContent inside = PDEContentCreate();
        PDEText text = TextAt("x", x, y);
        PDEContentAddElem(inside, FOLIO_AFTER_LAST, text);
        PDERelease(text);
        PDEContainerSetContent(mc, inside);
        PDERelease(inside);
        PDEContentAddElem(content_, FOLIO_AFTER_LAST, mc);
        PDSElementInsertMCKid(paragraph, PDPageGetCosObj(page_), mc, FOLIO_AFTER_LAST);
        PDERelease(mc);
    }
};

// A blank cell gets one TD at its place, with its borders, whether the
// engine left it out or wrote it with an empty paragraph.
TEST_F(TableFixupTest, BlankCellGetsOneTdAtItsPosition) {
    for (const bool engineWritesBlank : {false, true}) {
        SCOPED_TRACE(engineWritesBlank);
        CTableShape* table = Load(table_frame(100, 100, 200, 50, 1, 3, [](int, int c) {
            return table_cell(c == 1 ? "" : "x", "", solid_border("lnT") + solid_border("lnB"));
        }));
        std::string tree;
        ASSERT_EQ(FolioErrorFrame([&] {
                      PDSElement element = Elem("Table");
                      PDSElement row = Elem("TR", element);
                      EngineCell(row, 108, 120);
                      if (engineWritesBlank) Elem("P", Elem("TD", row));
                      EngineCell(row, 508, 120);
                      EXPECT_EQ(table->FixupStructure(element), 0);
                      tree = Tree(element);
                  }),
                  0);
        EXPECT_EQ(tree, engineWritesBlank
                            ? "Table[TR[TD{Layout}[P{Layout}[mc]],TD{Layout}[P],TD{Layout}[P{Layout}[mc]]]]"
                            : "Table[TR[TD{Layout}[P{Layout}[mc]],TD{Layout},TD{Layout}[P{Layout}[mc]]]]");
        TearDown();
        SetUp();
    }
}

// A merge down the first column: the engine put both rows' cells in one
// TR; the rebuild moves the second row's into a TR of its own.
TEST_F(TableFixupTest, RowsOfAMergeDownTheFirstColumnAreRebuilt) {
    CTableShape* table = Load(table_frame(100, 100, 200, 50, 2, 2, [](int r, int c) {
        if (c == 0) return r == 0 ? table_cell("A", " rowSpan=\"2\"") : table_cell("", " vMerge=\"1\"");
        return table_cell("x");
    }));
    std::string tree;
    ASSERT_EQ(FolioErrorFrame([&] {
                  PDSElement element = Elem("Table");
                  PDSElement row = Elem("TR", element);
                  EngineCell(row, 108, 120);
                  EngineCell(row, 308, 120);
                  EngineCell(row, 308, 170);
                  EXPECT_EQ(table->FixupStructure(element), 0);
                  tree = Tree(element);
              }),
              0);
    EXPECT_EQ(tree, "Table[TR[TD{Table}[P{Layout}[mc]],TD[P{Layout}[mc]]],TR[TD[P{Layout}[mc]]]]");
}

// The EMF route: the engine paints each cell's fill and borders as a Layout
// artifact beside the cell's text. An animated table's artifacts join its
// group: those between its text, and those next to it that lie within the
// table; what another shape painted stays out.
TEST_F(TableFixupTest, EngineArtifactsOfAnAnimatedTableJoinItsGroup) {
    CTableShape* table = Load(MergedTable());
    scribex_->options.conversionRoute = 1;
    std::vector<bool> wrapped;
    ASSERT_EQ(
        FolioErrorFrame([&] {
            auto artifact = [&](double left, double top, double right, double bottom) {
                CosObj dict = CosNewDict(PDDocGetCosDoc(doc_), false, 1);
                CosDictPut(dict, AtomFromString("Type"),
                           CosNewName(PDDocGetCosDoc(doc_), false, AtomFromString("Layout")));
                PDEContainer mc = PDEContainerCreate(AtomFromString("Artifact"), &dict, true);
                PDEContent inside = PDEContentCreate();
                PDEPath p = PDEPathCreate();
                const int32_t data[5] = {kPDERect, Fx(left), Fx(540 - bottom), Fx(right - left), Fx(bottom - top)};
                PDEPathSetData(p, data, sizeof data);
                PDEPathSetPaintOp(p, kPDEFill);
                PDEContentAddElem(inside, FOLIO_AFTER_LAST, p);
                PDERelease(p);
                PDEContainerSetContent(mc, inside);
                PDERelease(inside);
                PDEContentAddElem(content_, FOLIO_AFTER_LAST, mc);
                PDERelease(mc);
            };
            PDSElement element = Elem("Table");
            PDSElement row = Elem("TR", element);
            artifact(10, 10, 60, 60);      // another shape's, before the table
            artifact(100, 100, 500, 150);  // the merged cell's fill
            EngineCell(row, 108, 120);
            artifact(500, 100, 700, 150);  // the next cell's fill
            EngineCell(row, 508, 120);
            artifact(100, 150, 700, 200);  // the blank last row's borders
            artifact(650, 150, 800, 300);  // another shape's, after the table
            // The step's group made as the slide's animation steps are written.
            AnimationInfo* step = NewAnimationInfo(0x0101);
            step->number = 1;
            table->m_animationMarks = new AnimationMarkList;
            table->m_animationMarks->elements.push_back(element);
            table->m_animationMarks->marks.push_back(step);
            AddSlideAnimationOCGs(table, step);  // no steps without a slide: only the group
            EXPECT_EQ(step->hasGroup, 1);
            for (int32_t i = 0; i < PDEContentGetNumElems(content_); ++i) {
                PDEElement e = PDEContentGetElem(content_, i);
                PDEContent inside = PDEContainerGetContent(e);
                PDEElement first = PDEContentGetNumElems(inside) ? PDEContentGetElem(inside, 0) : nullptr;
                wrapped.push_back(first && PDEObjectGetType(first) == kPDEContainer &&
                                  PDEContainerGetMCTag(first) == AtomFromString("OC"));
            }
        }),
        0);
    EXPECT_EQ(wrapped, (std::vector<bool>{false, true, true, true, true, true, false}));
}

}  // namespace
