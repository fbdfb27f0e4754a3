// The media inserter against the platform's PowerPoint, the product's server
// and the player control of the install: where the player goes for the
// window's view and selection, and the views and decks it refuses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/media_inserter.h"
#include "presentation_test_support.h"
#include "product/session_env.h"
#include "win/files.h"

namespace {

// Opens the basic deck for each test and holds the application and its active window. The product
// reads its media file from an environment variable, set here and removed again in TearDown so
// that it does not reach later tests.
class MediaInserterFlow : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The COM apartment must exist before open_deck and the calls on the deck's objects.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        setenv(product::env::kMediaFile, MEDIA_TEST_FIXTURES "/media/tiny_h264.mp4", 1);
        presentation_ = presentation_test::open_deck("basic");
        app_ = presentation_->GetApplication();
        window_ = app_->GetActiveWindow();
    }
    void TearDown() override {
        unsetenv(product::env::kMediaFile);
        // The COM pointers are released before the base class takes down its part and before
        // CoUninitialize, because releasing them after the apartment has gone is not allowed.
        window_ = nullptr;
        app_ = nullptr;
        PresentationTest::TearDown();
        CoUninitialize();
    }
    // Counts the OLE control shapes of one slide; slides and shapes are numbered from 1.
    long players(long slide_index) {
        PowerPoint::ShapesPtr shapes = slide(slide_index)->GetShapes();
        long n = 0;
        for (long i = 1; i <= shapes->GetCount(); ++i)
            if (shapes->Item(_variant_t(i))->GetType() == Office::msoOLEControlObject) ++n;
        return n;
    }
    void insert() {
        CMediaInserter inserter;
        inserter.InsertMedia(app_);
    }

    PowerPoint::_ApplicationPtr app_;
    PowerPoint::DocumentWindowPtr window_;
};

TEST_F(MediaInserterFlow, ThePlayerGoesOntoTheSlideInView) {
    window_->GetView()->GotoSlide(2);
    insert();
    EXPECT_EQ(players(1), 0);
    ASSERT_EQ(players(2), 1);
    PowerPoint::ShapesPtr shapes = slide(2)->GetShapes();
    // A new shape goes on top of the z-order, so the last item is the player just inserted.
    PowerPoint::ShapePtr player = shapes->Item(_variant_t(shapes->GetCount()));
    EXPECT_EQ(player->GetLockAspectRatio(), Office::msoTrue);
    EXPECT_FLOAT_EQ(player->GetWidth(), 240.0f);  // 320 x 240 pixels at 96 dpi
    EXPECT_FLOAT_EQ(player->GetHeight(), 180.0f);
    EXPECT_EQ(_bstr_t(player->GetTags()->Item(_bstr_t(u"ZOVIZO_MANAGE_ASSETS"))), _bstr_t(u"FALSE"));
}

TEST_F(MediaInserterFlow, ASlideSorterWithOneSlideSelectedTakesThatSlide) {
    window_->PutViewType(PowerPoint::ppViewSlideSorter);
    // The sorter shows many slides at once, so the selection decides the target; slides 1 and 2
    // must stay empty.
    slide(3)->Select();
    insert();
    EXPECT_EQ(players(1) + players(2), 0);
    EXPECT_EQ(players(3), 1);
}

TEST_F(MediaInserterFlow, RefusedViewsAndDecksInsertNothing) {
    window_->PutViewType(PowerPoint::ppViewNotesPage);
    insert();
    // Goes back to the normal view before counting, so that the second refusal below is due to the
    // empty deck and not to the view.
    window_->PutViewType(PowerPoint::ppViewNormal);
    EXPECT_EQ(players(1) + players(2) + players(3), 0) << "the notes page view takes no player";

    while (presentation_->GetSlides()->GetCount() > 0) slide(1)->Delete();
    insert();  // a presentation without slides: a message, and nothing else
    EXPECT_EQ(presentation_->GetSlides()->GetCount(), 0);
}

}  // namespace
