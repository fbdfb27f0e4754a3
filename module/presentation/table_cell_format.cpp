// Fills and borders of table cells, read from PowerPoint before printing and
// written on each cell's element as attribute objects (ISO 32000 14.8.5.4
// and 14.8.5.7):
//
//   TD  /A [ <</O /Table /RowSpan 1 /ColSpan 2>>      merged cells only
//            <</O /Layout /BorderThickness 1           one value when all
//              /BorderStyle /Solid                     four borders agree,
//              /BorderColor [[0 0 0] ... ]             else four, in the order
//              /BackgroundColor [1 1 1]>> ]            top bottom left right;
//                                                      colours always four
//
// Borders are read per row and per column first, a row's bottom border
// carried to the next row's top and a column's right border to the next
// column's left; a cell reads its own only for what that left unread.
#include "pdf/folio_tables.h"
#include "pdf/struct_tree_helpers.h"
#include "presentation/cell_shape.h"
#include "presentation/table_shape.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// Slot numbers index both kBorderTypes and TableCellRecord::borders, and AddLayoutAttributes
// writes its arrays of four in slot order. Renumbering them would therefore change which side each
// value in the PDF applies to.
constexpr int kTop = 0;
constexpr int kBottom = 1;
constexpr int kLeft = 2;
constexpr int kRight = 3;
// PpBorderType of the record slots top, bottom, left, right.
constexpr PowerPoint::PpBorderType kBorderTypes[4] = {PowerPoint::ppBorderTop, PowerPoint::ppBorderBottom,
                                                      PowerPoint::ppBorderLeft, PowerPoint::ppBorderRight};
// The limit is inclusive: a 7 by 10 table (70 cells) still has its borders read, while an 8 by 9
// table (72) gets fills only.
constexpr int kMaxBorderCells = 70;  // with limitShapeCount, larger tables get fills only

// Turns a null COM pointer into a thrown _com_error, so the harvest stops there instead of calling
// through null. It is used for objects the pass can't do without; a single border that can't be
// read goes through BorderItem and merely stays unread.
template <class P>
P Need(P p) {
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

// A hidden source passes on only its two flags, and the target keeps whatever colour, dash style
// and weight it had. Those three fields therefore mean something only when read and visible are
// both set.
void CopyBorder(BorderRecord& to, const BorderRecord& from) {
    to.read = from.read;
    to.visible = from.visible;
    if (from.visible) {
        to.color = from.color;
        to.dashStyle = from.dashStyle;
        to.weight = from.weight;
    }
}

// The border item of a Borders object, or null when PowerPoint refuses it.
PowerPoint::LineFormatPtr BorderItem(PowerPoint::Borders* borders, int slot) {
    if (!borders) return nullptr;
    PowerPoint::LineFormat* line = nullptr;
    // The raw_ call reports failure as an HRESULT where the wrapper would throw, so one refused
    // border doesn't end the walk.
    if (FAILED(borders->raw_Item(kBorderTypes[slot], &line)) || !line) return nullptr;
    // The false argument takes over the reference the call returned without adding another; with
    // true the object would leak.
    return PowerPoint::LineFormatPtr(line, false);
}

// The walks over rows and columns leave a border they cannot read unread;
// the cell pass tries it again.
BorderRecord WalkBorder(PowerPoint::Borders* borders, int slot) {
    BorderRecord record;
    PowerPoint::LineFormatPtr line = BorderItem(borders, slot);
    if (line) ReadBorder(&record, line);
    return record;
}

// A null result is allowed here: BorderItem then gives null for each slot and the whole row or
// column stays unread, left to the cell pass.
PowerPoint::BordersPtr BordersOfRange(PowerPoint::CellRange* range) {
    if (!range) return nullptr;
    PowerPoint::Borders* borders = nullptr;
    if (FAILED(range->get_Borders(&borders)) || !borders) return nullptr;
    return PowerPoint::BordersPtr(borders, false);
}

// Records lie row by row, so with 4 columns the cell at row 2, column 1 is at index 9. The range
// check also turns away cells whose row and column were set to -1 because they have no place in
// the grid.
TableCellRecord* Record(CTableShape* table, int row, int column) {
    if (!table->cells || row < 0 || column < 0 || row >= table->rows || column >= table->columns) return nullptr;
    return &table->cells[row * table->columns + column];
}

CosObj RgbArray(CosDoc doc, int32_t colorRef) {
    CosObj array = CosNewArray(doc, false, 3);
    PutColorRefAsRgbArray(array, uint32_t(colorRef), doc);
    return array;
}

// A hidden or unread border keeps the preset None, so an array of four styles has a name for each
// side.
FolioAtom StyleName(const BorderRecord& border) {
    FolioAtom name = AtomFromString("None");
    if (border.read && border.visible) GetBorderStyleName(border.dashStyle, &name);
    return name;
}

}  // namespace

