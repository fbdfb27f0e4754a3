// Text runs measured, copied and read, over a system font of the library.
#include <cstring>
#include <string>

#include "pdf/folio_tables.h"
#include "pdf/text_run_geometry.h"
#include "pdf/text_run_text.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

// Fixed is 16.16: a point is 65536 units and X(12) is 786432. The cast drops what lies below one
// unit, so whole and half points stay exact and can be compared with EXPECT_EQ.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }
double D(Fixed f) { return double(f) / 65536.0; }
const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

class TextRunTest : public LoadedPdfTest {
protected:
    // The document comes first because the font is made inside its CosDoc. A fatal failure here
    // keeps the test body from running, yet TearDown still runs.
    void SetUp() override {
        LoadedPdfTest::SetUp();
        ASSERT_EQ(FolioErrorFrame([&] {
                      pd_ = PDDocCreate();
                      PDEFontAttrs want{};
                      want.name = AtomFromString("Arial");
                      font_ = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0,
                                                            PDDocGetCosDoc(pd_));
                      PDEFontGetAttrs(font_, &attrs_, sizeof attrs_);
                      text_ = PDETextCreate();
                  }),
                  0);
        ASSERT_NE(font_, nullptr);
    }
    // Text and font go before the document that holds the font, and the base class is torn down
    // after the last library call.
    void TearDown() override {
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDERelease(text_);
                      PDERelease(font_);
                      PDDocClose(pd_);
                  }),
                  0);
        LoadedPdfTest::TearDown();
    }
    // Runs library calls under an error frame, where 0 means that nothing was raised. A fatal
    // assertion inside the body leaves only the lambda, and one here leaves only In; the test
    // itself carries on.
    template <class Body>
    void In(Body&& body) {
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }
    // A run at (100, 400) in 12 points, appended to text_; answers its index.
    int32_t Add(const char* bytes, PDETextState ts = Size12(), Fixed lineWidth = FOLIO_FIXED_ONE) {
        PDEGraphicState gs{};
        PDEDefaultGState(&gs, sizeof gs);
        gs.lineWidth = lineWidth;
        FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, X(100), X(400)};
        PDETextAdd(text_, kPDETextRun, FOLIO_AFTER_LAST, U(bytes), int32_t(std::strlen(bytes)), font_, &gs, sizeof gs,
                   &ts, sizeof ts, &at, nullptr);
        return PDETextGetNumRuns(text_) - 1;
    }
    static PDETextState Size12() { return PDETextState{kPDETextStateFontSize, 0, 0, 0, X(12), 100, 0}; }
    // The sum is in thousandths of the font size: 1500 becomes 1.5, or 18 points at size 12.
    // Spacing is not in it, so the tests add that themselves.
    double Width(const char* s) { return PDEFontSumWidths(font_, U(s), int32_t(std::strlen(s))) / 1000.0; }

    PDDoc pd_ = nullptr;
    PDEFont font_ = nullptr;
    PDEFontAttrs attrs_{};
    PDEText text_ = nullptr;
};

TEST_F(TextRunTest, BoxSpansTheAdvanceAndTheFontBox) {
    In([&] {
        PDETextState stroked = Size12();
        stroked.renderMode = 1;
        PDETextState wide = Size12();
        // AB has one gap, so the 1 point of character spacing counts once, and the scale of 50
        // halves glyphs and spacing alike: glyphs of 16 points would give (16 + 1) * 0.5 = 8.5.
        wide.hScale = 50;
        wide.charSpacing = X(1);
        struct Case {
            const char* name;
            PDETextState ts;
            double advance, grow;
        } cases[] = {
            {"fill", Size12(), Width("AB") * 12, 0},
            {"stroke grows by half the line", stroked, Width("AB") * 12, 0.5},
            {"scaled with spacing", wide, (Width("AB") * 12 + 1) * 0.5, 0},
        };
        for (const Case& c : cases) {
            int32_t run = Add("AB", c.ts);
            FixedRect r{};
            GetTextRunBBox(text_, kPDETextRun, run, &r);
            const double tol = 2.0 / 65536;
            EXPECT_NEAR(D(r.left), 100 - c.grow, tol) << c.name;
            EXPECT_NEAR(D(r.right), 100 + c.advance + c.grow, 1e-3) << c.name;
            EXPECT_NEAR(D(r.top), 400 + attrs_.fontBBox[1] * 12 / 1000.0 + c.grow, 1e-3) << c.name;
            EXPECT_NEAR(D(r.bottom), 400 + attrs_.fontBBox[3] * 12 / 1000.0 - c.grow, 1e-3) << c.name;
        }
    });
}

