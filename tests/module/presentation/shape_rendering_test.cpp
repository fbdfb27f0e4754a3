/*
 * Exercises the replacement of shapes that are hard to print as they are, in two halves. The first
 * loads slide 3 of a custom deck, makes CShape objects through the factory and lets RenderContent
 * take out transparency or put a substitute below the shape; the copy handler stands between Copy
 * and the clipboard and lets a test make a raster fail. The second half skips PowerPoint and gives
 * a CShape page elements made by hand, then checks how they are split into shadow, fill and rest
 * and how the saved transparency is put back on them. The link between the halves is the shape's
 * m_alpha and m_renderSubstitute.
 */
#include "presentation/shape_rendering.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "custom_deck.h"
#include "folio/folio.h"
#include "pdf/folio_tables.h"
#include "powerpoint/om/host.h"
#include "powerpoint/paint/clipboard_copy.h"
#include "presentation/document_context.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation/shape_factory.h"
#include "presentation_test_support.h"

namespace {

using presentation_test::auto_shape;
using presentation_test::open_custom_deck;
using presentation_test::slide_xml;
using presentation_test::text_box;

// A slide as the shape code sees its container: nothing but its shapes.
class SlideContainer : public CShapeContainer {
public:
    explicit SlideContainer(PowerPoint::_SlidePtr slide) : slide_(std::move(slide)) { kind = kContainerSlide; }
    // The caller receives a reference of its own and has to release it. An empty slide pointer
    // gives null, with no AddRef.
    void GetPptObject(IDispatch** out) override {
        *out = slide_;
        if (*out) (*out)->AddRef();
    }
    // Refuses to add shapes and clears the flag, so a caller that looks only at made also learns
    // that nothing was created.
    int AddShape(PowerPoint::Shape*, bool* made) override {
        if (made) *made = false;
        return -13;
    }

private:
    PowerPoint::_SlidePtr slide_;
};

const std::string kRed = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
const std::string kNoLine = "<a:ln><a:noFill/></a:ln>";

// The alpha is opacity in thousandths of a percent: 70000 is 70 percent opaque, which PowerPoint
// reports as a transparency of 0.3.
std::string alpha_fill(int alpha) {
    return "<a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"" + std::to_string(alpha) +
           "\"/></a:srgbClr></a:solidFill>";
}

// Only the second stop is see-through, so the gradient has no single transparency that could be
// taken out of the fill.
const std::string kAlphaGradient =
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
    "<a:srgbClr val=\"0000FF\"><a:alpha val=\"30000\"/></a:srgbClr></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>";

class ShapeRenderingTest : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // Installed for each test, because the handler is global and several tests below put their
        // own in its place.
        powerpoint::om::set_copy_handler(
            [](const powerpoint::model::Shape& s) { powerpoint::paint::copy_shape_to_clipboard(s); });
        // A rotation counts 60000 to the degree, so "Turned" stands at 10 degrees. The shapes do
        // not overlap, and their order here is their z-order, which the range test relies on.
        // "FadedLine" is written out as a connector because it needs a line geometry of height 0
        // that still has a half transparent fill.
        const std::string shapes =
            auto_shape(2, "Plain", 10, 10, 60, 40, kRed + kNoLine) +
            auto_shape(3, "SeeThrough", 100, 10, 60, 40, alpha_fill(70000) + kNoLine) +
            auto_shape(4, "Turned", 200, 10, 60, 40, alpha_fill(70000) + kNoLine, "", "rect", " rot=\"600000\"") +
            auto_shape(5, "Solid3D", 300, 10, 60, 40, kRed + "<a:sp3d extrusionH=\"76200\"/>") +
            "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"6\" name=\"FadedLine\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>"
            "<p:spPr><a:xfrm><a:off x=\"0\" y=\"1270000\"/><a:ext cx=\"1270000\" cy=\"0\"/></a:xfrm>"
            "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom>" +
            alpha_fill(50000) +
            "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></p:spPr></p:cxnSp>" +
            text_box(7, "GradientText", 100, 200, 200, 60, "<a:p><a:r><a:t>Words on a gradient</a:t></a:r></a:p>",
                     kAlphaGradient);
        presentation_ = open_custom_deck({{"ppt/slides/slide3.xml", slide_xml(shapes)}});
        scribex_ = std::make_unique<CScribex>();
        scribex_->pptMajorVersion = 16;
        // The largest budget keeps a spent budget from being the reason for a refusal in these
        // tests.
        scribex_->rasterBudget = 0x7FFFFFFF;
        // The globals, the container and the context must refer to the same CScribex, so it is
        // created before the other three are set up.
        gScribex = scribex_.get();
        gScribexOptions = &scribex_->options;
        container_ = std::make_unique<SlideContainer>(slide(3));
        container_->SetDocument(scribex_.get(), &scribex_->options);
        ASSERT_EQ(AcquireDocumentContext(&context_, scribex_.get(), &scribex_->options), 0);
    }
    // Takes things down in the reverse order of use: shapes first, since they were made from the
    // container and the context, then those two, and the base fixture last.
    void TearDown() override {
        shapes_.clear();
        container_.reset();
        ReleaseDocumentContext(context_);
        PresentationTest::TearDown();
    }
    PowerPoint::ShapesPtr ppt_shapes() { return slide(3)->GetShapes(); }
    PowerPoint::ShapePtr ppt_shape(const char16_t* name) { return ppt_shapes()->Item(_variant_t(name)); }
    // The model's object for a shape of slide 3, as the factory makes it.
    CShape* make(const char16_t* name) {
        CShape* made = nullptr;
        // EXPECT is used since ASSERT cannot return from a function with a result. After a failure
        // the caller gets the null pointer.
        EXPECT_EQ(CreateShape(context_, container_.get(), ppt_shape(name), &made, nullptr, 0), 0);
        // The fixture owns the shape until TearDown. Asking twice for the same name gives two
        // CShape objects over one PowerPoint shape, the later one reading the slide as it is by
        // then.
        shapes_.emplace_back(made);
        return made;
    }
    std::unique_ptr<SlideContainer> container_;
    DocumentContext* context_ = nullptr;
    std::vector<std::unique_ptr<CShape>> shapes_;
};

