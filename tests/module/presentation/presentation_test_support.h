// Shared by the presentation model's tests: a private registry and temporary
// folder (from the PDF tests' fixture), fixture decks opened through the
// platform's PowerPoint, and a conversion object set up as the workflow
// leaves it for the presentation model.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf_test_support.h"
#include "powerpoint/om/msppt.h"
#include "support/scribex.h"

struct DocumentContext;

namespace presentation_test {

// Zips tests/fixtures/decks/<name> and opens it (without a window).
PowerPoint::_PresentationPtr open_deck(const std::string& name);

// A PdfTest (temporary folder, SCRIBEX_REGISTRY in it) that also resets the
// presentation model's process-wide state and PowerPoint's host before and
// after each test.
class PresentationTest : public pdf_test::PdfTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the fixture deck and makes a conversion object for it:
    // application, presentation (a reference each), slide size, PowerPoint's
    // major version, print route, default options; gScribex and
    // gScribexOptions point at it, and the test holds one reference of the
    // document context (context_) as the slides of a conversion do.
    CScribex& start_conversion(const std::string& deck);
    // The same for a presentation the test opened itself.
    CScribex& start_conversion(PowerPoint::_PresentationPtr presentation);

    // The slide (1-based) of the open deck.
    PowerPoint::_SlidePtr slide(long index);

    PowerPoint::_PresentationPtr presentation_;
    std::unique_ptr<CScribex> scribex_;
    DocumentContext* context_ = nullptr;
};

// A PresentationTest with the PDF library loaded.
class LoadedPresentationTest : public PresentationTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace presentation_test
