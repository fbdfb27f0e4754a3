/*
 * Places the glyphs of a text run from its text state and its font's widths. code_advance gives
 * the step of one code, char_matrix sums the steps before character k and applies the run's
 * matrix, and the boxes scale the glyph cell by the result. The codes passed in must come from
 * splitting the run's own bytes with the same font, since k indexes them. run_box keeps a running
 * pen instead of summing afresh for each character.
 */
#include "pde_text.h"

namespace folio {

std::shared_ptr<const FontInfo> run_font(const TextRun& r, CosDocRec* doc) {
    return font_info(r.font ? r.font->dict : QPDFObjectHandle::newNull(), doc);
}

double code_advance(const FontInfo& f, const TextRun& r, const FontInfo::Code& c) {
    if (f.vertical) return 0;
    // Width 500 at scale 0.001 and size 12 with spacing 1 gives 7, or 3.5 at hscale 50.
    double tx = f.width(c.code) * f.glyph_scale * r.size + r.char_spacing;
    if (c.bytes == 1 && c.code == 32) tx += r.word_spacing;
    return tx * r.hscale / 100.0;
}

Matrix char_matrix(const TextRun& r, const FontInfo& f, const std::vector<FontInfo::Code>& codes, size_t k) {
    double x = 0, y = 0;
    for (size_t i = 0; i < k && i < codes.size(); ++i) {
        if (f.vertical)
            y -= r.size + r.char_spacing;
        else
            x += code_advance(f, r, codes[i]);
    }
    return Matrix{1, 0, 0, 1, x, y}.then(r.tm);
}

// The glyph's cell: its advance across, the font's descent to ascent up.
Box char_box(const TextRun& r, const FontInfo& f, const std::vector<FontInfo::Code>& codes, size_t k) {
    Box b;
    if (k >= codes.size()) return b;
    Matrix trm = Matrix{r.size * r.hscale / 100.0, 0, 0, r.size, 0, r.rise}.then(char_matrix(r, f, codes, k));
    double w = f.vertical ? 1.0 : f.width(codes[k].code) * f.glyph_scale;
    b.add_transformed(trm, 0, f.descent / 1000.0, w, f.ascent / 1000.0);
    return b;
}

// One pass over the run: the box of each character at its own advance.
Box run_box(const TextRun& r, CosDocRec* doc) {
    auto f = run_font(r, doc);
    Box b;
    const Matrix scale{r.size * r.hscale / 100.0, 0, 0, r.size, 0, r.rise};
    double x = 0, y = 0;
    for (const FontInfo::Code& c : f->split(r.bytes)) {
        Matrix trm = scale.then(Matrix{1, 0, 0, 1, x, y}.then(r.tm));
        double w = f->vertical ? 1.0 : f->width(c.code) * f->glyph_scale;
        b.add_transformed(trm, 0, f->descent / 1000.0, w, f->ascent / 1000.0);
        if (f->vertical)
            y -= r.size + r.char_spacing;
        else
            x += code_advance(*f, r, c);
    }
    return b;
}

}  // namespace folio
