/*
 * Follows the making of a PDF from the choice of route to what happens with the finished file. The
 * first tests cover the decisions and the engine: which route is taken, when transparency is
 * flattened, where the engine is found and how its answers become result codes. Two more let a
 * real production or the PDF processing fail and check that no file is left. The HandOff tests
 * then call HandOffResult on a finished PDF and read the product fake's log of called ids to see
 * whether it was opened, reviewed, signed or shared. Engine handle, registry and sharing policy
 * outlast a test, so tests reset them.
 */
#include "frame/pdf_production.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "conversion_fakes.h"
#include "frame/conversion_workflow.h"
#include "frame/hand_off.h"
#include "frame/sharing_services.h"
#include "frame/starter.h"
#include "pdf/folio_loader.h"
#include "pdf/folio_tables.h"
#include "support/scribex.h"
#include "support_test_support.h"
#include "win/files.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace {

using support_test::Args;
using support_test::ConversionFakes;

bool called(const std::vector<DISPID>& ids, DISPID id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

TEST(PdfProduction, RouteIsEmfOnlyWhenAskedAndPowerPointIsTwelveOrLater) {
    // Route 1 alone is not enough: with version 11 it falls back, with 12 it holds. Routes 0 and 2
    // are never the EMF route, even with version 16.
    struct Case {
        int route, version;
        bool emf;
    } cases[] = {{1, 16, true}, {1, 12, true}, {1, 11, false}, {1, 9, false}, {0, 16, false}, {2, 16, false}};
    for (const Case& c : cases) {
        CScribex s;
        s.options.conversionRoute = c.route;
        s.pptMajorVersion = c.version;
        EXPECT_EQ(TakesEmfRoute(s), c.emf) << c.route << "/" << c.version;
    }
}

TEST(PdfProduction, FlatteningFollowsStandardStructureAndCompatibility) {
    // Standards 1 and 2 flatten with strict structure, while 3 does not even then. 7 and 8 flatten
    // without it. With standard 0 the compatibility level decides: 4 flattens, 5 does not.
    struct Case {
        int standard, strict, compatibility;
        bool flatten;
    } cases[] = {
        {2, 0, 5, false},                                                      // PDF/A-1b without strict structure
        {2, 1, 5, true},  {1, 1, 5, true}, {3, 1, 5, false}, {7, 0, 5, true},  // PDF/X-1
        {8, 0, 5, true},  {0, 0, 4, true}, {0, 0, 5, false},
    };
    for (const Case& c : cases) {
        ConversionOptions o;
        o.pdfStandard = c.standard;
        o.strictStructure = c.strict;
        o.compatibilityLevel = c.compatibility;
        EXPECT_EQ(NeedsTransparencyFlattening(o), c.flatten) << c.standard << "/" << c.strict << "/" << c.compatibility;
    }
}

TEST(PdfProduction, NoEngineIsLoadedWithoutAnInstallFolder) {
    support_test::clear_product_keys();
    // Forgets an engine found by an earlier test, so that the lookup really runs against the
    // cleared keys.
    ResetScbxEngineForTesting();
    CScribex s;
    EXPECT_EQ(ScbxEnginePath().length(), 0u);
    EXPECT_FALSE(LoadScbxEngine(s));
    EXPECT_EQ(gEngineModule, nullptr);
}

TEST(PdfProduction, EnginePathIsBesideTheHostModule) {
    support_test::import_reg(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe]\n"
        "\"Path\"=\"Z:\\\\opt\\\\Lumora\\\\Smelter\\\\\"\n");
    // The relative step is kept in the path as it is: the folder from the registry, then "..",
    // then the engine's own folders.
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(ScbxEnginePath())),
              u"Z:\\opt\\Lumora\\Smelter\\..\\Scribex\\Office\\x64\\ScbxEngine.dll");
    support_test::clear_product_keys();
}

