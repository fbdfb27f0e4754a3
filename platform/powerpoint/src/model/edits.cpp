/*
 * Performs the edits on shapes, tags and slides, and logs for each a closure that reverses it. An
 * edit changes the model first and then calls touched, which forwards to note_change to mark the
 * document unsaved and push the undo entry. Deleted shapes and slides move to removed_shapes and
 * removed_slides instead of being destroyed, because the closures hold raw pointers to them. The
 * closures also hold positions from the time of the edit, so they are only valid when run newest
 * first, as undo does.
 */
#include "powerpoint/model/edits.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <tuple>

namespace powerpoint::model {

namespace {

void touched(Presentation& p, SlideBase* sheet, std::string label, std::function<void()> undo_fn) {
    note_change(p, sheet, std::move(label), std::move(undo_fn));
}

bool id_taken(const SlideBase& sheet, std::uint32_t id) { return sheet.find_shape(id) != nullptr; }

// Must run before the shape is inserted, or the shape would find its own id taken. The root keeps
// a nonzero id that is free, while its descendants are always numbered anew.
void renumber(SlideBase& sheet, Shape& s) {
    if (s.id == 0 || id_taken(sheet, s.id)) s.id = sheet.next_shape_id();
    for (auto& c : s.children) {
        // Children get ids after the group's, skipping what the sheet uses.
        c->id = 0;
    }
    // The shape is not on the sheet yet, so next_shape_id may return the very id it was just
    // given. Taking s.id + 1 as a lower bound prevents that clash: a root given 7 has descendants
    // from 8 on.
    std::uint32_t next = std::max(sheet.next_shape_id(), s.id + 1);
    // A std::function, because the lambda calls itself to number nested groups depth first.
    std::function<void(Shape&)> number = [&](Shape& g) {
        for (auto& c : g.children) {
            c->id = next++;
            number(*c);
        }
    };
    number(s);
}

}  // namespace

// The common end of every edit in this code. sheet is null when the change belongs to the
// presentation and not to one sheet.
void note_change(Presentation& p, SlideBase* sheet, std::string label, std::function<void()> undo_fn) {
    p.saved = false;
    ++p.generation;
    if (sheet) sheet->changed = true;
    // At the cap the oldest entry is dropped, so that edit can no longer be undone.
    if (p.undo_log.size() >= kUndoLevels) p.undo_log.pop_front();
    p.undo_log.push_back({std::move(label), std::move(undo_fn)});
}

// Takes ownership of the shape and returns a reference to it in the tree. Undo detaches it into
// removed_shapes, so the object and pointers to it stay alive.
Shape& add_shape(Presentation& p, SlideBase& sheet, std::unique_ptr<Shape> shape, Shape* group) {
    renumber(sheet, *shape);
    Shape& s = sheet.insert_shape(std::move(shape), group, -1);
    Shape* ptr = &s;
    touched(p, &sheet, "add", [&p, &sheet, ptr] { p.removed_shapes.push_back(sheet.detach_shape(*ptr)); });
    return s;
}

void delete_shape(Presentation& p, Shape& shape) {
    SlideBase* sheet = shape.owner;
    if (!sheet) throw std::logic_error("shape has no sheet");
    // Parent and index are read while the shape is still in the tree, since undo needs them to put
    // it back in the same place.
    Shape* parent = shape.parent;
    int index = sheet->index_in_parent(shape);
    Shape* ptr = &shape;
    p.removed_shapes.push_back(sheet->detach_shape(shape));
    // Undo finds the shape by address in removed_shapes, as its position there shifts when other
    // shapes come and go.
    touched(p, sheet, "delete", [&p, sheet, parent, index, ptr] {
        for (auto it = p.removed_shapes.begin(); it != p.removed_shapes.end(); ++it)
            if (it->get() == ptr) {
                std::unique_ptr<Shape> back = std::move(*it);
                p.removed_shapes.erase(it);
                sheet->insert_shape(std::move(back), parent, index);
                return;
            }
    });
}

Shape& duplicate_shape(Presentation& p, Shape& shape, Emu dx, Emu dy) {
    SlideBase* sheet = shape.owner;
    if (!sheet) throw std::logic_error("shape has no sheet");
    auto copy = shape.clone();
    // An id of 0 makes renumber assign a new one, where the original's id would otherwise be
    // copied.
    copy->id = 0;
    renumber(*sheet, *copy);
    // PowerPoint names a copy after its original with the new number at the end when the name ends in one.
    std::u16string base = shape.name;
    while (!base.empty() && base.back() >= u'0' && base.back() <= u'9') base.pop_back();
    // The sizes differ only if digits were stripped. "Box 4" copied with id 9 becomes "Box 9",
    // while "Logo" keeps its name.
    if (base.size() != shape.name.size()) {
        std::string n = std::to_string(copy->id);
        copy->name = base + std::u16string(n.begin(), n.end());
    }
    // The copy gets its own transform, so it can be moved even if the original only inherits one.
    // Its parent is set by hand because it is not in the tree yet when set_bounds runs.
    if (auto t = copy->effective_xfrm()) {
        Rect r = shape.bounds();
        copy->xfrm = t;
        copy->parent = shape.parent;
        copy->set_bounds({r.x + dx, r.y + dy, r.cx, r.cy});
    }
    // One place after the original, so the copy lies directly above it.
    int index = sheet->index_in_parent(shape) + 1;
    Shape& s = sheet->insert_shape(std::move(copy), shape.parent, index);
    Shape* ptr = &s;
    touched(p, sheet, "duplicate", [&p, sheet, ptr] { p.removed_shapes.push_back(sheet->detach_shape(*ptr)); });
    return s;
}

// Index 0 is the back and n - 1 the front. For index 1 of 4 siblings the commands give 3 (front),
// 0 (back), 2 (forward) and 0 (backward).
void z_order(Presentation& p, Shape& shape, ZOrderCmd cmd) {
    SlideBase* sheet = shape.owner;
    if (!sheet) throw std::logic_error("shape has no sheet");
    int i = sheet->index_in_parent(shape);
    int n = static_cast<int>(sheet->siblings_of(shape).size());
    int to = i;
    switch (cmd) {
        case ZOrderCmd::BringToFront:
            to = n - 1;
            break;
        case ZOrderCmd::SendToBack:
            to = 0;
            break;
        case ZOrderCmd::BringForward:
            to = std::min(n - 1, i + 1);
            break;
        case ZOrderCmd::SendBackward:
            to = std::max(0, i - 1);
            break;
        default:
            return;  // in front of / behind text: no meaning on a slide
    }
    // A shape already at its target leaves no undo entry and does not mark the document as
    // changed.
    if (to == i) return;
    sheet->move_shape(shape, to);
    Shape* ptr = &shape;
    touched(p, sheet, "zorder", [sheet, ptr, i] { sheet->move_shape(*ptr, i); });
}

// Runs any change on a shape with undo by snapshot: the shape is cloned first, and the clone is
// kept in the undo entry. The change should concern the shape itself, because undo does not bring
// back its children or its place in the tree.
void modify_shape(Presentation& p, Shape& shape, const std::function<void(Shape&)>& change, const std::string& label) {
    auto before = shape.clone();
    change(shape);
    Shape* ptr = &shape;
    // std::function needs a copyable closure, which a captured unique_ptr would prevent, so the
    // snapshot is shared.
    std::shared_ptr<Shape> saved(before.release());
    touched(p, shape.owner, label, [ptr, saved] {
        // Restore the shape's own state; its children and tree links stay.
        auto children = std::move(ptr->children);
        Shape* parent = ptr->parent;
        SlideBase* owner = ptr->owner;
        // Works on a second clone, so the snapshot stays intact. The assignment writes into the
        // existing object, which keeps pointers to the shape valid.
        auto restored = saved->clone();
        restored->children.clear();
        *ptr = std::move(*restored);
        // The assignment has overwritten the children and links with those of the clone, so the
        // ones saved above go back in.
        ptr->children = std::move(children);
        ptr->parent = parent;
        ptr->owner = owner;
    });
}

void set_bounds(Presentation& p, Shape& shape, const Rect& r) {
    modify_shape(
        p, shape, [&](Shape& s) { s.set_bounds(r); }, "bounds");
}

// Undo restores a copy of the whole tag set, which covers both a new name and a replaced value. A
// null sheet means the tags belong to the presentation, which is then flagged instead.
void set_tag(Presentation& p, Tags& tags, SlideBase* sheet, std::u16string_view name, std::u16string_view value) {
    Tags before = tags;
    tags.add(name, value);
    Tags* t = &tags;
    if (!sheet) p.presentation_changed = true;
    touched(p, sheet, "tag", [t, before] { *t = before; });
}

void delete_tag(Presentation& p, Tags& tags, SlideBase* sheet, std::u16string_view name) {
    Tags before = tags;
    // An unknown name changes nothing and leaves no undo entry.
    if (!tags.remove(name)) return;
    Tags* t = &tags;
    if (!sheet) p.presentation_changed = true;
    touched(p, sheet, "tag", [t, before] { *t = before; });
}

// Moves two or more shapes with the same sheet and parent into a new group. The checks come before
// the first change, so a throw from them leaves the document untouched.
Shape& group_shapes(Presentation& p, const std::vector<Shape*>& shapes) {
    if (shapes.size() < 2) throw std::invalid_argument("grouping needs two shapes or more");
    SlideBase* sheet = shapes.front()->owner;
    Shape* parent = shapes.front()->parent;
    for (Shape* s : shapes)
        if (s->owner != sheet || s->parent != parent) throw std::invalid_argument("shapes of different containers");
    // Sorted by stacking position, so the children keep their relative order whatever order the
    // caller passed.
    std::vector<Shape*> ordered = shapes;
    std::sort(ordered.begin(), ordered.end(),
              [&](Shape* a, Shape* b) { return sheet->index_in_parent(*a) < sheet->index_in_parent(*b); });
    int top = sheet->index_in_parent(*ordered.back());
    // The extreme start values let the first shape set all four edges. Boxes at (10, 10) sized 20
    // by 20 and at (50, 20) sized 10 by 30 give a group at (10, 10) sized 50 by 40.
    Emu x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (Shape* s : ordered) {
        Rect r = s->bounds();
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.x + r.cx), y1 = std::max(y1, r.y + r.cy);
    }
    auto g = std::make_unique<Shape>();
    g->kind = ShapeKind::Group;
    g->id = sheet->next_shape_id();
    std::string n = std::to_string(g->id);
    g->name = u"Group " + std::u16string(n.begin(), n.end());
    Transform t;
    t.bounds = {x0, y0, x1 - x0, y1 - y0};
    // The child space equals the group's own bounds, so the mapping changes nothing and children
    // keep their coordinates.
    t.child_offset = {x0, y0};
    t.child_extent = {x1 - x0, y1 - y0};
    g->xfrm = t;
    // Taking out the members below the topmost one shifts its position down. Members at 1, 3 and 4
    // give top 4 minus 2, so the group goes in at 2, above the siblings that were at 0 and 2.
    int removed_before = 0;
    for (Shape* s : ordered)
        if (sheet->index_in_parent(*s) < top) ++removed_before;
    std::vector<std::unique_ptr<Shape>> moved;
    for (Shape* s : ordered) {
        // The bounds are read while the shape is still attached to its parent.
        Rect r = s->bounds();
        auto owned = sheet->detach_shape(*s);
        owned->parent = nullptr;
        if (!owned->xfrm) owned->xfrm = owned->effective_xfrm().value_or(Transform{});
        owned->xfrm->bounds = r;
        moved.push_back(std::move(owned));
    }
    for (auto& m : moved) g->children.push_back(std::move(m));
    Shape& group = sheet->insert_shape(std::move(g), parent, top - removed_before + 1 - 1);
    Shape* gp = &group;
    touched(p, sheet, "group", [&p, sheet, gp] {
        int at = sheet->index_in_parent(*gp);
        auto owned = sheet->detach_shape(*gp);
        GroupMap m = GroupMap::of_group(*owned->xfrm);
        for (auto& c : owned->children) {
            if (c->xfrm) c->xfrm->bounds = m.apply(c->xfrm->bounds);
            sheet->insert_shape(std::move(c), gp->parent, at++);
        }
        // The pointers were moved out and are null now, so the list is emptied before the group is
        // put aside.
        owned->children.clear();
        p.removed_shapes.push_back(std::move(owned));
    });
    return group;
}

