// PDMetadata: the document's XMP packet (ISO 16684-1), kept in the catalog's
// Metadata stream, which setting creates when there is none. A property is
// set by namespace URI, prefix, name and value; a new namespace is declared
// on the rdf:Description that receives the property.
#pragma once

#include "folio/folio_hft.h"

#define FOLIO_PD_METADATA_ENTRIES(X)                                                                       \
    X(PDDocGetXAPMetadata, LSText, (PDDoc doc), (doc))                                                     \
    X(PDDocSetXAPMetadata, void, (PDDoc doc, LSText xmp), (doc, xmp))                                      \
    X(PDDocSetXAPMetadataProperty, void, (PDDoc doc, LSText ns, LSText prefix, LSText name, LSText value), \
      (doc, ns, prefix, name, value))                                                                      \
    X(PDDocGetXAPMetadataProperty, LSText, (PDDoc doc, LSText ns, LSText name), (doc, ns, name))

FOLIO_DECLARE_HFT(PDMetadata, FOLIO_PD_METADATA_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gPDMetadataHFT
FOLIO_PD_METADATA_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
