#include <gtest/gtest.h>

#include <algorithm>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/presentation.h"

using namespace powerpoint::layout;
using namespace powerpoint::model;

namespace {

// Advance of a string in Carlito at `size` points, measured with FreeType directly.
double carlito_width(const std::u16string& s, double size) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("Carlito"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcChar8* file = nullptr;
    FcPatternGetString(m, FC_FILE, 0, &file);
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(lib, reinterpret_cast<char*>(file), 0, &face), 0);
    double w = 0;
    for (char16_t c : s) {
        FT_Load_Char(face, c, FT_LOAD_NO_SCALE);
        w += face->glyph->advance.x * size / face->units_per_EM;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    FcPatternDestroy(m);
    FcPatternDestroy(pat);
    return w;
}

struct Fixture {
    Presentation pres;
    SlideMaster master;
    SlideLayout layout;
    Slide slide;
    Shape shape;
    Fixture(const std::u16string& text, double box_width_pt) {
        layout.master = &master;
        slide.layout = &layout;
        slide.presentation = &pres;
        master.presentation = &pres;
        shape.owner = &slide;
        Transform t;
        t.bounds = {points_to_emu(100), points_to_emu(50), points_to_emu(box_width_pt), points_to_emu(200)};
        shape.xfrm = t;
        shape.text = TextBody{};
        shape.text->body.inset_left = shape.text->body.inset_right = 0;
        shape.text->set_text(text);
        for (auto& p : shape.text->paragraphs)
            for (auto& r : p.runs) r.props.latin_font = "Calibri", r.props.size = 2000;
    }
};

}  // namespace

TEST(TextLayout, BreaksAtTheWordThatNoLongerFits) {
    const std::u16string first = u"Revenue grew ";
    const double fits = carlito_width(u"Revenue grew", 20);
    const double both = carlito_width(u"Revenue grew strongly", 20);
    struct Case {
        double width;
        int lines;
    } cases[] = {{both + 2, 1}, {(fits + both) / 2, 2}, {fits + 1, 2}};
    for (auto c : cases) {
        Fixture f(u"Revenue grew strongly", c.width);
        TextLayout l = layout_shape_text(f.shape);
        ASSERT_EQ(l.line_count(), c.lines) << c.width;
        EXPECT_TRUE(l.warnings.empty());
        if (c.lines == 2) {
            EXPECT_EQ(l.lines[1].first_char, static_cast<int>(first.size()));
            EXPECT_NEAR(l.lines[0].box.width, fits, 0.01);  // the trailing space does not count
        }
    }
}

TEST(TextLayout, BoundsAreOrderedAndInsideTheBox) {
    Fixture f(u"One two three four five six seven\rSecond paragraph\vafter a break", 150);
    f.shape.text->paragraphs[1].props.align = "ctr";
    TextLayout l = layout_shape_text(f.shape);
    EXPECT_EQ(l.paragraph_count(), 2);
    EXPECT_EQ(l.chars.size(), f.shape.text->text().size());
    EXPECT_GE(l.line_count(), 4);
    for (int i = 0; i < l.line_count(); ++i) {
        const BoxPt& b = l.lines[i].box;
        EXPECT_GE(b.left, 100 - 1e-6);
        EXPECT_LE(b.right(), 250 + 1e-6);
        if (i) {
            EXPECT_GE(b.top, l.lines[i - 1].box.bottom() - 1e-6);
        }
    }
    // Characters advance left to right within a line.
    for (size_t i = 1; i < l.chars.size(); ++i)
        if (l.chars[i].line == l.chars[i - 1].line) {
            EXPECT_GE(l.chars[i].box.left, l.chars[i - 1].box.left);
        }
    BoxPt p2 = l.bounds(l.paragraphs[1].first_char, l.paragraphs[1].length);
    EXPECT_GT(p2.top, l.bounds(0, 3).top);
    EXPECT_GT(p2.left, 100);  // centred
}

