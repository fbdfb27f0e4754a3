// Tables: Table with its style flags, Rows and Columns with their cell
// ranges, Cell (whose Shape is one object for all cells of a merge) and
// Borders.
#include "objects.h"
#include "powerpoint/layout/table_grid.h"
#include "powerpoint/model/edits.h"

namespace powerpoint::om {

namespace {

// PpBorderType (1 top, 2 left, 3 bottom, 4 right, 5 and 6 diagonals) to the
// model's a:lnL/lnT/lnR/lnB/lnTlToBr/lnBlToTr order.
int border_side(long type) {
    // Indexed by type - 1. Type 1 (top) gives 1, the lnT slot, and type 2 (left) gives 0, the lnL
    // slot; bottom (3) gives 3, right (4) gives 2, and the diagonals 5 and 6 give 4 and 5.
    static const int kSide[] = {1, 0, 3, 2, 4, 5};
    // The type comes straight from the client, so it is checked before it indexes the six entries.
    // The code below relies on fail not returning.
    if (type < 1 || type > 6) fail(E_INVALIDARG, u"Borders.Item : Invalid enumeration value.");
    return kSide[type - 1];
}

// The borders of one cell, held as the frame shape and a 0-based row and column. Nothing is read
// from the model here; item() hands the place and the side to border_object.
class BordersObject : public Automation<BordersObject, PowerPoint::Borders> {
public:
    BordersObject(DocRef doc, model::Shape* frame, int row, int col)
        : doc_(std::move(doc)), frame_(frame), row_(row), col_(col) {}
    static const win::DispatchTable<BordersObject>& dispatch_table() {
        using S = BordersObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S&) { return 6L; })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"BorderType")},
        };
        return table;
    }
    // An invalid type fails inside border_side, before a border object is asked for.
    IDispatchPtr item(long type) { return border_object(doc_, frame_, row_, col_, border_side(type)); }

private:
    DocRef doc_;
    model::Shape* frame_;
    int row_, col_;
};

// A cell is known by its frame and 0-based position, not by a pointer to the model's cell. It is
// made through cell(), which checks the position and supplies the cache key.
class CellObject : public Automation<CellObject, PowerPoint::Cell>, public DocBound {
public:
    CellObject(DocRef doc, CacheKey key, model::Shape* frame, int row, int col)
        : DocBound(std::move(doc), key), frame_(frame), row_(row), col_(col) {}
    // Pairs with the cached<CellObject> call in cell(): an object made under a cache key gives
    // that key up when it dies.
    ~CellObject() override { leave_cache(dispatch()); }
    static const win::DispatchTable<CellObject>& dispatch_table() {
        using S = CellObject;
        static const win::DispatchTable<S> table{
            {u"Shape", 1, win::getter([](S& s) {
                 // The result is dropped: the call is there to go through the document before
                 // frame_ is used.
                 s.deck();
                 return cell_shape_object(s.doc_ref(), s.frame_, s.row_, s.col_);
             })},
            {u"Borders", 2,
             win::getter([](S& s) { return (new BordersObject(s.doc_ref(), s.frame_, s.row_, s.col_))->take(); })},
            {u"Selected", 3, win::getter([](S&) { return tri(false); })},
            {u"Select", 4, win::method([](S&) {})},
            {u"Merge", 5,
             win::method([](S&, IDispatch*) { fail(E_NOTIMPL, u"Cell.Merge : merging cells is not supported."); }),
             win::params(u"MergeTo")},
        };
        return table;
    }

private:
    model::Shape* frame_;
    int row_, col_;
};