// 0 lets the shape be rendered, -21 leaves it as printed, and -17 means there is no PowerPoint
// shape behind the object.
TEST_F(ShapeRenderingTest, WhatStaysAsPrinted) {
    EXPECT_EQ(make(u"Plain")->CheckRenderable(), 0);
    EXPECT_EQ(make(u"Turned")->CheckRenderable(), -21);  // rotated, PowerPoint 12 and later
    EXPECT_EQ(make(u"Solid3D")->CheckRenderable(), -21);
    CShape* background = make(u"SeeThrough");
    ASSERT_NE(background->m_fill, nullptr);
    // Changes the record of this one CShape and not the slide, so later calls of make for the same
    // name are unaffected.
    background->m_fill->type = Office::msoFillBackground;
    EXPECT_EQ(background->CheckRenderable(), -21);
    CShape bare;
    EXPECT_EQ(bare.CheckRenderable(), -17);

    // The shapes are made anew under the lower version. The rotated one is then accepted, while
    // the 3-D one is refused under both versions.
    scribex_->pptMajorVersion = 11;
    EXPECT_EQ(make(u"Turned")->CheckRenderable(), 0);
    EXPECT_EQ(make(u"Solid3D")->CheckRenderable(), -21);
}

TEST_F(ShapeRenderingTest, RenderKindBeforeVersion12) {
    scribex_->pptMajorVersion = 11;
    int32_t kind = 0;
    // An outline shape is rendered by opacity only with a shadow the
    // duplicate can carry.
    EXPECT_EQ(make(u"SeeThrough")->GetRenderKind(&kind), -13);
    // The shadow is switched on in PowerPoint, so the shape has to be made again; the earlier
    // CShape was read without it.
    ppt_shape(u"SeeThrough")->GetShadow()->PutVisible(Office::msoTrue);
    CShape* shadowed = make(u"SeeThrough");
    EXPECT_EQ(shadowed->GetRenderKind(&kind), 0);
    EXPECT_EQ(kind, kRenderTransparency);
    // Besides the kind, a positive decision leaves a record on the shape that says whether the
    // substitute is a raster and whether the shape is an outline shape.
    ASSERT_NE(shadowed->m_renderSubstitute, nullptr);
    EXPECT_EQ(shadowed->m_renderSubstitute->isRaster, 0);
    EXPECT_EQ(shadowed->m_renderSubstitute->outlineShape, 1);

    // A gradient-filled text box becomes a raster.
    CShape* gradient = make(u"GradientText");
    EXPECT_EQ(gradient->GetRenderKind(&kind), 0);
    EXPECT_EQ(kind, kRenderGradientRaster);
    EXPECT_EQ(gradient->m_renderSubstitute->isRaster, 1);

    // A line without a shadow keeps its transparency as printed; an opaque
    // shape has nothing to render; a substitute is never rendered again.
    CShape* line = make(u"FadedLine");
    EXPECT_EQ(line->m_shapeType, Office::msoLine);
    ASSERT_NE(line->m_fill, nullptr);
    // Shows that the line really is transparent, so that the -13 below comes from the missing
    // shadow and not from an opaque fill.
    EXPECT_GT(line->m_fill->format->GetTransparency(), 0.0f);
    EXPECT_EQ(line->GetRenderKind(&kind), -13);
    EXPECT_EQ(make(u"Plain")->GetRenderKind(&kind), -13);
    CShape* substitute = make(u"SeeThrough");
    // A substitute is recognised by the render kind in its class code. It gets -14, which sets it
    // apart from the -13 of a shape with nothing to render.
    substitute->m_classCode = kRenderEffectRaster;
    EXPECT_EQ(substitute->GetRenderKind(&kind), -14);
    CShape bare;
    EXPECT_EQ(bare.GetRenderKind(&kind), -13);
}

