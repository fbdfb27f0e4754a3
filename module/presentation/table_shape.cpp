// Table shapes. A PowerPoint table becomes one "Table" element with a "TR"
// per row and a "TD" (or "TH", see table_header_scope.cpp) per cell, the
// table model of ISO 32000 14.8.4.3.4:
//
//   Table
//     TR   TD <</O /Table /ColSpan 2 /RowSpan 1>> ...  (first cell of a merge)
//     TR   TD  TD                                        (covered positions
//                                                         have no element)
//
// From PowerPoint 12 on the cells are made from Table.Cell while the table
// loads; before 12 the table is ungrouped and its cell shapes come back as
// children, each marked with its grid index after a tab in its alternate
// text (table_ungroup.cpp). After printing, the table's content is dealt
// out to the cells by where it printed, and each cell writes its paragraphs
// under its row.
#include "presentation/table_shape.h"

#include <memory>
#include <set>
#include <string>

#include "pdf/folio_tables.h"
#include "pdf/slide_page_map.h"
#include "pdf/struct_tree_helpers.h"
#include "pdf/text_run_geometry.h"
#include "presentation/cell_shape.h"
#include "presentation/com_identity.h"
#include "presentation/layout_artifacts.h"
#include "presentation/marker_lines.h"
#include "presentation/shape_container.h"
#include "presentation/shape_structure.h"
#include "support/feature_state.h"
#include "support/product_strings.h"
#include "support/progress_dialog.h"
#include "support/scribex.h"

namespace {

constexpr int kTableProgressString = 734;

template <class P>
P Need(P p) {
    if (!p) _com_issue_error(E_POINTER);
    return p;
}

int MajorVersion() { return gScribex ? gScribex->pptMajorVersion : 0; }

bool IsNull(CosObj obj) { return CosObjGetType(obj) == kCosNull; }

bool Strict() { return gScribexOptions && gScribexOptions->strictStructure; }

PDSElement NewElement(const char* type) {
    PDSElement element{};
    PDSElementCreate(gScribex->pdDoc, &element);
    PDSElementSetType(element, AtomFromString(type));
    if (Strict()) SetStructElemType(element, gScribex->cosDoc);
    return element;
}

// Kid i of a structure element when it is one itself, else a null object.
PDSElement StructKid(PDSElement element, int32_t index) {
    CosObj kid{};
    const FolioAtom kind = PDSElementGetKid(element, index, &kid, nullptr, nullptr);
    if (kind != AtomFromString("StructElem")) return CosNewNull();
    return kid;
}

// Whether any marked content or object lies below the element.
bool HasContent(PDSElement element) {
    const int32_t count = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < count; ++i) {
        CosObj kid{};
        if (PDSElementGetKid(element, i, &kid, nullptr, nullptr) != AtomFromString("StructElem")) return true;
        if (HasContent(kid)) return true;
    }
    return false;
}

bool IsElementOfType(PDSElement element, const char* type) {
    return !IsNull(element) && PDSElementGetType(element) == AtomFromString(type);
}

// The cell that takes what prints at a grid position: a covered position
// hands it to the first cell of its merged area.
CCellShape* Resolve(CCellShape* cell) {
    if (cell && cell->row < 0 && cell->origin) return cell->origin;
    return cell;
}

bool HasParagraphs(CCellShape* cell) { return cell && !cell->paragraphs.empty(); }

SlideRect ToSlide(const FixedRect& box) {
    const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
    SlideRect slide{};
    PageRectToSlideRect(&box, &slide, &mapping);
    return slide;
}

// From *start on, the first position whose cell is a real one with
// paragraphs and set bounds that the rectangle overlaps by percent of the
// smaller area; *start is left there.
CCellShape* FindCellForRect(const std::vector<CCellShape*>& cells, size_t* start, const SlideRect& rect, int percent) {
    for (size_t i = *start; i < cells.size(); ++i) {
        CCellShape* position = cells[i];
        CCellShape* cell = Resolve(position);
        if (!cell || cell->row < 0 || !HasParagraphs(cell)) continue;
        if (position->m_bounds.left == kUnsetCoord) continue;
        if (!RectsOverlapByPercent(position->m_bounds, rect, percent)) continue;
        *start = i;
        return cell;
    }
    return nullptr;
}

