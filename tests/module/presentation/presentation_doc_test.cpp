// The presentation document and its pass before conversion, on the fixture
// deck "basic" (three slides, the second hidden, notes on the first).
#include <gtest/gtest.h>

#include <memory>

#include "../frame/fake_settings.h"
#include "document_pass_fakes.h"
#include "presentation/presentation_doc.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

using namespace presentation_test;

// A conversion of the basic deck with faked product services and settings, and a document already
// initialised on it. A test changes the options through s_ and then calls the document;
// PrepareSlides and BuildSlideList fill its slide list.
class PresentationDocTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        s_ = &start_conversion("basic");
        fakes_.install(*s_);
        s_->settingsObject = &settings_;
        // settings_ is a member of the fixture, not a heap object. The reference taken here stands
        // for the one the conversion object holds, and TearDown gives it back.
        s_->settingsObject->AddRef();
        // Slide 2 is hidden, so this is what makes the list come to three slides in the tests
        // below.
        s_->options.convertHiddenSlides = 1;
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->Init(s_, &s_->options);
    }
    void TearDown() override {
        // The document was initialised with pointers into the conversion object, so it goes first,
        // before the base class destroys that object.
        doc_.reset();
        // Only a test that made a PDF has one to close, and this must happen while the library is
        // still loaded.
        if (s_->pdDoc) close_pdf(*s_);
        s_->settingsObject->Release();
        s_->settingsObject = nullptr;
        LoadedPresentationTest::TearDown();
    }
    long slide_count() { return presentation_->GetSlides()->GetCount(); }
    long shape_count(long slide) { return this->slide(slide)->GetShapes()->GetCount(); }

    support_test::FakeSettings settings_;
    CScribex* s_ = nullptr;
    ProductFakes fakes_;
    std::unique_ptr<CPresentationDoc> doc_;
};

// Init reads from the presentation but lists no slides; that is left to BuildSlideList or
// PrepareSlides.
TEST_F(PresentationDocTest, InitReadsTheHyperlinkBase) {
    EXPECT_EQ(s_->options.hyperlinkBase, _bstr_t(u"http://example.com/base/"));
    EXPECT_EQ(doc_->slideCount, 0);
    EXPECT_TRUE(doc_->slides.empty());
}

TEST_F(PresentationDocTest, PrintRoutePassTakesItsHelperSlideAwayAgain) {
    long shapesBefore = shape_count(1);
    // Status texts are filled, never used as printf formats.
    fakes_.strings().texts[491] = u"%n %s %ls %d %d %x";
    ASSERT_GE(doc_->PrepareSlides(), 0);
    EXPECT_EQ(slide_count(), 3);
    EXPECT_EQ(s_->helperSlide, nullptr);
    ASSERT_EQ(doc_->slides.size(), 3u);
    EXPECT_EQ(doc_->slideCount, 3);
    // The master marker and the full-slide line stay for the printout.
    EXPECT_GE(shape_count(1), shapesBefore + 2);
    // 1 says the list was already there, made by PrepareSlides. A first call answers 0, as the
    // later tests show.
    EXPECT_EQ(doc_->BuildSlideList(), 1);
}

// Cancels at the first, second and third status report in turn, to stop the pass at different
// depths. Wherever it stops, the result is -2 and the deck is back at three slides.
TEST_F(PresentationDocTest, CancelLeavesNoHelperSlideBehind) {
    for (int cancelAt : {1, 2, 3}) {
        SCOPED_TRACE(cancelAt);
        // A new document for each round, so no slide list from the cancelled round is left in it.
        // The fake status object is shared between rounds, which is why its report count is reset
        // below.
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->Init(s_, &s_->options);
        fakes_.status().reports = 0;
        fakes_.status().cancelAt = cancelAt;
        EXPECT_EQ(doc_->PrepareSlides(), -2);
        EXPECT_EQ(slide_count(), 3);
        EXPECT_EQ(s_->helperSlide, nullptr);
    }
}

// With slide output off, the pass still lists the slides but puts no marker shapes on them, and it
// switches convertComments off.
TEST_F(PresentationDocTest, WithoutSlideOutputTheSlidesAreOnlyListed) {
    s_->options.slidesOutput = 0;
    s_->options.convertComments = 1;
    long shapesBefore = shape_count(1);
    EXPECT_EQ(doc_->PrepareSlides(), 0);
    EXPECT_EQ(s_->options.convertComments, 0);
    EXPECT_EQ(doc_->slides.size(), 3u);
    EXPECT_EQ(shape_count(1), shapesBefore);
    EXPECT_EQ(slide_count(), 3);

    s_->pdDoc = new_pdf(1);
    // ProcessPages answers 1 here and still leaves a structure tree root in the conversion object.
    EXPECT_EQ(doc_->ProcessPages(), 1);
    EXPECT_FALSE(is_null(s_->structTreeRoot));
}

// The question is passed over in two ways: by noPrompt, or, with prompts allowed, by a true value
// stored under 110 in the settings. Both answer 1 and leave convertComments as it was.
TEST_F(PresentationDocTest, CommentsQuestionIsAskedOnlyWhenItMayBe) {
    ASSERT_EQ(doc_->BuildSlideList(), 0);
    EXPECT_TRUE(doc_->HasComments());
    s_->options.noPrompt = 1;
    s_->options.convertComments = 1;
    EXPECT_EQ(doc_->AskConvertComments(), 1);
    EXPECT_EQ(s_->options.convertComments, 1);

    s_->options.noPrompt = 0;
    settings_.values[110] = _variant_t(true);
    EXPECT_EQ(doc_->AskConvertComments(), 1);
    EXPECT_EQ(s_->options.convertComments, 1);
}

// The return value tells whether the selection changed: 0 when a slide is newly selected, 1 when
// it is already lastSelectedSlide. Choosing another slide replaces the remembered one and gives 0
// again.
TEST_F(PresentationDocTest, SelectionForACopyIsRemembered) {
    ASSERT_EQ(doc_->BuildSlideList(), 0);
    CSlide* first = doc_->slides[0];
    EXPECT_EQ(doc_->SelectSlideForCopy(first, false, 0), 0);
    EXPECT_EQ(doc_->lastSelectedSlide, first);
    EXPECT_EQ(doc_->SelectSlideForCopy(first, false, 0), 1);
    EXPECT_EQ(doc_->SelectSlideForCopy(doc_->slides[1], false, 0), 0);
    EXPECT_EQ(doc_->lastSelectedSlide, doc_->slides[1]);
    // Without the helper slide of the print route a master shape has no
    // slide to be copied from.
    EXPECT_THROW(doc_->SelectSlideForCopy(first, true, 1), _com_error);
}

}  // namespace
