// CoreTool: save-side and flattening tool operations.
//
// CosStreamReplaceData swaps a stream's data and keeps its dictionary
// (filters as for CosNewStream). CosStreamTakeOwnership reads a stream's
// source now, so its bytes belong to the document and the file they came
// from may be closed. PDPageDrawToMemory draws a page into the params'
// buffer and answers the bytes it needs (a sizing call passes no buffer):
// rows of 8-bit samples of the asked device space, each padded to 32 bits,
// ceil(x1) - floor(x0) by ceil(y1) - floor(y0) pixels of the device
// rectangle {x0, y1, x1, y0} under the params' matrix. The sizing call
// writes the page out as a file of its own (what it draws with, without
// its annotations) and the drawing call renders from those bytes, so the
// cost follows the page, not the document.
// PDPageDrawGetOptionDefault answers the library's current default for the
// record's optionDefault field: its smoothing of drawings, 1 for
// anti-aliased, 0 for none.
// PDPageRemoveTransparencyGroup takes the page's (and with includeForms its
// forms') transparency groups away.
#pragma once

#include "folio/folio_hft.h"
#include "folio/folio_records.h"

#define FOLIO_CORE_TOOL_ENTRIES(X)                                                                          \
    X(CosStreamReplaceData, void, (CosObj stream, LSStm data, bool dataNotEncoded, int64_t length),         \
      (stream, data, dataNotEncoded, length))                                                               \
    X(CosDocSetMinorVersion, void, (CosDoc doc, int16_t minor), (doc, minor))                               \
    X(CosStreamTakeOwnership, void, (CosObj stream), (stream))                                              \
    X(PDPageDrawToMemory, int32_t, (PDPage page, CosObj options, PDPageDrawParams * params, int32_t flags), \
      (page, options, params, flags))                                                                       \
    X(PDPageRemoveTransparencyGroup, void, (PDPage page, bool includeForms), (page, includeForms))          \
    X(PDPageDrawGetOptionDefault, int16_t, (), ())

FOLIO_DECLARE_HFT(CoreTool, FOLIO_CORE_TOOL_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gCoreToolHFT
FOLIO_CORE_TOOL_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
