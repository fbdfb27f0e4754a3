/*
 * Answers, property by property, what the PowerPoint module asks about a conversion. Many getters
 * read a numbered setting from the object's own settings store; others return what the constructor
 * worked out from the command line, such as the action kind, the review and share flags and the
 * request record. The security answers sit in a second object, which exists only when a password
 * was given and takes the password texts over from the caller. The finished request leaves
 * make_conversion_request with one reference, which the caller releases.
 */
#include "conversion_request.h"

#include <utility>

#include "command_line.h"
#include "passwords.h"
#include "settings_store.h"
#include "win/dispatch_table.h"
#include "win/unicode.h"

namespace scribex {

namespace {

// The three overloads share one contract: a null out gives E_POINTER, otherwise the value is
// written. The type of out picks the overload. This one translates, because VARIANT_TRUE is -1 and
// not the 1 a bool would turn into.
HRESULT give(VARIANT_BOOL* out, bool value) {
    if (!out) return E_POINTER;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT give(long* out, long value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}
// Allocates a new string on each call, which the receiver frees. The length is passed along, so
// the text is not cut at a null character.
HRESULT give(BSTR* out, const std::u16string& value) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(value.data(), UINT(value.size()));
    // A null BSTR is a valid empty string in COM, so null means out of memory only when there was
    // text to copy.
    return *out || value.empty() ? S_OK : E_OUTOFMEMORY;
}

// The security half of the request answers from the user's settings: the
// module copies these answers over its own settings, so a fixed answer here
// would override what the user chose.
class RequestSecurity : public win::DispatchObject<RequestSecurity, IRequestSecurity> {
public:
    // Swaps the texts out of the caller's object, so the passwords are not held in two places.
    // Whoever needs to know whether there were passwords has to ask before this runs.
    RequestSecurity(const product::SettingsStore& settings, Passwords& passwords) : settings_(settings) {
        std::swap(passwords_.open, passwords.open);
        std::swap(passwords_.permissions, passwords.permissions);
        // Levels below 6 give mode 0, the others mode 1: 5 gives 0 and 6 gives 1. The level is
        // read once, because put_SecurityMode may replace the mode later.
        mode_ = settings_.number(kSecurityLevel) < 6 ? 0 : 1;
    }
    // One table for the class, built on first use and shared by its objects.
    static const win::DispatchTable<RequestSecurity>& dispatch_table() {
        static const win::DispatchTable<RequestSecurity> table{};
        return table;
    }
    // Mode 0 is the older permission scheme (RC4), mode 1 the newer (AES);
    // the product may lower the mode for old compatibility levels.
    STDMETHODIMP get_SecurityMode(long* v) override { return give(v, mode_); }
    // Changes this object's answer only; the level in the settings stays. The comma expression
    // assigns first and then yields S_OK.
    STDMETHODIMP put_SecurityMode(long v) override { return mode_ = v, S_OK; }
    // The text itself is the switch: an open password is required exactly when one was given.
    // get_RestrictPermissions follows the same rule with the other password, and both can be true
    // together.
    STDMETHODIMP get_RequireOpenPassword(VARIANT_BOOL* v) override { return give(v, !passwords_.open.empty()); }
    STDMETHODIMP get_OpenPassword(BSTR* v) override { return give(v, passwords_.open); }
    STDMETHODIMP get_RestrictPermissions(VARIANT_BOOL* v) override { return give(v, !passwords_.permissions.empty()); }
    STDMETHODIMP get_PermissionsPassword(BSTR* v) override { return give(v, passwords_.permissions); }
    // 0 no printing, 1 low resolution only, 2 high resolution.
    STDMETHODIMP get_PrintLevel(long* v) override {
        // The high-quality setting counts only while printing is allowed: with 28 off the answer
        // is 0 whatever 29 says; with 28 on, 29 decides between 2 and 1.
        if (!settings_.flag(kAllowPrinting)) return give(v, 0L);
        return give(v, settings_.flag(kAllowHighQualityPrinting) ? 2L : 1L);
    }
    // 0x1 assembly, 0x2 form filling, 0x4 annotations, 0x8 other changes.
    STDMETHODIMP get_ChangeFlags(long* v) override {
        // The four bits are independent: assembly and form filling alone give 0x1 | 0x2 = 3, and
        // nothing allowed gives 0.
        long flags = 0;
        if (settings_.flag(kAllowAssembly)) flags |= 0x1;
        if (settings_.flag(kAllowFormFilling)) flags |= 0x2;
        if (settings_.flag(kAllowAnnotationChanges)) flags |= 0x4;
        if (settings_.flag(kAllowChanges)) flags |= 0x8;
        return give(v, flags);
    }
    STDMETHODIMP get_AllowCopy(VARIANT_BOOL* v) override { return give(v, settings_.flag(kAllowCopy)); }
    STDMETHODIMP get_AllowAccessibility(VARIANT_BOOL* v) override {
        return give(v, settings_.flag(kAllowAccessibilityExtraction));
    }
    // In the CopyTo getters, here and in ConversionRequest, the number in the name is the number
    // of the setting read. 83 is a text, the others are flags.
    STDMETHODIMP get_CopyTo59(VARIANT_BOOL* v) override { return give(v, settings_.flag(59)); }
    STDMETHODIMP get_CopyTo75(VARIANT_BOOL* v) override { return give(v, settings_.flag(75)); }
    STDMETHODIMP get_CopyTo82(VARIANT_BOOL* v) override { return give(v, settings_.flag(82)); }
    STDMETHODIMP get_CopyTo83(BSTR* v) override { return give(v, settings_.text(83)); }

private:
    // Numbers of settings in the store, not an order: renumbering one would make its getter answer
    // from another setting.
    enum : DISPID {
        kAllowPrinting = 28,
        kAllowHighQualityPrinting = 29,
        kAllowChanges = 30,
        kAllowAnnotationChanges = 31,
        kAllowFormFilling = 32,
        kAllowAssembly = 33,
        kAllowAccessibilityExtraction = 34,
        kAllowCopy = 35,
        kSecurityLevel = 36,
    };
    // Held by value, so the object does not need the caller's store to outlive it.
    product::SettingsStore settings_;
    long mode_ = 1;
    Passwords passwords_;
};

class ConversionRequest : public win::DispatchObject<ConversionRequest, IConversionRequest> {
public:
    // Works out everything that depends on the Options here, because the object keeps no reference
    // to them.
    ConversionRequest(const Options& o, const product::SettingsStore& s, Passwords& passwords) : settings_(s) {
        // Has to come before the next statement: building the security object takes the texts out
        // of passwords, and the kind depends on whether there were any.
        kind_ = action_kind(o, passwords.any());
        // Attach with false takes over the new object's first reference without counting another,
        // so releasing security_ ends it. Without passwords security_ stays null.
        if (passwords.any()) security_.Attach(static_cast<IRequestSecurity*>(new RequestSecurity(s, passwords)), false);
        review_ = o.request == "review";
        sign_ = o.request == "sign";
        // Either side can ask for a share: the command line or setting 5.
        share_ = o.request == "share" || settings_.flag(5);
        target_ = win::to_utf16(o.action_target);
        output_ = settings_.text(46);
        // A share answers as the Home tab's Share button does; the module's
        // share log knows the ribbon's controls only.
        standard_ = o.request != "share" || o.share_synchronous;
        // record_ becomes the owner of these three strings. entry_, host_ and label_ only carry
        // them there and must not be freed too; they may be stale once the module has replaced a
        // text in the record.
        entry_ = SysAllocString(o.request == "share" ? u"Share_Home_Tab_Click" : u"Scribex_CommandLine");
        host_ = SysAllocString(u"Powerpoint");
        label_ = SysAllocString(win::to_utf16(command_name(o.command)).c_str());
        record_ = {entry_, host_, label_, 0};
    }
    // SysFreeString accepts null, so a text that could not be allocated needs no test.
    ~ConversionRequest() override {
        // The record owns its texts: the module frees the ones it replaces
        // with its own, so only what the record holds now is left to free.
        for (BSTR b : {record_.entryPointId, record_.hostName, record_.label}) SysFreeString(b);
    }
    static const win::DispatchTable<ConversionRequest>& dispatch_table() {
        static const win::DispatchTable<ConversionRequest> table{};
        return table;
    }