// Returns 0 once the border is known, drawn or hidden, and kScbxErrorBadInput otherwise, with the
// record untouched. Callers here ignore the code and test record->read instead.
int ReadBorder(BorderRecord* record, PowerPoint::LineFormat* line) {
    if (!record || !line) return kScbxErrorBadInput;
    Office::MsoTriState visible{};
    // A row or column whose cells differ can answer "mixed", which holds for no single cell.
    // Treating it as unread makes HarvestCell ask each cell for itself.
    if (FAILED(line->get_Visible(&visible)) || visible == Office::msoTriStateMixed) return kScbxErrorBadInput;
    // Hidden is a definite answer, so read is set and the border isn't asked for again.
    if (visible != Office::msoTrue) {
        record->visible = 0;
        record->read = 1;
        return 0;
    }
    PowerPoint::ColorFormat* colorRaw = nullptr;
    long rgb = 0;
    Office::MsoLineDashStyle dash{};
    float weight = 0;
    const bool colorRead = SUCCEEDED(line->get_ForeColor(&colorRaw)) && colorRaw;
    // The smart pointer owns the colour object from here on, so the early return below releases it
    // too.
    PowerPoint::ColorFormatPtr color(colorRead ? colorRaw : nullptr, false);
    if (!colorRead || FAILED(color->get_RGB(&rgb)) || FAILED(line->get_DashStyle(&dash)) ||
        FAILED(line->get_Weight(&weight)))
        return kScbxErrorBadInput;
    // The record is filled only after colour, dash style and weight have all been read, so a
    // failure halfway can't leave a mix of old and new values.
    record->visible = 1;
    record->color = int32_t(rgb);
    record->dashStyle = int32_t(dash);
    record->weight = weight;
    record->read = 1;
    return 0;
}

// Handles one row of the walk and must be called with rows in ascending order, since carried holds
// the bottom border of the row before. Row 2, for example, takes as its top what was read as row
// 1's bottom. PowerPoint counts rows from 1, hence row + 1.
void HarvestRowBorders(CTableShape* table, PowerPoint::Rows* rows, int row, BorderRecord& carried) {
    PowerPoint::RowPtr item = Need(rows->Item(row + 1));
    PowerPoint::BordersPtr borders = BordersOfRange(Need(item->GetCells()));
    const BorderRecord top = row > 0 ? carried : WalkBorder(borders, kTop);
    const BorderRecord bottom = WalkBorder(borders, kBottom);
    carried = bottom;
    for (int c = 0; c < table->columns; ++c) {
        TableCellRecord* record = Record(table, row, c);
        if (!record) continue;
        // An unread border is not copied, so the slot stays open for the cell pass.
        if (top.read) CopyBorder(record->borders[kTop], top);
        if (bottom.read) CopyBorder(record->borders[kBottom], bottom);
    }
}

// Works as HarvestRowBorders does, but across columns. It fills only the left and right slots, so
// it never overwrites what the row walk stored.
void HarvestColumnBorders(CTableShape* table, PowerPoint::Columns* columns, int column, BorderRecord& carried) {
    PowerPoint::ColumnPtr item = Need(columns->Item(column + 1));
    PowerPoint::BordersPtr borders = BordersOfRange(Need(item->GetCells()));
    const BorderRecord left = column > 0 ? carried : WalkBorder(borders, kLeft);
    const BorderRecord right = WalkBorder(borders, kRight);
    carried = right;
    for (int r = 0; r < table->rows; ++r) {
        TableCellRecord* record = Record(table, r, column);
        if (!record) continue;
        if (left.read) CopyBorder(record->borders[kLeft], left);
        if (right.read) CopyBorder(record->borders[kRight], right);
    }
}

