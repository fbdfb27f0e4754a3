/*
 * Runs the checks made before a conversion starts against fake PowerPoint, job-options and status
 * objects, and judges them by return code, errorShown and the message boxes the fakes record. A
 * test that needs fakes creates ConversionFakes, adjusts the answers it cares about and connects
 * them to a CScribex with wire before calling a check. VerifyStartConversion finds the
 * presentation itself; several tests of single checks store it in s.presentation first and add a
 * reference for it. The locale check remembers success outside the CScribex object, so its test
 * resets that state before and after.
 */
#include "frame/start_checks.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "conversion_fakes.h"
#include "support_test_support.h"

namespace {

using support_test::ConversionFakes;

std::u16string windows_path(const std::filesystem::path& p) { return win::to_windows_path(p.string()); }

TEST(StartChecks, NothingToConvertStopsWithItsOwnMessage) {
    struct Case {
        long presentations, slides;
        // The first row has slides but no presentation, so the presentation count alone must give
        // -12; the second has a presentation with no slides and gives -13.
        int rc;
        const char16_t* message;
    } cases[] = {{0, 3, -12, u"string 214"}, {1, 0, -13, u"string 751"}};
    for (const Case& c : cases) {
        // New fakes for each row keep the box list empty at the start, so the count of one below
        // belongs to this row alone.
        ConversionFakes fakes;
        fakes.presentations->prop(u"Count", _variant_t(c.presentations));
        fakes.slides->prop(u"Count", _variant_t(c.slides));
        CScribex s;
        fakes.wire(s);
        EXPECT_EQ(s.VerifyStartConversion(), c.rc);
        EXPECT_EQ(s.errorShown, 1);
        ASSERT_EQ(fakes.boxes.size(), 1u);
        EXPECT_EQ(fakes.boxes[0], c.message);
    }
}

TEST(StartChecks, SavedPresentationPassesUntouched) {
    ConversionFakes fakes;
    CScribex s;
    fakes.wire(s);
    // With this option set, an empty box list alone would not show that nothing was saved, so the
    // events and property puts are checked as well.
    s.options.saveWithoutAsking = -1;
    EXPECT_EQ(s.VerifyStartConversion(), 0);
    // The test never sets s.presentation; VerifyStartConversion has to fetch it from the fakes.
    EXPECT_EQ(s.presentation, static_cast<PowerPoint::_Presentation*>(fakes.pres));
    EXPECT_FLOAT_EQ(s.slideWidth, 720.0f);
    EXPECT_EQ(s.slideOrientation, 1);
    EXPECT_TRUE(fakes.events.empty());
    EXPECT_TRUE(fakes.pres->puts.empty());
    EXPECT_TRUE(fakes.boxes.empty());
}

TEST(StartChecks, SilentRequestNeverAsksToSave) {
    ConversionFakes fakes;
    // Unsaved and without a path is the state that would call for a question, so the missing box
    // is due to silentRequest.
    fakes.pres->prop(u"Saved", _variant_t(0L)).prop(u"Path", _variant_t(u""));
    CScribex s;
    fakes.wire(s);
    s.silentRequest = 1;
    s.presentation = fakes.pres;
    // Counts the pointer just stored in s.presentation, in addition to the reference the fakes
    // have.
    fakes.pres->AddRef();
    EXPECT_EQ(s.VerifyPresentationSaved(), 0);
    EXPECT_TRUE(fakes.boxes.empty());
}

// Declining the save leaves an unsaved presentation: -1, and no second
// message from the export.
TEST(StartChecks, DeclinedSaveFails) {
    ConversionFakes fakes;
    fakes.pres->prop(u"Saved", _variant_t(0L));
    fakes.boxAnswer = IDNO;
    CScribex s;
    fakes.wire(s);
    s.presentation = fakes.pres;
    fakes.pres->AddRef();
    EXPECT_EQ(s.VerifyPresentationSaved(), -1);
    EXPECT_EQ(s.errorShown, 1);
    // The flag records the state found on entry and stays 1 although the check fails.
    EXPECT_EQ(s.presentationWasUnsaved, 1);
    ASSERT_EQ(fakes.boxes.size(), 1u);
    EXPECT_EQ(fakes.boxes[0], u"string 3135");
}

// PowerPoint before 12 converts a .pptx through a .ppt copy beside it; an
// existing file of that name is never overwritten.
TEST(StartChecks, PptCopyNeverOverwrites) {
    auto dir = support_test::scratch() / "pptcopy";
    std::filesystem::create_directories(dir);
    // Occupies the first choice of name: Q3.PPTX leads to Q3_pptx.ppt, which exists, so the copy
    // must move on to Q3_pptx(1).ppt.
    std::ofstream(dir / "Q3_pptx.ppt") << "user's file";
    ConversionFakes fakes(windows_path(dir), u"Q3.PPTX");
    fakes.pres->prop(u"Saved", _variant_t(0L));
    fakes.boxAnswer = IDYES;
    std::u16string saved_as;
    // This SaveAs writes no file. It notes the requested name and changes FullName, as a real save
    // under a new name would, so the code after it sees the presentation at its new place.
    fakes.pres->method(u"SaveAs", [&](const support_test::Args& a, _variant_t&) {
        saved_as = a.at(0).bstrVal;
        fakes.pres->prop(u"FullName", a.at(0));
        return S_OK;
    });
    CScribex s;
    fakes.wire(s);
    s.pptMajorVersion = 11;
    s.presentation = fakes.pres;
    fakes.pres->AddRef();
    EXPECT_EQ(s.VerifyPresentationSaved(), 0);
    EXPECT_EQ(saved_as, windows_path(dir / "Q3_pptx(1).ppt"));
    EXPECT_EQ(support_test::read_file(dir / "Q3_pptx.ppt"), "user's file");
    EXPECT_EQ(fakes.pres->puts_of(u"Saved").size(), 2u) << "saved after the copy and for the new name";
}

TEST(StartChecks, JobOptionsRejectedIsBadInput) {
    ConversionFakes fakes;
    // Member 18 answers false without failing, which the check must report as -15 with a message
    // rather than as a failed call.
    fakes.jobOptions->by_id(18, support_test::returns(_variant_t(false)));
    CScribex s;
    fakes.wire(s);
    EXPECT_EQ(s.VerifyValidJobOptions(), -15);
    EXPECT_EQ(s.errorShown, 1);
    EXPECT_EQ(fakes.boxes.at(0), u"string 3133");
}

TEST(StartChecks, OutlineSelectionIsNotDiscoverable) {
    ConversionFakes fakes;
    // In the PowerPoint object model, 2 is ppPrintSelection and the pane's view type 6 is
    // ppViewOutline.
    fakes.print->prop(u"RangeType", _variant_t(2L));
    auto* panes = support_test::FakeOm<PowerPoint::Panes>::make();
    auto* pane = support_test::FakeOm<PowerPoint::Pane>::make();
    pane->prop(u"ViewType", _variant_t(6L));
    panes->object(u"Item", pane);
    fakes.window->object(u"Panes", panes);
    // Gives up the references from make; the parents that received the fakes through object must
    // keep them alive for the check.
    pane->Release();
    panes->Release();
    CScribex s;
    fakes.wire(s);
    s.presentation = fakes.pres;
    fakes.pres->AddRef();
    EXPECT_EQ(s.VerifySelectionDiscoverable(), -1);
    EXPECT_EQ(fakes.boxes.at(0), u"string 576");
    // A failing Panes call must come back as -11, distinct from the -1 for an outline selection.
    fakes.window->fail(u"Panes");
    EXPECT_EQ(s.VerifySelectionDiscoverable(), -11);
}

TEST(StartChecks, FitToPageSkipsThePaperCheck) {
    ConversionFakes fakes;
    fakes.print->prop(u"FitToPage", _variant_t(-1L));
    CScribex s;
    fakes.wire(s);
    s.presentation = fakes.pres;
    fakes.pres->AddRef();
    // Success is 1 here, unlike the 0 of the other checks.
    EXPECT_EQ(s.VerifyPredictedPaperSizeOK(), 1);
    EXPECT_EQ(s.options.forceFitToPage, 0);
}

TEST(StartChecks, KnownPaperSizes) {
    struct Case {
        short code;
        // Sizes are in points, 72 to the inch: 612 by 792 is 8.5 by 11 inches, and code 4 is wider
        // than high, 17 by 11.
        float w, h;
    } cases[] = {{1, 612, 792}, {4, 1224, 792}, {9, 595.28f, 841.89f}, {66, 1190.55f, 1683.78f}};
    for (const Case& c : cases) {
        float w = 0, h = 0;
        ASSERT_EQ(LookUpPaperSize(c.code, &w, &h), S_OK);
        EXPECT_FLOAT_EQ(w, c.w);
        EXPECT_FLOAT_EQ(h, c.h);
    }
    float w = 0, h = 0;
    // Code 2 is a Windows paper code too (DMPAPER_LETTERSMALL), but the lookup refuses it instead
    // of returning a near match.
    EXPECT_EQ(LookUpPaperSize(2, &w, &h), E_INVALIDARG);
}

TEST(StartChecks, InvalidLocaleFileIsCheckedAgainNextTime) {
    ResetLocaleValidationForTesting();
    ConversionFakes fakes;
    fakes.status->by_id(26, support_test::returns(_variant_t(true)));
    fakes.status->by_id(27, support_test::returns(_variant_t(false)));
    CScribex s;
    fakes.wire(s);
    EXPECT_EQ(s.ValidateLocaleFile(), -1);
    EXPECT_EQ(fakes.boxes.at(0), u"string 3646");
    fakes.status->by_id(27, support_test::returns(_variant_t(true)));
    EXPECT_EQ(s.ValidateLocaleFile(), 0);
    // From here a call to member 26 fails, so the next 0 can only come from the remembered
    // success.
    fakes.status->by_id(26, [](const support_test::Args&, _variant_t&) { return E_FAIL; });
    EXPECT_EQ(s.ValidateLocaleFile(), 0) << "validated once, not asked again";
    ResetLocaleValidationForTesting();
    EXPECT_EQ(s.ValidateLocaleFile(), -11);
    // Clears the remembered result again so that tests running later in this process do not depend
    // on this one.
    ResetLocaleValidationForTesting();
}

}  // namespace
