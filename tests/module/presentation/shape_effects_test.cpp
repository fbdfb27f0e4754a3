#include "presentation/shape_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "custom_deck.h"
#include "powerpoint/om/host.h"
#include "presentation_test_support.h"
#include "win/dispatch_table.h"

namespace {

using presentation_test::auto_shape;
using presentation_test::open_custom_deck;
using presentation_test::slide_xml;
using presentation_test::text_box;

const std::string kBlackLine =
    "<a:ln w=\"38100\"><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill>"
    "<a:prstDash val=\"dash\"/><a:tailEnd type=\"triangle\"/></a:ln>";
const std::string kShadow =
    "<a:effectLst><a:outerShdw blurRad=\"0\" dist=\"38100\" dir=\"2700000\"><a:srgbClr val=\"000000\"/>"
    "</a:outerShdw></a:effectLst>";

std::string gradient(int alpha) {
    return "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\">"
           "<a:srgbClr val=\"0000FF\"><a:alpha val=\"" +
           std::to_string(alpha) + "\"/></a:srgbClr></a:gs></a:gsLst><a:lin ang=\"0\"/></a:gradFill>";
}

std::string effects(const std::string& inner) { return "<a:effectLst>" + inner + "</a:effectLst>"; }

class ShapeEffectsTest : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        const std::string red = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
        const std::string shapes =
            auto_shape(2, "Turned", 100, 100, 80, 40, red + kBlackLine + kShadow, "", "rect", " rot=\"1800000\"") +
            auto_shape(3, "SeeThroughLine", 10, 10, 50, 50,
                       red +
                           "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"><a:alpha val=\"50000\"/>"
                           "</a:srgbClr></a:solidFill></a:ln>") +
            auto_shape(4, "SolidAlpha", 10, 70, 50, 50,
                       "<a:solidFill><a:srgbClr val=\"00FF00\"><a:alpha val=\"70000\"/></a:srgbClr></a:solidFill>"
                       "<a:ln><a:noFill/></a:ln>") +
            auto_shape(5, "OpaqueGradient", 70, 10, 50, 50, gradient(100000) + "<a:ln><a:noFill/></a:ln>") +
            auto_shape(6, "AlphaGradient", 70, 70, 50, 50, gradient(50000) + "<a:ln><a:noFill/></a:ln>") +
            auto_shape(7, "Glowing", 200, 200, 100, 50,
                       red + "<a:ln><a:noFill/></a:ln>" +
                           effects("<a:glow rad=\"127000\"><a:srgbClr val=\"FFFF00\"/></a:glow>")) +
            auto_shape(8, "Soft", 200, 300, 50, 50, red + effects("<a:softEdge rad=\"63500\"/>")) +
            auto_shape(9, "Reflected", 300, 300, 50, 50, red + effects("<a:reflection/>")) +
            auto_shape(10, "Blurred", 400, 300, 50, 50,
                       red + effects("<a:outerShdw blurRad=\"50800\" dist=\"0\"><a:srgbClr val=\"000000\"/>"
                                     "</a:outerShdw>")) +
            auto_shape(11, "Plain", 500, 300, 50, 50, red + "<a:ln><a:noFill/></a:ln>") +
            "<p:pic><p:nvPicPr><p:cNvPr id=\"14\" name=\"Placed Picture\"/><p:cNvPicPr/>"
            "<p:nvPr><p:ph idx=\"1\"/></p:nvPr></p:nvPicPr><p:blipFill/><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
            "<a:ext cx=\"635000\" cy=\"635000\"/></a:xfrm></p:spPr></p:pic>" +
            text_box(12, "PlainText", 10, 400, 200, 30, "<a:p><a:r><a:t>Plain words</a:t></a:r></a:p>") +
            text_box(13, "FadedText", 10, 440, 200, 30,
                     "<a:p><a:r><a:t>Plain </a:t></a:r><a:r><a:rPr><a:solidFill><a:srgbClr val=\"000000\">"
                     "<a:alpha val=\"40000\"/></a:srgbClr></a:solidFill></a:rPr><a:t>x</a:t></a:r></a:p>");
        presentation_ = open_custom_deck({{"ppt/slides/slide3.xml", slide_xml(shapes)}});
        scribex_ = std::make_unique<CScribex>();
        scribex_->pptMajorVersion = powerpoint::om::major_version();
        gScribex = scribex_.get();
        gScribexOptions = &scribex_->options;
    }
    PowerPoint::ShapePtr shape(const char16_t* name) { return slide(3)->GetShapes()->Item(_variant_t(name)); }
};

