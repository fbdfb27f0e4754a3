// The picture formats behind decode_image, each read by the library made for
// it. Every reader returns a new ARGB32 (or RGB24) image surface, or nullptr
// when the bytes are not a picture it can read.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace powerpoint::paint {

// Pictures larger than this on a side, or in all, are refused rather than
// decoded: a few bytes of GIF or TIFF can claim a canvas of gigabytes.
inline constexpr int kMaxPictureSide = 30000;
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

cairo_surface_t* decode_gif(const std::string& bytes);
cairo_surface_t* decode_tiff(const std::string& bytes);
cairo_surface_t* decode_bmp(const std::string& bytes);
cairo_surface_t* decode_webp(const std::string& bytes);

// Vector pictures come back drawn at a resolution fine enough for a slide.
cairo_surface_t* decode_svg(const std::string& bytes);
cairo_surface_t* decode_emf(const std::string& bytes);
cairo_surface_t* decode_wmf(const std::string& bytes);

// A new ARGB32 surface of w x h pixels from straight (not premultiplied)
// RGBA rows; nullptr for a size out of range.
cairo_surface_t* surface_from_rgba(const std::uint8_t* rgba, int w, int h, int stride);

}  // namespace powerpoint::paint
