// One shape of a shape tree: p:sp, p:pic, p:graphicFrame (table, OLE object,
// chart, diagram), p:grpSp (with its children), p:cxnSp and p:contentPart;
// its non-visual properties (id, name, description, hidden, placeholder,
// actions), geometry, fill/line/effects, text, tags, and the payload of its
// kind. A placeholder shape points at the shape it inherits from (slide ->
// layout -> master), which the loader links.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "powerpoint/model/action.h"
#include "powerpoint/model/fill.h"
#include "powerpoint/model/geometry.h"
#include "powerpoint/model/media.h"
#include "powerpoint/model/placeholder.h"
#include "powerpoint/model/table.h"
#include "powerpoint/model/tags.h"
#include "powerpoint/model/text.h"

namespace powerpoint::model {

class SlideBase;

enum class ShapeKind { Shape, Picture, GraphicFrame, Group, Connector, ContentPart };
enum class GraphicKind { None, Table, Ole, Chart, Diagram, Other };

// Office's MsoShapeType numbering.
enum class MsoShapeType : int {
    AutoShape = 1,
    Callout = 2,
    Chart = 3,
    Comment = 4,
    Freeform = 5,
    Group = 6,
    EmbeddedOleObject = 7,
    FormControl = 8,
    Line = 9,
    LinkedOleObject = 10,
    LinkedPicture = 11,
    OleControlObject = 12,
    Picture = 13,
    Placeholder = 14,
    TextEffect = 15,
    Media = 16,
    TextBox = 17,
    Table = 19,
    Canvas = 20,
    Diagram = 21,
    Ink = 22,
    SmartArt = 24,
    ContentApp = 27,
    Graphic = 28,
    LinkedGraphic = 29,
    Model3D = 30,
};

class Shape {
public:
    ShapeKind kind = ShapeKind::Shape;
    GraphicKind graphic = GraphicKind::None;

    // p:cNvPr
    std::uint32_t id = 0;
    std::u16string name;
    std::u16string description;  // descr: the AlternativeText
    std::u16string title;
    bool hidden = false;
    Action click;              // a:hlinkClick of p:cNvPr
    Action hover;              // a:hlinkHover
    bool is_text_box = false;  // p:cNvSpPr txBox="1"
    std::optional<Placeholder> placeholder;
    bool is_media = false;           // a:videoFile/a:audioFile in p:nvPr
    bool lock_aspect_ratio = false;  // noChangeAspect of the a:spLocks (picLocks, graphicFrameLocks...)

    // Geometry. No xfrm: the placeholder's position comes from the shape it inherits from.
    std::optional<Transform> xfrm;
    std::string preset_geometry;   // a:prstGeom prst ("rect", "line"...); empty for custom geometry
    bool custom_geometry = false;  // a:custGeom

    Fill fill;
    bool fill_written = false;  // spPr had a fill element
    Line line;
    Effects effects;
    bool effects_written = false;
    ShapeStyle style;

    std::optional<TextBody> text;  // p:txBody

    Picture picture;  // p:pic, and the blip of a picture-filled shape
    OleObject ole;
    Table table;
    Media media;
    GraphicPayload payload;  // chart, diagram, other graphicFrame content
    // The picture of an mc:AlternateContent's mc:Fallback (its p:pic, or its
    // shape's picture fill), drawn where the chosen content cannot be: an
    // equation, a content part, a graphic frame of a kind not drawn.
    Picture fallback;
    bool has_math = false;  // the chosen content holds an equation (m:oMath)

    // Connector ends (p:cNvCxnSpPr)
    std::uint32_t start_shape = 0;
    std::uint32_t end_shape = 0;

    Tags tags;  // p:custDataLst tags parts, loaded

    // The element this shape was read from (part and p:cNvPr id), so saving
    // keeps what the model does not hold; a copy keeps its original's.
    std::string origin_part;
    std::uint32_t origin_id = 0;

    // A cell of a table ungrouped into its cell shapes (PowerPoint 2003 and
    // earlier): the table, kept by the presentation while it is ungrouped, and
    // the cell (the first of its merge). Its text, fill and borders stay the
    // table's; it prints as that cell of the table.
    struct CellOf {
        Shape* table = nullptr;
        int row = -1;
        int col = -1;
    } cell_of;

    // Children of a group, in z-order (back to front).
    std::vector<std::unique_ptr<Shape>> children;

    Shape* parent = nullptr;               // the group holding this shape, nullptr at top level
    SlideBase* owner = nullptr;            // the slide, layout, master or notes page
    const Shape* inherits_from = nullptr;  // the layout's (or master's) matching placeholder

    // Geometry in slide coordinates: the own or inherited xfrm, mapped through
    // the groups above. Zero rectangle when neither has one.
    Rect bounds() const;
    // The transform written or inherited (nullopt when there is none at all).
    std::optional<Transform> effective_xfrm() const;
    // Sets bounds in slide coordinates, writing the xfrm the shape then owns.
    void set_bounds(const Rect& slide_rect);

    MsoShapeType mso_type() const;
    bool is_group() const { return kind == ShapeKind::Group; }
    bool has_text_frame() const;
    bool has_table() const { return kind == ShapeKind::GraphicFrame && graphic == GraphicKind::Table; }

    // Depth-first copy: children, text, tags; the clone has no parent or owner.
    std::unique_ptr<Shape> clone() const;

    // The mapping from this shape's own coordinates to slide coordinates (the groups above).
    GroupMap to_slide() const;
};

}  // namespace powerpoint::model
