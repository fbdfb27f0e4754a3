// Slide selection: which slides of the open presentation become pages of
// the PDF, and in which order. The choice follows the range mode of the
// settings (all, the current slide, the selected slides, a list of ranges);
// hidden slides are dropped unless kept, and the print route keeps a
// sub-range of list positions. On the print route the choice is also
// written into the presentation's print options, so that PowerPoint prints
// exactly these slides.
#include "presentation/presentation_doc.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "presentation/slide.h"
#include "support/conversion_route.h"
#include "support/dispatch_by_id.h"
#include "support/message_boxes.h"
#include "support/module_log.h"
#include "support/scope_guards.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

// The settings object's slide list of a request that brought its own settings.
constexpr DISPID kSettingsSlideRanges = 100;

constexpr int kTextNothingSelected = 724;
constexpr int kTextAllSlidesHidden = 750;
constexpr int kTextPrintRangeEmpty = 1007;
constexpr int kCaptionProduct = 3003;

bool is_print_route(const ConversionOptions* options) { return options->conversionRoute != kRouteEmf; }

PowerPoint::_Presentation* presentation_of(CScribex* owner) {
    if (!owner || !owner->presentation) _com_issue_error(E_POINTER);
    return owner->presentation;
}

PowerPoint::_Application* application_of(CScribex* owner) {
    if (!owner || !owner->application) _com_issue_error(E_POINTER);
    return owner->application;
}

void show_error(CScribex* owner, int textId) {
    ShowMessageBoxById(textId, kCaptionProduct, MB_ICONHAND, IDOK, owner->MessageOwner());
}

// The page setup's first slide number, 1 when PowerPoint cannot tell.
long first_slide_number(PowerPoint::_Presentation* presentation) {
    try {
        return presentation->GetPageSetup()->GetFirstSlideNumber();
    } catch (const _com_error&) {
        return 1;
    }
}

// The elements of a VT_ARRAY | VT_I4 value; false when it is not one or
// holds no data.
bool int32_elements(const VARIANT& value, std::vector<int32_t>* out) {
    out->clear();
    if (value.vt != (VT_ARRAY | VT_I4) || !value.parray) return false;
    SAFEARRAY* array = value.parray;
    LONG lower = 0;
    LONG upper = -1;
    // Pairs are a flat list; an array of more dimensions is malformed.
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return false;
    for (LONG i = lower; i <= upper; ++i) {
        int32_t element = 0;
        LONG index = i;
        if (FAILED(SafeArrayGetElement(array, &index, &element))) return false;
        out->push_back(element);
    }
    return true;
}

// One range of the settings, as 1-based slide indices and as the print
// range PowerPoint is given.
struct SlideRangePair {
    int32_t first = 0;
    int32_t last = 0;
    int32_t printFirst = 0;
    int32_t printLast = 0;
};

bool fits_int32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// The ranges of 0-based (start, end) pairs. An array of odd length has a
// pair without its end, and a pair whose 1-based index or print range does
// not fit 32 bits cannot be meant: both are refused as a whole, as an empty
// list is. A pair past the presentation's slides is kept here; getting its
// slide fails, as it would in PowerPoint.
bool parse_slide_ranges(const std::vector<int32_t>& elements, long firstSlideNumber, std::vector<SlideRangePair>* out) {
    out->clear();
    if (elements.size() % 2 != 0) return false;
    for (size_t k = 0; k < elements.size(); k += 2) {
        int64_t a = int64_t(elements[k]) + 1;
        int64_t b = int64_t(elements[k + 1]) + 1;
        int64_t printA = int64_t(firstSlideNumber) - 1 + a;
        int64_t printB = int64_t(firstSlideNumber) - 1 + b;
        if (!fits_int32(a) || !fits_int32(b) || !fits_int32(printA) || !fits_int32(printB)) return false;
        out->push_back({int32_t(a), int32_t(b), int32_t(printA), int32_t(printB)});
    }
    return true;
}

}  // namespace

