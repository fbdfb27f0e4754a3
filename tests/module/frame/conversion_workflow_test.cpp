/*
 * Runs DoConversion from start to end against faked automation objects, with the PDF-making step
 * replaced by a function of the test, and checks the result code, the PDF on disk and the document
 * state afterwards. run() wires the fakes into a conversion object, marks it silent and installs
 * the step, and producing() builds a step that imitates what a real production leaves behind.
 * Settings are answered by number when the conversion asks, so a test changes them before it calls
 * run(). An installed step outlives the conversion object that used it, which is why TearDown
 * clears the steps.
 */
#include "frame/conversion_workflow.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "conversion_fakes.h"
#include "support_test_support.h"

namespace {

using support_test::Args;
using support_test::ConversionFakes;

std::u16string windows_path(const std::filesystem::path& p) { return win::to_windows_path(p.string()); }
// The reverse of windows_path: Z:\tmp\a.pdf becomes /tmp/a.pdf. The input must start with a drive,
// because the first two characters are dropped unseen and a shorter string makes substr throw.
std::filesystem::path linux_path(const _bstr_t& p) {
    std::string s = win::to_utf8(static_cast<const WCHAR*>(p));
    for (char& c : s)
        if (c == '\\') c = '/';
    return s.substr(2);  // "Z:"
}

// A silent no-prompt request for the final name given, on fakes, with a
// production step of the test's own.
struct Workflow : ::testing::Test {
    std::filesystem::path dir = support_test::scratch() / "workflow";
    ConversionFakes fakes;
    std::vector<std::string> order;  // restore and hide, as they happen

    void SetUp() override {
        // Some tests here switch features on in the registry and do not switch them off, so each
        // test starts by clearing the keys.
        support_test::clear_product_keys();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // With 78 true a silent request shows no question; tests that expect a message box set it
        // to false. 46 supplies the final PDF name.
        fakes.settings->by_id(78, support_test::returns(_variant_t(true)));
        fakes.settings->by_id(46, support_test::returns(_variant_t(windows_path(dir / "deck.pdf").c_str())));
        fakes.status->by_id(6, [this](const Args&, _variant_t&) {
            order.push_back("hide");
            return S_OK;
        });
    }
    void TearDown() override { SetProductionStepsForTesting({}); }

