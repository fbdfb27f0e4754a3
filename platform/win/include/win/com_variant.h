// What the VARIANT and SAFEARRAY sources share.
#pragma once

#include "oleauto.h"

namespace win::com {

// A type a VARIANT may hold (arrays and references included).
bool valid_variant_type(VARTYPE vt);
// The element type of an array, as stored in its descriptor.
VARTYPE array_element_type(const SAFEARRAY* psa);

}  // namespace win::com
