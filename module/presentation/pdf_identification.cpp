// The PDF/A identification in the document's XMP metadata (ISO 19005-1
// 6.7.11, the pdfaid schema), the document information repeated in the XMP
// where the PDF claims PDF/A or PDF/UA, and the product's own XMP extension
// schema text, which stands inside the packet's rdf:RDF so that a PDF/A
// validator finds the product's properties described.
//
//   Info                 XMP (ISO 19005-1 6.7.3)
//   /Title               dc:title        (rdf:Alt, x-default)
//   /Author              dc:creator      (rdf:Seq)
//   /Subject             dc:description  (rdf:Alt, x-default)
//   /Keywords            pdf:Keywords
//   /Creator             xmp:CreatorTool
//   /Producer            pdf:Producer
//   /CreationDate        xmp:CreateDate  (as an XMP date)
//   /ModDate             xmp:ModifyDate
//
// PDF/UA asks for a non-empty dc:title (ISO 14289-1 7.1): a presentation
// without a title gets its file name, without the extension, in both.
#include "presentation/presentation_doc.h"

#include <string>

#include "folio/folio.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_text.h"
#include "support/dispatch_by_id.h"
#include "support/module_log.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"
#include "win/unicode.h"

using namespace SCRIBEXAPILib;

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

struct XmpOfInfo {
    const char* info;
    const char* ns;
    const char* prefix;
    const char* name;
    bool date;
};

constexpr XmpOfInfo kXmpOfInfo[] = {
    {"Title", "http://purl.org/dc/elements/1.1/", "dc", "title", false},
    {"Author", "http://purl.org/dc/elements/1.1/", "dc", "creator", false},
    {"Subject", "http://purl.org/dc/elements/1.1/", "dc", "description", false},
    {"Keywords", "http://ns.adobe.com/pdf/1.3/", "pdf", "Keywords", false},
    {"Creator", "http://ns.adobe.com/xap/1.0/", "xmp", "CreatorTool", false},
    {"Producer", "http://ns.adobe.com/pdf/1.3/", "pdf", "Producer", false},
    {"CreationDate", "http://ns.adobe.com/xap/1.0/", "xmp", "CreateDate", true},
    {"ModDate", "http://ns.adobe.com/xap/1.0/", "xmp", "ModifyDate", true},
};

// The entry of the document information dictionary as UTF-8; empty when
// there is none. Inside the caller's frame.
std::string info_text(PDDoc doc, const char* key) {
    const int32_t length = PDDocGetInfo(doc, key, nullptr, 0);
    if (length <= 0) return {};
    std::string text(size_t(length) + 1, '\0');
    PDDocGetInfo(doc, key, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

bool is_blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// The presentation's file name without its extension.
std::u16string file_title(PowerPoint::_Presentation* presentation) {
    if (!presentation) return {};
    _bstr_t name;
    try {
        name = presentation->GetName();
    } catch (const _com_error&) {
        return {};
    }
    std::u16string text = name.length() ? std::u16string(static_cast<const char16_t*>(name), name.length()) : u"";
    const size_t dot = text.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0) text.resize(dot);
    return text;
}

}  // namespace

int CPresentationDoc::WriteXmpDocumentInfo() {
    PdfaIdentification id{};
    const bool pdfa = pdfa_identification(options->pdfStandard, &id);
    const bool pdfua = options->pdfUaIdentification != 0;
    if (!pdfa && !pdfua) return 1;
    std::string title;
    FolioErrorFrame([&] { title = info_text(owner->pdDoc, "Title"); });
    if (pdfua && is_blank(title)) {
        const std::u16string name = file_title(owner->presentation);
        if (!name.empty()) PutInfoEntry(_bstr_t(u"Title"), _bstr_t(name.c_str()));
    }
    FolioError error = FolioErrorFrame([&] {
        for (const XmpOfInfo& entry : kXmpOfInfo) {
            std::string value = info_text(owner->pdDoc, entry.info);
            if (entry.date) value = PdfDateToXmpDate(value);
            if (value.empty()) continue;
            LSText ns = LSTextFromCString(entry.ns);
            LSText prefix = LSTextFromCString(entry.prefix);
            LSText name = LSTextFromCString(entry.name);
            LSText text = LSTextFromWide(win::to_utf16(value).c_str());
            PDDocSetXAPMetadataProperty(owner->pdDoc, ns, prefix, name, text);
            for (LSText t : {ns, prefix, name, text}) LSTextDestroy(t);
        }
    });
    if (error) {
        LogInfoLine("CPresentationDoc::WriteXmpDocumentInfo: the library raised " + std::to_string(error) + " .");
        return kScbxErrorGeneric;
    }
    return 0;
}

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
        return kScbxErrorGeneric;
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
    if (error) return kScbxErrorGeneric;
    if (!hasPacket) return 0;

    _bstr_t extension;
    try {
        _variant_t text = InvokeByIdOrThrow(owner->productObject, kProductXmpExtension, DISPATCH_METHOD, {});
        if (text.vt != VT_EMPTY) extension = _bstr_t(text);
    } catch (const _com_error& e) {
        LogInfoLine("CPresentationDoc::InsertXmpExtension: the product's XMP extension is not available (" +
                    std::to_string(long(e.Error())) + ").");
        return kScbxErrorGeneric;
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
        return kScbxErrorGeneric;
    }
    return 0;
}
