// What a request that comes with its own settings object asks for: the kind
// of action (plain conversion with given settings, share, review, sign ...),
// recorded in the conversion object and its options, and, for a request
// that brings its own conversion settings, the copy of those settings onto
// the product's conversion-settings object.
#pragma once

#include <cstdint>
#include <functional>

#include <comdef.h>

#include "product/conversion_request.h"
#include "support/conversion_options.h"

// The fields of the conversion object a request sets.
struct RequestSettingsTarget {
    ConversionOptions* options = nullptr;
    IDispatch* settingsObject = nullptr;  // the product's conversion settings
    int32_t* silentRequest = nullptr;
    _bstr_t* actionTarget = nullptr;
    ConversionRequestRecord** requestRecord = nullptr;  // the host's; not owned
    // The sharing policy; sharing is refused when it is not given.
    std::function<bool()> isShareAllowed;
};

// 0, or -1 when the object is not a conversion request. COM errors raised
// by the request's getters or the settings puts are not caught here.
int ApplyRequestSettings(const RequestSettingsTarget& target, IUnknown* settings);