TEST(PdfProduction, ListenerContextAndSlots) {
    CScribex s;
    s.hwnd = reinterpret_cast<HWND>(uintptr_t(0x77));
    s.silentRequest = 1;
    s.noPromptCopy = 1;
    s.options.finalPdfName = u"Z:\\tmp\\out.pdf";
    // The listener fills its context from the conversion and its options when it is built, so the
    // fields above have to be set before this line.
    CScbxEngineListener listener(&s, &s.options);
    EngineListenerContext* c = listener.Context();
    EXPECT_EQ(c->hwnd, s.hwnd);
    // Both switches on give 3; the listener built further down with both off gives 0.
    EXPECT_EQ(c->flags, 3u);
    EXPECT_EQ(c->silent, 1);
    EXPECT_EQ(std::u16string(c->finalPdfName), u"Z:\\tmp\\out.pdf");
    EXPECT_EQ(c->keepGoing(), 1);
    EXPECT_EQ(c->listener, &listener);

    int value = 5;
    void* out = nullptr;
    IScbxEngineListener& base = listener;
    EXPECT_EQ(base.GetValue(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &value, &out), S_OK);
    // The pointer handed in comes back unchanged, so the engine gets the caller's own variable and
    // not a copy of its value.
    EXPECT_EQ(out, &value);
    EXPECT_EQ(base.NotImplemented1(), E_NOTIMPL);
    EXPECT_EQ(base.NotImplemented4(), E_NOTIMPL);

    // Pages are not tagged without slide output, and the counter stays.
    s.options.slidesOutput = 0;
    // The counter belongs to the module and may have moved before this test, so it is compared
    // with its earlier value and not with zero.
    int32_t before = EnginePageCounter();
    EXPECT_EQ(base.OnPage(nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(EnginePageCounter(), before);

    s.silentRequest = 0;
    s.noPromptCopy = 0;
    s.options.finalPdfName = _bstr_t();
    // A second listener is needed because the first keeps the context it was built with. An empty
    // name must arrive as a null pointer, not as an empty string.
    CScbxEngineListener plain(&s, &s.options);
    EXPECT_EQ(plain.Context()->flags, 0u);
    EXPECT_EQ(plain.Context()->finalPdfName, nullptr);
}

// A silent request on fakes whose PDF library cannot be found.
// The engine's answers as the conversion reads them: done without a
// document, failed or refused are failures, a cancel is a cancel.
TEST(PdfProduction, EngineAnswersBecomeResults) {
    gEngineModule = LoadLibraryW(win::to_windows_path(FAKE_ENGINE_PATH).c_str());
    ASSERT_TRUE(gEngineModule);
    // Two extra functions of the fake engine: one chooses its next answer, the other tells how
    // often it was called.
    auto answer = reinterpret_cast<void (*)(int)>(GetProcAddress(gEngineModule, "FakeEngineAnswer"));
    auto calls = reinterpret_cast<int (*)()>(GetProcAddress(gEngineModule, "FakeEngineCalls"));
    ASSERT_TRUE(answer && calls);
    struct Case {
        int engine, rc;
    };
    // Even kEngineDone ends in -11 here, because the fake delivers no document. Only
    // kEngineCancelled keeps a meaning of its own and becomes -2.
    for (const Case& c : {Case{kEngineDone, -11}, Case{kEngineFailed, -11}, Case{kEngineBadRequest, -11},
                          Case{kEngineNotInitialised, -11}, Case{kEngineCancelled, -2}}) {
        answer(c.engine);
        CScribex s;
        EXPECT_EQ(s.CreatePDFByEMF(), c.rc) << c.engine;
        EXPECT_EQ(calls(), 1) << c.engine;
        EXPECT_EQ(s.pdDoc, nullptr) << c.engine;
    }
    // The handle is cleared along with the library, since other tests take a non-null
    // gEngineModule for a loaded engine.
    FreeLibrary(gEngineModule);
    gEngineModule = nullptr;
}

TEST(PdfProduction, MissingPdfLibraryIsAnInitialisationFailure) {
    support_test::clear_product_keys();
    std::filesystem::path dir = support_test::scratch() / "production";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ConversionFakes fakes;
    fakes.settings->by_id(78, support_test::returns(_variant_t(true)));
    fakes.settings->by_id(46,
                          support_test::returns(_variant_t(win::to_windows_path((dir / "deck.pdf").string()).c_str())));
    CScribex s;
    fakes.wire(s);
    s.silentRequest = 1;
    // Empty steps mean that the module's own production runs. It fails at the PDF library, which
    // cannot be found with the product keys cleared.
    SetProductionStepsForTesting({});
    EXPECT_EQ(s.DoConversion(), -16);
    EXPECT_EQ(s.errorShown, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "deck.pdf"));
}

// A flattening that fails leaves transparency in a PDF that claims PDF/X:
// the conversion fails (-11, shown as the general failure message by the
// export) and nothing is saved. The page's indirect transparency group
// without a colour space is a group the pass cannot blend in.
TEST(PdfProduction, AFailedFlatteningFailsTheConversionAndSavesNothing) {
    // The folder comes from the environment, so the test can only run where SCRIBEX_BUILD_DIR is
    // set.
    const char* build = std::getenv("SCRIBEX_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::string error;
    // The registry file of the build has to be imported before LoadFolioLibrary is called, as it
    // supplies the installation settings.
    ASSERT_TRUE(win::registry::import_text(support_test::read_file(std::string(build) + "/bin/default.reg"), &error))
        << error;
    ASSERT_TRUE(LoadFolioLibrary());
    std::filesystem::path dir = support_test::scratch() / "flatten";
    std::filesystem::create_directories(dir);
    for (bool group : {true, false}) {
        CScribex s;
        s.options.conversionRoute = 1;
        // Standard 7 calls for flattening whatever the other options say, so both rounds go
        // through the pass.
        s.options.pdfStandard = 7;
        s.pptMajorVersion = 16;
        s.engineSaveFlags = PDSaveFull;
        s.pdfVersionMajor = 1;
        s.pdfVersionMinor = 3;
        s.outputName = win::to_windows_path((dir / (group ? "failed.pdf" : "flat.pdf")).string()).c_str();
        // The document is built inside an error frame because the PDF library raises its errors
        // past normal returns. 0 means that every step went through.
        ASSERT_EQ(FolioErrorFrame([&] {
                      s.pdDoc = PDDocCreate();
                      // Coordinates are 16.16 fixed point in the order left, top, right, bottom,
                      // so this is a page 612 points wide and 792 high.
                      FixedRect box{0, 792 << 16, 612 << 16, 0};
                      PDPage page = PDDocCreatePage(s.pdDoc, -1, &box);
                      CosDoc cos = PDDocGetCosDoc(s.pdDoc);
                      CosObj g = CosNewDict(cos, true, 2);
                      CosDictPut(g, AtomFromString("S"), CosNewName(cos, false, AtomFromString("Transparency")));
                      // The only difference between the rounds. Without this entry the dictionary
                      // is not tied to the page, the pass has nothing to stumble over and the file
                      // is saved.
                      if (group) CosDictPut(PDPageGetCosObj(page), AtomFromString("Group"), g);
                      PDPageRelease(page);
                  }),
                  0);
        const int rc = s.ProcessPDFFile();
        // ProcessPDFFile closes the document whether it succeeds or fails, so the test must not
        // close it again.
        EXPECT_EQ(s.pdDoc, nullptr);
        if (group) {
            EXPECT_EQ(rc, -11);
            EXPECT_FALSE(std::filesystem::exists(dir / "failed.pdf"));
        } else {
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(std::filesystem::exists(dir / "flat.pdf"));
        }
    }
    // Comes after the loop, when both conversion objects and their documents are gone.
    UnloadFolioLibrary();
    support_test::clear_product_keys();
}

// ---- The hand-off ----

struct HandOff : ::testing::Test {
    ConversionFakes fakes;
    CScribex s;
    std::filesystem::path dir = support_test::scratch() / "handoff";
    std::vector<std::u16string> statusTexts;

    void SetUp() override {
        support_test::clear_product_keys();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        fakes.wire(s);
        // A hand-off normally begins with the progress dialog still open, and the status texts
        // collected below go through it.
        s.progressDialog->Show(1);
        fakes.status->by_id(4, [this](const Args& a, _variant_t&) {
            statusTexts.push_back(a.at(0).bstrVal);
            return S_OK;
        });
    }
    // The policy is remembered once read, so a ban set by one test would otherwise carry over to
    // the next.
    void TearDown() override { ResetSharePolicyForTesting(); }
    void forbid_sharing() {
        support_test::import_reg(
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Torvane\\Torvane Lumora\\KX\\FeatureLockDown]\n"
            "\"bScribexShareLink\"=dword:00000000\n");
        // Importing the value is not enough: an answer remembered from before would still count.
        ResetSharePolicyForTesting();
    }
    // With create false the name is valid but no file stands behind it, which is how a vanished
    // PDF is played.
    _bstr_t file(const char* name, bool create) {
        if (create) std::ofstream(dir / name) << "%PDF";
        return _bstr_t(win::to_windows_path((dir / name).string()).c_str());
    }
};

TEST_F(HandOff, PlainConversionOpensThePdfOrNothing) {
    s.outputName = file("a.pdf", true);
    s.options.viewResult = 0;
    // With viewResult 0 the hand-off still succeeds, but it shows no status text and makes no open
    // call.
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_FALSE(called(fakes.product->id_calls, 18));

    s.options.viewResult = 1;
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_TRUE(called(fakes.product->id_calls, 18));
    EXPECT_FALSE(called(fakes.product->id_calls, 45));
    ASSERT_FALSE(statusTexts.empty());

    // A target adds call 45 to the opening. The log is not cleared between the steps, so the check
    // above had to show that 45 was absent.
    s.actionTarget = u"fill-sign";
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_TRUE(called(fakes.product->id_calls, 45));
}

TEST_F(HandOff, ReviewOfAVanishedFileSendsNothingAndDetachesTheDialog) {
    forbid_sharing();
    s.outputName = file("gone.pdf", false);
    s.options.reviewRequest = 1;
    // Kept because HandOffResult moves the pointer to detachedProgressDialog and leaves
    // progressDialog null.
    CProgressDialog* dialog = s.progressDialog;
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_FALSE(called(fakes.product->id_calls, 20));
    EXPECT_FALSE(called(fakes.product->id_calls, 49));
    EXPECT_EQ(s.progressDialog, nullptr);
    EXPECT_EQ(s.detachedProgressDialog, dialog);

    s.outputName = file("there.pdf", true);
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_TRUE(called(fakes.product->id_calls, 20)) << "sharing is not allowed here, so the plain review";
    EXPECT_FALSE(called(fakes.product->id_calls, 49));

    // Drops the ban and the remembered answer, so sharing is allowed again and the same review
    // request now goes out as call 49.
    ResetSharePolicyForTesting();
    support_test::clear_product_keys();
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_TRUE(called(fakes.product->id_calls, 49)) << "sharing allowed: the review as a share";
}

TEST_F(HandOff, SignAndSharePolicyRoads) {
    forbid_sharing();
    s.outputName = file("b.pdf", true);
    s.options.signRequest = 1;
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_TRUE(called(fakes.product->id_calls, 48));

    // Switched off before the share is asked for, so that the sign request cannot decide the
    // second hand-off.
    s.options.signRequest = 0;
    s.options.shareRequest = 1;
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_TRUE(called(fakes.product->id_calls, 47));

    // Allowed, the module shares the PDF itself; without a presentation to
    // name it and without the cloud library, the share ends quietly.
    fakes.product->id_calls.clear();
    ResetSharePolicyForTesting();
    support_test::clear_product_keys();
    EXPECT_EQ(s.HandOffResult(), 0);
    EXPECT_FALSE(called(fakes.product->id_calls, 47));
    // A wait of zero succeeds only if no share is open, so the one that ended quietly did not stay
    // registered.
    EXPECT_TRUE(WaitForSharesToEnd(std::chrono::milliseconds(0)));
}

TEST_F(HandOff, CancelAtTheStatusTextOpensNothing) {
    s.outputName = file("c.pdf", true);
    fakes.status->by_id(1, support_test::returns(_variant_t(true)));  // the dialog reports a cancel
    // The cancel is noticed while the status text is shown, before the product is asked to open
    // anything.
    EXPECT_EQ(s.HandOffResult(), -2);
    EXPECT_FALSE(called(fakes.product->id_calls, 18));
}

TEST(HandOffNames, SharedFileKeepsItsDotsAndCharacters) {
    // Only the last extension is exchanged, so the inner dot stays. A title without an extension
    // simply gets .pdf added.
    EXPECT_EQ(ShareFileNameOf(u"Quarterly.Review.pptx"), u"Quarterly.Review.pdf");
    EXPECT_EQ(ShareFileNameOf(u"Übersicht 東京"), u"Übersicht 東京.pdf");
    EXPECT_EQ(ShareFileNameOf(u"deck.ppt"), u"deck.pdf");
}

TEST(HandOffNames, ProtectedViewNeedsLevelTwoAndEnhancedSecurity) {
    // The level must be exactly set to 2 among these cases: 1 fails even with the flag on, and so
    // does a missing level. A flag of 0 overrules level 2.
    struct Case {
        const char* values;
        bool enforced;
    } cases[] = {
        {nullptr, false},
        {"\"iProtectedView\"=dword:00000002\n", true},  // a missing enhanced flag counts as set
        {"\"iProtectedView\"=dword:00000002\n\"bEnhancedSecurityStandalone\"=dword:00000000\n", false},
        {"\"iProtectedView\"=dword:00000001\n\"bEnhancedSecurityStandalone\"=dword:00000001\n", false},
        {"\"bEnhancedSecurityStandalone\"=dword:00000001\n", false},
    };
    for (const Case& c : cases) {
        // Values from the case before would stay in the key; the 0 of the third case, for one,
        // would still be there in the fourth.
        support_test::clear_product_keys();
        if (c.values)
            support_test::import_reg(
                std::string("[HKEY_CURRENT_USER\\SOFTWARE\\Torvane\\Torvane Lumora\\KX\\TrustManager]\n") + c.values);
        EXPECT_EQ(IsProtectedViewEnforced(), c.enforced) << (c.values ? c.values : "no key");
    }
    support_test::clear_product_keys();
}

}  // namespace
