// Table cells: text shapes whose element is a "TD" standing directly under
// its row's "TR" (ISO 32000 14.8.4.3.4). The first cell of a row makes the
// row's element; the cells after it write into that one. The row is kept
// by the table, not process-wide, so that no cell can reach a row of
// another table or of a document already closed.
#include "presentation/cell_shape.h"

#include "pdf/folio_tables.h"
#include "presentation/shape_structure.h"
#include "presentation/table_shape.h"
#include "support/scribex.h"

CCellShape::CCellShape() { m_classCode = kClassCell; }

CCellShape::~CCellShape() = default;

void CCellShape::Attach(PowerPoint::Shape* shape, CScribex* owner, ConversionOptions* options) {
    CTextShape::Attach(shape, owner, options);
    CScribex* scribex = owner ? owner : gScribex;
    // From PowerPoint 12 on a cell's text reports its bounds from the
    // table's top-left corner. A host that already answers in slide space
    // (the text starts inside the cell's columns) must not be moved twice;
    // only the horizontal test is sure, as a row may report no height.
    if (scribex && scribex->pptMajorVersion >= 12 && m_parent && m_parent->m_classCode == kClassTable) {
        float left = 0;
        const bool inSlideSpace = textRange && SUCCEEDED(textRange->get_BoundLeft(&left)) &&
                                  m_bounds.left != kUnsetCoord && m_parent->m_bounds.left > 0.5f &&
                                  left >= m_bounds.left - 0.5f && left <= m_bounds.right + 0.5f;
        if (!inSlideSpace) {
            parentOffsetX = m_parent->m_bounds.left;
            parentOffsetY = m_parent->m_bounds.top;
        }
    }
}

int CCellShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    if (out) *out = CosNewNull();
    CScribex* owner = gScribex;
    if (!owner || !owner->pdDoc) return -15;
    auto* table = m_parent && m_parent->m_classCode == kClassTable ? static_cast<CTableShape*>(m_parent) : nullptr;
    if (startsNewRow) {
        PDSElement row{};
        const FolioError error = FolioErrorFrame([&] {
            PDSElementCreate(owner->pdDoc, &row);
            PDSElementSetType(row, AtomFromString("TR"));
            if (gScribexOptions && gScribexOptions->strictStructure) SetStructElemType(row, owner->cosDoc);
            PDSElementInsertKid(parent, FOLIO_AFTER_LAST, row);
        });
        if (error) return -11;
        if (table) table->rowElement = row;
    }
    SetStructType("TD");
    // A cell before any row of its table started (one without a grid
    // position) goes under the table itself.
    PDSElement rowElement = table ? table->rowElement : PDSElement{};
    if (CosObjGetType(rowElement) == kCosNull) rowElement = parent;
    return CTextShape::CreateStructElem(rowElement, out);
}

int CCellShape::InsertStructElem(PDSElement element, PDSElement parent, PDSElement link, int32_t index,
                                 PDSElement* out) {
    const FolioError error = FolioErrorFrame([&] {
        PDSElementInsertKid(parent, index, element);
        if (CosObjGetType(link) != kCosNull) PDSElementInsertKid(element, FOLIO_AFTER_LAST, link);
    });
    if (out) *out = CosObjGetType(link) != kCosNull ? link : element;
    // The cell keeps its TD under the TR whatever the library said; the
    // element is in the tree or the text shape's own error path has its
    // content.
    return error ? -11 : 0;
}

int CCellShape::HasFillTransparency() { return 0; }
