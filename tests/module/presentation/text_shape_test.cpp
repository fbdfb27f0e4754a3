// Text shapes over a deck and the real PDF library: the box's border and
// background as Layout attributes, the render and transparency decisions,
// and the shape's element with its paragraphs under the slide's element.
#include <cstring>
#include <string>

#include "pdf/folio_tables.h"
#include "presentation/paragraph_info.h"
#include "presentation/slide.h"
#include "presentation/text_shape.h"
#include "presentation_test_support.h"
#include "support/scribex.h"
#include "text_deck.h"

using presentation_test::LoadedPresentationTest;

namespace {

// Converts to 16.16 fixed point: X(1) is 65536 and X(12) is 786432.
constexpr Fixed X(double v) { return Fixed(v * 65536.0); }

// A plain text box, and a filled auto shape with a dashed one-point line.
const char* kShapes =
    R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr>)"
    R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="4572000" cy="2743200"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>)"
    R"(<a:p><a:r><a:rPr sz="1800"/><a:t>One</a:t></a:r></a:p><a:p><a:r><a:rPr sz="1800"/><a:t>Two</a:t></a:r></a:p>)"
    R"(</p:txBody></p:sp>)"
    R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="Box"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>)"
    R"(<a:xfrm><a:off x="127000" y="254000"/><a:ext cx="1270000" cy="635000"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FF8000"/></a:solidFill>)"
    R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill><a:prstDash val="dash"/></a:ln></p:spPr>)"
    R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr sz="1800"/><a:t>Boxed</a:t></a:r></a:p></p:txBody></p:sp>)";

// Brings together live PowerPoint shapes read from kShapes, a new one-page PDF and a slide element
// to hang other elements under. text_ is the plain box and box_ the filled and lined one, in the
// order in which kShapes lists them.
class TextShapeTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        // The conversion holds its own reference to the "basic" deck. It is released before the
        // pointer is overwritten, and AddRef then gives the conversion a reference to the new deck
        // beside the fixture's.
        presentation_ = text_deck::open(kShapes);
        s.presentation->Release();
        s.presentation = presentation_;
        s.presentation->AddRef();
        height_ = s.slideHeight;
        s.slideOrientation = 2;
        s.pageScale = 1;
        s.slideBox = FixedRect{0, X(s.slideHeight), X(s.slideWidth), 0};
        ASSERT_EQ(FolioErrorFrame([&] {
                      s.pdDoc = PDDocCreate();
                      s.cosDoc = PDDocGetCosDoc(s.pdDoc);
                      const FixedRect media{0, X(s.slideHeight), X(s.slideWidth), 0};
                      s.currentPage = PDDocCreatePage(s.pdDoc, -1, &media);
                      s.newContent = PDEContentCreate();
                      PDSElementCreate(s.pdDoc, &slideElement_);
                      PDSElementSetType(slideElement_, AtomFromString("Slide"));
                      PDEFontAttrs want{};
                      want.name = AtomFromString("Arial");
                      font_ = PDEFontCreateFromSysFontInDoc(PDFindSysFont(&want, sizeof want, 0), 0, s.cosDoc);
                  }),
                  0);
        Attach(text_, 1);
        Attach(box_, 2);
    }
    void TearDown() override {
        EXPECT_EQ(FolioErrorFrame([&] {
                      for (PDEElement e : text_.m_contentElements) PDERelease(e);
                      PDERelease(scribex_->newContent);
                      PDERelease(font_);
                      PDPageRelease(scribex_->currentPage);
                      PDDocClose(scribex_->pdDoc);
                  }),
                  0);
        // The elements are released, so the list must not keep their pointers. The conversion's
        // pointers are cleared for the same reason before the base class tears down.
        text_.m_contentElements.clear();
        scribex_->newContent = nullptr;
        scribex_->currentPage = nullptr;
        scribex_->pdDoc = nullptr;
        // text_ and box_ are members and outlive this function, so their COM references are
        // dropped here, before the base class's TearDown.
        for (CTextShape* s : {&text_, &box_}) {
            s->textRange = nullptr;
            s->textFrame = nullptr;
            s->m_pptShape = nullptr;
        }
        LoadedPresentationTest::TearDown();
    }
    // Gives a shape the PowerPoint objects and bounds it works from; item counts from 1. The
    // bounds are edges, not a size: the second shape lies at 127000 and 254000 EMU and measures
    // 1270000 by 635000, which gives {10, 20, 110, 70} in points.
    void Attach(CTextShape& shape, long item) {
        PowerPoint::ShapePtr ppt = slide(1)->GetShapes()->Item(_variant_t(item));
        shape.m_pptShape = ppt;
        shape.textFrame = ppt->GetTextFrame();
        shape.textRange = shape.textFrame->GetTextRange();
        shape.m_bounds = SlideRect{ppt->GetLeft(), ppt->GetTop(), ppt->GetLeft() + ppt->GetWidth(),
                                   ppt->GetTop() + ppt->GetHeight()};
    }
    // Makes one run of page text inside r, a rectangle in slide points, and lists it in
    // text_.m_contentElements, from where TearDown releases it.
    void TextIn(const SlideRect& r, const char* text) {
        PDEText element = nullptr;
        ASSERT_EQ(FolioErrorFrame([&] {
                      element = PDETextCreate();
                      PDEGraphicState gs{};
                      PDEDefaultGState(&gs, sizeof gs);
                      PDETextState ts{kPDETextStateFontSize, 0, 0, 0, X(12), 100, 0};
                      // Slide y grows downwards and page y upwards, hence the subtraction from the
                      // height. Ten points are centred in the rectangle: with top 100, bottom 120
                      // and height 540 the margin is 5, the slide position 115 and the baseline
                      // 425.
                      const double baseline = height_ - (r.bottom - (r.bottom - r.top - 10) / 2);
                      FixedMatrix at{FOLIO_FIXED_ONE, 0, 0, FOLIO_FIXED_ONE, X(r.left + 1), X(baseline)};
                      PDETextAdd(element, kPDETextRun, FOLIO_AFTER_LAST, reinterpret_cast<const uint8_t*>(text),
                                 int32_t(std::strlen(text)), font_, &gs, sizeof gs, &ts, sizeof ts, &at, nullptr);
                  }),
                  0);
        text_.m_contentElements.push_back(element);
    }
    std::string Type(PDSElement e) {
        std::string type;
        FolioErrorFrame([&] { type = AtomGetString(PDSElementGetType(e)); });
        return type;
    }
    // An error leaves -1, which can't be mistaken for an element without kids.
    int32_t Kids(PDSElement e) {
        int32_t n = -1;
        FolioErrorFrame([&] { n = PDSElementGetNumKids(e); });
        return n;
    }
    PDSElement Kid(PDSElement e, int32_t i) {
        CosObj kid{};
        FolioErrorFrame([&] { PDSElementGetKid(e, i, &kid, nullptr, nullptr); });
        return kid;
    }

    float height_ = 540;
    PDEFont font_ = nullptr;
    PDSElement slideElement_{};
    CTextShape text_, box_;
};

