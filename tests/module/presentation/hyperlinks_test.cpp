// Links of shapes: reading PowerPoint's action settings, the text rules for
// addresses, and the link annotations and Link elements in a real PDF.
#include "presentation/hyperlinks.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/folio_tables.h"
#include "presentation/presentation_doc.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"
#include "support/scribex.h"
#include "win/unicode.h"

namespace {

// Turns a null string into an empty one, so a failure message can be built from any row.
std::string win_to(const char16_t* s) { return win::to_utf8(s ? s : u""); }

// ---- Text rules (no PDF library) ----

class LinkTextTest : public ::testing::Test {
protected:
    // The functions under test take just the text, so the hyperlink base and the other options
    // reach them through these globals.
    void SetUp() override {
        gScribex = &scribex_;
        gScribexOptions = &scribex_.options;
    }
    // The conversion object ends with the fixture, and the globals would otherwise point at freed
    // memory in the next test.
    void TearDown() override {
        gScribex = nullptr;
        gScribexOptions = nullptr;
    }
    CScribex scribex_;
};

TEST_F(LinkTextTest, UrlSchemesCompareWithoutCase) {
    struct Case {
        const char16_t* text;
        bool url;
    } cases[] = {
        {u"http://example.com", true},
        {u"HTTPS://EXAMPLE.COM", true},
        {u"Mailto:a@b.c", true},
        {u"www.example.com", true},
        {u"WWW.example.com", true},
        {u"ftp:x", true},
        {u"file:///C:/x.txt", false},
        {u"docs\\a.pptx", false},
        {u"", false},
        {u"http", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsUrlScheme(_bstr_t(c.text)), c.url) << win_to(c.text);
}

TEST_F(LinkTextTest, RelativeLinksJoinTheHyperlinkBaseWithOneSeparator) {
    struct Case {
        const char16_t* base;
        const char16_t* link;
        const char16_t* resolved;
    } cases[] = {
        {u"http://host/base", u"a/b.html", u"http://host/base/a/b.html"},
        {u"http://host/base/", u"/a/b.html", u"http://host/base/a/b.html"},
        {u"Z:\\docs", u"\\x.pptx", u"Z:\\docs\\x.pptx"},
        {u"Z:\\docs\\", u"x.pptx", u"Z:\\docs\\x.pptx"},
        {u"Z:\\docs", u"x.pptx", u"Z:\\docs\\x.pptx"},
        {u"Z:\\docs", u"\\\\server\\share\\x.pptx", u"\\\\server\\share\\x.pptx"},
        {u"Z:\\docs", u"C:\\x.pptx", u"C:\\x.pptx"},
        {u"Z:\\docs", u"a/b.html", u"a/b.html"},  // "/" joins only a web base
        {u"http://host", u"https://other/x", u"https://other/x"},
        {u"", u"x.pptx", u"x.pptx"},
    };
    for (const Case& c : cases) {
        scribex_.options.hyperlinkBase = c.base;
        _bstr_t link(c.link);
        ResolveRelativeLink(&link);
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(link)), std::u16string(c.resolved))
            << win_to(c.base) << " + " << win_to(c.link);
    }
}