TEST_F(ShapeRenderingTest, TransparencyRouteTakesTheTransparencyOutAndPlacesADuplicateBelow) {
    scribex_->pptMajorVersion = 10;
    CShape* shape = make(u"SeeThrough");
    // An auto shape without a shadow has nothing the duplicate could carry:
    // only the transparency is taken.
    uint32_t flags = kShapeStructElem;
    // The flags go in and out: the call adds kShapeRender to announce that the shape needs work
    // after printing.
    EXPECT_EQ(shape->RenderContent(&flags, 0), 0);
    EXPECT_TRUE(flags & kShapeRender);
    ASSERT_NE(shape->m_alpha, nullptr);
    // The file says 70 percent opaque, so 1 - 0.7 = 0.3 is saved in m_alpha. PowerPoint's own fill
    // is then set to 0 and prints opaque; ApplyTransparency reads the saved value later.
    EXPECT_NEAR(shape->m_alpha->fillTransparency, 0.3f, 1e-4);
    EXPECT_EQ(shape->m_alpha->shadowTransparency, 0.0f);
    EXPECT_EQ(ppt_shape(u"SeeThrough")->GetFill()->GetTransparency(), 0.0f);
}

TEST_F(ShapeRenderingTest, TransparentShapeWithShadowGetsASubstituteDirectlyBelow) {
    scribex_->pptMajorVersion = 10;
    PowerPoint::ShapePtr see = ppt_shape(u"SeeThrough");
    see->GetShadow()->PutVisible(Office::msoTrue);
    // Made after the shadow was switched on, because the shadow record is what leads to a
    // substitute here instead of the bare removal in the test before.
    CShape* shape = make(u"SeeThrough");
    ASSERT_NE(shape->m_shadow, nullptr);
    // Both numbers are taken before RenderContent, which inserts shapes and so shifts the
    // positions.
    const long before = ppt_shapes()->GetCount();
    const long position = see->GetZOrderPosition();

    uint32_t flags = 0;
    EXPECT_EQ(shape->RenderContent(&flags, 0), 0);
    EXPECT_TRUE(flags & kShapeRender);
    EXPECT_TRUE(flags & kShapeChildrenUngrouped);
    ASSERT_NE(shape->m_renderSubstitute, nullptr);
    CShape* substitute = shape->m_renderSubstitute->substitute;
    ASSERT_NE(substitute, nullptr);
    EXPECT_EQ(substitute->m_classCode, kRenderTransparency);
    // The duplicate and its begin marker lie below the shape.
    EXPECT_EQ(ppt_shapes()->GetCount(), before + 2);
    EXPECT_LT(substitute->m_pptShape->GetZOrderPosition(), see->GetZOrderPosition());
    // Two shapes were inserted below, the duplicate and its begin marker, so this one moves up by
    // exactly 2.
    EXPECT_EQ(see->GetZOrderPosition(), position + 2);
    EXPECT_EQ(substitute->m_pptShape->GetShadow()->GetVisible(), Office::msoFalse);
    // An outline shape's duplicate keeps its fill, opaque.
    EXPECT_NE(substitute->m_pptShape->GetFill()->GetVisible(), Office::msoFalse);
    EXPECT_EQ(substitute->m_pptShape->GetFill()->GetTransparency(), 0.0f);
}

