// Calls by dispatch id on the product's automation objects, which the module
// reaches only through IDispatch. Arguments are given in call order.
#pragma once

#include <initializer_list>

#include <comdef.h>
#include <oleauto.h>

HRESULT InvokeById(IDispatch* object, DISPID id, WORD flags, VARIANT* result, int argc, const VARIANT* args);

// The same, raising the call's failure as _com_error (E_POINTER for a null
// object). The result is VT_EMPTY when the member returns nothing.
_variant_t InvokeByIdOrThrow(IDispatch* object, DISPID id, WORD flags, std::initializer_list<_variant_t> args);