TEST(TextLayout, MissingFontFallsBackWithAWarning) {
    Fixture f(u"Hello", 300);
    f.shape.text->paragraphs[0].runs[0].props.latin_font = "No Such Face 123";
    TextLayout l = layout_shape_text(f.shape);
    ASSERT_EQ(l.runs.size(), 1u);
    EXPECT_EQ(l.warnings, std::vector<std::string>{"No Such Face 123"});
    EXPECT_NE(l.runs[0].font_file.find("LiberationSans"), std::string::npos);
    EXPECT_EQ(l.runs[0].glyphs.size(), 5u);
}

// Text in scripts Calibri (Carlito) lacks is drawn from installed faces that
// have it, shaped (no glyph is .notdef), right-to-left text laid out from the
// right, and every run's clusters give back its characters, so what is
// measured, drawn and extracted is the same text.
TEST(TextLayout, ScriptsTheFontLacksShapeFromFacesThatHaveThem) {
    const struct {
        const char* name;
        std::u16string text;
        bool rtl;
        const char* face;  // part of the fallback face's file name
    } cases[] = {
        {"greek", u"Καλημέρα κόσμε", false, "Carlito"}, {"arabic", u"مرحبا بالعالم", true, "Arabic"},
        {"hebrew", u"שלום עולם", true, "Hebrew"},       {"devanagari", u"नमस्ते दुनिया", false, "Devanagari"},
        {"chinese", u"你好，世界", false, "CJK"},       {"korean", u"안녕하세요", false, "CJK"},
    };
    for (const auto& c : cases) {
        Fixture f(c.text, 400);
        TextLayout l = layout_shape_text(f.shape);
        ASSERT_EQ(l.line_count(), 1) << c.name;
        ASSERT_EQ(l.chars.size(), c.text.size()) << c.name;
        std::u16string read;
        bool face_found = false;
        double drawn = 0;
        for (const auto& r : l.runs) {
            for (auto g : r.glyphs) EXPECT_NE(g, 0u) << c.name << " draws .notdef from " << r.font_file;
            face_found = face_found || r.font_file.find(c.face) != std::string::npos;
            EXPECT_EQ(r.rtl, c.rtl) << c.name;
            drawn += r.width;
            // The clusters' characters are the run's, each once.
            int units = 0, glyphs = 0;
            for (auto [u, g] : r.clusters) units += u, glyphs += g;
            EXPECT_EQ(units, static_cast<int>(r.text.size())) << c.name;
            EXPECT_EQ(glyphs, static_cast<int>(r.glyphs.size())) << c.name;
            std::u16string sorted_text = r.text, sorted_clusters = r.cluster_text;
            std::sort(sorted_text.begin(), sorted_text.end());
            std::sort(sorted_clusters.begin(), sorted_clusters.end());
            EXPECT_EQ(sorted_clusters, sorted_text) << c.name;
            read += r.text;
        }
        EXPECT_TRUE(face_found) << c.name;
        // Measured as drawn: the line's width is the runs' width.
        EXPECT_NEAR(l.lines[0].box.width, drawn, 0.01) << c.name;
        // Reading order: the runs hold the text as typed, left to right or right to left.
        if (c.rtl) {
            std::u16string runs_read;
            for (auto it = l.runs.rbegin(); it != l.runs.rend(); ++it) runs_read += it->text;
            EXPECT_TRUE(runs_read == c.text) << c.name;
            EXPECT_GT(l.chars.front().box.left, l.chars.back().box.left) << c.name;
        } else {
            EXPECT_TRUE(read == c.text) << c.name;
            EXPECT_LT(l.chars.front().box.left, l.chars.back().box.left) << c.name;
        }
    }
}

// A right-to-left paragraph keeps a left-to-right number in its order: the
// number's digits read left to right inside the right-to-left run.
TEST(TextLayout, NumbersInRightToLeftTextKeepTheirOrder) {
    Fixture f(u"שלום 123 עולם", 400);
    f.shape.text->paragraphs[0].props.rtl = true;
    TextLayout l = layout_shape_text(f.shape);
    ASSERT_EQ(l.chars.size(), 13u);
    auto left = [&](int i) { return l.chars[static_cast<size_t>(i)].box.left; };
    EXPECT_GT(left(0), left(5));  // the first word is rightmost
    EXPECT_LT(left(5), left(6));  // 1 before 2 before 3
    EXPECT_LT(left(6), left(7));
    EXPECT_GT(left(5), left(9));  // the last word is leftmost
}
