/*
 * Puts the product's questions to the user through its automation objects. The two functions fail
 * differently: the message box turns any exception into the caller's silent answer, while the
 * don't-ask dialog lets the error reach the caller.
 */
#include "support/message_boxes.h"

#include "support/dispatch_by_id.h"
#include "support/product_strings.h"

namespace {

constexpr DISPID kYesNoDontAsk = 1;  // yes/no/don't-ask dialog object

// Window handles are 32-bit values on the wire, as Windows keeps them.
long window_word(HWND hwnd) { return long(int32_t(uintptr_t(hwnd))); }

}  // namespace

int ShowMessageBoxById(int text_id, int caption_id, UINT flags, int silent_answer, const MessageBoxOwner& owner) {
    // Both flags are needed: a silent request without the no-prompt setting still gets its box.
    if (owner.silentRequest && owner.noPrompt) return silent_answer;
    try {
        if (!owner.strings || !owner.product) return silent_answer;
        _bstr_t text, caption;
        GetLocalizedString(owner.strings, text, text_id);
        GetLocalizedString(owner.strings, caption, caption_id);
        return ShowProductMessageBox(owner.product, owner.hwnd, text, caption, flags);
    } catch (...) {
        return silent_answer;
    }
}

int ShowYesNoDontAskDialog(IDispatch* dialog, HWND owner, const _bstr_t& text, const _bstr_t& caption, int reserved,
                           int buttons, int icon, int* dont_ask) {
    if (!dont_ask) _com_issue_error(E_POINTER);
    // The dialog writes through a pointer to this local LONG. The caller's int is updated only
    // after the call has returned, so a raised error leaves it as it was.
    LONG flag = *dont_ask;
    VARIANT by_ref;
    VariantInit(&by_ref);
    by_ref.vt = VT_I4 | VT_BYREF;
    by_ref.plVal = &flag;
    _variant_t answer = InvokeByIdOrThrow(
        dialog, kYesNoDontAsk, DISPATCH_METHOD,
        {_variant_t(window_word(owner)), _variant_t(text), _variant_t(caption), _variant_t(long(reserved)),
         _variant_t(long(buttons)), _variant_t(long(icon)), _variant_t(by_ref)});
    *dont_ask = flag;
    return int(long(answer));
}