TEST_F(ShapeRenderingTest, ZOrderRangeCountsTheMarkers) {
    CShape* shape = make(u"SeeThrough");
    const long position = ppt_shape(u"SeeThrough")->GetZOrderPosition();
    long first = 0, last = 0;
    EXPECT_EQ(GetZOrderRange(shape, &first, &last), 0);
    EXPECT_EQ(first, position);
    EXPECT_EQ(last, position);
    // Only the bits are set and no marker is added to the slide. The range trusts the bits: one
    // position below for the begin marker, one above for the end marker.
    shape->m_markerBits = kBeginMarkerPlaced | kEndMarkerPlaced;
    EXPECT_EQ(GetZOrderRange(shape, &first, &last), 0);
    EXPECT_EQ(first, position - 1);
    EXPECT_EQ(last, position + 1);

    // A parent spans its children.
    CShape parent;
    // "SeeThrough" and "Turned" lie between these two in the z-order, so the range runs from the
    // first child to the last and covers shapes that are not children.
    parent.m_children = {make(u"Plain"), make(u"Solid3D")};
    EXPECT_EQ(GetZOrderRange(&parent, &first, &last), 0);
    EXPECT_EQ(first, ppt_shape(u"Plain")->GetZOrderPosition());
    EXPECT_EQ(last, ppt_shape(u"Solid3D")->GetZOrderPosition());
    // The children belong to shapes_, so the parent drops its pointers to them before it goes out
    // of scope.
    parent.m_children.clear();
    CShape bare;
    EXPECT_EQ(GetZOrderRange(&bare, &first, &last), -17);
}

TEST_F(ShapeRenderingTest, RasterOfAGradientTextBoxIsHiddenWhenThePictureIsNotRepaired) {
    // Only the text box's own copy reaches the clipboard: the picture's copy
    // for the image step puts nothing there, so the image step declines.
    static int copies;
    // The counter is static because the handler stays installed after the test returns and must
    // not refer to a dead local. It is reset here in case the test runs more than once in a
    // process.
    copies = 0;
    powerpoint::om::set_copy_handler([](const powerpoint::model::Shape& s) {
        // The counter is tested before it goes up, so copy 0 is passed on and later copies leave
        // the clipboard alone.
        if (copies++ == 0) powerpoint::paint::copy_shape_to_clipboard(s);
    });
    CShape* text = make(u"GradientText");
    ASSERT_EQ(text->m_classCode, kClassText);
    const long before = ppt_shapes()->GetCount();
    uint32_t flags = kShapeStructElem;
    // The result is 0 although the picture ends up hidden: a substitute was made and stays in the
    // record. The next test shows the result 1, where none is left.
    EXPECT_EQ(text->RenderContent(&flags, 0), 0);
    ASSERT_NE(text->m_renderSubstitute, nullptr);
    CShape* picture = text->m_renderSubstitute->substitute;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_classCode, kRenderEffectRaster);
    EXPECT_EQ(picture->m_pptShape->GetType(), Office::msoPicture);
    // The picture has to lie below the text box, since the text still prints from the shape itself
    // and would otherwise be covered.
    EXPECT_LT(picture->m_pptShape->GetZOrderPosition(), ppt_shape(u"GradientText")->GetZOrderPosition());
    // The image step declined: the picture is hidden, the shape prints as it is.
    EXPECT_EQ(picture->m_pptShape->GetVisible(), Office::msoFalse);
    EXPECT_FALSE(flags & kShapeRender);
    EXPECT_NE(ppt_shape(u"GradientText")->GetFill()->GetVisible(), Office::msoFalse);
    EXPECT_EQ(ppt_shapes()->GetCount(), before + 2);  // the picture and its begin marker
    // The text stays in the shape; the clipboard is closed again.
    EXPECT_EQ(std::u16string(ppt_shape(u"GradientText")->GetTextFrame()->GetTextRange()->GetText()),
              u"Words on a gradient");
    // CloseClipboard fails when this thread does not have the clipboard open. Success here would
    // mean that the rendering had left it open.
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(ShapeRenderingTest, FailedRasterLeavesNoDuplicate) {
    struct Case {
        const char* what;
        powerpoint::om::CopyHandler handler;
    };
    // A PNG of one pixel at 96 dpi: nothing like the shape's size.
    static const unsigned char kTinyPng[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
        0x89, 0x00, 0x00, 0x00, 0x09, 0x70, 0x48, 0x59, 0x73, 0x00, 0x00, 0x0E, 0xC4, 0x00, 0x00, 0x0E,
        0xC4, 0x01, 0x95, 0x2B, 0x0E, 0x1B, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C,
        0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00,
        0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The two handlers fail at different points: the first gives the raster step no picture at
    // all, the second gives one that the size check has to turn down.
    const Case cases[] = {
        {"nothing on the clipboard", [](const powerpoint::model::Shape&) {}},
        {"a PNG of another size",
         [](const powerpoint::model::Shape&) {
             ASSERT_TRUE(OpenClipboard(nullptr));
             EmptyClipboard();
             // Clipboard data must be in movable global memory, which is why the bytes are copied
             // through GlobalLock.
             HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, sizeof kTinyPng);
             std::memcpy(GlobalLock(data), kTinyPng, sizeof kTinyPng);
             GlobalUnlock(data);
             // From a successful call on, the memory belongs to the system, so the handler does
             // not free it.
             SetClipboardData(RegisterClipboardFormatW(u"PNG"), data);
             CloseClipboard();
         }},
    };
    for (const Case& c : cases) {
        powerpoint::om::set_copy_handler(c.handler);
        CShape* text = make(u"GradientText");
        // Both cases work on the same slide, so the count is taken per case; a leftover from the
        // first would not show up in the second.
        const long before = ppt_shapes()->GetCount();
        uint32_t flags = 0;
        // The result 1 means the shape prints as it is: no render flag, no added shapes and a fill
        // that is still visible.
        EXPECT_EQ(text->RenderContent(&flags, 0), 1) << c.what;
        EXPECT_FALSE(flags & kShapeRender) << c.what;
        EXPECT_EQ(ppt_shapes()->GetCount(), before) << c.what;
        ASSERT_NE(text->m_renderSubstitute, nullptr);
        // The record outlives the failure but has no substitute, a state that later steps must
        // cope with; ARecordWithoutSubstituteIsNeverUsed tests them in it.
        EXPECT_EQ(text->m_renderSubstitute->substitute, nullptr) << c.what;
        EXPECT_NE(ppt_shape(u"GradientText")->GetFill()->GetVisible(), Office::msoFalse) << c.what;
        EXPECT_FALSE(CloseClipboard()) << c.what;
        // A later marker is made afresh, not duplicated from a deleted one.
        EXPECT_EQ(scribex_->beginMarkerShape, nullptr) << c.what;
    }
}

