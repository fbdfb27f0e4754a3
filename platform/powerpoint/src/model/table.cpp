#include "powerpoint/model/table.h"

namespace powerpoint::model {

TableCell* Table::cell(int row, int col) {
    if (row < 0 || row >= row_count()) return nullptr;
    auto& cells = rows[row].cells;
    if (col < 0 || col >= static_cast<int>(cells.size())) return nullptr;
    return &cells[col];
}

const TableCell* Table::cell(int row, int col) const { return const_cast<Table*>(this)->cell(row, col); }

std::pair<int, int> Table::merge_anchor(int row, int col) const {
    int r = row, c = col;
    // Walk left over hMerge and up over vMerge until reaching the cell that starts the merge.
    for (int guard = 0; guard < 100000; ++guard) {
        const TableCell* tc = cell(r, c);
        if (!tc) return {row, col};
        if (tc->h_merge && c > 0) {
            --c;
        } else if (tc->v_merge && r > 0) {
            --r;
        } else {
            break;
        }
    }
    return {r, c};
}

}  // namespace powerpoint::model
