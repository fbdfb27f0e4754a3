/*
 * Builds the font resources of a PDF page by hand and checks what CSlide::FixFonts makes of them.
 * MakeFont turns a FontSpec into a font dictionary, SetFonts hangs such fonts under the page's
 * Resources, and a test then sets pdfStandard, calls FixFonts and compares both the return value
 * and the standard left behind. The slide and the test share one options object inside scribex_,
 * which is how a lowered standard comes back. In these tests 0 means the fonts were looked at, 1
 * that there was nothing to do, and -11 that Resources was not usable.
 */
#include <gtest/gtest.h>

#include "pdf/cos_form_helpers.h"
#include "pdf/folio_tables.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

// How a font resource of the test page is written.
struct FontSpec {
    const char* baseFont;    // null: no BaseFont
    bool toUnicode = false;  // a non-empty ToUnicode stream
    const char* encoding = nullptr;
    bool type0 = false;  // the base font on the first descendant instead
};

class FontCheckTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        // The base class loads the PDF library, so it has to run before the first PDF call below.
        LoadedPresentationTest::SetUp();
        doc_ = PDDocCreate();
        cos_ = PDDocGetCosDoc(doc_);
        const FixedRect media{0, FloatToFixed(540), FloatToFixed(720), 0};
        page_ = PDDocCreatePage(doc_, -1, &media);
        slide_.page = page_;
        // The slide points into scribex_ instead of holding its own options, so a test can change
        // pdfStandard between calls without setting the slide up again.
        slide_.settings = &scribex_.options;
        slide_.owner = &scribex_;
    }
    void TearDown() override {
        // slide_ is a member and outlives this method, so it must not keep a page that is about to
        // be released. The page goes before its document, and both go before the base class
        // unloads the library.
        slide_.page = nullptr;
        PDPageRelease(page_);
        PDDocClose(doc_);
        LoadedPresentationTest::TearDown();
    }
    CosObj Name(const char* text) { return CosNewName(cos_, false, AtomFromString(text)); }
    void Put(CosObj dict, const char* key, CosObj value) { CosDictPut(dict, AtomFromString(key), value); }

    CosObj MakeFont(const FontSpec& entry) {
        CosObj font = CosNewDict(cos_, true, 6);
        Put(font, "Type", Name("Font"));
        // The dictionary that receives BaseFont. For a Type 0 font it is moved to the descendant
        // below, so the outer font then has no BaseFont and the check has to look into
        // DescendantFonts.
        CosObj named = font;
        if (entry.type0) {
            Put(font, "Subtype", Name("Type0"));
            CosObj descendant = CosNewDict(cos_, true, 3);
            Put(descendant, "Subtype", Name("CIDFontType2"));
            CosObj list = CosNewArray(cos_, false, 1);
            CosArrayPut(list, 0, descendant);
            Put(font, "DescendantFonts", list);
            named = descendant;
        } else {
            Put(font, "Subtype", Name("TrueType"));
        }
        if (entry.baseFont) Put(named, "BaseFont", Name(entry.baseFont));
        if (entry.encoding) Put(font, "Encoding", Name(entry.encoding));
        if (entry.toUnicode) {
            CosObj resources{};
            // 17 is the length of the text: 9 for begincmap, 1 for the space, 7 for endcmap. It
            // must follow the text if that changes.
            Put(font, "ToUnicode", CreateFormStream(cos_, "begincmap endcmap", 17, nullptr, &resources, false));
        }
        return font;
    }
    // Makes a new Resources dictionary on each call, so fonts of an earlier case do not carry over
    // to the next one.
    void SetFonts(std::initializer_list<FontSpec> specs) {
        CosObj resources = CosNewDict(cos_, false, 1);
        CosObj fonts = CosNewDict(cos_, false, int32_t(specs.size()));
        int i = 0;
        // The keys count from F1. The temporary string behind c_str() lives until the whole Put
        // call is done.
        for (const FontSpec& entry : specs) Put(fonts, ("F" + std::to_string(++i)).c_str(), MakeFont(entry));
        Put(resources, "Font", fonts);
        Put(PDPageGetCosObj(page_), "Resources", resources);
    }

    CScribex scribex_;
    PDDoc doc_ = nullptr;
    CosDoc cos_ = nullptr;
    PDPage page_ = nullptr;
    CSlide slide_;
};

