// Late-bound calls by name on any IDispatch: PowerPoint and the documents of
// embedded objects expose much of their model only this way. Arguments are
// VARIANTs given in the called member's order; a VT_EMPTY argument stands
// for an omitted optional one. Nothing here throws: every failure is the
// returned HRESULT. The arguments stay the caller's (they are copied
// bitwise into the call, never cleared).
#pragma once

#include <initializer_list>

#include <comdef.h>
#include <oleauto.h>

// The locale every by-name call passes (LOCALE_SYSTEM_DEFAULT).
constexpr LCID kByNameLcid = 0x800;

HRESULT GetPropertyByName(IDispatch* object, LPCOLESTR name, VARIANT* result, int argc = 0,
                          const VARIANT* args = nullptr);
HRESULT InvokeMethodByName(IDispatch* object, LPCOLESTR name, VARIANT* result, int argc = 0,
                           const VARIANT* args = nullptr);
// Index arguments, then the value as the named argument DISPID_PROPERTYPUT.
HRESULT PutPropertyByName(IDispatch* object, LPCOLESTR name, const VARIANT* value, int argc = 0,
                          const VARIANT* args = nullptr);

// The same with the arguments listed in place: f(obj, u"Item", &out, {_variant_t(2L)}).
HRESULT GetPropertyByName(IDispatch* object, LPCOLESTR name, VARIANT* result, std::initializer_list<_variant_t> args);
HRESULT InvokeMethodByName(IDispatch* object, LPCOLESTR name, VARIANT* result, std::initializer_list<_variant_t> args);
HRESULT PutPropertyByName(IDispatch* object, LPCOLESTR name, const VARIANT* value,
                          std::initializer_list<_variant_t> args);

// Fills dest[count-1] .. dest[0] from args[0] .. args[count-1], as Invoke
// wants them: VT_EMPTY becomes VT_ERROR DISP_E_PARAMNOTFOUND; the integer,
// floating, date, string, object and array types are copied as they are;
// any other type fails with E_FAIL and leaves dest undefined.
HRESULT CopyDispArgsReversed(VARIANT* dest, const VARIANT* args, int count);
