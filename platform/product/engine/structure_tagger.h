// Engine mode's structure tags: a paint listener that wraps what the painter
// draws in cairo structure tags, one element tree per page:
//
//   Slide                       (written as Part; retyped after the write)
//     Figure                    one per master or layout shape, one leaf each
//     Figure                    a picture, a line (the marker lines too), a shape without text
//     TextBox                   (written as Div) a shape with text
//       P | H1                  a paragraph; H1 in a title placeholder
//       L > LI > LBody          a bulleted paragraph; a deeper level opens an L inside the L
//     Table > TR > TD > P ...   a table, row by row, cell by cell
//     Link > (element)          a shape with a web link, when links are converted
//
// The bullet stays in its LBody: the add-in splits it into an Lbl itself.
// cairo 1.16 marks content only in elements without child elements, so
// whatever a parent draws before its children (a text shape's fill) is left
// unmarked, and a group writes no element of its own (the add-in builds it).
// The slide's background is drawn before the Slide element opens.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "powerpoint/paint/slide_painter.h"

namespace scbx_engine {

// The standard names cairo writes in place of the engine's own types.
inline constexpr char kSlideStandIn[] = "Part";
inline constexpr char kTextBoxStandIn[] = "Div";

class StructureTagger : public powerpoint::paint::PaintListener {
public:
    explicit StructureTagger(bool convert_links) : convert_links_(convert_links) {}

    void begin_slide(cairo_t*, const powerpoint::model::Slide& slide) override;
    void end_slide(cairo_t* cr, const powerpoint::model::Slide&) override;
    void begin_shape(cairo_t* cr, const powerpoint::model::Shape& shape) override;
    void end_shape(cairo_t* cr, const powerpoint::model::Shape& shape) override;
    void begin_text(cairo_t* cr, const powerpoint::model::Shape& shape,
                    const powerpoint::layout::TextLayout& layout) override;
    void begin_paragraph(cairo_t* cr, const powerpoint::model::Shape& shape, int paragraph) override;
    void end_paragraph(cairo_t* cr, const powerpoint::model::Shape& shape, int paragraph) override;
    void begin_cell(cairo_t* cr, const powerpoint::model::Shape& shape, int row, int column) override;
    void end_cell(cairo_t* cr, const powerpoint::model::Shape& shape, int row, int column) override;

private:
    struct ParagraphInfo {
        bool bullet = false;
        int level = 0;
    };
    void open(cairo_t* cr, const std::string& name, const std::string& attributes = {});
    void close_to(cairo_t* cr, size_t depth);
    void close_lists(cairo_t* cr);
    void ensure_slide(cairo_t* cr);

    bool convert_links_;
    const powerpoint::model::Slide* slide_ = nullptr;
    bool slide_open_ = false;
    std::vector<std::string> open_;      // the open tags, outermost first
    std::vector<size_t> shape_depths_;   // open_ depth at each begin_shape
    int leaf_depth_ = 0;                 // >0 inside a shape drawn as one leaf
    bool heading_ = false;
    std::vector<ParagraphInfo> paragraphs_;
    std::vector<int> list_levels_;       // the open L elements' levels
    size_t text_depth_ = 0;              // open_ depth where the current text began
    int row_ = -1;
};

}  // namespace scbx_engine
