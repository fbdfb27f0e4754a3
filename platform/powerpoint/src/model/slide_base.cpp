/*
 * Keeps a sheet's shapes as a tree of owned nodes and provides lookup, placeholder matching and
 * reordering over it. Top-level shapes sit in shapes, grouped ones in their group's children, and
 * a null parent marks the top level. Searches and counts over the whole tree go through walk,
 * while edits work on one sibling list. insert_shape sets the parent and owner links that
 * siblings_of and index_in_parent later rely on.
 */
#include "powerpoint/model/slide_base.h"

#include <algorithm>
#include <stdexcept>

namespace powerpoint::model {

namespace {

// Visits depth first with a group ahead of its children: for a list of A (a group of B and C) and
// D the order is A, B, C, D. S is deduced as a const or a mutable list, so both overloads of
// for_each_shape share it.
template <typename S, typename F>
void walk(S& shapes, const F& fn) {
    for (auto& s : shapes) {
        fn(*s);
        if (!s->children.empty()) walk(s->children, fn);
    }
}

}  // namespace

void SlideBase::for_each_shape(const std::function<void(Shape&)>& fn) { walk(shapes, fn); }

void SlideBase::for_each_shape(const std::function<void(const Shape&)>& fn) const { walk(shapes, fn); }

Shape* SlideBase::find_shape(std::uint32_t id) {
    Shape* found = nullptr;
    for_each_shape([&](Shape& s) {
        // The walk cannot be stopped early, so the test on found keeps the first match when ids
        // repeat.
        if (!found && s.id == id) found = &s;
    });
    return found;
}

const Shape* SlideBase::find_shape(std::uint32_t id) const { return const_cast<SlideBase*>(this)->find_shape(id); }

const Shape* SlideBase::find_placeholder(const Placeholder& ph) const {
    // Only top-level shapes take part in placeholder inheritance.
    const Shape* by_type = nullptr;
    for (const auto& s : shapes) {
        if (!s->placeholder) continue;
        const Placeholder& cand = *s->placeholder;
        // An idx counts only when both sides wrote one, so a defaulted idx never matches by
        // accident.
        if (ph.idx_written && cand.idx_written && cand.idx == ph.idx) {
            // A matching idx wins unless it is a different kind of title/footer placeholder.
            if (ph.type == cand.type || cand.type == "obj" || ph.type == "obj" ||
                cand.text_style_category() == ph.text_style_category())
                return s.get();
        }
        // The first match by type is only remembered, because a later shape may still match by idx
        // and outrank it.
        if (!by_type && cand.type == ph.type) by_type = s.get();
    }
    if (by_type) return by_type;
    // A subtitle or centred title falls back to the body/title of the sheet above.
    if (ph.type == "ctrTitle") return find_placeholder_of_type("title");
    if (ph.type == "subTitle" || ph.type == "obj") return find_placeholder_of_type("body");
    return nullptr;
}

const Shape* SlideBase::find_placeholder_of_type(const std::string& type) const {
    for (const auto& s : shapes)
        if (s->placeholder && s->placeholder->type == type) return s.get();
    return nullptr;
}

std::uint32_t SlideBase::next_shape_id() const {
    // Starting at 1 makes the first id on an empty sheet 2; with ids 3 and 7 present the result is
    // 8.
    std::uint32_t mx = 1;
    for_each_shape([&](const Shape& s) { mx = std::max(mx, s.id); });
    return mx + 1;
}

std::vector<std::unique_ptr<Shape>>& SlideBase::siblings_of(const Shape& s) {
    return s.parent ? s.parent->children : shapes;
}

int SlideBase::index_in_parent(const Shape& s) const {
    const auto& list = s.parent ? s.parent->children : shapes;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &s) return static_cast<int>(i);
    return -1;
}

int SlideBase::z_order_position(const Shape& s) const {
    // Positions count from 1 and include groups and their children; 0 means the shape is not on
    // this sheet.
    int pos = 0, found = 0;
    for_each_shape([&](const Shape& c) {
        ++pos;
        if (&c == &s) found = pos;
    });
    return found;
}

Shape& SlideBase::insert_shape(std::unique_ptr<Shape> shape, Shape* group, int index) {
    auto& list = group ? group->children : shapes;
    // A negative or too large index appends at the end.
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    shape->parent = group;
    Shape& ref = *shape;
    // The whole subtree is relinked, so a group that comes from another sheet leaves no child
    // pointing at its former owner or parent.
    std::function<void(Shape&)> own = [&](Shape& s) {
        s.owner = this;
        for (auto& c : s.children) {
            c->parent = &s;
            own(*c);
        }
    };
    own(ref);
    list.insert(list.begin() + index, std::move(shape));
    return ref;
}

std::unique_ptr<Shape> SlideBase::detach_shape(Shape& s) {
    auto& list = siblings_of(s);
    int i = index_in_parent(s);
    if (i < 0) throw std::logic_error("shape is not on this sheet");
    // The returned shape still carries its old parent and owner until insert_shape sets them
    // again.
    std::unique_ptr<Shape> out = std::move(list[i]);
    list.erase(list.begin() + i);
    return out;
}

void SlideBase::move_shape(Shape& s, int new_index) {
    auto& list = siblings_of(s);
    int i = index_in_parent(s);
    if (i < 0) return;
    // The index is the final position, counted after the removal: moving A to 2 in A, B, C first
    // leaves B, C and then gives B, C, A.
    new_index = std::clamp(new_index, 0, static_cast<int>(list.size()) - 1);
    if (i == new_index) return;
    std::unique_ptr<Shape> p = std::move(list[i]);
    list.erase(list.begin() + i);
    list.insert(list.begin() + new_index, std::move(p));
}

}  // namespace powerpoint::model