TEST_F(ShapeRenderingTest, FailedRasterInMarkerModeRemovesItsBeginMarker) {
    powerpoint::om::set_copy_handler([](const powerpoint::model::Shape&) {});
    // Set after SetUp but before RenderContent, so the failing raster runs with this marker mode.
    // The count must return to its old value here as well.
    scribex_->markerMode = 1;
    CShape* text = make(u"GradientText");
    const long before = ppt_shapes()->GetCount();
    uint32_t flags = 0;
    EXPECT_EQ(text->RenderContent(&flags, 0), 1);
    EXPECT_EQ(ppt_shapes()->GetCount(), before);
    EXPECT_EQ(scribex_->beginMarkerShape, nullptr);
}

// A gradient raster stands for the fill alone, so the line keeps printing from the shape. An
// effect raster shows both, so both are hidden. A transparency substitute hides neither.
TEST_F(ShapeRenderingTest, HiddenPartsFollowTheSubstitutesKind) {
    struct Case {
        int32_t kind;
        bool fillHidden;
        bool lineHidden;
    };
    const Case cases[] = {
        {kRenderGradientRaster, true, false}, {kRenderEffectRaster, true, true}, {kRenderTransparency, false, false}};
    for (const Case& c : cases) {
        PowerPoint::ShapePtr ppt = ppt_shape(u"Solid3D");
        // The cases share one PowerPoint shape, so what the previous case hid is made visible
        // again first.
        ppt->GetFill()->PutVisible(Office::msoTrue);
        ppt->GetLine()->PutVisible(Office::msoTrue);
        CShape* shape = make(u"Solid3D");
        shape->m_renderSubstitute = new RenderRecord();
        shape->m_renderSubstitute->substitute = new CShape();
        // The kind is read from the class code of the substitute, not from the record.
        shape->m_renderSubstitute->substitute->m_classCode = c.kind;
        shape->HideRenderedParts();
        EXPECT_EQ(ppt->GetFill()->GetVisible() == Office::msoFalse, c.fillHidden) << c.kind;
        EXPECT_EQ(ppt->GetLine()->GetVisible() == Office::msoFalse, c.lineHidden) << c.kind;
    }
}

