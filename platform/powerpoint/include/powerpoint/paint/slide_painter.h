// The slide painter: draws a slide, or one shape, from the document model
// with cairo, in slide points (origin at the slide's top-left, y down); the
// caller's transform places the slide on its page or image. Shapes are drawn
// in z-order, each where the model's bounds() put it, text with the one text
// layout, so the printed content and the object model agree.
//
// Each shape is its own run of paths: a line shape is one path with the
// segments its geometry has (a two-point line is "m l S"), its arrowheads
// follow as paths of their own, and a weight-0 line strokes at kHairline
// (cairo drops strokes of width 0).
#pragma once

#include <cairo.h>

#include <memory>

#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/presentation.h"

namespace powerpoint::paint {

// The thinnest stroke a cairo PDF keeps: the width a weight-0 line prints at.
inline constexpr double kHairline = 0.01;

// PowerPoint's PpPrintColorType: colour, grayscale, pure black and white.
enum class ColorMode { Color = 1, Grayscale = 2, PureBlackWhite = 3 };

// Where engine mode hooks in its structure tags: called around each shape's
// paint (groups around their children) and each paragraph of its text.
class PaintListener {
public:
    virtual ~PaintListener() = default;
    virtual void begin_slide(cairo_t*, const model::Slide&) {}
    virtual void end_slide(cairo_t*, const model::Slide&) {}
    virtual void begin_shape(cairo_t*, const model::Shape&) {}
    virtual void end_shape(cairo_t*, const model::Shape&) {}
    // After a shape's outer shadow, before the shape itself (not for groups).
    virtual void begin_body(cairo_t*, const model::Shape&) {}
    virtual void begin_paragraph(cairo_t*, const model::Shape&, int /*paragraph*/) {}
    virtual void end_paragraph(cairo_t*, const model::Shape&, int /*paragraph*/) {}
    // Before the paragraphs of one text (a shape's, or a table cell's): the
    // layout they are drawn from, bullets and levels included.
    virtual void begin_text(cairo_t*, const model::Shape&, const layout::TextLayout&) {}
    // Around each table cell's fill, borders and text.
    virtual void begin_cell(cairo_t*, const model::Shape&, int /*row*/, int /*column*/) {}
    virtual void end_cell(cairo_t*, const model::Shape&, int /*row*/, int /*column*/) {}
};

struct PaintOptions {
    ColorMode color = ColorMode::Color;
    PaintListener* listener = nullptr;
    // Clip what follows the background to the slide, as a printer does; the
    // background comes first and unclipped, so it is the page's first path.
    bool clip_to_slide = false;
};

class SlidePainter {
public:
    explicit SlidePainter(const model::Presentation& deck, PaintOptions options = {});
    ~SlidePainter();
    SlidePainter(const SlidePainter&) = delete;
    SlidePainter& operator=(const SlidePainter&) = delete;

    // Background, then the master's and the layout's own shapes (when the
    // slide shows master shapes; their placeholders are prompts and are not
    // drawn), then the slide's shapes, back to front. Hidden shapes are skipped.
    void paint_slide(cairo_t* cr, const model::Slide& slide);
    // The background in force for the sheet (its own, its layout's, its
    // master's; white when none), as one filled rectangle of the slide's size.
    void paint_background(cairo_t* cr, const model::SlideBase& sheet);
    // One shape with its effects (a group with its children).
    void paint_shape(cairo_t* cr, const model::Shape& shape);

    // The area a shape's paint covers, in slide points, as PowerPoint sizes a
    // shape's picture: its bounds grown by half its line (a picture's whole
    // line), its arrowheads and its glow, united with its outer shadow (moved,
    // scaled and grown by its blur); the box of all that when rotated.
    model::RectPt painted_extent(const model::Shape& shape) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace powerpoint::paint