// Replaces a group by its children, starting at the group's position: a group at 2 with three
// children leaves them at 2, 3 and 4. The children's bounds are mapped out of the group's child
// space, and they are returned in stacking order.
std::vector<Shape*> ungroup(Presentation& p, Shape& group) {
    if (!group.is_group()) throw std::invalid_argument("not a group");
    SlideBase* sheet = group.owner;
    Shape* parent = group.parent;
    int at = sheet->index_in_parent(group);
    auto owned = sheet->detach_shape(group);
    GroupMap m = group.xfrm ? GroupMap::of_group(*group.xfrm) : GroupMap{};
    std::vector<Shape*> out;
    int i = at;
    for (auto& c : owned->children) {
        if (c->xfrm) c->xfrm->bounds = m.apply(c->xfrm->bounds);
        out.push_back(&sheet->insert_shape(std::move(c), parent, i++));
    }
    owned->children.clear();
    // The group object lives on in removed_shapes, so undo can refill it and put it back.
    Shape* gp = owned.get();
    p.removed_shapes.push_back(std::move(owned));
    std::vector<Shape*> kids = out;
    touched(p, sheet, "ungroup", [&p, sheet, gp, kids, parent, at] {
        GroupMap inv = gp->xfrm ? GroupMap::of_group(*gp->xfrm) : GroupMap{};
        for (Shape* k : kids) {
            auto c = sheet->detach_shape(*k);
            if (c->xfrm) {
                // Reverses the mapping made when ungrouping. With offset 100 and scale 2, an x of
                // 300 goes back to (300 - 100) / 2 = 100. The casts drop fractions.
                Rect& b = c->xfrm->bounds;
                b = {static_cast<Emu>((b.x - inv.offset_x) / inv.scale_x),
                     static_cast<Emu>((b.y - inv.offset_y) / inv.scale_y), static_cast<Emu>(b.cx / inv.scale_x),
                     static_cast<Emu>(b.cy / inv.scale_y)};
            }
            gp->children.push_back(std::move(c));
        }
        for (auto it = p.removed_shapes.begin(); it != p.removed_shapes.end(); ++it)
            if (it->get() == gp) {
                auto back = std::move(*it);
                p.removed_shapes.erase(it);
                sheet->insert_shape(std::move(back), parent, at);
                return;
            }
    });
    return out;
}

