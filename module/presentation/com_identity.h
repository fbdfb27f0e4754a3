// COM identity of PowerPoint objects: two interface pointers name the same
// object exactly when their IUnknown pointers are equal (COM's identity
// rule). Maps keyed by PowerPoint objects order their keys this way.
#pragma once

#include <comdef.h>

// 0 when a and b are the same object, 1 when b's identity is lower than
// a's, -1 when it is higher; a null pointer counts as identity 0. A failed
// QueryInterface for IUnknown raises its _com_error.
int CompareComIdentity(IUnknown* a, IUnknown* b);

// Strict weak order by COM identity, for std::map keys.
struct ComIdentityLess {
    bool operator()(IUnknown* a, IUnknown* b) const { return CompareComIdentity(a, b) < 0; }
};
