// PagePDEContent: the editable content of a page, acquired once per client
// and shared; PDPageSetPDEContent writes the content back into the page.
#pragma once

#include "folio/folio_hft.h"

#define FOLIO_PAGE_PDE_CONTENT_ENTRIES(X)                                                   \
    X(PDPageAcquirePDEContent, PDEContent, (PDPage page, void* clientID), (page, clientID)) \
    X(PDPageReleasePDEContent, int32_t, (PDPage page, void* clientID), (page, clientID))    \
    X(PDPageSetPDEContent, void, (PDPage page, void* clientID), (page, clientID))           \
    X(PDPageGetPDEContentFlags, uint32_t, (PDPage page), (page))                            \
    X(PDPageSetPDEContentFlags, void, (PDPage page, uint32_t flags), (page, flags))

FOLIO_DECLARE_HFT(PagePDEContent, FOLIO_PAGE_PDE_CONTENT_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPagePDEContentHFT
FOLIO_PAGE_PDE_CONTENT_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
