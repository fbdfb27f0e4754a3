// One paragraph's text shaped for the layout: each character's face (its
// run's, or a fallback face that has it), HarfBuzz's glyphs item by item
// (one face, one style, one direction), and the bidirectional embedding
// levels ICU gives. The layout breaks lines on the characters' advances and
// lays each line's pieces out in visual order; the painter draws the same
// glyphs, so measuring and drawing agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "powerpoint/layout/font_cache.h"

namespace powerpoint::layout {

struct ShapedGlyph {
    std::uint32_t id = 0;
    double advance = 0;     // points, letter spacing and tab widths included
    double dx = 0, dy = 0;  // offset from the pen, points (dy upwards)
    int cluster = 0;        // the first character of its text group (characters and glyphs in the same order)
    int own = 0;            // the first character of HarfBuzz's own cluster of the glyph
};

struct ShapedItem {
    int begin = 0, end = 0;  // characters [begin, end) of the paragraph
    const Face* face = nullptr;
    int style = 0;  // the caller's style of its characters
    bool rtl = false;
    std::vector<ShapedGlyph> glyphs;  // in visual order, as HarfBuzz gives them
};

// What the shaper needs of each character's run.
struct ShapingStyle {
    const Face* face = nullptr;  // the run's face
    double size = 0;             // points
    double spacing = 0;          // points added after each character
    bool bold = false, italic = false;
};

struct ShapedParagraph {
    std::vector<ShapedItem> items;
    std::vector<int> item_of;         // per character
    std::vector<double> advance;      // per character: its cluster's advance on the first, 0 after
    std::vector<bool> cluster_start;  // a line may break before this character
    std::vector<std::uint8_t> level;  // bidirectional embedding level per character
    std::vector<const Face*> face;    // per character
};

// `styles[i]` is the style of character i (indices into the caller's runs);
// `rtl` sets the paragraph's base direction. A tab is four spaces wide; a
// vertical tab (line break) has no glyph and no width.
ShapedParagraph shape_paragraph(const std::u16string& text, const std::vector<int>& style_of,
                                const std::vector<ShapingStyle>& styles, bool rtl, bool kerning);

// One item's characters on one line.
struct VisualPiece {
    int item = 0;
    int begin = 0, end = 0;
};

// The pieces of characters [begin, end) in the order they are drawn, left
// to right (the bidirectional algorithm's rule L2 over their levels).
std::vector<VisualPiece> visual_pieces(const ShapedParagraph& p, int begin, int end);

}  // namespace powerpoint::layout