// The text has the form "id,index,title". Kind 7 is a slide, 1 to 4 are the relative and end
// jumps, and 0 means no target. The name stops at the first space, so "Summary of the year" gives
// "Summary".
TEST_F(LinkTextTest, SubAddressNamesASlideOrAJumpOrNothing) {
    struct Case {
        const char16_t* text;
        int kind;
        int id;
        int index;
        const char* name;
    } cases[] = {
        {u"301,3,Summary of the year", 7, 301, 3, "Summary"},
        {u"-1,-1,NEXT", 1, -1, -1, "NEXT"},
        {u"-1,-1,PREV", 2, -1, -1, "PREV"},
        {u"-1,-1,FIRST", 3, -1, -1, "FIRST"},
        {u"-1,-1,LAST", 4, -1, -1, "LAST"},
        {u"-1,-1,next", 0, -1, -1, "next"},  // the words are exact
        {u"256,1", 7, 256, 1, ""},
        // Not "id,index,...": the preset record names no slide.
        {u"Slide 3", 0, 0, 0, ""},
        {u"12", 0, 12, 0, ""},
        {u"", 0, 0, 0, ""},
        {u"99999999999,1,X", 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        LinkSubAddress parsed;
        // An arbitrary id set beforehand, so that a matching value afterwards must have come from
        // the parser.
        parsed.slideId = 77;
        EXPECT_EQ(ParseLinkSubAddress(_bstr_t(c.text), &parsed), c.kind) << win_to(c.text);
        // A row with kind 0 and id 0 checks the return value alone. "12" is the row in between: it
        // has no target, yet its id 12 is stored, so callers must go by the kind and not by the
        // id. 99999999999 does not fit a 32-bit id and gives kind 0.
        if (c.kind != 0 || c.id != 0) {
            EXPECT_EQ(parsed.slideId, c.id) << win_to(c.text);
            EXPECT_EQ(parsed.slideIndex, c.index) << win_to(c.text);
        }
        if (c.kind != 0) {
            EXPECT_STREQ(parsed.name, c.name) << win_to(c.text);
        }
    }
}

// ---- Action settings of the fixture decks ----

class ActionSettingTest : public presentation_test::PresentationTest {
protected:
    PowerPoint::ShapePtr shape_named(long slide_index, const char16_t* name) {
        return slide(slide_index)->GetShapes()->Item(_variant_t(name));
    }
};

// Activation 1 is a mouse click and 2 is the pointer moving over the shape, as for "Web". A macro
// or a plain media shape counts as having no action.
TEST_F(ActionSettingTest, LinkKindsAreReadAndOthersAreNot) {
    start_conversion("placeholders_media");
    struct Case {
        const char16_t* shape;
        int found;
        int action;
        int activation;
    } cases[] = {
        {u"First", 1, 3, 1}, {u"Last", 1, 4, 1}, {u"Program", 1, 9, 1}, {u"Web", 1, 7, 2},
        {u"Jump", 1, 7, 1},  {u"End", 0, 0, 0},  {u"Macro", 0, 0, 0},   {u"clip.mp4", 0, 0, 0},
    };
    for (const Case& c : cases) {
        CShape shape;
        shape.m_pptShape = shape_named(2, c.shape);
        // All four bits go in so that the call can be seen taking some away. With a link found the
        // media bit goes and the link bits stay; without one it is the other way round. The
        // structure bit survives both.
        uint32_t flags = kShapeWebLinks | kShapeDocumentLinks | kShapeMedia | kShapeStructElem;
        scribex_->options.convertInternalLinks = 1;
        ASSERT_EQ(shape.CollectHyperlinks(&flags), 0);
        EXPECT_EQ(shape.m_hasAction, c.found) << win_to(c.shape);
        if (!c.found) {
            EXPECT_EQ(shape.m_linkInfo, nullptr);
            EXPECT_EQ(flags, kShapeMedia | kShapeStructElem) << win_to(c.shape);
            continue;
        }
        ASSERT_NE(shape.m_linkInfo, nullptr);
        EXPECT_EQ(shape.m_linkInfo->action, c.action) << win_to(c.shape);
        EXPECT_EQ(shape.m_linkInfo->activation, c.activation) << win_to(c.shape);
        EXPECT_EQ(flags, kShapeWebLinks | kShapeDocumentLinks | kShapeStructElem) << win_to(c.shape);
        delete shape.m_linkInfo;
        // The record was freed by hand, so the pointer is cleared before the shape is destroyed.
        shape.m_linkInfo = nullptr;
    }
}

// On this route the deck is prepared for the engine: a program action (9) is rewritten in the
// shape's settings as a hyperlink (7) to the program's path. Without permission to launch, the
// call returns 0 and the setting stays at 9.
TEST_F(ActionSettingTest, EngineRouteRunsAProgramOnlyWithLaunchActions) {
    start_conversion("placeholders_media");
    scribex_->options.conversionRoute = 1;
    PowerPoint::ShapePtr program = shape_named(2, u"Program");
    PowerPoint::ActionSettingsPtr settings = program->GetActionSettings();

    scribex_->options.allowLaunchActions = 0;
    LinkInfo* link = nullptr;
    EXPECT_EQ(ReadActionSetting(nullptr, &link, settings, 1), 0);
    // The output pointer itself may be null as well.
    EXPECT_EQ(ReadActionSetting(nullptr, nullptr, settings, 1), 0);
    EXPECT_EQ(settings->Item(PowerPoint::ppMouseClick)->GetAction(), 9);  // left for the engine to ignore

    scribex_->options.allowLaunchActions = 1;
    EXPECT_EQ(ReadActionSetting(nullptr, &link, settings, 1), 1);
    EXPECT_EQ(link, nullptr);  // the engine writes it; no 3-D format keeps it here
    PowerPoint::ActionSettingPtr click = settings->Item(PowerPoint::ppMouseClick);
    EXPECT_EQ(click->GetAction(), 7);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(click->GetHyperlink()->GetAddress())), u"C:\\tools\\run.exe");
}

