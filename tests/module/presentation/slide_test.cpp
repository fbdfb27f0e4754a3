// Slides before printing, over the basic fixture deck: loading and the
// title, the bookmark title, the shape count and walk, the master marker,
// the background test and the main sequence of the EMF route.
#include <memory>
#include <string>

#include "presentation/animation.h"
#include "presentation/marker_lines.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"
#include "support/dispatch_by_name.h"
#include "win/dispatch_table.h"

using namespace presentation_test;

namespace {

// The product's strings object: method 1 answers the text of an id.
class Strings : public win::DispatchObject<Strings> {
public:
    static const win::DispatchTable<Strings>& dispatch_table() {
        static const win::DispatchTable<Strings> table{
            {u"LocalizedString", 1, win::method([](Strings& s, long) { return s.text; })},
        };
        return table;
    }
    std::u16string text = u"Slide %d";
};

class SlideTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        s.stringsObject = strings_;
        s.stringsObject->AddRef();
        // No shape asks for anything: the walk itself is under test.
        s.options.createTaggedPdf = 0;
        s.options.convertMultimedia = 0;
        s.options.renderEffects = 0;
        s.options.convert3D = 0;
    }
    void TearDown() override {
        slides_.clear();
        PresentationTest::TearDown();
    }
    CScribex& S() { return *scribex_; }
    CSlide& Loaded(long index) {
        slides_.push_back(std::make_unique<CSlide>());
        CSlide& sl = *slides_.back();
        sl.SetDocument(&S(), &S().options);
        EXPECT_EQ(sl.Load(slide(index)), 0);
        return sl;
    }
    Strings& strings() { return *static_cast<Strings*>(strings_.GetInterfacePtr()); }
    long ShapeCount(long index) { return slide(index)->GetShapes()->GetCount(); }

    IDispatchPtr strings_{new Strings, false};
    std::vector<std::unique_ptr<CSlide>> slides_;
};

TEST_F(SlideTest, TitleOrMadeUpBookmarkTitle) {
    CSlide& titled = Loaded(1);
    EXPECT_EQ(titled.slideIndex, 1);
    ASSERT_NE(titled.titleShape, nullptr);
    _bstr_t title;
    EXPECT_EQ(titled.GetBookmarkTitle(&title), 0);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(title)), u"Quarterly Review");

    CSlide& untitled = Loaded(2);
    EXPECT_EQ(untitled.titleShape, nullptr);
    EXPECT_EQ(untitled.GetBookmarkTitle(&title), 2);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(title)), u"Slide 2");

    // The localized text is filled, never run as a printf format, and the
    // title keeps to 255 characters.
    strings().text = u"%s%n%x " + std::u16string(300, u'x') + u" %d";
    EXPECT_EQ(untitled.GetBookmarkTitle(&title), 2);
    std::u16string text(static_cast<const char16_t*>(title));
    EXPECT_EQ(text.size(), 255u);
    EXPECT_NE(text.find(u"%n%x"), std::u16string::npos);
}

TEST_F(SlideTest, ShapeCountCountsGroupItemsAndSetsTheLimitFlag) {
    struct Case {
        int32_t limit, maximum, tooMany;
    };
    for (const Case& c : {Case{0, 2, 0}, Case{1, 2, 1}, Case{1, 3, 0}}) {
        SCOPED_TRACE(c.limit * 10 + c.maximum);
        S().options.limitShapeCount = c.limit;
        S().options.maxShapeCount = c.maximum;
        CSlide& sl = Loaded(2);  // a group of two items and a picture
        EXPECT_EQ(sl.CollectShapes(), 1);
        EXPECT_EQ(S().shapeCount, 3);
        EXPECT_EQ(S().tooManyShapes, c.tooMany);
    }
}

// With every option off no shape is converted: each is passed over, the
// slide keeps no CShape, and the walk reports it had nothing to do.
TEST_F(SlideTest, WalkWithNothingAskedMakesNoShapesAndKeepsTheSlidesHyperlinks) {
    const long before = ShapeCount(1);
    CSlide& sl = Loaded(1);
    EXPECT_EQ(sl.CollectShapes(), 1);
    EXPECT_TRUE(sl.shapes.empty());
    EXPECT_EQ(ShapeCount(1), before);  // no marker line for shapes that are not converted
    EXPECT_EQ(S().markerMode, 1);
    ASSERT_NE(sl.hyperlinks, nullptr);
    EXPECT_EQ(gSlideHyperlinks, sl.hyperlinks.GetInterfacePtr());
    slides_.clear();
    EXPECT_EQ(gSlideHyperlinks, nullptr);
}

