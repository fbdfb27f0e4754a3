// UpdateProgress: the Office host's side of every status text and advance.
// With the product's status dialog the report goes to its progress bar and
// its cancel state comes back; without one the text is shown as a line.
#include <cstdio>

#include "comdef.h"
#include "product/office_addin.h"
#include "product/product_interfaces.h"
#include "win/unicode.h"

extern "C" __attribute__((visibility("default"))) int UpdateProgress(int kind, float percent, const WCHAR* text,
                                                                     IDispatch* dialog, bool hidden) {
    try {
        if (!dialog) {
            if (!hidden && text && *text) std::fprintf(stderr, "%s\n", win::to_utf8(text).c_str());
            return 0;
        }
        IDispatchPtr status(dialog, false);
        _variant_t args[4] = {_variant_t(hidden), _variant_t(_bstr_t(text ? text : u"")), _variant_t(percent),
                              _variant_t(long(kind), VT_I4)};
        DISPPARAMS params{args, nullptr, 4, 0};
        _variant_t result;
        HRESULT hr = status->Invoke(product::kDispidStatusReportProgress, IID_NULL, 0, DISPATCH_METHOD, &params,
                                    &result, nullptr, nullptr);
        if (FAILED(hr)) {
            // Another status dialog: its cancel state is all it can tell.
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            result.Clear();
            hr = status->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
            if (FAILED(hr)) return 0;
        }
        return (result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
