// Tables of PowerPoint 11 and earlier. Such a table is a group of its cell
// shapes; to tag it, it is ungrouped and each cell shape becomes a child of
// the table:
//
//   1. every distinct cell shape is named "k<TAB>index" (k counts the
//      distinct shapes row-major from 0, index is the grid index of the
//      cell's top-left position) and its alternative text gets "<TAB>index";
//      a position whose shape already has a name lies inside a merge, whose
//      first cell's record spans to it;
//   2. the table is ungrouped, and its cell shapes are put in z-order by k,
//      back in the table's place, so that the children come row by row;
//   3. after the conversion the cells get their names and alternative texts
//      back and are regrouped into the table.
#include <string>

#include "presentation/ppt_text_ops.h"
#include "presentation/shape_container.h"
#include "presentation/table_shape.h"
#include "support/dispatch_by_name.h"
#include "support/module_log.h"
#include "support/scribex.h"

namespace {

int MajorVersion() { return gScribex ? gScribex->pptMajorVersion : 0; }

template <class P>
P Need(P p) {
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

_bstr_t Decimal(long value) {
    const std::string digits = std::to_string(value);
    return _bstr_t(std::u16string(digits.begin(), digits.end()).c_str());
}

std::u16string_view View(const _bstr_t& text) {
    const char16_t* chars = static_cast<const char16_t*>(text);
    return chars ? std::u16string_view(chars, text.length()) : std::u16string_view();
}

// The decimal number at the start of s (or after its tab when afterTab);
// -1 when there is none or it is out of range.
long NumberIn(std::u16string_view s, bool afterTab) {
    size_t i = 0;
    if (afterTab) {
        const size_t tab = s.find(u'\t');
        if (tab == std::u16string_view::npos) return -1;
        i = tab + 1;
    }
    if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return -1;
    long n = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        n = n * 10 + (s[i] - u'0');
        if (n > 0x7FFFFFF) return -1;
    }
    if (!afterTab && (i >= s.size() || s[i] != u'\t')) return -1;
    return n;
}

// The Shapes of the sheet the shape lies on.
PowerPoint::ShapesPtr ShapesOfSheet(CShapeContainer* container, PowerPoint::Shape* shape) {
    PowerPoint::Shapes* raw = nullptr;
    if (container && container->GetShapes(&raw, true) >= 0 && raw) return PowerPoint::ShapesPtr(raw, false);
    IDispatchPtr sheet = Need(shape)->GetParent();
    _variant_t value;
    if (FAILED(GetPropertyByName(Need(sheet.GetInterfacePtr()), u"Shapes", &value)) || value.vt != VT_DISPATCH ||
        !value.pdispVal)
        _com_issue_error(E_FAIL);
    if (FAILED(value.pdispVal->QueryInterface(uuid_of<PowerPoint::Shapes>(), reinterpret_cast<void**>(&raw))) || !raw)
        _com_issue_error(E_NOINTERFACE);
    return PowerPoint::ShapesPtr(raw, false);
}

// Shapes.Range of the z-order positions, in the order given.
PowerPoint::ShapeRangePtr RangeOfPositions(PowerPoint::Shapes* shapes, const std::vector<long>& positions) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, ULONG(positions.size()));
    if (!array) _com_issue_error(E_OUTOFMEMORY);
    _variant_t list;
    list.vt = VT_ARRAY | VT_VARIANT;
    list.parray = array;
    for (LONG i = 0; i < LONG(positions.size()); ++i) {
        _variant_t item(positions[size_t(i)]);
        if (FAILED(SafeArrayPutElement(array, &i, &item))) _com_issue_error(E_OUTOFMEMORY);
    }
    return Need(shapes)->Range(list);
}

// Sends the shape backward one step at a time until it stands at position
// `to` (or moves no further).
void SendBackTo(PowerPoint::Shape* shape, long to) {
    long at = shape->GetZOrderPosition();
    while (at > to) {
        shape->ZOrder(Office::msoSendBackward);
        const long now = shape->GetZOrderPosition();
        if (now >= at) return;
        at = now;
    }
}

