// The product's localized message box with its silent rule, and the
// yes/no/don't-ask question.
#pragma once

#include <comdef.h>
#include <windows.h>

// What a message box needs of the running conversion.
struct MessageBoxOwner {
    bool silentRequest = false;    // the request asked for no user interface
    bool noPrompt = false;         // the product's no-prompt setting
    IDispatch* strings = nullptr;  // localized strings by id
    IDispatch* product = nullptr;  // shows the box
    HWND hwnd = nullptr;           // PowerPoint's main window
};

// The box with the localized text and caption; the silent answer at once,
// with no box, for a silent request with the no-prompt setting, and also
// when the strings or product object is missing or a call fails.
int ShowMessageBoxById(int text_id, int caption_id, UINT flags, int silent_answer, const MessageBoxOwner& owner);

// Method 1 of the product's yes/no/don't-ask dialog object; *dont_ask is
// read and written by the dialog. Raises _com_error on failure.
int ShowYesNoDontAskDialog(IDispatch* dialog, HWND owner, const _bstr_t& text, const _bstr_t& caption, int reserved,
                           int buttons, int icon, int* dont_ask);
