// LumoColorHFT: colour profiles by name or from ICC data, and conversion of
// 8-bit samples between profiles. A name without an installed profile of
// that name takes one of its kind: sRGB for "sRGB...", Debian's default
// CMYK profile (libgs-common) for the CMYK output conditions (SWOP, FOGRA,
// Japan Color, coated, uncoated ...), a gamma 2.2 grey for grey names; any
// other name answers null. Intents are numbered as ISO 32000 8.6.5.8 lists
// them: 0 perceptual, 1 relative colorimetric, 2 saturation, 3 absolute.
#pragma once

#include "folio/folio_hft.h"

#define FOLIO_LUMO_COLOR_ENTRIES(X)                                                                          \
    X(LCProfileFromName, LCProfile, (const char16_t* name), (name))                                          \
    X(LCProfileFromData, int32_t, (const void* data, size_t size, LCProfile* out), (data, size, out))        \
    X(LCProfileGetDataSize, size_t, (LCProfile profile), (profile))                                          \
    X(LCProfileCopyData, size_t, (LCProfile profile, void* buffer, size_t size), (profile, buffer, size))    \
    X(LCProfileGetNumComps, int32_t, (LCProfile profile), (profile))                                         \
    X(LCProfileRelease, void, (LCProfile profile), (profile))                                                \
    X(LCConvertSamples, int32_t,                                                                             \
      (LCProfile source, LCProfile target, int32_t intent, const uint8_t* in, uint8_t* out, int32_t pixels), \
      (source, target, intent, in, out, pixels))

FOLIO_DECLARE_HFT(LumoColor, FOLIO_LUMO_COLOR_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gLumoColorHFT
FOLIO_LUMO_COLOR_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
