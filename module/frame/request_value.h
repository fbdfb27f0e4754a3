// Reading a request's properties through its vtable getters: a failed
// getter raises its COM error.
#pragma once

#include <cstdint>

#include <comdef.h>

#include "product/conversion_request.h"

template <class Interface, class T>
T request_value(Interface* object, HRESULT (STDMETHODCALLTYPE Interface::*getter)(T*)) {
    T value{};
    HRESULT hr = (object->*getter)(&value);
    if (FAILED(hr)) _com_issue_errorex(hr, object, uuid_of<Interface>());
    return value;
}

// A flag as the options keep it: the VARIANT_BOOL sign-extended.
template <class Interface>
int32_t request_flag(Interface* object, HRESULT (STDMETHODCALLTYPE Interface::*getter)(VARIANT_BOOL*)) {
    return int32_t(request_value(object, getter));
}

// A string, taken over from the getter.
template <class Interface>
_bstr_t request_text(Interface* object, HRESULT (STDMETHODCALLTYPE Interface::*getter)(BSTR*)) {
    return _bstr_t(request_value(object, getter), false);
}