// Completes one record: the fill, then the borders the walks left unread, then the flags that tell
// AddLayoutAttributes whether one value can stand for all four sides. Needs the cells above and to
// the left to be finished first.
int HarvestCell(CTableShape* table, int row, int column) {
    TableCellRecord* record = Record(table, row, column);
    if (!record) return 0;
    PowerPoint::CellPtr cell = Need(table->table->Cell(row + 1, column + 1));
    PowerPoint::ShapePtr shape = Need(cell->GetShape());
    PowerPoint::FillFormatPtr fill = Need(shape->GetFill());
    record->hasFill = fill->GetVisible() == Office::msoTrue ? 1 : 0;
    if (record->hasFill) record->fillColor = int32_t(Need(fill->GetForeColor())->GetRGB());
    // With borders switched off, hasBorder is not set here, so such a cell can still get its
    // BackgroundColor.
    if (!table->harvestCellFormats) return 1;

    PowerPoint::BordersPtr borders = Need(cell->GetBorders());
    // The flags start at 1 and are only ever cleared by the loop below.
    record->sameColor = record->sameStyle = record->sameWeight = 1;
    if (table->attributesPrepared) {
        // The neighbour above has already been through this function, so its bottom border may
        // have been read there even though the row walk failed. If it is still unread, the copy
        // changes nothing that matters and the loop below asks this cell.
        if (row > 0 && !record->borders[kTop].read)
            if (TableCellRecord* above = Record(table, row - 1, column))
                CopyBorder(record->borders[kTop], above->borders[kBottom]);
        if (column > 0 && !record->borders[kLeft].read)
            if (TableCellRecord* before = Record(table, row, column - 1))
                CopyBorder(record->borders[kLeft], before->borders[kRight]);
    }
    const BorderRecord* previous = nullptr;
    for (int slot = 0; slot < 4; ++slot) {
        BorderRecord& border = record->borders[slot];
        if (!border.read) {
            PowerPoint::LineFormatPtr line = BorderItem(borders, slot);
            if (line) ReadBorder(&border, line);
        }
        if (!border.read || !border.visible) {
            // One missing side rules out a single value for all four. With the top hidden and the
            // others at weight 1, the thickness has to be written as [0 1 1 1].
            record->sameColor = record->sameStyle = record->sameWeight = 0;
            continue;
        }
        record->hasBorder = 1;
        // Comparing each drawn border with the last drawn one is enough, as equality carries along
        // the chain: weights 1, 1, 2, 2 clear sameWeight at the third slot, and nothing sets it
        // again.
        if (previous) {
            if (border.color != previous->color) record->sameColor = 0;
            if (border.dashStyle != previous->dashStyle) record->sameStyle = 0;
            if (border.weight != previous->weight) record->sameWeight = 0;
        }
        previous = &border;
    }
    return 0;
}

int HarvestCellFormats(CTableShape* table) {
    if (!table || !table->table) return 0;
    PowerPoint::RowsPtr rows = Need(table->table->GetRows());
    PowerPoint::ColumnsPtr columns = Need(table->table->GetColumns());
    if (table->harvestCellFormats) {
        BorderRecord carried;
        for (int r = 0; r < table->rows; ++r) HarvestRowBorders(table, rows, r, carried);
        carried = BorderRecord{};
        for (int c = 0; c < table->columns; ++c) HarvestColumnBorders(table, columns, c, carried);
    }
    // Row by row from the top left, the order HarvestCell relies on when it copies from the cell
    // above and the cell before.
    for (int r = 0; r < table->rows; ++r)
        for (int c = 0; c < table->columns; ++c) HarvestCell(table, r, c);
    return 0;
}