    STDMETHODIMP get_ViewResult(VARIANT_BOOL* v) override { return flag(v, 7); }
    STDMETHODIMP get_PromptForFileName(VARIANT_BOOL* v) override { return flag(v, 4); }
    STDMETHODIMP get_OutputPath(BSTR* v) override { return give(v, output_); }
    STDMETHODIMP get_ShareLink(VARIANT_BOOL* v) override { return give(v, share_); }
    STDMETHODIMP get_Review(VARIANT_BOOL* v) override { return give(v, review_); }
    STDMETHODIMP get_JobOptionsName(BSTR* v) override { return give(v, settings_.text(18)); }
    STDMETHODIMP get_AttachSourceFile(VARIANT_BOOL* v) override { return flag(v, 47); }
    STDMETHODIMP get_CreateTaggedPdf(VARIANT_BOOL* v) override { return flag(v, 41); }
    STDMETHODIMP get_CreateBookmarks(VARIANT_BOOL* v) override { return flag(v, 42); }
    STDMETHODIMP get_ConvertExternalLinks(VARIANT_BOOL* v) override { return flag(v, 15); }
    STDMETHODIMP get_CopyTo43(VARIANT_BOOL* v) override { return flag(v, 43); }
    STDMETHODIMP get_ActionKind(long* v) override { return give(v, kind_); }
    // Null together with S_OK is the normal answer for a request without passwords, so the
    // receiver has to test the pointer.
    STDMETHODIMP get_SecuritySettings(IUnknown** v) override {
        if (!v) return E_POINTER;
        *v = security_ ? static_cast<IUnknown*>(security_.GetInterfacePtr()) : nullptr;
        // The receiver gets a reference of its own to release; security_ keeps its own.
        if (*v) (*v)->AddRef();
        return S_OK;
    }
    STDMETHODIMP get_ConvertDocumentInfo(VARIANT_BOOL* v) override { return flag(v, 12); }
    STDMETHODIMP get_CopyTo52(VARIANT_BOOL* v) override { return flag(v, 52); }
    STDMETHODIMP get_CopyTo61(VARIANT_BOOL* v) override { return flag(v, 61); }
    STDMETHODIMP get_ConvertMultimedia(VARIANT_BOOL* v) override { return flag(v, 54); }
    STDMETHODIMP get_ConvertHiddenSlides(VARIANT_BOOL* v) override { return flag(v, 64); }
    STDMETHODIMP get_ConvertTransitions(VARIANT_BOOL* v) override { return flag(v, 48); }
    STDMETHODIMP get_ConvertAnimations(VARIANT_BOOL* v) override { return flag(v, 85); }
    STDMETHODIMP get_KeepPrintOutputType(VARIANT_BOOL* v) override { return flag(v, 49); }
    STDMETHODIMP get_CopyTo55(VARIANT_BOOL* v) override { return flag(v, 55); }
    STDMETHODIMP get_CopyTo9(VARIANT_BOOL* v) override { return flag(v, 9); }
    STDMETHODIMP get_CopyTo56(VARIANT_BOOL* v) override { return flag(v, 56); }
    STDMETHODIMP get_CopyTo53(VARIANT_BOOL* v) override { return flag(v, 53); }
    STDMETHODIMP get_ConvertInternalLinks(VARIANT_BOOL* v) override { return flag(v, 16); }
    STDMETHODIMP get_CopyTo11(VARIANT_BOOL* v) override { return flag(v, 11); }
    STDMETHODIMP get_CopyTo17(VARIANT_BOOL* v) override { return flag(v, 17); }
    STDMETHODIMP get_CopyTo77(VARIANT_BOOL* v) override { return flag(v, 77); }
    STDMETHODIMP get_NoPrompt(VARIANT_BOOL* v) override { return flag(v, 78); }
    STDMETHODIMP get_EngineStatusHooks(VARIANT_BOOL* v) override { return flag(v, 79); }
    STDMETHODIMP get_RenderEffects(VARIANT_BOOL* v) override { return flag(v, 74); }
    STDMETHODIMP get_CopyTo89(VARIANT_BOOL* v) override { return flag(v, 89); }
    STDMETHODIMP get_CopyTo86(VARIANT_BOOL* v) override { return flag(v, 86); }
    STDMETHODIMP get_PdfStandard(long* v) override { return give(v, settings_.number(108)); }
    // Without ranges the variant stays VT_EMPTY; otherwise it carries a new string that the
    // receiver clears.
    STDMETHODIMP get_SlideRanges(VARIANT* v) override {
        if (!v) return E_POINTER;
        // Sets the type without looking at the old content, so the caller may pass uninitialised
        // memory, but a value still held there would not be freed.
        VariantInit(v);
        std::u16string ranges = settings_.text(147);
        if (ranges.empty()) return S_OK;
        v->vt = VT_BSTR;
        v->bstrVal = SysAllocString(ranges.c_str());
        return S_OK;
    }
    STDMETHODIMP get_ConvertComments(VARIANT_BOOL* v) override { return flag(v, 106); }
    STDMETHODIMP get_StandardFlag(VARIANT_BOOL* v) override { return give(v, standard_); }
    // Only the number 1 answers true; 0 and other numbers answer false.
    STDMETHODIMP get_UseEmfRoute(VARIANT_BOOL* v) override { return give(v, settings_.number(124) == 1); }
    // Gives out the address of record_ itself, not a copy. The module can therefore change the
    // record in place, and the pointer is good only while this request lives.
    STDMETHODIMP get_RequestRecord(VARIANT* v) override {
        if (!v) return E_POINTER;
        VariantInit(v);
        v->vt = VT_RECORD;
        v->pvRecord = &record_;
        // No record info is supplied, so the receiver has to know the layout of
        // ConversionRequestRecord.
        v->pRecInfo = nullptr;
        return S_OK;
    }
    STDMETHODIMP get_CopyTo132(VARIANT_BOOL* v) override { return flag(v, 132); }
    STDMETHODIMP get_CopyTo141(VARIANT_BOOL* v) override { return flag(v, 141); }
    STDMETHODIMP get_ActionTarget(BSTR* v) override { return give(v, target_); }
    STDMETHODIMP get_Sign(VARIANT_BOOL* v) override { return give(v, sign_); }
    STDMETHODIMP get_PdfUaIdentification(VARIANT_BOOL* v) override { return flag(v, 145); }

private:
    // Leaves the null check and the translation to VARIANT_BOOL to the bool overload of give.
    HRESULT flag(VARIANT_BOOL* out, DISPID setting) const { return give(out, settings_.flag(setting)); }

    product::SettingsStore settings_;
    long kind_ = kConvert;
    // standard_ turns false in one case only, a share asked for without --synchronous.
    bool review_ = false, sign_ = false, share_ = false, standard_ = true;
    std::u16string target_, output_;
    IRequestSecurityPtr security_;
    BSTR entry_ = nullptr, host_ = nullptr, label_ = nullptr;
    ConversionRequestRecord record_{};
};

}  // namespace

// The first match wins, so the order is the priority. Share with a password gives kSilent (0) and
// not kShare (2); review with an action target gives kReview (3); the target alone gives
// kViewTarget (7).
long action_kind(const Options& o, bool has_passwords) {
    if (o.silent || has_passwords) return kSilent;
    if (o.request == "share") return kShare;
    if (o.request == "review") return kReview;
    if (o.request == "sign") return kSign;
    if (!o.action_target.empty()) return kViewTarget;
    return kConvert;
}

// passwords is not const because its texts are taken out; the caller cannot count on them
// afterwards.
IConversionRequest* make_conversion_request(const Options& options, const product::SettingsStore& settings,
                                            Passwords& passwords) {
    return new ConversionRequest(options, settings, passwords);
}

}  // namespace scribex