TEST_F(ShapeEffectsTest, SavesClearsAndRestoresRotationLineAndShadow) {
    PowerPoint::ShapePtr turned = shape(u"Turned");
    PowerPoint::LineFormatPtr line = turned->GetLine();
    const long fore = line->GetForeColor()->GetRGB();
    const Office::MsoLineDashStyle dash = line->GetDashStyle();
    const Office::MsoArrowheadStyle tail = line->GetEndArrowheadStyle();

    SavedShapeFormat saved;
    saved.flags = kSaveRotation | kSaveLine | kSaveShadow;
    PowerPoint::ShapePtr handed = turned;
    SaveAndClearShapeFormat(&saved, handed);
    EXPECT_EQ(handed, nullptr);  // the reference handed over is released
    EXPECT_EQ(saved.flags, kSaveRotation | kSaveLine | kSaveShadow);
    EXPECT_FLOAT_EQ(saved.rotation, 30.0f);
    EXPECT_FLOAT_EQ(saved.lineWeight, 3.0f);
    EXPECT_EQ(saved.lineForeColor, fore);
    EXPECT_EQ(saved.lineDashStyle, dash);
    EXPECT_EQ(turned->GetRotation(), 0.0f);
    EXPECT_EQ(line->GetVisible(), Office::msoFalse);
    EXPECT_EQ(turned->GetShadow()->GetVisible(), Office::msoFalse);

    // Changed meanwhile: the restore brings back what was saved.
    line->PutDashStyle(Office::msoLineSolid);
    handed = turned;
    RestoreShapeFormat(&saved, handed);
    EXPECT_EQ(saved.flags, 0u);
    EXPECT_FLOAT_EQ(turned->GetRotation(), 30.0f);
    EXPECT_NE(line->GetVisible(), Office::msoFalse);
    EXPECT_FLOAT_EQ(line->GetWeight(), 3.0f);
    EXPECT_EQ(line->GetForeColor()->GetRGB(), fore);
    EXPECT_EQ(line->GetDashStyle(), dash);
    EXPECT_EQ(line->GetEndArrowheadStyle(), tail);
    EXPECT_NE(turned->GetShadow()->GetVisible(), Office::msoFalse);
}

TEST_F(ShapeEffectsTest, TransparentLineAndMissingShadowAreLeftAlone) {
    PowerPoint::ShapePtr s = shape(u"SeeThroughLine");
    SavedShapeFormat saved;
    saved.flags = kSaveRotation | kSaveLine | kSaveShadow;
    PowerPoint::ShapePtr handed = s;
    SaveAndClearShapeFormat(&saved, handed);
    EXPECT_EQ(saved.flags, 0u);
    EXPECT_NE(s->GetLine()->GetVisible(), Office::msoFalse);
}

TEST_F(ShapeEffectsTest, RestoringTheShadowBitShowsTheShadow) {
    PowerPoint::ShapePtr plain = shape(u"Plain");
    ASSERT_EQ(plain->GetShadow()->GetVisible(), Office::msoFalse);
    SavedShapeFormat saved;
    saved.flags = kSaveShadow;
    PowerPoint::ShapePtr handed = plain;
    RestoreShapeFormat(&saved, handed);
    EXPECT_NE(plain->GetShadow()->GetVisible(), Office::msoFalse);
}