// The one way to a Cell, for Table.Cell and for the cells of rows and columns. It takes 1-based
// numbers as the client counts them and turns them into the 0-based ones that CellObject keeps.
IDispatchPtr cell(const DocRef& doc, model::Shape* frame, long row, long col) {
    const model::Table& t = frame->table;
    // Both checks use the table's size at the time of the call, and both come before the key is
    // packed, so that no negative or outside position gets into it.
    if (row < 1 || row > t.row_count()) fail_range(u"Table.Cell", row, t.row_count());
    if (col < 1 || col > t.column_count()) fail_range(u"Table.Cell", col, t.column_count());
    // The key packs the 0-based row above the low 16 bits and the column into them: row 2, column
    // 3 gives (1 << 16) | 2 = 65538. It stays unique as long as a column index fits in 16 bits.
    // TextHost::sub() packs a cell in the same way.
    return cached<CellObject>(doc, CacheKey{kCellObject, frame, ((row - 1) << 16) | (col - 1)}, frame, int(row - 1),
                              int(col - 1));
}

// The cells of one row (by_row) or one column.
class CellRangeObject : public Automation<CellRangeObject, PowerPoint::CellRange> {
public:
    // The index is the 1-based row or column number, the form in which cell() takes it.
    CellRangeObject(DocRef doc, model::Shape* frame, bool by_row, long index)
        : doc_(std::move(doc)), frame_(frame), by_row_(by_row), index_(index) {}
    static const win::DispatchTable<CellRangeObject>& dispatch_table() {
        using S = CellRangeObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter(&S::count)},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
            {u"Borders", 2, win::getter([](S& s) {
                 // BordersObject wants 0-based positions, hence the minus one: row 3 gives cell
                 // (2, 0) and column 3 gives cell (0, 2).
                 return (new BordersObject(s.doc_, s.frame_, s.by_row_ ? int(s.index_ - 1) : 0,
                                           s.by_row_ ? 0 : int(s.index_ - 1)))
                     ->take();
             })},
        };
        return table;
    }
    long count() {
        doc_->model();
        // A row has one cell per column of the table, and a column one per row, so the count is
        // that of the other direction.
        return by_row_ ? frame_->table.column_count() : frame_->table.row_count();
    }
    // The count is taken anew on each call, so the limit follows a table that has gained or lost
    // lines. cell() then checks both numbers again, which also catches an index_ that the table no
    // longer has.
    IDispatchPtr item(long i) {
        long n = count();
        if (i < 1 || i > n) fail_range(u"CellRange.Item", i, n);
        return by_row_ ? cell(doc_, frame_, index_, i) : cell(doc_, frame_, i, index_);
    }

private:
    DocRef doc_;
    model::Shape* frame_;
    bool by_row_;
    long index_;
};

// Holds the 1-based row number and no pointer to the row, so after rows are added or removed above
// it the object stands for whichever row now has that number.
class RowObject : public Automation<RowObject, PowerPoint::Row> {
public:
    RowObject(DocRef doc, model::Shape* frame, long index) : doc_(std::move(doc)), frame_(frame), index_(index) {}
    static const win::DispatchTable<RowObject>& dispatch_table() {
        using S = RowObject;
        static const win::DispatchTable<S> table{
            {u"Cells", 1,
             win::getter([](S& s) { return (new CellRangeObject(s.doc_, s.frame_, true, s.index_))->take(); })},
            // The row as laid out: at least as tall as its text needs, whatever
            // height was written or set.
            {u"Height", 2, win::getter([](S& s) {
                 s.doc_->model();
                 // row_y holds the edges of the rows, one more than there are rows: row n lies
                 // between row_y[n - 1] and row_y[n]. With edges 0, 370840 and 741680, row 2 is
                 // 370840 EMU high, which is 29.2 points.
                 const layout::TableGrid grid = layout::cached_table_grid(*s.frame_);
                 // This one check covers both reads below: index_ must be a valid edge, and index_
                 // - 1 is at least 0 because Rows.Item gives out numbers from 1 up.
                 if (size_t(s.index_) >= grid.row_y.size()) fail(E_FAIL, u"Row.Height : The row no longer exists.");
                 return emu_pt(grid.row_y[size_t(s.index_)] - grid.row_y[size_t(s.index_ - 1)]);
             }),
             win::setter([](S& s, float v) {
                 // Writes the stored height, while the getter answers from the layout, so a value
                 // smaller than the text needs reads back larger. The change is made to the shape
                 // that modify_shape passes in.
                 model::modify_shape(s.doc_->model(), *s.frame_,
                                     [&](model::Shape& sh) { sh.table.rows[size_t(s.index_ - 1)].height = pt_emu(v); });
             })},
        };
        return table;
    }

private:
    DocRef doc_;
    model::Shape* frame_;
    long index_;
};

