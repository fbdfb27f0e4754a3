/*
 * Runs CSlide::WritePageTransition against fake PowerPoint objects and reads back what it leaves
 * in the page dictionary: Trans for the effect and Dur for the time a page stays. The fixture
 * fills a CSlide by hand with a one-page document and a fake slide, and the tests change the
 * fake's transition between calls. The page is shared by all calls of a test, so an entry from an
 * earlier call stays until it is overwritten or removed. Tests that must prove an entry new or
 * absent therefore delete the old one first.
 */
#include "presentation/page_transitions.h"

#include <gtest/gtest.h>

#include <optional>

#include "pdf/folio_tables.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"
#include "win/dispatch_table.h"

namespace {

// The transition settings of a slide as PowerPoint reports them; a speed
// left unset fails its read.
class FakeTransition : public win::DispatchObject<FakeTransition, PowerPoint::SlideShowTransition> {
public:
    static const win::DispatchTable<FakeTransition>& dispatch_table() {
        using S = FakeTransition;
        static const win::DispatchTable<S> table{
            {u"EntryEffect", 2, win::getter([](S& s) { return long(s.effect); })},
            {u"Speed", 3, win::getter([](S& s) -> long {
                 // The thrown error makes the property read fail for the caller, as a real call
                 // into PowerPoint can.
                 if (!s.speed) throw win::DispatchError(E_FAIL);
                 return *s.speed;
             })},
            {u"AdvanceOnTime", 4, win::getter([](S& s) { return long(s.onTime ? -1 : 0); })},
            {u"AdvanceTime", 6, win::getter([](S& s) { return s.advance; })},
        };
        return table;
    }
    long effect = 0;
    // The default speed of 2 stands for a transition of 2.0 seconds, which the mapping test relies
    // on.
    std::optional<long> speed = 2;
    bool onTime = false;
    float advance = 0;
};

class FakeSlide : public win::DispatchObject<FakeSlide, PowerPoint::_Slide> {
public:
    static const win::DispatchTable<FakeSlide>& dispatch_table() {
        using S = FakeSlide;
        static const win::DispatchTable<S> table{
            {u"SlideShowTransition", 1, win::getter([](S& s) { return static_cast<IDispatch*>(s.transition); })},
        };
        return table;
    }
    // The fake slide owns the one reference its transition was created with and gives it back
    // here.
    ~FakeSlide() override { transition->Release(); }
    FakeTransition* transition = new FakeTransition;
};

// What the Trans dictionary should hold. A field marked absent is checked too: its key must be
// missing from the dictionary.
struct Expected {
    const char* style;
    const char* dimension;  // null: absent
    const char* motion;
    int direction;  // -1: absent
};

class PageTransitionTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        doc_ = PDDocCreate();
        const FixedRect media{0, FloatToFixed(540), FloatToFixed(720), 0};
        page_ = PDDocCreatePage(doc_, -1, &media);
        // The test keeps the reference from the creation and the smart pointer takes another, so a
        // test can clear slide_.slide and set it again from fake_.
        fake_ = new FakeSlide;
        slide_.slide = PowerPoint::_SlidePtr(static_cast<PowerPoint::_Slide*>(fake_));
        slide_.page = page_;
        // The settings point into scribex_, so a test changes an option there and the slide sees
        // it on its next call.
        slide_.settings = &scribex_.options;
        slide_.owner = &scribex_;
    }
    void TearDown() override {
        // The slide is a member and outlives this method, so it lets go of the page and the fake
        // before they are released.
        slide_.page = nullptr;
        slide_.slide = nullptr;
        fake_->Release();
        PDPageRelease(page_);
        PDDocClose(doc_);
        LoadedPresentationTest::TearDown();
    }
    CosObj PageEntry(const char* key) { return CosDictGet(PDPageGetCosObj(page_), AtomFromString(key)); }
    CosObj TransEntry(const char* key) { return CosDictGet(PageEntry("Trans"), AtomFromString(key)); }
    std::string NameOf(CosObj name) { return AtomGetString(CosNameValue(name)); }

    void ExpectTrans(const Expected& e, float seconds) {
        ASSERT_EQ(CosObjGetType(PageEntry("Trans")), kCosDict);
        EXPECT_EQ(NameOf(TransEntry("Type")), "Trans");
        EXPECT_EQ(NameOf(TransEntry("S")), e.style);
        EXPECT_FLOAT_EQ(FixedToFloat(CosFixedValue(TransEntry("D"))), seconds);
        if (e.dimension)
            EXPECT_EQ(NameOf(TransEntry("Dm")), e.dimension);
        else
            EXPECT_EQ(CosObjGetType(TransEntry("Dm")), kCosNull);
        if (e.motion)
            EXPECT_EQ(NameOf(TransEntry("M")), e.motion);
        else
            EXPECT_EQ(CosObjGetType(TransEntry("M")), kCosNull);
        if (e.direction >= 0)
            EXPECT_EQ(CosIntegerValue(TransEntry("Di")), e.direction);
        else
            EXPECT_EQ(CosObjGetType(TransEntry("Di")), kCosNull);
    }

    // A plain object, which hides the inherited pointer of the same name.
    CScribex scribex_;
    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    FakeSlide* fake_ = nullptr;
    CSlide slide_;
};