// A row that reports less height than its text takes (or none) hides its
// cells from the rectangle test; the text still lies in its paragraphs.
CCellShape* FindCellByParagraphs(const std::vector<CCellShape*>& cells, size_t* start, const SlideRect& rect) {
    for (size_t i = 0; i < cells.size(); ++i) {
        CCellShape* cell = cells[i];
        if (!cell || cell->row < 0) continue;
        for (ParagraphInfo* paragraph : cell->paragraphs) {
            if (!paragraph || !RectsOverlapByPercent(paragraph->paragraphFrame.rect, rect, 50)) continue;
            *start = i;
            return cell;
        }
    }
    return nullptr;
}

CCellShape* NextCellWithParagraphs(const std::vector<CCellShape*>& cells, size_t* index) {
    for (size_t i = *index; i < cells.size(); ++i) {
        CCellShape* cell = Resolve(cells[i]);
        if (cell && cell->row >= 0 && HasParagraphs(cell)) {
            *index = i;
            return cell;
        }
    }
    return nullptr;
}

// A run printed across the border of two cells is cut at its first
// character that lies in the second, so that each part can go to its cell.
void SplitRunsBetweenCells(PDEText text, const std::vector<CCellShape*>& cells) {
    for (int32_t run = 0; run < PDETextGetNumRuns(text); ++run) {
        FixedRect box{};
        MeasureTextRun(text, kMeasureRun, run, &box);
        const SlideRect runRect = ToSlide(box);
        CCellShape* first = nullptr;
        CCellShape* second = nullptr;
        size_t secondIndex = 0;
        for (size_t i = 0; i < cells.size() && !second; ++i) {
            CCellShape* cell = Resolve(cells[i]);
            if (!cell || cell->row < 0 || cells[i]->m_bounds.left == kUnsetCoord) continue;
            if (!RectsOverlapByPercent(cells[i]->m_bounds, runRect, 1)) continue;
            if (!first)
                first = cell;
            else if (cell != first) {
                second = cell;
                secondIndex = i;
            }
        }
        if (!second) continue;
        const int32_t offset = PDETextRunGetCharOffset(text, run);
        const int32_t chars = PDETextRunGetNumChars(text, run);
        for (int32_t k = 1; k < chars; ++k) {
            FixedRect charBox{};
            MeasureTextRun(text, kMeasureCharacter, offset + k, &charBox);
            if (RectsOverlapByPercent(cells[secondIndex]->m_bounds, ToSlide(charBox), 50)) {
                PDETextSplitRunAt(text, offset + k);
                break;
            }
        }
    }
}

// Digits after the last tab of a cell's alternate text: the grid index
// that the ungrouping wrote there. -1 when there is no number, -2 without a tab.
long GridIndexAfterLastTab(const _bstr_t& text) {
    const char16_t* chars = static_cast<const char16_t*>(text);
    if (!chars) return -1;
    const std::u16string s(chars, text.length());
    const size_t tab = s.rfind(u'\t');
    if (tab == std::u16string::npos) return -2;
    size_t i = tab + 1;
    while (i < s.size() && s[i] == u' ') ++i;
    if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return -1;
    long n = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
        n = n * 10 + (s[i] - u'0');
        if (n > 0x7FFFFFF) return -1;
    }
    return n;
}

}  // namespace

CTableShape::CTableShape() { m_classCode = kClassTable; }

CTableShape::~CTableShape() {
    // The conversion is over: a table it ungrouped goes back together.
    RestoreUngroupedCells();
    delete[] cells;
    cells = nullptr;
    // The cells made from Table.Cell belong to the table; the children of
    // an ungrouped table are the base's.
    for (CCellShape* cell : allCells) delete cell;
    allCells.clear();
    distinctCells.clear();
}

