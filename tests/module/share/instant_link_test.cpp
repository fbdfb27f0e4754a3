/*
 * Runs whole shares against the fake bridge and checks them from three sides: the events in the
 * share log, the calls the bridge recorded, and the mail or automation file left on disk. Each
 * test sets the bridge's answers or imports registry values, calls share(), which waits for the
 * share to end, and then looks at the results. The last two tests differ: one calls the callbacks
 * directly, and the other drops the fake to load the library itself.
 */
#include "share/instant_link.h"

#include <fstream>

#include "fake_bridge.h"
#include "share/server_bridge.h"
#include "share/share_policy.h"
#include "share_fixture.h"
#include "win/files.h"

namespace share_test {
namespace {

class InstantLink : public ShareTest {
protected:
    void SetUp() override {
        // Must come first: it sets folder_ and resets the bridge, which would undo an earlier
        // SetServerBridgeForTesting.
        ShareTest::SetUp();
        bridge_ = new FakeBridge;
        SetServerBridgeForTesting(bridge_);
        std::ofstream(folder_ / "deck.pdf") << "%PDF-1.7\n";
    }

    // A share as the hand-off starts it, with the conversion's log taken
    // over; true when the link was asked for. Waits for the share's end.
    bool share(int synchronous) {
        CreateShareLog(u"Share_Home_Tab_Click", u"Powerpoint");
        bool started = false;
        {
            // The braces drop this function's own reference to the request before the wait below.
            auto request = std::make_shared<ShareRequest>(nullptr, nullptr, u"Powerpoint", u"deck.pdf", 7, u"",
                                                          nullptr);
            // synchronous runs opposite to the bridge's flag: with 0 the link comes by callback
            // (flag 1), with 1 the bridge is asked with flag 0 and answers within the call.
            started = StartInstantLinkIfAllowed(request, _bstr_t(windows(folder_ / "deck.pdf").c_str()), synchronous);
        }
        EXPECT_TRUE(WaitForSharesToEnd(std::chrono::seconds(30)));
        return started;
    }

    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        // Drops the marker, so "Home_Lumora:Start" becomes "Start". An event without a colon stays
        // whole, because npos + 1 wraps to 0.
        for (const std::string& e : events()) out.push_back(e.substr(e.find(':') + 1));
        return out;
    }