TEST_F(PageTransitionTest, EntryEffectsMapToTheirStylesAndPdfAFoldsTheNewerOnes) {
    struct Case {
        int32_t code;
        Expected plain;
        Expected pdfA;
    };
    // With the strict setting, Push, Fly, Cover and Uncover become Wipe and keep their direction,
    // and Fade becomes Dissolve. For example, 3853 gives Push at 180 degrees, or Wipe at 180 under
    // the strict setting. The older styles are the same in both columns.
    const Case cases[] = {
        {2818, {"Wipe", nullptr, nullptr, 90}, {"Wipe", nullptr, nullptr, 90}},
        {3853, {"Push", nullptr, nullptr, 180}, {"Wipe", nullptr, nullptr, 180}},
        {3332, {"Fly", nullptr, nullptr, 90}, {"Wipe", nullptr, nullptr, 90}},
        {1282, {"Cover", nullptr, nullptr, 90}, {"Wipe", nullptr, nullptr, 90}},
        {2052, {"Uncover", nullptr, nullptr, 270}, {"Wipe", nullptr, nullptr, 270}},
        {1793, {"Fade", nullptr, nullptr, -1}, {"Dissolve", nullptr, nullptr, -1}},
        {257, {"Dissolve", nullptr, nullptr, -1}, {"Dissolve", nullptr, nullptr, -1}},
        {770, {"Blinds", "V", nullptr, -1}, {"Blinds", "V", nullptr, -1}},
        {3074, {"Box", nullptr, "I", -1}, {"Box", nullptr, "I", -1}},
        {3856, {"Split", "H", "I", -1}, {"Split", "H", "I", -1}},
        {3587, {"Split", "V", "O", -1}, {"Split", "V", "O", -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (bool pdfA : {false, true}) {
            // Without the removal, a call that wrote nothing could pass on the entry of the case
            // before.
            CosDictRemove(PDPageGetCosObj(page_), AtomFromString("Trans"));
            scribex_.options.strictStructure = pdfA ? 1 : 0;
            fake_->transition->effect = c.code;
            ASSERT_EQ(slide_.WritePageTransition(), 0);
            ExpectTrans(pdfA ? c.pdfA : c.plain, 2.0f);
        }
    }
}

TEST_F(PageTransitionTest, UnmappedEffectsGiveNoTransition) {
    TransitionSpec entry;
    for (int32_t code : {0, 1, 513, 3844, 0x0F04}) {
        SCOPED_TRACE(code);
        // The mapping reports an unknown code as -13 and leaves the entry without flags, while
        // WritePageTransition treats the same code as a slide without a transition and returns 0.
        EXPECT_EQ(MapEntryEffectToTransition(code, &entry), -13);
        EXPECT_EQ(entry.flags, 0);
        // Code 513 has no mapping of its own, but WritePageTransition answers it with a random
        // transition, so the second half of the check uses 0 in its place.
        fake_->transition->effect = code == 513 ? 0 : code;
        EXPECT_EQ(slide_.WritePageTransition(), 0);
        EXPECT_EQ(CosObjGetType(PageEntry("Trans")), kCosNull);
    }
}

TEST_F(PageTransitionTest, SpeedGivesTheDurationAndAnUnreadableSpeedCountsAsFast) {
    fake_->transition->effect = 2818;
    // The speeds 1, 2 and 3 give 3, 2 and 1 seconds. Any other value tested, and a read that
    // fails, ends at the shortest time.
    const std::pair<std::optional<long>, float> cases[] = {
        {1, 3.0f}, {2, 2.0f}, {3, 1.0f}, {-2, 1.0f}, {std::nullopt, 1.0f}};
    // The old entry is not removed between the cases, so each call also has to replace the earlier
    // duration.
    for (const auto& [speed, seconds] : cases) {
        fake_->transition->speed = speed;
        ASSERT_EQ(slide_.WritePageTransition(), 0);
        ExpectTrans({"Wipe", nullptr, nullptr, 90}, seconds);
    }
}

TEST_F(PageTransitionTest, AdvanceOnTimeWritesThePageDurationEvenWithoutTransition) {
    fake_->transition->effect = 0;
    fake_->transition->onTime = true;
    fake_->transition->advance = 2.5f;
    ASSERT_EQ(slide_.WritePageTransition(), 0);
    EXPECT_FLOAT_EQ(FixedToFloat(CosFixedValue(PageEntry("Dur"))), 2.5f);
    EXPECT_EQ(CosObjGetType(PageEntry("Trans")), kCosNull);

    // The 2.5 seconds are deleted first, so a missing entry shows that a negative time writes
    // nothing.
    CosDictRemove(PDPageGetCosObj(page_), AtomFromString("Dur"));
    fake_->transition->advance = -1.0f;
    ASSERT_EQ(slide_.WritePageTransition(), 0);
    EXPECT_EQ(CosObjGetType(PageEntry("Dur")), kCosNull);

    // Advancing on time off: no duration, whatever the time says.
    fake_->transition->onTime = false;
    fake_->transition->advance = 4.0f;
    ASSERT_EQ(slide_.WritePageTransition(), 0);
    EXPECT_EQ(CosObjGetType(PageEntry("Dur")), kCosNull);
}

TEST_F(PageTransitionTest, RandomEffectAlwaysGivesAPageATransition) {
    fake_->transition->effect = 513;
    // The choice is random, so several rounds make it likelier that a pick without a mapping would
    // show up.
    for (int i = 0; i < 5; ++i) {
        CosDictRemove(PDPageGetCosObj(page_), AtomFromString("Trans"));
        ASSERT_EQ(slide_.WritePageTransition(), 0);
        EXPECT_EQ(CosObjGetType(PageEntry("Trans")), kCosDict);
    }
}

TEST_F(PageTransitionTest, MissingSlideRaisesAndMissingPageIsRefused) {
    // A missing slide raises because the empty smart pointer throws when it is used; a missing
    // page is an ordinary error code.
    slide_.slide = nullptr;
    EXPECT_THROW(slide_.WritePageTransition(), _com_error);
    slide_.slide = PowerPoint::_SlidePtr(static_cast<PowerPoint::_Slide*>(fake_));
    slide_.page = nullptr;
    EXPECT_EQ(slide_.WritePageTransition(), -15);
}

}  // namespace
