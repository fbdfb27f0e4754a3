#include "share/share_product.h"

#include "support/product_server.h"
#include "support/product_strings.h"

namespace {

constexpr int kShareFailedText = 33136;
constexpr int kShareFailedCaption = 3003;

}  // namespace

bool ObtainShareProductObjects(ShareProductObjects& objects) {
    try {
        IDispatch* raw = nullptr;
        if (FAILED(product_server::CreateProductObject(product_server::kProductProgId, IID_IDispatch, &raw)) || !raw)
            return false;
        objects.product.Attach(raw);
        objects.strings = product_server::GetChildObject(objects.product, product_server::kProductStrings,
                                                         product_server::kIidStrings);
        return bool(objects.strings);
    } catch (...) {
        return false;
    }
}

void ShowShareFailedMessage(const ShareProductObjects& objects, HWND owner) {
    try {
        _bstr_t text, caption;
        GetLocalizedString(objects.strings, text, kShareFailedText);
        GetLocalizedString(objects.strings, caption, kShareFailedCaption);
        ShowProductMessageBox(objects.product, owner, text, caption, 0);
    } catch (...) {
    }
}

void ShowShareFailedMessage(HWND owner) {
    ShareProductObjects objects;
    if (ObtainShareProductObjects(objects)) ShowShareFailedMessage(objects, owner);
}
