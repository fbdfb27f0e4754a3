#include "frame/request_settings.h"

#include <map>

#include <gtest/gtest.h>

#include "fake_settings.h"
#include "frame/request_transfer.h"

namespace {

using support_test::FakeSettings;

// Minimal COM object plumbing for the two request interfaces.
template <class Interface>
class FakeObject : public Interface {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == uuid_of<Interface>()) {
            *out = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }  // the test owns it
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    ULONG refs = 1;
};

// Every flag of the request reads as the value set for its name (false by
// default), so a put can be traced to the property it came from.
class FakeRequest : public FakeObject<IConversionRequest> {
public:
    std::map<std::string, VARIANT_BOOL> flags;
    long actionKind = 0;
    long pdfStandard = 0;
    IUnknown* security = nullptr;
    _bstr_t outputPath = u"Z:\\out\\deck.pdf";
    _bstr_t jobOptions = u"Smallest";
    _bstr_t actionTarget = u"target";
    VARIANT record{};

    VARIANT_BOOL flag(const char* name) const {
        auto it = flags.find(name);
        return it == flags.end() ? VARIANT_FALSE : it->second;
    }
// clang-format off
#define FLAG(Name)                                      \
    STDMETHODIMP get_##Name(VARIANT_BOOL* v) override { \
        *v = flag(#Name);                               \
        return S_OK;                                    \
    }
    FLAG(ViewResult)
    FLAG(PromptForFileName) FLAG(ShareLink) FLAG(Review) FLAG(AttachSourceFile) FLAG(CreateTaggedPdf)
        FLAG(CreateBookmarks) FLAG(ConvertExternalLinks) FLAG(CopyTo43) FLAG(ConvertDocumentInfo) FLAG(CopyTo52)
            FLAG(CopyTo61) FLAG(ConvertMultimedia) FLAG(ConvertHiddenSlides) FLAG(ConvertTransitions)
                FLAG(ConvertAnimations) FLAG(KeepPrintOutputType) FLAG(CopyTo55) FLAG(CopyTo9) FLAG(CopyTo56)
                    FLAG(CopyTo53) FLAG(ConvertInternalLinks) FLAG(CopyTo11) FLAG(CopyTo17) FLAG(CopyTo77)
                        FLAG(NoPrompt) FLAG(EngineStatusHooks) FLAG(RenderEffects) FLAG(CopyTo89) FLAG(CopyTo86)
                            FLAG(ConvertComments) FLAG(StandardFlag) FLAG(UseEmfRoute) FLAG(CopyTo132) FLAG(CopyTo141)
                                FLAG(Sign) FLAG(PdfUaIdentification)
#undef FLAG
        // clang-format on
        STDMETHODIMP get_OutputPath(BSTR* v) override {
        return (*v = outputPath.copy(), S_OK);
    }
    STDMETHODIMP get_JobOptionsName(BSTR* v) override { return (*v = jobOptions.copy(), S_OK); }
    STDMETHODIMP get_ActionTarget(BSTR* v) override { return (*v = actionTarget.copy(), S_OK); }
    STDMETHODIMP get_ActionKind(long* v) override { return (*v = actionKind, S_OK); }
    STDMETHODIMP get_PdfStandard(long* v) override { return (*v = pdfStandard, S_OK); }
    STDMETHODIMP get_SecuritySettings(IUnknown** v) override {
        if (security) security->AddRef();
        *v = security;
        return S_OK;
    }
    STDMETHODIMP get_SlideRanges(VARIANT* v) override {
        v->vt = VT_I4;
        v->lVal = 7;
        return S_OK;
    }
    STDMETHODIMP get_RequestRecord(VARIANT* v) override {
        *v = record;
        return S_OK;
    }
};