TEST_F(TextRunTest, TheVersionChoosesTheBoxRoutine) {
    In([&] {
        PDETextState stroked = Size12();
        stroked.renderMode = 1;
        // The 4 point stroke sets the two routines' boxes apart; were they equal, the version
        // check below would pass whichever one ran.
        int32_t run = Add("AB", stroked, X(4));
        FixedRect own{}, library{}, measured{};
        GetTextRunBBox(text_, kPDETextRun, run, &own);
        PDETextGetBBox(text_, kPDETextRun, run, &library);
        ASSERT_NE(own.left, library.left) << "the fixture must tell the two apart";
        for (int version : {11, 12, 16}) {
            SelectTextRunBBox(version);
            MeasureTextRun(text_, kMeasureRun, run, &measured);
            EXPECT_EQ(measured.left, version >= 12 ? own.left : library.left) << version;
        }
        SelectTextRunBBox(16);
        FixedRect second{};
        // The index counts characters here, not runs. B starts after the advance of A, and half of
        // the 4 point line moves its left edge 2 points back.
        MeasureTextRun(text_, kMeasureCharacter, 1, &second);
        EXPECT_NEAR(D(second.left), 100 + Width("A") * 12 - 2, 1e-3) << "character B, stroked";
    });
}

TEST_F(TextRunTest, WordSpacingCountsSpacesBetweenCharactersOnly) {
    In([&] {
        PDETextState ts = Size12();
        ts.wordSpacing = X(2);
        struct Case {
            const char* text;
            // Points beyond the glyph widths, 2 for a counted space: the one in "A B" has a
            // character after it, the one ending "AB " has none, and both leading spaces of "  A"
            // count.
            double extra;
        } cases[] = {{"A B", 2}, {"AB ", 0}, {"  A", 4}};
        for (const Case& c : cases) {
            int32_t run = Add(c.text, ts);
            FixedPoint adv{};
            GetTextRunAdvance(text_, kPDETextRun, run, font_, &attrs_, &ts, &adv);
            EXPECT_NEAR(D(adv.x), Width(c.text) * 12 + c.extra, 1e-3) << c.text;
            EXPECT_EQ(adv.y, 0);
        }
        FixedMatrix m{};
        PDETextState risen = Size12();
        // The horizontal scale acts on a alone: 12 * 50 / 100 = 6, while d keeps the full size and
        // the rise becomes the vertical offset v.
        risen.hScale = 50;
        risen.textRise = X(3);
        MakeFontSpaceMatrix(&risen, &m);
        EXPECT_EQ(m.a, X(6));
        EXPECT_EQ(m.d, X(12));
        EXPECT_EQ(m.v, X(3));
    });
}

