/*
 * Checks the share log by what reaches the analytics file: a "Start" when a log is created, the
 * events written through it, and an "End" once its last reference goes. CreateShareLog also makes
 * the log the process-wide one, so ResetShareLog alone does not end it while a test holds a
 * pointer. For that reason the tests drop both references before they expect "End".
 */
#include "share/share_log.h"

#include <thread>

#include "share_fixture.h"

namespace share_test {
namespace {

using ShareLog = ShareTest;

TEST_F(ShareLog, EventsCarryTheMarkerAndFrameTheShare) {
    {
        std::shared_ptr<ScribexShareLog> log = CreateShareLog(u"Share_Home_Tab_Click", u"Powerpoint");
        log->Write(u"WF_started1");
        log->WriteWithCode(u"UPLOAD_STARTS_", -1);
        // E_ABORT is written as the word "Abort", while another failure appears as its signed
        // decimal value: E_FAIL, 0x80004005, gives -2147467259.
        LogShareResult(u"SAVE_", E_ABORT);
        LogShareResult(u"SAVE_", E_FAIL);
        // An empty name leaves no event in the expected list.
        LogShareResult(u"", E_FAIL);
        // The text passed to LogShareStart does not show in the event: this call and the later one
        // both give LUMOSHARESTART.
        LogShareStart(u"");
        ResetShareLog();
        // No longer the process-wide log, but alive while held: no "End" yet.
        LogShareStart(u"SEND_TO_LUMORA");
        log->Write(u"still_held");
    }
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "Home_Lumora:Start", "Home_Lumora:WF_started1", "Home_Lumora:UPLOAD_STARTS_-1",
                            "Home_Lumora:SAVE_Abort", "Home_Lumora:SAVE_-2147467259", "Home_Lumora:LUMOSHARESTART",
                            "Home_Lumora:LUMOSHARESTART", "Home_Lumora:still_held", "Home_Lumora:End"}));
    std::string line = read_file(folder_ / "state/scribex/analytics.jsonl");
    EXPECT_NE(line.find("\"entry\":\"Powerpoint\""), std::string::npos);
}

TEST_F(ShareLog, EachRibbonControlHasItsMarkerAndOthersAreSilent) {
    struct Case {
        const char16_t* control;
        const char* marker;  // null: nothing is ever sent
    } cases[] = {
        {u"Share_Via_Outlook_Home_Tab_Click", "Home_Outlook:"},
        {u"Share_Home_Tab_Click", "Home_Lumora:"},
        {u"Share_Via_Outlook_Lumora_Tab_Click", "Lumo_Outlook:"},
        {u"Share_Lumora_Tab_Click", "Lumo_Lumora:"},
        {u"Share_Fast_File_Tab_Click", "File_Lumora:"},
        {u"Share_Via_Outlook_File_Tab_Click", "FileShare_Outlook:"},
        {u"Share_File_Tab_Click", "FileShare_Lumora:"},
        {u"share_home_tab_click", nullptr},
        {u"Share_Home_Tab_Click ", nullptr},
        {u"", nullptr},
        {u"Scribex_CommandLine", nullptr},
    };
    // Names must match exactly: a lower-case spelling or a trailing space makes the log silent,
    // without even "Start" or "End".
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder_ / "state");
        // The returned pointer is gone at the end of this statement, so the reset below drops the
        // last reference and brings the "End".
        CreateShareLog(c.control, u"Powerpoint")->Write(u"x");
        ResetShareLog();
        std::vector<std::string> expected;
        if (c.marker)
            expected = {std::string(c.marker) + "Start", std::string(c.marker) + "x", std::string(c.marker) + "End"};
        EXPECT_EQ(events(), expected) << (c.marker ? c.marker : "silent");
    }
}

// Events written on other threads go through objects of those threads; the
// "End" comes from whichever thread lets the log go last.
TEST_F(ShareLog, OtherThreadsWriteThroughTheirOwnObjects) {
    std::shared_ptr<ScribexShareLog> log = CreateShareLog(u"Share_File_Tab_Click", u"Powerpoint");
    ResetShareLog();
    // The owner thread can still write after this, as the "owner" event shows.
    log->ReleaseOwnerObjects();
    log->Write(u"owner");
    // Moving the pointer leaves this thread without a reference, so held.reset() is the last
    // release and "End" is written on the worker. The join makes sure it is in the file before
    // events() reads it.
    std::thread([held = std::move(log)]() mutable {
        held->Write(u"worker");
        held.reset();
    }).join();
    EXPECT_EQ(events(), (std::vector<std::string>{"FileShare_Lumora:Start", "FileShare_Lumora:owner",
                                                  "FileShare_Lumora:worker", "FileShare_Lumora:End"}));
}

}  // namespace
}  // namespace share_test
