// Effective text formatting: the inheritance chain PowerPoint applies to a
// shape's paragraphs and runs (the run's rPr, the paragraph's pPr, the
// shape's lstStyle level, the placeholder it inherits from on the layout and
// master, the master's title/body/other style, the presentation's default
// text style), with theme fonts and scheme colours resolved to faces and RGB.
#pragma once

#include <cstdint>
#include <string>

#include "powerpoint/model/presentation.h"

namespace powerpoint::model {

struct ResolvedRun {
    std::string font;  // face after +mj-lt/+mn-lt resolution; "Calibri" when nothing names one
    std::string east_asian_font;
    std::string symbol_font;
    double size = 18;  // points, autofit font scale applied
    bool bold = false;
    bool italic = false;
    std::string underline = "none";
    std::string strike = "noStrike";
    int baseline = 0;  // 1000ths of a percent
    std::string caps = "none";
    double spacing = 0;       // points
    std::uint32_t color = 0;  // 0xRRGGBB
    int alpha = 100000;
    bool no_fill = false;
};

struct ResolvedParagraph {
    int level = 0;  // 0-based
    std::string align = "l";
    double margin_left = 0;  // points
    double margin_right = 0;
    double indent = 0;
    bool rtl = false;
    // Line spacing: percent (1.0 = single) when line_spacing_points is 0.
    double line_spacing_percent = 1.0;
    double line_spacing_points = 0;
    double space_before_percent = 0, space_before_points = 0;
    double space_after_percent = 0, space_after_points = 0;
    Bullet bullet;            // kind never Inherit
    std::string bullet_font;  // resolved face; empty: the first run's font
    std::uint32_t bullet_color = 0;
    bool bullet_color_follows_text = true;
    double bullet_size_percent = 1.0;  // of the first run's size
    double bullet_size_points = 0;     // when buSzPts
    ResolvedRun default_run;
};

struct ResolvedBody {
    double inset_left = 7.2, inset_top = 3.6, inset_right = 7.2, inset_bottom = 3.6;  // points
    bool wrap = true;
    std::string anchor = "t";
    bool anchor_center = false;
    std::string vert = "horz";
    BodyProps::AutoFit autofit = BodyProps::AutoFit::None;
    double font_scale = 1.0;
    double line_space_reduction = 0;
    int columns = 1;
};

// The effective formatting of `shape`'s text body (a table cell passes its
// own body and the frame shape).
class TextStyleResolver {
public:
    TextStyleResolver(const Shape& shape, const TextBody& body);
    explicit TextStyleResolver(const Shape& shape);

    ResolvedBody body() const;
    ResolvedParagraph paragraph(const Paragraph& para) const;
    ResolvedRun run(const Paragraph& para, const RunProps& run) const;

private:
    ParagraphProps chain(int level) const;
    const Shape& shape_;
    const TextBody& body_;
    bool in_table_ = false;
};

// A scheme colour through the sheet's colour map and theme, transforms applied.
std::uint32_t resolve_color(const Color& c, const SlideBase* sheet, std::uint32_t fallback = 0);

}  // namespace powerpoint::model
