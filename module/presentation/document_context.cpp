#include "presentation/document_context.h"

#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

DocumentContext* gDocumentContext = nullptr;
CScribex* gParagraphScribex = nullptr;
ConversionOptions* gParagraphOptions = nullptr;

int AcquireDocumentContext(DocumentContext** out, CScribex* owner, ConversionOptions* options) {
    if (!out) return kScbxErrorBadInput;
    if (!gDocumentContext) {
        *out = nullptr;
        if (!owner || !options) return kScbxErrorBadInput;
        auto* context = new DocumentContext;
        context->refCount.store(1);
        context->owner = owner;
        context->options = options;
        gDocumentContext = context;
        *out = context;
        return 0;
    }
    gDocumentContext->refCount.fetch_add(1);
    *out = gDocumentContext;
    return 0;
}

void ReleaseDocumentContext(DocumentContext* context) {
    if (!context) return;
    if (context->refCount.fetch_sub(1) - 1 > 0) return;
    // The last holder is gone: nothing may keep reading a finished
    // conversion through the process-wide pointers.
    if (gDocumentContext == context) ClearDocumentContext();
    if (gScribex == context->owner) gScribex = nullptr;
    if (gScribexOptions == context->options) gScribexOptions = nullptr;
    if (gParagraphScribex == context->owner) gParagraphScribex = nullptr;
    if (gParagraphOptions == context->options) gParagraphOptions = nullptr;
    delete context;
}

void ClearDocumentContext() { gDocumentContext = nullptr; }

void ResetDocumentContextForTests() {
    gDocumentContext = nullptr;
    gScribex = nullptr;
    gScribexOptions = nullptr;
    gParagraphScribex = nullptr;
    gParagraphOptions = nullptr;
}