TEST_F(ShapeRenderingTest, ARecordWithoutSubstituteIsNeverUsed) {
    PowerPoint::ShapePtr ppt = ppt_shape(u"Plain");
    CShape* shape = make(u"Plain");
    // Says raster but has a null substitute, as after a failed raster. Hiding the fill now would
    // lose it, because no picture stands in for it.
    shape->m_renderSubstitute = new RenderRecord();
    shape->m_renderSubstitute->isRaster = 1;
    shape->HideRenderedParts();
    EXPECT_NE(ppt->GetFill()->GetVisible(), Office::msoFalse);
    // With no saved transparency and no substitute there is nothing to apply, and that counts as
    // success.
    EXPECT_EQ(shape->ApplyTransparency(), 0);
}

}  // namespace

namespace {

// Printed elements made directly: paths (stroked, filled or both) and text.
class ShapeTransparencyTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        scribex_ = std::make_unique<CScribex>();
        gScribex = scribex_.get();
        gScribexOptions = &scribex_->options;
        // Library errors raised inside the frame come back as a result other than 0, so the
        // fixture makes its library calls within one.
        ASSERT_EQ(FolioErrorFrame([&] {
                      doc_ = PDDocCreate();
                      scribex_->cosDoc = PDDocGetCosDoc(doc_);
                  }),
                  0);
        // The coordinates are 16.16 fixed point: 100 << 16 is 100 units. Top is greater than
        // bottom, as y points up.
        shape_.m_bbox = FixedRect{0, 100 << 16, 100 << 16, 0};
    }
    // The elements are released before their document is closed. The shape's list is cleared
    // because shape_ is a member, destroyed later, and would still hold the released pointers.
    void TearDown() override {
        FolioErrorFrame([&] {
            for (PDEElement e : made_) PDERelease(e);
            if (doc_) PDDocClose(doc_);
        });
        shape_.m_contentElements.clear();
        LoadedPresentationTest::TearDown();
    }
    // 's' stroked, 'f' filled, 'b' both, 't' text.
    void add(const std::string& kinds) {
        ASSERT_EQ(FolioErrorFrame([&] {
                      for (char k : kinds) {
                          PDEElement e = nullptr;
                          if (k == 't') {
                              e = PDETextCreate();
                          } else {
                              e = PDEPathCreate();
                              // The paths share one rectangle, so they differ in the paint
                              // operator alone, which is what the counting looks at.
                              PDEPathAddSegment(e, kPDERect, 10 << 16, 10 << 16, 20 << 16, 20 << 16, 0, 0);
                              PDEPathSetPaintOp(e, k == 's' ? kPDEStroke : k == 'f' ? kPDEFill : kPDEStroke | kPDEFill);
                          }
                          // made_ keeps the elements for release in TearDown, while the shape's
                          // list is what the tested code changes. An element dropped from that
                          // list is therefore still released.
                          made_.push_back(e);
                          shape_.m_contentElements.push_back(e);
                      }
                  }),
                  0);
    }
    // The constant alphas of an element, 1 when it has no ExtGState.
    std::pair<double, double> alphas(PDEElement e) {
        // Stays at 1 and 1, fully opaque, if the element has no extended graphics state or a
        // library error ends the frame early.
        std::pair<double, double> out{1, 1};
        FolioErrorFrame([&] {
            PDEGraphicState gs{};
            if (PDEObjectGetType(e) == kPDEText || !PDEElementGetGState(e, &gs, sizeof gs) || !gs.extGState) return;
            // The opacities are fixed point, with 65536 standing for 1.0.
            out = {PDEExtGStateGetOpacityFill(gs.extGState) / 65536.0,
                   PDEExtGStateGetOpacityStroke(gs.extGState) / 65536.0};
        });
        return out;
    }
    int count() const { return static_cast<int>(shape_.m_contentElements.size()); }

    PDDoc doc_ = nullptr;
    CShape shape_;
    std::vector<PDEElement> made_;
};

