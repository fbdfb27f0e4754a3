/*
 * Turns the request's slide range mode into a list of slide numbers, asking PowerPoint through
 * late-bound Automation calls. Lookups chain get, object_of and number_of, and a failure along the
 * chain comes out as an empty value, a null pointer or 0 instead of an error. add_range then drops
 * numbers the deck does not have, and hidden slides are filtered out last.
 */
#include "slide_selection.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "comdef.h"
#include "comutil.h"
#include "oleauto.h"

#include "powerpoint/model/slide.h"

namespace scbx_engine {

namespace {

// One by-name call: a property read, or an indexed read (Item) with an
// integer argument. An empty VARIANT when the object does not answer.
_variant_t get(IDispatch* object, const char16_t* name, std::initializer_list<long> args = {}) {
    _variant_t out;
    if (!object) return out;
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return out;
    std::vector<VARIANTARG> values;
    // Automation expects arguments last to first, so the list is walked backwards.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) {
        VARIANTARG v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = *it;
        values.push_back(v);
    }
    DISPPARAMS params{values.empty() ? nullptr : values.data(), nullptr, UINT(values.size()), 0};
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &params, &out,
                              nullptr, nullptr)))
        out.Clear();
    return out;
}

IDispatchPtr object_of(const _variant_t& v) {
    IDispatchPtr p;
    // The assignment takes a reference of its own, so the pointer stays valid after the variant it
    // came from is cleared.
    if (v.vt == VT_DISPATCH && v.pdispVal)
        p = v.pdispVal;
    else if (v.vt == VT_UNKNOWN && v.punkVal)
        v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&p));
    return p;
}

long number_of(const _variant_t& v) {
    _variant_t n;
    if (FAILED(VariantChangeType(&n, &v, 0, VT_I4))) return 0;
    return n.lVal;
}

void add_range(std::vector<int>& out, long first, long last, int count) {
    // Clamps to 1 through count: with 10 slides, 8 to 99 gives 8, 9, 10, while 0 to 0, the result
    // of an unanswered lookup, gives nothing.
    for (long i = std::max(1L, first); i <= std::min(last, long(count)); ++i) out.push_back(int(i));
}

}  // namespace

std::vector<int> select_slides(const powerpoint::model::Presentation& deck, const EngineRequest& request,
                               IDispatch* application) {
    const int count = int(deck.slides.size());
    std::vector<int> chosen;
    switch (request.slideRangeMode) {
        case 1: {
            IDispatchPtr view = object_of(get(object_of(get(application, u"ActiveWindow")), u"View"));
            long index = number_of(get(object_of(get(view, u"Slide")), u"SlideIndex"));
            add_range(chosen, index, index, count);
            break;
        }
        case 2: {
            IDispatchPtr selection = object_of(get(object_of(get(application, u"ActiveWindow")), u"Selection"));
            IDispatchPtr range = object_of(get(selection, u"SlideRange"));
            long n = number_of(get(range, u"Count"));
            for (long i = 1; i <= n; ++i) {
                long index = number_of(get(object_of(get(range, u"Item", {i})), u"SlideIndex"));
                add_range(chosen, index, index, count);
            }
            // The numbers arrive in the selection's own order; sorting puts the pages in deck
            // order.
            std::sort(chosen.begin(), chosen.end());
            break;
        }
        case 3: {
            IDispatchPtr ranges = object_of(_variant_t(request.slideRanges));
            long n = number_of(get(ranges, u"Count"));
            for (long i = 1; i <= n; ++i) {
                IDispatchPtr range = object_of(get(ranges, u"Item", {i}));
                // Ranges are neither sorted nor merged: 5 to 6 followed by 2 to 3 gives 5, 6, 2,
                // 3.
                add_range(chosen, number_of(get(range, u"Start")), number_of(get(range, u"End")), count);
            }
            break;
        }
        default:
            add_range(chosen, 1, count, count);
    }
    // The numbers all passed add_range, so i - 1 is a valid index. The filter can empty the list,
    // as when the active slide is hidden.
    if (!request.convertHiddenSlides) std::erase_if(chosen, [&](int i) { return deck.slides[size_t(i - 1)]->hidden; });
    return chosen;
}

}  // namespace scbx_engine