// Gives the cells of the table (still grouped) the names and alternative
// texts they had.
void PutBack(PowerPoint::Table* grid, long columns, const std::vector<CTableShape::UngroupedCell>& cells) {
    for (const CTableShape::UngroupedCell& cell : cells) {
        PowerPoint::ShapePtr shape = Need(
            Need(grid->Cell(cell.index / columns + 1, cell.index % columns + 1))->GetShape());
        shape->PutAlternativeText(cell.altText);
        shape->PutName(cell.name);
    }
}

// Names each distinct cell shape and spans the merges it finds.
void NameCells(CTableShape* table, PowerPoint::Table* grid, long rows, long columns,
               const std::vector<CTableShape::UngroupedCell>& before) {
    for (long r = 1; r <= rows; ++r)
        for (long c = 1; c <= columns; ++c) Need(Need(grid->Cell(r, c))->GetShape())->PutName(_bstr_t(u""));

    table->ungroupedCells.clear();
    long k = 0;
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < columns; ++c) {
            PowerPoint::ShapePtr shape = Need(Need(grid->Cell(r + 1, c + 1))->GetShape());
            const long index = r * columns + c;
            const _bstr_t name = shape->GetName();
            if (name.length() == 0) {
                const CTableShape::UngroupedCell& original = before[size_t(index)];
                table->ungroupedCells.push_back(original);
                shape->PutName(Decimal(k) + _bstr_t(u"\t") + Decimal(index));
                shape->PutAlternativeText(original.altText + _bstr_t(u"\t") + Decimal(index));
                ++k;
                continue;
            }
            // Inside a merge: its first cell spans to this position.
            const long n = NumberIn(View(name), true);
            if (n < 0 || n >= long(table->cellCount) || !table->cells || table->columns <= 0) continue;
            TableCellRecord& record = table->cells[n];
            const int rowSpan = int(r - n / table->columns + 1);
            const int colSpan = int(c - n % table->columns + 1);
            if (rowSpan > record.rowSpan) record.rowSpan = rowSpan;
            if (colSpan > record.colSpan) record.colSpan = colSpan;
        }
}

}  // namespace

int NameCellsForMerge(CTableShape* table) {
    PowerPoint::Table* grid = Need(Need(table)->table.GetInterfacePtr());
    const long rows = Need(grid->GetRows())->GetCount();
    const long columns = Need(grid->GetColumns())->GetCount();
    // The names and alternative texts the cells have now, by grid index:
    // the conversion gives them back.
    std::vector<CTableShape::UngroupedCell> before(size_t(rows * columns));
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < columns; ++c) {
            PowerPoint::ShapePtr shape = Need(Need(grid->Cell(r + 1, c + 1))->GetShape());
            before[size_t(r * columns + c)] = {shape->GetName(), shape->GetAlternativeText(), nullptr, r * columns + c};
        }
    try {
        NameCells(table, grid, rows, columns, before);
    } catch (const _com_error&) {
        // A table named in part is given back as it was.
        table->ungroupedCells.clear();
        try {
            PutBack(grid, columns, before);
        } catch (const _com_error&) {
        }
        throw;
    }
    return 0;
}

int CTableShape::ReadCellOrder(PowerPoint::Shapes* shapes, int* order, long first, long count) {
    if (!order) return -15;
    for (long i = 0; i < count; ++i) {
        order[i] = -1;
        PowerPoint::ShapePtr shape = Need(shapes)->Item(_variant_t(first + i));
        if (shape->GetHasTextFrame() == Office::msoFalse) continue;
        order[i] = int(NumberIn(View(shape->GetName()), false));
    }
    return 0;
}

int CTableShape::ReorderCellShapes(PowerPoint::Shapes* shapes, const int* order, long first, long count,
                                   int cellShapes) {
    if (!order || cellShapes <= 0) return -13;
    std::vector<PowerPoint::ShapePtr> byK(static_cast<size_t>(cellShapes));
    long placed = 0;
    for (long i = 0; i < count; ++i) {
        const int k = order[i];
        if (k < 0 || k >= cellShapes || byK[size_t(k)]) continue;
        byK[size_t(k)] = Need(shapes)->Item(_variant_t(first + i));
        ++placed;
    }
    if (placed == 0) return -13;
    // Brought to the front one after the other, they stand in k order on top.
    for (PowerPoint::ShapePtr& shape : byK)
        if (shape) shape->ZOrder(Office::msoBringToFront);
    if (placed == 1) {
        for (PowerPoint::ShapePtr& shape : byK)
            if (shape) SendBackTo(shape, first);
        return 0;
    }
    // As one group they go back to the table's place, keeping their order.
    const long top = shapes->GetCount();
    PowerPoint::ShapeRangePtr range;
    PowerPoint::ShapeRange* raw = nullptr;
    GetShapeRangeOfIndices(&raw, shapes, top - placed + 1, top);
    range.Attach(Need(raw));
    PowerPoint::ShapePtr group = Need(range->Group().GetInterfacePtr());
    SendBackTo(group, first);
    group->Ungroup();
    return 0;
}

