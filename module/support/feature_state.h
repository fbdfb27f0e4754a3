// Feature flags: REG_DWORD values under the FeatureState keys of HKLM through
// which the product switches single behaviours on or off per machine. A flag
// is looked up in the Vela edition's key first and in the full edition's key
// only when the Vela key or its value is missing.
#pragma once

#include <cstdint>

#include <windows.h>

// One key: 1 for a non-zero value, 0 for zero; the default (1 unless
// disabled_by_default) when the key or a REG_DWORD value is missing, and
// then, for the Vela key only, *missing (when given) is set to 1.
int ReadFeatureState(LPCWSTR flag, int disabled_by_default, int vela_key, int16_t* missing);

// The Vela key, then the full edition's key when the Vela key lacks the flag.
int ReadFeatureStateAnyEdition(LPCWSTR flag, int disabled_by_default);

// Flags read once per process.
bool IsGroupImagesTagCorrectionEnabled();          // EnableScribexGroupImagesTagCorrectionFeature, on
bool IsSplitTextPathElemsEnabled();                // EnableScribexSplitTextPathElemsFeature, on
bool IsTableHeaderCellTagAndScopeUpdateEnabled();  // EnableScribexTableHeaderCellTagAndScopeUpdateFeature, on
bool IsPdfUaWarningEnabled();                      // 4406238, on

// Flags read on every use.
bool IsFontLoggingEnabled();        // EnableScribexFontLogging, off
bool IsLinkPastLastSlideDropped();  // QRV-4345055, off