// The mouse-over link is carried over to the click setting, which then holds action 7 and the
// address.
TEST_F(ActionSettingTest, EngineRouteMovesAMouseOverLinkToTheEmptyClickSetting) {
    start_conversion("placeholders_media");
    scribex_->options.conversionRoute = 1;
    PowerPoint::ActionSettingsPtr settings = shape_named(2, u"Web")->GetActionSettings();
    // The starting condition of the test: the click setting has no action, so nothing of the
    // user's is overwritten by the move.
    ASSERT_EQ(settings->Item(PowerPoint::ppMouseClick)->GetAction(), 0);
    LinkInfo* link = nullptr;
    // The last argument picks the setting to read: 1 is the click and 2 the mouse-over, the same
    // numbers as PowerPoint's own constants.
    EXPECT_EQ(ReadActionSetting(nullptr, &link, settings, 2), 1);
    PowerPoint::ActionSettingPtr click = settings->Item(PowerPoint::ppMouseClick);
    EXPECT_EQ(click->GetAction(), 7);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(click->GetHyperlink()->GetAddress())),
              u"https://example.com/x");
}

// A container of a chosen kind that puts nothing anywhere.
class TestContainer : public CShapeContainer {
public:
    // Sets the kind directly, since the kind of container is what the link code under test has to
    // tell apart.
    explicit TestContainer(int32_t k) { kind = k; }
    void GetPptObject(IDispatch** out) override { *out = nullptr; }
    int AddShape(PowerPoint::Shape*, bool*) override { return -13; }
};

TEST_F(ActionSettingTest, OnMastersOrdinaryShapesCarryNoLinks) {
    start_conversion("basic");
    PowerPoint::ShapePtr button = shape_named(1, u"Next Button");  // a rectangle, not an action button
    TestContainer slide_container(kContainerSlide);
    TestContainer master(kContainerMaster);
    // The same rectangle is read twice and only the container differs, so the change from found to
    // not found is due to the master alone.
    for (TestContainer* container : {&slide_container, &master}) {
        CShape shape;
        shape.m_pptShape = button;
        shape.m_container = container;
        uint32_t flags = kShapeWebLinks;
        shape.CollectHyperlinks(&flags);
        EXPECT_EQ(shape.m_hasAction, container == &master ? 0 : 1);
        delete shape.m_linkInfo;
        shape.m_linkInfo = nullptr;
    }
}

// ---- Link annotations in a PDF ----

class LinkPdfTest : public presentation_test::LoadedPresentationTest {
protected:
    // Provides three pages, so that jumps have somewhere to go, and makes the first the current
    // one, where the annotations land. The boxes of slide and page are equal.
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        doc_ = PDDocCreate();
        const FixedRect media{0, 540 << 16, 960 << 16, 0};
        // Each page is inserted after page i - 1, and -1 stands for the front, so the pages come
        // out in order.
        for (int i = 0; i < 3; ++i) PDPageRelease(PDDocCreatePage(doc_, i - 1, &media));
        page_ = PDDocAcquirePage(doc_, 0);
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        s.pageBox = media;
        s.slideBox = media;
        s.slideOrientation = 2;
        // Only the name is set; the tests of this fixture do not save the PDF.
        s.options.finalPdfName = _bstr_t(pdf_test::windows_path(path("out.pdf")).c_str());
    }
    void TearDown() override {
        if (doc_) {
            // SlideJump hands its document object to the conversion and it is deleted here; in the
            // other tests the pointer may be null, which delete accepts.
            delete scribex_->presentationDoc;
            scribex_->presentationDoc = nullptr;
            PDPageRelease(page_);
            PDDocClose(doc_);
        }
        LoadedPresentationTest::TearDown();
    }

    // The annotations of the current page, oldest first.
    int annot_count() { return PDPageGetNumAnnots(page_); }
    CosObj annot(int i) { return PDAnnotGetCosObj(PDPageGetAnnot(page_, i)); }
    static std::string name_of(CosObj obj) {
        // A missing or differently typed entry gives an empty string, so a comparison fails with a
        // readable message.
        return CosObjGetType(obj) == kCosName ? AtomGetString(CosNameValue(obj)) : std::string();
    }
    static CosObj get(CosObj dict, const char* key) { return CosDictGet(dict, AtomFromString(key)); }
    static std::string string_of(CosObj obj) {
        int64_t length = 0;
        const char* bytes = CosStringValue(obj, &length);
        // Uses the reported length, because a PDF string may contain zero bytes.
        return std::string(bytes, size_t(length));
    }
    // The 0-based page a GoTo action of the annotation jumps to, -1 for none.
    int goto_page(CosObj annot) {
        CosObj action = get(annot, "A");
        if (name_of(get(action, "S")) != "GoTo") return -1;
        CosObj dest = get(action, "D");
        CosObj target = CosArrayGet(dest, 0);
        for (int i = 0; i < PDDocGetNumPages(doc_); ++i) {
            PDPage p = PDDocAcquirePage(doc_, i);
            // A destination names its page by object and not by number, so the number is found by
            // comparing each page's object with the target.
            const bool same = CosObjEqual(PDPageGetCosObj(p), target);
            PDPageRelease(p);
            if (same) return i;
        }
        return -1;
    }
    // Writes a link and drops the annotation handed back. The tests count annotations instead,
    // because the result is 0 also when the options or a missing target mean that no link is
    // written.
    int write(const LinkInfo& link) {
        CosObj made{};
        return WriteLinkAction(nullptr, &link, &rect_, &made);
    }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    // Left 10, top 100, right 200 and bottom 50 in fixed-point points; y grows upwards, so the top
    // is the larger number.
    FixedRect rect_{10 << 16, 100 << 16, 200 << 16, 50 << 16};
};