int CTableShape::Ungroup(PowerPoint::ShapeRange** out) {
    if (out) *out = nullptr;
    if (MajorVersion() >= 12) return -13;
    if (!m_pptShape) return -17;
    if (!out) return -15;
    try {
        if (!(m_actionFlags & kShapeStructElem)) {
            PowerPoint::ShapeRangePtr cells = m_pptShape->Ungroup();
            ungroupedCells.clear();
            for (long i = 1; i <= cells->GetCount(); ++i) {
                PowerPoint::ShapePtr cell = cells->Item(_variant_t(i));
                ungroupedCells.push_back({cell->GetName(), cell->GetAlternativeText(), cell});
            }
            *out = cells.Detach();
            return 0;
        }
        if (!table) table = Need(m_pptShape->GetTable());
        const long count = Need(m_pptShape->GetGroupItems())->GetCount();
        const long p = m_pptShape->GetZOrderPosition();
        NameCellsForMerge(this);
        PowerPoint::ShapeRangePtr ungrouped = m_pptShape->Ungroup();
        // From here on the cells stand alone: the conversion regroups them
        // whatever follows.
        for (long i = 1; i <= ungrouped->GetCount(); ++i) {
            PowerPoint::ShapePtr cell = ungrouped->Item(_variant_t(i));
            const long k = NumberIn(View(cell->GetName()), false);
            if (k >= 0 && size_t(k) < ungroupedCells.size()) ungroupedCells[size_t(k)].shape = cell;
        }
        PowerPoint::ShapesPtr shapes = ShapesOfSheet(m_container, ungrouped->Item(_variant_t(1L)));
        std::vector<int> order(static_cast<size_t>(count > 0 ? count : 0));
        ReadCellOrder(shapes, order.data(), p, count);
        if (ReorderCellShapes(shapes, order.data(), p, count, int(ungroupedCells.size())) < 0) return -13;
        GetShapeRangeOfIndices(out, shapes, p, p + count - 1);
        return *out ? 0 : -13;
    } catch (const _com_error&) {
        if (*out) {
            (*out)->Release();
            *out = nullptr;
        }
        return -13;
    }
}

int CTableShape::RestoreUngroupedCells() {
    if (ungroupedCells.empty()) return 0;
    int result = 0;
    try {
        std::vector<long> positions;
        PowerPoint::Shape* any = nullptr;
        size_t ungrouped = 0;
        for (UngroupedCell& cell : ungroupedCells)
            if (cell.shape) ++ungrouped;
        if (ungrouped == 0 && table) {
            // Named, but the ungroup did not happen: the table is whole.
            PutBack(table, Need(table->GetColumns())->GetCount(), ungroupedCells);
            ungroupedCells.clear();
            return 0;
        }
        // Without all of its cells the table cannot be put back; its cell
        // shapes keep the names that say where they belong.
        if (ungrouped < ungroupedCells.size()) _com_issue_error(E_POINTER);
        for (UngroupedCell& cell : ungroupedCells) {
            cell.shape->PutAlternativeText(cell.altText);
            cell.shape->PutName(cell.name);
            positions.push_back(cell.shape->GetZOrderPosition());
            any = cell.shape;
        }
        if (any) RangeOfPositions(ShapesOfSheet(m_container, any), positions)->Regroup();
    } catch (const _com_error& e) {
        LogInfoLine("CTableShape::RestoreUngroupedCells: the cells of a table could not be regrouped (error " +
                    std::to_string(long(e.Error())) + ").");
        result = -13;
    }
    ungroupedCells.clear();
    return result;
}
