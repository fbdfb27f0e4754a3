// The Standard security handler (ISO 32000 7.6.4) with the passwords,
// permissions and compatibility level of the conversion settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "folio/folio.h"
#include "oaidl.h"

// Settings read by DISPID from the product's conversion-settings object.
enum SecurityDispId : DISPID {
    kDispSecurityLevel = 36,
    kDispOpenPasswordRequired = 37,
    kDispPermissionsRestricted = 38,
    kDispOpenPassword = 39,
    kDispPermissionsPassword = 40,
    kDispAllowPrinting = 28,
    kDispAllowHighQualityPrinting = 29,
    kDispAllowChanges = 30,
    kDispAllowAnnotations = 31,
    kDispAllowFormFilling = 32,
    kDispAllowAssembly = 33,
    kDispAllowAccessibility = 34,
    kDispAllowCopying = 35,
    kDispCompatibilityLevel = 60,
    kDispEncryptMetadata = 59,
};

struct SecurityPermissions {
    int32_t level;
    bool print, highPrint, change, annotate, fillIn, assemble, accessibility, copy;
};
// The P value (ISO 32000 table 22) for the permissions.
uint32_t ComputePermissionBits(const SecurityPermissions& p);

// 0 when applied or when nothing applies, E_FAIL when the library gives no
// security record or raises; a null settings object raises E_POINTER as a
// _com_error, and so does a failed read of the settings.
HRESULT ApplySecuritySettings(PDDoc doc, IDispatch* settings);

// For tests: called with every password buffer of the module's own right
// after it was wiped, while the memory is still the module's.
using PasswordWipeObserver = void (*)(const void* bytes, size_t size);
void SetPasswordWipeObserverForTest(PasswordWipeObserver observer);