TEST_F(ShapeEffectsTest, RestoreWritesBackOnlyWhatWasRead) {
    // A line record whose colours, weight, styles and InsetPen could not be
    // read: giving the line back must not paint it black at weight 0.
    PowerPoint::ShapePtr turned = shape(u"Turned");
    PowerPoint::LineFormatPtr line = turned->GetLine();
    const long fore = line->GetForeColor()->GetRGB();
    const Office::MsoLineDashStyle dash = line->GetDashStyle();
    SavedShapeFormat saved;
    saved.flags = kSaveLine;
    saved.lineVisible = Office::msoTrue;
    PowerPoint::ShapePtr handed = turned;
    RestoreShapeFormat(&saved, handed);
    EXPECT_NE(line->GetVisible(), Office::msoFalse);
    EXPECT_EQ(line->GetForeColor()->GetRGB(), fore);
    EXPECT_FLOAT_EQ(line->GetWeight(), 3.0f);
    EXPECT_EQ(line->GetDashStyle(), dash);
}

// A line that answers only some of its members by name: the others fail as
// an object model without them would.
class PartialLine : public win::DispatchObject<PartialLine, PowerPoint::LineFormat> {
public:
    static const win::DispatchTable<PartialLine>& dispatch_table() {
        static const win::DispatchTable<PartialLine> table{
            {u"Visible", 1, win::getter([](PartialLine& l) { return l.visible; }),
             win::setter([](PartialLine& l, long v) { l.visible = v; })},
            {u"Transparency", 2, win::getter([](PartialLine&) { return 0.0f; })},
            {u"Weight", 3, win::getter([](PartialLine& l) { return l.weight; }),
             win::setter([](PartialLine& l, float v) { l.weight = v; })},
            {u"Style", 4, win::getter([](PartialLine&) { return 1L; }),
             win::setter([](PartialLine& l, long) { ++l.styleWrites; })},
        };
        return table;
    }
    long visible = -1;
    float weight = 2.5f;
    int styleWrites = 0;
};

class LinedShape : public win::DispatchObject<LinedShape, PowerPoint::Shape> {
public:
    static const win::DispatchTable<LinedShape>& dispatch_table() {
        static const win::DispatchTable<LinedShape> table{
            {u"Line", 1, win::getter([](LinedShape& s) { return IDispatchPtr(s.line); })},
        };
        return table;
    }
    PartialLine* line = new PartialLine();
    ~LinedShape() override { line->Release(); }
};

TEST(SavedShapeFormatTest, UnreadableLineValuesKeepTheirPresetAndAreNotRestored) {
    LinedShape* raw = new LinedShape();
    PowerPoint::ShapePtr s(static_cast<PowerPoint::Shape*>(raw), false);
    SavedShapeFormat saved;
    saved.flags = kSaveLine;
    PowerPoint::ShapePtr handed = s;
    SaveAndClearShapeFormat(&saved, handed);
    ASSERT_EQ(saved.flags, kSaveLine);
    EXPECT_EQ(raw->line->visible, 0);
    EXPECT_EQ(saved.lineDashStyle, -2);
    EXPECT_EQ(saved.beginArrowheadStyle, -2);
    EXPECT_EQ(saved.linePattern, -2);
    EXPECT_EQ(saved.lineStyle, 1);
    EXPECT_EQ(saved.lineReadMask, kSavedLineWeight);

    // Any put of a member the line lacks would fail the restore.
    raw->line->weight = 7;
    handed = s;
    EXPECT_NO_THROW(RestoreShapeFormat(&saved, handed));
    EXPECT_EQ(raw->line->visible, -1);
    EXPECT_FLOAT_EQ(raw->line->weight, 2.5f);
    EXPECT_EQ(raw->line->styleWrites, 1);
}