TEST_F(TextShapeTest, BorderAndBackgroundAreReadOnlyWhenVisible) {
    ASSERT_EQ(box_.PrepareAttributes(), 0);
    ASSERT_NE(box_.frameInfo, nullptr);
    EXPECT_EQ(box_.frameInfo->lineVisible, 1);
    EXPECT_EQ(box_.frameInfo->fillVisible, 1);
    EXPECT_FLOAT_EQ(box_.frameInfo->lineWeight, 1.0f);
    EXPECT_EQ(box_.frameInfo->lineColor, 0xFF0000u) << "COLORREF of blue";
    // A COLORREF keeps red in its low byte, so FF8000 from the deck reads back as 0x0080FF.
    EXPECT_EQ(box_.frameInfo->fillColor, 0x0080FFu);

    // A box with nothing to draw is no error, so this returns 0 as well. The null frameInfo makes
    // the difference: AddLayoutAttributes then returns 1, where it returns 0 after writing
    // attributes.
    ASSERT_EQ(text_.PrepareAttributes(), 0);
    EXPECT_EQ(text_.frameInfo, nullptr) << "neither line nor fill";
    EXPECT_EQ(text_.AddLayoutAttributes(slideElement_), 1);

    CTextShape cell;
    // The cell is attached to the same filled and lined shape as box_, so the missing frameInfo
    // comes from the class code and not from the shape.
    cell.m_classCode = kClassCell;
    Attach(cell, 2);
    ASSERT_EQ(cell.PrepareAttributes(), 0);
    EXPECT_EQ(cell.frameInfo, nullptr) << "a cell's borders are the table's";
    cell.textRange = nullptr;
    cell.textFrame = nullptr;
    cell.m_pptShape = nullptr;
}

TEST_F(TextShapeTest, LayoutAttributesOfALinedBox) {
    // The record is filled in by hand in place of PrepareAttributes: a visible red line of 2.5
    // points and no visible fill.
    box_.frameInfo = new TextBoxFrameInfo{1, 0, 2.5f, 0x0000FFu, 0, 4};
    PDSElement element{};
    ASSERT_EQ(FolioErrorFrame([&] { PDSElementCreate(scribex_->pdDoc, &element); }), 0);
    ASSERT_EQ(box_.AddLayoutAttributes(element), 0);
    FolioErrorFrame([&] {
        ASSERT_EQ(PDSElementGetNumAttrObjs(element), 1);
        PDSAttrObj layout{};
        PDSElementGetAttrObj(element, 0, &layout);
        EXPECT_STREQ(AtomGetString(CosNameValue(CosDictGet(layout, AtomFromString("O")))), "Layout");
        EXPECT_EQ(CosObjGetType(CosDictGet(layout, AtomFromString("BorderThickness"))) != kCosNull, true);
        CosObj colour = CosDictGet(layout, AtomFromString("BorderColor"));
        // One RGB array per border, each the line's red.
        ASSERT_EQ(CosArrayLength(colour), 4);
        for (int i = 0; i < 4; ++i) {
            CosObj side = CosArrayGet(colour, i);
            ASSERT_EQ(CosArrayLength(side), 3);
            EXPECT_NEAR(FixedToFloat(CosFixedValue(CosArrayGet(side, 0))), 1.0f, 1e-4);
        }
        EXPECT_EQ(CosObjGetType(CosDictGet(layout, AtomFromString("BorderStyle"))), kCosName);
        // A key that is not in the dictionary reads as a null object; without a visible fill no
        // background is written.
        EXPECT_EQ(CosObjGetType(CosDictGet(layout, AtomFromString("BackgroundColor"))), kCosNull);
    });
}

