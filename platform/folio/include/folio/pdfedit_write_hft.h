// PDFEditWrite: creating and changing page content. Elements added to a
// content are shared (reference counted); PDERelease drops the caller's
// reference. Positions: FOLIO_AFTER_LAST, FOLIO_BEFORE_FIRST, or the index
// after which to insert. PDETextAdd puts the run before run index
// (FOLIO_AFTER_LAST: last), its matrices in page space. PDEElementSetMatrix
// transforms what a path or text holds and places the other kinds.
// PDEImageCreate encodes the samples with the one filter given: Flate,
// RunLength, DCT ("QFactor"), JPX ("Quality", "EncodeLosslessly",
// "TileWidth") and CCITT ("K" -1 or 0) take their parameters from the
// encode parameters, else from the decode parameters (which JPX does not
// write).
#pragma once

#include "folio/folio_hft.h"
#include "folio/folio_records.h"

// Lists the calls that build and change page content as one macro table, from which both the
// function table and its call wrappers are generated. X receives four things for an entry: the
// name, the return type, the parenthesised parameter list and the parenthesised argument names.
// The parentheses keep the commas inside a list from splitting the macro's arguments, and ()
// stands for an empty list. The argument names must repeat the parameters in the same order, as a
// wrapper has only them to pass on. A caller creates an object, fills it, adds it to a content or
// clip and then releases its own reference.
#define FOLIO_PDFEDIT_WRITE_ENTRIES(X)                                                                                 \
    X(PDEContentCreate, PDEContent, (), ())                                                                            \
    X(PDEContentCreateFromCosObj, PDEContent, (CosObj stream, CosObj resources), (stream, resources))                  \
    X(PDEContentAddElem, void, (PDEContent content, int32_t afterIndex, PDEElement elem), (content, afterIndex, elem)) \
    X(PDEContentRemoveElem, void, (PDEContent content, int32_t index), (content, index))                               \
    X(PDEContentToCosObj, void, (PDEContent content, uint32_t flags, CosDoc doc, CosObj * stream, CosObj * resources), \
      (content, flags, doc, stream, resources))                                                                        \
    X(PDEElementCopy, PDEElement, (PDEElement elem, uint32_t flags), (elem, flags))                                    \
    X(PDEElementSetMatrix, void, (PDEElement elem, const FixedMatrix* matrix), (elem, matrix))                         \
    X(PDEElementSetGState, void, (PDEElement elem, const PDEGraphicState* state, size_t size), (elem, state, size))    \
    X(PDEElementSetClip, void, (PDEElement elem, PDEClip clip), (elem, clip))                                          \
    X(PDEClipCreate, PDEClip, (), ())                                                                                  \
    X(PDEClipAddElem, void, (PDEClip clip, int32_t afterIndex, PDEElement elem), (clip, afterIndex, elem))             \
    X(PDEPathCreate, PDEPath, (), ())                                                                                  \
    X(PDEPathAddSegment, void, (PDEPath path, int32_t op, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3), \
      (path, op, x1, y1, x2, y2, x3, y3))                                                                              \
    X(PDEPathSetData, void, (PDEPath path, const int32_t* data, int32_t size), (path, data, size))                     \
    X(PDEPathSetPaintOp, void, (PDEPath path, int32_t op), (path, op))                                                 \
    X(PDEImageCreateFromCosObj, PDEImage, (CosObj image, const FixedMatrix* matrix, PDEColorSpace space),              \
      (image, matrix, space))                                                                                          \
    X(PDEImageCreate, PDEImage,                                                                                        \
      (const PDEImageAttrs* attrs, size_t attrsSize, const FixedMatrix* matrix, PDEColorSpace space,                   \
       const PDEFilterArray* filters, CosDoc doc, const void* data, int32_t length),                                   \
      (attrs, attrsSize, matrix, space, filters, doc, data, length))                                                   \
    X(PDEFormCreateFromCosObj, PDEForm, (CosObj form, CosObj resources, const FixedMatrix* matrix),                    \
      (form, resources, matrix))                                                                                       \
    X(PDEContainerCreate, PDEContainer, (FolioAtom tag, const CosObj* dict, bool isInline), (tag, dict, isInline))     \
    X(PDEContainerSetDict, void, (PDEContainer container, CosObj dict, bool isInline), (container, dict, isInline))    \
    X(PDEContainerSetContent, void, (PDEContainer container, PDEContent content), (container, content))                \
    X(PDETextCreate, PDEText, (), ())                                                                                  \
    X(PDETextAdd, void,                                                                                                \
      (PDEText text, uint32_t flags, int32_t index, const uint8_t* bytes, int32_t length, PDEFont font,                \
       const PDEGraphicState* gstate, size_t gstateSize, const PDETextState* tstate, size_t tstateSize,                \
       const FixedMatrix* textMatrix, const FixedMatrix* strokeMatrix),                                                \
      (text, flags, index, bytes, length, font, gstate, gstateSize, tstate, tstateSize, textMatrix, strokeMatrix))     \
    X(PDETextSplitRunAt, void, (PDEText text, int32_t charIndex), (text, charIndex))                                   \
    X(PDETextRemove, void, (PDEText text, uint32_t flags, int32_t index, int32_t count), (text, flags, index, count))  \
    X(PDEExtGStateCreateNew, PDEExtGState, (CosDoc doc), (doc))                                                        \
    X(PDEExtGStateSetOpacityFill, void, (PDEExtGState egs, Fixed opacity), (egs, opacity))                             \
    X(PDEExtGStateSetOpacityStroke, void, (PDEExtGState egs, Fixed opacity), (egs, opacity))                           \
    X(PDEExtGStateSetBlendMode, void, (PDEExtGState egs, FolioAtom mode), (egs, mode))                                 \
    X(PDEExtGStateSetAlphaIsShape, void, (PDEExtGState egs, bool ais), (egs, ais))                                     \
    X(PDEColorSpaceCreateFromName, PDEColorSpace, (FolioAtom name), (name))                                            \
    X(PDEColorSpaceCreateFromCosObj, PDEColorSpace, (CosObj space), (space))                                           \
    X(PDEFontEmbedNow, void, (PDEFont font, CosDoc doc), (font, doc))                                                  \
    X(PDEAcquire, void, (PDEObject obj), (obj))                                                                        \
    X(PDERelease, void, (PDEObject obj), (obj))

// PDEContentToCosObj flags: make the stream a form XObject (ISO 32000
// 8.10) with the content's box and its resources.
#define kPDEContentToForm 0x1

// The list is expanded here for the table declaration and, unless FOLIO_NO_WRAPPERS is defined,
// once more below for the wrappers, so an entry added to the list reaches both. For PDERelease the
// expansion gets void, (PDEObject obj) and (obj). FOLIO_HFT_TABLE must name this table while the
// wrappers are expanded and is undefined right after, because the other table headers define the
// same macro for their own tables and a second definition with other text would clash. Within the
// list a line comment would swallow the entries after it, since the backslashes join the lines
// before comments are removed.
FOLIO_DECLARE_HFT(PDFEditWrite, FOLIO_PDFEDIT_WRITE_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDFEditWriteHFT
FOLIO_PDFEDIT_WRITE_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
