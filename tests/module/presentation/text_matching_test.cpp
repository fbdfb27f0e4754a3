// Printed content of a text box matched to its paragraphs, over a deck's
// text box and page content made with the real PDF library: runs go to the
// paragraph whose frame holds them, the box's fill becomes a Background
// artifact, and what nobody takes stays without paragraph.
#include <cstring>
#include <string>

#include "pdf/folio_tables.h"
#include "presentation/document_context.h"
#include "presentation/paragraph_info.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"
#include "support/scribex.h"
#include "text_deck.h"

using presentation_test::LoadedPresentationTest;

namespace {

// Slide points to 16.16 fixed point, so X(72) is 4718592. The fraction beyond that precision is
// cut off.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }

// Offsets and extents are in EMU, 12700 to the point: 914400 is 72, 4572000 is 360 and 2743200 is
// 216. The box thus runs from 72 to 432 across and from 72 to 288 down, the same figures SetUp
// gives the shape as its bounds. Change both together, or the background checks lose their
// meaning.
const char* kThreeParagraphs =
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>)"
    R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="4572000" cy="2743200"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>)"
    R"(<a:p><a:r><a:rPr sz="1800"/><a:t>One</a:t></a:r></a:p>)"
    R"(<a:p><a:r><a:rPr sz="1800"/><a:t>Two</a:t></a:r></a:p>)"
    R"(<a:p><a:r><a:rPr sz="1800"/><a:t>Three</a:t></a:r></a:p>)"
    R"(</p:txBody></p:sp>)";

