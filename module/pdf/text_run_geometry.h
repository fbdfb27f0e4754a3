// Text runs of page content measured and copied: the module's own box of a
// run or character (ISO 32000 9.4.4 text advance, the font's box for the
// height), and runs appended to text objects.
#pragma once

#include "folio/folio.h"

// flags kPDETextRun: index counts runs; else it selects one character.
void GetTextRunBBox(PDEText text, uint32_t flags, int32_t index, FixedRect* out);
void GetTextRunAdvance(PDEText text, uint32_t flags, int32_t index, PDEFont font, const PDEFontAttrs* attributes,
                       const PDETextState* ts, FixedPoint* out);
// [size * hScale / 100, 0, 0, size, 0, rise]
void MakeFontSpaceMatrix(const PDETextState* ts, FixedMatrix* out);
// What a run is drawn with, besides its bytes and font: its graphic and
// text states and its two matrices.
struct TextRunState {
    PDEGraphicState gs{};
    PDETextState ts{};
    FixedMatrix textMatrix{};
    FixedMatrix strokeMatrix{};
};
TextRunState ReadTextRunState(PDEText text, uint32_t flags, int32_t index);
// Adds bytes drawn in font with the state as a run at `at` of text.
void AddTextWithState(PDEText text, uint32_t flags, int32_t at, const uint8_t* bytes, int32_t length, PDEFont font,
                      TextRunState& state);
// A one-space run after the last, in font, with run's state and its text
// matrix moved by offset: the word space put between runs.
void AppendSpaceAfterTextRun(PDEText text, int32_t run, PDEFont font, const FixedPoint* offset);
// The run (bytes, states, matrices, font) appended as the destination's last.
void CopyTextRun(PDEText source, uint32_t flags, int32_t index, PDEText destination);

// The box routine of the text and table shapes: the library's own before
// PowerPoint 12, GetTextRunBBox from 12 on. Process-wide, set per conversion.
using TextRunBBoxFn = void (*)(PDEText text, uint32_t flags, int32_t index, FixedRect* out);
void SelectTextRunBBox(int pptMajorVersion);
TextRunBBoxFn SelectedTextRunBBox();
inline constexpr int kMeasureRun = 1;
inline constexpr int kMeasureCharacter = 2;
// The box of run index (kMeasureRun) or character index (kMeasureCharacter)
// in page space, through the selected routine.
void MeasureTextRun(PDEText text, int mode, int32_t index, FixedRect* out);
