// The flattening pass is not part of this build yet: the pages keep their
// transparency, and the caller (which does not use the result) is told that
// nothing was flattened.
#include "pdf/transparency_flattening.h"

#include "pdf/pdf_log.h"

int32_t FlattenTransparency(PDDoc document, ImageSettings*) {
    if (document) LogPdfLine("FlattenTransparency: transparency flattening is not part of this build; the pages keep their transparency.");
    return 1;
}
