/*
 * Tests the populated options against the presentation and the registry before any document state
 * is touched. The slide check runs first and its failure skips the FIPS check, so at most one
 * message appears.
 */
#include "frame/conversion_options_validation.h"

#include "support/message_boxes.h"
#include "support/registry_helpers.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr int kCaptionId = 3003;
constexpr UINT kWarning = 0x30;  // MB_OK | MB_ICONWARNING
constexpr const char16_t* kGeneralKey = u"Software\\Torvane\\Torvane Lumora\\KX\\VWGeneral";

// Marks the error as shown and returns the failure code, so a check can end with this call.
int fail_with_message(int id, const ConversionOptionsContext& context) {
    ShowMessageBoxById(id, kCaptionId, kWarning, 1, context.boxes);
    if (context.errorShown) *context.errorShown = 1;
    return kScbxErrorFailed;
}

// Stops at the first slide that is not hidden, counting down from the last. A presentation without
// slides gives false, the same as one with all slides hidden.
bool has_visible_slide(PowerPoint::_Presentation* presentation) {
    if (!presentation) _com_issue_error(E_POINTER);
    PowerPoint::SlidesPtr slides = presentation->GetSlides();
    if (!slides) _com_issue_error(E_POINTER);
    for (long i = slides->GetCount(); i >= 1; --i) {
        PowerPoint::_SlidePtr slide = slides->Item(_variant_t(i));
        if (!slide) _com_issue_error(E_POINTER);
        PowerPoint::SlideShowTransitionPtr transition = slide->GetSlideShowTransition();
        if (!transition) _com_issue_error(E_POINTER);
        if (transition->GetHidden() == 0) return true;
    }
    return false;
}

}  // namespace

int VerifyVisibleSlides(const ConversionOptionsContext& context) {
    try {
        if (has_visible_slide(context.presentation)) return 0;
    } catch (const _com_error&) {
        // Not a finding about the slides: the export reports the failure.
        return kScbxErrorFailed;
    }
    return fail_with_message(209, context);
}

int VerifyFipsMode(const ConversionOptions& options, const ConversionOptionsContext& context) {
    // Relies on the applySecurity value from the population step.
    if (!options.applySecurity) return 0;
    DWORD value = 0;
    // A registry value that is missing or unreadable counts as FIPS mode off.
    if (!ReadRegistryDword(HKEY_CURRENT_USER, kGeneralKey, u"bFIPSMode", value) || value == 0) return 0;
    return fail_with_message(context.powerPointVersion < 12 ? 947 : 953, context);
}

int ValidateConversionOptions(const ConversionOptions& options, const ConversionOptionsContext& context) {
    // When hidden slides are converted too, the slides are not looked at.
    if (!options.convertHiddenSlides && VerifyVisibleSlides(context) != 0) return kScbxErrorFailed;
    return VerifyFipsMode(options, context);
}
