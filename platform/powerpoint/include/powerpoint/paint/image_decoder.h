// Picture parts as cairo image surfaces: PNG through cairo's reader, JPEG
// through libjpeg (the JPEG bytes are also attached as the surface's MIME
// data, so a PDF embeds them as they are instead of re-encoding pixels).
#pragma once

#include <cairo.h>

#include <string>

namespace powerpoint::paint {

// A new surface (the caller destroys it), or nullptr when the bytes are not
// a PNG or JPEG image this decoder reads.
cairo_surface_t* decode_image(const std::string& bytes);

// Encodes a surface as PNG bytes; `dpi` > 0 adds a pHYs chunk (PNG 1.2,
// 11.3.5.3: pixels per metre) giving its physical size.
std::string encode_png(cairo_surface_t* surface, double dpi = 0);

}  // namespace powerpoint::paint
