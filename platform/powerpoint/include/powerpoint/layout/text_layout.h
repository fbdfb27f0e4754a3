// The one text layout: lines, glyph positions and bounds of a text body in
// its box, from FreeType metrics of the fonts fontconfig finds. The object
// model's Bound*/Lines/Paragraphs and the slide painter both read it, so what
// is reported and what is drawn agree. All lengths are points, slide space.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "powerpoint/model/geometry.h"
#include "powerpoint/model/shape.h"
#include "powerpoint/model/text_style.h"

namespace powerpoint::layout {

struct BoxPt {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Glyphs of one font at one size on one line, ready to paint.
struct GlyphRun {
    std::string font_file;
    int face_index = 0;
    std::string font_name;    // the face the deck asked for (kept for Wingdings/Symbol)
    double size = 0;          // points
    std::uint32_t color = 0;  // 0xRRGGBB
    int alpha = 100000;
    bool bold = false, italic = false;  // asked for; synthesised when the face lacks it
    bool synthetic_bold = false, synthetic_italic = false;
    std::string underline = "none";
    std::string strike = "noStrike";
    double baseline_y = 0;  // the run's baseline
    std::vector<std::uint32_t> glyphs;
    std::vector<double> x;  // pen position of each glyph
    std::vector<double> y;
    std::u16string text;  // the characters the glyphs came from, in reading order
    // What the PDF's text says the glyphs are, the glyphs taken in reading
    // order (reading_order): each cluster's count
    // of characters of cluster_text, in that order, and of glyphs drawing
    // them (a ligature: several characters, one glyph). Empty: one character
    // of `text` per glyph.
    std::u16string cluster_text;
    std::vector<std::pair<int, int>> clusters;
    std::vector<int> reading_order;  // indices into glyphs, in the order the clusters take them
    bool rtl = false;                // glyphs x/y stay left to right
    double width = 0;
    int paragraph = 0;  // 0-based
    bool is_bullet = false;
};

struct CharBox {
    BoxPt box;     // left edge to the next pen position, line's top to bottom
    int line = 0;  // 0-based line of the body
    int paragraph = 0;
};

struct LineBox {
    BoxPt box;  // tight on the glyphs horizontally, line height vertically
    int paragraph = 0;
    int first_char = 0;  // index into the body's text (TextBody::text()), 0-based
    int length = 0;      // characters, including the ending '\r' or '\v'
    double baseline = 0;
    double ascent = 0, descent = 0;
};

struct ParagraphBox {
    BoxPt box;
    int first_char = 0;
    int length = 0;
    int first_line = 0;
    int line_count = 0;
    int level = 0;
    BoxPt bullet;  // empty width when there is no bullet
};

struct TextLayout {
    BoxPt frame;      // the shape's box
    BoxPt text_area;  // the box less insets
    std::vector<ParagraphBox> paragraphs;
    std::vector<LineBox> lines;
    std::vector<CharBox> chars;  // one per UTF-16 unit of TextBody::text()
    std::vector<GlyphRun> runs;
    std::vector<std::string> warnings;  // fonts that fell back
    double text_height = 0;
    double font_scale = 1.0;  // normAutofit shrink in force

    // Bounds of characters [first, first + length) (0-based) as BoundLeft/Top/Width/Height:
    // union of their line boxes' vertical extent and their horizontal extent.
    BoxPt bounds(int first, int length) const;
    BoxPt bounds_all() const;
    int line_count() const { return static_cast<int>(lines.size()); }
    int paragraph_count() const { return static_cast<int>(paragraphs.size()); }
};

struct LayoutOptions {
    bool kerning = true;
    // Fields: the slide number and date to show for slidenum/datetime fields.
    int slide_number = 1;
    std::u16string date_text;
};

// Lays out `body` in `frame` (slide space, points) with the formatting the
// resolver gives.
TextLayout layout_text(const model::TextBody& body, const model::TextStyleResolver& style, const BoxPt& frame,
                       const LayoutOptions& options = {});

// The shape's own text body in its bounds (rotation ignored: the object model
// reports bounds of the unrotated frame).
TextLayout layout_shape_text(const model::Shape& shape, const LayoutOptions& options = {});

struct TableGrid;

// A table cell's text in its cell rectangle, the rows grown to fit their
// text (table_grid.h).
TextLayout layout_cell_text(const model::Shape& frame_shape, int row, int col, const LayoutOptions& options = {});
// The same in a grid already measured, for a caller that lays out many cells.
TextLayout layout_cell_text(const model::Shape& frame_shape, int row, int col, const TableGrid& grid,
                            const LayoutOptions& options = {});

}  // namespace powerpoint::layout
