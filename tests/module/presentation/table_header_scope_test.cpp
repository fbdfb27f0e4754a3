/*
 * Checks the pass that turns the TDs of a table's header row, first column and last column into
 * THs with a Scope. One test gives the pass its switches directly on trees built by hand; another
 * goes through the table shape, which reads them from the loaded table. The last test hands both
 * entry points an object that is no structure element and expects an error code. Every test calls
 * Load first, because it makes the document the elements live in.
 */
#include <gtest/gtest.h>

#include "table_deck.h"

using namespace presentation_test;

namespace {

class TableHeaderScopeTest : public TablePdfTest {
protected:
    // A Table of rows x columns TDs in a fresh document; after the header
    // pass, one letter per cell and "|" between rows: "." a TD, "C" or "R" a
    // TH with Scope Column or Row.
    std::string Mark(int rows, int columns, bool headerRow, bool firstColumn, bool lastColumn) {
        std::string out;
        EXPECT_EQ(FolioErrorFrame([&] {
                      // Each call adds one more Table to the document of the last Load. The tables
                      // do not disturb each other, since the pass is handed only this one.
                      PDSElement table = Elem("Table");
                      for (int r = 0; r < rows; ++r) {
                          PDSElement row = Elem("TR", table);
                          for (int c = 0; c < columns; ++c) Elem("TD", row);
                      }
                      SetTableHeaderScopes(doc_, table, headerRow, firstColumn, lastColumn);
                      for (int r = 0; r < rows; ++r) {
                          CosObj row{};
                          PDSElementGetKid(table, r, &row, nullptr, nullptr);
                          if (r) out += "|";
                          for (int c = 0; c < columns; ++c) {
                              CosObj cell{};
                              PDSElementGetKid(row, c, &cell, nullptr, nullptr);
                              if (PDSElementGetType(cell) != AtomFromString("TH")) {
                                  out += ".";
                                  continue;
                              }
                              // Stays "?" when a TH has no Scope name, so a header cell without a
                              // scope shows up in the result.
                              std::string scope = "?";
                              // A header cell may carry several attribute objects, so all of them
                              // are searched for the Scope.
                              for (int32_t i = 0; i < PDSElementGetNumAttrObjs(cell); ++i) {
                                  PDSAttrObj attr{};
                                  PDSElementGetAttrObj(cell, i, &attr);
                                  CosObj s = CosDictGet(attr, AtomFromString("Scope"));
                                  if (CosObjGetType(s) == kCosName) scope = AtomGetString(CosNameValue(s));
                              }
                              out += scope.substr(0, 1);
                          }
                      }
                  }),
                  0);
        return out;
    }
};

TEST_F(TableHeaderScopeTest, SwitchesMakeHeaderCellsWithTheirScope) {
    // Only the document is needed here; the loaded table itself plays no part.
    Load(table_frame(100, 100, 200, 50, 1, 1, [](int, int) { return table_cell("x"); }));
    struct Case {
        int rows, columns;
        bool h, f, l;
        const char* expected;
    };
    // Where the header row meets a header column the row wins: the corners of "CCC|R.R|R.R" are C.
    // In a table of one column the cell is first and last at once and still becomes a single R.
    const Case cases[] = {
        {3, 3, true, false, false, "CCC|...|..."}, {3, 3, true, true, false, "CCC|R..|R.."},
        {3, 3, false, true, true, "R.R|R.R|R.R"},  {3, 3, true, true, true, "CCC|R.R|R.R"},
        {3, 1, false, true, true, "R|R|R"},        {3, 3, false, false, false, "...|...|..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Mark(c.rows, c.columns, c.h, c.f, c.l), c.expected);
    }
}

TEST_F(TableHeaderScopeTest, SwitchesAreReadFromTheTable) {
    CTableShape* table = Load(table_frame(
        100, 100, 200, 50, 2, 2, [](int, int) { return table_cell("x"); }, " firstRow=\"1\" firstCol=\"1\""));
    std::string types;
    ASSERT_EQ(FolioErrorFrame([&] {
                  PDSElement element = Elem("Table");
                  for (int r = 0; r < 2; ++r) {
                      PDSElement row = Elem("TR", element);
                      for (int c = 0; c < 2; ++c) Elem("TD", row);
                  }
                  EXPECT_EQ(table->UpdateHeaderScopes(element), 0);
                  types = Tree(element);
              }),
              0);
    // Three of the four cells are in the first row or first column; the last one stays a TD and
    // gets no attributes.
    EXPECT_EQ(types, "Table[TR[TH{Table},TH{Table}],TR[TH{Table},TD]]");

    // Without its PowerPoint table the shape has nowhere to read the switches from, and the call
    // must fail.
    table->table = nullptr;
    EXPECT_EQ(table->UpdateHeaderScopes(CosNewNull()), -11);
}

// A library error is a failure, not a success.
TEST_F(TableHeaderScopeTest, ALibraryErrorEndsThePassAsAFailure) {
    CTableShape* table = Load(table_frame(
        100, 100, 200, 50, 2, 2, [](int, int) { return table_cell("x"); }, " firstRow=\"1\""));
    // The integer 7 stands where a Table element belongs. No error frame surrounds the call, so
    // the pass itself must catch the library's error and return it as -11.
    EXPECT_EQ(SetTableHeaderScopes(doc_, CosNewInteger(PDDocGetCosDoc(doc_), false, 7), true, false, false), -11);
    // The deck sets firstRow so that the pass has a header to make and really touches the wrong
    // object.
    EXPECT_EQ(table->UpdateHeaderScopes(CosNewInteger(PDDocGetCosDoc(doc_), false, 7)), -11);
}

}  // namespace
