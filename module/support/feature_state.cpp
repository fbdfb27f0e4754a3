#include "support/feature_state.h"
#include "support/registry_helpers.h"

namespace {

constexpr const WCHAR* kVelaFeatureKey = u"Software\\Torvane\\Lumora Vela\\KX\\FeatureState";
constexpr const WCHAR* kLumoraFeatureKey = u"Software\\Torvane\\Torvane Lumora\\KX\\FeatureState";

}  // namespace

int ReadFeatureState(LPCWSTR flag, int disabled_by_default, int vela_key, int16_t* missing) {
    int fallback = disabled_by_default ? 0 : 1;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, vela_key ? kVelaFeatureKey : kLumoraFeatureKey, 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        if (vela_key && missing) *missing = 1;
        return fallback;
    }
    DWORD value = 0;
    const bool read = ReadRegistryDword(key, flag, value);
    RegCloseKey(key);
    if (!read) {
        if (vela_key && missing) *missing = 1;
        return fallback;
    }
    return value != 0 ? 1 : 0;
}

int ReadFeatureStateAnyEdition(LPCWSTR flag, int disabled_by_default) {
    int16_t missing = 0;
    int state = ReadFeatureState(flag, disabled_by_default, 1, &missing);
    if (missing) state = ReadFeatureState(flag, disabled_by_default, 0, nullptr);
    return state;
}

bool IsGroupImagesTagCorrectionEnabled() {
    static const bool on = ReadFeatureStateAnyEdition(u"EnableScribexGroupImagesTagCorrectionFeature", 0) != 0;
    return on;
}

bool IsSplitTextPathElemsEnabled() {
    static const bool on = ReadFeatureStateAnyEdition(u"EnableScribexSplitTextPathElemsFeature", 0) != 0;
    return on;
}

bool IsTableHeaderCellTagAndScopeUpdateEnabled() {
    static const bool on = ReadFeatureStateAnyEdition(u"EnableScribexTableHeaderCellTagAndScopeUpdateFeature", 0) != 0;
    return on;
}

bool IsPdfUaWarningEnabled() {
    static const bool on = ReadFeatureStateAnyEdition(u"4406238", 0) != 0;
    return on;
}

bool IsFontLoggingEnabled() { return ReadFeatureStateAnyEdition(u"EnableScribexFontLogging", 1) != 0; }

bool IsLinkPastLastSlideDropped() {
    static const bool on = ReadFeatureStateAnyEdition(u"QRV-4345055", 1) != 0;
    return on;
}
