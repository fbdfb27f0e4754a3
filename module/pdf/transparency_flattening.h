// Making the pages of an EMF-route PDF free of transparency: every
// transparent element is replaced by an opaque image of the area under it.
#pragma once

#include <cstdint>

#include "folio/folio.h"

// The resolution and compression of the images the flattening makes. The
// first ten fields can come from the product's settings as ten 32-bit
// values in this order.
struct ImageSettings {
    uint32_t colorResolution = 225;
    uint32_t colorCompression = 2;
    uint32_t colorQuality = 2;
    uint32_t colorTileSize = 256;
    uint32_t grayResolution = 225;
    uint32_t grayCompression = 2;
    uint32_t grayQuality = 2;
    uint32_t grayTileSize = 256;
    uint32_t monoResolution = 1800;
    uint32_t monoCompression = 6;
    int16_t (*progressProc)(double percent, void* data) = nullptr;
    void* progressData = nullptr;
};

// 1 when document is null or no page was flattened; -1 when a page failed,
// 2 when the progress callback cancelled, else the last flattened page's
// result (0 nothing transparent, 1 elements replaced). Pages flattened
// before a failure or a cancel stay flattened; the others keep their
// transparency, so a caller that promised a standard without it fails.
int32_t FlattenTransparency(PDDoc document, ImageSettings* settings);
