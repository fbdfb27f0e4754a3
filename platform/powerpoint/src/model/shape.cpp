/*
 * Works out where a shape sits on its slide, what type it reports, and how a whole subtree of
 * shapes is copied. A shape's transform is held in its parent's coordinates, and may be missing
 * and taken from the shape it inherits from. Reading bounds therefore finds the transform and maps
 * it outward through the enclosing groups, and writing them goes the opposite way.
 */
#include "powerpoint/model/shape.h"

#include "powerpoint/model/slide_base.h"

namespace powerpoint::model {

std::optional<Transform> Shape::effective_xfrm() const {
    if (xfrm) return xfrm;
    // A placeholder without its own xfrm sits where the layout's (or master's) does.
    for (const Shape* s = inherits_from; s; s = s->inherits_from)
        if (s->xfrm) return s->xfrm;
    return std::nullopt;
}

GroupMap Shape::to_slide() const {
    GroupMap m;
    // Goes from the nearest group outward, adding each group's map after those inside it; the
    // order matters because each map's output is the next one's input. A group without its own
    // transform is passed over.
    for (const Shape* g = parent; g; g = g->parent)
        if (g->xfrm) m = m.then(GroupMap::of_group(*g->xfrm));
    return m;
}

Rect Shape::bounds() const {
    auto t = effective_xfrm();
    // An empty Rect means that neither the shape nor its inheritance chain has a transform.
    if (!t) return {};
    return to_slide().apply(t->bounds);
}

void Shape::set_bounds(const Rect& r) {
    // Starts from the inherited transform so that its other settings are kept. Storing the result
    // gives the shape its own transform, so later moves of the layout's shape no longer affect it.
    Transform t = effective_xfrm().value_or(Transform{});
    GroupMap m = to_slide();
    // Undoes the group map, so the scales must not be zero: with offset 100 and scale 2, a slide x
    // of 500 becomes 200 and a width of 400 becomes 200.
    Rect local{static_cast<Emu>((r.x - m.offset_x) / m.scale_x), static_cast<Emu>((r.y - m.offset_y) / m.scale_y),
               static_cast<Emu>(r.cx / m.scale_x), static_cast<Emu>(r.cy / m.scale_y)};
    if (is_group() && xfrm) {
        // A group keeps its children's frame; moving or sizing it maps them anew.
        t.child_offset = xfrm->child_offset;
        t.child_extent = xfrm->child_extent;
    }
    t.bounds = local;
    xfrm = t;
}

// Decided by kind alone; a shape that has no text yet still answers true.
bool Shape::has_text_frame() const {
    if (kind == ShapeKind::Shape) return true;
    return false;
}

MsoShapeType Shape::mso_type() const {
    // Comes before the kind, so a picture or table filling a placeholder reports Placeholder.
    if (placeholder) return MsoShapeType::Placeholder;
    switch (kind) {
        case ShapeKind::Group:
            return MsoShapeType::Group;
        case ShapeKind::Connector:
            return MsoShapeType::Line;
        case ShapeKind::ContentPart:
            return MsoShapeType::Ink;
        case ShapeKind::Picture:
            // Media is tested ahead of the linked flag, so a linked picture that carries media
            // reports Media.
            if (is_media || media.kind != Media::Kind::None) return MsoShapeType::Media;
            return picture.linked ? MsoShapeType::LinkedPicture : MsoShapeType::Picture;
        case ShapeKind::GraphicFrame:
            switch (graphic) {
                case GraphicKind::Table:
                    return MsoShapeType::Table;
                case GraphicKind::Chart:
                    return MsoShapeType::Chart;
                case GraphicKind::Diagram:
                    return MsoShapeType::SmartArt;
                case GraphicKind::Ole:
                    if (ole.is_control) return MsoShapeType::OleControlObject;
                    return ole.linked ? MsoShapeType::LinkedOleObject : MsoShapeType::EmbeddedOleObject;
                default:
                    return MsoShapeType::Graphic;
            }
        case ShapeKind::Shape:
            // Order decides here: a text box with custom geometry is still a TextBox, and the
            // preset name counts only without custom geometry.
            if (is_text_box) return MsoShapeType::TextBox;
            if (custom_geometry) return MsoShapeType::Freeform;
            if (preset_geometry == "line" || preset_geometry == "straightConnector1") return MsoShapeType::Line;
            return MsoShapeType::AutoShape;
    }
    return MsoShapeType::AutoShape;
}

// Fields are copied one by one, so a field added to Shape must be added here or copies will lose
// it. The id is kept, so original and copy share it until the caller changes one. The parent of
// the top copy is not set; the caller links it where it is inserted.
std::unique_ptr<Shape> Shape::clone() const {
    auto c = std::make_unique<Shape>();
    // Copy everything but the owning children vector and the tree links.
    c->kind = kind;
    c->graphic = graphic;
    c->id = id;
    c->name = name;
    c->description = description;
    c->title = title;
    c->hidden = hidden;
    c->click = click;
    c->hover = hover;
    c->is_text_box = is_text_box;
    c->placeholder = placeholder;
    c->is_media = is_media;
    c->xfrm = xfrm;
    c->preset_geometry = preset_geometry;
    c->custom_geometry = custom_geometry;
    c->fill = fill;
    c->fill_written = fill_written;
    c->line = line;
    c->effects = effects;
    c->effects_written = effects_written;
    c->style = style;
    c->text = text;
    c->picture = picture;
    c->ole = ole;
    c->table = table;
    c->media = media;
    c->payload = payload;
    c->fallback = fallback;
    c->has_math = has_math;
    c->start_shape = start_shape;
    c->end_shape = end_shape;
    c->tags = tags;
    // The copy keeps its tags but not the name of the part that held them, so it does not claim
    // the original's part.
    c->tags.part_name.clear();
    c->inherits_from = inherits_from;
    c->origin_part = origin_part;
    c->origin_id = origin_id;
    for (const auto& ch : children) {
        auto cc = ch->clone();
        // Children must point to the new group, since mapping to the slide walks these links.
        cc->parent = c.get();
        c->children.push_back(std::move(cc));
    }
    return c;
}

}  // namespace powerpoint::model
