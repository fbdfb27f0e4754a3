#include "frame/request_transfer.h"

#include "frame/request_value.h"
#include "support/product_server.h"

namespace {

using product_server::PutSetting;
using product_server::PutSettingFlag;
using product_server::PutSettingInt;
using Request = IConversionRequest;
using FlagGetter = HRESULT (STDMETHODCALLTYPE Request::*)(VARIANT_BOOL*);

// The flag as the request gives it, as VT_BOOL.
_variant_t flag_variant(VARIANT_BOOL value) {
    _variant_t v;
    v.vt = VT_BOOL;
    v.boolVal = value;
    return v;
}

void copy_flag(IDispatch* settings, DISPID id, Request* request, FlagGetter getter) {
    PutSetting(settings, id, flag_variant(request_value(request, getter)));
}

struct FlagCopy {
    DISPID id;
    FlagGetter getter;
};

void copy_flags(IDispatch* settings, Request* request, std::initializer_list<FlagCopy> copies) {
    for (const FlagCopy& c : copies) copy_flag(settings, c.id, request, c.getter);
}

}  // namespace

int TransferConversionSettings(IDispatch* settings, IConversionRequest* request) {
    if (!settings || !request) return 0;
    IDispatchPtr settings_ref(settings);
    IConversionRequestPtr request_ref(request);

    if (!request_value(request, &Request::get_StandardFlag) && request_value(request, &Request::get_PdfStandard) == -1)
        product_server::Invoke(settings, product_server::kSettingsResetStandard, DISPATCH_METHOD);

    copy_flags(settings, request,
               {{77, &Request::get_CopyTo77},
                {78, &Request::get_NoPrompt},
                {79, &Request::get_EngineStatusHooks},
                {4, &Request::get_PromptForFileName},
                {5, &Request::get_ShareLink},
                {7, &Request::get_ViewResult},
                {11, &Request::get_CopyTo11},
                {12, &Request::get_ConvertDocumentInfo},
                {13, &Request::get_ConvertInternalLinks},
                {15, &Request::get_ConvertExternalLinks},
                {16, &Request::get_ConvertInternalLinks},
                {17, &Request::get_CopyTo17},
                {9, &Request::get_CopyTo9},
                {41, &Request::get_CreateTaggedPdf},
                {85, &Request::get_ConvertAnimations},
                {42, &Request::get_CreateBookmarks},
                {43, &Request::get_CopyTo43}});
    PutSetting(settings, 46, _variant_t(request_text(request, &Request::get_OutputPath)));
    copy_flags(settings, request,
               {{47, &Request::get_AttachSourceFile},
                {48, &Request::get_ConvertTransitions},
                {49, &Request::get_KeepPrintOutputType},
                {52, &Request::get_CopyTo52},
                {53, &Request::get_CopyTo53},
                {54, &Request::get_ConvertMultimedia},
                {55, &Request::get_CopyTo55},
                {56, &Request::get_CopyTo56},
                {57, &Request::get_ConvertDocumentInfo},
                {61, &Request::get_CopyTo61},
                {132, &Request::get_CopyTo132},
                {64, &Request::get_ConvertHiddenSlides},
                {74, &Request::get_RenderEffects},
                {106, &Request::get_ConvertComments}});
    PutSettingInt(settings, 124, request_value(request, &Request::get_UseEmfRoute) ? 1 : 0);
    copy_flags(settings, request, {{141, &Request::get_CopyTo141}});

    if (!request_value(request, &Request::get_StandardFlag))
        PutSettingFlag(settings, 111, false);
    else
        PutSettingInt(settings, 108, request_value(request, &Request::get_PdfStandard));

    PutSetting(settings, 18, _variant_t(request_text(request, &Request::get_JobOptionsName)));
    PutSettingFlag(settings, 73, false);

    _variant_t ranges;
    HRESULT hr = request->get_SlideRanges(&ranges);
    if (FAILED(hr)) _com_issue_errorex(hr, request, uuid_of<IConversionRequest>());
    VARIANT by_ref;
    VariantInit(&by_ref);
    by_ref.vt = VT_VARIANT | VT_BYREF;
    by_ref.pvarVal = &ranges;
    product_server::Invoke(settings, product_server::kSettingsPutSlideRanges, DISPATCH_METHOD, {_variant_t(by_ref)});

    copy_flags(settings, request,
               {{89, &Request::get_CopyTo89}, {86, &Request::get_CopyTo86}, {145, &Request::get_PdfUaIdentification}});

    IUnknownPtr security_settings(request_value(request, &Request::get_SecuritySettings), false);
    if (security_settings) {
        IRequestSecurity* security = nullptr;
        if (SUCCEEDED(
                security_settings->QueryInterface(uuid_of<IRequestSecurity>(), reinterpret_cast<void**>(&security))) &&
            security) {
            IRequestSecurityPtr security_ref(security, false);
            TransferSecuritySettings(settings, security);
        }
    } else {
        ResetSecuritySettings(settings);
    }

    product_server::Invoke(settings, product_server::kSettingsEndTransfer, DISPATCH_METHOD);
    return 0;
}