namespace {

// Takes the shape back from the presentation's removed shapes.
std::unique_ptr<Shape> take_removed(Presentation& p, Shape* shape) {
    for (auto it = p.removed_shapes.begin(); it != p.removed_shapes.end(); ++it)
        if (it->get() == shape) {
            // The pointer is moved out before erase, which would otherwise destroy the shape.
            auto back = std::move(*it);
            p.removed_shapes.erase(it);
            return back;
        }
    throw std::logic_error("the shape was not removed");
}

// Puts the table back in place of its cell shapes (which go aside),
// writing each cell shape's name and alternative text into its cell.
void put_table_back(Presentation& p, Shape* table, const std::vector<Shape*>& cells, int at) {
    SlideBase* sheet = table->owner;
    Shape* parent = cells.front()->parent;
    // The cells leave the sheet before the table returns, so at counts only the other siblings.
    // cells must not be empty, as its first entry supplies the parent.
    for (Shape* c : cells) {
        if (TableCell* cell = table->table.cell(c->cell_of.row, c->cell_of.col)) {
            cell->name = c->name;
            cell->description = c->description;
        }
        p.removed_shapes.push_back(sheet->detach_shape(*c));
    }
    sheet->insert_shape(take_removed(p, table), parent, at);
}

}  // namespace

