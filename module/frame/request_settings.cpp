#include "frame/request_settings.h"

#include "frame/request_transfer.h"
#include "frame/request_value.h"
#include "support/product_server.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr DISPID kActionTargetRequested = 142;

enum ActionKind : long {
    kConvertWithSettings = 0,
    kConvert = 1,
    kShare = 2,
    kReview = 3,
    kActionTarget = 7,
    kSign = 8,
};

}  // namespace

int ApplyRequestSettings(const RequestSettingsTarget& target, IUnknown* settings) {
    if (!settings || !target.options) return kScbxErrorFailed;
    IConversionRequest* raw = nullptr;
    if (FAILED(settings->QueryInterface(uuid_of<IConversionRequest>(), reinterpret_cast<void**>(&raw))) || !raw)
        return kScbxErrorFailed;
    IConversionRequestPtr request(raw, false);
    ConversionOptions& o = *target.options;

    const long kind = request_value(request.GetInterfacePtr(), &IConversionRequest::get_ActionKind);
    o.shareRequestAllowed = 0;
    o.instantLinkFlag = request_flag(request.GetInterfacePtr(), &IConversionRequest::get_StandardFlag);
    auto share_allowed = [&] { return target.isShareAllowed && target.isShareAllowed() ? 1 : 0; };

    switch (kind) {
        case kConvertWithSettings:
            if (target.silentRequest) *target.silentRequest = 1;
            TransferConversionSettings(target.settingsObject, request.GetInterfacePtr());
            o.reviewRequest = request_flag(request.GetInterfacePtr(), &IConversionRequest::get_Review);
            o.shareRequest = request_flag(request.GetInterfacePtr(), &IConversionRequest::get_ShareLink);
            if (target.actionTarget)
                *target.actionTarget = request_text(request.GetInterfacePtr(), &IConversionRequest::get_ActionTarget);
            o.signRequest = request_flag(request.GetInterfacePtr(), &IConversionRequest::get_Sign);
            break;
        case kConvert:
            o.shareRequest = o.reviewRequest = o.signRequest = 0;
            break;
        case kShare:
            o.shareRequest = 1;
            o.reviewRequest = o.signRequest = 0;
            o.shareRequestAllowed = share_allowed();
            break;
        case kReview:
            o.shareRequest = 0;
            o.reviewRequest = 1;
            o.signRequest = 0;
            o.shareRequestAllowed = share_allowed();
            break;
        case kActionTarget:
            o.shareRequest = o.reviewRequest = 0;
            if (target.actionTarget)
                *target.actionTarget = request_text(request.GetInterfacePtr(), &IConversionRequest::get_ActionTarget);
            product_server::PutSettingFlag(target.settingsObject, kActionTargetRequested, true);
            o.signRequest = 0;
            break;
        case kSign:
            o.shareRequest = o.reviewRequest = 0;
            o.signRequest = 1;
            break;
        default:
            break;
    }

    _variant_t record;
    HRESULT hr = request->get_RequestRecord(&record);
    if (FAILED(hr)) _com_issue_errorex(hr, request.GetInterfacePtr(), uuid_of<IConversionRequest>());
    if (record.vt == VT_RECORD && record.pvRecord && target.requestRecord)
        *target.requestRecord = static_cast<ConversionRequestRecord*>(record.pvRecord);
    return 0;
}
