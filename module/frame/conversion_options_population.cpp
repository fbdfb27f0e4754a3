/*
 * Copies numbered settings into the options record and derives a few fields that depend on several
 * settings, on PowerPoint's version or on the route. The start step has to run before the full
 * one, because the full step branches on the conversion route and does not read it itself. An
 * exception from a read ends the step and becomes an error code in the public function, so nothing
 * is thrown to the caller.
 */
#include "frame/conversion_options_population.h"

#include "support/conversion_route.h"
#include "support/dispatch_by_name.h"
#include "support/product_server.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

using product_server::GetSettingFlag;
using product_server::GetSettingInt;
using product_server::GetSettingString;

// These two names fill in for output conditions that the settings leave empty.
constexpr const char16_t* kDefaultRgbCondition = u"sRGB IEC61966-2.1";
constexpr const char16_t* kDefaultCmykCondition = u"U.S. Web Coated (SWOP) v2";

// Brings a nonzero flag, such as the -1 of VARIANT_TRUE, to exactly 1.
int32_t one_or_zero(int32_t flag) { return flag != 0 ? 1 : 0; }

bool is_empty(const _bstr_t& text) { return text.length() == 0; }

// A property read by name leaves the result empty when the object has no
// such property, which then reads as 0.
int32_t flag_by_name(IDispatch* settings, const char16_t* name) {
    _variant_t value;
    if (FAILED(GetPropertyByName(settings, name, &value))) return 0;
    if (value.vt == VT_EMPTY) return 0;
    // A true property arrives as VARIANT_TRUE, so the field then holds -1; compare it with zero,
    // not with 1.
    return int32_t(value.boolVal);
}

