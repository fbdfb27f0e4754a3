// Page transitions (ISO 32000 12.4.4) from a slide's entry effect.
#pragma once

#include <cstdint>

#include "folio/folio_types.h"

struct TransitionSpec {
    FolioAtom style = FOLIO_NULL_ATOM;
    int32_t flags = 0;  // 1 dimension, 2 motion, 4 direction set
    FolioAtom dimension = FOLIO_NULL_ATOM;
    FolioAtom motion = FOLIO_NULL_ATOM;
    int32_t direction = 0;
};

// 0, or -13 for a code without a PDF transition (flags 0).
int MapEntryEffectToTransition(int32_t effectCode, TransitionSpec* out);
// The PDF/A replacement of styles. 0.
int RestrictTransitionStyle(TransitionSpec* entry);
