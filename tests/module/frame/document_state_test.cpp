/*
 * Checks how a conversion replaces the user's print options with its own and puts them back, and
 * when it may close and reopen the presentation. SaveDocState has to run first: it records the
 * values RestoreDocState puts back and whether the presentation already held unsaved changes,
 * which ReopenPresentation goes by. The print fake keeps both the current values and a list of
 * puts, so a test can tell a restored option from one that was never touched.
 */
#include "frame/document_state.h"

#include <gtest/gtest.h>

#include "conversion_fakes.h"

namespace {

using support_test::ConversionFakes;

struct DocState : ::testing::Test {
    ConversionFakes fakes;
    CScribex s;
    void SetUp() override {
        fakes.wire(s);
        s.presentation = fakes.pres;
        // The conversion object gives up a reference to its presentation when it ends, so one is
        // added for it here.
        fakes.pres->AddRef();
        s.options.keepPrintOutputType = 0;
    }
    long printed(const char16_t* name) { return long(fakes.print->value(name)); }
};

TEST_F(DocState, SaveSetsTheConversionsValuesAndRestorePutsTheUsersBack) {
    ASSERT_EQ(s.SaveDocState(), 0);
    EXPECT_EQ(printed(u"PrintColorType"), 1);
    EXPECT_EQ(printed(u"OutputType"), 1);
    EXPECT_EQ(fakes.print->value(u"PrintComments").boolVal, VARIANT_FALSE);
    EXPECT_EQ(s.savedViewType, 9);
    fakes.print->prop(u"ActivePrinter", _variant_t(u"Torvane PDF"));  // as the print route leaves it

    ASSERT_EQ(s.RestoreDocState(), 0);
    EXPECT_EQ(printed(u"PrintColorType"), 2);
    EXPECT_EQ(printed(u"OutputType"), 3);
    EXPECT_EQ(fakes.print->value(u"PrintComments").boolVal, VARIANT_TRUE);
    EXPECT_EQ(std::u16string(fakes.print->value(u"ActivePrinter").bstrVal), u"Office Printer");
}

TEST_F(DocState, VersionAndOptionDecideWhatIsTouched) {
    // Version 9 leaves PrintComments alone, and keepPrintOutputType 1 leaves OutputType alone. A
    // touched option is put twice, once by the save and once by the restore; the others are not
    // put at all.
    struct Case {
        int version;
        int keepOutputType;
        bool comments, output;
    } cases[] = {{9, 0, false, true}, {16, 1, true, false}, {16, 0, true, true}};
    for (const Case& c : cases) {
        ConversionFakes f;
        CScribex t;
        f.wire(t);
        t.presentation = f.pres;
        f.pres->AddRef();
        t.pptMajorVersion = c.version;
        t.options.keepPrintOutputType = c.keepOutputType;
        ASSERT_EQ(t.SaveDocState(), 0);
        ASSERT_EQ(t.RestoreDocState(), 0);
        EXPECT_EQ(f.print->puts_of(u"PrintComments").size(), c.comments ? 2u : 0u) << c.version;
        EXPECT_EQ(f.print->puts_of(u"OutputType").size(), c.output ? 2u : 0u) << c.version;
    }
}

// A save that stops half-way shows its message, and the restore still puts
// back what it had changed; a read-only presentation gets its settings back.
TEST_F(DocState, FailedSaveIsStillRestored) {
    // The save changes PrintComments first, then fails at PrintColorType and never gets to
    // OutputType. The restore may therefore put back only what was really changed.
    fakes.print->fail_put(u"PrintColorType");
    fakes.pres->prop(u"ReadOnly", _variant_t(-1L));
    EXPECT_EQ(s.SaveDocState(), -1);
    EXPECT_EQ(s.errorShown, 1);
    EXPECT_EQ(fakes.boxes.at(0), u"string 210");
    EXPECT_EQ(fakes.print->value(u"PrintComments").boolVal, VARIANT_FALSE);
    s.RestoreDocState();
    EXPECT_EQ(fakes.print->value(u"PrintComments").boolVal, VARIANT_TRUE);
    EXPECT_EQ(fakes.print->puts_of(u"OutputType").size(), 0u) << "never changed, never put";
}

TEST_F(DocState, OneRefusedPutDoesNotStopTheOthers) {
    ASSERT_EQ(s.SaveDocState(), 0);
    // Refused only after the save has succeeded, so it is the restore that meets the failure. It
    // reports -1 but goes on with the remaining options.
    fakes.print->fail_put(u"PrintColorType");
    EXPECT_EQ(s.RestoreDocState(), -1);
    EXPECT_EQ(printed(u"OutputType"), 3);
    EXPECT_EQ(fakes.print->value(u"PrintComments").boolVal, VARIANT_TRUE);
}

// Closing discards changes: a presentation that held the user's own unsaved
// changes before the conversion is never closed.
TEST_F(DocState, ReopenClosesOnlyWhatHeldNoUnsavedChanges) {
    // Unsaved changes (0) give 1 with the presentation left open. A saved one (-1) is closed: a
    // silent request stops there with 1, an interactive one opens it again and gives 0.
    struct Case {
        long savedBefore;
        int silent;
        int rc;
        bool closed;
        size_t opens;
    } cases[] = {{0, 0, 1, false, 0}, {0, 1, 1, false, 0}, {-1, 1, 1, true, 0}, {-1, 0, 0, true, 1}};
    for (const Case& c : cases) {
        ConversionFakes f;
        CScribex t;
        f.wire(t);
        t.presentation = f.pres;
        f.pres->AddRef();
        t.silentRequest = c.silent;
        // Has to come before SaveDocState, which takes note of it. Setting it to 0 afterwards
        // shows that the decision rests on the noted value and not on the current one.
        f.pres->prop(u"Saved", _variant_t(c.savedBefore));
        ASSERT_EQ(t.SaveDocState(), 0);
        f.pres->prop(u"Saved", _variant_t(0L));  // the conversion's own changes
        size_t opens = 0;
        f.presentations->method(u"Open", [&](const support_test::Args&, _variant_t& out) {
            ++opens;
            out = _variant_t(static_cast<IDispatch*>(f.pres));
            return S_OK;
        });
        EXPECT_EQ(t.ReopenPresentation(), c.rc);
        EXPECT_EQ(f.pres->calls_of(u"Close") == 1, c.closed);
        EXPECT_EQ(opens, c.opens);
    }
}

// A reopen that fails asks (208) whether to try again: Yes tries once more,
// No ends with the open failure.
TEST_F(DocState, FailedReopenAsksToTryAgain) {
    for (int answer : {IDYES, IDNO}) {
        ConversionFakes f;
        CScribex t;
        f.wire(t);
        t.presentation = f.pres;
        f.pres->AddRef();
        ASSERT_EQ(t.SaveDocState(), 0);
        f.boxAnswer = answer;
        size_t opens = 0;
        f.presentations->method(u"Open", [&](const support_test::Args&, _variant_t& out) {
            // Only the first attempt fails. Yes leads to a second open and 0, so opens is 2; No
            // gives -8 after one.
            if (++opens == 1) return E_FAIL;
            out = _variant_t(static_cast<IDispatch*>(f.pres));
            return S_OK;
        });
        EXPECT_EQ(t.ReopenPresentation(), answer == IDYES ? 0 : -8) << answer;
        EXPECT_EQ(f.boxes, std::vector<std::u16string>{u"string 208"});
        EXPECT_EQ(opens, answer == IDYES ? 2u : 1u);
    }
}

}  // namespace
