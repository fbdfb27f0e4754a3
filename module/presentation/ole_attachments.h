// Embedded and linked OLE objects queued as file attachments of the PDF.
#pragma once

#include "powerpoint/om/msppt.h"

struct DocumentContext;

// Failures are caught inside; they only mean that no record is queued.
void AttachEmbeddedOleObject(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex);
void AttachLinkedOleSource(DocumentContext* context, PowerPoint::Shape* shape, int pageIndex);