// The three parts add up to the 6 elements in each case. A fill alone or a shadow alone takes the
// 4 elements that are not the substitute's and leaves 2. An outline shape with both uses the
// substitute's 2 as its fill and the other 4 as its shadow. Without a record the whole list is
// fill.
TEST_F(ShapeTransparencyTest, SplitsShadowFillAndRest) {
    AlphaPair alpha;
    shape_.m_alpha = &alpha;
    FillRecord fill;
    ShadowRecord shadow;
    RenderRecord record;
    record.substituteElementCount = 2;
    struct Case {
        const char* what;
        bool record, fill, shadow, outline;
        int fills, shadows, rest;
    };
    // n = 6 elements, r = 2 of them the substitute's.
    const Case cases[] = {
        {"no record", false, true, true, false, 6, 0, 0},
        {"shadow only", true, false, true, false, 0, 4, 2},
        {"fill only", true, true, false, false, 4, 0, 2},
        {"outline with shadow", true, true, true, true, 2, 4, 0},
    };
    for (const Case& c : cases) {
        shape_.m_renderSubstitute = c.record ? &record : nullptr;
        shape_.m_fill = c.fill ? &fill : nullptr;
        shape_.m_shadow = c.shadow ? &shadow : nullptr;
        record.outlineShape = c.outline ? 1 : 0;
        // The -1 is a count that cannot occur, so an output left unwritten would show.
        int fills = -1, shadows = -1;
        EXPECT_EQ(SplitForTransparency(&shape_, 6, &fills, &shadows), c.rest) << c.what;
        EXPECT_EQ(fills, c.fills) << c.what;
        EXPECT_EQ(shadows, c.shadows) << c.what;
    }
    shape_.m_fill = nullptr;
    shape_.m_shadow = nullptr;
    shape_.m_renderSubstitute = &record;
    int fills = -1, shadows = -1;
    // With neither fill nor shadow there is nothing to split, and the answer is -1. Without saved
    // alphas it is -1 too.
    EXPECT_EQ(SplitForTransparency(&shape_, 6, &fills, &shadows), -1);
    shape_.m_alpha = nullptr;
    EXPECT_EQ(SplitForTransparency(&shape_, 6, &fills, &shadows), -1);
    // The record is a local, so shape_, which lives on until after TearDown, must not keep
    // pointing at it.
    shape_.m_renderSubstitute = nullptr;
}

// The walk goes from the last element towards the front. For "ffff" it takes indexes 3 and 2 and
// stops at its limit of 2; a hidden line raises the limit, so index 1 is taken too. For "fftf" it
// takes index 3 and stops at the text. For "fffff" with 2 substitute elements it skips 4 and 3 and
// takes 2 and 1. For the text shape "fff" it finds 2 and gives one back, whereas "ff" yields 1 and
// keeps it.
TEST_F(ShapeTransparencyTest, FillElementsCountBackFromTheSubstitute) {
    RenderRecord record;
    shape_.m_renderSubstitute = &record;
    struct Case {
        const char* kinds;
        int substitute;
        int lineHidden;
        int32_t classCode;
        int expected;
    };
    const Case cases[] = {
        {"ffff", 0, 0, kClassShape, 2},                                   // index 0 is never counted; at most 2
        {"ffff", 0, 1, kClassShape, 3},                                   // the hidden line's path belongs to the fill
        {"fbff", 0, 0, kClassShape, 1},                                   // a stroked and filled path is one less
        {"ftff", 0, 0, kClassShape, 2},                                   // the walk stops at the text
        {"fftf", 0, 0, kClassShape, 1}, {"fffff", 2, 0, kClassShape, 2},  // the substitute's two are not walked
        {"fff", 0, 0, kClassText, 1},  // a text shape gives one back when it has enough
        {"ff", 0, 0, kClassText, 1},
    };
    for (const Case& c : cases) {
        // Only the shape's list is emptied; the elements of earlier cases stay in made_ until
        // TearDown.
        shape_.m_contentElements.clear();
        add(c.kinds);
        record.substituteElementCount = c.substitute;
        record.lineHidden = c.lineHidden;
        shape_.m_classCode = c.classCode;
        EXPECT_EQ(CountFillElements(&shape_, count()), c.expected) << c.kinds << " " << c.substitute;
    }
    shape_.m_renderSubstitute = nullptr;
}

