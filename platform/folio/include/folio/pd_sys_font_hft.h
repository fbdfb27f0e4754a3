// PDSysFont: the system's fonts, found by the PostScript name in the
// attributes' name through fontconfig (a metric-compatible font where the
// exact one is missing: "TimesNewRoman" finds Liberation Serif, "Calibri"
// Carlito), answered null when none fits. The fonts made from them are
// simple TrueType fonts in WinAnsiEncoding with their widths and a
// ToUnicode map; PDEFontEmbedNow embeds the font file.
#pragma once

#include "folio/folio_hft.h"
#include "folio/folio_records.h"

#define FOLIO_PD_SYS_FONT_ENTRIES(X)                                                                            \
    X(PDFindSysFont, PDSysFont, (const PDEFontAttrs* attrs, size_t size, uint32_t flags), (attrs, size, flags)) \
    X(PDSysFontGetAttrs, void, (PDSysFont font, PDEFontAttrs * out, size_t size), (font, out, size))            \
    X(PDSysFontGetName, FolioAtom, (PDSysFont font), (font))                                                    \
    X(PDEFontCreateFromSysFont, PDEFont, (PDSysFont font, uint32_t flags), (font, flags))                       \
    X(PDEFontCreateFromSysFontInDoc, PDEFont, (PDSysFont font, uint32_t flags, CosDoc doc), (font, flags, doc))

FOLIO_DECLARE_HFT(PDSysFont, FOLIO_PD_SYS_FONT_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDSysFontHFT
FOLIO_PD_SYS_FONT_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
