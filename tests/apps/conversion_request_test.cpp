// The request objects as the module reads them through their vtables.
#include <gtest/gtest.h>

#include "command_line.h"
#include "conversion_request.h"
#include "passwords.h"
#include "settings_store.h"

namespace {

using namespace scribex;

// The caller owns the returned reference and ends it with Release. The parsed options live only
// until this returns, so the request must have taken whatever it answers from them later. The
// passwords come by plain reference because building the request moves the open password out of
// the caller's object.
IConversionRequest* request_for(std::vector<std::string> args, product::SettingsStore& store, Passwords& passwords) {
    Options o = parse(args);
    return make_conversion_request(o, store, passwords);
}

// action_kind looks at the parsed options and at whether there are passwords. The last two rows
// end in the same kind by different ways: one asks for silence, the other merely has passwords.
TEST(ConversionRequest, KindsFollowTheRequestAskedFor) {
    struct Case {
        std::vector<std::string> args;
        bool passwords;
        long kind;
    };
    // The flag alone can change the answer: convert d.pptx gives kConvert with false and kSilent
    // with true.
    for (const Case& c :
         {Case{{"convert", "d.pptx"}, false, kConvert},
          Case{{"convert", "d.pptx", "--request", "share"}, false, kShare},
          Case{{"convert", "d.pptx", "--request", "review"}, false, kReview},
          Case{{"convert", "d.pptx", "--request", "sign"}, false, kSign},
          Case{{"convert", "d.pptx", "--action-target", "page=3"}, false, kViewTarget},
          Case{{"convert", "d.pptx", "--silent"}, false, kSilent}, Case{{"convert", "d.pptx"}, true, kSilent}})
        EXPECT_EQ(action_kind(parse(c.args), c.passwords), c.kind);
}

// The overrides move settings so that the answers below can be told from defaults. The tagged PDF
// setting is left alone on purpose and comes back as its default, true.
TEST(ConversionRequest, CarriesTheSettingsThePasswordsAndTheRecord) {
    product::SettingsStore store("unused.json");
    store.apply_override("createBookmarks=false");
    // Route 1 is what get_UseEmfRoute reports as VARIANT_TRUE further down.
    store.apply_override("conversionRoute=1");
    store.apply_override("finalPdfName=Z:\\out\\deck.pdf");
    store.apply_override("slideRanges=2-4");
    Passwords passwords;
    passwords.open = u"open sesame";
    // Review is asked for while an open password is set. The password decides the action kind,
    // which comes back as kSilent, and the review itself survives as a separate flag read through
    // get_Review.
    IConversionRequest* request = request_for({"convert", "d.pptx", "--request", "review"}, store, passwords);
    ASSERT_TRUE(request);
    EXPECT_TRUE(passwords.open.empty());  // moved, not copied

    long kind = -1;
    VARIANT_BOOL flag = 0;
    BSTR text = nullptr;
    ASSERT_EQ(request->get_ActionKind(&kind), S_OK);
    EXPECT_EQ(kind, kSilent);
    request->get_CreateBookmarks(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    request->get_CreateTaggedPdf(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    request->get_UseEmfRoute(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    request->get_Review(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // Text getters hand the caller a BSTR of its own, so each one read here is freed before the
    // variable is used again.
    request->get_OutputPath(&text);
    EXPECT_EQ(std::u16string(text), u"Z:\\out\\deck.pdf");
    SysFreeString(text);
    VARIANT ranges;
    // The ranges travel as the text that was set, here 2-4, in a VT_BSTR variant. VariantClear
    // frees that string.
    request->get_SlideRanges(&ranges);
    EXPECT_EQ(ranges.vt, VT_BSTR);
    VariantClear(&ranges);

    // get_SecuritySettings hands out a counted reference and QueryInterface adds another, so
    // unknown can be released at once and security still holds the object. Each reference needs
    // its own Release.
    IUnknown* unknown = nullptr;
    ASSERT_EQ(request->get_SecuritySettings(&unknown), S_OK);
    ASSERT_TRUE(unknown);
    IRequestSecurity* security = nullptr;
    ASSERT_EQ(unknown->QueryInterface(uuid_of<IRequestSecurity>(), reinterpret_cast<void**>(&security)), S_OK);
    unknown->Release();
    // Only the open password was set, so opening is protected while the permissions stay
    // unrestricted.
    security->get_RequireOpenPassword(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    security->get_RestrictPermissions(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    security->get_OpenPassword(&text);
    EXPECT_EQ(std::u16string(text), u"open sesame");
    SysFreeString(text);
    long mode = -1;
    // The mode can be written by the module. An untouched request answers 1 by default, as the
    // settings table further down shows, so the 0 read back here comes from the put.
    security->put_SecurityMode(0);
    security->get_SecurityMode(&mode);
    EXPECT_EQ(mode, 0);
    security->Release();

    VARIANT record;
    // The variant carries a pointer to the request's own record, not a copy. That is why fields
    // can still be read after VariantClear, and why it must not be used once the request is
    // released.
    ASSERT_EQ(request->get_RequestRecord(&record), S_OK);
    ASSERT_EQ(record.vt, VT_RECORD);
    auto* fields = static_cast<ConversionRequestRecord*>(record.pvRecord);
    EXPECT_EQ(std::u16string(fields->hostName), u"Powerpoint");
    VariantClear(&record);  // leaves the host's record alone
    EXPECT_EQ(std::u16string(fields->entryPointId), u"Scribex_CommandLine");
    request->Release();
}

// A share answers as the Home tab's Share button: a ribbon entry and no
// standard flag, unless the link is asked for synchronously.
TEST(ConversionRequest, ShareAnswersAsTheRibbonsShareButton) {
    // One store and one empty Passwords serve all three cases, since nothing here overrides a
    // setting or holds a password that a request could move away.
    product::SettingsStore store("unused.json");
    Passwords none;
    struct Case {
        std::vector<std::string> args;
        VARIANT_BOOL standard;
        const char16_t* entry;
    } cases[] = {
        {{"convert", "d.pptx"}, VARIANT_TRUE, u"Scribex_CommandLine"},
        {{"convert", "d.pptx", "--request", "share"}, VARIANT_FALSE, u"Share_Home_Tab_Click"},
        {{"convert", "d.pptx", "--request", "share", "--synchronous"}, VARIANT_TRUE, u"Share_Home_Tab_Click"},
    };
    for (const Case& c : cases) {
        IConversionRequest* request = request_for(c.args, store, none);
        VARIANT_BOOL standard = 0;
        request->get_StandardFlag(&standard);
        // The word count names the failing case: 2 for plain convert, 4 for share, 5 for the
        // synchronous share.
        EXPECT_EQ(standard, c.standard) << c.args.size();
        VARIANT record;
        // No VariantClear is needed here, because the record goes with the request when that is
        // released.
        ASSERT_EQ(request->get_RequestRecord(&record), S_OK);
        EXPECT_EQ(std::u16string(static_cast<ConversionRequestRecord*>(record.pvRecord)->entryPointId), c.entry);
        request->Release();
    }
}

// The module may replace the record's texts, freeing the ones it found; the
// request then frees only what the record holds.
TEST(ConversionRequest, RecordTextsReplacedByTheModuleAreFreedOnce) {
    product::SettingsStore store("unused.json");
    Passwords none;
    IConversionRequest* request = request_for({"convert", "d.pptx", "--request", "share"}, store, none);
    VARIANT record;
    ASSERT_EQ(request->get_RequestRecord(&record), S_OK);
    auto* fields = static_cast<ConversionRequestRecord*>(record.pvRecord);
    // The old text is freed before its pointer is overwritten, or nobody could free it later. The
    // new one must come from SysAllocString, because the request will free it as a BSTR.
    SysFreeString(fields->entryPointId);
    fields->entryPointId = SysAllocString(u"Create_Share_Conversion_Status");
    // The release is itself the check: a text freed twice would surface here as a heap error, not
    // as a failed expectation.
    request->Release();
}

// Having no security is a successful answer with a null object, so a caller must test the pointer
// as well as the HRESULT.
TEST(ConversionRequest, WithoutPasswordsThereAreNoSecuritySettings) {
    product::SettingsStore store("unused.json");
    Passwords none;
    IConversionRequest* request = request_for({"convert", "d.pptx"}, store, none);
    // The pointer starts as a non-null dummy, so the null seen afterwards must have been written
    // by the getter. It must never be released or followed.
    IUnknown* unknown = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(request->get_SecuritySettings(&unknown), S_OK);
    EXPECT_EQ(unknown, nullptr);
    long kind = -1;
    request->get_ActionKind(&kind);
    EXPECT_EQ(kind, kConvert);
    request->Release();
}

// The module copies the request's security answers over its settings, so
// each permission the user set must come back from the request.
TEST(ConversionRequest, SecurityAnswersFollowTheSettings) {
    // Print level is 2 by default, 1 without high quality printing and 0 without any. Change flags
    // start at 0xF: refusing assembly and changes clears 0x9 and leaves 0x6, while refusing form
    // filling and annotation changes clears 0x6 and leaves 0x9. Mode is 1 by default and 0 at
    // security level 5.
    struct Case {
        std::vector<std::string> overrides;
        long mode, print, changes;
        bool copy, accessibility;
    };
    for (const Case& c : {
             Case{{}, 1, 2, 0xF, true, true},
             Case{{"allowPrinting=false", "allowCopy=false"}, 1, 0, 0xF, false, true},
             Case{{"allowHighQualityPrinting=false"}, 1, 1, 0xF, true, true},
             Case{{"allowAssembly=false", "allowChanges=false"}, 1, 2, 0x6, true, true},
             Case{{"allowFormFilling=false", "allowAnnotationChanges=false"}, 1, 2, 0x9, true, true},
             Case{{"allowAccessibilityExtraction=false", "securityLevel=5"}, 0, 2, 0xF, true, false},
         }) {
        // A new store for each case keeps the refusals of one row out of the next.
        product::SettingsStore store("unused.json");
        for (const std::string& o : c.overrides) store.apply_override(o);
        Passwords passwords;
        // A permissions password without an open password is enough for the request to have a
        // security object.
        passwords.permissions = u"owner";
        IConversionRequest* request = request_for({"convert", "d.pptx"}, store, passwords);
        IUnknown* unknown = nullptr;
        ASSERT_EQ(request->get_SecuritySettings(&unknown), S_OK);
        ASSERT_TRUE(unknown);
        IRequestSecurity* security = nullptr;
        ASSERT_EQ(unknown->QueryInterface(uuid_of<IRequestSecurity>(), reinterpret_cast<void**>(&security)), S_OK);
        unknown->Release();
        // The numbers start at -1, which no row expects, so a getter that wrote nothing would be
        // noticed.
        long mode = -1, print = -1, changes = -1;
        VARIANT_BOOL copy = 0, accessibility = 0;
        security->get_SecurityMode(&mode);
        security->get_PrintLevel(&print);
        security->get_ChangeFlags(&changes);
        security->get_AllowCopy(&copy);
        security->get_AllowAccessibility(&accessibility);
        // The first override names the row in a failure message; the row without overrides has
        // none to take.
        const std::string label = c.overrides.empty() ? "defaults" : c.overrides.front();
        EXPECT_EQ(mode, c.mode) << label;
        EXPECT_EQ(print, c.print) << label;
        EXPECT_EQ(changes, c.changes) << label;
        // VARIANT_TRUE is -1, so the answer is turned into a bool by comparing it with
        // VARIANT_FALSE before it meets the expected bool.
        EXPECT_EQ(copy != VARIANT_FALSE, c.copy) << label;
        EXPECT_EQ(accessibility != VARIANT_FALSE, c.accessibility) << label;
        security->Release();
        request->Release();
    }
}

// Every setting the request carries comes back as the user set it, both ways:
// the module copies these answers over its settings.
TEST(ConversionRequest, CarriedSettingsFollowTheStore) {
    using Getter = HRESULT (STDMETHODCALLTYPE IConversionRequest::*)(VARIANT_BOOL*);
    // Ties a setting's name in the store to the getter that must answer for it. The names need not
    // resemble each other: convertTextBoxes answers through get_CopyTo43, so this table is where
    // the pairing is pinned down.
    struct Carried {
        const char* name;
        Getter get;
    };
    // A setting newly carried by the request needs a row here, or a getter wired to the wrong
    // setting would go unnoticed.
    const Carried carried[] = {
        {"viewResult", &IConversionRequest::get_ViewResult},
        {"promptForFileName", &IConversionRequest::get_PromptForFileName},
        {"attachSourceFile", &IConversionRequest::get_AttachSourceFile},
        {"createTaggedPdf", &IConversionRequest::get_CreateTaggedPdf},
        {"createBookmarks", &IConversionRequest::get_CreateBookmarks},
        {"convertExternalLinks", &IConversionRequest::get_ConvertExternalLinks},
        {"convertInternalLinks", &IConversionRequest::get_ConvertInternalLinks},
        {"convertTextBoxes", &IConversionRequest::get_CopyTo43},
        {"convertDocumentInfo", &IConversionRequest::get_ConvertDocumentInfo},
        {"convertSmartArt", &IConversionRequest::get_CopyTo52},
        {"convertSlideTitles", &IConversionRequest::get_CopyTo61},
        {"convertMultimedia", &IConversionRequest::get_ConvertMultimedia},
        {"convertHiddenSlides", &IConversionRequest::get_ConvertHiddenSlides},
        {"convertTransitions", &IConversionRequest::get_ConvertTransitions},
        {"convertAnimations", &IConversionRequest::get_ConvertAnimations},
        {"keepPrintOutputType", &IConversionRequest::get_KeepPrintOutputType},
        {"convertHandouts", &IConversionRequest::get_CopyTo55},
        {"embedFonts", &IConversionRequest::get_CopyTo9},
        {"convertOutline", &IConversionRequest::get_CopyTo56},
        {"convertSpeakerNotes", &IConversionRequest::get_CopyTo53},
        {"convertFootnotes", &IConversionRequest::get_CopyTo11},
        {"convertComments17", &IConversionRequest::get_CopyTo17},
        {"detectLanguage", &IConversionRequest::get_CopyTo77},
        {"noPrompt", &IConversionRequest::get_NoPrompt},
        {"engineStatusHooks", &IConversionRequest::get_EngineStatusHooks},
        {"renderEffects", &IConversionRequest::get_RenderEffects},
        {"convertHeadersFooters", &IConversionRequest::get_CopyTo89},
        {"convertSlideNumbers", &IConversionRequest::get_CopyTo86},
        {"convertComments", &IConversionRequest::get_ConvertComments},
        {"pdfUaIdentification", &IConversionRequest::get_PdfUaIdentification},
    };
    for (const Carried& c : carried) {
        // Both values are tried because a getter with a fixed answer, or one reading a different
        // setting, could agree with one of them by chance.
        for (bool value : {false, true}) {
            product::SettingsStore store("unused.json");
            store.apply_override(std::string(c.name) + (value ? "=true" : "=false"));
            Passwords none;
            IConversionRequest* request = request_for({"convert", "d.pptx"}, store, none);
            // The result starts as the opposite of what is expected, so a getter that returns S_OK
            // without writing fails the comparison.
            VARIANT_BOOL got = value ? VARIANT_FALSE : VARIANT_TRUE;
            // The getters are virtual, so a call through the member pointer still goes by the
            // vtable.
            EXPECT_EQ((request->*c.get)(&got), S_OK) << c.name;
            EXPECT_EQ(got != VARIANT_FALSE, value) << c.name;
            request->Release();
        }
    }
}

}  // namespace
