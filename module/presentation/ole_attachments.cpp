// OLE objects as file attachments, until they are converted: none is queued.
#include "presentation/ole_attachments.h"

void AttachEmbeddedOleObject(DocumentContext*, PowerPoint::Shape*, int) {
    // not built yet
}

void AttachLinkedOleSource(DocumentContext*, PowerPoint::Shape*, int) {
    // not built yet
}