    FakeBridge* bridge_ = nullptr;
};

TEST_F(InstantLink, ASuccessfulShareLinksUploadsParcelsAndMails) {
    ASSERT_TRUE(share(0));
    std::vector<std::string> got = steps();
    // The library may answer a call on its own thread before the call has
    // returned: a call's event is then written after its callback's events.
    for (auto [call, callback] :
         {std::pair{"INSTANT_LINK_0", "INSTANT_LINK_CB_0"}, std::pair{"UPLOAD_STARTS_0", "UPLOAD_CALL_CB_0"},
          std::pair{"PARCEL_CALL_0", "PARCEL_CALL_CB_0"}}) {
        auto c = std::find(got.begin(), got.end(), call);
        auto cb = std::find(got.begin(), got.end(), callback);
        ASSERT_TRUE(c != got.end() && cb != got.end()) << call;
        // Moves a late call event to just before its callback, so one fixed list fits both
        // timings. For example, INSTANT_LINK_CB_0, InstantLink_generated, INSTANT_LINK_0 becomes
        // INSTANT_LINK_0, INSTANT_LINK_CB_0, InstantLink_generated. The callback is searched for
        // again after the erase rather than reusing an iterator.
        if (c > cb) {
            got.erase(c);
            got.insert(std::find(got.begin(), got.end(), callback), call);
        }
    }
    EXPECT_EQ(got,
              (std::vector<std::string>{"Start", "WF_started1", "WF_started2", "INSTANT_LINK_0", "INSTANT_LINK_CB_0",
                                        "InstantLink_generated", "UPLOAD_STARTS_0", "UPLOAD_CALL_CB_0", "PARCEL_CALL_0",
                                        "PARCEL_CALL_CB_0", "ShareSuccessful", "End"}));
    EXPECT_EQ(bridge_->reviewBytes, (std::vector<int>{1, 1}));
    ASSERT_EQ(bridge_->uploaded.files.size(), 1u);
    // Follows the values through the chain: linkFirst becomes the link stored under the uploaded
    // file, the 7 given to ShareRequest in share() becomes the upload's number, and linkThird
    // reaches Parcel as its last string.
    EXPECT_EQ(bridge_->uploaded.links.at(bridge_->uploaded.files[0]), u"share-1");
    EXPECT_EQ(bridge_->uploaded.number, 7u);
    EXPECT_EQ(bridge_->parcelThird, u"view");
    ASSERT_EQ(mails().size(), 1u);
    std::string eml = read_file(mails()[0]);
    EXPECT_NE(eml.find("Subject: deck.pdf shared with you"), std::string::npos);
    EXPECT_NE(eml.find("file:///share/deck.pdf"), std::string::npos);
}

TEST_F(InstantLink, UploadAnswersDecideWhetherTheShareIsParcelled) {
    struct Case {
        int32_t code;
        // Codes 12 and 14 let the share go on just as 0 does, while their neighbours 13 and 15
        // stop it.
        bool parcelled;
    } cases[] = {{0, true}, {12, true}, {14, true}, {13, false}, {15, false}, {18, false}, {5, false}};
    for (const Case& c : cases) {
        // One fixture serves all the cases, so the log and the recorded calls of the previous case
        // must go, or its "ShareSuccessful" and "Parcel" would be counted again.
        std::filesystem::remove_all(folder_ / "state");
        bridge_->calls.clear();
        bridge_->uploadCode = c.code;
        // True even for the refused codes, since the link was asked for before the upload's answer
        // came.
        ASSERT_TRUE(share(0));
        std::vector<std::string> got = steps();
        bool parcelled = std::find(got.begin(), got.end(), "ShareSuccessful") != got.end();
        EXPECT_EQ(parcelled, c.parcelled) << c.code;
        EXPECT_EQ(std::count(bridge_->calls.begin(), bridge_->calls.end(), "Parcel"), c.parcelled ? 1 : 0) << c.code;
        EXPECT_EQ(got.back(), "End") << c.code;
    }
}

TEST_F(InstantLink, ALinkWithoutItsStringStopsBeforeUploadAndMail) {
    // linkCode stays 0, so this checks that a success code without a link string is not enough to
    // go on.
    bridge_->linkSecond = u"";
    ASSERT_TRUE(share(0));
    std::vector<std::string> got = steps();
    EXPECT_EQ(std::count(bridge_->calls.begin(), bridge_->calls.end(), "Upload"), 0);
    EXPECT_TRUE(std::find(got.begin(), got.end(), "InstantLink_generated") == got.end());
    EXPECT_TRUE(mails().empty());
    EXPECT_EQ(got.back(), "End");
}

TEST_F(InstantLink, SynchronousLinkGoesOnlyToTheTestAutomationFile) {
    std::filesystem::path automation = folder_ / "automation";
    std::filesystem::create_directories(automation);
    const std::string key =
        "[HKEY_CURRENT_USER\\Software\\Torvane\\Torvane Lumora\\KX\\VevovOduzudi\\TestAutomation]\n";

    // Switched off: nothing is written anywhere, the current folder included.
    import_reg(key + "\"TestAutomationOn\"=\"0\"\n\"TestAutomationPath\"=\"" + reg_escaped(windows(automation)) +
               "\"\n");
    // With folder_ as the current folder, a file written to a relative path would show up as
    // folder_/Test.txt, which is checked below.
    std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    ASSERT_TRUE(share(1));
    std::filesystem::current_path(cwd);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Test.txt"));
    EXPECT_FALSE(std::filesystem::exists(automation / "Test.txt"));

    // Leaves just the second share's events for steps().
    std::filesystem::remove_all(folder_ / "state");
    // The import adds to the registry, so the TestAutomationPath set above still applies.
    import_reg(key + "\"TestAutomationOn\"=\"1\"\n");
    ASSERT_TRUE(share(1));
    EXPECT_EQ(steps(), (std::vector<std::string>{"Start", "WF_started1", "WF_started2", "End"}));
    EXPECT_EQ(read_file(automation / "Test.txt"), "file:///share/deck.pdf\n");
    // One entry for each share: the switched-off one asked for its link too, but wrote it nowhere.
    EXPECT_EQ(bridge_->linkFlags, (std::vector<int16_t>{0, 0}));
    EXPECT_TRUE(mails().empty());
}

TEST_F(InstantLink, PoliciesRefuseTheLinkOrTheReview) {
    // Left without its closing bracket so that a subkey such as \cServices can be appended.
    const std::string lockDown =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown";
    import_reg(lockDown + "]\n\"bVevovOduzudiInstantLink\"=dword:00000000\n");
    EXPECT_FALSE(share(0));
    EXPECT_EQ(steps(), (std::vector<std::string>{"Start", "End"}));
    EXPECT_TRUE(bridge_->calls.empty());

    // There is no reset between the imports, so the new values must take effect on the next share.
    // The review policy does not stop the share; it turns the review byte from 1 to 0 in both
    // RequestLink and Parcel.
    import_reg(lockDown + "]\n\"bVevovOduzudiInstantLink\"=dword:00000001\n" + lockDown +
               "\\cServices]\n\"bToggleTorvaneReview\"=dword:00000001\n");
    EXPECT_TRUE(share(0));
    EXPECT_EQ(bridge_->reviewBytes, (std::vector<int>{0, 0}));

    // The policy still permits the link here, so the refusal comes from the bridge's link mode.
    // QueryLinkMode is not recorded, which lets calls stay empty.
    bridge_->linkMode = 1;
    bridge_->calls.clear();
    EXPECT_FALSE(share(0));
    EXPECT_TRUE(bridge_->calls.empty());
}

// A callback for a share that has ended, or with a context that names no
// share, is ignored.
TEST_F(InstantLink, CallbacksOfNoShareInProgressAreIgnored) {
    int unknown = 0;
    OnInstantLinkCreated(0, u"share-9", u"file:///x.pdf", u"view", &unknown);
    OnUploadDone(0, u"a", u"b", &unknown, u"c");
    OnParcelDone(0, u"", u"file:///x.pdf", u"", nullptr);
    EXPECT_TRUE(bridge_->calls.empty());
    EXPECT_TRUE(events().empty());
}

// The library's folder comes from the registry; an empty or missing one
// sets no DLL directory and loads nothing.
TEST_F(InstantLink, TheLibraryIsLoadedFromItsRegisteredFolderOnly) {
    // Removes the fake installed by SetUp, so that GetServerBridge has to look for the library.
    ResetServerBridgeForTesting();
    // The DLL directory belongs to the whole process, so it is cleared before the checks and again
    // at the end.
    SetDllDirectoryW(nullptr);
    const std::string smelter = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Torvane\\Lumora Smelter\\KX";
    const std::string appPaths =
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Lumora.exe";
    const std::string installer = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Torvane\\Torvane Lumora\\KX\\Installer";
    auto dll_directory = [] {
        WCHAR buffer[MAX_PATH] = {};
        GetDllDirectoryW(MAX_PATH, buffer);
        return std::u16string(buffer);
    };

    // "[-key]" deletes a key in .reg text, so neither place names a folder. The second
    // GetServerBridge call checks that a failed lookup gives null again.
    import_reg("[-" + smelter + "]\n[-" + appPaths + "]\n");
    EXPECT_EQ(GetServerBridge(), nullptr);
    EXPECT_EQ(GetServerBridge(), nullptr);
    EXPECT_EQ(dll_directory(), u"");

    ResetServerBridgeForTesting();
    import_reg("[" + smelter + "]\n\"InstallPath\"=\"\"\n");
    EXPECT_EQ(GetServerBridge(), nullptr);
    EXPECT_EQ(dll_directory(), u"");

    // A 32-bit product keeps its 64-bit library in an x64 folder.
    ResetServerBridgeForTesting();
    import_reg("[" + smelter + "]\n\"InstallPath\"=\"Z:\\\\nowhere\\\\\"\n[" + installer +
               "]\n\"Is64BitProduct\"=dword:00000000\n");
    EXPECT_THROW(GetServerBridge(), DelayLoadError);
    EXPECT_EQ(dll_directory(), u"Z:\\nowhere\\x64\\");

    // The install tree's own library, found through App Paths.
    ResetServerBridgeForTesting();
    std::u16string product = windows(build_dir() / "root/Program Files/Torvane/Torvane Lumora/Smelter");
    // With the smelter key gone, App Paths decides. The 64-bit product gets no x64 folder, and the
    // path, written without a final backslash, gains one.
    import_reg("[-" + smelter + "]\n[" + appPaths + "]\n\"Path\"=\"" + reg_escaped(product) + "\"\n[" + installer +
               "]\n\"Is64BitProduct\"=dword:00000001\n");
    IServerBridge* bridge = GetServerBridge();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(GetServerBridge(), bridge);
    EXPECT_EQ(dll_directory(), product + u"\\");
    std::u16string id, link;
    std::string narrow;
    // Flag 0 needs no callback, so null is passed and the link comes back in the out parameter.
    EXPECT_EQ(bridge->RequestLink(id, windows(folder_ / "deck.pdf"), link, 0, nullptr, nullptr, 0, 1, narrow), 0);
    EXPECT_TRUE(link.starts_with(u"file://"));
    SetDllDirectoryW(nullptr);
}

}  // namespace
}  // namespace share_test