int CTableShape::Process(uint32_t flags, CShape* parent) {
    savedFlags = flags;
    return CShape::Process(flags, parent);
}

int CTableShape::PrepareStructure(uint32_t*) { return LoadTable(); }

HRESULT ReportTableProgress(CProgressDialog* dialog, int id, int append) {
    if (!dialog || !gScribex || !gScribex->stringsObject) return S_OK;
    _bstr_t text;
    GetLocalizedString(gScribex->stringsObject, text, id);
    if (append) {
        const _bstr_t remembered = dialog->GetLastStatusText();
        text = remembered + _bstr_t(u" ") + text;
    }
    return dialog->SetStatusText(text, false);
}

int CTableShape::LoadTable() {
    if (tableLoaded) return 0;
    HRESULT progress = S_OK;
    try {
        progress = ReportTableProgress(gScribex ? gScribex->progressDialog : nullptr, kTableProgressString, 1);
    } catch (const _com_error& e) {
        // A status text that cannot be shown is no reason to lose the table.
        progress = e.Error() == E_ABORT ? E_ABORT : S_OK;
    }
    if (progress == E_ABORT) return -2;

    PowerPoint::Shape* shape = Need(m_pptShape.GetInterfacePtr());
    table = Need(shape->GetTable());
    rows = Need(table->GetRows())->GetCount();
    columns = Need(table->GetColumns())->GetCount();
    if (rows < 0) rows = 0;
    if (columns < 0) columns = 0;
    cellCount = rows * columns;
    delete[] cells;
    cells = cellCount > 0 ? new TableCellRecord[size_t(cellCount)] : nullptr;
    if (MajorVersion() >= 12) CreateCellShapes(this);
    tableLoaded = 1;
    return 0;
}

bool FindMergeOrigin(CTableShape* table, CCellShape* cell, CCellShape** origin) {
    if (origin) *origin = nullptr;
    if (!table || !cell || !cell->m_pptShape) return false;
    for (CCellShape* known : table->distinctCells) {
        if (known && known->m_pptShape && CompareComIdentity(known->m_pptShape, cell->m_pptShape) == 0) {
            if (origin) *origin = known;
            return true;
        }
    }
    return false;
}

void CreateCellShapes(CTableShape* table) {
    if (!table || !table->table) return;
    CScribex* owner = gScribex;
    ConversionOptions* options = gScribexOptions;
    uint32_t cellFlags = table->savedFlags;
    if (!(options && options->conversionRoute == 1)) {
        cellFlags &= ~(kShapeRender | kShape3D);
        cellFlags |= kShapeMarkersPlaced | kShapeChildrenUngrouped;
    }
    for (int r = 0; r < table->rows; ++r) {
        for (int c = 0; c < table->columns; ++c) {
            PowerPoint::CellPtr cellObject = Need(table->table->Cell(r + 1, c + 1));
            PowerPoint::ShapePtr shape = Need(cellObject->GetShape());
            auto owned = std::make_unique<CCellShape>();
            CCellShape* cell = owned.get();
            table->allCells.push_back(owned.release());
            cell->SetContext(table->m_container, owner, options);
            cell->m_parent = table;
            cell->Attach(shape, owner, options);

            CCellShape* origin = nullptr;
            if (!FindMergeOrigin(table, cell, &origin)) {
                table->distinctCells.push_back(cell);
                const ChildPlacement placement{1, r, c};
                table->AdoptChild(cell, r * table->columns + c, &placement);
                cell->Process(cellFlags, table);
                continue;
            }
            // A later position of a merged area: its first cell spans to here.
            cell->origin = origin;
            const int r0 = origin->row;
            const int c0 = origin->column;
            if (r0 < 0 || c0 < 0 || !table->cells) continue;
            if (!table->rebuild && c0 == 0 && (r > r0)) table->rebuild = 1;
            TableCellRecord& record = table->cells[r0 * table->columns + c0];
            if (r - r0 + 1 > record.rowSpan) record.rowSpan = r - r0 + 1;
            if (c - c0 + 1 > record.colSpan) record.colSpan = c - c0 + 1;
        }
    }
}

