// The texts the module shows come from the product's strings object, in the
// user's language, and its message boxes are shown by the product's
// automation object. Both calls raise the call's _com_error on failure.
#pragma once

#include <comdef.h>
#include <windows.h>

// Method 1 of the strings object with the id (VT_I4); the BSTR it returns is
// taken over, not copied. Returns text.
_bstr_t& GetLocalizedString(IDispatch* strings, _bstr_t& text, int id);

// Method 27 of the product object with (owner window as VT_I4, its low 32
// bits; text; caption; flags as VT_I4): the answer in the MessageBoxW
// convention.
int ShowProductMessageBox(IDispatch* product, HWND parent, _bstr_t text, _bstr_t caption, UINT flags);