// The shape is filled in field by field, without attaching it to the conversion, so a test decides
// for itself whether paragraphs are harvested and which printed elements exist.
class TextMatchingTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        presentation_ = text_deck::open(kThreeParagraphs);
        // The conversion keeps a raw interface pointer, so the counts are kept by hand: the old
        // presentation is let go, and the new one gets a reference of its own besides the one held
        // by presentation_.
        s.presentation->Release();
        s.presentation = presentation_;
        s.presentation->AddRef();
        // Upright slide filling the page: slide y = height - page y.
        height_ = s.slideHeight;
        s.slideOrientation = 2;
        s.pageScale = 1;
        s.slideBox = FixedRect{0, X(s.slideHeight), X(s.slideWidth), 0};
        // Library errors are raised, not returned. FolioErrorFrame catches them and answers a
        // code, 0 when nothing was raised, so library calls in this fixture run inside one.
        ASSERT_EQ(FolioErrorFrame([&] {
                      s.pdDoc = PDDocCreate();
                      s.cosDoc = PDDocGetCosDoc(s.pdDoc);
                      s.newContent = PDEContentCreate();
                      PDEFontAttrs want{};
                      want.name = AtomFromString("Arial");
                      font_ = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0, s.cosDoc);
                  }),
                  0);
        pptShape_ = slide(1)->GetShapes()->Item(_variant_t(1L));
        shape_.m_pptShape = pptShape_;
        shape_.textFrame = pptShape_->GetTextFrame();
        shape_.textRange = shape_.textFrame->GetTextRange();
        shape_.m_bounds = SlideRect{72, 72, 432, 288};
    }
    void TearDown() override {
        EXPECT_EQ(FolioErrorFrame([&] {
                      // These are the references from creation. Elements go before the font they
                      // use, and the document is closed last because everything else lives in it.
                      for (PDEElement e : shape_.m_contentElements) PDERelease(e);
                      PDERelease(scribex_->newContent);
                      PDERelease(font_);
                      PDDocClose(scribex_->pdDoc);
                  }),
                  0);
        scribex_->newContent = nullptr;
        scribex_->pdDoc = nullptr;
        shape_.m_contentElements.clear();
        // shape_ is a member and is destroyed only after TearDown has finished, so its PowerPoint
        // pointers have to be dropped here, before the base takes the presentation down.
        shape_.textRange = nullptr;
        shape_.textFrame = nullptr;
        shape_.m_pptShape = nullptr;
        pptShape_ = nullptr;
        LoadedPresentationTest::TearDown();
    }

    // A 12-point run whose box sits inside the slide rectangle's lines,
    // starting at its left edge.
    PDEText TextIn(const SlideRect& r, const char* text) {
        PDEText element = nullptr;
        EXPECT_EQ(FolioErrorFrame([&] {
                      element = PDETextCreate();
                      PDEGraphicState gs{};
                      PDEDefaultGState(&gs, sizeof gs);
                      PDETextState ts{kPDETextStateFontSize, 0, 0, 0, X(12), 100, 0};
                      // Centres a 10-point band in the rectangle and turns the result into page
                      // space. For top 400 and bottom 420 the margin is (20 - 10) / 2 = 5, the
                      // slide y is 415, and on a 540-point slide the baseline is 125.
                      const double baseline = height_ - (r.bottom - (r.bottom - r.top - 10) / 2);
                      FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, X(r.left + 1), X(baseline)};
                      PDETextAdd(element, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>(text),
                                 int32_t(std::strlen(text)), font_, &gs, sizeof gs, &ts, sizeof ts, &at, nullptr);
                  }),
                  0);
        // The shape's list is at once the input of the matching and the list TearDown releases
        // from, so an element must be entered just once.
        shape_.m_contentElements.push_back(element);
        return element;
    }
    // A filled rectangle over the slide rectangle.
    PDEPath Fill(const SlideRect& r) {
        PDEPath path = nullptr;
        EXPECT_EQ(FolioErrorFrame([&] {
                      path = PDEPathCreate();
                      // A PDF rectangle is its lower left corner, width and height. SlideRect{100,
                      // 130, 120, 140} becomes 100, 400, 20, 10 on a 540-point slide: the slide's
                      // bottom edge gives y.
                      const int32_t data[5] = {kPDERect, X(r.left), X(height_ - r.bottom), X(r.right - r.left),
                                               X(r.bottom - r.top)};
                      PDEPathSetData(path, data, sizeof data);
                      PDEPathSetPaintOp(path, kPDEFill);
                  }),
                  0);
        shape_.m_contentElements.push_back(path);
        return path;
    }
    void Match() {
        ASSERT_EQ(FolioErrorFrame([&] { shape_.MatchContentToParagraphs(); }), 0);
    }
    // Anything that is not a container, and any raised error, gives an empty string, so comparing
    // with "Artifact" also proves that the element is a container.
    std::string Tag(PDEElement element) {
        std::string tag;
        FolioErrorFrame([&] {
            if (PDEObjectGetType(element) == kPDEContainer) tag = AtomGetString(PDEContainerGetMCTag(element));
        });
        return tag;
    }
    std::string DictName(PDEElement container, const char* key) {
        std::string name;
        FolioErrorFrame([&] {
            CosObj dict{};
            bool isInline = false;
            // Leaves the lambda only; the function then answers the empty name, as it does for a
            // missing key or a value that is not a name.
            if (!PDEContainerGetDict(container, &dict, &isInline)) return;
            CosObj value = CosDictGet(dict, AtomFromString(key));
            if (CosObjGetType(value) == kCosName) name = AtomGetString(CosNameValue(value));
        });
        return name;
    }
    int32_t PageElements() {
        int32_t n = 0;
        FolioErrorFrame([&] { n = PDEContentGetNumElems(scribex_->newContent); });
        return n;
    }
    PDEElement PageElement(int32_t i) {
        PDEElement e = nullptr;
        FolioErrorFrame([&] { e = PDEContentGetElem(scribex_->newContent, i); });
        return e;
    }

    float height_ = 540;
    PDEFont font_ = nullptr;
    PowerPoint::ShapePtr pptShape_;
    CTextShape shape_;
};

TEST_F(TextMatchingTest, RunsGoToTheParagraphThatHoldsThem) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    ASSERT_EQ(shape_.paragraphs.size(), 3u);
    // Frames measured by PowerPoint are used instead of fixed coordinates, so the test does not
    // depend on line heights. The last paragraph comes first on purpose, to push the search cursor
    // to the end.
    TextIn(shape_.paragraphs[2]->paragraphFrame.rect, "Three");
    TextIn(shape_.paragraphs[0]->paragraphFrame.rect, "One");
    // Starts at x = 500, well to the right of the box's edge at 432, so no paragraph frame can
    // hold it.
    TextIn(SlideRect{500, 400, 600, 420}, "Away");
    Match();
    ASSERT_EQ(shape_.contentRecords.size(), 3u);
    EXPECT_EQ(shape_.contentRecords[0].paragraph, shape_.paragraphs[2]);
    // The cursor stands at 2 after "Three", and paragraph 0 lies before it. A search that only
    // went forward would leave this run without a paragraph.
    EXPECT_EQ(shape_.contentRecords[1].paragraph, shape_.paragraphs[0]) << "the search wraps round";
    EXPECT_EQ(shape_.contentRecords[2].paragraph, nullptr) << "recorded once by the forced last try";
    EXPECT_EQ(shape_.contentRecords[2].flags, kRunText);
    EXPECT_EQ(shape_.matchCursor, 0) << "the cursor stays where the last run was taken";
    EXPECT_EQ(shape_.contentRecords[0].localIndex, 0);
    // runIndices holds positions in contentRecords, whereas localIndex counts within the
    // paragraph. Both are 0 here because this was the first run printed and also the paragraph's
    // first.
    EXPECT_EQ(shape_.paragraphs[2]->runIndices, std::vector<int32_t>{0});
    EXPECT_EQ(shape_.contentRecords[0].charCount, 5);
}