TEST_F(LinkPdfTest, UriKeepsItsCharactersAsUtf8PercentEncoded) {
    LinkInfo link;
    link.action = kActionHyperlink;
    link.address = u"HTTPS://example.com/caf\u00e9 menu?q=\u00e4&x=%41";
    link.subAddress = u"top";
    ASSERT_EQ(write(link), 0);
    ASSERT_EQ(annot_count(), 1);
    CosObj action = get(annot(0), "A");
    EXPECT_EQ(name_of(get(action, "S")), "URI");
    // The accented e, U+00E9, is C3 A9 in UTF-8 and becomes %C3%A9, and the space becomes %20. The
    // existing %41 is neither decoded nor escaped again to %2541, the scheme keeps its capitals,
    // and the sub-address follows a "#".
    EXPECT_EQ(string_of(get(action, "URI")), "HTTPS://example.com/caf%C3%A9%20menu?q=%C3%A4&x=%41#top");
    EXPECT_EQ(name_of(get(annot(0), "Subtype")), "Link");
}

// Slides 1 and 3 of three are converted: slide 3 (id 301) is page 2. A slide
// without a page here goes to the last page, unless the product's feature
// flag drops such links (read once per process: each case runs alone).
class SlideJump : public LinkPdfTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SlideJump, TargetsThePageOfTheSlideInThisConversion) {
    const bool dropped = GetParam();
    // Has to come before the first link is written, because the first reading of the flag holds
    // for the rest of the process.
    if (dropped)
        import_reg(
            "[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Lumora Vela\\KX\\FeatureState]\n"
            "\"QRV-4345055\"=dword:00000001\n");
    auto* doc = new CPresentationDoc();
    // The list holds slides 1 and 3 at positions 0 and 1, and the position gives the page: id 301
    // lands on page 1 although the sub-address says index 3.
    for (long index : {1L, 3L}) {
        auto* s = new CSlide();
        s->slide = slide(index);
        doc->slides.push_back(s);
    }
    doc->slideCount = 2;
    scribex_->presentationDoc = doc;
    scribex_->options.convertInternalLinks = 1;

    struct Case {
        const char16_t* sub;
        int page;  // -1: no link
    };
    // This is the last page of the PDF, index 2, and not that of the converted slides, which would
    // be 1. Three pages for two slides keep the two answers apart.
    const int last = PDDocGetNumPages(doc_) - 1;
    const Case cases[] = {
        {u"301,3,Summary", 1},
        {u"300,2,Details", dropped ? -1 : last},  // a slide that is not converted has no page
        {u"999,9,Gone", 0},                       // a slide that no longer exists: the page with the link
        {u"Details", -1},                         // not a slide reference
    };
    for (const Case& c : cases) {
        // The annotations of earlier rows stay on the page, so the count before the call is also
        // the index of the one this row adds.
        const int before = annot_count();
        LinkInfo link;
        link.action = kActionHyperlink;
        link.subAddress = c.sub;
        ASSERT_EQ(write(link), 0);
        if (c.page < 0) {
            EXPECT_EQ(annot_count(), before) << win_to(c.sub);
            continue;
        }
        ASSERT_EQ(annot_count(), before + 1) << win_to(c.sub);
        EXPECT_EQ(goto_page(annot(before)), c.page) << win_to(c.sub);
    }
}

