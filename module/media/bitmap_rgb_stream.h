// A DIB section's pixels as the bytes of an 8-bit DeviceRGB image XObject
// (ISO 32000 8.9.5): rows from the top down, red, green, blue per pixel.
// Shared by the RichMedia poster and the 3D annotation's poster.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// 1 with the bytes (width x 3 x height) in rgb; 0 when the bitmap is no DIB
// section with pixels, or its depth is not one read here (24 and 32 bits
// per pixel, BI_RGB or 32-bit BI_BITFIELDS). Rows are read with the
// bitmap's own stride; top-down and bottom-up sections both come out top
// row first.
int BitmapToRgbStream(HBITMAP bitmap, std::vector<uint8_t>& rgb, int32_t* width, int32_t* height, int32_t* byteLength);