int CPresentationDoc::BuildSlideList() {
    if (!slides.empty()) return 1;
    try {
        PowerPoint::SlidesPtr collection = presentation_of(owner)->GetSlides();
        SlideIndexList indices;
        int rc = SelectSlideIndices(&indices);
        if (rc < 0) return rc;
        for (size_t i = 0; i < indices.size(); ++i) {
            PowerPoint::_SlidePtr pptSlide = collection->Item(_variant_t(long(indices[i]), VT_I4));
            auto slide = std::make_unique<CSlide>();
            slide->SetDocument(owner, options);
            slide->Load(pptSlide);
            slide->pageIndex = int32_t(i);
            slides.push_back(slide.release());
        }
        slideCount = int32_t(slides.size());
        return rc;
    } catch (const _com_error& e) {
        LogInfoLine("CPresentationDoc::BuildSlideList: building the slide list failed (" +
                    std::to_string(long(e.Error())) + ").");
        return kScbxErrorGeneric;
    } catch (...) {
        return kScbxErrorGeneric;
    }
}

int CPresentationDoc::SelectSlideIndices(SlideIndexList* out) {
    out->clear();
    if (owner->silentRequest) {
        int rc = ApplyHostSlideList();
        if (rc < 0) return rc;
    }
    SlideIndexList selected;
    switch (options->slideRangeMode) {
        case 0:
            SelectAllSlides(&selected);
            break;
        case 1:
            SelectCurrentSlide(&selected);
            break;
        case 2:
            SelectSelectedSlides(&selected);
            break;
        case 3:
            SelectSlideRanges(&selected);
            break;
        default:
            break;
    }
    if (selected.empty()) {
        if (!owner->errorShown) show_error(owner, kTextNothingSelected);
        owner->errorShown = 1;
        return kScbxErrorBadInput;
    }
    return FilterSlideIndices(selected, out);
}

int CPresentationDoc::ApplyHostSlideList() {
    try {
        _variant_t value = InvokeByIdOrThrow(owner->settingsObject, kSettingsSlideRanges, DISPATCH_PROPERTYGET, {});
        if (value.vt != (VT_ARRAY | VT_I4) || !value.parray) return 1;
        LONG lower = 0;
        LONG upper = -1;
        SafeArrayGetLBound(value.parray, 1, &lower);
        SafeArrayGetUBound(value.parray, 1, &upper);
        if (SafeArrayGetDim(value.parray) == 1 && upper < lower) return kScbxErrorBadInput;
        options->slideRanges = value;
        options->slideRangeMode = 3;
        return 0;
    } catch (const _com_error&) {
        return kScbxErrorGeneric;
    }
}

int CPresentationDoc::SelectAllSlides(SlideIndexList* out) {
    PowerPoint::_Presentation* presentation = presentation_of(owner);
    long count = presentation->GetSlides()->GetCount();
    for (long i = 1; i <= count; ++i) out->push_back(int32_t(i));
    if (is_print_route(options)) presentation->GetPrintOptions()->PutRangeType(PowerPoint::ppPrintAll);
    return 0;
}

int CPresentationDoc::SelectCurrentSlide(SlideIndexList* out) {
    PowerPoint::DocumentWindowPtr window = application_of(owner)->GetActiveWindow();
    PowerPoint::PpViewType type = window->GetViewType();
    if (type == PowerPoint::ppViewSlideSorter || type == PowerPoint::ppViewNormal) {
        window->PutViewType(PowerPoint::ppViewSlide);
        type = PowerPoint::ppViewSlide;
    }
    if (type != PowerPoint::ppViewSlide) return 0;
    IDispatchPtr shown = window->GetView()->GetSlide();
    PowerPoint::_SlidePtr slide = shown;
    long index = slide->GetSlideIndex();
    out->push_back(int32_t(index));
    if (is_print_route(options)) {
        PowerPoint::_Presentation* presentation = presentation_of(owner);
        PowerPoint::PrintOptionsPtr print = presentation->GetPrintOptions();
        print->GetRanges()->ClearAll();
        long first = first_slide_number(presentation);
        print->GetRanges()->Add(first + index - 1, first + index - 1);
        print->PutRangeType(PowerPoint::ppPrintCurrent);
    }
    return 0;
}