// The counterpart of RowObject, with one difference: the width is read back as stored, in EMU,
// with no layout involved.
class ColumnObject : public Automation<ColumnObject, PowerPoint::Column> {
public:
    ColumnObject(DocRef doc, model::Shape* frame, long index) : doc_(std::move(doc)), frame_(frame), index_(index) {}
    static const win::DispatchTable<ColumnObject>& dispatch_table() {
        using S = ColumnObject;
        static const win::DispatchTable<S> table{
            {u"Cells", 1,
             win::getter([](S& s) { return (new CellRangeObject(s.doc_, s.frame_, false, s.index_))->take(); })},
            {u"Width", 2, win::getter([](S& s) { return emu_pt(s.frame_->table.columns[size_t(s.index_ - 1)]); }),
             win::setter([](S& s, float v) {
                 model::modify_shape(s.doc_->model(), *s.frame_,
                                     [&](model::Shape& sh) { sh.table.columns[size_t(s.index_ - 1)] = pt_emu(v); });
             })},
        };
        return table;
    }

private:
    DocRef doc_;
    model::Shape* frame_;
    long index_;
};

// Rows and Columns in one class. kRows picks the count, the error text and the item type, and has
// to agree with Iface; TableObject pairs Rows with true and Columns with false.
template <class Iface, bool kRows>
class LinesObject : public Automation<LinesObject<Iface, kRows>, Iface> {
public:
    LinesObject(DocRef doc, model::Shape* frame) : doc_(std::move(doc)), frame_(frame) {}
    static const win::DispatchTable<LinesObject>& dispatch_table() {
        using S = LinesObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter(&S::count)},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    long count() {
        doc_->model();
        return kRows ? frame_->table.row_count() : frame_->table.column_count();
    }
    // Makes a new Row or Column object on each call. These are not cached as cells are, so asking
    // twice for the same row gives two objects with the same number.
    IDispatchPtr item(long i) {
        long n = count();
        if (i < 1 || i > n) fail_range(kRows ? u"Rows.Item" : u"Columns.Item", i, n);
        if constexpr (kRows)
            return (new RowObject(doc_, frame_, i))->take();
        else
            return (new ColumnObject(doc_, frame_, i))->take();
    }

private:
    DocRef doc_;
    model::Shape* frame_;
};

// Made through table_object() and cached by its frame. The style flags read and write the model's
// bools directly; rows, columns and cells are handed on to the objects above.
class TableObject : public Automation<TableObject, PowerPoint::Table>, public DocBound {
public:
    TableObject(DocRef doc, CacheKey key, model::Shape* frame) : DocBound(std::move(doc), key), frame_(frame) {}
    ~TableObject() override { leave_cache(dispatch()); }
    static const win::DispatchTable<TableObject>& dispatch_table() {
        using S = TableObject;
        // Makes a getter out of a pointer to a bool member, so that the six style flags share one
        // body. The pointer is captured by value because the static table outlives this call.
        auto flag = [](bool model::Table::*field) { return win::getter([field](S& s) { return s.table().*field; }); };
        auto set_flag = [](bool model::Table::*field) {
            return win::setter([field](S& s, bool v) {
                // The change captures field and v by reference, which relies on modify_shape
                // running it before it returns.
                model::modify_shape(s.deck(), *s.frame_, [&](model::Shape& sh) { sh.table.*field = v; });
            });
        };
        static const win::DispatchTable<S> table{
            {u"Rows", 1, win::getter([](S& s) {
                 return (new LinesObject<PowerPoint::Rows, true>(s.doc_ref(), s.frame_))->take();
             })},
            {u"Columns", 2, win::getter([](S& s) {
                 return (new LinesObject<PowerPoint::Columns, false>(s.doc_ref(), s.frame_))->take();
             })},
            {u"Cell", 3, win::method([](S& s, long row, long col) {
                 s.deck();
                 return cell(s.doc_ref(), s.frame_, row, col);
             }),
             win::params(u"Row", u"Column")},
            {u"FirstRow", 4, flag(&model::Table::first_row), set_flag(&model::Table::first_row)},
            {u"FirstCol", 5, flag(&model::Table::first_col), set_flag(&model::Table::first_col)},
            {u"LastRow", 6, flag(&model::Table::last_row), set_flag(&model::Table::last_row)},
            {u"LastCol", 7, flag(&model::Table::last_col), set_flag(&model::Table::last_col)},
            {u"HorizBanding", 8, flag(&model::Table::band_row), set_flag(&model::Table::band_row)},
            {u"VertBanding", 9, flag(&model::Table::band_col), set_flag(&model::Table::band_col)},
            {u"Parent", 10, win::getter([](S& s) { return shape_object(s.doc_ref(), s.frame_); })},
        };
        return table;
    }
    // Goes through deck() before the frame is read, so the flag getters need no such call of their
    // own.
    const model::Table& table() {
        deck();
        return frame_->table;
    }

private:
    model::Shape* frame_;
};

