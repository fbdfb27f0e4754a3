// cairo font faces for the font files the text layout chose, opened once per
// process through FreeType and kept (cairo's FreeType faces borrow the
// FT_Face, which must outlive every font made from it).
#pragma once

#include <cairo.h>

#include <string>

namespace powerpoint::paint {

// Never null: a file that FreeType cannot open gives cairo's default face.
// The returned face is owned by the cache.
cairo_font_face_t* cairo_face_for(const std::string& file, int index, bool synthetic_bold, bool synthetic_italic);

}  // namespace powerpoint::paint