int CPresentationDoc::SelectSelectedSlides(SlideIndexList* out) {
    PowerPoint::SelectionPtr selection = application_of(owner)->GetActiveWindow()->GetSelection();
    if (selection->GetType() != PowerPoint::ppSelectionSlides) return 0;
    PowerPoint::SlideRangePtr range = selection->GetSlideRange();
    long count = range->GetCount();
    for (long i = 1; i <= count; ++i) out->push_back(int32_t(range->Item(_variant_t(i, VT_I4))->GetSlideIndex()));
    std::sort(out->begin(), out->end());
    if (is_print_route(options)) {
        PowerPoint::_Presentation* presentation = presentation_of(owner);
        PowerPoint::PrintOptionsPtr print = presentation->GetPrintOptions();
        print->GetRanges()->ClearAll();
        print->PutRangeType(PowerPoint::ppPrintSlideRange);
        long first = first_slide_number(presentation);
        for (int32_t index : *out) print->GetRanges()->Add(first + index - 1, first + index - 1);
    }
    return 0;
}

int CPresentationDoc::SelectSlideRanges(SlideIndexList* out) {
    std::vector<int32_t> elements;
    if (!int32_elements(options->slideRanges, &elements) || elements.empty()) return 0;
    PowerPoint::_Presentation* presentation = presentation_of(owner);
    long first = first_slide_number(presentation);
    std::vector<SlideRangePair> ranges;
    if (!parse_slide_ranges(elements, first, &ranges)) {
        LogInfoLine("CPresentationDoc::SelectSlideRanges: the slide ranges of the settings are malformed (" +
                    std::to_string(elements.size()) + " elements).");
        return 0;
    }
    // A range past the slides would fail at its first missing slide; failing
    // before the list is filled keeps a huge range from filling memory.
    long count = presentation->GetSlides()->GetCount();
    for (const SlideRangePair& r : ranges)
        if (r.first < 1 || r.last < 1 || r.first > count || r.last > count) _com_issue_error(DISP_E_BADINDEX);

    PowerPoint::PrintOptionsPtr print = presentation->GetPrintOptions();
    PowerPoint::PrintRangesPtr printRanges = print->GetRanges();
    printRanges->ClearAll();
    if (is_print_route(options)) print->PutRangeType(PowerPoint::ppPrintSlideRange);
    for (const SlideRangePair& r : ranges) {
        // PowerPoint takes a print range only from its lower end to its
        // higher one; a descending range prints as single slides, so the
        // pages still come in the list's order.
        if (r.last >= r.first) {
            printRanges->Add(r.printFirst, r.printLast);
            for (int32_t index = r.first; index <= r.last; ++index) out->push_back(index);
            continue;
        }
        for (int32_t index = r.first, page = r.printFirst; index >= r.last; --index, --page) {
            printRanges->Add(page, page);
            out->push_back(index);
        }
    }
    return 0;
}

int CPresentationDoc::FilterSlideIndices(const SlideIndexList& in, SlideIndexList* out) {
    SlideIndexList kept = in;
    if (!options->convertHiddenSlides) {
        PowerPoint::SlidesPtr collection = presentation_of(owner)->GetSlides();
        for (size_t i = kept.size(); i-- > 0;) {
            PowerPoint::_SlidePtr slide = collection->Item(_variant_t(long(kept[i]), VT_I4));
            if (slide->GetSlideShowTransition()->GetHidden() != 0) kept.erase(kept.begin() + std::ptrdiff_t(i));
        }
    }
    if (kept.empty()) {
        show_error(owner, kTextAllSlidesHidden);
        owner->errorShown = 1;
        return kScbxErrorNoContent;
    }
    if (!is_print_route(options)) {
        out->insert(out->end(), kept.begin(), kept.end());
        return 0;
    }
    int64_t from = options->rangeStart >= 1 ? int64_t(options->rangeStart) - 1 : 0;
    int64_t to = int64_t(kept.size()) - 1;
    if (options->rangeEnd >= 1 && int64_t(options->rangeEnd) - 1 < to) to = int64_t(options->rangeEnd) - 1;
    for (int64_t i = from; i <= to; ++i) out->push_back(kept[size_t(i)]);
    if (out->empty()) {
        show_error(owner, kTextPrintRangeEmpty);
        owner->errorShown = 1;
        return kScbxErrorBadInput;
    }
    return 0;
}