// Swaps a table for one rectangle per visible cell, row by row, with bounds from cell_rect. The
// table itself goes to removed_shapes, and the cell shapes keep pointing to it, which is what
// regroup_table relies on.
std::vector<Shape*> ungroup_table(Presentation& p, Shape& table, const std::function<Rect(int, int)>& cell_rect) {
    if (!table.has_table()) throw std::invalid_argument("not a table");
    SlideBase* sheet = table.owner;
    Shape* parent = table.parent;
    // The cells are inserted below the table and push it up: with the table at 2, four cells take
    // 2 to 5 and the table leaves from 6.
    const int at = sheet->index_in_parent(table);
    std::vector<Shape*> cells;
    int i = at;
    for (int r = 0; r < table.table.row_count(); ++r)
        for (int c = 0; c < table.table.column_count(); ++c) {
            const TableCell* cell = table.table.cell(r, c);
            // Cells swallowed by a merge get no shape. regroup_table must count by the same test,
            // or a complete set would not match.
            if (!cell || cell->merged_away()) continue;
            auto shape = std::make_unique<Shape>();
            shape->kind = ShapeKind::Shape;
            shape->preset_geometry = "rect";
            shape->id = sheet->next_shape_id();
            shape->name = cell->name;
            shape->description = cell->description;
            shape->hidden = table.hidden;
            shape->cell_of = {&table, r, c};
            Transform t;
            t.bounds = cell_rect(r, c);
            shape->xfrm = t;
            cells.push_back(&sheet->insert_shape(std::move(shape), parent, i++));
        }
    // Reached with an empty list only if nothing was inserted, so throwing here leaves the sheet
    // as it was.
    if (cells.empty()) throw std::invalid_argument("a table without cells");
    p.removed_shapes.push_back(sheet->detach_shape(table));
    Shape* tp = &table;
    touched(p, sheet, "ungroup", [&p, tp, cells, at] { put_table_back(p, tp, cells, at); });
    return cells;
}

