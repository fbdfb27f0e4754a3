// The container's shape walk and its marker protocol, over the basic
// fixture deck with a container whose AddShape answers from a script, and
// the main-sequence lookup.
#include <memory>
#include <vector>

#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation_test_support.h"

using namespace presentation_test;

namespace {

// One scripted reply of AddShape: its return code and the value for its made output.
struct Answer {
    int rc;
    bool made;
};

// Stands in for a real container: it hands out the given slide as its PowerPoint object and
// replays scripted answers, recording what the walk asked for.
class ScriptedContainer : public CShapeContainer {
public:
    void GetPptObject(IDispatch** out) override {
        ++pptObjectReads;
        *out = nullptr;
        // QueryInterface adds a reference that passes to the caller. Without a slide the output
        // stays null, which GetShapes reports as -11.
        if (slide) slide->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }
    int AddShape(PowerPoint::Shape* shape, bool* made) override {
        // Recorded before the answer is chosen, so a shape whose answer stops the walk is listed
        // too. The size after this line is also the 1-based number of the answer: the first shape
        // gets script[0], and shapes beyond the script get 0 and made.
        seen.push_back(shape->GetId());
        Answer a = seen.size() <= script.size() ? script[seen.size() - 1] : Answer{0, true};
        *made = a.made;
        return a.rc;
    }
    PowerPoint::_SlidePtr slide;
    std::vector<Answer> script;
    std::vector<long> seen;
    int pptObjectReads = 0;
};

class ShapeContainerTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        start_conversion("basic");
        scribex_->markerMode = 1;
    }
    std::unique_ptr<ScriptedContainer> Container(PowerPoint::_SlidePtr of) {
        auto c = std::make_unique<ScriptedContainer>();
        c->SetDocument(scribex_.get(), &scribex_->options);
        c->slide = of;
        return c;
    }
    // Reads the ids in the collection's order, back to front, so a shape that was moved to the
    // front comes last.
    std::vector<long> Ids(PowerPoint::_SlidePtr of) {
        std::vector<long> ids;
        PowerPoint::ShapesPtr shapes = of->GetShapes();
        for (long i = 1; i <= shapes->GetCount(); ++i) ids.push_back(shapes->Item(_variant_t(i))->GetId());
        return ids;
    }
};

