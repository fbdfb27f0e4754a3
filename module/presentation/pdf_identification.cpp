// The PDF/A identification in the document's XMP metadata (ISO 19005-1
// 6.7.11, the pdfaid schema), and the product's own XMP extension schema
// text, which stands inside the packet's rdf:RDF so that a PDF/A validator
// finds the product's properties described.
#include "presentation/presentation_doc.h"

#include "folio/folio.h"
#include "frame/dispatch_by_id.h"
#include "frame/module_log.h"
#include "frame/scribex.h"
#include "pdf/folio_tables.h"

namespace {

constexpr const char* kPdfaIdNamespace = "http://www.aiim.org/pdfa/ns/id/";
constexpr const char* kRdfEnd = "</rdf:RDF>";
// The product object's method answering its XMP extension schema text.
constexpr DISPID kProductXmpExtension = 44;

struct PdfaIdentification {
    const char* part;
    const char* conformance;
};

// Modes 1 to 6: PDF/A-1a, -1b, -2a, -2b, -3a, -3b.
bool pdfa_identification(int mode, PdfaIdentification* out) {
    static constexpr PdfaIdentification kModes[] = {{"1", "A"}, {"1", "B"}, {"2", "A"},
                                                    {"2", "B"}, {"3", "A"}, {"3", "B"}};
    if (mode < 1 || mode > 6) return false;
    *out = kModes[mode - 1];
    return true;
}

}  // namespace

int CPresentationDoc::WritePdfaIdentification() {
    PdfaIdentification id{};
    if (!pdfa_identification(options->pdfStandard, &id)) return 0;
    FolioError error = FolioErrorFrame([&] {
        LSText ns = LSTextFromCString(kPdfaIdNamespace);
        LSText prefix = LSTextFromCString("pdfaid");
        for (auto [name, value] : {std::pair{"part", id.part}, std::pair{"conformance", id.conformance}}) {
            LSText n = LSTextFromCString(name);
            LSText v = LSTextFromCString(value);
            PDDocSetXAPMetadataProperty(owner->pdDoc, ns, prefix, n, v);
            LSTextDestroy(n);
            LSTextDestroy(v);
        }
        LSTextDestroy(ns);
        LSTextDestroy(prefix);
    });
    if (error) {
        LogInfoLine("CPresentationDoc::WritePdfaIdentification: the library raised " + std::to_string(error) + " .");
        return -11;
    }
    return 0;
}

int CPresentationDoc::InsertXmpExtension() {
    PdfaIdentification id{};
    if (!pdfa_identification(options->pdfStandard, &id)) return 0;
    bool hasPacket = false;
    FolioError error = FolioErrorFrame([&] {
        LSText xmp = PDDocGetXAPMetadata(owner->pdDoc);
        hasPacket = xmp && !LSTextIsEmpty(xmp);
        if (xmp) LSTextDestroy(xmp);
    });
    if (error) return -11;
    if (!hasPacket) return 0;

    _bstr_t extension;
    try {
        _variant_t text = InvokeByIdOrThrow(owner->productObject, kProductXmpExtension, DISPATCH_METHOD, {});
        if (text.vt != VT_EMPTY) extension = _bstr_t(text);
    } catch (const _com_error& e) {
        LogInfoLine("CPresentationDoc::InsertXmpExtension: the product's XMP extension is not available (" +
                    std::to_string(long(e.Error())) + ").");
        return -11;
    }

    error = FolioErrorFrame([&] {
        LSText xmp = PDDocGetXAPMetadata(owner->pdDoc);
        LSText find = LSTextFromCString(kRdfEnd);
        LSText replacement = LSTextFromWide(extension.length() ? static_cast<const char16_t*>(extension) : u"");
        LSTextCat(replacement, find);
        LSTextReplace(xmp, find, replacement);
        PDDocSetXAPMetadata(owner->pdDoc, xmp);
        LSTextDestroy(replacement);
        LSTextDestroy(find);
        LSTextDestroy(xmp);
    });
    if (error) {
        LogInfoLine("CPresentationDoc::InsertXmpExtension: the library raised " + std::to_string(error) + " .");
        return -11;
    }
    return 0;
}