// Returns null and changes nothing unless the shapes are exactly the full set of cells of one
// table, on one sheet and under one parent.
Shape* regroup_table(Presentation& p, const std::vector<Shape*>& cells) {
    if (cells.empty()) return nullptr;
    Shape* table = cells.front()->cell_of.table;
    if (!table) return nullptr;
    SlideBase* sheet = cells.front()->owner;
    // Holds the row and column pairs met so far, so a cell listed twice is refused and cannot
    // stand in for a missing one.
    std::set<std::pair<int, int>> seen;
    for (Shape* c : cells)
        if (c->cell_of.table != table || c->owner != sheet || c->parent != cells.front()->parent ||
            !seen.insert({c->cell_of.row, c->cell_of.col}).second)
            return nullptr;
    size_t expected = 0;
    for (int r = 0; r < table->table.row_count(); ++r)
        for (int c = 0; c < table->table.column_count(); ++c)
            if (const TableCell* cell = table->table.cell(r, c); cell && !cell->merged_away()) ++expected;
    if (seen.size() != expected) return nullptr;
    int top = -1;
    for (Shape* c : cells) top = std::max(top, sheet->index_in_parent(*c));
    // Counts the other siblings below the topmost cell. Cells at 2 to 5 give 5 + 1 - 4 = 2, and
    // cells at 1 and 3 also give 3 + 1 - 2 = 2.
    const int at = top + 1 - static_cast<int>(cells.size());
    // The texts are saved first, because put_table_back overwrites them with those of the cell
    // shapes.
    std::vector<std::pair<std::u16string, std::u16string>> before;
    for (Shape* c : cells)
        if (const TableCell* cell = table->table.cell(c->cell_of.row, c->cell_of.col))
            before.emplace_back(cell->name, cell->description);
    put_table_back(p, table, cells, at);
    touched(p, sheet, "group", [&p, sheet, table, cells, before, at] {
        for (size_t i = 0; i < cells.size() && i < before.size(); ++i)
            if (TableCell* cell = table->table.cell(cells[i]->cell_of.row, cells[i]->cell_of.col))
                std::tie(cell->name, cell->description) = before[i];
        Shape* parent = table->parent;
        p.removed_shapes.push_back(sheet->detach_shape(*table));
        int i = at;
        // The cells return as a consecutive run from at, in the order the caller listed them.
        for (Shape* c : cells) sheet->insert_shape(take_removed(p, c), parent, i++);
    });
    return table;
}