TEST(RotatedBoundsTest, BoundingBoxOfARotatedRectangle) {
    const SlideRect r{10, 20, 110, 60};  // 100 x 40, centre (60, 40)
    struct Case {
        double angle;
        SlideRect expected;
    };
    const double d = 70 / std::sqrt(2.0);  // half diagonal extent at 45 degrees
    const Case cases[] = {
        {0, {10, 20, 110, 60}},
        {90, {40, -10, 80, 90}},
        {180, {10, 20, 110, 60}},
        {45, {float(60 - d), float(40 - d), float(60 + d), float(40 + d)}},
    };
    for (const Case& c : cases) {
        SlideRect out{};
        ASSERT_EQ(GetRotatedBounds(nullptr, c.angle, &r, nullptr, &out), 0);
        EXPECT_NEAR(out.left, c.expected.left, 1e-3) << c.angle;
        EXPECT_NEAR(out.top, c.expected.top, 1e-3) << c.angle;
        EXPECT_NEAR(out.right, c.expected.right, 1e-3) << c.angle;
        EXPECT_NEAR(out.bottom, c.expected.bottom, 1e-3) << c.angle;
    }
    // About another centre the box moves with it.
    const SlidePoint origin{0, 0};
    SlideRect out{};
    ASSERT_EQ(GetRotatedBounds(nullptr, 90, &r, &origin, &out), 0);
    EXPECT_NEAR(out.left, 20, 1e-3);
    EXPECT_NEAR(out.top, -110, 1e-3);
    EXPECT_NEAR(out.right, 60, 1e-3);
    EXPECT_NEAR(out.bottom, -10, 1e-3);
}

TEST(RotatedBoundsTest, UnsetRectangleFails) {
    const SlideRect unset{-10000.0f, 0, 10, 10};
    SlideRect out{};
    EXPECT_EQ(GetRotatedBounds(nullptr, 10, &unset, nullptr, &out), -11);
    EXPECT_EQ(out.left, -10000.0f);
    EXPECT_EQ(out.bottom, -10000.0f);
    EXPECT_EQ(GetRotatedBounds(nullptr, 10, nullptr, nullptr, &out), -11);
}

TEST_F(ShapeEffectsTest, RotatedBoundsOfAShapeUseItsRectangle) {
    SlideRect out{};
    ASSERT_EQ(GetRotatedBounds(shape(u"Glowing"), 90, nullptr, nullptr, &out), 0);
    EXPECT_NEAR(out.left, 225, 1e-3);
    EXPECT_NEAR(out.top, 175, 1e-3);
    EXPECT_NEAR(out.right, 275, 1e-3);
    EXPECT_NEAR(out.bottom, 275, 1e-3);
}