int CTableShape::AdoptChild(CShape* child, int itemIndex, const ChildPlacement* placement) {
    CShape::AdoptChild(child, itemIndex, placement);
    if (!child || !(m_actionFlags & (kShapeStructElem | kShapeStructAttributes)) || child->m_classCode != kClassCell)
        return 0;
    auto* cell = static_cast<CCellShape*>(child);
    int row = 0;
    int column = 0;
    if (MajorVersion() < 12) {
        _bstr_t text;
        if (child->m_pptShape) {
            BSTR raw = nullptr;
            if (SUCCEEDED(child->m_pptShape->get_AlternativeText(&raw))) text.Attach(raw);
        }
        const long n = GridIndexAfterLastTab(text);
        if (n == -1 || n >= long(cellCount) || columns <= 0) {
            // Not an index of this grid: the cell has no record to speak for.
            cell->row = cell->column = -1;
            cell->cellCount = cellCount;
            cell->startsNewRow = 0;
            return 0;
        }
        if (n >= 0) {
            row = int(n / columns);
            column = int(n % columns);
        }
    } else if (placement) {
        row = placement->row;
        column = placement->column;
        if (row < 0 || row >= rows || column < 0 || column >= columns) {
            cell->row = cell->column = -1;
            cell->cellCount = cellCount;
            cell->startsNewRow = 0;
            return 0;
        }
    }
    cell->row = row;
    cell->column = column;
    cell->cellCount = cellCount;
    cell->startsNewRow = row > currentRow ? 1 : 0;
    currentRow = row;
    return 0;
}

int CTableShape::CreateStructElem(PDSElement parent, PDSElement* out) {
    if (out) *out = CosNewNull();
    if (!gScribex || !gScribex->pdDoc) return -15;
    int result = 0;
    PDSElement element = CosNewNull();
    rowElement = CosNewNull();  // a master's table writes again on every page
    if (FolioErrorFrame([&] {
            element = NewElement("Table");
            PDSElementInsertKid(parent, FOLIO_AFTER_LAST, element);
        }) != 0)
        result = -11;
    if (out) *out = element;
    if (!m_pptShape) return result;
    // The content goes out even without a Table element: untagged content
    // is better than lost content.
    result = SplitTableContentToCells(this, element);
    // The print route builds rows and cells from the grid itself, so the
    // header cells can be marked right away; the EMF route marks them in
    // its fix-up of the engine's structure.
    if (!IsNull(element) && !(gScribexOptions && gScribexOptions->conversionRoute == 1) &&
        IsTableHeaderCellTagAndScopeUpdateEnabled()) {
        int headers = 0;
        try {
            headers = UpdateHeaderScopes(element);
        } catch (const _com_error&) {
            headers = -11;
        }
        if (headers < 0 && result >= 0) result = headers;
    }
    return result;
}

// A table of PowerPoint 11 and earlier: its cells, ungrouped, wrote their
// rows under the table; now its header cells can be marked.
int CTableShape::FinishChildElements(PDSElement element) {
    if (!IsTableHeaderCellTagAndScopeUpdateEnabled() || (gScribexOptions && gScribexOptions->conversionRoute == 1))
        return 0;
    try {
        return UpdateHeaderScopes(element);
    } catch (const _com_error&) {
        return -11;
    }
}

