/*
 * Opens fixture decks and prepares and dismantles the state around each presentation test.
 * start_conversion fills a CScribex from the open presentation, points the two globals at it and
 * acquires the document context; TearDown undoes this in reverse. The order matters because the
 * context and the globals refer to the conversion object, and the library has to outlast
 * everything that uses it.
 */
#include "presentation_test_support.h"

#include "deck_fixture.h"
#include "pdf/folio_loader.h"
#include "pdf/folio_tables.h"
#include "powerpoint/om/host.h"
#include "presentation/document_context.h"

namespace presentation_test {

PowerPoint::_PresentationPtr open_deck(const std::string& name) {
    std::string path = fixtures::build_deck(name);
    PowerPoint::_ApplicationPtr app = powerpoint::om::application();
    return app->GetPresentations()->Open(_bstr_t(pdf_test::windows_path(path).c_str()), Office::msoFalse,
                                         Office::msoFalse, Office::msoFalse);
}

void PresentationTest::SetUp() {
    pdf_test::PdfTest::SetUp();
    ResetDocumentContextForTests();
}

void PresentationTest::TearDown() {
    // The context was acquired with pointers to scribex_ and its options, so it is released while
    // they still exist.
    ReleaseDocumentContext(context_);
    context_ = nullptr;
    scribex_.reset();
    presentation_ = nullptr;
    ResetDocumentContextForTests();
    powerpoint::om::reset_host_for_tests();
    pdf_test::PdfTest::TearDown();
}

CScribex& PresentationTest::start_conversion(const std::string& deck) { return start_conversion(open_deck(deck)); }

CScribex& PresentationTest::start_conversion(PowerPoint::_PresentationPtr presentation) {
    presentation_ = presentation;
    scribex_ = std::make_unique<CScribex>();
    CScribex& s = *scribex_;
    PowerPoint::_ApplicationPtr app = powerpoint::om::application();
    // Detach hands the smart pointer's reference to the conversion object, so no AddRef is needed,
    // unlike for the presentation below, which the fixture keeps as well.
    s.application = app.Detach();
    s.presentation = presentation_;
    s.presentation->AddRef();
    PowerPoint::PageSetupPtr setup = presentation_->GetPageSetup();
    s.slideWidth = setup->GetSlideWidth();
    s.slideHeight = setup->GetSlideHeight();
    s.pptMajorVersion = powerpoint::om::major_version();
    // Taken once: a test that changes options.conversionRoute later does not change this copy.
    s.conversionRouteCopy = s.options.conversionRoute;
    gScribex = &s;
    gScribexOptions = &s.options;
    // The slides of a conversion hold the context while its shapes work.
    AcquireDocumentContext(&context_, &s, &s.options);
    return s;
}

PowerPoint::_SlidePtr PresentationTest::slide(long index) {
    return presentation_->GetSlides()->Item(_variant_t(index));
}

void LoadedPresentationTest::SetUp() {
    PresentationTest::SetUp();
    ASSERT_TRUE(LoadFolioLibrary());
}

void LoadedPresentationTest::TearDown() {
    // Every error frame pushed during the test must have been popped again.
    EXPECT_EQ(ErrorFrameDepth(), 0);
    PresentationTest::TearDown();
    UnloadFolioLibrary();
}

}  // namespace presentation_test
