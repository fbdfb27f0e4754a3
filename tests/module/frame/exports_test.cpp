/*
 * Exercises the functions the module exports to its host, together with the version and file name
 * helpers behind them. An exported request sets the busy flag, does its work and clears the flag
 * again, and one that finds it set is refused with -2. The flag is shared by all callers in the
 * process, so tests check that it is clear afterwards. Because the product's objects cannot be
 * created here, a request with a valid application ends with -10, which is enough to follow the
 * flag.
 */
#include "frame/exports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "conversion_fakes.h"
#include "frame/sharing_services.h"
#include "frame/starter.h"
#include "support/file_extension.h"
#include "support_test_support.h"

namespace {

using support_test::ConversionFakes;
using support_test::FakeOm;

struct Exports : ::testing::Test {
    static void SetUpTestSuite() { ASSERT_TRUE(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr)); }
    // The product's ProgIDs are not registered in the test registry.
    void SetUp() override { support_test::clear_product_keys(); }
    // The flag is clear when setting it finds it clear.
    static bool busy_flag_clear() {
        // SetBusy returns the value the flag had before. The probe always leaves the flag clear,
        // so a flag left set fails this check without upsetting the next test.
        bool clear = SetBusy(1) == 0;
        SetBusy(0);
        return clear;
    }
};

TEST_F(Exports, BadApplicationIsRefusedAndTheFlagStaysClear) {
    EXPECT_EQ(ScribexConvertUsingSettings(nullptr, nullptr), -15);
    EXPECT_EQ(ScribexShowConversionSettingsDialog(nullptr), -15);
    EXPECT_TRUE(busy_flag_clear());

    // A live object that is not the expected application must be refused with the same -15 as a
    // null pointer.
    auto* not_powerpoint = FakeOm<IDispatch>::make();
    EXPECT_EQ(ScribexConvertUsingSettings(not_powerpoint, nullptr), -15);
    EXPECT_EQ(ScribexShowConversionSettingsDialog(not_powerpoint), -15);
    not_powerpoint->Release();
    EXPECT_TRUE(busy_flag_clear());
}

TEST_F(Exports, MissingProductObjectsGiveMinusTenWithoutAMessage) {
    ConversionFakes fakes;
    EXPECT_EQ(ScribexConvertUsingSettings(fakes.app, nullptr), -10);
    EXPECT_EQ(ScribexShowConversionSettingsDialog(fakes.app), -10);
    EXPECT_TRUE(fakes.boxes.empty());
    EXPECT_TRUE(busy_flag_clear());
}

TEST_F(Exports, FinalMessageFollowsTheResult) {
    struct Case {
        int rc;
        bool shownBefore;
        const char16_t* box;  // null: none
    };
    // -24 has a message of its own, 3105, while -11 and -13 share the general 253. A cancel (-2),
    // missing product objects (-10) and the results 0 and 1 stay quiet, and so does a failure
    // whose message was already shown.
    for (const Case& c :
         {Case{-24, false, u"string 3105"}, Case{-11, false, u"string 253"}, Case{-13, false, u"string 253"},
          Case{-2, false, nullptr}, Case{-10, false, nullptr}, Case{0, false, nullptr}, Case{1, false, nullptr},
          Case{-24, true, nullptr}, Case{-11, true, nullptr}}) {
        ConversionFakes fakes;
        CScribex scribex;
        fakes.wire(scribex);
        scribex.errorShown = c.shownBefore ? 1 : 0;
        ShowFinalMessage(scribex, c.rc);
        if (c.box) {
            ASSERT_EQ(fakes.boxes.size(), 1u) << c.rc;
            EXPECT_EQ(fakes.boxes[0], c.box) << c.rc;
        } else {
            EXPECT_TRUE(fakes.boxes.empty()) << c.rc;
        }
    }
}

