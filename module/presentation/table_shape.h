// Table shapes: one "Table" element with a "TR" per row and a "TD" per
// cell, the printed content split between the cells.
#pragma once

#include <cstdint>
#include <vector>

#include "presentation/shape.h"

class CCellShape;
class CProgressDialog;

struct BorderRecord {
    int32_t read = 0;
    int32_t visible = 0;
    int32_t color = 0;
    int32_t dashStyle = 0;
    float weight = 0;
};

struct TableCellRecord {
    int32_t hasFill = 0;
    int32_t hasBorder = 0;
    int32_t fillColor = 0;
    int32_t sameStyle = 0;
    int32_t sameWeight = 0;
    int32_t sameColor = 0;
    BorderRecord borders[4];  // top, bottom, left, right
    int32_t rowSpan = 1;
    int32_t colSpan = 1;
};

class CTableShape : public CShape {
public:
    CTableShape();
    ~CTableShape() override;

    int Process(uint32_t flags, CShape* parent) override;
    int PrepareStructure(uint32_t* flags) override;
    int PrepareAttributes() override;
    int CreateStructElem(PDSElement parent, PDSElement* out) override;
    int AddLayoutAttributes(PDSElement element) override;
    int Ungroup(PowerPoint::ShapeRange** out) override;
    int AdoptChild(CShape* child, int itemIndex, const ChildPlacement* placement) override;
    int FixupStructure(PDSElement element) override;
    int FinishChildElements(PDSElement element) override;
    // Only tables have it.
    virtual int LoadTable();

    // PowerPoint 11 and earlier (table_ungroup.cpp). For the shapes at the
    // z-order positions first .. first + count - 1: order[i] = the k of the
    // name "k<TAB>index" of a shape with a text frame, else -1.
    int ReadCellOrder(PowerPoint::Shapes* shapes, int* order, long first, long count);
    // Puts the shapes with a k in z-order by k back at position first:
    // 0, or -13 when there is none.
    int ReorderCellShapes(PowerPoint::Shapes* shapes, const int* order, long first, long count, int cells);
    // The ungrouped cells get their names and alternative texts back and
    // are regrouped into the table: 0, or -13 (logged).
    int RestoreUngroupedCells();

    int UpdateHeaderScopes(PDSElement table);
    int CountNonEmptyCellsInRow(int row);

    int32_t rows = 0;
    int32_t columns = 0;
    int32_t cellCount = 0;
    PowerPoint::TablePtr table;
    int32_t attributesPrepared = 0;
    int32_t harvestCellFormats = 0;
    int32_t tableLoaded = 0;
    TableCellRecord* cells = nullptr;  // cellCount records, row-major; owned
    int32_t currentRow = -1;
    std::vector<CCellShape*> distinctCells;
    std::vector<CCellShape*> allCells;
    uint32_t savedFlags = 0;
    int32_t rebuild = 0;
    // The TR the last row-starting cell made; the cells after it in the row
    // write into it. Null until this table's output starts a row.
    PDSElement rowElement{};
    // The cells of a PowerPoint 11 table this conversion ungrouped, by k,
    // with what their name and alternative text were before.
    struct UngroupedCell {
        _bstr_t name;
        _bstr_t altText;
        PowerPoint::ShapePtr shape;  // null until the table is ungrouped
        long index = 0;              // the grid index of its top-left position
    };
    std::vector<UngroupedCell> ungroupedCells;
};

void CreateCellShapes(CTableShape* table);
// Names every distinct cell shape "k<TAB>index", extends its alternative text
// by "<TAB>index" and spans the merges (PowerPoint 11 and earlier); raises
// E_POINTER for a missing table, cell or shape.
int NameCellsForMerge(CTableShape* table);
int SplitTableContentToCells(CTableShape* table, PDSElement tableElement);
int CountTextCellsInRow(CTableShape* table, int row);
// Whether the cell's PowerPoint shape is that of a cell already in the
// distinct list (then it lies inside that cell's merged area).
bool FindMergeOrigin(CTableShape* table, CCellShape* cell, CCellShape** origin);
// 0, or -11 when the PDF library raised (the rows made so far stay).
int RebuildRows(CTableShape* table, PDSElement tableElement);
HRESULT ReportTableProgress(CProgressDialog* dialog, int id, int append);

// EMF route: the Layout artifacts the engine painted for the table (its
// cells' fills and borders, beside their text: the run of artifacts from
// just before the table's first marked content to just after its last that
// lie within the table) go inside the group. 0, or -11 when the PDF library
// raised.
int AttachTableArtifactsToOC(CTableShape* table, PDSElement tableElement, PDOCG group);

// Cell fills and borders (table_cell_format.cpp).
int HarvestCellFormats(CTableShape* table);
void HarvestRowBorders(CTableShape* table, PowerPoint::Rows* rows, int row, BorderRecord& carried);
void HarvestColumnBorders(CTableShape* table, PowerPoint::Columns* columns, int column, BorderRecord& carried);
// 0, or 1 when borders are not harvested.
int HarvestCell(CTableShape* table, int row, int column);
// 0, or -15 when the border cannot be read (it stays unread).
int ReadBorder(BorderRecord* record, PowerPoint::LineFormat* line);

// Header cells (table_header_scope.cpp): 0, or -11 when the PDF library
// raised (the cells marked until then stay marked).
int SetTableHeaderScopes(PDDoc doc, PDSElement table, bool headerRow, bool firstColumn, bool lastColumn);
