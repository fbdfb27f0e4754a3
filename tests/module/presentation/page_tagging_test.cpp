// Per-page tagging of a slide over pages made here with the real PDF
// library: page size check, page boxes, the printer's white background, the
// page written back, and the engine's structure completed.
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "presentation/marker_lines.h"
#include "presentation/master.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

using namespace presentation_test;

namespace {

// Points become 16.16 fixed-point numbers, with the fraction cut toward zero: X(1.5) is 98304. The
// largest page made here, 20000 points, gives 1310720000, still inside a signed 32-bit value;
// 32768 points would not fit.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }
double P(Fixed v) { return double(v) / 65536.0; }

// Gives each test an empty PDF document wired into a started conversion. Tests build pages with
// Page, draw on them with Line and Rect, and hand them to a CSlide from Slide. The conversion
// object is shared by all slides of a test, so a loop over cases has to reset the fields that an
// earlier case may have changed.
class PageTaggingTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");  // 960 x 540 points
        s.slideOrientation = 2;
        s.options.rgbOutputCondition = "sRGB IEC61966-2.1";
        In([&] {
            doc_ = PDDocCreate();
            s.pdDoc = doc_;
            s.cosDoc = PDDocGetCosDoc(doc_);
            // The structure tree root starts as the null object, not as an empty root. The
            // WriteSlide test later reads a kid from it, so the code under test has to put a real
            // root here.
            s.structTreeRoot = CosNewNull();
        });
    }
    void TearDown() override {
        // Slides go first because they can still refer to pages of the document that is closed
        // next.
        slides_.clear();
        In([&] { PDDocClose(doc_); });
        // The handle is cleared before the base class tears down, so nothing there can reach the
        // closed document through the conversion.
        scribex_->pdDoc = nullptr;
        LoadedPresentationTest::TearDown();
    }
    template <class Body>
    void In(Body&& body) {
        // Library errors raised in the body come back as a nonzero code and fail the test. The
        // assertion returns from this helper only, so the test itself goes on; callers therefore
        // start their results with values that no check accepts, such as the -1 in Count.
        ASSERT_EQ(FolioErrorFrame(body), 0);
    }
    CScribex& S() { return *scribex_; }

    // A slide of the conversion on the given page of the PDF.
    CSlide& Slide(int pageIndex) {
        // Each slide lives on the heap, so references handed out earlier stay valid when the
        // vector grows.
        slides_.push_back(std::make_unique<CSlide>());
        CSlide& sl = *slides_.back();
        sl.SetDocument(&S(), &S().options);
        // Every CSlide shares the presentation's slide 1; only the page index tells them apart.
        sl.slide = slide(1);
        sl.pageIndex = pageIndex;
        return sl;
    }
    // A page with its content; whoever tags it releases both.
    std::pair<PDPage, PDEContent> Page(double width, double height) {
        std::pair<PDPage, PDEContent> out{};
        In([&] {
            // FixedRect is ordered left, top, right, bottom, and PDF heights grow upwards, so the
            // height goes into the second place.
            FixedRect box{0, X(height), X(width), 0};
            // The new page goes after the last one. In an empty document the index is 0 - 1 = -1,
            // which puts the page before the first.
            out.first = PDDocCreatePage(doc_, PDDocGetNumPages(doc_) - 1, &box);
            out.second = PDPageAcquirePDEContent(out.first, nullptr);
        });
        return out;
    }
    // A hairline stroked in the RGB colour 0x00BBGGRR, page points.
    void Line(PDEContent c, double x0, double y0, double x1, double y1, uint32_t rgb = 0) {
        In([&] {
            PDEPath path = PDEPathCreate();
            PDEPathAddSegment(path, kPDEMoveTo, X(x0), X(y0), 0, 0, 0, 0);
            PDEPathAddSegment(path, kPDELineTo, X(x1), X(y1), 0, 0, 0, 0);
            PDEPathSetPaintOp(path, kPDEStroke);
            PDEGraphicState gs{};
            PDEDefaultGState(&gs, sizeof gs);
            gs.strokeColor.space = PDEColorSpaceCreateFromName(A("DeviceRGB"));
            gs.strokeColor.value.count = 3;
            // The lowest byte is red, so component 0 is red and component 2 is blue. A byte is
            // scaled so that 255 becomes exactly 65536, which is 1.0 in fixed point; 128 becomes
            // 32896.
            for (int i = 0; i < 3; ++i) gs.strokeColor.value.comps[i] = Fixed(((rgb >> (8 * i)) & 0xFF) * 65536 / 255);
            gs.lineWidth = 0;
            PDEElementSetGState(path, &gs, sizeof gs);
            // The path holds its own reference to the colour space once the state is set, so the
            // one from the creation is given back here. The path itself is released the same way
            // after it joins the content.
            PDERelease(gs.strokeColor.space);
            PDEContentAddElem(c, FOLIO_AFTER_LAST, path);
            PDERelease(path);
        });
    }
    // The returned path is kept alive only by the content it was added to. Tests may compare the
    // pointer to see whether an element was moved or replaced, but must not release it.
    PDEPath Rect(PDEContent c, double left, double bottom, double right, double top, int paint = kPDEFill,
                 const char* space = nullptr) {
        PDEPath path = nullptr;
        In([&] {
            path = PDEPathCreate();
            // A rectangle segment takes a corner and a size, not two corners: from 100 to 200 the
            // width passed is 100.
            PDEPathAddSegment(path, kPDERect, X(left), X(bottom), X(right - left), X(top - bottom), 0, 0);
            PDEPathSetPaintOp(path, paint);
            if (space) {
                PDEGraphicState gs{};
                PDEDefaultGState(&gs, sizeof gs);
                gs.fillColor.space = PDEColorSpaceCreateFromName(A(space));
                PDEElementSetGState(path, &gs, sizeof gs);
                PDERelease(gs.fillColor.space);
            }
            PDEContentAddElem(c, FOLIO_AFTER_LAST, path);
            PDERelease(path);
        });
        return path;
    }
    int32_t Count(PDEContent c) {
        // Stays -1 if the library call fails, a count that no test expects.
        int32_t n = -1;
        In([&] { n = PDEContentGetNumElems(c); });
        return n;
    }
    FixedRect Box(PDPage page, const char* name) {
        FixedRect r{};
        In([&] { PDPageGetBox(page, A(name), &r); });
        return r;
    }
    // The numbers come in FixedRect order, left, top, right, bottom, so top is the larger height.
    // The tolerance is in points and applies to each edge alone.
    void ExpectBox(const FixedRect& r, double left, double top, double right, double bottom, double within = 0.01) {
        EXPECT_NEAR(P(r.left), left, within);
        EXPECT_NEAR(P(r.top), top, within);
        EXPECT_NEAR(P(r.right), right, within);
        EXPECT_NEAR(P(r.bottom), bottom, within);
    }

    PDDoc doc_ = nullptr;
    std::vector<std::unique_ptr<CSlide>> slides_;
};

