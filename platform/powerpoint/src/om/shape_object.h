// Shape: one shape of a slide, layout, master or notes page, or the shape of
// a table cell (the table's frame with the cell's row and column; cells of
// one merge share it).
#pragma once

#include "doc_context.h"
#include "text_host.h"

namespace powerpoint::om {

class ShapeObject : public Automation<ShapeObject, PowerPoint::Shape>, public DocBound {
public:
    ShapeObject(DocRef doc, CacheKey key, model::Shape* shape, int row = -1, int col = -1);
    ~ShapeObject() override;
    static const win::DispatchTable<ShapeObject>& dispatch_table();

    // The shape, checked to be still on its sheet.
    model::Shape& shape();
    model::Shape* raw() const { return shape_; }
    bool is_cell() const { return row_ >= 0; }
    // A cell shape of an ungrouped table reaches its text in the table.
    TextHost text_host() const {
        if (const model::Shape::CellOf& of = shape_->cell_of; of.table) return TextHost{of.table, of.row, of.col};
        return TextHost{shape_, row_, col_};
    }
    model::RectPt bounds_pt();
    void set_bounds_pt(const model::RectPt& r);
    void select(bool replace);

protected:
    std::span<const VersionGate> gates() const override;

private:
    model::Shape* shape_;
    int row_;
    int col_;
};

// The shapes the last Copy put on PowerPoint's clipboard, for Paste.
std::vector<std::unique_ptr<model::Shape>>& shape_clipboard();

}  // namespace powerpoint::om