// Slide 1 holds shapes 2, 3 and 4, back to front.
TEST_F(ShapeContainerTest, WalkStopsAtCancelAndErrorsAndPassesOverSkippedShapes) {
    // seen is the order in which AddShape was called, order is the stacking on the slide
    // afterwards. The two differ when a skipped shape is moved during the walk.
    struct Case {
        const char* name;
        int route;
        std::vector<Answer> script;
        int result;
        std::vector<long> seen, order;
    };
    // A negative code such as -2 or -11 ends the walk at once and is returned, but -13 lets it go
    // on. With -13 and made false on route 0 the shape goes to the front: 2, 3, 4 becomes 3, 4, 2.
    // If made is true, or on route 1, the order stays. A positive code, as in the first case, does
    // not stop the walk.
    const Case cases[] = {
        {"all made", 0, {{0, true}, {1, true}, {0, true}}, 0, {2, 3, 4}, {2, 3, 4}},
        {"cancel", 0, {{0, true}, {-2, true}}, -2, {2, 3}, {2, 3, 4}},
        {"error", 0, {{0, true}, {-11, true}, {0, true}}, -11, {2, 3}, {2, 3, 4}},
        // The skipped shape goes to the front; the walk keeps its first order.
        {"skipped", 0, {{-13, false}, {0, true}, {0, true}}, 0, {2, 3, 4}, {3, 4, 2}},
        {"last skipped", 0, {{0, true}, {0, true}, {-13, false}}, 1, {2, 3, 4}, {2, 3, 4}},
        {"made, then nothing to output", 0, {{-13, true}, {0, true}, {0, true}}, 0, {2, 3, 4}, {2, 3, 4}},
        {"skipped on the engine route", 1, {{-13, false}, {0, true}, {0, true}}, 0, {2, 3, 4}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scribex_->options.conversionRoute = c.route;
        // The deck is opened anew for each case, since a walk may reorder the shapes and the next
        // case expects 2, 3, 4 again.
        auto container = Container(open_deck("basic")->GetSlides()->Item(_variant_t(1L)));
        container->script = c.script;
        PowerPoint::ShapesPtr shapes;
        ASSERT_EQ(container->GetShapes(&shapes, false), 0);
        EXPECT_EQ(container->AddShapes(shapes), c.result);
        EXPECT_EQ(container->seen, c.seen);
        EXPECT_EQ(Ids(container->slide), c.order);
    }
}

TEST_F(ShapeContainerTest, EndMarkerOnlyForAPendingShape) {
    PowerPoint::_SlidePtr blank = presentation_->GetSlides()->Add(4, PowerPoint::ppLayoutBlank);
    auto container = Container(blank);
    PowerPoint::ShapesPtr shapes;
    ASSERT_EQ(container->GetShapes(&shapes, false), 0);
    while (shapes->GetCount() > 0) shapes->Item(_variant_t(1L))->Delete();
    // Nothing is pending and there are no shapes, so the walk leaves the slide empty.
    EXPECT_EQ(container->AddShapes(shapes), 0);
    EXPECT_EQ(shapes->GetCount(), 0);

    // A shape of an earlier walk whose content must end before what follows.
    CShape pending;
    pending.m_pptShape = slide(1)->GetShapes()->Item(_variant_t(1L));
    // The begin marker is in place and the end marker is not, which is the state that makes the
    // next walk add one.
    pending.m_markerBits = kBeginMarkerPlaced;
    scribex_->pendingShape = &pending;
    EXPECT_EQ(container->AddShapes(shapes), 0);
    // The walk settles the earlier shape even though this slide has no shapes of its own: it sets
    // the end bit, clears the pointer and leaves one marker, with no width and 36 high, in the top
    // left corner.
    EXPECT_EQ(scribex_->pendingShape, nullptr);
    EXPECT_EQ(pending.m_markerBits, kBeginMarkerPlaced | kEndMarkerPlaced);
    ASSERT_EQ(shapes->GetCount(), 1);
    PowerPoint::ShapePtr marker = shapes->Item(_variant_t(1L));
    EXPECT_EQ(marker->GetLeft(), 0.0f);
    EXPECT_EQ(marker->GetTop(), 0.0f);
    EXPECT_EQ(marker->GetWidth(), 0.0f);
    EXPECT_EQ(marker->GetHeight(), 36.0f);

    // Placed once: a second finish adds nothing.
    scribex_->pendingShape = &pending;
    EXPECT_EQ(container->FinishPendingMarker(), 0);
    EXPECT_EQ(shapes->GetCount(), 1);
    // With no pending shape the answer is 1, against 0 for one that already has its end marker.
    // Clearing the pointer also keeps the conversion object from referring to the local shape
    // after the test.
    scribex_->pendingShape = nullptr;
    EXPECT_EQ(container->FinishPendingMarker(), 1);
}

// Slide 1's main sequence: an entrance of shape 3, then an exit of shape 4.
TEST_F(ShapeContainerTest, MainSequenceWalksAShapesEffectsInOrder) {
    auto container = Container(slide(1));
    PowerPoint::ShapesPtr shapes = slide(1)->GetShapes();
    PowerPoint::ShapePtr third = shapes->Item(_variant_t(2L)), fourth = shapes->Item(_variant_t(3L));
    // Goes in as the number of effects already passed and comes out as the 1-based position of the
    // match. The exit of the fourth shape is effect 2; searching on from 2 finds nothing and
    // leaves the index unchanged.
    int32_t index = 0;
    PowerPoint::EffectPtr effect(container->FindNextMainSequenceEffect(fourth, &index), false);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(effect->GetExit(), Office::msoTrue);
    EXPECT_EQ(container->FindNextMainSequenceEffect(fourth, &index), nullptr);
    EXPECT_EQ(index, 2);
    // Back to the start, because the effect of the other shape comes before the one just found.
    index = 0;
    // Attach releases the previous effect and takes over the returned reference without adding
    // one.
    effect.Attach(container->FindNextMainSequenceEffect(third, &index));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(container->effectCount, 2);

    // A master has no main sequence and never asks PowerPoint for one.
    auto master = Container(slide(1));
    master->kind = kContainerMaster;
    index = 0;
    EXPECT_EQ(master->FindNextMainSequenceEffect(third, &index), nullptr);
    EXPECT_EQ(master->pptObjectReads, 0);
}

// The count of object reads shows the caching: two plain calls need one read, and passing true
// forces a second.
TEST_F(ShapeContainerTest, ShapesAreCachedUntilRefreshed) {
    auto container = Container(slide(1));
    PowerPoint::ShapesPtr first, again, fresh;
    ASSERT_EQ(container->GetShapes(&first, false), 0);
    ASSERT_EQ(container->GetShapes(&again, false), 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(container->pptObjectReads, 1);
    ASSERT_EQ(container->GetShapes(&fresh, true), 0);
    EXPECT_EQ(container->pptObjectReads, 2);

    auto orphan = Container(nullptr);
    // fresh still holds the shapes of the call above, so a failure must also clear the output.
    EXPECT_EQ(orphan->GetShapes(&fresh, false), -11);
    EXPECT_EQ(fresh, nullptr);
}

}  // namespace
