/*
 * Opens and saves the PDF through the library and turns its errors into small negative results.
 * Opening records the document's version in the owner state, and saving starts from that version,
 * so the two are meant to work on the same owner. A failed save may be repeated once with one flag
 * removed, if the user agrees. The metadata function runs without a frame, so its caller has to
 * provide one.
 */
#include "pdf/pdf_document_io.h"

#include "pdf/folio_tables.h"
#include "win/errors.h"

namespace {

constexpr int kSaveRetryQuestion = 3248;
constexpr int kSaveFailedMessage = 3249;
constexpr int kCaption = 3003;
constexpr unsigned kOkCancelQuestion = 0x21;
constexpr unsigned kErrorIcon = 0x10;
// Both the answer that agrees to a retry and the answer assumed when no message box is shown.
constexpr int kOk = 1;

bool AuthorizeOpen(PDDoc doc) { return CheckOpenPermission(doc); }

}  // namespace

// A null path is passed on as an empty string.
LSPathName CreateUnicodePathName(const char16_t* path) {
    return LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("WinUnicodePath"), path ? path : u"", nullptr);
}

int OpenPdfDocument(_bstr_t path, PDDoc* out, PdfDocumentState* owner) {
    *out = nullptr;
    LSPathName name = nullptr;
    PDDoc doc = nullptr;
    FolioError error = FolioErrorFrame([&] {
        name = CreateUnicodePathName(static_cast<const char16_t*>(path));
        doc = PDDocOpen(name, LSGetDefaultFileSys(), &AuthorizeOpen, false);
        PDDocGetVersion(doc, &owner->pdfVersionMajor, &owner->pdfVersionMinor);
    });
    // The path name is needed only for the open call and is released whether or not that
    // succeeded.
    if (name) FolioErrorFrame([&] { LSFileSysReleasePath(LSGetDefaultFileSys(), name); });
    if (error) {
        // The document can be open despite the error, when reading its version raised; it is
        // closed because the caller gets no handle.
        if (doc) FolioErrorFrame([&] { PDDocClose(doc); });
        return -8;
    }
    *out = doc;
    return doc ? 0 : -8;
}

bool CheckOpenPermission(PDDoc doc) {
    const uint32_t wanted = PDPermOpen | PDPermEdit | PDPermEditNotes;
    // All three rights must be granted; a partial grant counts as a refusal.
    return (PDDocPermRequest(doc, wanted, nullptr) & wanted) == wanted;
}

int SavePdfDocument(PDDoc doc, PdfDocumentState* owner, const PdfSaveOptions* options,
                    const PdfMessageBox& messageBox) {
    FolioErrorFrame([&] { PDDocSetFlags(doc, PDDocFreshIdentity); });

    PDDocSaveParams params{};
    params.size = sizeof params;
    // On the EMF route the engine's flags are taken over, the first word cut to 16 bits. On the
    // other routes the options choose them: 0x25 is 0x21 plus bit 0x4, the one a retry takes away
    // again.
    if (options->conversionRoute == kRouteEmf) {
        params.saveFlags = uint16_t(owner->engineSaveFlags);
        params.saveFlags2 = owner->engineSaveFlags2;
    } else {
        params.saveFlags = options->extraSaveFlag ? 0x25 : 0x21;
        static const uint32_t kObjectStreams[] = {1, 4, 2};
        // A mode outside 0 to 2 falls back to 0, which keeps the table index in range.
        int mode = options->saveMode >= 0 && options->saveMode <= 2 ? options->saveMode : 0;
        params.saveFlags2 = kObjectStreams[mode];
    }
    params.major = uint16_t(owner->pdfVersionMajor);
    params.minor = uint16_t(owner->pdfVersionMinor);
    // RichMedia annotations need the Adobe extension level of PDF 1.7, which
    // readers look for behind a 1.8 header.
    if (owner->richMediaWritten && params.major == 1 && params.minor < 8) params.minor = 8;

    FolioError versionError = FolioErrorFrame(
        [&] { CosDocSetMinorVersion(PDDocGetCosDoc(doc), int16_t(params.minor)); });

    LSPathName target = nullptr;
    // Captures params by reference, so a second call saves with the flags as changed in the
    // meantime.
    auto save = [&] { return FolioErrorFrame([&] { PDDocSave(doc, &params); }); };
    if (owner->pptMajorVersion >= 12)
        FolioErrorFrame([&] { target = CreateUnicodePathName(static_cast<const char16_t*>(owner->outputName)); });
    params.newPath = target;
    FolioError saveError = save();

    int result = 0;
    // A version that could not be set counts as a failed save even when the save itself went
    // through.
    if (versionError || saveError) {
        result = -1;
        // With an empty messageBox the answer is OK, so the retry then runs without asking.
        auto ask = [&](int text, unsigned flags) { return messageBox ? messageBox(text, kCaption, flags, kOk) : kOk; };
        if (options->extraSaveFlag) {
            if (ask(kSaveRetryQuestion, kOkCancelQuestion) == kOk) {
                // Drops the extra flag, for example 0x25 to 0x21. The result then depends on this
                // second save alone.
                params.saveFlags &= ~0x4;
                result = save() ? -1 : 0;
                if (result) {
                    owner->errorShown = 1;
                    ask(kSaveFailedMessage, kErrorIcon);
                }
            } else {
                result = -2;
            }
        } else {
            owner->errorShown = 1;
            ask(kSaveFailedMessage, kErrorIcon);
        }
    }
    if (target) FolioErrorFrame([&] { LSFileSysReleasePath(LSGetDefaultFileSys(), target); });
    return result;
}

void AddPdfUaIdentification(PDDoc doc, bool write) {
    if (!write) return;
    // PDF/UA-1 defines pdfuaid:part only; a conformance property it does
    // not define would make the packet fail PDF/A validation.
    LSText ns = LSTextFromCString("http://www.aiim.org/pdfua/ns/id/");
    LSText prefix = LSTextFromCString("pdfuaid");
    LSText name = LSTextFromCString("part");
    LSText value = LSTextFromCString("1");
    PDDocSetXAPMetadataProperty(doc, ns, prefix, name, value);
    // The four texts belong to this function and are destroyed once the property is set.
    for (LSText t : {ns, prefix, name, value}) LSTextDestroy(t);
}