int CTableShape::AddLayoutAttributes(PDSElement element) {
    FixedRect box{};
    GetContentBBox(&box);
    if (IsEmptyFixedRect(m_bbox)) return 1;
    if (!gScribex || !gScribex->pdDoc) return -11;
    const FolioError error = FolioErrorFrame([&] {
        CosDoc cos = gScribex->cosDoc;
        PDSAttrObj attr{};
        PDSAttrObjCreate(gScribex->pdDoc, AtomFromString("Layout"), false, &attr);
        CosObj bbox = CosNewArray(cos, false, 4);
        const Fixed values[] = {m_bbox.left, m_bbox.bottom, m_bbox.right, m_bbox.top};
        for (int32_t i = 0; i < 4; ++i) CosArrayPut(bbox, i, CosNewFixed(cos, false, values[i]));
        CosDictPut(attr, AtomFromString("BBox"), bbox);
        CosDictPut(attr, AtomFromString("Placement"), CosNewName(cos, false, AtomFromString("Block")));
        PDSElementAddAttrObj(element, attr);
    });
    return error ? -11 : 0;
}

namespace {

void CollectMarkedContentIds(PDSElement element, std::set<int32_t>& ids) {
    const int32_t count = PDSElementGetNumKids(element);
    for (int32_t i = 0; i < count; ++i) {
        const ElementKid kid = GetElementKid(element, i);
        if (kid.kind == AtomFromString("StructElem"))
            CollectMarkedContentIds(kid.obj, ids);
        else if (kid.kind == AtomFromString("MC") && kid.container)
            ids.insert(PDEContainerGetMCID(kid.container));
    }
}

bool IsArtifact(PDEElement element) {
    return element && PDEObjectGetType(element) == kPDEContainer &&
           PDEContainerGetMCTag(element) == AtomFromString("Artifact");
}

}  // namespace

int AttachTableArtifactsToOC(CTableShape* table, PDSElement tableElement, PDOCG group) {
    if (!table || !gScribex || !gScribex->pageContent || IsNull(tableElement) || IsNull(group.cos)) return 0;
    if (!(gScribexOptions && gScribexOptions->conversionRoute == 1)) return 0;  // printed tables write their own
    PDEContent content = gScribex->pageContent;
    int result = 0;
    const FolioError error = FolioErrorFrame([&] {
        std::set<int32_t> ids;
        CollectMarkedContentIds(tableElement, ids);
        ids.erase(-1);
        const int32_t count = PDEContentGetNumElems(content);
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t i = 0; i < count; ++i) {
            PDEElement e = PDEContentGetElem(content, i);
            if (!e || PDEObjectGetType(e) != kPDEContainer || !ids.count(PDEContainerGetMCID(e))) continue;
            if (first < 0) first = i;
            last = i;
        }
        if (first < 0) return;
        // Beyond the table's own run only what lies within the table (its
        // borders reach half their width outside).
        FixedRect box{};
        const bool bounded = table->m_bounds.left != kUnsetCoord;
        if (bounded) {
            const SlidePageMapping mapping = CurrentSlidePageMapping(gScribex);
            SlideRectToPageRect(&table->m_bounds, &box, &mapping);
        }
        const Fixed slack = Fixed(3 * 65536);
        auto within = [&](PDEElement e) {
            if (!bounded) return false;
            FixedRect b{};
            PDEElementGetBBox(e, &b);
            return b.left >= box.left - slack && b.right <= box.right + slack && b.bottom >= box.bottom - slack &&
                   b.top <= box.top + slack;
        };
        std::vector<PDEElement> artifacts;
        for (int32_t i = first - 1; i >= 0; --i) {
            PDEElement e = PDEContentGetElem(content, i);
            if (!IsArtifact(e) || !within(e)) break;
            artifacts.push_back(e);
        }
        for (int32_t i = first; i <= last; ++i)
            if (PDEElement e = PDEContentGetElem(content, i); IsArtifact(e)) artifacts.push_back(e);
        for (int32_t i = last + 1; i < count; ++i) {
            PDEElement e = PDEContentGetElem(content, i);
            if (!IsArtifact(e) || !within(e)) break;
            artifacts.push_back(e);
        }
        for (PDEElement e : artifacts)
            if (AttachContainerToOC(e, group) < 0) result = -11;
    });
    return error ? -11 : result;
}