INSTANTIATE_TEST_SUITE_P(FeatureFlag, SlideJump, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dropped" : "ToTheLastPage"; });

// A jump can come as a sub-address, "-1,-1,NEXT", or as an action code of its own. Both end as
// named actions, which hold no page number and so need no slide list.
TEST_F(LinkPdfTest, NamedJumpsAndTheLinkOptions) {
    scribex_->options.convertInternalLinks = 1;
    LinkInfo next;
    next.action = kActionHyperlink;
    next.subAddress = u"-1,-1,NEXT";
    LinkInfo last;
    last.action = kActionLastSlide;
    ASSERT_EQ(write(next), 0);
    ASSERT_EQ(write(last), 0);
    ASSERT_EQ(annot_count(), 2);
    EXPECT_EQ(name_of(get(get(annot(0), "A"), "N")), "NextPage");
    EXPECT_EQ(name_of(get(get(annot(1), "A"), "N")), "LastPage");

    scribex_->options.convertInternalLinks = 0;
    ASSERT_EQ(write(last), 0);
    LinkInfo web;
    web.action = kActionHyperlink;
    web.address = u"www.example.com";
    scribex_->options.convertExternalLinks = 0;
    ASSERT_EQ(write(web), 0);
    // Each of the last two writes was stopped by its own option, internal or external, and still
    // returned 0; the count stays at 2.
    EXPECT_EQ(annot_count(), 2);
}

TEST_F(LinkPdfTest, FileLinksLaunchOnlyWhenAllowed) {
    scribex_->options.convertInternalLinks = 1;
    LinkInfo file;
    file.action = kActionHyperlink;
    file.address = u"notes.txt";

    scribex_->options.allowLaunchActions = 0;
    // A link to a file that may not be launched is left out without an error, so the conversion
    // goes on.
    ASSERT_EQ(write(file), 0);
    EXPECT_EQ(annot_count(), 0);

    scribex_->options.allowLaunchActions = 1;
    ASSERT_EQ(write(file), 0);
    ASSERT_EQ(annot_count(), 1);
    CosObj action = get(annot(0), "A");
    EXPECT_EQ(name_of(get(action, "S")), "Launch");
    // The deck lies in another temporary folder than the PDF; the
    // filespec names the file beside the deck either way.
    CosObj fileSpec = get(action, "F");
    // A file specification may also be a plain string; here it must be a dictionary, whose own F
    // entry holds the path.
    ASSERT_EQ(CosObjGetType(fileSpec), kCosDict);
    const std::string target = string_of(get(fileSpec, "F"));
    EXPECT_NE(target.find("notes.txt"), std::string::npos) << target;
}

// Follows each option to its entry in the annotation: width 2 is the third number of Border, style
// 1 adds a dash array as the fourth, and highlight mode 2 becomes "I".
TEST_F(LinkPdfTest, AppearanceAndStrictFlagsFollowTheOptions) {
    ConversionOptions& o = scribex_->options;
    o.linkBorderWidth = 2;
    o.linkBorderStyle = 1;
    o.linkColor = 5;
    o.linkHighlightMode = 2;
    o.strictStructure = 1;
    LinkInfo web;
    web.action = kActionHyperlink;
    web.address = u"https://example.com";
    ASSERT_EQ(write(web), 0);
    ASSERT_EQ(annot_count(), 1);
    CosObj a = annot(0);
    CosObj border = get(a, "Border");
    ASSERT_EQ(CosArrayLength(border), 4);
    EXPECT_EQ(CosIntegerValue(CosArrayGet(border, 2)), 2);
    EXPECT_EQ(CosArrayLength(CosArrayGet(border, 3)), 3);
    CosObj color = get(a, "C");
    EXPECT_EQ(CosIntegerValue(CosArrayGet(color, 0)), 1);
    EXPECT_EQ(CosIntegerValue(CosArrayGet(color, 1)), 0);
    EXPECT_EQ(name_of(get(a, "H")), "I");
    // The mask picks the Invisible, Hidden, Print and NoView bits. Strict structure wants Print
    // set and the other three clear, which leaves exactly 4; any other flags are ignored.
    EXPECT_EQ(PDAnnotGetFlags(PDPageGetAnnot(page_, 0)) & (1 | 2 | 4 | 32), 4u);
}

// Each of the two containers gets two calls. The slide's shape adds one annotation and answers the
// second call with 1, the master's shape adds one each time, which makes 3 in all.
TEST_F(LinkPdfTest, ShapeLinkElementsReferenceTheirAnnotation) {
    TestContainer slide(kContainerSlide);
    TestContainer master(kContainerMaster);
    PDSElement parent{};
    PDSElementCreate(doc_, &parent);
    for (TestContainer* container : {&slide, &master}) {
        CShape shape;
        shape.m_container = container;
        // The flags and the link record are filled in by hand, in place of a run of
        // CollectHyperlinks.
        shape.m_actionFlags = kShapeWebLinks;
        shape.m_linkInfo = new LinkInfo();
        shape.m_linkInfo->action = kActionHyperlink;
        shape.m_linkInfo->address = u"https://example.com";
        shape.m_bbox = rect_;

        PDSElement link{};
        ASSERT_EQ(shape.WriteLinkAnnotation(parent, &link), 0);
        ASSERT_NE(CosObjGetType(link), kCosNull);
        EXPECT_EQ(std::string(AtomGetString(PDSElementGetType(link))), "Link");
        CosObj kid{}, page{};
        PDEContainer mc = nullptr;
        ASSERT_EQ(PDSElementGetNumKids(link), 1);
        // The kid must be an object reference to the annotation just added, which is the last on
        // the page; this ties the Link element to the area that can be clicked.
        EXPECT_EQ(std::string(AtomGetString(PDSElementGetKid(link, 0, &kid, &mc, &page))), "OBJR");
        EXPECT_TRUE(CosObjEqual(kid, annot(annot_count() - 1)));

        // A slide's shape writes its link once; a master's on every page.
        const int again = shape.WriteLinkAnnotation(parent, &link);
        EXPECT_EQ(again, container == &slide ? 1 : 0);
        delete shape.m_linkInfo;
        shape.m_linkInfo = nullptr;
    }
    EXPECT_EQ(annot_count(), 3);
}

// Starts as a Figure holding a Link that holds the annotation, and ends as a Link holding a Figure
// and the annotation. The two elements swap their types instead of their places, so afterwards the
// variable figure is the Link and link is the Figure.
TEST_F(LinkPdfTest, PromotedLinkHoldsTheAnnotationAndTheShapeElementInside) {
    LinkInfo web;
    web.action = kActionHyperlink;
    web.address = u"https://example.com";
    CosObj made{};
    ASSERT_EQ(WriteLinkAction(nullptr, &web, &rect_, &made), 0);
    PDSElement figure{}, link{};
    PDSElementCreate(doc_, &figure);
    PDSElementSetType(figure, AtomFromString("Figure"));
    PDSElementCreate(doc_, &link);
    PDSElementSetType(link, AtomFromString("Link"));
    PDSElementInsertKid(figure, FOLIO_AFTER_LAST, link);
    PDSElementInsertOBJRKid(link, PDPageGetCosObj(page_), made, FOLIO_AFTER_LAST);

    // Goes in as the outer element and comes back as the inner one, so the caller goes on with the
    // element that now stands for the shape.
    PDSElement element = figure;
    ASSERT_EQ(PromoteLinkElement(&element), 0);
    EXPECT_TRUE(CosObjEqual(element, link));
    EXPECT_EQ(std::string(AtomGetString(PDSElementGetType(figure))), "Link");
    EXPECT_EQ(std::string(AtomGetString(PDSElementGetType(link))), "Figure");
    // Index 0 is the inner Figure and index 1 the annotation's reference, which has moved up and
    // left the Figure empty.
    ASSERT_EQ(PDSElementGetNumKids(figure), 2);
    CosObj kid{}, page{};
    PDEContainer mc = nullptr;
    EXPECT_EQ(std::string(AtomGetString(PDSElementGetKid(figure, 1, &kid, &mc, &page))), "OBJR");
    EXPECT_EQ(PDSElementGetNumKids(link), 0);

    // Without a Link kid nothing changes.
    PDSElement plain = link;
    ASSERT_EQ(PromoteLinkElement(&plain), 0);
    EXPECT_TRUE(CosObjEqual(plain, link));
}

}  // namespace