TEST_F(TextMatchingTest, BoxSizedFillIsBackgroundAndSharesItsArtifactAndAnOutlineIsLayout) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    // The edges are off by 1, 1, 2 and 2 points, so an exact comparison with the bounds would miss
    // this fill.
    Fill(SlideRect{73, 71, 430, 290});  // within 5 points of the box
    Fill(SlideRect{72, 72, 432, 288});
    TextIn(shape_.paragraphs[0]->paragraphFrame.rect, "One");
    Fill(SlideRect{72, 72, 432, 288});
    Match();
    ASSERT_EQ(shape_.contentRecords.size(), 4u);
    EXPECT_EQ(shape_.contentRecords[0].flags, kRunBackground);
    EXPECT_EQ(shape_.contentRecords[0].paragraph, nullptr);
    EXPECT_EQ(shape_.contentRecords[1].flags, kRunBackground);

    // Only the records without paragraph text are written here, so the
    // paragraph's structure code is not needed: drop the run's item.
    ASSERT_EQ(FolioErrorFrame([&] { shape_.BuildOutputItems(); }), 0);
    ASSERT_EQ(shape_.outputItems.size(), 4u);
    // The item is a plain record that does not release its element when erased, so the reference
    // is given back first.
    FolioErrorFrame([&] { PDERelease(shape_.outputItems[2].element); });
    shape_.outputItems.erase(shape_.outputItems.begin() + 2);
    shape_.outputItems.insert(shape_.outputItems.begin() + 2,
                              RunContainerRecord{nullptr, shape_.m_contentElements[0], 18, kRunGraphic, nullptr});
    EXPECT_EQ(shape_.WriteTextContent(), 0);

    // Two backgrounds in a row share one artifact; a graphic of no
    // paragraph (the box's outline) is a Layout artifact of its own, and
    // after it a new background starts.
    ASSERT_EQ(PageElements(), 3);
    EXPECT_EQ(Tag(PageElement(0)), "Artifact");
    EXPECT_EQ(DictName(PageElement(0), "Type"), "Background");
    EXPECT_EQ(Tag(PageElement(1)), "Artifact");
    EXPECT_EQ(DictName(PageElement(1), "Type"), "Layout");
    EXPECT_EQ(Tag(PageElement(2)), "Artifact");
    EXPECT_EQ(DictName(PageElement(2), "Type"), "Background");
    int32_t inFirst = 0;
    FolioErrorFrame([&] { inFirst = PDEContentGetNumElems(PDEContainerGetContent(PageElement(0))); });
    // Three page elements for four items: the first artifact has to hold both leading backgrounds.
    EXPECT_EQ(inFirst, 2);
}

TEST_F(TextMatchingTest, ParagraphTextThatCannotBeTaggedStillReachesThePage) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    TextIn(shape_.paragraphs[1]->paragraphFrame.rect, "Two");
    // AssignContent goes from printed elements to output items in one call, where other tests run
    // the matching and the building as separate steps.
    ASSERT_EQ(FolioErrorFrame([&] { shape_.AssignContent(); }), 0);
    ASSERT_EQ(shape_.outputItems.size(), 1u);
    ASSERT_EQ(scribex_->currentPage, nullptr) << "no page to tag: the paragraph's container raises";
    EXPECT_EQ(shape_.WriteTextContent(), -11);
    ASSERT_EQ(PageElements(), 1);
    // Comparing handles, not just types, shows that the element was put on the page directly and
    // that no half-made container was left around it.
    EXPECT_EQ(PageElement(0), shape_.outputItems[0].element) << "untagged, not lost";
}