TEST_F(FontCheckTest, OnlyAWingdingsFontWithoutUnicodeLowersLevelAToB) {
    struct Case {
        const char* what;
        FontSpec font;
        int32_t standard;
        int32_t after;
    };
    // Levels 1, 3 and 5 go up by one when a font fails the check. The name is matched behind a
    // subset prefix and in any case, as XYZ+WINGDINGS3 shows, but the encoding name is
    // case-sensitive: winansiencoding does not count as WinAnsiEncoding, so 3 becomes 4.
    const Case cases[] = {
        {"subset Wingdings, PDF/A-2a", {"ABCDEF+Wingdings-Regular"}, 3, 4},
        {"Wingdings, PDF/A-1a", {"Wingdings"}, 1, 2},
        {"Wingdings, PDF/A-3a", {"Wingdings-Bold"}, 5, 6},
        {"with ToUnicode", {"ABCDEF+Wingdings-Regular", true}, 3, 3},
        {"with WinAnsiEncoding", {"Wingdings", false, "WinAnsiEncoding"}, 3, 3},
        {"with MacRomanEncoding", {"Wingdings", false, "MacRomanEncoding"}, 3, 3},
        {"with a custom encoding name", {"Wingdings", false, "winansiencoding"}, 3, 4},
        {"Type 0, descendant in capitals", {"XYZ+WINGDINGS3", false, nullptr, true}, 1, 2},
        {"Webdings", {"Webdings"}, 3, 3},
        {"Symbol", {"Symbol"}, 3, 3},
        {"no base font", {nullptr}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Arial has neither ToUnicode nor an encoding here and still must not lower the level, so
        // a change can come only from the font of the case.
        SetFonts({{"Arial"}, c.font});
        scribex_.options.pdfStandard = c.standard;
        // The return value is 0 whether or not the level was lowered; the difference shows in
        // pdfStandard alone.
        EXPECT_EQ(slide_.FixFonts(), 0);
        EXPECT_EQ(scribex_.options.pdfStandard, c.after);
    }
}

// The Wingdings font would lower a level of 1, 3 or 5. With the values listed here FixFonts
// answers 1 and leaves the standard alone, so a level that was already lowered to 2, 4 or 6 does
// not move again.
TEST_F(FontCheckTest, PagesAreNotLookedAtOutsideLevelA) {
    SetFonts({{"Wingdings"}});
    for (int32_t standard : {0, 2, 4, 6, 7, 8}) {
        scribex_.options.pdfStandard = standard;
        EXPECT_EQ(slide_.FixFonts(), 1);
        EXPECT_EQ(scribex_.options.pdfStandard, standard);
    }
}

// Missing fonts and a wrong type are told apart: an empty Resources dictionary gives 1, an integer
// in its place gives -11. Neither changes the standard.
TEST_F(FontCheckTest, ResourcesWithoutFontsAndBrokenResources) {
    scribex_.options.pdfStandard = 3;
    Put(PDPageGetCosObj(page_), "Resources", CosNewDict(cos_, false, 1));
    EXPECT_EQ(slide_.FixFonts(), 1);
    Put(PDPageGetCosObj(page_), "Resources", CosNewInteger(cos_, false, 7));
    EXPECT_EQ(slide_.FixFonts(), -11);
    EXPECT_EQ(scribex_.options.pdfStandard, 3);
}

// Moves Resources from the page to its Parent node, from which a PDF page inherits it. A lookup in
// the page dictionary alone would find no fonts and leave the level at 3.
TEST_F(FontCheckTest, ResourcesInheritedFromThePageTreeAreChecked) {
    SetFonts({{"Wingdings"}});
    CosObj pageDict = PDPageGetCosObj(page_);
    CosObj resources = CosDictGet(pageDict, AtomFromString("Resources"));
    CosObj parent = CosDictGet(pageDict, AtomFromString("Parent"));
    ASSERT_EQ(CosObjGetType(parent), kCosDict);
    Put(parent, "Resources", resources);
    CosDictRemove(pageDict, AtomFromString("Resources"));
    scribex_.options.pdfStandard = 3;
    EXPECT_EQ(slide_.FixFonts(), 0);
    EXPECT_EQ(scribex_.options.pdfStandard, 4);
}

}  // namespace
