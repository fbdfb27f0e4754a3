// Engine mode's structure tags: a paint listener that wraps what the painter
// draws in cairo structure tags, one element tree per page:
//
//   Slide                       (written as Part; retyped after the write)
//     Figure                    one per master or layout shape, one leaf each
//     Figure                    a picture, a line (the marker lines too), a shape without text;
//                               its outer shadow is drawn before it, a Layout artifact
//     TextBox                   (written as Div) a shape with text
//       P | H1                  a paragraph; H1 in a title placeholder
//       L > LI > LBody          a bulleted paragraph; a deeper level opens an L inside the L
//     Table > TR > TD > P ...   a table, row by row, cell by cell
//     Link > (element)          a shape with a link, when links are converted
//     P | H1 | LBody > Link     a linked text run, one Link per line piece of it
//
// Links: a web address (uri), or a jump to a slide among the converted pages
// (a named destination, see kPageDestination), the relative jumps going to
// the neighbouring, first or last converted page; a jump to a slide that is
// not converted gets no link.
//
// A text run's link is drawn by the paragraph's single content sequence, so
// its Link carries an annotation over the run's line pieces (rect) and no
// content of its own; cairo writes it right after the paragraph's element,
// and nest_text_links moves it inside once the document is open.
//
// The bullet stays in its LBody: the add-in splits it into an Lbl itself.
// cairo 1.16 marks content only in elements without child elements, so
// whatever a parent draws beside its children (a text shape's fill and
// outline, a cell's fill and borders) would be left unmarked. Inside every
// element that holds elements an Artifact leaf stays open wherever no child
// is (a Private element: cairo takes standard types only), and catches
// that drawing; once the document is open each of them
// becomes a Layout artifact and leaves the tree (ISO 32000 14.8.2.2). A group
// writes no element of its own (the add-in builds it). The slide's
// background is drawn before the Slide element opens.
#pragma once

#include <cairo.h>

#include <string>
#include <utility>
#include <vector>

#include "powerpoint/model/slide.h"
#include "powerpoint/paint/slide_painter.h"

namespace scbx_engine {

// The standard names cairo writes in place of the engine's own types.
inline constexpr char kSlideStandIn[] = "Part";
inline constexpr char kTextBoxStandIn[] = "Div";
// The leaf that holds what an element draws beside its children.
inline constexpr char kDecorationStandIn[] = "Private";
// A jump to page N is written as a link to the named destination
// kPageDestination + N, made explicit once the document is open.
inline constexpr char kPageDestination[] = "engine-page-";

class StructureTagger : public powerpoint::paint::PaintListener {
public:
    // pages: the converted slides in page order, the targets of slide jumps.
    StructureTagger(bool convert_links, std::vector<const powerpoint::model::Slide*> pages)
        : convert_links_(convert_links), pages_(std::move(pages)) {}

    void begin_slide(cairo_t*, const powerpoint::model::Slide& slide) override;
    void end_slide(cairo_t* cr, const powerpoint::model::Slide&) override;
    void begin_shape(cairo_t* cr, const powerpoint::model::Shape& shape) override;
    void end_shape(cairo_t* cr, const powerpoint::model::Shape& shape) override;
    void begin_body(cairo_t* cr, const powerpoint::model::Shape& shape) override;
    void begin_text(cairo_t* cr, const powerpoint::model::Shape& shape,
                    const powerpoint::layout::TextLayout& layout) override;
    void begin_paragraph(cairo_t* cr, const powerpoint::model::Shape& shape, int paragraph) override;
    void end_paragraph(cairo_t* cr, const powerpoint::model::Shape& shape, int paragraph) override;
    void begin_cell(cairo_t* cr, const powerpoint::model::Shape& shape, int row, int column) override;
    void end_cell(cairo_t* cr, const powerpoint::model::Shape& shape, int row, int column) override;

private:
    struct LinkPiece {
        powerpoint::layout::BoxPt box;  // slide space, as the layout reports it
        std::string attributes;
    };
    struct ParagraphInfo {
        bool bullet = false;
        int level = 0;
        std::vector<LinkPiece> links;
    };
    // cairo's Link attributes for an action on the current slide: "uri='...'"
    // or "dest='engine-page-N'"; empty when the action makes no link here.
    std::string link_attributes(const powerpoint::model::Action& action) const;
    void collect_run_links(const powerpoint::model::TextBody& body, const powerpoint::layout::TextLayout& layout);
    void write_run_links(cairo_t* cr, int paragraph);
    int page_of(const powerpoint::model::Slide* slide) const;
    void open(cairo_t* cr, const std::string& name, const std::string& attributes = {});
    void close_to(cairo_t* cr, size_t depth);
    void close_one(cairo_t* cr);
    // Opens the decoration leaf when the innermost element holds elements.
    void decorate(cairo_t* cr);
    void end_decoration(cairo_t* cr);
    void close_lists(cairo_t* cr);
    void ensure_slide(cairo_t* cr);

    bool convert_links_;
    std::vector<const powerpoint::model::Slide*> pages_;
    const powerpoint::model::Slide* slide_ = nullptr;
    bool slide_open_ = false;
    std::vector<std::string> open_;     // the open tags, outermost first
    std::vector<size_t> shape_depths_;  // open_ depth at each begin_shape
    int leaf_depth_ = 0;                // >0 inside a shape drawn as one leaf
    // A slide's leaf shape whose element opens once its shadow is drawn.
    const powerpoint::model::Shape* pending_leaf_ = nullptr;
    bool heading_ = false;
    std::vector<ParagraphInfo> paragraphs_;
    std::vector<int> list_levels_;  // the open L elements' levels
    size_t text_depth_ = 0;         // open_ depth where the current text began
    int row_ = -1;
    int cell_row_ = -1, cell_column_ = -1;  // the cell being drawn, -1 outside tables
};

}  // namespace scbx_engine
