/*
 * Looks up a frame's chart or diagram by part name, reads it on the first request and answers
 * later ones from the maps, where a failed read is remembered too. The pointers returned belong to
 * the source and stay valid while it lives, since map entries do not move and none is erased here.
 */
#include "graphic_content.h"

#include "powerpoint/model/diagram.h"

namespace powerpoint::paint {

using namespace powerpoint::model;

const Chart* GraphicContentSource::chart(const Presentation& deck, const Shape& frame) {
    const std::string& part = frame.payload.target;
    if (part.empty()) return nullptr;
    auto it = charts_.find(part);
    if (it == charts_.end()) it = charts_.emplace(part, read_chart(deck.package, part)).first;
    return it->second ? &*it->second : nullptr;
}

const Shape* GraphicContentSource::diagram(const Presentation& deck, const Shape& frame) {
    if (frame.payload.target.empty()) return nullptr;
    // The drawing is looked up from both names, so both make up the key.
    const std::string key = frame.origin_part + "|" + frame.payload.target;
    auto it = diagrams_.find(key);
    if (it == diagrams_.end()) {
        std::unique_ptr<Shape> group;
        const std::string drawing = diagram_drawing_part(deck.package, frame.origin_part, frame.payload.target);
        auto shapes = drawing.empty() ? std::vector<std::unique_ptr<Shape>>{}
                                      : read_diagram_drawing(deck.package, drawing);
        if (!shapes.empty()) {
            group = std::make_unique<Shape>();
            group->kind = ShapeKind::Group;
            for (auto& s : shapes) {
                s->parent = group.get();
                group->children.push_back(std::move(s));
            }
        }
        it = diagrams_.emplace(key, std::move(group)).first;
    }
    Shape* group = it->second.get();
    if (!group) return nullptr;
    // The drawing's space is the frame's own: its origin at the frame's corner, unscaled.
    const Rect b = frame.bounds();
    // Done on every call, cached group or not, since the frame may have moved or been resized in
    // between.
    Transform t;
    t.bounds = b;
    t.child_extent = {b.cx, b.cy};
    group->xfrm = t;
    group->owner = frame.owner;
    for (auto& s : group->children) s->owner = frame.owner;
    return group;
}

}  // namespace powerpoint::paint
