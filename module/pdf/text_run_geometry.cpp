/*
 * Measures text runs and characters and copies runs between text objects. GetTextRunBBox takes the
 * advance from GetTextRunAdvance, spans it with the font's box, and carries the result through the
 * font-space matrix and then the text matrix. Copying reads a run's bytes, font and state and
 * hands them to AddTextWithState. MeasureTextRun calls through a process-wide pointer, so
 * SelectTextRunBBox has to run before the first measurement that depends on the PowerPoint
 * version.
 */
#include "pdf/text_run_geometry.h"

#include <memory>
#include <utility>

namespace {

void LibraryTextRunBBox(PDEText text, uint32_t flags, int32_t index, FixedRect* out) {
    PDETextGetBBox(text, flags, index, out);
}

TextRunBBoxFn gTextRunBBox = &LibraryTextRunBBox;

float ToFloat(Fixed f) { return float(double(f) / 65536.0); }

// Asks for the length with a null buffer first, then fetches the bytes. The buffer has one zeroed
// byte more than needed, so it is valid even for an empty run; callers go by *length, since a code
// may itself contain a zero byte.
std::unique_ptr<uint8_t[]> RunBytes(PDEText text, uint32_t flags, int32_t index, int32_t* length) {
    *length = PDETextGetText(text, flags, index, nullptr);
    auto bytes = std::make_unique<uint8_t[]>(size_t(*length > 0 ? *length : 0) + 1);
    if (*length > 0) PDETextGetText(text, flags, index, reinterpret_cast<char*>(bytes.get()));
    return bytes;
}

}  // namespace

void MakeFontSpaceMatrix(const PDETextState* ts, FixedMatrix* out) {
    *out = {FloatToFixed(ToFloat(ts->fontSize) * float(ts->hScale) / 100.0f), 0, 0, ts->fontSize, 0, ts->textRise};
}

void GetTextRunAdvance(PDEText text, uint32_t flags, int32_t index, PDEFont font, const PDEFontAttrs* attributes,
                       const PDETextState* ts, FixedPoint* out) {
    // A single character counts as n = 1, so neither spacing below is added to it.
    const int32_t n = (flags & kPDETextRun) ? PDETextRunGetNumChars(text, index) : 1;
    int32_t length = 0;
    std::unique_ptr<uint8_t[]> bytes = RunBytes(text, flags, index, &length);
    // Widths come in thousandths of the font size. Three characters summing to 1500 at size 10
    // give 15; a character spacing of 0.5 adds two gaps, making 16, and an hScale of 50 then
    // halves that to 8.
    float w = float(PDEFontSumWidths(font, bytes.get(), length)) / 1000.0f;
    if ((ts->flags & kPDETextStateFontSize) && ts->fontSize != 0) w *= ToFloat(ts->fontSize);
    if (ts->charSpacing != 0 && n > 1) w += ToFloat(ts->charSpacing) * float(n - 1);
    if (ts->wordSpacing != 0 && n > 1) {
        // Word spacing applies to the single-byte code 32 only (ISO 32000 9.3.3).
        const uint8_t* p = bytes.get();
        const uint8_t* end = p + length;
        // Stops before the last character, because spacing after it lies outside the run. The
        // bound on p also ends the walk if the bytes run out before n characters.
        for (int32_t i = 0; i < n - 1 && p < end; ++i) {
            int32_t len = PDEFontGetCharByteLen(font, p);
            // A length below 1 would leave p standing still.
            if (len < 1) len = 1;
            if (len == 1 && *p == 0x20) w += ToFloat(ts->wordSpacing);
            p += len;
        }
    }
    // Vertical writing advances along y, and horizontal scaling does not touch it.
    if (attributes->wMode == 1)
        *out = {0, FloatToFixed(w)};
    else
        *out = {FloatToFixed(ts->hScale != 0 ? w * float(ts->hScale) / 100.0f : w), 0};
}