// Has no handler of its own: an exception goes up to PopulateConversionOptions. The order matters
// where a later line overrides or tests an earlier field.
void populate(ConversionOptions& o, const ConversionOptionsContext& context) {
    IDispatch* s = context.settingsObject;
    o.noPrompt = GetSettingFlag(s, 78);
    // Passed on at once, so the caller has the copy even if a later read fails.
    if (context.noPromptCopy) *context.noPromptCopy = o.noPrompt;
    o.engineStatusHooks = GetSettingFlag(s, 79);
    o.saveWithoutAsking = GetSettingFlag(s, 44);
    o.limitShapeCount = GetSettingFlag(s, 113);
    o.maxShapeCount = GetSettingInt(s, 114);
    o.limitGradientRasters = GetSettingFlag(s, 121);
    o.pdfStandard = GetSettingInt(s, 108);
    o.groupColorModel = GetSettingInt(s, 84);
    o.rgbOutputCondition = GetSettingString(s, 119);
    o.cmykOutputCondition = GetSettingString(s, 120);
    // Depends on the version alone here; reconciliation clears it again when effects are not
    // rendered.
    o.collectEffectShapes = context.powerPointVersion >= 12 ? 1 : 0;
    if (is_empty(o.rgbOutputCondition)) o.rgbOutputCondition = kDefaultRgbCondition;
    if (is_empty(o.cmykOutputCondition)) o.cmykOutputCondition = kDefaultCmykCondition;
    // A negative maximum switches the limit off: flag 1 with maximum -1 ends as flag 0, while a
    // maximum of 0 leaves the flag alone.
    if (o.maxShapeCount < 0) o.limitShapeCount = 0;

    o.viewResult = GetSettingFlag(s, 7);
    o.convertDocumentInfo = GetSettingFlag(s, 12);
    o.createTaggedPdf = GetSettingFlag(s, 41);
    o.createBookmarks = GetSettingFlag(s, 42);
    o.attachSourceFile = GetSettingFlag(s, 47);
    o.convertTransitions = GetSettingFlag(s, 48);
    const bool emf_route = o.conversionRoute == kRouteEmf;
    // The EMF route ignores setting 49. The version 9 rule further down can still turn the field
    // back on.
    o.keepPrintOutputType = emf_route ? 0 : one_or_zero(GetSettingFlag(s, 49));

    o.convertMultimedia = GetSettingFlag(s, 54);
    o.convertHiddenSlides = GetSettingFlag(s, 64);
    o.renderEffects = GetSettingFlag(s, 74);
    o.convertAnimations = GetSettingFlag(s, 85);
    o.convertComments = GetSettingFlag(s, 106);
    // Comes from whether the control is registered on this machine, not from a setting.
    o.convert3D = IsL3DControlRegistered();

    o.convertExternalLinks = GetSettingFlag(s, 15);
    o.convertInternalLinks = GetSettingFlag(s, 16);
    o.linkBorderWidth = GetSettingInt(s, 22);
    o.linkBorderStyle = GetSettingInt(s, 23);
    o.linkHighlightMode = GetSettingInt(s, 24);
    o.linkColor = GetSettingInt(s, 25);
    o.linkDestinationFit = GetSettingInt(s, 14);
    o.extraSaveFlag = GetSettingFlag(s, 45);
    o.saveMode = GetSettingInt(s, 58);

    o.permissionsPassword = GetSettingString(s, 40);
    o.openPassword = GetSettingString(s, 39);
    o.requireOpenPassword = GetSettingFlag(s, 37);
    o.restrictPermissions = GetSettingFlag(s, 38);
    o.allowPrinting = GetSettingFlag(s, 28);
    o.allowChanges = GetSettingFlag(s, 30);
    o.allowAnnotationChanges = GetSettingFlag(s, 31);
    o.allowFormFilling = GetSettingFlag(s, 32);
    o.securityLevel = GetSettingInt(s, 36);
    o.allowHighQualityPrinting = GetSettingFlag(s, 29);
    o.allowAssembly = GetSettingFlag(s, 33);
    o.allowAccessibilityExtraction = GetSettingFlag(s, 34);
    o.ExtractFromDoc = flag_by_name(s, u"ExtractFromDoc");
    o.AllowPlainTextMetaData = flag_by_name(s, u"AllowPlainTextMetaData");

    o.compatibilityLevel = GetSettingInt(s, 60);
    // A password option counts only together with a password that is not empty:
    // requireOpenPassword 1 with an empty openPassword gives 0. The FIPS check relies on this
    // early value; reconciliation computes it again once the standard is settled.
    o.applySecurity = ((o.requireOpenPassword && !is_empty(o.openPassword)) ||
                       (o.restrictPermissions && !is_empty(o.permissionsPassword)))
                          ? 1
                          : 0;
    o.rangeStart = GetSettingInt(s, 103);
    o.rangeEnd = GetSettingInt(s, 104);
    // The reverse of keepPrintOutputType: setting 136 matters on the EMF route only.
    o.attachJobOptions = emf_route ? one_or_zero(GetSettingFlag(s, 136)) : 0;

    o.slideRangeMode = GetSettingInt(s, 128);
    // The ranges are fetched in mode 3 only; in other modes slideRanges keeps what it held.
    if (o.slideRangeMode == 3) {
        o.slideRanges.Clear();
        VARIANT by_ref;
        VariantInit(&by_ref);
        // The argument is a reference to the record's own variant, so the settings object writes
        // the ranges straight into it. It is cleared first so that no earlier value is left
        // behind. by_ref itself owns nothing and needs no clearing.
        by_ref.vt = VT_VARIANT | VT_BYREF;
        by_ref.pvarVal = &o.slideRanges;
        product_server::Invoke(s, product_server::kSettingsGetSlideRanges, DISPATCH_METHOD, {_variant_t(by_ref)});
    }
    // Placed after the route rule so that version 9 wins over the 0 set there.
    if (context.powerPointVersion == 9) o.keepPrintOutputType = 1;

    o.timeConversion = GetSettingFlag(s, 135);
    // An empty callback is allowed and simply means that no timing starts.
    if (o.timeConversion && context.startConversionTiming) context.startConversionTiming();
    o.pdfUaIdentification = GetSettingFlag(s, 145);
}

}  // namespace

int PopulatePreConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context) {
    try {
        options.noPrompt = GetSettingFlag(context.settingsObject, 78);
        options.pdfUaIdentification = GetSettingFlag(context.settingsObject, 145);
        return 0;
    } catch (...) {
        return kScbxErrorFailed;
    }
}

int PopulateStartConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context) {
    try {
        IDispatch* s = context.settingsObject;
        options.promptForFileName = GetSettingFlag(s, 4);
        options.jobOptionsName = GetSettingString(s, 18);
        options.finalPdfName = GetSettingString(s, 46);
        options.conversionRoute = GetSettingInt(s, 124);
        return 0;
    } catch (...) {
        return kScbxErrorFailed;
    }
}

int PopulateConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context) {
    try {
        populate(options, context);
        return 0;
    } catch (...) {
        return kScbxErrorFailed;
    }
}
