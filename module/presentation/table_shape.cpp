// Table shapes and their cells, until tables are converted: a table is handled
// as one plain shape, a cell as a text shape.
#include "presentation/table_shape.h"

#include "presentation/cell_shape.h"

CTableShape::CTableShape() { m_classCode = kClassTable; }

CTableShape::~CTableShape() {
    delete[] cells;
    cells = nullptr;
}

int CTableShape::Process(uint32_t flags, CShape* parent) {
    savedFlags = flags;
    return CShape::Process(flags, parent);
}

int CTableShape::PrepareStructure(uint32_t* flags) {
    return CShape::PrepareStructure(flags);  // not built yet
}

int CTableShape::PrepareAttributes() {
    return CShape::PrepareAttributes();  // not built yet
}

int CTableShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    return CShape::CreateStructElem(parent, out);  // not built yet
}

int CTableShape::AddLayoutAttributes(PDSElement element) {
    return CShape::AddLayoutAttributes(element);  // not built yet
}

int CTableShape::Ungroup(PowerPoint::ShapeRange** out) {
    return CShape::Ungroup(out);  // not built yet
}

int CTableShape::AdoptChild(CShape* child, int itemIndex, const ChildPlacement* placement) {
    return CShape::AdoptChild(child, itemIndex, placement);  // not built yet
}

int CTableShape::FixupStructure(PDSElement) {
    return 0;  // not built yet
}

int CTableShape::LoadTable() {
    return 0;  // not built yet
}

int CTableShape::UpdateHeaderScopes(PDSElement) {
    return 0;  // not built yet
}

int CTableShape::CountNonEmptyCellsInRow(int) {
    return 0;  // not built yet
}

void CreateCellShapes(CTableShape*) {
    // not built yet
}

int SplitTableContentToCells(CTableShape*, PDSElement) {
    return 0;  // not built yet
}

int CountTextCellsInRow(CTableShape*, int) {
    return 0;  // not built yet
}

CCellShape::CCellShape() { m_classCode = kClassCell; }

CCellShape::~CCellShape() = default;

int CCellShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    return CTextShape::CreateStructElem(parent, out);  // not built yet
}

int CCellShape::AddLayoutAttributes(PDSElement element) {
    return CTextShape::AddLayoutAttributes(element);  // not built yet
}

void CCellShape::Attach(PowerPoint::Shape* shape, CScribex* owner, ConversionOptions* options) {
    CTextShape::Attach(shape, owner, options);  // not built yet: the table's offset
}

int CCellShape::InsertStructElem(PDSElement element, PDSElement parent, PDSElement link, int32_t index,
                                 PDSElement* out) {
    return CShape::InsertStructElem(element, parent, link, index, out);  // not built yet
}

int CCellShape::HasFillTransparency() { return 0; }
