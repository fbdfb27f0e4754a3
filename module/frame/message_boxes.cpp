/*
 * Shows the product's localized message boxes and its yes/no dialog with a don't-ask mark through
 * calls by dispatch id. ShowMessageBoxById reads both texts from the strings object, passes them
 * to the product object and turns each failure into the caller's silent answer, whereas
 * ShowYesNoDontAskDialog lets COM errors reach its caller.
 */
#include "frame/message_boxes.h"

#include "frame/dispatch_by_id.h"

namespace {

constexpr DISPID kLocalizedString = 1;  // strings object
constexpr DISPID kMessageBox = 27;      // product object
constexpr DISPID kYesNoDontAsk = 1;     // yes/no/don't-ask dialog object

// Window handles are 32-bit values on the wire, as Windows keeps them.
long window_word(HWND hwnd) { return long(int32_t(uintptr_t(hwnd))); }

_bstr_t localized_string(IDispatch* strings, int id) {
    _variant_t text = InvokeByIdOrThrow(strings, kLocalizedString, DISPATCH_METHOD, {_variant_t(long(id))});
    if (text.vt != VT_BSTR) text.ChangeType(VT_BSTR);
    // Detach gives up the BSTR and the false makes _bstr_t adopt it without a copy, so the string
    // is freed exactly once.
    return _bstr_t(text.Detach().bstrVal, false);
}

int product_message_box(IDispatch* product, HWND hwnd, const _bstr_t& text, const _bstr_t& caption, UINT flags) {
    _variant_t answer = InvokeByIdOrThrow(product, kMessageBox, DISPATCH_METHOD,
                                          {_variant_t(window_word(hwnd)), _variant_t(text), _variant_t(caption),
                                           _variant_t(long(flags))});
    return int(long(answer));
}

}  // namespace

int ShowMessageBoxById(int text_id, int caption_id, UINT flags, int silent_answer, const MessageBoxOwner& owner) {
    // Both marks are needed to skip the box; a silent request without noPrompt still shows it.
    if (owner.silentRequest && owner.noPrompt) return silent_answer;
    try {
        if (!owner.strings || !owner.product) return silent_answer;
        _bstr_t text = localized_string(owner.strings, text_id);
        _bstr_t caption = localized_string(owner.strings, caption_id);
        return product_message_box(owner.product, owner.hwnd, text, caption, flags);
    } catch (...) {
        return silent_answer;
    }
}

int ShowYesNoDontAskDialog(IDispatch* dialog, HWND owner, const _bstr_t& text, const _bstr_t& caption, int reserved,
                           int buttons, int icon, int* dont_ask) {
    if (!dont_ask) _com_issue_error(E_POINTER);
    // The dialog writes into this local through the by-reference argument. The caller's value
    // changes only after the call has returned, so a call that throws leaves it as it was.
    LONG flag = *dont_ask;
    VARIANT by_ref;
    VariantInit(&by_ref);
    by_ref.vt = VT_I4 | VT_BYREF;
    by_ref.plVal = &flag;
    _variant_t answer = InvokeByIdOrThrow(dialog, kYesNoDontAsk, DISPATCH_METHOD,
                                          {_variant_t(window_word(owner)), _variant_t(text), _variant_t(caption),
                                           _variant_t(long(reserved)), _variant_t(long(buttons)),
                                           _variant_t(long(icon)), _variant_t(by_ref)});
    *dont_ask = flag;
    return int(long(answer));
}
