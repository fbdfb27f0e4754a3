// PDFEditRead: reading page content. Element geometry is in page space with
// the content's transforms folded in. Kinds are kPDEText ... kPDEContainer.
#pragma once

#include "folio/folio_hft.h"
#include "folio/folio_records.h"

#define FOLIO_PDFEDIT_READ_ENTRIES(X)                                                               \
    X(PDEObjectGetType, int32_t, (PDEObject obj), (obj))                                            \
    X(PDEContentGetNumElems, int32_t, (PDEContent content), (content))                              \
    X(PDEContentGetElem, PDEElement, (PDEContent content, int32_t index), (content, index))         \
    X(PDEContentGetResources, CosObj, (PDEContent content), (content))                              \
    X(PDEElementGetBBox, void, (PDEElement elem, FixedRect* out), (elem, out))                      \
    X(PDEElementGetMatrix, void, (PDEElement elem, FixedMatrix* out), (elem, out))                  \
    X(PDEElementGetGState, bool, (PDEElement elem, PDEGraphicState* out, size_t size), (elem, out, size)) \
    X(PDEDefaultGState, void, (PDEGraphicState* out, size_t size), (out, size))                     \
    X(PDEElementGetClip, PDEClip, (PDEElement elem), (elem))                                        \
    X(PDEContainerGetMCTag, FolioAtom, (PDEContainer container), (container))                       \
    X(PDEContainerGetDict, bool, (PDEContainer container, CosObj* dict, bool* isInline), (container, dict, isInline)) \
    X(PDEContainerGetContent, PDEContent, (PDEContainer container), (container))                    \
    X(PDEContainerGetMCID, int32_t, (PDEContainer container), (container))                          \
    X(PDETextGetNumRuns, int32_t, (PDEText text), (text))                                           \
    X(PDETextGetNumChars, int32_t, (PDEText text), (text))                                          \
    X(PDETextRunGetCharOffset, int32_t, (PDEText text, int32_t run), (text, run))                   \
    X(PDETextRunGetNumChars, int32_t, (PDEText text, int32_t run), (text, run))                     \
    X(PDETextGetText, int32_t, (PDEText text, uint32_t flags, int32_t index, char* buffer), (text, flags, index, buffer)) \
    X(PDETextGetFont, PDEFont, (PDEText text, uint32_t flags, int32_t index), (text, flags, index)) \
    X(PDETextGetTextState, void, (PDEText text, uint32_t flags, int32_t index, PDETextState* out, size_t size), (text, flags, index, out, size)) \
    X(PDETextGetGState, void, (PDEText text, uint32_t flags, int32_t index, PDEGraphicState* out, size_t size), (text, flags, index, out, size)) \
    X(PDETextGetTextMatrix, void, (PDEText text, uint32_t flags, int32_t index, FixedMatrix* out), (text, flags, index, out)) \
    X(PDETextGetStrokeMatrix, void, (PDEText text, uint32_t flags, int32_t index, FixedMatrix* out), (text, flags, index, out)) \
    X(PDETextGetBBox, void, (PDEText text, uint32_t flags, int32_t index, FixedRect* out), (text, flags, index, out)) \
    X(PDEFontGetAttrs, void, (PDEFont font, PDEFontAttrs* out, size_t size), (font, out, size))    \
    X(PDEFontGetCosObj, CosObj, (PDEFont font), (font))                                             \
    X(PDEFontSumWidths, int32_t, (PDEFont font, const uint8_t* bytes, int32_t length), (font, bytes, length)) \
    X(PDEFontGetCharByteLen, int32_t, (PDEFont font, const uint8_t* bytes), (font, bytes))         \
    X(PDEFontIsEmbedded, bool, (PDEFont font), (font))                                              \
    X(PDEFontIsVerticalUpright, bool, (PDEFont font), (font))                                       \
    X(PDEPathGetData, int32_t, (PDEPath path, int32_t* buffer, int32_t size), (path, buffer, size)) \
    X(PDEPathGetPaintOp, int32_t, (PDEPath path), (path))                                           \
    X(PDEImageGetAttrs, void, (PDEImage image, PDEImageAttrs* out, size_t size), (image, out, size)) \
    X(PDEImageGetCosObj, CosObj, (PDEImage image), (image))                                         \
    X(PDEImageGetColorSpace, PDEColorSpace, (PDEImage image), (image))                              \
    X(PDEFormGetCosObj, CosObj, (PDEForm form), (form))                                             \
    X(PDEFormGetContent, PDEContent, (PDEForm form), (form))                                        \
    X(PDEColorSpaceGetName, FolioAtom, (PDEColorSpace space), (space))                              \
    X(PDEColorSpaceGetNumComps, int32_t, (PDEColorSpace space), (space))                            \
    X(PDEColorSpaceGetCosObj, CosObj, (PDEColorSpace space), (space))                               \
    X(PDEColorSpaceGetBase, PDEColorSpace, (PDEColorSpace space), (space))                          \
    X(PDEExtGStateGetOpacityFill, Fixed, (PDEExtGState egs), (egs))                                 \
    X(PDEExtGStateGetOpacityStroke, Fixed, (PDEExtGState egs), (egs))                               \
    X(PDEExtGStateGetBlendMode, FolioAtom, (PDEExtGState egs), (egs))                               \
    X(PDEExtGStateHasSoftMask, bool, (PDEExtGState egs), (egs))                                     \
    X(PDEExtGStateGetCosObj, CosObj, (PDEExtGState egs), (egs))                                     \
    X(PDEPatternGetCosObj, CosObj, (PDEPattern pattern), (pattern))

FOLIO_DECLARE_HFT(PDFEditRead, FOLIO_PDFEDIT_READ_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDFEditReadHFT
FOLIO_PDFEDIT_READ_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