void TransferSecuritySettings(IDispatch* settings, IRequestSecurity* security) {
    using Security = IRequestSecurity;
    if (!settings || !security) return;
    if (product_server::GetSettingInt(settings, 60) < 5) {
        HRESULT hr = security->put_SecurityMode(0);
        if (FAILED(hr)) _com_issue_errorex(hr, security, uuid_of<IRequestSecurity>());
    }
    const long mode = request_value(security, &Security::get_SecurityMode);
    if (mode == 0)
        PutSettingInt(settings, 36, 5);
    else if (mode == 1)
        PutSettingInt(settings, 36, 16);

    PutSetting(settings, 37, flag_variant(request_value(security, &Security::get_RequireOpenPassword)));
    PutSetting(settings, 39, _variant_t(request_text(security, &Security::get_OpenPassword)));
    PutSetting(settings, 38, flag_variant(request_value(security, &Security::get_RestrictPermissions)));
    PutSetting(settings, 40, _variant_t(request_text(security, &Security::get_PermissionsPassword)));

    const long print_level = request_value(security, &Security::get_PrintLevel);
    if (print_level == 0) {
        PutSettingFlag(settings, 28, false);
        PutSettingFlag(settings, 29, false);
    }
    if (mode == 0 && print_level != 0) {
        PutSettingFlag(settings, 28, true);
        PutSettingFlag(settings, 29, true);
    } else if (mode != 0 && (print_level == 1 || print_level == 2)) {
        PutSettingFlag(settings, 28, true);
        PutSettingFlag(settings, 29, print_level == 2);
    }

    for (DISPID id : {30, 31, 32, 33}) PutSettingFlag(settings, id, false);
    const long changes = request_value(security, &Security::get_ChangeFlags);
    if (changes & 0x1) PutSettingFlag(settings, 33, true);
    if (changes & 0x2) PutSettingFlag(settings, 32, true);
    if (changes & 0x4) PutSettingFlag(settings, 31, true);
    if (changes & 0x8) PutSettingFlag(settings, 30, true);

    PutSetting(settings, 34, flag_variant(request_value(security, &Security::get_AllowAccessibility)));
    PutSetting(settings, 35, flag_variant(request_value(security, &Security::get_AllowCopy)));
    PutSetting(settings, 59, flag_variant(request_value(security, &Security::get_CopyTo59)));
    PutSetting(settings, 75, flag_variant(request_value(security, &Security::get_CopyTo75)));
    PutSetting(settings, 82, flag_variant(request_value(security, &Security::get_CopyTo82)));
    PutSetting(settings, 83, _variant_t(request_text(security, &Security::get_CopyTo83)));
}

void ResetSecuritySettings(IDispatch* settings) {
    if (!settings) return;
    const _variant_t empty(u"");
    PutSettingFlag(settings, 37, false);
    PutSetting(settings, 39, empty);
    PutSettingFlag(settings, 38, false);
    PutSetting(settings, 40, empty);
    for (DISPID id = 28; id <= 35; ++id) PutSettingFlag(settings, id, true);
    PutSettingFlag(settings, 59, false);
    PutSettingFlag(settings, 75, false);
    PutSettingFlag(settings, 82, false);
    PutSetting(settings, 83, empty);
}
