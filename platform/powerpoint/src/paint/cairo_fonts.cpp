/*
 * Finds or creates the cairo face for a font file, face index and pair of synthetic styles. One
 * mutex is held from lookup to insertion, so threads asking for the same face share one result and
 * FreeType is started once.
 */
#include "cairo_fonts.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <tuple>

namespace powerpoint::paint {

namespace {

struct Cache {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;
    // The style flags belong to this key but not to that of faces, because synthesis is set on the
    // cairo face: regular and synthetic bold share one FT_Face.
    std::map<std::tuple<std::string, int, bool, bool>, cairo_font_face_t*> cairo_faces;
    cairo_font_face_t* fallback = nullptr;
};

Cache& cache() {
    static Cache* c = new Cache;  // kept to the end of the process: cairo fonts may still refer to it
    return *c;
}

}  // namespace

cairo_font_face_t* cairo_face_for(const std::string& file, int index, bool synthetic_bold, bool synthetic_italic) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    auto key = std::make_tuple(file, index, synthetic_bold, synthetic_italic);
    if (auto it = c.cairo_faces.find(key); it != c.cairo_faces.end()) return it->second;
    if (!c.library && FT_Init_FreeType(&c.library) != 0) c.library = nullptr;
    FT_Face face = nullptr;
    if (auto it = c.faces.find({file, index}); it != c.faces.end()) {
        face = it->second;
    } else if (c.library && !file.empty() && FT_New_Face(c.library, file.c_str(), index, &face) == 0) {
        c.faces[{file, index}] = face;
    }
    if (!face) {
        if (!c.fallback)
            c.fallback = cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        // The fallback is not stored under the requested key, so a later request tries to open the
        // file again.
        return c.fallback;
    }
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    unsigned synth = (synthetic_bold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) |
                     (synthetic_italic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
    if (synth) cairo_ft_font_face_set_synthesize(cf, synth);
    c.cairo_faces[key] = cf;
    return cf;
}

}  // namespace powerpoint::paint