void GetTextRunBBox(PDEText text, uint32_t flags, int32_t index, FixedRect* out) {
    PDEFont font = PDETextGetFont(text, flags, index);
    PDEFontAttrs attributes{};
    PDEFontGetAttrs(font, &attributes, sizeof attributes);
    PDETextState ts{};
    PDETextGetTextState(text, flags, index, &ts, sizeof ts);
    FixedPoint adv{};
    GetTextRunAdvance(text, flags, index, font, &attributes, &ts, &adv);
    FixedMatrix textMatrix{};
    PDETextGetTextMatrix(text, flags, index, &textMatrix);
    FixedMatrix m{};
    MakeFontSpaceMatrix(&ts, &m);

    const bool vertical = attributes.wMode == 1;
    FixedRect r{0, 0, 0, 0};
    // Only the extent across the writing direction comes from the font's box; the side along it
    // starts at zero and is filled by the advance.
    if (vertical) {
        r.left = FloatToFixed(float(attributes.fontBBox[0]) / 1000.0f);
        r.right = FloatToFixed(float(attributes.fontBBox[2]) / 1000.0f);
    } else {
        r.top = FloatToFixed(float(attributes.fontBBox[1]) / 1000.0f);
        r.bottom = FloatToFixed(float(attributes.fontBBox[3]) / 1000.0f);
    }
    FixedRect t{};
    FixedMatrixTransformRect(&t, &m, &r);
    r = t;
    // The advance already includes font size and horizontal scaling, so it is added after the
    // font-space matrix; adding it before would scale it twice.
    if (adv.x >= 0)
        r.right += adv.x;
    else
        r.left += adv.x;
    if (vertical && !PDEFontIsVerticalUpright(font)) {
        if (adv.y >= 0)
            r.bottom -= adv.y;
        else
            r.top += -adv.y;
    } else {
        if (adv.y >= 0)
            r.top += adv.y;
        else
            r.bottom += adv.y;
    }
    FixedMatrixTransformRect(&t, &textMatrix, &r);
    r = t;
    if (ts.renderMode == 1 || ts.renderMode == 2) {
        PDEGraphicState gs{};
        PDETextGetGState(text, flags, index, &gs, sizeof gs);
        // The value is negative, so adding it to left and bottom and subtracting it from right and
        // top widens the box. A line width of 3 units gives -2, never less than half the line.
        const Fixed half = Fixed(-gs.lineWidth) >> 1;  // rounds towards minus infinity
        r.left += half;
        r.bottom += half;
        r.right -= half;
        r.top -= half;
    }
    // Callers get left <= right and bottom <= top even when the text matrix mirrors the run.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.bottom > r.top) std::swap(r.bottom, r.top);
    *out = r;
}

TextRunState ReadTextRunState(PDEText text, uint32_t flags, int32_t index) {
    TextRunState state;
    PDETextGetGState(text, flags, index, &state.gs, sizeof state.gs);
    PDETextGetTextState(text, flags, index, &state.ts, sizeof state.ts);
    PDETextGetTextMatrix(text, flags, index, &state.textMatrix);
    PDETextGetStrokeMatrix(text, flags, index, &state.strokeMatrix);
    return state;
}

void AddTextWithState(PDEText text, uint32_t flags, int32_t at, const uint8_t* bytes, int32_t length, PDEFont font,
                      TextRunState& state) {
    PDETextAdd(text, flags, at, bytes, length, font, &state.gs, sizeof state.gs, &state.ts, sizeof state.ts,
               &state.textMatrix, &state.strokeMatrix);
}

// The offset is added straight to the matrix's translation, so it must be in the space the text
// matrix maps to, not in font units. The byte 0x20 is written as it is, so font must have its
// space at code 32.
void AppendSpaceAfterTextRun(PDEText text, int32_t run, PDEFont font, const FixedPoint* offset) {
    TextRunState state = ReadTextRunState(text, kPDETextRun, run);
    state.textMatrix.h += offset->x;
    state.textMatrix.v += offset->y;
    static const uint8_t kSpace[] = {0x20};
    AddTextWithState(text, kPDETextRun, FOLIO_AFTER_LAST, kSpace, 1, font, state);
}

void CopyTextRun(PDEText source, uint32_t flags, int32_t index, PDEText destination) {
    int32_t length = 0;
    std::unique_ptr<uint8_t[]> bytes = RunBytes(source, flags, index, &length);
    TextRunState state = ReadTextRunState(source, flags, index);
    PDEFont font = PDETextGetFont(source, flags, index);
    AddTextWithState(destination, flags, FOLIO_AFTER_LAST, bytes.get(), length, font, state);
}

// Version 11 selects the library's routine and 12 the module's own. A pointer taken earlier from
// SelectedTextRunBBox does not follow a later change.
void SelectTextRunBBox(int pptMajorVersion) {
    gTextRunBBox = pptMajorVersion >= 12 ? &GetTextRunBBox : &LibraryTextRunBBox;
}

TextRunBBoxFn SelectedTextRunBBox() { return gTextRunBBox; }

void MeasureTextRun(PDEText text, int mode, int32_t index, FixedRect* out) {
    // Every mode other than kMeasureCharacter is measured as a run.
    gTextRunBBox(text, mode == kMeasureCharacter ? kPDETextChar : kPDETextRun, index, out);
}
