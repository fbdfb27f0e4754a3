// Opening the printed PDF, saving it again, the library's path names, and
// the PDF/UA identification in the document's XMP metadata.
#pragma once

#include <cstdint>
#include <functional>

#include "comutil.h"
#include "folio/folio.h"
#include "support/conversion_route.h"

// What the conversion object keeps for its PDF document; the conversion
// object holds one of these.
struct PdfDocumentState {
    int16_t pdfVersionMajor = 0;
    int16_t pdfVersionMinor = 0;
    uint32_t engineSaveFlags = 0;  // EMF route: the flags the engine reports
    uint32_t engineSaveFlags2 = 0;
    int richMediaWritten = 0;
    _bstr_t outputName;  // the printed PDF; the save target for PowerPoint 12 and later
    int pptMajorVersion = 0;
    int errorShown = 0;
};

// The conversion options the save reads.
struct PdfSaveOptions {
    int conversionRoute = kRoutePrint;
    bool extraSaveFlag = false;
    int saveMode = 0;  // 0..2
};

// The product's message box by string id: (text id, caption id, flags,
// answer when silent) -> the answer.
using PdfMessageBox = std::function<int(int textId, int captionId, unsigned flags, int silentAnswer)>;

// A path name of type "WinUnicodePath" on the default file system; the
// caller releases it through the same file system.
LSPathName CreateUnicodePathName(const char16_t* path);

// 0, or -8 when the library raises (out stays null).
int OpenPdfDocument(_bstr_t path, PDDoc* out, PdfDocumentState* owner);
// The library's authorisation callback: open, edit and edit-notes granted.
bool CheckOpenPermission(PDDoc doc);

// 0 saved; -1 failed (the user was told); -2 the user declined the retry.
int SavePdfDocument(PDDoc doc, PdfDocumentState* owner, const PdfSaveOptions* options, const PdfMessageBox& messageBox);

// With write, pdfuaid:part "1" (ISO 14289-1 identification); no frame of its own.
void AddPdfUaIdentification(PDDoc doc, bool write);
