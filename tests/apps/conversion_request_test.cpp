// The request objects as the module reads them through their vtables.
#include <gtest/gtest.h>

#include "command_line.h"
#include "conversion_request.h"
#include "passwords.h"
#include "settings_store.h"

namespace {

using namespace scribex;

IConversionRequest* request_for(std::vector<std::string> args, product::SettingsStore& store, Passwords& passwords) {
    Options o = parse(args);
    return make_conversion_request(o, store, passwords);
}

TEST(ConversionRequest, KindsFollowTheRequestAskedFor) {
    struct Case {
        std::vector<std::string> args;
        bool passwords;
        long kind;
    };
    for (const Case& c : {Case{{"convert", "d.pptx"}, false, kConvert},
                          Case{{"convert", "d.pptx", "--request", "share"}, false, kShare},
                          Case{{"convert", "d.pptx", "--request", "review"}, false, kReview},
                          Case{{"convert", "d.pptx", "--request", "sign"}, false, kSign},
                          Case{{"convert", "d.pptx", "--action-target", "page=3"}, false, kViewTarget},
                          Case{{"convert", "d.pptx", "--silent"}, false, kSilent},
                          Case{{"convert", "d.pptx"}, true, kSilent}})
        EXPECT_EQ(action_kind(parse(c.args), c.passwords), c.kind);
}

TEST(ConversionRequest, CarriesTheSettingsThePasswordsAndTheRecord) {
    product::SettingsStore store("unused.json");
    store.apply_override("createBookmarks=false");
    store.apply_override("conversionRoute=1");
    store.apply_override("finalPdfName=Z:\\out\\deck.pdf");
    store.apply_override("slideRanges=2-4");
    Passwords passwords;
    passwords.open = u"open sesame";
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
    request->get_OutputPath(&text);
    EXPECT_EQ(std::u16string(text), u"Z:\\out\\deck.pdf");
    SysFreeString(text);
    VARIANT ranges;
    request->get_SlideRanges(&ranges);
    EXPECT_EQ(ranges.vt, VT_BSTR);
    VariantClear(&ranges);

    IUnknown* unknown = nullptr;
    ASSERT_EQ(request->get_SecuritySettings(&unknown), S_OK);
    ASSERT_TRUE(unknown);
    IRequestSecurity* security = nullptr;
    ASSERT_EQ(unknown->QueryInterface(uuid_of<IRequestSecurity>(), reinterpret_cast<void**>(&security)), S_OK);
    unknown->Release();
    security->get_RequireOpenPassword(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    security->get_RestrictPermissions(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    security->get_OpenPassword(&text);
    EXPECT_EQ(std::u16string(text), u"open sesame");
    SysFreeString(text);
    long mode = -1;
    security->put_SecurityMode(0);
    security->get_SecurityMode(&mode);
    EXPECT_EQ(mode, 0);
    security->Release();

    VARIANT record;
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
        EXPECT_EQ(standard, c.standard) << c.args.size();
        VARIANT record;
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
    SysFreeString(fields->entryPointId);
    fields->entryPointId = SysAllocString(u"Create_Share_Conversion_Status");
    request->Release();
}

TEST(ConversionRequest, WithoutPasswordsThereAreNoSecuritySettings) {
    product::SettingsStore store("unused.json");
    Passwords none;
    IConversionRequest* request = request_for({"convert", "d.pptx"}, store, none);
    IUnknown* unknown = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(request->get_SecuritySettings(&unknown), S_OK);
    EXPECT_EQ(unknown, nullptr);
    long kind = -1;
    request->get_ActionKind(&kind);
    EXPECT_EQ(kind, kConvert);
    request->Release();
}

}  // namespace
