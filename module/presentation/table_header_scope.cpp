// Header cells of a table. PowerPoint's table-style switches Table.FirstRow,
// FirstCol and LastCol make the first row, the first column and the last
// column headers; their cells become "TH" elements with a Table attribute
// object naming the header's direction (ISO 32000 14.8.5.7, Scope):
//
//   TH <</O /Table /Scope /Column>>   header row
//   TH <</O /Table /Scope /Row>>      first or last column
//
// The top-left and top-right corners belong to the header row when there is
// one, else to their column.
#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/table_shape.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

struct ScopeNames {
    FolioAtom row = AtomFromString("Row");
    FolioAtom column = AtomFromString("Column");
    FolioAtom none = AtomFromString("None");
};

const ScopeNames& Scopes() {
    static const ScopeNames names;
    return names;
}

PDSElement StructKid(PDSElement element, int32_t index) {
    CosObj kid{};
    const FolioAtom kind = PDSElementGetKid(element, index, &kid, nullptr, nullptr);
    if (kind != AtomFromString("StructElem")) return CosNewNull();
    return kid;
}

}  // namespace

int SetTableHeaderScopes(PDDoc doc, PDSElement table, bool headerRow, bool firstColumn, bool lastColumn) {
    // A library error ends the pass (the cells marked until then stay) and
    // is the caller's to report.
    const FolioError error = FolioErrorFrame([&] {
        const ScopeNames& scope = Scopes();
        if (!headerRow && !firstColumn && !lastColumn) return;
        const FolioAtom first = headerRow ? scope.column : firstColumn ? scope.row : scope.none;
        const FolioAtom last = headerRow ? scope.column : lastColumn ? scope.row : scope.none;
        const int32_t rowCount = PDSElementGetNumKids(table);
        for (int32_t i = 0; i < rowCount; ++i) {
            PDSElement row = StructKid(table, i);
            if (CosObjGetType(row) == kCosNull) continue;
            const int32_t n = PDSElementGetNumKids(row);
            for (int32_t j = 0; j < n; ++j) {
                PDSElement cell = StructKid(row, j);
                if (CosObjGetType(cell) == kCosNull) continue;
                FolioAtom mark = FOLIO_NULL_ATOM;
                if (i == 0) {
                    if (j == 0 && first != scope.none)
                        mark = first;
                    else if (j == n - 1 && last != scope.none)
                        mark = last;
                    else if (headerRow)
                        mark = scope.column;
                } else if ((j == 0 && firstColumn) || (j == n - 1 && lastColumn)) {
                    mark = scope.row;
                }
                if (mark == FOLIO_NULL_ATOM) continue;
                if (const FolioError failed = MarkHeaderCell(doc, cell, mark)) RaiseFolioError(failed);
            }
        }
    });
    return error ? -11 : 0;
}

int CTableShape::UpdateHeaderScopes(PDSElement tableElement) {
    if (!table || !gScribex || !gScribex->pdDoc) return kScbxErrorGeneric;
    const bool headerRow = table->GetFirstRow() != 0;
    const bool firstColumn = table->GetFirstCol() != 0;
    const bool lastColumn = table->GetLastCol() != 0;
    return SetTableHeaderScopes(gScribex->pdDoc, tableElement, headerRow, firstColumn, lastColumn);
}
