// What slides, layouts, masters and notes pages share (p:cSld): the part it
// was read from and its relationships, the shape tree, the background, the
// colour map override, tags, and the shape-tree operations the object model's
// edits use (ids, z-order, lookup).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "powerpoint/model/fill.h"
#include "powerpoint/model/package.h"
#include "powerpoint/model/shape.h"
#include "powerpoint/model/tags.h"
#include "powerpoint/model/theme.h"

namespace powerpoint::model {

class Presentation;

enum class SheetKind { Slide, Layout, Master, Notes, NotesMaster, HandoutMaster };

// p:hf: which header/footer placeholders a master shows (all shown when absent).
struct HeaderFooterFlags {
    bool written = false;
    bool slide_number = true;
    bool header = true;
    bool footer = true;
    bool date_time = true;
};

struct Background {
    bool present = false;
    Fill fill;            // p:bgPr fill, or the theme fill a p:bgRef names, resolved
    int theme_index = 0;  // p:bgRef idx, 0 when p:bgPr
    Color ref_color;
};

class SlideBase {
public:
    explicit SlideBase(SheetKind k) : kind(k) {}
    virtual ~SlideBase() = default;
    SlideBase(const SlideBase&) = delete;
    SlideBase& operator=(const SlideBase&) = delete;

    SheetKind kind;
    Presentation* presentation = nullptr;
    std::string part_name;  // "/ppt/slides/slide1.xml"; empty for a new slide not yet saved
    Relationships rels;
    std::u16string name;  // p:cSld name
    Background background;
    std::optional<ColorMap> color_map_override;  // p:clrMapOvr with an a:overrideClrMapping
    bool show_master_shapes = true;              // showMasterSp
    Tags tags;
    std::vector<std::unique_ptr<Shape>> shapes;  // top level, back to front
    bool changed = false;                        // regenerate this part on save

    // The theme and colour map in force (the master's, with this sheet's override).
    virtual const Theme* theme() const = 0;
    virtual ColorMap color_map() const = 0;

    // Depth-first, back to front, groups before their children.
    void for_each_shape(const std::function<void(Shape&)>& fn);
    void for_each_shape(const std::function<void(const Shape&)>& fn) const;
    Shape* find_shape(std::uint32_t id);
    const Shape* find_shape(std::uint32_t id) const;
    // A placeholder matched as PowerPoint matches slide to layout to master:
    // by idx when both carry one (and types agree or the target is obj), else by type.
    const Shape* find_placeholder(const Placeholder& ph) const;
    const Shape* find_placeholder_of_type(const std::string& type) const;
    // One above the largest id in use.
    std::uint32_t next_shape_id() const;

    // The list a shape lives in (its group's children or the top level) and its index there.
    std::vector<std::unique_ptr<Shape>>& siblings_of(const Shape& s);
    int index_in_parent(const Shape& s) const;
    // 1-based position among all shapes of this sheet, in tree order (ZOrderPosition).
    int z_order_position(const Shape& s) const;

    // Raw tree operations; edits.h wraps them with Undo and Saved tracking.
    Shape& insert_shape(std::unique_ptr<Shape> shape, Shape* group, int index);
    std::unique_ptr<Shape> detach_shape(Shape& s);
    void move_shape(Shape& s, int new_index);
};

}  // namespace powerpoint::model