    // DoConversion reaches produce only after its own checks have passed, so a flag set inside
    // produce tells whether the run got that far.
    int run(CScribex& s, std::function<int(CScribex&)> produce) {
        fakes.wire(s);
        s.silentRequest = 1;
        SetProductionStepsForTesting({std::move(produce), nullptr});
        return s.DoConversion();
    }
    // The production as the print route leaves things: the presentation
    // changed, the temporary PDF written.
    std::function<int(CScribex&)> producing(int rc) {
        // rc is captured by copy because the returned function runs after producing() has ended.
        return [this, rc](CScribex& s) {
            s.documentChanged = 1;
            fakes.pres->prop(u"Saved", _variant_t(0L));
            // A negative rc leaves no temporary file, as a production that failed early would. The
            // name is read only when the step runs, since the tests never set it themselves.
            if (rc >= 0) std::ofstream(linux_path(s.options.tempPdfName)) << "new pdf";
            return rc;
        };
    }
};

TEST_F(Workflow, SuccessReplacesTheFinalPdfAndPutsTheDocumentBack) {
    std::ofstream(dir / "deck.pdf") << "old pdf";
    // Plays an undo that works: the presentation reports itself saved again (-1 is true in
    // automation), so the conversion has no reason to close it.
    fakes.bars->method(u"ExecuteMso", [this](const Args&, _variant_t&) {
        fakes.pres->prop(u"Saved", _variant_t(-1L));
        return S_OK;
    });
    // Declared outside the block so that the path survives the conversion object, whose destructor
    // has to run before the file is looked for.
    std::filesystem::path temp;
    {
        CScribex s;
        EXPECT_EQ(run(s, producing(0)), 0);
        temp = linux_path(s.options.tempPdfName);
        EXPECT_EQ(std::u16string(s.outputName), windows_path(dir / "deck.pdf"));
    }
    EXPECT_EQ(support_test::read_file(dir / "deck.pdf"), "new pdf");
    EXPECT_FALSE(std::filesystem::exists(temp)) << "the temporary PDF goes with the conversion object";
    // 2 is the user's value in the fake. The conversion puts 1 while it works, so reading 2 here
    // means the restore took place.
    EXPECT_EQ(long(fakes.print->value(u"PrintColorType")), 2);
    EXPECT_EQ(fakes.pres->calls_of(u"Close"), 0u) << "undo was enough";
}

// A failed or cancelled production leaves the user's PDF as it was, and the
// document state is put back before the progress dialog goes.
TEST_F(Workflow, FailedProductionLeavesTheFinalPdfAlone) {
    for (int rc : {-2, -3, -11}) {
        std::ofstream(dir / "deck.pdf") << "old pdf";
        order.clear();
        // Gives every round the same user value to start from, whatever the round before left.
        fakes.print->prop(u"PrintColorType", _variant_t(2L));
        // Reads the print option at the very moment of hiding. If the dialog went first, the
        // option would still hold the conversion's 1 and the entry would be "hide early".
        fakes.status->by_id(6, [this](const Args&, _variant_t&) {
            order.push_back(long(fakes.print->value(u"PrintColorType")) == 2 ? "hide after restore" : "hide early");
            return S_OK;
        });
        CScribex s;
        EXPECT_EQ(run(s, producing(rc)), rc);
        EXPECT_EQ(support_test::read_file(dir / "deck.pdf"), "old pdf");
        // Comparing the whole list also demands that the dialog was hidden exactly once.
        EXPECT_EQ(order, std::vector<std::string>{"hide after restore"});
    }
}

// An exception out of the production is a failure like any other: the
// guards still put the document back.
TEST_F(Workflow, ThrowingProductionIsGeneric) {
    CScribex s;
    EXPECT_EQ(run(s,
                  [](CScribex& t) -> int {
                      // The print options have to come back even when the production reports the
                      // presentation itself as unchanged.
                      t.documentChanged = 0;
                      throw std::runtime_error("engine");
                  }),
              -11);
    EXPECT_EQ(long(fakes.print->value(u"PrintColorType")), 2);
}

TEST_F(Workflow, FailedCopyIsGenericOrCopyFailed) {
    // The same failed copy has two codes: -11 normally, and -24 when shareRequestAllowed is 1.
    struct Case {
        int32_t shareAllowed;
        int rc;
    } cases[] = {{0, -11}, {1, -24}};
    for (const Case& c : cases) {
        // The folder "missing" is never created, so the temporary PDF is written but cannot be
        // copied to its final place.
        fakes.settings->by_id(46,
                              support_test::returns(_variant_t(windows_path(dir / "missing" / "deck.pdf").c_str())));
        CScribex s;
        s.options.shareRequestAllowed = c.shareAllowed;
        EXPECT_EQ(run(s, producing(0)), c.rc);
    }
    // A copy that cannot be made (here: no temporary PDF) never costs the
    // user the PDF already there.
    fakes.settings->by_id(46, support_test::returns(_variant_t(windows_path(dir / "deck.pdf").c_str())));
    std::ofstream(dir / "deck.pdf") << "old pdf";
    CScribex s;
    // This step claims success without writing the temporary PDF, so the copy has no source. The
    // old file must not be removed or emptied before that is found out.
    EXPECT_EQ(run(s, [](CScribex&) { return 0; }), -11);
    EXPECT_EQ(support_test::read_file(dir / "deck.pdf"), "old pdf");
}

// The user's own unsaved changes survive a conversion whose undo does not
// bring the presentation back to saved: it is not closed.
TEST_F(Workflow, UnsavedUserChangesAreNeverClosed) {
    // Set before the run, so the conversion finds unsaved changes when it saves the state. No
    // handler here brings Saved back after the undo, which would otherwise invite closing the
    // presentation.
    fakes.pres->prop(u"Saved", _variant_t(0L));
    CScribex s;
    EXPECT_EQ(run(s, producing(0)), 0);
    EXPECT_EQ(fakes.pres->calls_of(u"Close"), 0u);
    EXPECT_GE(fakes.bars->calls_of(u"ExecuteMso"), 1u);
}

TEST_F(Workflow, StepFailuresStopTheRunWithTheirCode) {
    // Each case breaks one fake: no open presentation gives -12, no slides -13, a false job option
    // 18 gives -15 and a failing read of setting 4 gives -1.
    struct Case {
        std::function<void(ConversionFakes&)> setup;
        int rc;
    } cases[] = {
        {[](ConversionFakes& f) { f.presentations->prop(u"Count", _variant_t(0L)); }, -12},
        {[](ConversionFakes& f) { f.slides->prop(u"Count", _variant_t(0L)); }, -13},
        {[](ConversionFakes& f) { f.jobOptions->by_id(18, support_test::returns(_variant_t(false))); }, -15},
        {[](ConversionFakes& f) { f.settings->by_id(4, [](const Args&, _variant_t&) { return E_FAIL; }); }, -1},
    };
    for (const Case& c : cases) {
        // A fresh set for each case keeps one broken object from spoiling the next. run() is not
        // used, since it would wire the fixture's set instead.
        ConversionFakes f;
        c.setup(f);
        CScribex s;
        f.wire(s);
        s.silentRequest = 1;
        bool produced = false;
        // The step refers to a flag local to this round, so it must not run later; the next round
        // or TearDown replaces it.
        SetProductionStepsForTesting({[&](CScribex&) {
                                          produced = true;
                                          return 0;
                                      },
                                      nullptr});
        EXPECT_EQ(s.DoConversion(), c.rc);
        EXPECT_FALSE(produced);
        EXPECT_TRUE(f.print->puts.empty()) << "the document is not touched before its state is saved";
    }
}

// The fakes record a message box under its string number, so the text has to match exactly, as in
// "string 209".
bool shown(const ConversionFakes& f, const char16_t* box) {
    return std::find(f.boxes.begin(), f.boxes.end(), std::u16string(box)) != f.boxes.end();
}

// With its feature flag on, PDF/UA identification is announced: a silent
// no-prompt request only logs it, any other asks, and Cancel ends the run.
TEST_F(Workflow, PdfUaWarningAsksUnlessTheRequestIsSilent) {
    support_test::import_reg(
        "[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Lumora Vela\\KX\\FeatureState]\n"
        "\"4406238\"=dword:00000001\n");
    fakes.settings->by_id(145, support_test::returns(_variant_t(true)));
    {
        CScribex s;
        EXPECT_EQ(run(s, producing(0)), 0);
        EXPECT_FALSE(shown(fakes, u"string 33132"));
    }
    // run() still marks the request as silent, so this shows that silence alone does not suppress
    // the question: 78 must be true as well.
    fakes.settings->by_id(78, support_test::returns(_variant_t(false)));
    for (int answer : {IDCANCEL, IDOK}) {
        fakes.boxes.clear();
        fakes.boxAnswer = answer;
        bool produced = false;
        CScribex s;
        // The comma expression notes that production began and still returns its code. Cancel
        // gives -2 with produced left false, OK gives 0 with it true.
        EXPECT_EQ(run(s, [&](CScribex& t) { return produced = true, producing(0)(t); }), answer == IDOK ? 0 : -2);
        EXPECT_TRUE(shown(fakes, u"string 33132")) << answer;
        EXPECT_EQ(produced, answer == IDOK);
    }
}

// A presentation with a sensitivity label and a protection policy converts
// only where the policy allows export, and after the user agreed.
TEST_F(Workflow, SensitivityLabelGate) {
    support_test::import_reg(
        "[HKEY_CURRENT_USER\\Software\\Torvane\\Torvane Lumora\\KX\\MicrosoftAIP]\n"
        "\"bMIPLabellingUser\"=dword:00000001\n");
    // Builds the chain the gate reads: the presentation's SensitivityLabel answers GetLabel with
    // an object holding LabelId, and its Permission holds PolicyName. The references from make()
    // belong to the test until the end.
    auto* label = support_test::FakeOm<IDispatch>::make();
    auto* info = support_test::FakeOm<IDispatch>::make();
    auto* permission = support_test::FakeOm<IDispatch>::make();
    info->prop(u"LabelId", _variant_t(u"b7c1"));
    label->method(u"GetLabel", [info](const Args&, _variant_t& out) {
        // _variant_t adds a reference of its own here, so info can be handed out once per round
        // and still be valid for the final Release.
        out = _variant_t(static_cast<IDispatch*>(info));
        return S_OK;
    });
    permission->prop(u"PolicyName", _variant_t(u"Confidential"));
    fakes.pres->object(u"SensitivityLabel", label).object(u"Permission", permission);

    struct Case {
        const char* exportValue;  // null: not set
        int answer;
        const char16_t* box;
        int rc;
    };
    // The unset case must come first, because an imported value stays for the rounds after it.
    // Unset asks with 3500 and Cancel ends the run; 0 shows 3647 and ends it with -2 even on OK; 1
    // asks with 3500 and OK converts.
    for (const Case& c : {Case{nullptr, IDCANCEL, u"string 3500", -2}, Case{"00000000", IDOK, u"string 3647", -2},
                          Case{"00000001", IDOK, u"string 3500", 0}}) {
        if (c.exportValue)
            support_test::import_reg(
                "[HKEY_CURRENT_USER\\Software\\Torvane\\Torvane Lumora\\KX\\MicrosoftAIP]\n"
                "\"bEnableMIPExportToPDF\"=dword:" +
                std::string(c.exportValue) + "\n");
        fakes.boxes.clear();
        fakes.boxAnswer = c.answer;
        bool produced = false;
        CScribex s;
        EXPECT_EQ(run(s, [&](CScribex& t) { return produced = true, producing(0)(t); }), c.rc) << win::to_utf8(c.box);
        EXPECT_TRUE(shown(fakes, c.box)) << win::to_utf8(c.box);
        EXPECT_EQ(produced, c.rc == 0);
    }
    for (IUnknown* p : std::initializer_list<IUnknown*>{label, info, permission}) p->Release();
}

// With font logging on, an interactive conversion logs the presentation's
// first ten fonts to the temporary folder's font log.
TEST_F(Workflow, FontLoggingNamesTheFirstTenFonts) {
    support_test::import_reg(
        "[HKEY_LOCAL_MACHINE\\Software\\Torvane\\Lumora Vela\\KX\\FeatureState]\n"
        "\"EnableScribexFontLogging\"=dword:00000001\n");
    const std::filesystem::path temp = dir / "temp";
    std::filesystem::create_directories(temp);
    // Sends the temporary folder into the test's own directory so the log can be found there. The
    // variable belongs to the whole process, hence the unsetenv after the run.
    setenv("TMPDIR", temp.c_str(), 1);
    auto* fonts = support_test::FakeOm<PowerPoint::Fonts>::make();
    // Two more than the limit, so that stopping at ten can be told from running out of fonts.
    fonts->prop(u"Count", _variant_t(12L));
    fonts->method(u"Item", [](const Args& a, _variant_t& out) {
        auto* font = support_test::FakeOm<PowerPoint::Font>::make();
        font->prop(u"Name", _variant_t(win::to_utf16("Font " + std::to_string(long(a.at(0)))).c_str()));
        // false hands the reference from make() over to the variant, so nothing here has to
        // release the font.
        out = _variant_t(static_cast<IDispatch*>(font), false);
        return S_OK;
    });
    fakes.pres->object(u"Fonts", fonts);
    fakes.pres->prop(u"FullName", _variant_t(windows_path(dir / "deck.pptx").c_str()))
        .prop(u"Path", _variant_t(windows_path(dir).c_str()));
    fakes.product->by_id(11, support_test::returns(_variant_t(windows_path(dir / "deck.pdf").c_str())));
    CScribex s;
    // run() would mark the request as silent, so the wiring and the step are set up by hand for an
    // interactive conversion.
    fakes.wire(s);
    SetProductionStepsForTesting({producing(0), nullptr});
    EXPECT_EQ(s.DoConversion(), 0);
    unsetenv("TMPDIR");
    const std::string log = support_test::read_file(temp / "ScribexFontLogs.txt");
    // The line break after the number matters: without it "Font 1" would also be found inside
    // "Font 10".
    EXPECT_NE(log.find(" : Font 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" : Font 10\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Font 11"), std::string::npos) << log;
    fonts->Release();
}

// With hidden slides left out, a presentation whose every slide is hidden
// has nothing to convert: message 209, and the run stops before production.
TEST_F(Workflow, EveryHiddenSlideLeftOutStopsTheRun) {
    fakes.settings->by_id(78, support_test::returns(_variant_t(false)));
    fakes.slides->method(u"Item", [](const Args&, _variant_t& out) {
        auto* slide = support_test::FakeOm<PowerPoint::_Slide>::make();
        auto* transition = support_test::FakeOm<PowerPoint::SlideShowTransition>::make();
        transition->prop(u"Hidden", _variant_t(-1L));
        slide->object(u"SlideShowTransition", transition);
        // The slide keeps its own reference to the transition, so the one from make() is given up
        // here.
        transition->Release();
        out = _variant_t(static_cast<IDispatch*>(slide), false);
        return S_OK;
    });
    // Setting 64 decides: false leaves hidden slides out, and the run ends with -1 and message
    // 209; true converts the same slides and returns 0 without it.
    for (bool convertHidden : {false, true}) {
        fakes.settings->by_id(64, support_test::returns(_variant_t(convertHidden)));
        fakes.boxes.clear();
        bool produced = false;
        CScribex s;
        const int rc = run(s, [&](CScribex& t) { return produced = true, producing(0)(t); });
        EXPECT_EQ(rc, convertHidden ? 0 : -1);
        EXPECT_EQ(produced, convertHidden);
        EXPECT_EQ(shown(fakes, u"string 209"), !convertHidden);
    }
}

}  // namespace
