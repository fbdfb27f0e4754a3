// Where a text frame's text lives: a shape's own text body, or the body of
// a table cell (the frame shape and the cell's row and column). Text frames,
// ranges, fonts and paragraph formats all reach their text through it.
#pragma once

#include <functional>

#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/shape.h"
#include "powerpoint/model/text_style.h"

namespace powerpoint::om {

struct TextHost {
    model::Shape* shape = nullptr;
    int row = -1;  // 0-based cell, -1 for the shape's own text
    int col = -1;

    bool is_cell() const { return row >= 0; }
    // Null when the shape has no text body yet.
    model::TextBody* body() const;
    const void* node() const;
    long sub() const { return is_cell() ? (row << 16) | col : -1; }

    layout::TextLayout layout() const;
    // The effective formatting; the body must exist.
    model::TextStyleResolver style() const;
    // A change of the text as one edit of the owning shape (Saved, Undo);
    // makes the text body when the shape had none.
    void edit(model::Presentation& deck, const std::function<void(model::TextBody&)>& change) const;
};

}  // namespace powerpoint::om
