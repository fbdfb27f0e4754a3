// Copying a request's own conversion settings onto the product's
// conversion-settings object, by dispatch id and in the order the settings
// object expects them, so the later option reads see them. COM errors of
// the request's getters and of the puts reach the caller.
#pragma once

#include <comdef.h>

#include "product/conversion_request.h"

// 0 (also when either pointer is null, which transfers nothing).
int TransferConversionSettings(IDispatch* settings, IConversionRequest* request);

// The request's security settings.
void TransferSecuritySettings(IDispatch* settings, IRequestSecurity* security);

// No security settings in the request: no passwords, every permission.
void ResetSecuritySettings(IDispatch* settings);