// A request that arrives while one runs is turned away; the running one
// still clears the flag when it ends, whatever its result.
TEST_F(Exports, SecondRequestWhileOneRunsIsBusy) {
    ConversionFakes fakes;
    int nested_convert = 0, nested_dialog = 0;
    // The version is read while a request is running, so this handler makes its calls with the
    // flag set. They are refused before they read the version themselves, otherwise the handler
    // would call itself without end.
    fakes.app->method(u"Version", [&](const support_test::Args&, _variant_t& out) {
        nested_convert = ScribexConvertUsingSettings(fakes.app, nullptr);
        nested_dialog = ScribexShowConversionSettingsDialog(fakes.app);
        out = _variant_t(u"16.0");
        return S_OK;
    });
    EXPECT_EQ(ScribexConvertUsingSettings(fakes.app, nullptr), -10);
    EXPECT_EQ(nested_convert, -2);
    EXPECT_EQ(nested_dialog, -2);
    EXPECT_TRUE(busy_flag_clear());
}

TEST_F(Exports, BusyFlagRefusesWhileSet) {
    ConversionFakes fakes;
    ASSERT_EQ(SetBusy(1), 0);
    EXPECT_EQ(ScribexConvertUsingSettings(fakes.app, nullptr), -2);
    EXPECT_EQ(ScribexShowConversionSettingsDialog(fakes.app), -2);
    EXPECT_EQ(SetBusy(0), 1) << "a refused request must leave the running request's flag alone";
}

TEST_F(Exports, ShutdownWithoutConversionIsHarmless) {
    // The second call finds everything already released and must cope with that.
    ScribexAppShutdown();
    ScribexAppShutdown();
    EXPECT_FALSE(ScribexIsEditImageInBriskoRunning());
}

// A share still running on the cloud library's threads ends before the
// bridge and the libraries its callbacks use are let go.
TEST_F(Exports, ShutdownWaitsForAShareInProgress) {
    auto request = std::make_shared<ShareRequest>(nullptr, nullptr, u"Powerpoint", u"deck.pdf", 7, u"", nullptr);
    void* context = BeginShare(request);
    std::atomic<bool> ended{false};
    // Plays the cloud library's thread. The delay lets shutdown begin while the share is still
    // open, and moving the request in leaves the test without a reference of its own.
    std::thread callback([held = std::move(request), context, &ended]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EndShare(context);
        ended = true;
        held.reset();
    });
    ScribexAppShutdown();
    EXPECT_TRUE(ended);
    // The thread writes to a local of this test, and destroying a thread that was not joined would
    // end the process.
    callback.join();
}

TEST_F(Exports, VersionGivesMajorTagAndName) {
    // The major number is what stands before the first dot, and the tag and name are built with a
    // leading p: 12.0.4518 gives 12, p12 and p12.0.4518.
    struct Case {
        const char16_t* version;
        int major;
        const char16_t* tag;
        const char16_t* name;
    } cases[] = {
        {u"16.0", 16, u"p16", u"p16.0"}, {u"9.0", 9, u"p9", u"p9.0"}, {u"12.0.4518", 12, u"p12", u"p12.0.4518"}};
    for (const Case& c : cases) {
        ConversionFakes fakes;
        fakes.app->prop(u"Version", _variant_t(c.version));
        CScribex s;
        fakes.wire(s);
        ASSERT_EQ(Starter::GetHwndAndVersion(s), 0);
        EXPECT_EQ(s.pptMajorVersion, c.major);
        EXPECT_EQ(std::u16string(s.versionTag), c.tag);
        EXPECT_EQ(std::u16string(s.versionName), c.name);
        EXPECT_EQ(s.hwnd, reinterpret_cast<HWND>(uintptr_t(0x1234)));
    }
    // Never wired to the fakes, so there is no application to ask for a version.
    CScribex empty;
    EXPECT_EQ(Starter::GetHwndAndVersion(empty), -1);
}

TEST_F(Exports, RemoveExtension) {
    // Only the part after the last dot goes, so deck.final.pptx keeps "deck.final". A name whose
    // only dot comes first has no extension and stays whole.
    struct Case {
        std::u16string in, out;
    } cases[] = {{u"deck.final.pptx", u"deck.final"},
                 {u".pptx", u".pptx"},
                 {u"deck", u"deck"},
                 {u"Präsentation.pptx", u"Präsentation"}};
    for (const Case& c : cases) {
        EXPECT_EQ(RemoveExtensionW(c.in), c.out);
        EXPECT_EQ(RemoveExtensionA(win::to_utf8(c.in)), win::to_utf8(c.out));
    }
}

}  // namespace
