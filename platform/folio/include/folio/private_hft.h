// The private tables. FTPDFCreationPrivate carries the document pass's one
// private operation: the document's EmbeddedFiles name tree (ISO 32000
// 7.7.4), got or made with an empty Names array when missing. The others
// carry what the conversion engine needs to hand documents back.
#pragma once

#include "folio/folio_hft.h"

#define FOLIO_FT_PDF_CREATION_PRIVATE_ENTRIES(X) \
    X(PDDocGetOrCreateEmbeddedFiles, CosObj, (PDDoc doc, bool create), (doc, create))

#define FOLIO_PDFEDIT_PRIVATE_ENTRIES(X)                                    \
    X(PDEContentGetStructParents, int32_t, (PDEContent content), (content)) \
    X(PDEContentSetStructParents, void, (PDEContent content, int32_t key), (content, key))

#define FOLIO_FOLIO_PRIV_ENTRIES(X)                  \
    X(FolioPrivGetBuildVersion, const char*, (), ()) \
    X(FolioPrivSetTempFolder, void, (const char16_t* folder), (folder))

#define FOLIO_PD_DYNAMIC_VIEW_PRIVATE_ENTRIES(X)                                     \
    X(PDDocOpenFromMemory, PDDoc, (const void* data, size_t length), (data, length)) \
    X(PDDocSaveToMemory, int64_t, (PDDoc doc, void* buffer, int64_t size), (doc, buffer, size))

FOLIO_DECLARE_HFT(FTPDFCreationPrivate, FOLIO_FT_PDF_CREATION_PRIVATE_ENTRIES)
FOLIO_DECLARE_HFT(PDFEditPrivate, FOLIO_PDFEDIT_PRIVATE_ENTRIES)
FOLIO_DECLARE_HFT(FolioPriv, FOLIO_FOLIO_PRIV_ENTRIES)
FOLIO_DECLARE_HFT(PDDynamicViewPrivate, FOLIO_PD_DYNAMIC_VIEW_PRIVATE_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gFTPDFCreationPrivateHFT
FOLIO_FT_PDF_CREATION_PRIVATE_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#define FOLIO_HFT_TABLE gPDFEditPrivateHFT
FOLIO_PDFEDIT_PRIVATE_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#define FOLIO_HFT_TABLE gFolioPrivHFT
FOLIO_FOLIO_PRIV_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#define FOLIO_HFT_TABLE gPDDynamicViewPrivateHFT
FOLIO_PD_DYNAMIC_VIEW_PRIVATE_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