TEST_F(SlideTest, MasterMarkerIsTheBottomMostVisibleLine) {
    CSlide& sl = Loaded(1);
    const long before = ShapeCount(1);
    EXPECT_EQ(sl.AddMasterMarker(), 0);
    ASSERT_EQ(ShapeCount(1), before + 1);
    PowerPoint::ShapePtr line = slide(1)->GetShapes()->Item(_variant_t(1L));
    EXPECT_EQ(line->GetZOrderPosition(), 1);
    EXPECT_EQ(line->GetLeft(), 0.0f);
    EXPECT_EQ(line->GetTop(), 0.0f);
    EXPECT_EQ(line->GetWidth(), 72.0f);
    EXPECT_EQ(line->GetHeight(), 0.0f);
    EXPECT_EQ(line->GetVisible(), Office::msoTrue);
    EXPECT_EQ(static_cast<uint32_t>(line->GetLine()->GetForeColor()->GetRGB()), MarkerLineColor(kMarkerMaster));
}

// Slide 2 of text_road shows its date, footer and slide number.
TEST_F(SlideTest, HeaderAndFooterFlagsAreTheSlidesOwn) {
    PowerPoint::_SlidePtr road = open_deck("text_road")->GetSlides()->Item(_variant_t(2L));
    road->GetHeadersFooters()->GetDateAndTime()->PutVisible(Office::msoFalse);
    slides_.push_back(std::make_unique<CSlide>());
    CSlide& sl = *slides_.back();
    sl.SetDocument(&S(), &S().options);
    ASSERT_EQ(sl.Load(road), 0);
    EXPECT_EQ(sl.ReadHeaderFooterFlags(), 0);
    EXPECT_NE(sl.footerVisible, 0);
    EXPECT_EQ(sl.dateVisible, 0);
    EXPECT_NE(sl.slideNumberVisible, 0);
}

TEST_F(SlideTest, BackgroundIsWhiteOnlyForExactlyWhite) {
    CSlide& sl = Loaded(1);
    auto paint = [&](long rgb) {
        _variant_t fill;
        ASSERT_EQ(GetPropertyByName(slide(1)->GetBackground(), u"Fill", &fill), S_OK);
        PowerPoint::FillFormatPtr format(fill.pdispVal);
        format->GetForeColor()->PutRGB(rgb);
    };
    paint(0xFFFFFF);
    EXPECT_EQ(sl.IsBackgroundWhite(1, 1), 1);
    paint(0xFFFFFE);
    EXPECT_EQ(sl.IsBackgroundWhite(1, 1), 0);
    EXPECT_EQ(sl.IsBackgroundWhite(0, 0), 0);
}

// Slide 2: a group, then picture 8. A picture is drawn again only when it
// has effects of its own or overlaps a shape that has them.
TEST_F(SlideTest, EffectRecordsOnlyForShapesWithVisualEffects) {
    for (float rotation : {0.0f, 30.0f}) {
        SCOPED_TRACE(rotation);
        slide(2)->GetShapes()->Item(_variant_t(2L))->PutRotation(rotation);
        CSlide& sl = Loaded(2);
        EXPECT_EQ(sl.CollectEffectShapes(), 0);
        EXPECT_EQ(gEffectContainers[0], &sl);
        if (rotation == 0) {
            EXPECT_TRUE(sl.effectRecords.empty());
            continue;
        }
        ASSERT_EQ(sl.effectRecords.size(), 1u);
        const EffectRecord& record = *sl.effectRecords[0];
        EXPECT_EQ(record.shapeId, 8);
        EXPECT_EQ(sl.HasEffectRecord(8), 1);
        // Turned, the picture reaches past its own box.
        EXPECT_LT(record.left, 393.7f);
        EXPECT_GT(record.right, 393.7f + 236.2f);
    }
}

// Slide 1 animates shape 3 on entrance and shape 4 on exit. Before
// PowerPoint 10 only an entrance in the shape's animation settings makes a
// step.
TEST_F(SlideTest, EngineRouteMakesOneStepPerEffectOwnedByTheList) {
    S().options.conversionRoute = 1;
    S().conversionRouteCopy = 1;
    S().options.convertAnimations = 1;
    S().pptMajorVersion = 9;
    CSlide& sl = Loaded(1);
    EXPECT_EQ(sl.CollectShapes(), 1);
    EXPECT_EQ(sl.effectCount, 2);
    EXPECT_EQ(sl.animatedShapes.size(), 2u);
    ASSERT_EQ(sl.animations.size(), 2u);
    EXPECT_EQ(sl.animations[0]->index, 0);
    AnimationInfo* step = sl.animations[1];
    EXPECT_EQ(step->index, 1);
    EXPECT_EQ(step->number, 1);
    EXPECT_EQ(step->pptShape->GetId(), 3);
    EXPECT_EQ(step->refCount, 1);              // the list's only: the last release frees it
    EXPECT_EQ(sl.WriteAnimationSteps(), -13);  // no CShape registered for its shape
}

}  // namespace