// LoadTable must come first, because it sets the row and column counts and allocates the records
// that the harvest fills. A negative result, such as -2 when the user cancels, is passed on before
// anything is read.
int CTableShape::PrepareAttributes() {
    const int loaded = LoadTable();
    if (loaded < 0) return loaded;
    const bool limited = gScribexOptions && gScribexOptions->limitShapeCount && cellCount > kMaxBorderCells;
    harvestCellFormats = limited ? 0 : 1;
    attributesPrepared = 1;
    HarvestCellFormats(this);
    return 0;
}

// Returns 0 when a Layout object was attached, 1 when there was none to write, even if spans were
// added, and -11 on a library error.
int CCellShape::AddLayoutAttributes(PDSElement element) {
    auto* table = m_parent && m_parent->m_classCode == kClassTable ? static_cast<CTableShape*>(m_parent) : nullptr;
    CScribex* owner = gScribex;
    if (!table || !owner || !owner->pdDoc) return 1;
    TableCellRecord* found = Record(table, row, column);
    if (!found) return 1;
    const TableCellRecord& record = *found;
    int result = 1;
    const FolioError error = FolioErrorFrame([&] {
        CosDoc doc = owner->cosDoc;
        // CreateCellShapes grows the spans on the record of a merge's first cell: an area from
        // (0,0) to (1,2) ends with RowSpan 2 and ColSpan 3.
        if (record.rowSpan > 1 || record.colSpan > 1) {
            PDSAttrObj spans{};
            PDSAttrObjCreate(owner->pdDoc, AtomFromString("Table"), false, &spans);
            CosDictPut(spans, AtomFromString("RowSpan"), CosNewInteger(doc, false, record.rowSpan));
            CosDictPut(spans, AtomFromString("ColSpan"), CosNewInteger(doc, false, record.colSpan));
            PDSElementAddAttrObj(element, spans);
        }
        // Leaves only the lambda; result keeps its 1.
        if (!record.hasFill && !record.hasBorder) return;

        PDSAttrObj layout{};
        PDSAttrObjCreate(owner->pdDoc, AtomFromString("Layout"), false, &layout);
        if (record.hasBorder) {
            const BorderRecord* b = record.borders;
            const auto shown = [](const BorderRecord& border) { return border.read && border.visible; };
            // sameWeight survives only if all four borders are read and visible, so the top one
            // can speak for the rest without a further check. The same holds for sameStyle below.
            if (record.sameWeight) {
                CosDictPut(layout, AtomFromString("BorderThickness"), CosNewFloat(doc, false, b[kTop].weight));
            } else {
                CosObj weights = CosNewArray(doc, false, 4);
                for (int i = 0; i < 4; ++i)
                    CosArrayPut(weights, i, CosNewFloat(doc, false, shown(b[i]) ? b[i].weight : 0));
                CosDictPut(layout, AtomFromString("BorderThickness"), weights);
            }
            // One RGB array would do when the four agree (ISO 32000 14.8.5.4.3
            // allows both forms), but poppler takes only the array of four;
            // an invisible or unread border has no colour of its own and
            // black stands in.
            CosObj colours = CosNewArray(doc, false, 4);
            for (int i = 0; i < 4; ++i) CosArrayPut(colours, i, RgbArray(doc, shown(b[i]) ? b[i].color : 0));
            CosDictPut(layout, AtomFromString("BorderColor"), colours);
            if (record.sameStyle) {
                CosDictPut(layout, AtomFromString("BorderStyle"), CosNewName(doc, false, StyleName(b[kTop])));
            } else {
                CosObj styles = CosNewArray(doc, false, 4);
                for (int i = 0; i < 4; ++i) CosArrayPut(styles, i, CosNewName(doc, false, StyleName(b[i])));
                CosDictPut(layout, AtomFromString("BorderStyle"), styles);
            }
        }
        if (record.hasFill) CosDictPut(layout, AtomFromString("BackgroundColor"), RgbArray(doc, record.fillColor));
        PDSElementAddAttrObj(element, layout);
        result = 0;
    });
    return error ? -11 : result;
}
