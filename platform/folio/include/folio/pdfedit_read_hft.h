// PDFEditRead: reading page content. Element geometry is in page space with
// the content's transforms folded in: a path's segments are page
// coordinates and its matrix is the identity; a text run's matrix is its
// text matrix times the CTM (without the font size); images, forms and
// shadings have the CTM they were drawn under as their matrix. Kinds are
// kPDEText ... kPDEContainer. Objects answered here are borrowed from their
// owner (PDEAcquire to keep one).
//
// PDEPathGetData answers the bytes of the segment words (op, then x y
// pairs as 16.16; a rectangle is x y width height) and copies as many as
// fit when a buffer is given; a clip's paths carry kPDEFill for W and
// kPDEEoFill for W*. PDETextGetText answers the bytes of a run (kPDETextRun)
// or of one character code and copies them when a buffer is given; their
// Unicode text comes from PDFontTranslateToUnicode. Boxes are
// {left, top, right, bottom} with top above bottom; a character's box runs
// across its advance and up from the font's descent to its ascent.
#pragma once

#include "folio/folio_hft.h"
#include "folio/folio_records.h"

#define FOLIO_PDFEDIT_READ_ENTRIES(X)                                                                                  \
    X(PDEObjectGetType, int32_t, (PDEObject obj), (obj))                                                               \
    X(PDEContentGetNumElems, int32_t, (PDEContent content), (content))                                                 \
    X(PDEContentGetElem, PDEElement, (PDEContent content, int32_t index), (content, index))                            \
    X(PDEContentGetResources, CosObj, (PDEContent content), (content))                                                 \
    X(PDEElementGetBBox, void, (PDEElement elem, FixedRect * out), (elem, out))                                        \
    X(PDEElementGetMatrix, void, (PDEElement elem, FixedMatrix * out), (elem, out))                                    \
    X(PDEElementGetGState, bool, (PDEElement elem, PDEGraphicState * out, size_t size), (elem, out, size))             \
    X(PDEDefaultGState, void, (PDEGraphicState * out, size_t size), (out, size))                                       \
    X(PDEElementGetClip, PDEClip, (PDEElement elem), (elem))                                                           \
    X(PDEContainerGetMCTag, FolioAtom, (PDEContainer container), (container))                                          \
    X(PDEContainerGetDict, bool, (PDEContainer container, CosObj * dict, bool* isInline), (container, dict, isInline)) \
    X(PDEContainerGetContent, PDEContent, (PDEContainer container), (container))                                       \
    X(PDEContainerGetMCID, int32_t, (PDEContainer container), (container))                                             \
    X(PDETextGetNumRuns, int32_t, (PDEText text), (text))                                                              \
    X(PDETextGetNumChars, int32_t, (PDEText text), (text))                                                             \
    X(PDETextRunGetCharOffset, int32_t, (PDEText text, int32_t run), (text, run))                                      \
    X(PDETextRunGetNumChars, int32_t, (PDEText text, int32_t run), (text, run))                                        \
    X(PDETextGetText, int32_t, (PDEText text, uint32_t flags, int32_t index, char* buffer),                            \
      (text, flags, index, buffer))                                                                                    \
    X(PDETextGetFont, PDEFont, (PDEText text, uint32_t flags, int32_t index), (text, flags, index))                    \
    X(PDETextGetTextState, void, (PDEText text, uint32_t flags, int32_t index, PDETextState * out, size_t size),       \
      (text, flags, index, out, size))                                                                                 \
    X(PDETextGetGState, void, (PDEText text, uint32_t flags, int32_t index, PDEGraphicState * out, size_t size),       \
      (text, flags, index, out, size))                                                                                 \
    X(PDETextGetTextMatrix, void, (PDEText text, uint32_t flags, int32_t index, FixedMatrix * out),                    \
      (text, flags, index, out))                                                                                       \
    X(PDETextGetStrokeMatrix, void, (PDEText text, uint32_t flags, int32_t index, FixedMatrix * out),                  \
      (text, flags, index, out))                                                                                       \
    X(PDETextGetBBox, void, (PDEText text, uint32_t flags, int32_t index, FixedRect * out), (text, flags, index, out)) \
    X(PDEFontGetAttrs, void, (PDEFont font, PDEFontAttrs * out, size_t size), (font, out, size))                       \
    X(PDEFontGetCosObj, CosObj, (PDEFont font), (font))                                                                \
    X(PDEFontSumWidths, int32_t, (PDEFont font, const uint8_t* bytes, int32_t length), (font, bytes, length))          \
    X(PDEFontGetCharByteLen, int32_t, (PDEFont font, const uint8_t* bytes), (font, bytes))                             \
    X(PDEFontIsEmbedded, bool, (PDEFont font), (font))                                                                 \
    X(PDEFontIsVerticalUpright, bool, (PDEFont font), (font))                                                          \
    X(PDEPathGetData, int32_t, (PDEPath path, int32_t * buffer, int32_t size), (path, buffer, size))                   \
    X(PDEPathGetPaintOp, int32_t, (PDEPath path), (path))                                                              \
    X(PDEImageGetAttrs, void, (PDEImage image, PDEImageAttrs * out, size_t size), (image, out, size))                  \
    X(PDEImageGetCosObj, CosObj, (PDEImage image), (image))                                                            \
    X(PDEImageGetColorSpace, PDEColorSpace, (PDEImage image), (image))                                                 \
    X(PDEFormGetCosObj, CosObj, (PDEForm form), (form))                                                                \
    X(PDEFormGetContent, PDEContent, (PDEForm form), (form))                                                           \
    X(PDEColorSpaceGetName, FolioAtom, (PDEColorSpace space), (space))                                                 \
    X(PDEColorSpaceGetNumComps, int32_t, (PDEColorSpace space), (space))                                               \
    X(PDEColorSpaceGetCosObj, CosObj, (PDEColorSpace space), (space))                                                  \
    X(PDEColorSpaceGetBase, PDEColorSpace, (PDEColorSpace space), (space))                                             \
    X(PDEExtGStateGetOpacityFill, Fixed, (PDEExtGState egs), (egs))                                                    \
    X(PDEExtGStateGetOpacityStroke, Fixed, (PDEExtGState egs), (egs))                                                  \
    X(PDEExtGStateGetBlendMode, FolioAtom, (PDEExtGState egs), (egs))                                                  \
    X(PDEExtGStateHasSoftMask, bool, (PDEExtGState egs), (egs))                                                        \
    X(PDEExtGStateGetCosObj, CosObj, (PDEExtGState egs), (egs))                                                        \
    X(PDEPatternGetCosObj, CosObj, (PDEPattern pattern), (pattern))

FOLIO_DECLARE_HFT(PDFEditRead, FOLIO_PDFEDIT_READ_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDFEditReadHFT
FOLIO_PDFEDIT_READ_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