int CTableShape::CountNonEmptyCellsInRow(int row) {
    int count = 0;
    for (CCellShape* cell : allCells)
        if (cell && cell->row >= 0 && cell->row == row && !cell->AllParagraphsEmpty()) ++count;
    return count;
}

int CountTextCellsInRow(CTableShape* table, int row) { return table ? table->CountNonEmptyCellsInRow(row) : 0; }

int RebuildRows(CTableShape* table, PDSElement tableElement) {
    const FolioError error = FolioErrorFrame([&] {
        int k = 0;
        for (int i = 0; i < table->rows; ++i, k += table->columns) {
            if (size_t(k) >= table->allCells.size() || !table->cells) break;
            CCellShape* cell = table->allCells[size_t(k)];
            const int span = cell && cell->row >= 0 ? table->cells[k].rowSpan : 1;
            if (span <= 1) continue;
            PDSElement row = StructKid(tableElement, i);
            // Position after the n-th non-empty kid of the first row.
            const int n = CountTextCellsInRow(table, i);
            int32_t p = 0;
            for (int seen = 0; seen < n; ++p)
                if (PDSElementGetNumKids(StructKid(row, p)) > 0) ++seen;
            for (int e = 0; e < span - 1; ++e) {
                PDSElement newRow = NewElement("TR");
                int want = CountTextCellsInRow(table, i + 1 + e);
                while (want > 0) {
                    PDSElement kid = StructKid(row, p);  // raises past the last kid
                    if (PDSElementGetNumKids(kid) == 0) {
                        ++p;
                        continue;
                    }
                    PDSElementRemoveKid(row, kid);
                    PDSElementInsertKid(newRow, FOLIO_AFTER_LAST, kid);
                    --want;
                }
                PDSElementInsertKid(tableElement, i + e + 1, newRow);
            }
            i += span - 1;
            k += (span - 1) * table->columns;
        }
    });
    return error ? -11 : 0;
}

int CTableShape::FixupStructure(PDSElement element) {
    if (IsNull(element)) return 0;
    int result = 0;
    int32_t kids = 0;
    FolioErrorFrame([&] { kids = PDSElementGetNumKids(element); });
    bool matchRows = kids == rows;
    if (!matchRows && rebuild) {
        const int rc = RebuildRows(this, element);
        if (rc < 0) {
            result = rc;
        } else {
            FolioErrorFrame([&] { kids = PDSElementGetNumKids(element); });
            matchRows = kids == rows;
        }
    }

    if (matchRows) {
        size_t cursor = 0;
        const FolioError error = FolioErrorFrame([&] {
            for (int32_t i = 0; i < kids; ++i) {
                PDSElement tr = StructKid(element, i);
                if (!IsElementOfType(tr, "TR")) continue;
                int expected = columns;
                int32_t j = 0;
                while (j < expected) {
                    if (cursor >= allCells.size()) {
                        result = -11;
                        break;
                    }
                    CCellShape* cell = allCells[cursor++];
                    if (!cell || cell->row < 0) {
                        --expected;
                        continue;
                    }
                    const bool blank = cell->IsBlank() != 0;
                    for (;;) {
                        const int32_t count = PDSElementGetNumKids(tr);
                        while (j < count && !IsElementOfType(StructKid(tr, j), "TD")) {
                            ++j;
                            ++expected;  // a foreign kid takes a position, not a column
                        }
                        if (j >= count) {
                            if (blank) {
                                PDSElement td = NewElement("TD");
                                PDSElementInsertKid(tr, j, td);
                                cell->AddLayoutAttributes(td);
                            }
                            break;
                        }
                        PDSElement td = StructKid(tr, j);
                        // An engine that writes a blank cell's empty paragraph
                        // gives it a TD of its own: that one is the cell's.
                        const bool empty = PDSElementGetNumKids(td) == 0 || (blank && !HasContent(td));
                        if (empty && blank) {
                            cell->AddLayoutAttributes(td);
                        } else if (empty) {
                            PDSElementRemoveKid(tr, td);
                            continue;  // the same cell against the kid now at j
                        } else if (!blank) {
                            cell->FixupStructure(td);
                            cell->AddLayoutAttributes(td);
                        } else {
                            PDSElement fresh = NewElement("TD");
                            PDSElementInsertKid(tr, j, fresh);
                            cell->AddLayoutAttributes(fresh);
                        }
                        break;
                    }
                    ++j;
                }
            }
        });
        if (error) result = -11;
    }

    if (IsTableHeaderCellTagAndScopeUpdateEnabled()) {
        try {
            return UpdateHeaderScopes(element);
        } catch (const _com_error&) {
            return -11;
        }
    }
    return result;
}

