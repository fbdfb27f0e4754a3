// The changes the object model makes to a presentation, each marking the
// presentation unsaved, marking the part to regenerate on save, and leaving
// an Undo entry. Removed shapes and slides are kept by the presentation, so a
// pointer the object model holds stays valid (and Undo brings the same object
// back).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "powerpoint/model/presentation.h"

namespace powerpoint::model {

// Undo keeps the last changes only, as PowerPoint does (its maximum number of
// undo levels); older entries are dropped, the removed shapes they could
// bring back stay kept.
inline constexpr std::size_t kUndoLevels = 150;
// Marks the change (unsaved, the sheet's part to regenerate) and remembers
// how to undo it.
void note_change(Presentation& p, SlideBase* sheet, std::string label, std::function<void()> undo_fn);

// Office's MsoZOrderCmd.
enum class ZOrderCmd : int {
    BringToFront = 0,
    SendToBack = 1,
    BringForward = 2,
    SendBackward = 3,
    BringInFrontOfText = 4,
    SendBehindText = 5
};

// Adds at the top of the z-order of `sheet` (or of `group`), giving it a fresh
// id when it has none or its id is taken.
Shape& add_shape(Presentation& p, SlideBase& sheet, std::unique_ptr<Shape> shape, Shape* group = nullptr);
void delete_shape(Presentation& p, Shape& shape);
// A copy placed just above the original, moved by (dx, dy) EMU, with a new id
// and name "<name> <n>" as PowerPoint names copies.
Shape& duplicate_shape(Presentation& p, Shape& shape, Emu dx, Emu dy);
void z_order(Presentation& p, Shape& shape, ZOrderCmd cmd);
// Any other change of one shape (bounds, text, tags, name, fill, visibility...):
// the shape's own state (its children aside) is restored by Undo.
void modify_shape(Presentation& p, Shape& shape, const std::function<void(Shape&)>& change,
                  const std::string& label = "edit");
void set_bounds(Presentation& p, Shape& shape, const Rect& slide_rect);
void set_tag(Presentation& p, Tags& tags, SlideBase* sheet, std::u16string_view name, std::u16string_view value);
void delete_tag(Presentation& p, Tags& tags, SlideBase* sheet, std::u16string_view name);
// Groups the shapes (all of one sheet and one parent) into a new group at the
// place of the top-most; returns it. Ungroup puts the children back in its place.
Shape& group_shapes(Presentation& p, const std::vector<Shape*>& shapes);
std::vector<Shape*> ungroup(Presentation& p, Shape& group);
// A table replaced in its place by one shape per cell (a merge is one cell),
// row-major, each carrying its cell's name and alternative text and placed
// at `cell_rect` (slide coordinates) of its cell; the table is kept aside.
std::vector<Shape*> ungroup_table(Presentation& p, Shape& table,
                                  const std::function<Rect(int row, int col)>& cell_rect);
// The cell shapes of one table, all of them and nothing else, back into
// their table at the place of the top-most, each cell keeping its shape's
// name and alternative text; nullptr (and nothing changed) otherwise.
Shape* regroup_table(Presentation& p, const std::vector<Shape*>& cells);
// A new slide at 1-based `index` on `layout`, with the layout's placeholders copied empty.
Slide& add_slide(Presentation& p, int index, SlideLayout* layout);
void delete_slide(Presentation& p, Slide& slide);
void set_slide_hidden(Presentation& p, Slide& slide, bool hidden);

// Takes back the last change; false when there is nothing to undo.
bool undo(Presentation& p);

}  // namespace powerpoint::model