TEST_F(TextShapeTest, TransparencyAndRenderDecisions) {
    ShadowRecord blurred;
    blurred.offsetX = blurred.offsetY = 3;
    blurred.blur = 4;
    ShadowRecord shrunk = blurred;
    shrunk.size = 90;
    shrunk.offsetX = 0;
    int32_t softEdge = 1;
    // The last two rows set the soft edge that gives 1 by itself in the third row, and still want
    // 0: an old version and a shrunk shadow without horizontal offset each outweigh it.
    struct Case {
        const char* name;
        int version;
        ShadowRecord* shadow;
        int32_t* softEdge;
        int want;
    } cases[] = {
        {"nothing", 16, nullptr, nullptr, 0},
        {"blurred shadow", 16, &blurred, nullptr, 1},
        {"soft edge", 16, nullptr, &softEdge, 1},
        {"before PowerPoint 12", 11, &blurred, &softEdge, 0},
        {"shrunk shadow without offset", 16, &shrunk, &softEdge, 0},
    };
    for (const Case& c : cases) {
        scribex_->pptMajorVersion = c.version;
        text_.m_shadow = c.shadow;
        text_.m_softEdge = c.softEdge;
        EXPECT_EQ(text_.HasFillTransparency(), c.want) << c.name;
    }
    scribex_->pptMajorVersion = 16;
    text_.m_shadow = &blurred;
    text_.m_softEdge = nullptr;
    // This shadow counted as transparency in the table above, yet for a box without fill
    // RenderContent clears kShapeRender and leaves the other bit alone.
    uint32_t flags = kShapeRender | kShapeStructElem;
    EXPECT_EQ(text_.RenderContent(&flags, 0), 1) << "a shadowed text without fill stays text";
    EXPECT_EQ(flags, kShapeStructElem);
    // blurred is a local and text_ outlives the test, so the pointer must not stay.
    text_.m_shadow = nullptr;
}

TEST_F(TextShapeTest, TitleIsTheSlidesTitleShape) {
    CSlide container;
    // HarvestParagraphs sets isTitle by comparing the shape with its container's titleShape; box_
    // shares the container and gets 0.
    container.titleShape = text_.m_pptShape;
    text_.m_container = &container;
    box_.m_container = &container;
    ASSERT_EQ(text_.HarvestParagraphs(), 0);
    ASSERT_EQ(box_.HarvestParagraphs(), 0);
    EXPECT_EQ(text_.isTitle, 1);
    EXPECT_EQ(box_.isTitle, 0);
    // The container ends with this function, while the shapes live on into TearDown.
    text_.m_container = box_.m_container = nullptr;
    container.titleShape = nullptr;
}

TEST_F(TextShapeTest, ElementHoldsAParagraphPerLineAndTheTitleGoesFirst) {
    // Gives the slide a kid beforehand. Without it a title appended at the end would also have
    // index 0, and the check of the order below would prove nothing.
    ASSERT_EQ(FolioErrorFrame([&] {
                  PDSElement other{};
                  PDSElementCreate(scribex_->pdDoc, &other);
                  PDSElementSetType(other, AtomFromString("Figure"));
                  PDSElementInsertKid(slideElement_, FOLIO_AFTER_LAST, other);
              }),
              0);
    // This has to come first: it makes the two paragraph records whose frames tell TextIn where to
    // put the words, and it decides isTitle itself, which is then overridden by hand.
    ASSERT_EQ(text_.HarvestParagraphs(), 0);
    TextIn(text_.paragraphs[0]->paragraphFrame.rect, "One");
    TextIn(text_.paragraphs[1]->paragraphFrame.rect, "Two");
    text_.isTitle = 1;
    PDSElement element{};
    ASSERT_EQ(text_.CreateStructElem(slideElement_, &element), 0);
    ASSERT_EQ(Kids(slideElement_), 2);
    EXPECT_EQ(Type(Kid(slideElement_, 0)), "TextBox") << "a title is the slide's first kid";
    ASSERT_EQ(Kids(element), 2);
    EXPECT_EQ(Type(Kid(element, 0)), "H1");
    EXPECT_EQ(Type(Kid(element, 1)), "P");
    EXPECT_EQ(Kids(Kid(element, 1)), 1) << "its marked content";
    int32_t onPage = 0;
    FolioErrorFrame([&] { onPage = PDEContentGetNumElems(scribex_->newContent); });
    // Each of the two paragraphs has brought one element into the new page content.
    EXPECT_EQ(onPage, 2);
}

}  // namespace