TEST_F(TextRunTest, RunsAreCopiedAndSpacedWithTheirState) {
    In([&] {
        int32_t run = Add("Lumen");
        PDEText copy = PDETextCreate();
        CopyTextRun(text_, kPDETextRun, run, copy);
        // Added to the origin of run 0, this gives 100 + 30 = 130 and 400 - 2 = 398. The new run
        // also takes over that run's font size.
        FixedPoint offset{X(30), X(-2)};
        AppendSpaceAfterTextRun(copy, 0, font_, &offset);
        ASSERT_EQ(PDETextGetNumRuns(copy), 2);
        // Zeroed so that the five bytes read first end in a null for EXPECT_STREQ. The second read
        // is checked by length and first byte alone, as the rest of "Lumen" may still follow.
        char bytes[16] = {};
        EXPECT_EQ(PDETextGetText(copy, kPDETextRun, 0, bytes), 5);
        EXPECT_STREQ(bytes, "Lumen");
        EXPECT_EQ(PDETextGetText(copy, kPDETextRun, 1, bytes), 1);
        EXPECT_EQ(bytes[0], ' ');
        FixedMatrix m{};
        PDETextGetTextMatrix(copy, kPDETextRun, 1, &m);
        EXPECT_EQ(m.h, X(130));
        EXPECT_EQ(m.v, X(398));
        PDETextState ts{};
        PDETextGetTextState(copy, kPDETextRun, 1, &ts, sizeof ts);
        EXPECT_EQ(ts.fontSize, X(12));
        PDERelease(copy);
    });
}

TEST_F(TextRunTest, UnicodeComesFromTheTranslation) {
    struct Case {
        const char* bytes;
        std::u16string text;
    } cases[] = {
        {"Caf\xE9", u"Caf\u00E9"},
        // Bytes that look like a byte-order mark are text in the font's
        // encoding: the translation has no mark, and nothing is dropped.
        {"\xFE\xFFok", u"\u00FE\u00FFok"},
    };
    for (const Case& c : cases) {
        int32_t run = -1;
        In([&] { run = Add(c.bytes); });
        std::u16string out = u"unchanged";
        EXPECT_EQ(GetTextRunUnicode(&out, text_, kPDETextRun, run), 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST(TextScripts, OneBitPerScriptGroup) {
    struct Case {
        // Bits are combined over the whole string, so mixed text sets several. Latin letters set
        // none, Thai U+0E01 counts with the Indic group, and a surrogate without its partner goes
        // to kScriptOther.
        const char16_t* text;
        uint32_t bits;
    } cases[] = {
        {u"abc", 0},
        {u"", 0},
        {u"\u3042\u3044", kScriptKana},
        {u"\uD55C abc", kScriptHangul},
        {u"\xD800", kScriptOther},
        {u"\u05D0\u4E00", kScriptRtl | kScriptCjk},
        {u"\u2192\u0905\u1820\u1200", kScriptSymbols | kScriptIndic | kScriptMongolian | kScriptEthiopic},
        {u"\u0E01\u0590", kScriptIndic | kScriptRtl},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyTextScripts(_bstr_t(c.text)), c.bits);
    EXPECT_EQ(ClassifyTextScripts(_bstr_t()), 0u);
}

TEST_F(TextRunTest, SubsetNamesAndNameObjects) {
    In([&] {
        // A subset tag is six capitals and a plus sign with something after it; a leading @ is
        // passed over. A small letter, another separator, a short tag or an empty rest fails.
        struct Case {
            const char* name;
            bool subset;
        } cases[] = {{"ABCDEF+Arial", true},  {"@ABCDEF+Arial", true}, {"ABCDEf+Arial", false},
                     {"ABCDEF-Arial", false}, {"ABC+D", false},        {"ABCDEF+", false}};
        for (const Case& c : cases) EXPECT_EQ(IsSubsetFontName(AtomFromString(c.name)), c.subset) << c.name;
        EXPECT_FALSE(IsSubsetFont(font_)) << "not embedded";

        CosDoc doc = PDDocGetCosDoc(pd_);
        // The bytes C3 A9 are UTF-8 and come out as the single unit U+00E9. The caller frees the
        // string with LSFree; an object that is no name gives null.
        char16_t* wide = GetCosNameWide(CosNewName(doc, false, AtomFromString("Caf\xC3\xA9")), LSUnicodeUTF16Host);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(std::u16string(wide), u"Caf\u00E9");
        LSFree(wide);
        EXPECT_EQ(GetCosNameWide(CosNewInteger(doc, false, 3), LSUnicodeUTF16Host), nullptr);
    });
}

}  // namespace
