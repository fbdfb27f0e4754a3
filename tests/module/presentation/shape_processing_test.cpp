/*
 * Checks how a CShape works out its bounds, reads a PowerPoint shape, decides whether it has
 * output and places markers in the slide. The bounds cases build shapes by hand, while the two
 * fixtures take them from a converted presentation. There the order is fixed: the conversion
 * starts, options and version are set, SetContext ties the shape to its container, Attach reads
 * the PowerPoint shape, and then Process or a query runs. The CScribex carries state from one
 * shape to the next, such as the pending shape and the raster count.
 */
#include "presentation/shape_processing.h"

#include <gtest/gtest.h>

#include <memory>

#include "custom_deck.h"
#include "presentation/animation.h"
#include "presentation/shape.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

using presentation_test::auto_shape;
using presentation_test::open_custom_deck;
using presentation_test::PresentationTest;
using presentation_test::slide_xml;

// The defaults describe a shape without effects, so a case names just the fields it changes. The
// shadow fields count only when shadow is set.
struct Effects {
    float lineWeight = 0;  // 0: no line record
    int isPicture = 0;
    bool shadow = false;
    float ox = 0, oy = 0, blur = 0, size = 100;
    int style = 2;
    float glow = 0;      // 0: none
    int reflection = 0;  // size code; 0: none
    float reflectionOffset = 0;
};

// Builds the records straight from the numbers, without PowerPoint. The base rectangle is 100 wide
// and 50 high, which the scaled shadow and the reflection below depend on.
void Apply(CShape& s, const Effects& e) {
    s.m_bounds = SlideRect{100, 100, 200, 150};
    s.m_isPicture = e.isPicture;
    // An effect that is off leaves its pointer null instead of pointing to a record of zeros,
    // because absence is what the bounds code has to recognise.
    if (e.lineWeight > 0) s.m_line = new LineRecord{e.lineWeight, nullptr};
    if (e.shadow) {
        s.m_shadow = new ShadowRecord;
        s.m_shadow->offsetX = e.ox;
        s.m_shadow->offsetY = e.oy;
        s.m_shadow->blur = e.blur;
        s.m_shadow->size = e.size;
        s.m_shadow->style = e.style;
    }
    if (e.glow > 0) s.m_glow = new float(e.glow);
    if (e.reflection) s.m_reflection = new ReflectionRecord{e.reflection, e.reflectionOffset};
}

