// Text of a shape or table cell (p:txBody / a:txBody): body properties
// (a:bodyPr), the list style (a:lstStyle with lvl1pPr..lvl9pPr), paragraphs
// (a:p with a:pPr), runs (a:r, a:br, a:fld) and their properties (a:rPr).
// Properties are optional so the inheritance chain (run -> paragraph ->
// shape list style -> layout -> master -> master text styles -> presentation
// default text style) can merge them; text_style.h resolves the chain.
// Text is UTF-16, as the object model counts characters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "powerpoint/model/action.h"
#include "powerpoint/model/color.h"
#include "powerpoint/model/fill.h"
#include "powerpoint/model/geometry.h"

namespace powerpoint::model {

struct RunProps {
    std::optional<std::string> latin_font;  // a:latin typeface ("+mn-lt" kept as written)
    std::optional<std::string> east_asian_font;
    std::optional<std::string> complex_font;
    std::optional<std::string> symbol_font;
    std::optional<int> size;  // sz, hundredths of a point
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<std::string> underline;  // u: none, sng, dbl, heavy, dotted...
    std::optional<std::string> strike;     // noStrike, sngStrike, dblStrike
    std::optional<int> baseline;           // 1000ths of a percent; > 0 superscript, < 0 subscript
    std::optional<std::string> caps;       // none, small, all
    std::optional<int> spacing;            // spc, hundredths of a point
    std::optional<int> kern;               // hundredths of a point
    std::optional<Color> color;            // a:solidFill of the run
    std::optional<bool> no_fill;
    std::optional<Color> highlight;
    std::optional<std::string> lang;
    bool has_effects = false;  // a:effectLst / a:ln (outline) on the text
    Action click;
    Action hover;

    // Fills every unset field from `base`.
    void inherit(const RunProps& base);
};

struct Bullet {
    enum class Kind { Inherit, None, Char, AutoNumber, Picture };
    Kind kind = Kind::Inherit;
    std::u16string character;       // buChar char
    std::string autonumber_scheme;  // buAutoNum type, e.g. "arabicPeriod"
    int start_at = 1;
    std::optional<std::string> font;        // buFont typeface; buFontTx leaves it unset
    std::optional<bool> font_follows_text;  // buFontTx
    std::optional<Color> color;             // buClr; unset follows the text
    std::optional<int> size_percent;        // buSzPct, 1000ths of a percent
    std::optional<int> size_points;         // buSzPts, hundredths of a point
    std::string picture_rel;                // buBlip
};

struct Spacing {
    // Exactly one of these is used: percent (1000ths of a percent of the line) or points (hundredths).
    std::optional<int> percent;
    std::optional<int> points;
};

struct ParagraphProps {
    std::optional<int> level;          // lvl, 0-based (IndentLevel is level + 1)
    std::optional<std::string> align;  // l, ctr, r, just, dist, justLow, thaiDist
    std::optional<Emu> margin_left;    // marL
    std::optional<Emu> margin_right;   // marR
    std::optional<Emu> indent;         // indent (first line, negative for a hanging bullet)
    std::optional<Emu> default_tab;
    std::optional<bool> rtl;
    std::optional<std::string> font_align;
    std::optional<Spacing> line_spacing;  // a:lnSpc
    std::optional<Spacing> space_before;  // a:spcBef
    std::optional<Spacing> space_after;   // a:spcAft
    std::optional<bool> east_asian_line_break;
    Bullet bullet;
    RunProps default_run;  // a:defRPr

    void inherit(const ParagraphProps& base);
};

// a:lstStyle, or the p:titleStyle/p:bodyStyle/p:otherStyle of a master, or
// the presentation's p:defaultTextStyle: a:defPPr plus nine levels.
//
// Most list styles name none or few of their ten entries, and every text
// body has one: an entry is kept on the heap, so an empty one costs a pointer.
template <class T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(const HeapOptional& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(T value) {
        p_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    explicit operator bool() const { return p_ != nullptr; }
    bool has_value() const { return p_ != nullptr; }
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }
    void reset() { p_.reset(); }

private:
    std::unique_ptr<T> p_;
};

struct ListStyle {
    HeapOptional<ParagraphProps> default_paragraph;
    std::array<HeapOptional<ParagraphProps>, 9> levels;
    bool empty() const;
};

struct TextRun {
    enum class Kind { Text, Break, Field };
    Kind kind = Kind::Text;
    std::u16string text;     // a line break holds u"\v" (what TextRange.Text shows)
    std::string field_type;  // a:fld type: slidenum, datetime1..13, footer...
    std::string field_id;
    RunProps props;
};

struct Paragraph {
    ParagraphProps props;
    std::vector<TextRun> runs;
    RunProps end_props;  // a:endParaRPr

    std::u16string text() const;
};

struct BodyProps {
    std::optional<Emu> inset_left;  // lIns, default 91440
    std::optional<Emu> inset_top;   // tIns, default 45720
    std::optional<Emu> inset_right;
    std::optional<Emu> inset_bottom;
    std::optional<std::string> wrap;    // square, none
    std::optional<std::string> anchor;  // t, ctr, b, just, dist
    std::optional<bool> anchor_center;
    std::optional<std::string> vert;  // horz, vert, vert270, wordArtVert, eaVert...
    std::optional<int> rotation;
    std::optional<int> columns;
    std::optional<Emu> column_spacing;
    enum class AutoFit { Inherit, None, Normal, Shape };
    AutoFit autofit = AutoFit::Inherit;
    int font_scale = 100000;       // normAutofit fontScale
    int line_space_reduction = 0;  // normAutofit lnSpcReduction
    std::optional<bool> upright;
    std::optional<bool> rtl_columns;
    std::optional<std::string> preset_warp;  // a:prstTxWarp

    void inherit(const BodyProps& base);
};

struct TextBody {
    BodyProps body;
    ListStyle list_style;
    std::vector<Paragraph> paragraphs;

    // Paragraphs joined with '\r' and line breaks as '\v', as TextRange.Text reads.
    std::u16string text() const;
    bool has_text() const;
    // Replaces the whole text: '\r' (or "\r\n", '\n') splits paragraphs, '\v'
    // makes a line break. The first run's properties of each paragraph carry on.
    void set_text(std::u16string_view text);
};

}  // namespace powerpoint::model