int SplitTableContentToCells(CTableShape* table, PDSElement tableElement) {
    if (!table || !gScribex) return -15;
    if (table->cellCount > 0 && table->allCells.empty()) CreateCellShapes(table);
    std::vector<CCellShape*>& cells = table->allCells;
    std::vector<PDEElement> made;  // text objects made here, released after output

    const FolioError error = FolioErrorFrame([&] {
        // What the table paints beside its text (cell fills, borders, the
        // grid) the cells' Layout attributes describe, so it is a Layout
        // artifact (ISO 32000 14.8.2.2). It keeps the order it was printed
        // in, ahead of the cells' text: dealt out to the cells, a cell's
        // fill would be painted over the border its neighbour printed first.
        std::vector<PDEElement> grid;
        for (PDEElement element : table->m_contentElements)
            if (element && PDEObjectGetType(element) != kPDEText) grid.push_back(element);
        if (!grid.empty()) EmitLayoutArtifact(table, grid);

        CCellShape* current = nullptr;
        size_t lastUsed = 0;
        auto fallback = [&]() -> CCellShape* {
            for (CCellShape* cell : cells)
                if (Resolve(cell) && Resolve(cell)->row >= 0) return Resolve(cell);
            return nullptr;
        };
        for (PDEElement element : table->m_contentElements) {
            if (!element || PDEObjectGetType(element) != kPDEText) continue;
            PDEText text = element;
            SplitRunsBetweenCells(text, cells);
            const int32_t runs = PDETextGetNumRuns(text);
            for (int32_t run = 0; run < runs; ++run) {
                PDEText copy = PDETextCreate();
                made.push_back(copy);
                CopyTextRun(text, kPDETextRun, run, copy);
                FixedRect box{};
                MeasureTextRun(copy, kMeasureRun, 0, &box);
                size_t start = 0;
                const SlideRect rect = ToSlide(box);
                CCellShape* cell = FindCellForRect(cells, &start, rect, 50);
                if (!cell) cell = FindCellByParagraphs(cells, &start, rect);
                if (cell) {
                    current = cell;
                    lastUsed = start;
                } else if (!current || !HasParagraphs(current)) {
                    size_t next = lastUsed + 1;
                    CCellShape* found = NextCellWithParagraphs(cells, &next);
                    if (found) {
                        current = found;
                        lastUsed = next;
                    } else if (lastUsed < cells.size() && Resolve(cells[lastUsed]) &&
                               Resolve(cells[lastUsed])->row >= 0) {
                        current = Resolve(cells[lastUsed]);
                    } else {
                        current = fallback();
                    }
                }
                if (current) current->m_contentElements.push_back(copy);
            }
        }
    });

    int result = error ? -11 : 0;
    for (CCellShape* cell : cells) {
        if (!cell || cell->row < 0) continue;
        result = cell->WriteOutput(tableElement);
    }
    if (!made.empty())
        FolioErrorFrame([&] {
            for (PDEElement element : made) PDERelease(element);
        });
    for (CCellShape* cell : cells)
        if (cell) cell->m_contentElements.clear();
    return result;
}