// The first page's slide area, from the full-slide line or (without one)
// the slide centred on the paper, is the crop box of every page.
TEST_F(PageTaggingTest, FirstPageFindsTheSlideAreaWithOrWithoutTheFullSlideLine) {
    struct Case {
        const char* name;
        int route, orientation;
        int32_t fitToPage;
        double width, height;
        bool line;
        double left, top, right, bottom, scale;
    };
    // Centring on 1000 x 600 leaves (1000 - 960) / 2 = 20 at the sides and (600 - 540) / 2 = 30
    // below, so the top is 570. On the turned page the slide is 540 x 960 and the margins swap. On
    // 612 x 792 the height limits the scale: 792 / 960 = 0.825, the width becomes 540 * 0.825 =
    // 445.5, and the left edge is (612 - 445.5) / 2 = 83.25.
    const Case cases[] = {
        {"full-slide line", 0, 2, 0, 1000, 600, true, 20, 570, 980, 30, 1},
        {"no line: centred", 0, 2, 0, 1000, 600, false, 20, 570, 980, 30, 1},
        {"no line, turned page: centred", 0, 1, 0, 600, 1000, false, 30, 980, 570, 20, 1},
        {"no line, fitted to Letter paper", 0, 1, -1, 612, 792, false, 83.25, 792, 528.75, 0, 0.825},
        {"engine: the media box", 1, 1, 0, 960, 540, false, 0, 540, 960, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S().options.conversionRoute = c.route;
        S().conversionRouteCopy = c.route;
        S().slideOrientation = c.orientation;
        S().largePageLimit = c.fitToPage;
        // The area found by the case before is wiped, so that each case has to find its own.
        S().slideBox = FixedRect{};
        auto [page, content] = Page(c.width, c.height);
        Rect(content, 100, 100, 200, 200);
        // The line runs from the top left to the bottom right corner of the slide, so its two ends
        // give the whole area.
        if (c.line) Line(content, 20, 570, 980, 30);
        CSlide& sl = Slide(0);
        EXPECT_GE(sl.TagPageContent(page, content), 0);
        // An area taken from a drawn line is allowed to be off by up to 0.6 points; a computed one
        // has to match almost exactly.
        ExpectBox(S().slideBox, c.left, c.top, c.right, c.bottom, c.line ? 0.6 : 0.01);
        ExpectBox(Box(page, "CropBox"), c.left, c.top, c.right, c.bottom, c.line ? 0.6 : 0.01);
        // The line is the pass's own: it leaves the printed content.
        EXPECT_EQ(Count(content), 1);
        EXPECT_EQ(S().contentCount, 1);
        EXPECT_NEAR(S().pageScale, c.scale, 0.002);
        EXPECT_NEAR(S().markerScale, c.scale, 0.002);
        // The engine case starts with orientation 1 on a page that is wider than high, so a 2 here
        // shows that tagging has set it from the page.
        if (c.route == 1) {
            EXPECT_EQ(S().slideOrientation, 2);
        }
        sl.ReleasePage();
    }
}

TEST_F(PageTaggingTest, LaterPagesTakeTheFirstPagesBoxAndPresentBoxesBecomeCopies) {
    auto [first, firstContent] = Page(1000, 600);
    CSlide& one = Slide(0);
    ASSERT_GE(one.TagPageContent(first, firstContent), 0);

    auto [second, secondContent] = Page(1000, 600);
    In([&] {
        CosObj dict = PDPageGetCosObj(second);
        CosObj trim = CosNewArray(S().cosDoc, false, 4);
        // The entries 0, 1, 2, 3 match no box of this page, so the check below passes only if the
        // trim box is overwritten.
        for (int i = 0; i < 4; ++i) CosArrayPut(trim, i, CosNewInteger(S().cosDoc, false, i));
        CosDictPut(dict, A("TrimBox"), trim);
    });
    S().slideBox.left += X(1);  // what the first page stored, not a new search
    CSlide& two = Slide(1);
    ASSERT_GE(two.TagPageContent(second, secondContent), 0);
    ExpectBox(Box(second, "CropBox"), 21, 570, 980, 30);
    ExpectBox(Box(second, "TrimBox"), 21, 570, 980, 30);
    // Both start as true, so a failed library call cannot look like an absent box.
    bool bleed = true, art = true;
    In([&] {
        bleed = CosDictKnown(PDPageGetCosObj(second), A("BleedBox"));
        art = CosDictKnown(PDPageGetCosObj(second), A("ArtBox"));
    });
    EXPECT_FALSE(bleed);
    EXPECT_FALSE(art);
}

// Silent, the size question answers "no" and the page is refused.
TEST_F(PageTaggingTest, PageSizeCheckRefusesSmallAndOversizedPagesAndAsksOnce) {
    // The expected value is what TagPageContent returns for a page whose size is checked: 0 when
    // it is accepted, -1 when it is refused.
    struct Case {
        const char* name;
        int32_t fitToPage;
        double width, height;
        int expected;
    };
    // The limits are inclusive and depend on the fit-to-page setting. Without it a side may have
    // 14400 points and the page must not be smaller than the slide, which is 960 wide here. With
    // it 1191 x 1684 still passes, one more point of width does not, and there is no lower limit.
    const Case cases[] = {
        {"smaller than the slide", 0, 900, 540, -1},
        {"14400 wide", 0, 14400, 540, 0},
        {"one point wider than 14400", 0, 14401, 540, -1},
        {"fit to page: 1191 x 1684", 1, 1191, 1684, 0},
        {"fit to page: 1192 x 1684", 1, 1192, 1684, -1},
        {"fit to page: smaller than the slide is not looked at", 1, 100, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S().largePageLimit = c.fitToPage;
        // The flag must be cleared for each case. Once it is set, a page is let through with the
        // result 1 and its size would not be tested.
        S().sizeQuestionAsked = 0;
        S().errorShown = 0;
        auto [page, content] = Page(c.width, c.height);
        CSlide& sl = Slide(1);
        EXPECT_EQ(sl.TagPageContent(page, content), c.expected);
        EXPECT_EQ(S().errorShown, c.expected < 0 ? 1 : 0);
        // A refused page is released at once and never becomes the current one.
        EXPECT_EQ(sl.page == nullptr, c.expected < 0);
        if (c.expected < 0) {
            EXPECT_EQ(S().currentPage, nullptr);
        }
        // This also runs for refused slides, which hold no page at this point.
        sl.ReleasePage();
    }
    // Once asked, later pages are not looked at any more.
    S().largePageLimit = 0;
    S().sizeQuestionAsked = 0;
    // The refusal of this page sets the asked flag. The next page is too large in both directions,
    // yet it returns 1, which tells a page that was not looked at from one that was checked and
    // accepted with 0.
    auto [asked, askedContent] = Page(20000, 540);
    EXPECT_EQ(Slide(1).TagPageContent(asked, askedContent), -1);
    auto [page, content] = Page(20000, 20000);
    EXPECT_EQ(Slide(2).TagPageContent(page, content), 1);
}

TEST_F(PageTaggingTest, WhiteBackgroundGoesOnlyWhenItCoversThePageBox) {
    // The background has to match the page box to within less than 3 points: 2.9 is removed, 3.0
    // stays. It also has to be filled with a plain colour, so a stroked path and a pattern fill
    // both stay.
    struct Case {
        const char* name;
        double grow;  // on the right edge
        int paint;
        const char* space;
        bool inSpan;
        bool removed;
    };
    const Case cases[] = {
        {"2.9 points larger", 2.9, kPDEFill, nullptr, false, true},
        {"3.0 points larger", 3.0, kPDEFill, nullptr, false, false},
        {"even-odd fill inside a Span", 0, kPDEEoFill, nullptr, true, true},
        {"stroked only", 0, kPDEStroke, nullptr, false, false},
        {"pattern", 0, kPDEFill, "Pattern", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [page, content] = Page(1000, 600);
        CSlide& sl = Slide(1);
        ASSERT_GE(sl.TagPageContent(page, content), 0);
        // The box is set by hand after tagging, so the result depends on this rectangle alone.
        // With 2.9 points added, the right edge of the background lies at 20 + 962.9 = 982.9
        // against 980.
        S().slideBox = FixedRect{X(20), X(570), X(980), X(30)};
        In([&] {
            PDEContent target = content;
            PDEContainer span = nullptr;
            if (c.inSpan) {
                span = PDEContainerCreate(A("Span"), nullptr, true);
                target = PDEContentCreate();
            }
            PDEPath bg = PDEPathCreate();
            PDEPathAddSegment(bg, kPDERect, X(20), X(30), X(960 + c.grow), X(540), 0, 0);
            PDEPathSetPaintOp(bg, c.paint);
            if (c.space) {
                PDEGraphicState gs{};
                PDEDefaultGState(&gs, sizeof gs);
                gs.fillColor.space = PDEColorSpaceCreateFromName(A(c.space));
                PDEElementSetGState(bg, &gs, sizeof gs);
                PDERelease(gs.fillColor.space);
            }
            // The background goes before everything else, as the first thing painted; the small
            // rectangle drawn later must survive.
            PDEContentAddElem(target, FOLIO_BEFORE_FIRST, bg);
            PDERelease(bg);
            if (span) {
                PDEContainerSetContent(span, target);
                PDERelease(target);
                PDEContentAddElem(content, FOLIO_BEFORE_FIRST, span);
                PDERelease(span);
            }
        });
        Rect(content, 100, 100, 200, 200);
        // The content has changed since it was tagged, so the stored count is brought up to date
        // before the removal, which has to keep it in step.
        S().contentCount = Count(content);
        EXPECT_EQ(sl.RemoveWhiteBackground(), 0);
        // Two top-level elements go in. In the Span case a count of 1 means that the emptied
        // container has left the page along with the path inside it.
        EXPECT_EQ(Count(content), c.removed ? 1 : 2);
        EXPECT_EQ(S().contentCount, Count(content));
        sl.ReleasePage();
    }
}

// Without shapes every printed element is leftover content: it keeps its
// order, markers nobody consumed never reach the page, and the page gets
// its "Slide" element.
TEST_F(PageTaggingTest, WriteSlideKeepsLeftoverContentDropsMarkersAndAddsTheSlideElement) {
    auto [page, content] = Page(1000, 600);
    PDEPath first = Rect(content, 100, 100, 200, 200);
    // Both lines start at the same corner of the slide, the first 72 points long and the second
    // 36. The marker is drawn in its own colour, while the user's line is black and has to stay.
    Line(content, 20, 570, 92, 570, MarkerLineColor(kMarkerMaster));  // the master marker
    Line(content, 20, 570, 56, 570, 0x000000);                        // a user's own short black line
    PDEPath last = Rect(content, 300, 300, 400, 400);
    CSlide& sl = Slide(0);
    ASSERT_GE(sl.TagPageContent(page, content), 0);
    EXPECT_EQ(sl.WriteSlide(), 0);

    // The content under construction has been handed over to the page, so the conversion must not
    // keep a pointer to it.
    EXPECT_EQ(S().newContent, nullptr);
    // Four elements went in and only the marker is gone. The rectangles are compared by pointer,
    // which shows that the original elements were put back in their old order and not rebuilt.
    ASSERT_EQ(Count(content), 3);
    In([&] {
        EXPECT_EQ(PDEContentGetElem(content, 0), first);
        EXPECT_EQ(PDEObjectGetType(PDEContentGetElem(content, 1)), kPDEPath);
        EXPECT_EQ(PDEContentGetElem(content, 2), last);
        ASSERT_EQ(PDSTreeRootGetNumKids(S().structTreeRoot), 1);
        PDSElement kid{};
        PDSTreeRootGetKid(S().structTreeRoot, 0, &kid);
        EXPECT_STREQ(AtomGetString(PDSElementGetType(kid)), "Slide");
    });
}

TEST_F(PageTaggingTest, TransparencyGroupUsesTheOutputProfile) {
    auto [page, content] = Page(1000, 600);
    CSlide& sl = Slide(0);
    ASSERT_GE(sl.TagPageContent(page, content), 0);
    EXPECT_EQ(sl.WriteTransparencyGroup(), 0);
    In([&] {
        // The group is read from the page dictionary. Its colour space is an array of the name
        // ICCBased and a stream holding the profile, whose N entry gives the number of colour
        // components, 3 for RGB.
        CosObj group = CosDictGet(PDPageGetCosObj(page), A("Group"));
        ASSERT_EQ(CosObjGetType(group), kCosDict);
        EXPECT_EQ(CosNameValue(CosDictGet(group, A("S"))), A("Transparency"));
        CosObj space = CosDictGet(group, A("CS"));
        ASSERT_EQ(CosObjGetType(space), kCosArray);
        EXPECT_EQ(CosNameValue(CosArrayGet(space, 0)), A("ICCBased"));
        EXPECT_EQ(CosIntegerValue(CosDictGet(CosStreamDict(CosArrayGet(space, 1)), A("N"))), 3);
    });
    // A profile name that cannot be found has to come back as a negative result.
    S().options.rgbOutputCondition = "no such profile";
    EXPECT_LT(sl.WriteTransparencyGroup(), 0);
}

TEST_F(PageTaggingTest, ProcessPdfPageTakesThePageOfItsIndex) {
    auto [page, content] = Page(1000, 600);
    In([&] {
        // The page stays in the document as index 0 after its handles are given back, so
        // ProcessPdfPage has to acquire page and content by itself.
        PDPageReleasePDEContent(page, nullptr);
        PDPageRelease(page);
    });
    // The document has one page, so index 3 does not exist. The failure must leave the slide
    // without a page.
    CSlide& missing = Slide(3);
    EXPECT_EQ(missing.ProcessPdfPage(), -11);
    EXPECT_EQ(missing.page, nullptr);
    CSlide& first = Slide(0);
    EXPECT_EQ(first.ProcessPdfPage(), 0);
    ASSERT_NE(first.page, nullptr);
    EXPECT_EQ(S().currentPage, first.page);
    EXPECT_EQ(S().pageContent, first.content);
    EXPECT_NE(S().newContent, nullptr);
    // Releasing also clears the three pointers in the conversion, which would otherwise refer to a
    // page that is no longer held.
    EXPECT_EQ(first.ReleasePage(), 0);
    EXPECT_EQ(S().currentPage, nullptr);
    EXPECT_EQ(S().pageContent, nullptr);
    EXPECT_EQ(S().newContent, nullptr);
}

// Adds helpers for a structure tree as the engine would leave it. A test has to set page_ and
// content_ before it calls Kid, because the marked content goes onto that page.
class EngineStructureTest : public PageTaggingTest {
protected:
    // An element of the type under the slide element, holding one marked
    // content with a 10-point square at x.
    PDSElement Kid(PDSElement parent, const char* type, double x) {
        PDSElement e{};
        In([&] {
            PDSElementCreate(doc_, &e);
            PDSElementSetType(e, A(type));
            PDSElementInsertKid(parent, FOLIO_AFTER_LAST, e);
            PDEContainer mc = PDEContainerCreate(A(type), nullptr, true);
            PDEContent inside = PDEContentCreate();
            Rect(inside, x, 100, x + 10, 110);
            PDEContainerSetContent(mc, inside);
            PDERelease(inside);
            // The container joins the page content first, since the structure element then refers
            // to it as content of that page.
            PDEContentAddElem(content_, FOLIO_AFTER_LAST, mc);
            PDSElementInsertMCKid(e, PDPageGetCosObj(page_), mc, FOLIO_AFTER_LAST);
            PDERelease(mc);
        });
        return e;
    }
    // Lists the kids' types in order. It reads each kid as a structure element, so it suits the
    // slide element but not a paragraph whose kid is marked content.
    std::vector<std::string> Types(PDSElement e) {
        std::vector<std::string> out;
        In([&] {
            for (int32_t i = 0; i < PDSElementGetNumKids(e); ++i) {
                CosObj kid{};
                PDSElementGetKid(e, i, &kid, nullptr, nullptr);
                out.push_back(AtomGetString(PDSElementGetType(kid)));
            }
        });
        return out;
    }
    int32_t Attributes(PDSElement e) {
        int32_t n = -1;
        In([&] { n = PDSElementGetNumAttrObjs(e); });
        return n;
    }
    PDPage page_ = nullptr;
    PDEContent content_ = nullptr;
};

TEST_F(EngineStructureTest, TitleMovesFirstAndUnclaimedElementsGetALayoutBox) {
    S().options.conversionRoute = 1;
    S().conversionRouteCopy = 1;
    // The page goes into the fixture's members, where Kid looks for it.
    std::tie(page_, content_) = Page(960, 540);
    CSlide& sl = Slide(0);
    ASSERT_GE(sl.TagPageContent(page_, content_), 0);
    PDSElement slideElement{};
    In([&] {
        PDSElementCreate(doc_, &slideElement);
        PDSElementSetType(slideElement, A("Slide"));
    });
    PDSElement p = Kid(slideElement, "P", 10);
    PDSElement span = Kid(slideElement, "Span", 30);
    PDSElement title = Kid(slideElement, "H1", 50);
    // The index counts from zero: the H1 was added third, after P and Span.
    sl.titleKidIndex = 2;
    EXPECT_EQ(sl.CompleteEngineStructure(slideElement), 0);
    // Only the title moves; the other two keep their order behind it.
    EXPECT_EQ(Types(slideElement), (std::vector<std::string>{"H1", "P", "Span"}));
    EXPECT_GT(Attributes(p), 0);
    EXPECT_GT(Attributes(title), 0);
    // Span is an inline type, unlike P and H1, and gets no layout box.
    EXPECT_EQ(Attributes(span), 0);
}

// The engine tags the master's content like the slide's own; without the
// master marker nothing tells them apart, and nothing is moved.
TEST_F(EngineStructureTest, WithoutTheMasterMarkerTheSlidesStructureStays) {
    S().options.conversionRoute = 1;
    S().conversionRouteCopy = 1;
    std::tie(page_, content_) = Page(960, 540);
    CSlide& sl = Slide(0);
    ASSERT_GE(sl.TagPageContent(page_, content_), 0);
    auto master = std::make_unique<CMaster>();
    master->SetDocument(&S(), &S().options);
    sl.master = master.get();
    PDSElement slideElement{};
    In([&] {
        PDSElementCreate(doc_, &slideElement);
        PDSElementSetType(slideElement, A("Slide"));
    });
    Kid(slideElement, "Figure", 10);
    Kid(slideElement, "P", 30);
    EXPECT_EQ(sl.CompleteEngineStructure(slideElement), 0);
    EXPECT_EQ(Types(slideElement), (std::vector<std::string>{"Figure", "P"}));
    EXPECT_EQ(Count(content_), 2);
    // The slide lives until TearDown but the master ends with this test, so the pointer is cleared
    // first.
    sl.master = nullptr;
}

}  // namespace
