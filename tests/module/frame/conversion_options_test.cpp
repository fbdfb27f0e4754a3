/*
 * Checks the conversion options record from its defaults through the steps that work on it:
 * population from a settings object, reconciliation with the print output, and validation against
 * a product policy in the registry. Each step takes the record and a ConversionOptionsContext and
 * answers 0 to go on; -1 means failure, and reconciliation gives -2 when a warning is cancelled.
 * Fake settings and dispatch objects supply the answers and keep the calls for inspection. A flag
 * that is on may be 1 or -1, depending on whether it is a default or was read from a setting.
 */
#include "support/conversion_options.h"

#include <gtest/gtest.h>

#include "fake_dispatch.h"
#include "fake_settings.h"
#include "frame/conversion_options_population.h"
#include "frame/conversion_options_reconciliation.h"
#include "frame/conversion_options_validation.h"
#include "support_test_support.h"

namespace {

using support_test::FakeDispatch;
using support_test::FakeSettings;
using Field = int32_t ConversionOptions::*;

// The variant holds VT_BOOL, whose true is -1 in 16 bits. That is where the -1 values in the
// population tests come from.
_variant_t flag(bool on) { return _variant_t(on); }

// These values matter beyond this test, because the reconciliation and validation tests start from
// a fresh record and set only the fields they care about.
TEST(ConversionOptionsRecord, DefaultsAtConstruction) {
    const ConversionOptions o;
    const std::pair<Field, int32_t> defaults[] = {
        {&ConversionOptions::noPrompt, 1},
        {&ConversionOptions::promptForFileName, 1},
        {&ConversionOptions::maxShapeCount, 100},
        {&ConversionOptions::limitGradientRasters, 1},
        {&ConversionOptions::limitShapeCount, 0},
        {&ConversionOptions::pdfStandard, 0},
        {&ConversionOptions::viewResult, 1},
        {&ConversionOptions::convertDocumentInfo, 1},
        {&ConversionOptions::createTaggedPdf, 1},
        {&ConversionOptions::createBookmarks, 1},
        {&ConversionOptions::attachSourceFile, 0},
        {&ConversionOptions::convertTransitions, 1},
        {&ConversionOptions::keepPrintOutputType, 1},
        {&ConversionOptions::convertMultimedia, 1},
        {&ConversionOptions::renderEffects, 1},
        {&ConversionOptions::convertAnimations, 0},
        {&ConversionOptions::convert3D, 1},
        {&ConversionOptions::setPageBoxes, 1},
        {&ConversionOptions::addFullSlideLine, 1},
        {&ConversionOptions::slidesOutput, 1},
        {&ConversionOptions::useOptionalContent, 1},
        {&ConversionOptions::allowLaunchActions, 1},
        {&ConversionOptions::convertExternalLinks, 1},
        {&ConversionOptions::applySecurity, 0},
        {&ConversionOptions::rangeStart, -1},
        {&ConversionOptions::rangeEnd, -1},
        {&ConversionOptions::slideRangeMode, 0},
        {&ConversionOptions::conversionRoute, 0},
    };
    for (const auto& [field, value] : defaults) EXPECT_EQ(o.*field, value);
    EXPECT_EQ(o.rgbOutputCondition.length(), 0u);
    // An empty variant can be cleared or overwritten before any ranges have been fetched.
    EXPECT_EQ(o.slideRanges.vt, VT_EMPTY);
}

// Standards 1 and 2 share one name here because the conformance letter is left out; the tagging
// warning below does spell it out as PDF/A-1a and PDF/A-1b. Numbers without a name, such as 0 and
// 9, give an empty string.
TEST(ConversionOptionsRecord, StandardNames) {
    const std::pair<int, std::u16string> names[] = {{0, u""},        {1, u"PDF/A-1"}, {2, u"PDF/A-1"}, {4, u"PDF/A-2"},
                                                    {6, u"PDF/A-3"}, {7, u"PDF/X-1"}, {8, u"PDF/X-3"}, {9, u""}};
    for (const auto& [standard, name] : names)
        EXPECT_EQ(std::u16string(GetPdfStandardName(standard).GetString()), name) << standard;
}

struct Population : ::testing::Test {
    FakeSettings settings;
    ConversionOptions options;
    int32_t no_prompt_copy = 0;
    int timing_started = 0;
    // The context points into the fixture and its callback captures this, so it must not outlive
    // the test. Each call builds a new one, which lets a test change its copy freely.
    ConversionOptionsContext context() {
        ConversionOptionsContext c;
        c.settingsObject = &settings;
        c.powerPointVersion = 16;
        c.noPromptCopy = &no_prompt_copy;
        c.startConversionTiming = [this] { ++timing_started; };
        return c;
    }
};

TEST_F(Population, ReadsFlagsSignExtendedAndFillsDefaults) {
    // The keys are dispatch ids, as the settings object sees them.
    settings.values = {
        {78, flag(true)},  {113, flag(true)},     {114, _variant_t(-1L)}, {41, flag(true)},
        {49, flag(true)},  {136, flag(true)},     {119, _variant_t(u"")}, {120, _variant_t(u"Coated FOGRA39")},
        {37, flag(true)},  {39, _variant_t(u"")}, {38, flag(false)},      {40, _variant_t(u"perm")},
        {135, flag(true)}, {128, _variant_t(2L)}};
    ASSERT_EQ(PopulateConversionOptions(options, context()), 0);
    // VARIANT_TRUE is widened with its sign, so a flag read as true is stored as -1. Code using
    // the record should test such fields against zero, not against 1. The same value is also
    // written through noPromptCopy.
    EXPECT_EQ(options.noPrompt, -1);
    EXPECT_EQ(no_prompt_copy, -1);
    EXPECT_EQ(options.createTaggedPdf, -1);
    EXPECT_EQ(options.keepPrintOutputType, 1);  // 0/1 field
    EXPECT_EQ(options.attachJobOptions, 0);     // print route: not read
    // Setting 136 is on, so the 0 above could also come from ignoring it; this shows that it was
    // never asked for.
    EXPECT_FALSE(settings.was_read(136));
    EXPECT_EQ(options.limitShapeCount, 0);  // a negative maximum turns the limit off
    EXPECT_EQ(std::u16string(options.rgbOutputCondition), u"sRGB IEC61966-2.1");
    EXPECT_EQ(std::u16string(options.cmykOutputCondition), u"Coated FOGRA39");
    EXPECT_EQ(options.collectEffectShapes, 1);
    // Open password required but empty; the permissions password without
    // its restriction flag does not count either.
    EXPECT_EQ(options.applySecurity, 0);
    // The timing callback runs once for a population, not once for each setting read.
    EXPECT_EQ(timing_started, 1);
    EXPECT_TRUE(settings.methods().empty());  // range mode 2 asks for no ranges
}

TEST_F(Population, RouteAndVersionRules) {
    struct Case {
        int route;
        int version;
        bool setting49;
        int32_t keep;
        int32_t attach;
    };
    // Route 1 leaves setting 49 unread, so row one gets keep 0 although the setting is true. Row
    // two reads it and gets its false. At version 9 keep is 1 on either route whatever the setting
    // says. Attaching the job options follows the route: 1 in the two rows with route 1, 0 in the
    // others.
    for (const Case& k :
         {Case{1, 16, true, 0, 1}, Case{0, 16, false, 0, 0}, Case{0, 9, false, 1, 0}, Case{1, 9, false, 1, 1}}) {
        // The fake remembers its calls, so without this was_read would still see the reads of the
        // previous row.
        settings.calls.clear();
        settings.values = {{49, flag(k.setting49)}, {136, flag(true)}, {114, _variant_t(0L)}, {113, flag(true)}};
        options = ConversionOptions();
        // The route is an input here: it is set on the record beforehand and decides which
        // settings are read.
        options.conversionRoute = k.route;
        ConversionOptionsContext c = context();
        c.powerPointVersion = k.version;
        ASSERT_EQ(PopulateConversionOptions(options, c), 0);
        EXPECT_EQ(options.keepPrintOutputType, k.keep) << k.route << " " << k.version;
        EXPECT_EQ(options.attachJobOptions, k.attach) << k.route;
        // At version 9 on route 0 the setting is still read, even though its false does not become
        // the result.
        EXPECT_EQ(settings.was_read(49), k.route != 1);
        EXPECT_EQ(options.limitShapeCount, -1);  // a maximum of 0 keeps the limit
        EXPECT_EQ(options.collectEffectShapes, k.version >= 12 ? 1 : 0);
    }
}

TEST_F(Population, RangeModeThreeFetchesTheRanges) {
    settings.values = {{128, _variant_t(3L)}};
    // The ranges come back through an argument, a variant passed by reference, not through the
    // return value. The fake clears it before writing, as any callee must, so that whatever it
    // held is freed.
    settings.on_method = [](DISPID id, DISPPARAMS* params, VARIANT*) {
        ASSERT_EQ(id, 100);
        ASSERT_EQ(params->rgvarg[0].vt, VT_VARIANT | VT_BYREF);
        VariantClear(params->rgvarg[0].pvarVal);
        params->rgvarg[0].pvarVal->vt = VT_I4;
        // The 42 is just a recognisable value: finding it in slideRanges shows that the answer
        // reached the record unchanged.
        params->rgvarg[0].pvarVal->lVal = 42;
    };
    ASSERT_EQ(PopulateConversionOptions(options, context()), 0);
    // Mode 3 makes exactly one method call, where mode 2 in the first population test makes none.
    EXPECT_EQ(settings.methods(), std::vector<DISPID>{100});
    EXPECT_EQ(options.slideRanges.vt, VT_I4);
    EXPECT_EQ(options.slideRanges.lVal, 42);
}

// Nothing is rolled back on failure. The reads before setting 46 stay in the record and the route
// after it keeps its default, so a caller that gets -1 holds a partly filled record.
TEST_F(Population, FailedReadKeepsWhatWasRead) {
    settings.values = {{4, flag(false)}, {18, _variant_t(u"Smallest")}, {124, _variant_t(1L)}};
    settings.failing = 46;
    EXPECT_EQ(PopulateStartConversionOptions(options, context()), -1);
    EXPECT_EQ(options.promptForFileName, 0);
    EXPECT_EQ(std::u16string(options.jobOptionsName), u"Smallest");
    EXPECT_EQ(options.conversionRoute, 0);  // after the failure: untouched

    ConversionOptionsContext none = context();
    // A missing settings object is reported as a failed read.
    none.settingsObject = nullptr;
    EXPECT_EQ(PopulatePreConversionOptions(options, none), -1);
}

TEST(Reconciliation, WarningIds) {
    struct Case {
        int version;
        bool one_per_page;
        int standard;
        int id;
    };
    // Three things choose the id. Version 12 has its own set, 935 to 938, while 11 and 16 use 212,
    // 213, 758 and 759. Within a set, one slide per page and standards 1, 3 and 5 each pick a
    // different text: for version 16, standard 3 with one per page gives 759, standard 4 gives
    // 213.
    for (const Case& k :
         {Case{12, true, 1, 938}, Case{12, true, 2, 936}, Case{12, false, 5, 937}, Case{12, false, 0, 935},
          Case{16, true, 3, 759}, Case{16, true, 4, 213}, Case{11, false, 1, 758}, Case{16, false, 7, 212}})
        EXPECT_EQ(TaggingWarningId(k.version, k.one_per_page, k.standard), k.id)
            << k.version << " " << k.one_per_page << " " << k.standard;
}

// What each kind of output leaves of a record with everything asked for.
TEST(Reconciliation, NarrowsToTheOutput) {
    // The first five members are the input; the rest are the values expected in the record
    // afterwards.
    struct Case {
        const char* name;
        int output;
        int route;
        bool fit;
        int standard;
        int32_t slides, tagged, bookmarks, effects, transitions, fullSlideLine, strict, standardOut, attach, multimedia,
            internalLinks, documentInfo;
    };
    // The full slide line needs both slides and fit. Effects are lost on the EMF route, on pages
    // that are not slides and under any standard. Handouts of six cannot be tagged, so PDF/A-1a,
    // standard 1, falls back to 2. Among the standards tried, only 6 keeps the attached source
    // file.
    const Case cases[] = {
        {"slides, print", 1, 0, true, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, -1, -1, 0},
        {"slides, print, no fit", 1, 0, false, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, -1, -1, 0},
        {"handouts via EMF", 3, 1, true, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, -1, -1, 0},
        {"notes pages", 5, 0, true, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {"six-slide handouts, PDF/A-1a", 4, 0, true, 1, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0},
        {"slides, PDF/A-3b", 1, 0, true, 6, 1, 1, 1, 0, 1, 1, 1, 6, 1, 0, -1, 0},
        {"slides, PDF/A-2a", 1, 0, true, 3, 1, 1, 1, 0, 1, 1, 1, 3, 0, 0, -1, 0},
        {"slides, PDF/X-3", 1, 0, true, 8, 1, 1, 1, 0, 1, 1, 0, 8, 0, 0, 0, 1},
    };
    for (const Case& k : cases) {
        ConversionOptions o;
        o.conversionRoute = k.route;
        o.pdfStandard = k.standard;
        o.compatibilityLevel = 7;
        // This field starts off while the others start on, because it moves the other way: PDF/X-3
        // turns it on.
        o.convertDocumentInfo = 0;
        o.attachSourceFile = -1;
        o.convertMultimedia = -1;
        o.convertInternalLinks = -1;
        o.collectEffectShapes = 1;
        ConversionOptionsContext context;  // no product objects: the warnings answer OK
        context.powerPointVersion = 16;
        ASSERT_EQ(ReconcileConversionOptions(o, PrintOutputSettings{k.output, k.fit}, context), 0) << k.name;
        EXPECT_EQ(o.slidesOutput, k.slides) << k.name;
        EXPECT_EQ(o.createTaggedPdf, k.tagged) << k.name;
        EXPECT_EQ(o.createBookmarks, k.bookmarks) << k.name;
        EXPECT_EQ(o.renderEffects, k.effects) << k.name;
        // Collecting effect shapes has to follow renderEffects, so both are held to the same
        // column.
        EXPECT_EQ(o.collectEffectShapes, k.effects) << k.name;
        EXPECT_EQ(o.convertTransitions, k.transitions) << k.name;
        EXPECT_EQ(o.addFullSlideLine, k.fullSlideLine) << k.name;
        EXPECT_EQ(o.strictStructure, k.strict) << k.name;
        EXPECT_EQ(o.pdfStandard, k.standardOut) << k.name;
        // The field starts at -1 and the table says 1, so only on or off is compared. The next two
        // fields are compared exactly and must keep their -1 when left on.
        EXPECT_EQ(o.attachSourceFile != 0, k.attach != 0) << k.name;
        EXPECT_EQ(o.convertMultimedia, k.multimedia) << k.name;
        EXPECT_EQ(o.convertInternalLinks, k.internalLinks) << k.name;
        EXPECT_EQ(o.convertDocumentInfo, k.documentInfo) << k.name;
    }
}

TEST(Reconciliation, StandardOutputIsNeverEncrypted) {
    // 0 is no standard, 2 and 6 are PDF/A, and 7 is PDF/X, so both families are covered next to
    // the case that keeps its security.
    for (int standard : {0, 2, 6, 7}) {
        ConversionOptions o;
        o.pdfStandard = standard;
        o.requireOpenPassword = -1;
        o.openPassword = u"secret";
        o.applySecurity = 1;  // as the population found it
        ASSERT_EQ(ReconcileConversionOptions(o, PrintOutputSettings{1, true}, ConversionOptionsContext{}), 0);
        EXPECT_EQ(o.applySecurity, standard == 0 ? 1 : 0) << standard;
        if (standard == 0) continue;
        // The request for an open password must go as well as applySecurity, or the record would
        // contradict itself.
        EXPECT_EQ(o.requireOpenPassword, 0);
    }
}

struct Warnings : ::testing::Test {
    // Both fakes are reference counted, so TearDown gives up the fixture's reference with Release
    // and does not delete them.
    FakeDispatch* strings = new FakeDispatch();
    FakeDispatch* product = new FakeDispatch();
    void SetUp() override {
        // Stands in for the string table. Only id 758 has placeholders, which shows whether the
        // names were filled in; other ids give a fixed text.
        strings->on_call = [](win::DispatchCall& call) {
            int id = call.get<int>(0);
            call.set_result(_variant_t(id == 758 ? u"%s and %s, not %ls" : u"plain"));
        };
    }
    void TearDown() override {
        strings->Release();
        product->Release();
    }
    ConversionOptionsContext context(bool silent) {
        ConversionOptionsContext c;
        c.powerPointVersion = 16;
        // The one argument sets both silent flags, so these tests never see them differ.
        c.boxes = MessageBoxOwner{silent, silent, strings, product, nullptr};
        return c;
    }
};

TEST_F(Warnings, TaggingWarningFillsTheStandardNames) {
    ConversionOptions o;
    o.pdfStandard = 1;
    product->result = _variant_t(1L);
    // Version 16, several slides on a page and standard 1 select warning 758, whose three
    // placeholders become PDF/A-1a, PDF/A-1b and PDF/A-1a. The box answers 1, which is OK, so
    // tagging is dropped and the standard moves from 1 to 2.
    ASSERT_EQ(ReconcileConversionOptions(o, PrintOutputSettings{4, false}, context(false)), 0);
    ASSERT_EQ(product->calls.size(), 1u);
    EXPECT_EQ(std::u16string(product->calls[0].args[1].bstrVal), u"PDF/A-1a and PDF/A-1b, not PDF/A-1a");
    // 0x31 is MB_OKCANCEL, 0x1, together with MB_ICONWARNING, 0x30. The cancel button is what
    // makes the -2 result possible.
    EXPECT_EQ(product->calls[0].args[3].lVal, 0x31);
    EXPECT_EQ(o.createTaggedPdf, 0);
    EXPECT_EQ(o.pdfStandard, 2);
}

TEST_F(Warnings, CancelSilenceAndBookmarks) {
    struct Case {
        bool silent;
        bool tagged;
        long answer;
        int result;
        size_t boxes;
    };
    // Handouts of six: the tagging warning, or the bookmark one without tags.
    for (const Case& k : {Case{false, true, 2, -2, 1}, Case{true, true, 2, 0, 0}, Case{false, false, 2, -2, 1},
                          Case{true, false, 2, 0, 0}, Case{false, false, 1, 0, 1}}) {
        // The same product object serves all five rows, so its calls are cleared to count the
        // boxes of one row.
        product->calls.clear();
        product->result = _variant_t(k.answer);
        ConversionOptions o;
        o.createTaggedPdf = k.tagged ? 1 : 0;
        EXPECT_EQ(ReconcileConversionOptions(o, PrintOutputSettings{4, false}, context(k.silent)), k.result);
        EXPECT_EQ(product->calls.size(), k.boxes);
        // Going on with six to a page costs both tags and bookmarks, whether the user agreed or
        // was not asked.
        if (k.result == 0) {
            EXPECT_EQ(o.createTaggedPdf, 0);
            EXPECT_EQ(o.createBookmarks, 0);
        }
    }
}

TEST(Validation, FipsModeRefusesSecurity) {
    // A FIPS value left by another test would make the first check fail.
    support_test::clear_product_keys();
    ConversionOptions o;
    o.convertHiddenSlides = 1;
    o.applySecurity = 1;
    int32_t shown = 0;
    ConversionOptionsContext c;
    c.errorShown = &shown;
    // A missing key counts as FIPS mode being off, so security is accepted.
    EXPECT_EQ(ValidateConversionOptions(o, c), 0);  // no key
    support_test::import_reg(
        "[HKEY_CURRENT_USER\\Software\\Torvane\\Torvane Lumora\\KX\\VWGeneral]\n\"bFIPSMode\"=dword:00000001\n");
    // The registry is the one thing that changed since the last call, so the policy must be read
    // anew each time.
    EXPECT_EQ(ValidateConversionOptions(o, c), -1);
    // The failure is also reported through errorShown, which lets the caller know that the user
    // has been told.
    EXPECT_EQ(shown, 1);
    o.applySecurity = 0;
    // The mode refuses security, not conversion: the same record passes once applySecurity is off.
    EXPECT_EQ(ValidateConversionOptions(o, c), 0);
    support_test::clear_product_keys();
}

}  // namespace
