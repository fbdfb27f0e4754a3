/*
 * Checks CProgressDialog against a fake status dialog that records what reaches it. Showing,
 * hiding and visible status texts go straight to the dialog, while progress and other texts go
 * through a host module, which hands them on as reports. That module is found from the install
 * folder in the registry, so the fixture clears the product keys and the remembered host before
 * each test.
 */
#include "support/progress_dialog.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support_test_support.h"
#include "win/dispatch_table.h"
#include "win/files.h"

namespace {

// The status dialog's members the progress dialog calls, and the report the
// host module's UpdateProgress hands to the product's dialog.
class FakeStatusDialog : public win::DispatchObject<FakeStatusDialog> {
public:
    static const win::DispatchTable<FakeStatusDialog>& dispatch_table() {
        static const win::DispatchTable<FakeStatusDialog> table{
            {u"Cancelled", 1, win::getter([](FakeStatusDialog& d) { return d.cancelled; })},
            {u"SetStatusText", 4, win::method([](FakeStatusDialog& d, std::u16string t) { d.texts.push_back(t); })},
            {u"Hide", 6, win::method([](FakeStatusDialog& d) { ++d.hides; })},
            {u"Show", 16,
             win::method([](FakeStatusDialog& d, std::u16string, long, long flags) { d.show_flags.push_back(flags); })},
            {u"ReportProgress", 200,
             win::method([](FakeStatusDialog& d, long, float percent, std::u16string text, bool hidden) {
                 d.reports.push_back({percent, text, hidden});
                 return false;
             })},
        };
        return table;
    }
    struct Report {
        float percent;
        std::u16string text;
        bool hidden;
    };
    bool cancelled = false;
    int hides = 0;
    std::vector<std::u16string> texts;
    std::vector<long> show_flags;
    std::vector<Report> reports;
};

struct Progress : ::testing::Test {
    FakeStatusDialog* dialog = new FakeStatusDialog();
    CProgressDialog progress{nullptr};
    void SetUp() override {
        support_test::clear_product_keys();
        ResetProgressHostForTesting();
        progress.SetDialogForTesting(dialog);
    }
    void TearDown() override {
        dialog->Release();
        // The host test registers an install folder; clearing it again keeps later tests from
        // finding a host module.
        support_test::clear_product_keys();
    }
};

TEST_F(Progress, ShowHideAndVisibility) {
    // Show(0) opens the dialog without making it visible. It counts as shown all the same, so the
    // next Show fails without reaching the dialog, and the flag 64 is recorded once.
    EXPECT_EQ(progress.Show(0), S_OK);
    EXPECT_EQ(progress.Show(1), E_FAIL);
    EXPECT_EQ(dialog->show_flags, std::vector<long>{64});
    EXPECT_EQ(progress.SetStatusText(u"Converting", true), S_OK);
    EXPECT_TRUE(dialog->texts.empty());  // not visible: the dialog sees no text
    // A text that was not forwarded is not remembered either, although SetStatusText returned
    // S_OK.
    EXPECT_EQ(progress.GetLastStatusText().length(), 0u);
    EXPECT_EQ(progress.Hide(), S_OK);
    // A second Hide succeeds but does nothing, so the dialog is hidden once. After that Show works
    // again, this time visibly, and texts get through.
    EXPECT_EQ(progress.Hide(), S_OK);
    EXPECT_EQ(dialog->hides, 1);
    EXPECT_EQ(progress.Show(1), S_OK);
    EXPECT_EQ(progress.SetStatusText(u"Slide 1", true), S_OK);
    EXPECT_EQ(dialog->texts, std::vector<std::u16string>{u"Slide 1"});
    EXPECT_EQ(std::u16string(progress.GetLastStatusText()), u"Slide 1");
}

TEST_F(Progress, DialogCancelIsAnAbort) {
    // The dialog's cancel flag is read before anything is sent: both calls return E_ABORT and no
    // report is made.
    dialog->cancelled = true;
    EXPECT_EQ(progress.Advance(-1.0f), E_ABORT);
    EXPECT_EQ(progress.SetStatusText(u"t", false), E_ABORT);
    EXPECT_TRUE(dialog->reports.empty());
}

// Without the host module progress goes nowhere and cancels nothing; once
// the install folder is known, the host module found there gets each report.
TEST_F(Progress, HostModuleOrNone) {
    // A negative Advance stands for the step set here. The first report below carries 2.5, even
    // though the same call was already made once without a host; Advance(100) sends its own value.
    progress.SetStep(2.5f);
    EXPECT_EQ(progress.Advance(-1.0f), S_OK);
    EXPECT_EQ(progress.SetStatusText(u"no host", false), S_OK);
    EXPECT_TRUE(dialog->reports.empty());

    const char* build = std::getenv("SCRIBEX_BUILD_DIR");
    if (!build) GTEST_SKIP() << "no build tree";
    std::filesystem::path smelter = std::filesystem::path(build) / "root/Program Files/Torvane/Torvane Lumora/Smelter";
    // The registry names the Smelter folder, but the host module lies in the Scribex folder beside
    // it, so the path starts from the parent.
    if (!std::filesystem::exists(smelter.parent_path() / "Scribex/Office/x64/libScbxOfficeAddin.so"))
        GTEST_SKIP() << "host module not built";
    std::string windows = win::to_utf8(win::to_windows_path(smelter.string()));
    std::string escaped;
    for (char c : windows) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    // The entry is made only now, after the calls above: the earlier lack of a host must not be
    // remembered as final. The value ends in a backslash, which the lookup has to cope with.
    support_test::import_reg(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe]\n"
        "\"Path\"=\"" +
        escaped + "\\\\\"\n");
    EXPECT_EQ(progress.Advance(-1.0f), S_OK);
    EXPECT_EQ(progress.Advance(100.0f), S_OK);
    EXPECT_EQ(progress.SetStatusText(u"Slide 2", false), S_OK);
    ASSERT_EQ(dialog->reports.size(), 3u);
    EXPECT_FLOAT_EQ(dialog->reports[0].percent, 2.5f);
    EXPECT_FLOAT_EQ(dialog->reports[1].percent, 100.0f);
    EXPECT_EQ(dialog->reports[2].text, u"Slide 2");
    EXPECT_TRUE(dialog->reports[2].hidden);  // never shown, so not visible
    // With false as its second argument SetStatusText reports through the host and leaves the
    // dialog's own SetStatusText alone.
    EXPECT_EQ(dialog->texts.size(), 0u);
}

TEST_F(Progress, MissingObjectsRaise) {
    // With neither a dialog nor an application object, both calls raise an error instead of
    // returning a failure code.
    CProgressDialog none{nullptr};
    none.SetDialogForTesting(nullptr);
    EXPECT_THROW(none.Show(1), _com_error);
    EXPECT_THROW(none.SetStatusTextById(5, false), _com_error);
}

}  // namespace