// Inserts a slide at a position counted from 1 and fills it with empty counterparts of the
// layout's placeholders. layout may be null, which gives a slide without shapes.
Slide& add_slide(Presentation& p, int index, SlideLayout* layout) {
    auto s = std::make_unique<Slide>();
    s->presentation = &p;
    s->layout = layout;
    s->id = p.next_slide_id();
    s->changed = true;
    if (layout) {
        for (const auto& ls : layout->shapes) {
            if (!ls->placeholder) continue;
            const std::string& t = ls->placeholder->type;
            // Placeholders of these four types are not carried over to the new slide.
            if (t == "dt" || t == "ftr" || t == "sldNum" || t == "hdr") continue;
            auto ph = std::make_unique<Shape>();
            ph->kind = ShapeKind::Shape;
            ph->placeholder = ls->placeholder;
            ph->name = ls->name;
            // A plain pointer into the layout, so the layout's shape has to outlive the slide.
            ph->inherits_from = ls.get();
            if (ls->text) {
                ph->text = TextBody{};
                // The body starts with one empty paragraph. The layout's own text is not copied.
                ph->text->paragraphs.emplace_back();
            }
            ph->id = s->next_shape_id();
            s->insert_shape(std::move(ph), nullptr, -1);
        }
    }
    // Out-of-range positions are pulled in: with three slides, 0 becomes 1 and 9 becomes 4, the
    // end.
    index = std::clamp(index, 1, static_cast<int>(p.slides.size()) + 1);
    Slide& ref = *s;
    p.slides.insert(p.slides.begin() + (index - 1), std::move(s));
    p.presentation_changed = true;
    Slide* ptr = &ref;
    touched(p, &ref, "add slide", [&p, ptr] {
        int i = p.slide_index(*ptr);
        // slide_index counts from 1 and gives 0 for a slide that is not in the list.
        if (!i) return;
        p.removed_slides.push_back(std::move(p.slides[i - 1]));
        p.slides.erase(p.slides.begin() + (i - 1));
    });
    return ref;
}

// Moves the slide to removed_slides, so references to it stay valid and undo can return it to its
// old position. An unknown slide throws before anything changes.
void delete_slide(Presentation& p, Slide& slide) {
    int i = p.slide_index(slide);
    if (!i) throw std::logic_error("slide is not in the presentation");
    p.removed_slides.push_back(std::move(p.slides[i - 1]));
    p.slides.erase(p.slides.begin() + (i - 1));
    p.presentation_changed = true;
    Slide* ptr = &slide;
    // No sheet is passed, since it is the slide list that changed and not the content of a slide.
    touched(p, nullptr, "delete slide", [&p, ptr, i] {
        for (auto it = p.removed_slides.begin(); it != p.removed_slides.end(); ++it)
            if (it->get() == ptr) {
                auto back = std::move(*it);
                p.removed_slides.erase(it);
                p.slides.insert(p.slides.begin() + (i - 1), std::move(back));
                return;
            }
    });
}

void set_slide_hidden(Presentation& p, Slide& slide, bool hidden) {
    bool before = slide.hidden;
    if (before == hidden) return;
    slide.hidden = hidden;
    Slide* ptr = &slide;
    touched(p, &slide, "hide", [ptr, before] { ptr->hidden = before; });
}

// Reverses the newest edit and returns false when there is none. Nothing is logged for the
// reversal, so it cannot be redone.
bool undo(Presentation& p) {
    if (p.undo_log.empty()) return false;
    auto entry = std::move(p.undo_log.back());
    p.undo_log.pop_back();
    entry.undo();
    p.saved = false;
    // The generation rises on undo too, so it never returns to an earlier value even when the
    // content does.
    ++p.generation;
    return true;
}

}  // namespace powerpoint::model
