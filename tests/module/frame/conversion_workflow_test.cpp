#include "frame/conversion_workflow.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "conversion_fakes.h"
#include "frame_test_support.h"

namespace {

using frame_test::Args;
using frame_test::ConversionFakes;

std::u16string windows_path(const std::filesystem::path& p) { return win::to_windows_path(p.string()); }
std::filesystem::path linux_path(const _bstr_t& p) {
    std::string s = win::to_utf8(static_cast<const WCHAR*>(p));
    for (char& c : s)
        if (c == '\\') c = '/';
    return s.substr(2);  // "Z:"
}

// A silent no-prompt request for the final name given, on fakes, with a
// production step of the test's own.
struct Workflow : ::testing::Test {
    std::filesystem::path dir = frame_test::scratch() / "workflow";
    ConversionFakes fakes;
    std::vector<std::string> order;  // restore and hide, as they happen

    void SetUp() override {
        frame_test::clear_product_keys();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        fakes.settings->by_id(78, frame_test::returns(_variant_t(true)));
        fakes.settings->by_id(46, frame_test::returns(_variant_t(windows_path(dir / "deck.pdf").c_str())));
        fakes.status->by_id(6, [this](const Args&, _variant_t&) {
            order.push_back("hide");
            return S_OK;
        });
    }
    void TearDown() override { SetProductionStepsForTesting({}); }

    int run(CScribex& s, std::function<int(CScribex&)> produce) {
        fakes.wire(s);
        s.silentRequest = 1;
        SetProductionStepsForTesting({std::move(produce), nullptr});
        return s.DoConversion();
    }
    // The production as the print route leaves things: the presentation
    // changed, the temporary PDF written.
    std::function<int(CScribex&)> producing(int rc) {
        return [this, rc](CScribex& s) {
            s.documentChanged = 1;
            fakes.pres->prop(u"Saved", _variant_t(0L));
            if (rc >= 0) std::ofstream(linux_path(s.options.tempPdfName)) << "new pdf";
            return rc;
        };
    }
};

TEST_F(Workflow, SuccessReplacesTheFinalPdfAndPutsTheDocumentBack) {
    std::ofstream(dir / "deck.pdf") << "old pdf";
    fakes.bars->method(u"ExecuteMso", [this](const Args&, _variant_t&) {
        fakes.pres->prop(u"Saved", _variant_t(-1L));
        return S_OK;
    });
    std::filesystem::path temp;
    {
        CScribex s;
        EXPECT_EQ(run(s, producing(0)), 0);
        temp = linux_path(s.options.tempPdfName);
        EXPECT_EQ(std::u16string(s.outputName), windows_path(dir / "deck.pdf"));
    }
    EXPECT_EQ(frame_test::read_file(dir / "deck.pdf"), "new pdf");
    EXPECT_FALSE(std::filesystem::exists(temp)) << "the temporary PDF goes with the conversion object";
    EXPECT_EQ(long(fakes.print->value(u"PrintColorType")), 2);
    EXPECT_EQ(fakes.pres->calls_of(u"Close"), 0u) << "undo was enough";
}

// A failed or cancelled production leaves the user's PDF as it was, and the
// document state is put back before the progress dialog goes.
TEST_F(Workflow, FailedProductionLeavesTheFinalPdfAlone) {
    for (int rc : {-2, -3, -11}) {
        std::ofstream(dir / "deck.pdf") << "old pdf";
        order.clear();
        fakes.print->prop(u"PrintColorType", _variant_t(2L));
        fakes.status->by_id(6, [this](const Args&, _variant_t&) {
            order.push_back(long(fakes.print->value(u"PrintColorType")) == 2 ? "hide after restore" : "hide early");
            return S_OK;
        });
        CScribex s;
        EXPECT_EQ(run(s, producing(rc)), rc);
        EXPECT_EQ(frame_test::read_file(dir / "deck.pdf"), "old pdf");
        EXPECT_EQ(order, std::vector<std::string>{"hide after restore"});
    }
}

// An exception out of the production is a failure like any other: the
// guards still put the document back.
TEST_F(Workflow, ThrowingProductionIsGeneric) {
    CScribex s;
    EXPECT_EQ(run(s, [](CScribex& t) -> int {
                  t.documentChanged = 0;
                  throw std::runtime_error("engine");
              }),
              -11);
    EXPECT_EQ(long(fakes.print->value(u"PrintColorType")), 2);
}

TEST_F(Workflow, FailedCopyIsGenericOrCopyFailed) {
    struct Case {
        int32_t shareAllowed;
        int rc;
    } cases[] = {{0, -11}, {1, -24}};
    for (const Case& c : cases) {
        fakes.settings->by_id(46, frame_test::returns(_variant_t(windows_path(dir / "missing" / "deck.pdf").c_str())));
        CScribex s;
        s.options.shareRequestAllowed = c.shareAllowed;
        EXPECT_EQ(run(s, producing(0)), c.rc);
    }
    // A copy that cannot be made (here: no temporary PDF) never costs the
    // user the PDF already there.
    fakes.settings->by_id(46, frame_test::returns(_variant_t(windows_path(dir / "deck.pdf").c_str())));
    std::ofstream(dir / "deck.pdf") << "old pdf";
    CScribex s;
    EXPECT_EQ(run(s, [](CScribex&) { return 0; }), -11);
    EXPECT_EQ(frame_test::read_file(dir / "deck.pdf"), "old pdf");
}

// The user's own unsaved changes survive a conversion whose undo does not
// bring the presentation back to saved: it is not closed.
TEST_F(Workflow, UnsavedUserChangesAreNeverClosed) {
    fakes.pres->prop(u"Saved", _variant_t(0L));
    CScribex s;
    EXPECT_EQ(run(s, producing(0)), 0);
    EXPECT_EQ(fakes.pres->calls_of(u"Close"), 0u);
    EXPECT_GE(fakes.bars->calls_of(u"ExecuteMso"), 1u);
}

TEST_F(Workflow, StepFailuresStopTheRunWithTheirCode) {
    struct Case {
        std::function<void(ConversionFakes&)> setup;
        int rc;
    } cases[] = {
        {[](ConversionFakes& f) { f.presentations->prop(u"Count", _variant_t(0L)); }, -12},
        {[](ConversionFakes& f) { f.slides->prop(u"Count", _variant_t(0L)); }, -13},
        {[](ConversionFakes& f) { f.jobOptions->by_id(18, frame_test::returns(_variant_t(false))); }, -15},
        {[](ConversionFakes& f) { f.settings->by_id(4, [](const Args&, _variant_t&) { return E_FAIL; }); }, -1},
    };
    for (const Case& c : cases) {
        ConversionFakes f;
        c.setup(f);
        CScribex s;
        f.wire(s);
        s.silentRequest = 1;
        bool produced = false;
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

}  // namespace