TEST_F(ShapeTransparencyTest, ShadowAndFillGetTheirOpacity) {
    // The fill transparency comes first, then the shadow's. Opacity is one minus the value: 0.75
    // for the fill and 0.5 for the shadow.
    AlphaPair alpha{0.25f, 0.5f};
    shape_.m_alpha = &alpha;
    // The first two elements are the shadow's and the last two the fill's, since the shadow is
    // painted first.
    add("stff");
    EXPECT_EQ(ApplyShadowTransparency(&shape_, count(), 2), 0);
    EXPECT_EQ(ApplyFillTransparency(&shape_, count(), 2, 2), 0);
    auto near = [](std::pair<double, double> a, double fill, double stroke) {
        return std::abs(a.first - fill) < 0.01 && std::abs(a.second - stroke) < 0.01;
    };
    // A shadow path gets the opacity for both filling and stroking. The fill paths below change
    // their fill opacity alone, so a line drawn with them stays opaque.
    EXPECT_TRUE(near(alphas(shape_.m_contentElements[0]), 0.5, 0.5));
    EXPECT_TRUE(near(alphas(shape_.m_contentElements[1]), 1, 1));  // text stays as it is
    EXPECT_TRUE(near(alphas(shape_.m_contentElements[2]), 0.75, 1));
    EXPECT_TRUE(near(alphas(shape_.m_contentElements[3]), 0.75, 1));
    shape_.m_alpha = nullptr;
}

TEST_F(ShapeTransparencyTest, ShadowPathsBecomeOneKnockoutForm) {
    AlphaPair alpha{0, 0.5f};
    shape_.m_alpha = &alpha;
    add("sftff");
    int n = count();
    // The shadow part is "sftf". Its three paths go into one form and its text stays outside, so
    // the list shrinks from 5 to 5 - 3 + 1 = 3 and the shadow part from 4 to 2. Both counts are
    // updated through the pointers, because the caller's next steps index by them.
    int shadows = 4;
    ASSERT_EQ(GroupShadowElements(&shape_, &n, &shadows), 0);
    EXPECT_EQ(n, 3);        // the form, the text, the last fill
    EXPECT_EQ(shadows, 2);  // the form and the text
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(shape_.m_elementIndex, 0);
    PDEElement form = shape_.m_contentElements[0];
    // The form was created by the tested code, so it is handed to made_ to be released with the
    // rest.
    made_.push_back(form);
    EXPECT_EQ(shape_.m_contentElements[1], made_[2]);
    EXPECT_EQ(shape_.m_contentElements[2], made_[4]);
    // Both start at the opposite of what is expected, so values that were not read cannot pass.
    bool knockout = false, isolated = true;
    int32_t kids = 0;
    ASSERT_EQ(FolioErrorFrame([&] {
                  ASSERT_EQ(PDEObjectGetType(form), kPDEForm);
                  CosObj group = CosDictGet(CosStreamDict(PDEFormGetCosObj(form)), AtomFromString("Group"));
                  knockout = CosBooleanValue(CosDictGet(group, AtomFromString("K")));
                  isolated = CosBooleanValue(CosDictGet(group, AtomFromString("I")));
                  kids = PDEContentGetNumElems(PDEFormGetContent(form));
              }),
              0);
    // In a knockout group, overlapping paths replace one another instead of adding up, so the
    // shadow has one even opacity. Not being isolated, the group still blends with the page behind
    // it.
    EXPECT_TRUE(knockout);
    EXPECT_FALSE(isolated);
    EXPECT_EQ(kids, 3);
    shape_.m_alpha = nullptr;
}

TEST_F(ShapeTransparencyTest, ApplyTransparencyGroupsAShadowOfSeveralPaths) {
    AlphaPair alpha{0.25f, 0.5f};
    shape_.m_alpha = &alpha;
    FillRecord fill;
    ShadowRecord shadow;
    RenderRecord record;
    record.outlineShape = 1;
    record.substituteElementCount = 1;
    shape_.m_fill = &fill;
    shape_.m_shadow = &shadow;
    shape_.m_renderSubstitute = &record;
    // The outline shape takes the substitute's single element as its fill and leaves the two
    // stroked paths as the shadow. Those two become one form, which is why 2 elements remain.
    add("ssf");  // f = r = 1, s = n - r = 2
    EXPECT_EQ(shape_.ApplyTransparency(), 0);
    ASSERT_EQ(count(), 2);
    made_.push_back(shape_.m_contentElements[0]);
    int32_t type = 0;
    FolioErrorFrame([&] { type = PDEObjectGetType(shape_.m_contentElements[0]); });
    EXPECT_EQ(type, kPDEForm);
    // The fill has moved from index 2 to index 1 through the grouping and must still get its own
    // opacity, 1 - 0.25.
    EXPECT_NEAR(alphas(shape_.m_contentElements[1]).first, 0.75, 0.01);
    // The records are locals of the test, so shape_ is detached from them before they go out of
    // scope.
    shape_.m_alpha = nullptr;
    shape_.m_fill = nullptr;
    shape_.m_shadow = nullptr;
    shape_.m_renderSubstitute = nullptr;
}

}  // namespace