TEST_F(ShapeEffectsTest, FillTransparencyLooksAtGradientStops) {
    struct Case {
        const char16_t* name;
        bool expected;
    };
    const Case cases[] = {
        {u"SolidAlpha", true}, {u"OpaqueGradient", false}, {u"AlphaGradient", true}, {u"Plain", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(FillHasTransparency(shape(c.name)->GetFill()), c.expected) << win::to_utf8(c.name);
        EXPECT_EQ(FillHasTransparency(shape(c.name)->GetFill()), c.expected);
    }
    EXPECT_FALSE(FillHasTransparency(nullptr));
}

TEST_F(ShapeEffectsTest, VisibilityTests) {
    EXPECT_TRUE(IsFillVisible(shape(u"Plain")->GetFill()));
    EXPECT_FALSE(IsLineVisible(shape(u"Plain")->GetLine()));
    EXPECT_TRUE(IsLineVisible(shape(u"Turned")->GetLine()));
    EXPECT_TRUE(IsShadowVisible(shape(u"Turned")->GetShadow()));
    EXPECT_FALSE(IsShadowVisible(shape(u"Plain")->GetShadow()));
    EXPECT_FALSE(IsFillVisible(nullptr));
    EXPECT_FALSE(IsLineVisible(nullptr));
    EXPECT_FALSE(IsShadowVisible(nullptr));
}

TEST_F(ShapeEffectsTest, TransparencyEffectsOfShapes) {
    struct Case {
        const char16_t* name;
        bool expected;
    };
    const Case cases[] = {
        {u"SeeThroughLine", true}, {u"SolidAlpha", true}, {u"OpaqueGradient", false}, {u"AlphaGradient", true},
        {u"Glowing", true},        {u"Soft", true},       {u"Reflected", true},       {u"Blurred", true},
        {u"Plain", false},         {u"Turned", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeHasTransparencyEffects(shape(c.name), nullptr, nullptr, false, false), c.expected)
            << win::to_utf8(c.name);
    // The caller's visibility answers stand for the shape's own.
    PowerPoint::ShapePtr solid = shape(u"SolidAlpha");
    EXPECT_FALSE(ShapeHasTransparencyEffects(solid, solid->GetLine(), solid->GetFill(), false, false));
}

TEST_F(ShapeEffectsTest, PictureShapes) {
    PowerPoint::ShapePtr picture = slide(2)->GetShapes()->Item(_variant_t(u"Picture 7"));
    EXPECT_TRUE(IsPictureShape(picture, picture->GetType()));
    EXPECT_TRUE(IsPictureShape(nullptr, Office::msoLinkedPicture));
    EXPECT_FALSE(IsPictureShape(shape(u"Plain"), Office::msoAutoShape));
    // The title placeholder of slide 1 holds text.
    PowerPoint::ShapePtr title = slide(1)->GetShapes()->Item(_variant_t(1L));
    EXPECT_FALSE(IsPictureShape(title, title->GetType()));

    // A picture put into a content placeholder: its placeholder format says
    // what it holds, so no duplicate is made to find out.
    PowerPoint::ShapePtr placed = shape(u"Placed Picture");
    ASSERT_EQ(placed->GetType(), Office::msoPlaceholder);
    presentation_->PutSaved(Office::msoTrue);
    EXPECT_TRUE(IsPictureShape(placed, placed->GetType()));
    EXPECT_EQ(presentation_->GetSaved(), Office::msoTrue);

    const long before = slide(2)->GetShapes()->GetCount();
    EXPECT_TRUE(DuplicateIsPicture(picture));
    EXPECT_FALSE(DuplicateIsPicture(shape(u"Plain")));
    EXPECT_EQ(slide(2)->GetShapes()->GetCount(), before);  // the duplicate is gone again
}

TEST_F(ShapeEffectsTest, EffectBoundsIncludeTheGlow) {
    SlideRect out{};
    EXPECT_EQ(
        GetShapeEffectBounds(shape(u"Glowing"), Office::msoAutoShape, &out, scribex_.get(), &scribex_->options, 0), 0);
    EXPECT_NEAR(out.left, 190, 1e-3);
    EXPECT_NEAR(out.top, 190, 1e-3);
    EXPECT_NEAR(out.right, 310, 1e-3);
    EXPECT_NEAR(out.bottom, 260, 1e-3);
    EXPECT_EQ(GetShapeEffectBounds(nullptr, 1, &out, scribex_.get(), &scribex_->options, 0), -11);
    EXPECT_EQ(out.left, -10000.0f);
}

TEST_F(ShapeEffectsTest, TextEffectsOfCharacters) {
    int reflection = 7;
    EXPECT_FALSE(TextHasEffects(shape(u"PlainText"), &reflection));
    EXPECT_EQ(reflection, 0);
    EXPECT_TRUE(TextHasEffects(shape(u"FadedText"), nullptr));
    // A shape without text has no TextFrame2 text to look at.
    EXPECT_FALSE(TextHasEffects(shape(u"Plain"), nullptr));
}

// A Font2 of the Office 2007 text model: one effect format per member.
class FakeEffect : public win::DispatchObject<FakeEffect> {
public:
    static const win::DispatchTable<FakeEffect>& dispatch_table() {
        static const win::DispatchTable<FakeEffect> table{
            {u"Visible", 1, win::getter([](FakeEffect& e) { return e.visible; })},
            {u"Type", 2, win::getter([](FakeEffect& e) { return e.type; })},
            {u"Transparency", 3, win::getter([](FakeEffect& e) { return e.transparency; })},
            {u"Blur", 4, win::getter([](FakeEffect& e) { return e.blur; })},
            {u"Radius", 5, win::getter([](FakeEffect& e) { return e.radius; })},
        };
        return table;
    }
    long visible = 0;
    long type = 0;
    float transparency = 0;
    float blur = 0;
    float radius = 0;
};

class FakeFont : public win::DispatchObject<FakeFont> {
public:
    static const win::DispatchTable<FakeFont>& dispatch_table() {
        static const win::DispatchTable<FakeFont> table{
            {u"Shadow", 1, win::getter([](FakeFont& f) { return IDispatchPtr(f.shadow); })},
            {u"Fill", 2, win::getter([](FakeFont& f) { return IDispatchPtr(f.fill); })},
            {u"Line", 3, win::getter([](FakeFont& f) { return IDispatchPtr(f.line); })},
            {u"Glow", 4, win::getter([](FakeFont& f) { return IDispatchPtr(f.glow); })},
            {u"Reflection", 5, win::getter([](FakeFont& f) { return IDispatchPtr(f.reflection); })},
            {u"SoftEdgeFormat", 6, win::getter([](FakeFont& f) { return f.softEdge; })},
        };
        return table;
    }
    ~FakeFont() override {
        for (FakeEffect* e : {shadow, fill, line, glow, reflection}) e->Release();
    }
    FakeEffect* shadow = new FakeEffect();
    FakeEffect* fill = new FakeEffect();
    FakeEffect* line = new FakeEffect();
    FakeEffect* glow = new FakeEffect();
    FakeEffect* reflection = new FakeEffect();
    long softEdge = 0;
};

TEST(FontEffectsTest, EachEffectIsAHit) {
    struct Case {
        const char* what;
        void (*set)(FakeFont&);
        bool expected;
    };
    const Case cases[] = {
        {"nothing", [](FakeFont&) {}, false},
        {"invisible transparent shadow", [](FakeFont& f) { f.shadow->transparency = 0.5f; }, false},
        {"transparent shadow",
         [](FakeFont& f) {
             f.shadow->visible = -1;
             f.shadow->transparency = 0.5f;
         },
         true},
        {"blurred shadow",
         [](FakeFont& f) {
             f.shadow->visible = -1;
             f.shadow->blur = 3;
         },
         true},
        {"gradient fill",
         [](FakeFont& f) {
             f.fill->visible = -1;
             f.fill->type = 3;
         },
         true},
        {"transparent fill",
         [](FakeFont& f) {
             f.fill->visible = -1;
             f.fill->transparency = 0.2f;
         },
         true},
        {"opaque solid fill",
         [](FakeFont& f) {
             f.fill->visible = -1;
             f.fill->type = 1;
         },
         false},
        {"transparent line",
         [](FakeFont& f) {
             f.line->visible = -1;
             f.line->transparency = 0.2f;
         },
         true},
        {"soft edge", [](FakeFont& f) { f.softEdge = 2; }, true},
        {"glow", [](FakeFont& f) { f.glow->radius = 5; }, true},
    };
    for (const Case& c : cases) {
        FakeFont* font = new FakeFont();
        c.set(*font);
        EXPECT_EQ(FontHasEffects(font, nullptr), c.expected) << c.what;
        int reflection = 7;
        EXPECT_EQ(FontHasEffects(font, &reflection), c.expected) << c.what;
        EXPECT_EQ(reflection, 0) << c.what;
        font->Release();
    }
}

TEST(FontEffectsTest, ReflectionIsReportedThroughTheFlag) {
    FakeFont* font = new FakeFont();
    font->reflection->type = 1;
    int reflection = 0;
    EXPECT_TRUE(FontHasEffects(font, &reflection));
    EXPECT_EQ(reflection, 1);
    // Without a flag the reflection still counts.
    EXPECT_TRUE(FontHasEffects(font, nullptr));
    font->glow->radius = 4;
    reflection = 0;
    EXPECT_TRUE(FontHasEffects(font, &reflection));
    EXPECT_EQ(reflection, 1);
    font->Release();
    EXPECT_FALSE(FontHasEffects(nullptr, &reflection));
}

}  // namespace