// Text that no paragraph frame holds is still text: it goes to a paragraph
// (here the first), never into an artifact.
TEST_F(TextMatchingTest, TextOutsideEveryParagraphIsWrittenWithAParagraph) {
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    TextIn(SlideRect{700, 500, 760, 520}, "Astray");
    ASSERT_EQ(FolioErrorFrame([&] { shape_.AssignContent(); }), 0);
    ASSERT_EQ(shape_.outputItems.size(), 1u);
    // Matching leaves the text unassigned; it is the writing step that picks a paragraph, as the
    // check after WriteTextContent shows.
    ASSERT_EQ(shape_.outputItems[0].paragraph, nullptr);
    const PDEElement copy = shape_.outputItems[0].element;
    EXPECT_EQ(shape_.WriteTextContent(), -11) << "the paragraph's container was tried (no page to tag here)";
    EXPECT_EQ(shape_.outputItems[0].paragraph, shape_.paragraphs.front());
    ASSERT_EQ(PageElements(), 1);
    EXPECT_EQ(PageElement(0), copy) << "the text itself, not an artifact around it";
}

TEST_F(TextMatchingTest, ShapeWithoutParagraphsRecordsEverythingWithoutParagraph) {
    // HarvestParagraphs is deliberately not called, so the paragraph list is empty and the search
    // must cope with having nowhere to look.
    TextIn(SlideRect{100, 100, 200, 120}, "Text");
    Fill(SlideRect{100, 130, 120, 140});
    Match();
    ASSERT_EQ(shape_.contentRecords.size(), 2u);
    for (const TextRunRecord& r : shape_.contentRecords) EXPECT_EQ(r.paragraph, nullptr);
    // At 20 by 10 points the fill is far from the size of the box, so it counts as a graphic and
    // not as background. Paths have no text run, hence the run index of -1.
    EXPECT_EQ(shape_.contentRecords[1].flags, kRunGraphic);
    EXPECT_EQ(shape_.contentRecords[1].runIndex, -1);
}

TEST_F(TextMatchingTest, TurnedBoxPutsEverythingIntoItsOneRecord) {
    // Has to be set before the harvest, which reads the angle: the three paragraphs of the text
    // then become one record for the whole box.
    shape_.m_rotation = 45;
    ASSERT_EQ(shape_.HarvestParagraphs(), 0);
    ASSERT_EQ(shape_.paragraphs.size(), 1u);
    // Lies outside the box, yet it is still taken: for a turned box the position test does not
    // decide.
    TextIn(SlideRect{500, 400, 600, 420}, "Far");
    Fill(SlideRect{100, 130, 120, 140});
    Match();
    ASSERT_EQ(shape_.contentRecords.size(), 2u);
    EXPECT_EQ(shape_.contentRecords[0].paragraph, shape_.paragraphs[0]);
    EXPECT_EQ(shape_.contentRecords[1].paragraph, shape_.paragraphs[0]);
    EXPECT_EQ(shape_.contentRecords[1].flags, kRunGraphic);
}

TEST_F(TextMatchingTest, FooterPlaceholderBecomesOnePaginationArtifact) {
    shape_.m_shapeType = 14;
    shape_.m_placeholderType = 13;
    PDSElement element{};
    // With no printed elements the call succeeds without creating an artifact, so an unused footer
    // leaves no empty container on the page.
    EXPECT_EQ(shape_.CreateStructElem(PDSElement{}, &element), 0);
    EXPECT_EQ(PageElements(), 0) << "nothing printed, nothing written";

    TextIn(SlideRect{600, 500, 640, 520}, "3");
    Fill(SlideRect{600, 500, 640, 520});
    EXPECT_EQ(shape_.CreateStructElem(PDSElement{}, &element), 0);
    // The element was zeroed at the start and both calls leave it so. A caller must therefore not
    // take a result of 0 as proof that there is an element to add kids to.
    EXPECT_EQ(element.slot, 0u) << "no structure element";
    ASSERT_EQ(PageElements(), 1);
    EXPECT_EQ(Tag(PageElement(0)), "Artifact");
    EXPECT_EQ(DictName(PageElement(0), "Type"), "Pagination");
    EXPECT_EQ(DictName(PageElement(0), "Subtype"), "Footer");
    int32_t inside = 0;
    FolioErrorFrame([&] { inside = PDEContentGetNumElems(PDEContainerGetContent(PageElement(0))); });
    // Text and fill share the one artifact. No paragraphs were harvested, so the content is taken
    // straight from the shape's list.
    EXPECT_EQ(inside, 2);
}

}  // namespace
