/*
 * Centres fake shapes on a fake 720 by 540 slide and compares the position written back, then
 * checks the error raised for null arguments. The fakes serve the size and position members
 * through dispatch tables, so CenterShapeOnSlide reads and writes their plain fields.
 */
#include "support/shape_placement.h"

#include <gtest/gtest.h>

#include "win/dispatch_table.h"

namespace {

// Answers the size members by name, as PowerPoint's objects do.
struct FakeShape : win::DispatchObject<FakeShape, PowerPoint::Shape> {
    static const win::DispatchTable<FakeShape>& dispatch_table() {
        static const win::DispatchTable<FakeShape> table{
            {u"Width", 1, win::getter([](FakeShape& s) { return s.width; })},
            {u"Height", 2, win::getter([](FakeShape& s) { return s.height; })},
            {u"Left", 3, win::getter([](FakeShape& s) { return s.left; }),
             win::setter([](FakeShape& s, float v) { s.left = v; })},
            {u"Top", 4, win::getter([](FakeShape& s) { return s.top; }),
             win::setter([](FakeShape& s, float v) { s.top = v; })},
        };
        return table;
    }
    // Position starts at -1, which no case expects, so an expected 0 shows that the setter ran.
    float width = 0, height = 0, left = -1, top = -1;
};

struct FakePageSetup : win::DispatchObject<FakePageSetup, PowerPoint::PageSetup> {
    static const win::DispatchTable<FakePageSetup>& dispatch_table() {
        static const win::DispatchTable<FakePageSetup> table{
            {u"SlideWidth", 1, win::getter([](FakePageSetup&) { return 720.0f; })},
            {u"SlideHeight", 2, win::getter([](FakePageSetup&) { return 540.0f; })},
        };
        return table;
    }
};

TEST(CenterShapeOnSlide, CentresOrPinsToTheOrigin) {
    struct Case {
        float width, height, left, top;
    };
    // A width of 100 gives (720 - 100) / 2 = 310 and a height of 40 gives (540 - 40) / 2 = 250. A
    // width of 800 would give -40, so left is pinned to 0.
    for (const Case& k : {Case{100, 40, 310, 250}, Case{720, 540, 0, 0}, Case{800, 40, 0, 250}, Case{100, 600, 310, 0},
                          Case{1000, 1000, 0, 0}}) {
        auto* shape = new FakeShape();
        shape->width = k.width;
        shape->height = k.height;
        // ShapePtr adds a reference of its own, which leaves the test's pointer usable for the
        // checks until Release below. The false makes PageSetupPtr take over the first reference
        // instead.
        CenterShapeOnSlide(PowerPoint::ShapePtr(shape), PowerPoint::PageSetupPtr(new FakePageSetup(), false));
        EXPECT_FLOAT_EQ(shape->left, k.left) << k.width;
        EXPECT_FLOAT_EQ(shape->top, k.top) << k.height;
        shape->Release();
    }
}

TEST(CenterShapeOnSlide, NullRaisesEPointer) {
    try {
        CenterShapeOnSlide(nullptr, nullptr);
        ADD_FAILURE();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
}

}  // namespace
