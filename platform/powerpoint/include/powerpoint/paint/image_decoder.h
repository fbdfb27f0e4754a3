// Picture parts as cairo image surfaces, the format told by the bytes (not
// the part's name): PNG through cairo's reader, JPEG through libjpeg (the
// JPEG bytes are also attached as the surface's MIME data, so a PDF embeds
// them as they are instead of re-encoding pixels), GIF, TIFF, BMP and WebP
// through their own libraries, SVG, EMF and WMF drawn through librsvg.
#pragma once

#include <cairo.h>

#include <string>

namespace powerpoint::paint {

enum class PictureFormat { Unknown, Png, Jpeg, Gif, Tiff, Bmp, Webp, Emf, Wmf, Svg };

// The format the bytes' signature names.
PictureFormat picture_format(const std::string& bytes);

// A new image surface (the caller destroys it), or nullptr when the bytes
// are not a picture of these formats or are damaged.
cairo_surface_t* decode_image(const std::string& bytes);

// Encodes a surface as PNG bytes; `dpi` > 0 adds a pHYs chunk (PNG 1.2,
// 11.3.5.3: pixels per metre) giving its physical size.
std::string encode_png(cairo_surface_t* surface, double dpi = 0);

}  // namespace powerpoint::paint
