// Where the glyphs of a text run fall (ISO 32000 9.4.4): the text matrix at
// each character and the boxes of characters and runs, in content space.
#pragma once

#include "pde_font.h"
#include "pde_object.h"

namespace folio {

std::shared_ptr<const FontInfo> run_font(const TextRun& r, CosDocRec* doc);
// The horizontal displacement of one code in text space (tx of 9.4.4).
double code_advance(const FontInfo& f, const TextRun& r, const FontInfo::Code& c);
// The text matrix before character k of the run.
Matrix char_matrix(const TextRun& r, const FontInfo& f, const std::vector<FontInfo::Code>& codes, size_t k);
Box char_box(const TextRun& r, const FontInfo& f, const std::vector<FontInfo::Code>& codes, size_t k);
Box run_box(const TextRun& r, CosDocRec* doc);

}  // namespace folio
