/*
 * Checks which attribute objects a table cell writes on its TD: border thickness, colour and
 * style, background fill and spans. Each test builds a one-table deck from XML, loads it through
 * the shared PDF fixture, lets one cell write to a new TD and compares a text rendering of the
 * result with an expected string. The rendering goes through Describe, which prints the keys in a
 * fixed order, so the order inside the dictionary does not matter. Tests that load in a loop tear
 * the fixture down and set it up again after each round.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "table_deck.h"

using namespace presentation_test;

namespace {

// "Key=value ..." of one attribute object, keys in the order given.
std::string Describe(CosObj attr, const std::vector<const char*>& keys) {
    // A std::function, not a plain lambda, because it calls itself for arrays in arrays: four
    // border colours print as "[[0 0 0] [0 0 0] [0 0 0] [0 0 0]]".
    std::function<std::string(CosObj)> value = [&](CosObj v) -> std::string {
        switch (CosObjGetType(v)) {
            case kCosInteger:
                return std::to_string(CosIntegerValue(v));
            case kCosFixed: {
                char text[32];
                // %g drops trailing zeros, so a fixed 1.0 prints as "1", the same as an integer 1.
                // The expected strings need not care which number type was written.
                std::snprintf(text, sizeof text, "%g", double(CosFloatValue(v)));
                return text;
            }
            case kCosName:
                return AtomGetString(CosNameValue(v));
            case kCosArray: {
                std::string out = "[";
                for (int32_t i = 0; i < CosArrayLength(v); ++i) out += (i ? " " : "") + value(CosArrayGet(v, i));
                return out + "]";
            }
            default:
                return "?";
        }
    };
    std::string out;
    for (const char* key : keys) {
        CosObj v = CosDictGet(attr, AtomFromString(key));
        // A key the object lacks is left out of the text, so an expected string also proves which
        // of the asked keys are absent.
        if (CosObjGetType(v) == kCosNull) continue;
        out += (out.empty() ? "" : " ") + std::string(key) + "=" + value(v);
    }
    return out;
}

class TableCellFormatTest : public TablePdfTest {
protected:
    // The attribute objects cell (row, column) writes: "Owner(k=v ...); ...".
    std::string AttributesOf(CTableShape* table, int row, int column, int* result = nullptr) {
        std::string out;
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDSElement td = Elem("TD");
                      // Cells are stored row by row: in a table of 10 columns, cell (7, 9) is
                      // entry 79.
                      const int rc = table->allCells[size_t(row * table->columns + column)]->AddLayoutAttributes(td);
                      if (result) *result = rc;
                      for (int32_t i = 0; i < PDSElementGetNumAttrObjs(td); ++i) {
                          PDSAttrObj attr{};
                          PDSElementGetAttrObj(td, i, &attr);
                          out += std::string(i ? "; " : "") +
                                 AtomGetString(CosNameValue(CosDictGet(attr, AtomFromString("O")))) + "(" +
                                 Describe(attr, {"RowSpan", "ColSpan", "BorderThickness", "BorderColor", "BorderStyle",
                                                 "BackgroundColor"}) +
                                 ")";
                      }
                  }),
                  0);
        return out;
    }
};

// The schema of tcPr wants lnL, lnR, lnT, lnB and then the fill, so the pieces are joined in that
// order.
const std::string kAllSolid = solid_border("lnL") + solid_border("lnR") + solid_border("lnT") + solid_border("lnB");
const std::string kRedFill = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";

TEST_F(TableCellFormatTest, BordersAndFillBecomeLayoutAttributes) {
    struct Case {
        const char* name;
        std::string properties;
        int result;
        std::string expected;
    };
    // The arrays run top, bottom, left, right: a hidden bottom border gives thickness [1 0 1 1],
    // and a left border of 2 points gives [1 1 2 1]. Four equal values shrink to one for thickness
    // and style, while the colour keeps its four entries. A cell with nothing to write returns 1
    // and adds no object.
    const Case cases[] = {
        {"four equal borders and a fill", kAllSolid + kRedFill, 0,
         "Layout(BorderThickness=1 BorderColor=[[0 0 0] [0 0 0] [0 0 0] [0 0 0]] BorderStyle=Solid BackgroundColor=[1 0 0])"},
        {"bottom border hidden", solid_border("lnL") + solid_border("lnR") + solid_border("lnT") + no_border("lnB"), 0,
         "Layout(BorderThickness=[1 0 1 1] BorderColor=[[0 0 0] [0 0 0] [0 0 0] [0 0 0]] "
         "BorderStyle=[Solid None Solid Solid])"},
        {"one dashed blue border",
         solid_border("lnL", 2, "0000FF", "dash") + solid_border("lnR") + solid_border("lnT") + solid_border("lnB"), 0,
         "Layout(BorderThickness=[1 1 2 1] BorderColor=[[0 0 0] [0 0 0] [0 0 1] [0 0 0]] "
         "BorderStyle=[Solid Solid Dashed Solid])"},
        {"neither fill nor border", no_border("lnL") + no_border("lnR") + no_border("lnT") + no_border("lnB"), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableShape* table = Load(
            table_frame(100, 100, 200, 50, 1, 1, [&](int, int) { return table_cell("x", "", c.properties); }));
        // No case expects -99, so a result that was never filled in fails the comparison.
        int result = -99;
        EXPECT_EQ(AttributesOf(table, 0, 0, &result), c.expected);
        EXPECT_EQ(result, c.result);
        // Load overwrites the fixture's table and document pointers, so the round's objects must
        // be released before the next one. The SetUp that follows leaves a state the framework's
        // own final TearDown can end.
        TearDown();
        SetUp();
    }
}

TEST_F(TableCellFormatTest, MergedCellWritesItsSpans) {
    CTableShape* table = Load(table_frame(100, 100, 200, 50, 2, 2, [](int r, int c) {
        if (r == 0 && c == 0) return table_cell("A", " gridSpan=\"2\"", kRedFill);
        if (r == 0) return table_cell("", " hMerge=\"1\"");
        return table_cell("x");
    }));
    // The cell that starts the merge has two owners: its spans go to Table, its fill to Layout. An
    // ordinary cell with no properties writes nothing.
    EXPECT_EQ(AttributesOf(table, 0, 0), "Table(RowSpan=1 ColSpan=2); Layout(BackgroundColor=[1 0 0])");
    EXPECT_EQ(AttributesOf(table, 1, 0), "");
}

// With limitShapeCount a table of more than 70 cells keeps its fills and
// reads no borders.
TEST_F(TableCellFormatTest, LimitedShapeCountDropsBordersOfLargeTables) {
    // Ten columns make 70 cells with 7 rows and 80 with 8, one case on each side of the limit.
    for (const int rows : {7, 8}) {
        SCOPED_TRACE(rows);
        const std::string deck = table_frame(10, 10, 40, 20, rows, 10,
                                             [](int, int) { return table_cell("", "", kAllSolid + kRedFill); });
        // Load with the options set before the harvest.
        CTableShape* table = Load(deck, kShapeStructElem);
        // Load was given the structure flag alone and so skipped PrepareAttributes. The attribute
        // flag is raised by hand and the limit set first, so that the call below is the one that
        // harvests under the limit.
        table->m_actionFlags |= kShapeStructAttributes;
        scribex_->options.limitShapeCount = 1;
        EXPECT_EQ(table->PrepareAttributes(), 0);
        EXPECT_EQ(table->harvestCellFormats, rows == 7 ? 1 : 0);
        EXPECT_EQ(
            AttributesOf(table, rows - 1, 9),
            rows == 7
                ? "Layout(BorderThickness=1 BorderColor=[[0 0 0] [0 0 0] [0 0 0] [0 0 0]] BorderStyle=Solid BackgroundColor=[1 0 0])"
                : "Layout(BackgroundColor=[1 0 0])");
        TearDown();
        SetUp();
    }
}

}  // namespace