// The cells of a table as the items of a group (PowerPoint 11 and earlier):
// one per cell, a merge one cell, row-major.
class TableCellItemsObject : public Automation<TableCellItemsObject, PowerPoint::GroupShapes> {
public:
    TableCellItemsObject(DocRef doc, model::Shape* frame) : doc_(std::move(doc)), frame_(frame) {}
    static const win::DispatchTable<TableCellItemsObject>& dispatch_table() {
        using S = TableCellItemsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.anchors().size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    // Lists the 0-based positions of the cells that count as items. It is built anew for each
    // call, so it follows merges and table edits. In a 2 by 2 table where (0, 1) is merged away it
    // gives (0, 0), (1, 0), (1, 1): Count is 3 and item 2 is cell (1, 0).
    std::vector<std::pair<int, int>> anchors() {
        doc_->model();
        std::vector<std::pair<int, int>> out;
        const model::Table& t = frame_->table;
        // Row outside and column inside gives the row-major order of the items. A position without
        // a cell is skipped like a merged one.
        for (int r = 0; r < t.row_count(); ++r)
            for (int c = 0; c < t.column_count(); ++c)
                if (const model::TableCell* cell = t.cell(r, c); cell && !cell->merged_away()) out.emplace_back(r, c);
        return out;
    }
    IDispatchPtr item(const VARIANT* index) {
        const std::vector<std::pair<int, int>> cells = anchors();
        // The list from above serves both as the limit and for the lookup, so the two cannot
        // disagree. The number is 1-based, hence the minus one below.
        const long i = item_index(index, long(cells.size()), u"GroupShapes.Item");
        return cell_shape_object(doc_, frame_, cells[size_t(i - 1)].first, cells[size_t(i - 1)].second);
    }

private:
    DocRef doc_;
    model::Shape* frame_;
};

}  // namespace

IDispatchPtr table_cell_items_object(const DocRef& doc, model::Shape* frame) {
    return (new TableCellItemsObject(doc, frame))->take();
}

std::vector<model::Shape*> ungroup_table(const DocRef& doc, model::Shape& frame) {
    // A local copy of the grid, taken while the table is still whole. The callback below reads
    // cell rectangles from it while the model is being changed.
    const layout::TableGrid grid = layout::cached_table_grid(frame);
    // The selection holds plain pointers to shapes, so the frame is taken out before the model
    // breaks the table up. Nothing happens when it was not selected.
    std::erase(doc->window().selected_shapes, &frame);
    return model::ungroup_table(doc->model(), frame,
                                [&](int row, int col) { return grid.cell_rect(frame.table, row, col); });
}

// The last part of the key is 0, as it is for the table's first cell; the kind, kTableObject
// against kCellObject, keeps the two apart.
IDispatchPtr table_object(const DocRef& doc, model::Shape* frame) {
    return cached<TableObject>(doc, CacheKey{kTableObject, frame, 0}, frame);
}

}  // namespace powerpoint::om
