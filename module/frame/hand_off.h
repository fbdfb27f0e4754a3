// The hand-off of the finished PDF to the product.
#pragma once

#include <string>

// Per user: "iProtectedView" 2 and "bEnhancedSecurityStandalone" non-zero
// (missing: 1) under the product's TrustManager key; false without the key.
bool IsProtectedViewEnforced();

// The name a shared PDF is offered under: the presentation's name without
// its extension, plus ".pdf".
std::u16string ShareFileNameOf(const std::u16string& presentationName);
