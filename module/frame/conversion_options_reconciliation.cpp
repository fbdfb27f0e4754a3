/*
 * Narrows the options in one pass whose order carries the logic: the output kind is settled first,
 * then tagging, then the PDF standard, and last the fields that depend on what remains. The
 * overload without print settings fetches them from the presentation and calls the other. A
 * cancelled warning returns at once and leaves the record partly narrowed, so the caller has to
 * stop the conversion on that result.
 */
#include "frame/conversion_options_reconciliation.h"

#include "support/conversion_route.h"
#include "support/localized_format.h"
#include "support/message_boxes.h"
#include "support/product_strings.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

constexpr int kCaptionId = 3003;
constexpr UINT kOkCancelWarning = 0x31;  // MB_OKCANCEL | MB_ICONWARNING
constexpr int kCancel = 2;               // IDCANCEL

// Standards 1, 3 and 5 are the forms that need tagging; the number after each is the form used
// without it.
bool conformance_a(int standard) { return standard == 1 || standard == 3 || standard == 5; }

bool pdf_a(int standard) { return standard >= 1 && standard <= 6; }

bool pdf_x(int standard) { return standard == 7 || standard == 8; }

// A kept flag is stored as exactly 1.
int32_t keep_if(int32_t flag, bool condition) { return flag != 0 && condition ? 1 : 0; }

// Both flags are needed: a silent request whose settings still allow prompts shows its warnings.
bool silent(const ConversionOptionsContext& context) { return context.boxes.silentRequest && context.boxes.noPrompt; }

// The tagging warning: the texts that name a standard carry three string
// placeholders, the name with "a", with "b", and with "a" again.
int show_tagging_warning(int id, int standard, const ConversionOptionsContext& context) {
    const MessageBoxOwner& owner = context.boxes;
    try {
        // Answers 1, the value of IDOK, when the box cannot be shown, so a missing object or a
        // failed lookup lets the conversion go on. The handler below does the same.
        if (!owner.strings || !owner.product) return 1;
        _bstr_t text, caption;
        GetLocalizedString(owner.strings, text, id);
        GetLocalizedString(owner.strings, caption, kCaptionId);
        // These are the ids TaggingWarningId returns for standards 1, 3 and 5; the other texts
        // have no placeholders to fill.
        if (id == 758 || id == 759 || id == 937 || id == 938) {
            std::u16string name(GetPdfStandardName(standard).GetString());
            std::u16string format(text.length() ? static_cast<const WCHAR*>(text) : u"", text.length());
            text = FillLocalizedString(format, {name + u"a", name + u"b", name + u"a"}).c_str();
        }
        return ShowProductMessageBox(owner.product, owner.hwnd, text, caption, kOkCancelWarning);
    } catch (...) {
        return 1;
    }
}

}  // namespace

// Version 12 has its own set of texts. For example, version 12 with several slides per page and
// standard 3 gives 937, and with standard 2 it gives 935.
int TaggingWarningId(int powerPointVersion, bool oneSlidePerPage, int pdfStandard) {
    const bool a = conformance_a(pdfStandard);
    if (powerPointVersion == 12) {
        if (oneSlidePerPage) return a ? 938 : 936;
        return a ? 937 : 935;
    }
    if (oneSlidePerPage) return a ? 759 : 213;
    return a ? 758 : 212;
}