class FakeSecurity : public FakeObject<IRequestSecurity> {
public:
    long mode = 1, printLevel = 0, changeFlags = 0;
    STDMETHODIMP get_SecurityMode(long* v) override { return (*v = mode, S_OK); }
    STDMETHODIMP put_SecurityMode(long v) override { return (mode = v, S_OK); }
    STDMETHODIMP get_RequireOpenPassword(VARIANT_BOOL* v) override { return (*v = VARIANT_TRUE, S_OK); }
    STDMETHODIMP get_OpenPassword(BSTR* v) override { return (*v = SysAllocString(u"open"), S_OK); }
    STDMETHODIMP get_RestrictPermissions(VARIANT_BOOL* v) override { return (*v = VARIANT_FALSE, S_OK); }
    STDMETHODIMP get_PermissionsPassword(BSTR* v) override { return (*v = SysAllocString(u"perm"), S_OK); }
    STDMETHODIMP get_PrintLevel(long* v) override { return (*v = printLevel, S_OK); }
    STDMETHODIMP get_ChangeFlags(long* v) override { return (*v = changeFlags, S_OK); }
    STDMETHODIMP get_AllowCopy(VARIANT_BOOL* v) override { return (*v = VARIANT_TRUE, S_OK); }
    STDMETHODIMP get_AllowAccessibility(VARIANT_BOOL* v) override { return (*v = VARIANT_FALSE, S_OK); }
    STDMETHODIMP get_CopyTo59(VARIANT_BOOL* v) override { return (*v = VARIANT_FALSE, S_OK); }
    STDMETHODIMP get_CopyTo75(VARIANT_BOOL* v) override { return (*v = VARIANT_FALSE, S_OK); }
    STDMETHODIMP get_CopyTo82(VARIANT_BOOL* v) override { return (*v = VARIANT_FALSE, S_OK); }
    STDMETHODIMP get_CopyTo83(BSTR* v) override { return (*v = SysAllocString(u"policy"), S_OK); }
};

struct Request : ::testing::Test {
    FakeSettings settings;
    FakeRequest request;
    ConversionOptions options;
    int32_t silent = 0;
    _bstr_t target_text;
    ConversionRequestRecord* record = nullptr;
    bool share_allowed = false;
    RequestSettingsTarget target() {
        return RequestSettingsTarget{&options,     &settings, &silent,
                                     &target_text, &record,   [this] { return share_allowed; }};
    }
    const _variant_t& put(DISPID id) { return settings.values[id]; }
};

TEST_F(Request, ActionKinds) {
    struct Case {
        long kind;
        bool allowed;
        int32_t share, review, sign, shareAllowed, silent;
        bool transfers;
    };
    for (const Case& k : {Case{0, false, -1, 0, -1, 0, 1, true}, Case{1, true, 0, 0, 0, 0, 0, false},
                          Case{2, false, 1, 0, 0, 0, 0, false}, Case{2, true, 1, 0, 0, 1, 0, false},
                          Case{3, true, 0, 1, 0, 1, 0, false}, Case{8, true, 0, 0, 1, 0, 0, false},
                          Case{5, true, 7, 7, 7, 0, 0, false}}) {
        settings.calls.clear();
        options = ConversionOptions();
        options.shareRequest = options.reviewRequest = options.signRequest = 7;
        silent = 0;
        share_allowed = k.allowed;
        request.actionKind = k.kind;
        request.flags = {{"ShareLink", VARIANT_TRUE}, {"Sign", VARIANT_TRUE}, {"StandardFlag", VARIANT_TRUE}};
        ASSERT_EQ(ApplyRequestSettings(target(), &request), 0) << k.kind;
        EXPECT_EQ(options.shareRequest, k.share) << k.kind;
        EXPECT_EQ(options.reviewRequest, k.review) << k.kind;
        EXPECT_EQ(options.signRequest, k.sign) << k.kind;
        EXPECT_EQ(options.shareRequestAllowed, k.shareAllowed) << k.kind;
        EXPECT_EQ(options.instantLinkFlag, -1) << k.kind;
        EXPECT_EQ(silent, k.silent) << k.kind;
        EXPECT_EQ(!settings.calls.empty(), k.transfers) << k.kind;
    }
}

TEST_F(Request, ActionTargetKindAsksTheSettings) {
    request.actionKind = 7;
    ASSERT_EQ(ApplyRequestSettings(target(), &request), 0);
    EXPECT_EQ(std::u16string(target_text), u"target");
    EXPECT_EQ(settings.puts(), std::vector<DISPID>{142});
    EXPECT_EQ(put(142).boolVal, VARIANT_TRUE);
}

TEST_F(Request, RecordAndRefusal) {
    ConversionRequestRecord host_record{};
    request.actionKind = 4;
    request.record.vt = VT_RECORD;
    request.record.pvRecord = &host_record;
    request.record.pRecInfo = nullptr;
    ASSERT_EQ(ApplyRequestSettings(target(), &request), 0);
    EXPECT_EQ(record, &host_record);

    EXPECT_EQ(ApplyRequestSettings(target(), &settings), -1);  // not a request
    EXPECT_EQ(ApplyRequestSettings(target(), nullptr), -1);
}