// A line of weight 4 adds 2 on each side, or 4 on a picture. A shadow of size 110 turns 100 x 50
// into 110 x 55 and so reaches 210 and 155. With size 50 and offset -2 it is anchored at the right
// edge, spans 148 to 198 and stays inside the shape. The reflection repeats the height of 50 below
// its offset: 150 + 4 + 50 = 204. A glow of 1 surrounds shape and reflection together, giving 150
// + 50 + 1 = 201.
TEST(VisualBoundsTest, EffectsGrowTheBounds) {
    struct Case {
        const char* name;
        Effects effects;
        SlideRect visual;
    } cases[] = {
        {"nothing", {}, {100, 100, 200, 150}},
        {"thin line adds nothing", {.lineWeight = 1}, {100, 100, 200, 150}},
        {"line: half its weight", {.lineWeight = 4}, {98, 98, 202, 152}},
        {"picture line: its whole weight", {.lineWeight = 4, .isPicture = 1}, {96, 96, 204, 154}},
        {"inner shadow adds nothing", {.shadow = true, .ox = 10, .oy = 10, .style = 1}, {100, 100, 200, 150}},
        {"shadow without offset, size or blur adds nothing", {.shadow = true}, {100, 100, 200, 150}},
        {"shadow offsets", {.shadow = true, .ox = 5, .oy = -5}, {100, 95, 205, 150}},
        {"shadow scaled from the left and top", {.shadow = true, .size = 110}, {100, 100, 210, 155}},
        {"shadow scaled from the right", {.shadow = true, .ox = -2, .size = 50}, {100, 100, 200, 150}},
        {"shadow blur", {.shadow = true, .blur = 3}, {97, 97, 203, 153}},
        {"glow", {.glow = 2}, {98, 98, 202, 152}},
        {"reflection below", {.reflection = 1, .reflectionOffset = 4}, {100, 100, 200, 204}},
        {"glow on shape and reflection", {.glow = 1, .reflection = 1}, {99, 99, 201, 201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShape s;
        Apply(s, c.effects);
        SlideRect r{};
        // A result of 0 means the rectangle was filled in; the assertion stops the test before it
        // compares a rectangle that was not.
        ASSERT_EQ(s.GetVisualBounds(&r, 1), 0);
        EXPECT_FLOAT_EQ(r.left, c.visual.left);
        EXPECT_FLOAT_EQ(r.top, c.visual.top);
        EXPECT_FLOAT_EQ(r.right, c.visual.right);
        EXPECT_FLOAT_EQ(r.bottom, c.visual.bottom);
        // Without rotation the effect bounds are the same rectangle.
        SlideRect e{};
        ASSERT_EQ(s.GetEffectBounds(&e, 1, 0), 0);
        EXPECT_FLOAT_EQ(e.left, r.left);
        EXPECT_FLOAT_EQ(e.bottom, r.bottom);
    }
}

TEST(VisualBoundsTest, UnionAndContentBoxes) {
    // The unset coordinates mark an empty union, so the first rectangle added is taken over as it
    // is. Starting from zeros would have kept left at 0 instead of 10.
    SlideRect r{kUnsetCoord, kUnsetCoord, kUnsetCoord, kUnsetCoord};
    UnionBounds(&r, SlideRect{10, 20, 30, 40});
    EXPECT_EQ(r.left, 10);
    // Left and right grow to 0 and 35, but 25 to 38 lies within 20 to 40, so top and bottom must
    // stay.
    UnionBounds(&r, SlideRect{0, 25, 35, 38});
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 35);
    EXPECT_EQ(r.bottom, 40);

    CShape parent;
    auto* a = new CShape;
    auto* b = new CShape;
    auto* empty = new CShape;
    // These boxes have y pointing up, with top above bottom, unlike SlideRect. The union therefore
    // takes the greatest top, 200, and the least bottom, 0.
    a->m_bbox = FixedRect{0, 100, 50, 0};
    b->m_bbox = FixedRect{40, 200, 90, 150};
    // The child without content sits between the other two, so it must neither end the walk nor
    // change the result.
    parent.m_children = {a, empty, b};
    FixedRect box{};
    parent.GetContentBBox(&box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 200);
    EXPECT_EQ(box.right, 90);
    EXPECT_EQ(box.bottom, 0);
}

TEST(ShapeProcessingTest, ChildrenShareTheAnimationAndItemsOfDiagramsMove) {
    CShape parent;
    parent.m_animation = NewAnimationInfo(0x0101);
    CShape child;
    // The child gets the same animation object, not a copy. The count of 2 is the parent's
    // reference plus the child's.
    ASSERT_EQ(parent.AdoptChild(&child, 0, nullptr), 0);
    EXPECT_EQ(child.m_animation, parent.m_animation);
    EXPECT_EQ(parent.m_animation->refCount, 2);

    CShape diagram;
    diagram.m_shapeType = 21;
    diagram.m_bounds = SlideRect{50, 60, 250, 260};
    CShape item;
    // An item's bounds are relative to the diagram's top left corner, and PrepareStructure moves
    // them to slide coordinates: left 10 + 50 = 60, bottom 20 + 60 = 80. A second call under the
    // same parent would start from the moved values.
    item.m_parent = &diagram;
    item.m_bounds = SlideRect{10, 10, 20, 20};
    uint32_t flags = kShapeStructElem;
    ASSERT_EQ(item.PrepareStructure(&flags), 0);
    EXPECT_EQ(item.m_bounds.left, 60);
    EXPECT_EQ(item.m_bounds.bottom, 80);
    EXPECT_EQ(flags, kShapeStructElem);

    CShape table;
    table.m_classCode = kClassTable;
    // The flags still hold kShapeStructElem from the diagram, which left it alone, so the zero
    // below comes from the table parent.
    item.m_parent = &table;
    ASSERT_EQ(item.PrepareStructure(&flags), 0);
    EXPECT_EQ(flags, 0u) << "the table writes the cells' elements";
}

TEST(ShapeProcessingTest, PngSizeMatchesAtItsResolution) {
    CShape s;
    // 300 pixels at 2834.6 pixels a metre (72 dpi) are 300 points.
    PngSizeRecord png{300, 150, 2835, 2835};
    EXPECT_TRUE(s.PngMatchesSize(300, 150, &png));
    // 303 and 147 are about 3 points off and still match; 305 is about 5 off and does not.
    EXPECT_TRUE(s.PngMatchesSize(303, 147, &png));
    EXPECT_FALSE(s.PngMatchesSize(305, 150, &png));
    // With a resolution of 0 no size in points can be worked out, so the answer is no even though
    // the pixel numbers equal the requested size.
    PngSizeRecord unknown{300, 150, 0, 2835};
    EXPECT_FALSE(s.PngMatchesSize(300, 150, &unknown));
}

class ShapeAttachTest : public PresentationTest {
protected:
    // The "Next Button" rectangle of slide 1: 10, 20, 100 x 50 points,
    // accent fill and a 1-point dashed line.
    PowerPoint::ShapePtr Button() { return slide(1)->GetShapes()->Item(_variant_t(3L)); }
    // Members are destroyed after TearDown has run, so the slide pointer is let go here, before
    // the base fixture takes down what it refers to.
    void TearDown() override {
        container_.slide = nullptr;
        PresentationTest::TearDown();
    }
    CSlide container_;
};

TEST_F(ShapeAttachTest, ReadsTypeBoundsAndFormats) {
    CScribex& s = start_conversion("basic");
    CShape shape;
    shape.SetContext(&container_, &s, &s.options);
    shape.Attach(Button(), &s, &s.options);
    EXPECT_EQ(shape.m_shapeType, 1);
    EXPECT_EQ(shape.m_placeholderType, -2);
    // Attach turns position and size into edges: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_FLOAT_EQ(shape.m_bounds.left, 10);
    EXPECT_FLOAT_EQ(shape.m_bounds.top, 20);
    EXPECT_FLOAT_EQ(shape.m_bounds.right, 110);
    EXPECT_FLOAT_EQ(shape.m_bounds.bottom, 70);
    ASSERT_NE(shape.m_fill, nullptr);
    ASSERT_NE(shape.m_line, nullptr);
    EXPECT_FLOAT_EQ(shape.m_line->weight, 1.0f);
    EXPECT_EQ(shape.m_shadow, nullptr);
    EXPECT_EQ(shape.m_rotation, 0);

    CShape title;
    title.SetContext(&container_, &s, &s.options);
    title.Attach(slide(1)->GetShapes()->Item(_variant_t(1L)), &s, &s.options);
    // For a placeholder the shape type says no more than that; which kind it is stands in
    // m_placeholderType, which was -2 for the plain rectangle above.
    EXPECT_EQ(title.m_shapeType, Office::msoPlaceholder);
    EXPECT_EQ(title.m_placeholderType, PowerPoint::ppPlaceholderTitle);
}

TEST_F(ShapeAttachTest, TheEmfRouteReadsNoFormats) {
    CScribex& s = start_conversion("basic");
    // The route must be set before Attach, because it is Attach that leaves out the fill and line
    // records. The bounds are still read.
    s.options.conversionRoute = 1;
    CShape shape;
    shape.SetContext(&container_, &s, &s.options);
    shape.Attach(Button(), &s, &s.options);
    EXPECT_EQ(shape.m_fill, nullptr);
    EXPECT_EQ(shape.m_line, nullptr);
    EXPECT_FLOAT_EQ(shape.m_bounds.right, 110);

    // No animation, no markers, never -13 on its own.
    EXPECT_EQ(shape.Process(kShapeStructAttributes | kShapeRender, nullptr), 0);
    EXPECT_FALSE(shape.m_actionFlags & kShapeMarkersPlaced);
    EXPECT_EQ(shape.Process(0, nullptr), 0);
}

TEST_F(ShapeAttachTest, AShapeWithNothingToOutputIsDropped) {
    CScribex& s = start_conversion("basic");
    CShape shape;
    shape.SetContext(&container_, &s, &s.options);
    shape.Attach(Button(), &s, &s.options);
    // The counter is global and keeps its value between tests, so only the difference counts. A
    // dropped shape is counted too.
    int before = gShapeCounter;
    EXPECT_EQ(shape.Process(0, nullptr), -13);
    EXPECT_EQ(gShapeCounter, before + 1);
}

TEST_F(ShapeAttachTest, OutputGetsMarkersAndASilentShapeClosesThePendingOne) {
    CScribex& s = start_conversion("basic");
    container_.slide = slide(1);
    container_.SetDocument(&s, &s.options);
    PowerPoint::ShapesPtr shapes = container_.slide->GetShapes();
    long count = shapes->GetCount();

    CShape shape;
    shape.SetContext(&container_, &s, &s.options);
    shape.Attach(Button(), &s, &s.options);
    // Process adds the begin marker as a real shape of the slide and leaves this shape pending,
    // with its end marker still to come.
    ASSERT_EQ(shape.Process(kShapeStructElem | kShapeStructAttributes, nullptr), 0);
    EXPECT_TRUE(shape.m_actionFlags & kShapeMarkersPlaced);
    EXPECT_EQ(shape.m_markerBits, kBeginMarkerPlaced);
    EXPECT_EQ(shapes->GetCount(), count + 1);
    EXPECT_EQ(s.pendingShape, &shape);

    CShape silent;
    silent.SetContext(&container_, &s, &s.options);
    silent.Attach(shapes->Item(_variant_t(1L)), &s, &s.options);
    // Although it returns -13, the silent shape first closes the pending one: the end marker is
    // the second added shape, and the pending pointer is cleared.
    EXPECT_EQ(silent.Process(0, nullptr), -13);
    EXPECT_EQ(s.pendingShape, nullptr);
    EXPECT_TRUE(shape.m_markerBits & kEndMarkerPlaced);
    EXPECT_EQ(shapes->GetCount(), count + 2);
}

TEST_F(ShapeAttachTest, TooManyShapesCostsPlainShapesTheirElement) {
    CScribex& s = start_conversion("basic");
    s.tooManyShapes = 1;
    CShape plain;
    plain.SetContext(&container_, &s, &s.options);
    // kShapeMarkersPlaced is passed in from the start, and neither shape is attached to
    // PowerPoint. Only the loss of the structure flag matters here, so the result of Process is
    // ignored.
    plain.Process(kShapeStructElem | kShapeMarkersPlaced, nullptr);
    EXPECT_FALSE(plain.m_actionFlags & kShapeStructElem);
    CShape group;
    group.m_classCode = kClassGroup;
    group.SetContext(&container_, &s, &s.options);
    group.Process(kShapeStructElem | kShapeMarkersPlaced, nullptr);
    EXPECT_TRUE(group.m_actionFlags & kShapeStructElem);
}

// Effects and gradients as PowerPoint reports them for shapes of a deck.
const std::string kGradient =
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
    "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>";
const std::string kSolid = "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>";

class ShapeDeckTest : public PresentationTest {
protected:
    // Replaces slide 1 of the deck before the conversion starts, so Read finds just the shapes
    // given here.
    void Open(const std::string& shapes) {
        start_conversion(open_custom_deck({{"ppt/slides/slide1.xml", slide_xml(shapes)}}));
        container_.slide = slide(1);
    }
    void TearDown() override {
        container_.slide = nullptr;
        PresentationTest::TearDown();
    }
    // The shape read as the factory reads it.
    std::unique_ptr<CShape> Read(long index) {
        auto shape = std::make_unique<CShape>();
        shape->SetContext(&container_, scribex_.get(), &scribex_->options);
        shape->Attach(slide(1)->GetShapes()->Item(_variant_t(index)), scribex_.get(), &scribex_->options);
        return shape;
    }
    CSlide container_;
};

TEST_F(ShapeDeckTest, GradientRastersOnlyForSimpleShapesWithinTheBudget) {
    // The ids run from 2 to 6, but the loop reads by index from 1 to 5, so want[0] belongs to
    // "rect" and want[4] to "solid".
    Open(auto_shape(2, "rect", 10, 10, 100, 50, kGradient) +
         auto_shape(3, "can", 10, 100, 100, 50, kGradient, "", "can") +
         auto_shape(4, "arrow", 10, 200, 100, 50, kGradient, "", "rightArrow") +
         auto_shape(5, "small", 300, 10, 8, 8, kGradient) + auto_shape(6, "solid", 300, 100, 100, 50, kSolid));
    CScribex& s = *scribex_;
    struct Case {
        int version;
        bool want[5];
    } cases[] = {
        {11, {true, false, true, true, false}},
        {10, {true, false, true, false, false}},  // PowerPoint 10 needs 10 points
        {9, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The version is set before Read, since both the reading and the decision can depend on
        // it.
        s.pptMajorVersion = c.version;
        s.rasterBudget = 100;
        s.rasterCount = 0;
        int made = 0;
        for (long i = 1; i <= 5; ++i) {
            SCOPED_TRACE(i);
            bool raster = Read(i)->NeedsGradientRaster();
            EXPECT_EQ(raster, c.want[i - 1]);
            made += raster;
        }
        // A granted raster uses up one unit of the budget and a refusal uses none: 3 for version
        // 11, 2 for version 10 and 0 for version 9.
        EXPECT_EQ(s.rasterCount, made);
    }
    s.pptMajorVersion = 11;
    s.rasterBudget = 1;
    // A count equal to the budget already refuses, even for the rectangle that was accepted above
    // under version 11.
    s.rasterCount = 1;
    EXPECT_FALSE(Read(1)->NeedsGradientRaster()) << "the budget is spent";
}

TEST_F(ShapeDeckTest, EffectsOfVersion12AndLater) {
    Open(auto_shape(2, "effects", 10, 10, 100, 50,
                    kSolid + "<a:effectLst><a:glow rad=\"63500\"><a:srgbClr val=\"FF0000\"/></a:glow>"
                             "<a:reflection blurRad=\"0\" stA=\"50000\" endPos=\"35000\" dist=\"0\" dir=\"5400000\"/>"
                             "<a:softEdge rad=\"31750\"/></a:effectLst>") +
         auto_shape(3, "plain", 10, 100, 100, 50, kSolid));
    scribex_->pptMajorVersion = 16;
    std::unique_ptr<CShape> effects = Read(1);
    ASSERT_NE(effects->m_glow, nullptr);
    // The file gives lengths in EMU, 12700 to the point, so 63500 becomes 5 points.
    EXPECT_FLOAT_EQ(*effects->m_glow, 5.0f);
    ASSERT_NE(effects->m_reflection, nullptr);
    EXPECT_EQ(effects->m_reflection->sizeCode, 1);
    EXPECT_NE(effects->m_softEdge, nullptr);
    SlideRect r{};
    ASSERT_EQ(effects->GetVisualBounds(&r, 1), 0);
    EXPECT_FLOAT_EQ(r.left, 5.0f);
    // The shape ends at 60, the reflection counts with the full height of 50 whatever its endPos,
    // and the glow adds 5: 115.
    EXPECT_FLOAT_EQ(r.bottom, 115.0f) << "the reflection below, grown by the glow";

    std::unique_ptr<CShape> plain = Read(2);
    EXPECT_EQ(plain->m_glow, nullptr);
    EXPECT_EQ(plain->m_reflection, nullptr);
    EXPECT_EQ(plain->m_softEdge, nullptr);

    scribex_->pptMajorVersion = 11;
    EXPECT_EQ(Read(1)->m_glow, nullptr) << "earlier versions have no such effects";
}

}  // namespace