int ReconcileConversionOptions(ConversionOptions& o, const PrintOutputSettings& print,
                               const ConversionOptionsContext& context) {
    const bool emf_route = o.conversionRoute == kRouteEmf;
    // The EMF route counts as slide output whatever output type the print options name.
    o.slidesOutput = (print.outputType == 1 || emf_route) ? 1 : 0;
    // Wider than slides: notes pages (5) and one-slide handouts (10) also have one slide on each
    // page, which is what bookmarks need.
    const bool one_slide_per_page = o.slidesOutput == 1 || print.outputType == 5 || print.outputType == 10;
    const bool slides = o.slidesOutput == 1;

    o.renderEffects = keep_if(o.renderEffects, slides && o.compatibilityLevel > 4 && !emf_route);
    o.convert3D = keep_if(o.convert3D, slides);
    o.forceFitToPage = keep_if(o.forceFitToPage, slides);
    o.convertTransitions = keep_if(o.convertTransitions, slides);
    o.setPageBoxes = keep_if(o.setPageBoxes, slides);
    // Uses setPageBoxes and forceFitToPage as narrowed just above, so output other than slides
    // gives 0.
    o.addFullSlideLine = (o.setPageBoxes && !emf_route && (print.fitToPage || o.forceFitToPage)) ? 1 : 0;

    // Tagging needs slide output. When it was asked for and cannot be had, this is the only
    // warning shown; the bookmark warning is for runs that did not ask for tagging.
    if (o.createTaggedPdf && !slides) {
        if (!silent(context)) {
            int id = TaggingWarningId(context.powerPointVersion, one_slide_per_page, o.pdfStandard);
            if (show_tagging_warning(id, o.pdfStandard, context) == kCancel) return kScbxCancelled;
        }
        // Also reached in a silent run, where tagging is dropped without a question.
        o.createTaggedPdf = 0;
    } else if (o.createBookmarks && !one_slide_per_page) {
        int id = context.powerPointVersion < 12 ? 211 : 934;
        if (ShowMessageBoxById(id, kCaptionId, kOkCancelWarning, 1, context.boxes) == kCancel) return kScbxCancelled;
    }
    o.createBookmarks = keep_if(o.createBookmarks, one_slide_per_page);
    if (o.createTaggedPdf) o.createTaggedPdf = 1;

    // Links, animations and multimedia go when tagging goes. A standard that needs tagging moves
    // to its partner, so 3 becomes 4.
    if (!o.createTaggedPdf) {
        o.convertExternalLinks = 0;
        o.convertInternalLinks = 0;
        o.convertAnimations = 0;
        o.convertMultimedia = 0;
        o.limitShapeCount = 0;
        if (conformance_a(o.pdfStandard)) o.pdfStandard += 1;
    }

    if (pdf_a(o.pdfStandard) || pdf_x(o.pdfStandard)) {
        if (pdf_a(o.pdfStandard)) {
            o.strictStructure = 1;
            // Standards 5 and 6 keep the attached source file; 1 to 4 lose it.
            if (o.pdfStandard != 5 && o.pdfStandard != 6) o.attachSourceFile = 0;
        } else {
            // PDF/X, unlike PDF/A, turns document information on and drops the links.
            o.convertDocumentInfo = 1;
            o.attachSourceFile = 0;
            o.convertExternalLinks = 0;
            o.convertInternalLinks = 0;
        }
        // Must come before the security decision at the end: a record with a password and standard
        // 2 has both switches cleared here and ends with applySecurity 0.
        o.requireOpenPassword = 0;
        o.restrictPermissions = 0;
        o.renderEffects = 0;
        o.convertAnimations = 0;
        o.useOptionalContent = 0;
        o.allowLaunchActions = 0;
        o.standardRestrictedA = 0;
        o.standardRestrictedB = 0;
        o.convert3D = 0;
        o.convertMultimedia = 0;
    }
    // Has to follow the standards block, which may have just cleared renderEffects.
    o.collectEffectShapes = keep_if(o.collectEffectShapes, o.renderEffects != 0);

    // Taken from what is left of the password options: a standard that
    // cleared them leaves the output unencrypted.
    o.applySecurity = ((o.requireOpenPassword && o.openPassword.length() > 0) ||
                       (o.restrictPermissions && o.permissionsPassword.length() > 0))
                          ? 1
                          : 0;
    return 0;
}

// Null pointers are raised as E_POINTER, since the return codes have no value for a presentation
// that cannot be reached.
int ReconcileConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context) {
    if (!context.presentation) _com_issue_error(E_POINTER);
    PowerPoint::PrintOptionsPtr print_options = context.presentation->GetPrintOptions();
    if (!print_options) _com_issue_error(E_POINTER);
    PrintOutputSettings print;
    print.outputType = int(print_options->GetOutputType());
    print.fitToPage = print_options->GetFitToPage() != 0;
    return ReconcileConversionOptions(options, print, context);
}