TEST_F(Request, TransferOrderAndValues) {
    request.flags = {
        {"ConvertDocumentInfo", VARIANT_TRUE}, {"ConvertInternalLinks", VARIANT_TRUE}, {"UseEmfRoute", VARIANT_TRUE}};
    request.pdfStandard = -1;  // with StandardFlag false
    TransferConversionSettings(&settings, &request);
    const std::vector<DISPID> expected = {77, 78, 79, 4, 5, 7, 11, 12, 13, 15, 16, 17, 9, 41, 85, 42, 43, 46, 47, 48,
                                          49, 52, 53, 54, 55, 56, 57, 61, 132, 64, 74, 106, 124, 141, 111, 18, 73, 89,
                                          86, 145,
                                          // no security settings: the reset
                                          37, 39, 38, 40, 28, 29, 30, 31, 32, 33, 34, 35, 59, 75, 82, 83};
    EXPECT_EQ(settings.puts(), expected);
    EXPECT_EQ(settings.methods(), (std::vector<DISPID>{118, 99, 109}));
    // 118 comes before any put.
    EXPECT_EQ(settings.calls.front().id, 118);
    for (DISPID id : {12, 57, 13, 16}) EXPECT_EQ(put(id).boolVal, VARIANT_TRUE) << id;
    EXPECT_EQ(put(124).vt, VT_I4);
    EXPECT_EQ(put(124).lVal, 1);
    EXPECT_EQ(put(111).boolVal, VARIANT_FALSE);
    EXPECT_EQ(std::u16string(put(46).bstrVal), u"Z:\\out\\deck.pdf");
    EXPECT_EQ(std::u16string(put(39).bstrVal), u"");
    EXPECT_EQ(put(35).boolVal, VARIANT_TRUE);
    for (const auto& c : settings.calls)
        if (c.id == 99) {
            ASSERT_EQ(c.raw[0].vt, VT_VARIANT | VT_BYREF);
        }

    settings.calls.clear();
    request.flags = {{"StandardFlag", VARIANT_TRUE}};
    request.pdfStandard = 6;
    TransferConversionSettings(&settings, &request);
    EXPECT_EQ(settings.methods(), (std::vector<DISPID>{99, 109}));
    EXPECT_EQ(put(108).lVal, 6);
    EXPECT_EQ(put(124).lVal, 0);

    settings.calls.clear();
    TransferConversionSettings(nullptr, &request);
    TransferConversionSettings(&settings, nullptr);
    EXPECT_TRUE(settings.calls.empty());
}

TEST_F(Request, SecurityPrintAndChangeRules) {
    struct Case {
        long compatibility, mode, printLevel, changes;
        long level36;  // 0: not put
        VARIANT_BOOL p28, p29, c30, c31, c32, c33;
    };
    const VARIANT_BOOL T = VARIANT_TRUE, F = VARIANT_FALSE;
    for (const Case& k : {Case{7, 1, 1, 0x1, 16, T, F, F, F, F, T}, Case{7, 1, 2, 0xA, 16, T, T, T, F, T, F},
                          Case{7, 1, 0, 0x4, 16, F, F, F, T, F, F}, Case{4, 1, 1, 0, 5, T, T, F, F, F, F},
                          Case{7, 0, 3, 0xF, 5, T, T, T, T, T, T}, Case{7, 2, 3, 0, 0, F, F, F, F, F, F}}) {
        FakeSecurity security;
        security.mode = k.mode;
        security.printLevel = k.printLevel;
        security.changeFlags = k.changes;
        settings.values = {{60, _variant_t(k.compatibility)}};
        settings.values[28] = _variant_t(false);
        settings.values[29] = _variant_t(false);
        TransferSecuritySettings(&settings, &security);
        EXPECT_EQ(settings.values.count(36) ? put(36).lVal : 0, k.level36) << k.mode << k.printLevel;
        const std::pair<DISPID, VARIANT_BOOL> expected[] = {{28, k.p28}, {29, k.p29}, {30, k.c30},
                                                            {31, k.c31}, {32, k.c32}, {33, k.c33}};
        for (const auto& [id, value] : expected) EXPECT_EQ(put(id).boolVal, value) << id << " mode " << k.mode;
        EXPECT_EQ(std::u16string(put(39).bstrVal), u"open");
        EXPECT_EQ(std::u16string(put(83).bstrVal), u"policy");
        EXPECT_EQ(put(35).boolVal, VARIANT_TRUE);
    }
}

TEST_F(Request, SecurityObjectReachesTheTransfer) {
    FakeSecurity security;
    request.security = &security;
    settings.values = {{60, _variant_t(7L)}};
    TransferConversionSettings(&settings, &request);
    EXPECT_EQ(std::u16string(put(40).bstrVal), u"perm");
    EXPECT_EQ(security.refs, 1u);  // every reference given back

    FakeSettings not_security;  // answers no IRequestSecurity: left as it is
    request.security = &not_security;
    settings.values.clear();
    TransferConversionSettings(&settings, &request);
    EXPECT_EQ(settings.values.count(37), 0u);
}

}  // namespace
