/*
 * Checks that dialog entries are gathered in a string and then appended as UTF-8 to Dialogs.txt in
 * the PDF's folder, and that a PDF name without a folder writes nothing.
 */
#include "frame/dialog_log.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support_test_support.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

TEST(DialogLog, AppendsEntriesBesideThePdfInUtf8) {
    fs::path dir = support_test::scratch() / "dialogs ünï";
    fs::create_directories(dir);
    CStringW pdf(win::to_windows_path((dir / "Präsentation.pdf").string()).c_str());
    std::string log;
    AppendDialogLogEntry(log, u"Scribex", u"Tags können nicht … angewendet werden");
    WriteDialogLog(log, pdf);
    std::string second;
    AppendDialogLogEntry(second, u"Scribex", u"第二");
    WriteDialogLog(second, pdf);
    EXPECT_EQ(support_test::read_file(dir / "Dialogs.txt"),
              "Title: Scribex\nMessage: Tags können nicht … angewendet werden\n"
              "Title: Scribex\nMessage: 第二\n");
}

TEST(DialogLog, NothingWithoutAFolder) {
    fs::path cwd = fs::current_path();
    fs::path dir = support_test::scratch() / "no-folder";
    fs::create_directories(dir);
    // A log written relative to the current directory would land in this folder and be noticed.
    // The directory is shared by the whole process, so it is set back at the end.
    fs::current_path(dir);
    WriteDialogLog("Title: a\nMessage: b", CStringW(u"deck.pdf"));
    WriteDialogLog("Title: a\nMessage: b", CStringW());
    EXPECT_FALSE(fs::exists(dir / "Dialogs.txt"));
    fs::current_path(cwd);
}

}  // namespace
