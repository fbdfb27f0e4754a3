// What PDF/UA-1 (ISO 14289-1) asks of the document as a whole and of its
// annotations, written where the PDF claims PDF/UA, once every page carries
// its annotations:
//
//   Catalog /ViewerPreferences << /DisplayDocTitle true >>          7.1
//           /OCProperties << /D << /Name (title) >>                  7.10
//                            /Configs [<< /Name (title) >> ...] >>
//   Page    /Tabs /S  on a page with annotations                     7.18.3
//   Annot   /Contents  on every annotation but Popup and PrinterMark 7.18.1,
//                      a Link's telling where it goes                7.18.5
//           an object reference from an "Annot" element (a "Link"
//           element for a link) in the slide's element, with the
//           annotation's /StructParent, where nothing tags it yet    7.18.1
//   Media clip (Screen) /Alt [() (name)]                             7.18.6.2
#include "presentation/presentation_doc.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "folio/folio.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_atom.h"
#include "pdf/pdf_text.h"
#include "presentation/shape_structure.h"
#include "presentation/slide.h"
#include "support/module_log.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"
#include "win/unicode.h"

using namespace SCRIBEXAPILib;

namespace {

bool Is(CosObj obj, CosType type) { return CosObjGetType(obj) == type; }

bool IsName(CosObj obj, const char* name) { return Is(obj, kCosName) && CosNameValue(obj) == A(name); }

// The string's bytes; empty for anything else.
std::string Bytes(CosObj obj) {
    if (!Is(obj, kCosString)) return {};
    int64_t length = 0;
    const char* bytes = CosStringValue(obj, &length);
    return bytes && length > 0 ? std::string(bytes, size_t(length)) : std::string();
}

// Blank text: nothing but spaces, in PDFDoc bytes or in UTF-16BE behind
// its byte-order mark.
bool IsEmptyText(const std::string& bytes) {
    const size_t start = bytes.compare(0, 2, "\xFE\xFF") == 0 ? 2 : 0;
    for (size_t i = start; i < bytes.size(); ++i)
        if (bytes[i] != '\0' && bytes[i] != ' ') return false;
    return true;
}

CosObj TextObject(CosDoc cos, const _bstr_t& text) {
    int64_t length = 0;
    char* bytes = BstrToPdfText(text, &length);
    if (!bytes) RaiseFolioError(kFolioErrNoMemory);
    CosObj value = CosNewString(cos, false, bytes, length);
    std::free(bytes);
    return value;
}

// The name a filespec shows: UF, else F; a plain string is the
// file name itself.
std::string FileSpecName(CosObj filespec) {
    if (Is(filespec, kCosString)) return Bytes(filespec);
    if (!Is(filespec, kCosDict)) return {};
    std::string name = Bytes(CosDictGet(filespec, A("UF")));
    return IsEmptyText(name) ? Bytes(CosDictGet(filespec, A("F"))) : name;
}

struct Document {
    PDDoc pdDoc;
    CosDoc cos;
    const CPresentationDoc* presentation;
    std::vector<CosObj> pages;
};

// Where a go-to destination leads: the slide's bookmark text (its title,
// or "Slide n"); empty when the page is not one of this document.
_bstr_t DestinationText(const Document& doc, CosObj dest) {
    if (Is(dest, kCosDict)) dest = CosDictGet(dest, A("D"));
    if (!Is(dest, kCosArray) || CosArrayLength(dest) == 0) return _bstr_t();
    const CosObj target = CosArrayGet(dest, 0);
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (!CosObjEqual(doc.pages[i], target)) continue;
        CSlide* slide = doc.presentation->SlideAt(int(i));
        _bstr_t title;
        if (slide && slide->GetBookmarkTitle(&title) >= 0 && title.length()) return title;
        return _bstr_t();
    }
    return _bstr_t();
}

// What a link does, in words: its address, its file, or the slide it
// shows. The null object when it tells nothing.
CosObj LinkDescription(const Document& doc, CosObj annot) {
    const CosObj action = CosDictGet(annot, A("A"));
    if (!Is(action, kCosDict)) {
        const _bstr_t text = DestinationText(doc, CosDictGet(annot, A("Dest")));
        return text.length() ? TextObject(doc.cos, text) : CosNewNull();
    }
    const CosObj kind = CosDictGet(action, A("S"));
    std::string bytes;
    if (IsName(kind, "URI")) bytes = Bytes(CosDictGet(action, A("URI")));
    if (IsName(kind, "Launch")) bytes = FileSpecName(CosDictGet(action, A("F")));
    if (!IsEmptyText(bytes)) return CosNewString(doc.cos, false, bytes.data(), int64_t(bytes.size()));
    if (IsName(kind, "GoTo")) {
        const _bstr_t text = DestinationText(doc, CosDictGet(action, A("D")));
        return text.length() ? TextObject(doc.cos, text) : CosNewNull();
    }
    if (IsName(kind, "Named")) {
        static constexpr std::pair<const char*, const char16_t*> kNamed[] = {{"NextPage", u"Next slide"},
                                                                             {"PrevPage", u"Previous slide"},
                                                                             {"FirstPage", u"First slide"},
                                                                             {"LastPage", u"Last slide"}};
        const CosObj named = CosDictGet(action, A("N"));
        for (const auto& [name, text] : kNamed)
            if (IsName(named, name)) return TextObject(doc.cos, _bstr_t(text));
    }
    return CosNewNull();
}

// The media clip a Screen annotation plays, or the null object.
CosObj ScreenMediaClip(CosObj annot) {
    const CosObj action = CosDictGet(annot, A("A"));
    if (!Is(action, kCosDict)) return CosNewNull();
    const CosObj rendition = CosDictGet(action, A("R"));
    if (!Is(rendition, kCosDict)) return CosNewNull();
    const CosObj clip = CosDictGet(rendition, A("C"));
    return Is(clip, kCosDict) && IsName(CosDictGet(clip, A("S")), "MCD") ? clip : CosNewNull();
}

// The file an annotation shows or plays, named; empty when it has none.
std::string AnnotationFileName(CosObj annot) {
    const CosObj subtype = CosDictGet(annot, A("Subtype"));
    if (IsName(subtype, "FileAttachment")) return FileSpecName(CosDictGet(annot, A("FS")));
    if (IsName(subtype, "Screen")) {
        const CosObj clip = ScreenMediaClip(annot);
        return Is(clip, kCosDict) ? FileSpecName(CosDictGet(clip, A("D"))) : std::string();
    }
    if (IsName(subtype, "RichMedia")) {
        const CosObj content = CosDictGet(annot, A("RichMediaContent"));
        const CosObj assets = Is(content, kCosDict) ? CosDictGet(content, A("Assets")) : CosNewNull();
        const CosObj names = Is(assets, kCosDict) ? CosDictGet(assets, A("Names")) : CosNewNull();
        // The first asset is the media; the player and its skin follow.
        if (Is(names, kCosArray) && CosArrayLength(names) > 0) return Bytes(CosArrayGet(names, 0));
    }
    return {};
}

// Contents for an annotation without: a link's target, else the file, else
// the kind of annotation it is.
void WriteContents(const Document& doc, CosObj annot, bool link) {
    if (!IsEmptyText(Bytes(CosDictGet(annot, A("Contents"))))) return;
    CosObj contents = link ? LinkDescription(doc, annot) : CosNewNull();
    if (Is(contents, kCosNull)) {
        const std::string file = AnnotationFileName(annot);
        if (!IsEmptyText(file)) contents = CosNewString(doc.cos, false, file.data(), int64_t(file.size()));
    }
    if (Is(contents, kCosNull)) {
        const CosObj subtype = CosDictGet(annot, A("Subtype"));
        const char* kind = Is(subtype, kCosName) ? AtomGetString(CosNameValue(subtype)) : "Annotation";
        contents = CosNewString(doc.cos, false, kind, int64_t(std::char_traits<char>::length(kind)));
    }
    CosDictPut(annot, A("Contents"), contents);
}

// The media clip's alternative description, a multi-language text array
// with one text in the document's language (ISO 32000 13.2.4.2).
void WriteMediaClipAlt(const Document& doc, CosObj annot) {
    const CosObj clip = ScreenMediaClip(annot);
    if (!Is(clip, kCosDict) || CosDictKnown(clip, A("Alt"))) return;
    const std::string text = Bytes(CosDictGet(annot, A("Contents")));
    CosObj alt = CosNewArray(doc.cos, false, 2);
    CosArrayPut(alt, 0, CosNewString(doc.cos, false, "", 0));
    CosArrayPut(alt, 1, CosNewString(doc.cos, false, text.data(), int64_t(text.size())));
    CosDictPut(clip, A("Alt"), alt);
}

// An annotation no element references yet gets its own, after the last
// kid of the slide's element; the library gives it its /StructParent.
void TagAnnotation(const Document& doc, PDSElement slideElement, CosObj page, CosObj annot, bool link, bool strict) {
    if (CosDictKnown(annot, A("StructParent")) || Is(slideElement, kCosNull)) return;
    PDSElement element{};
    PDSElementCreate(doc.pdDoc, &element);
    PDSElementSetType(element, A(link ? "Link" : "Annot"));
    if (strict) SetStructElemType(element, doc.cos);
    PDSElementInsertKid(slideElement, FOLIO_AFTER_LAST, element);
    PDSElementInsertOBJRKid(element, page, annot, FOLIO_AFTER_LAST);
}

void WriteDisplayDocTitle(CosDoc cos) {
    const CosObj catalog = CosDocGetRoot(cos);
    CosObj preferences = CosDictGet(catalog, A("ViewerPreferences"));
    const bool made = !Is(preferences, kCosDict);
    if (made) preferences = CosNewDict(cos, false, 1);
    CosDictPut(preferences, A("DisplayDocTitle"), CosNewBoolean(cos, false, true));
    if (made) CosDictPut(catalog, A("ViewerPreferences"), preferences);
}

// Every optional-content configuration gets a name: the document's title.
void NameOCConfigurations(PDDoc pdDoc, CosDoc cos) {
    const CosObj properties = CosDictGet(CosDocGetRoot(cos), A("OCProperties"));
    if (!Is(properties, kCosDict)) return;
    std::vector<CosObj> configs;
    const CosObj standard = CosDictGet(properties, A("D"));
    if (Is(standard, kCosDict)) configs.push_back(standard);
    const CosObj others = CosDictGet(properties, A("Configs"));
    for (int32_t i = 0; Is(others, kCosArray) && i < CosArrayLength(others); ++i)
        if (Is(CosArrayGet(others, i), kCosDict)) configs.push_back(CosArrayGet(others, i));
    if (configs.empty()) return;

    const int32_t length = PDDocGetInfo(pdDoc, "Title", nullptr, 0);
    std::string title(size_t(length > 0 ? length : 0) + 1, '\0');
    if (length > 0) PDDocGetInfo(pdDoc, "Title", title.data(), length + 1);
    title.resize(size_t(length > 0 ? length : 0));
    const _bstr_t name(title.empty() ? u"Layers" : win::to_utf16(title).c_str());
    for (CosObj config : configs)
        if (IsEmptyText(Bytes(CosDictGet(config, A("Name"))))) CosDictPut(config, A("Name"), TextObject(cos, name));
}

bool IsExempt(CosObj subtype) { return IsName(subtype, "Popup") || IsName(subtype, "PrinterMark"); }

void WritePageEntries(const Document& doc, int32_t index, bool strict) {
    PDPage page = PDDocAcquirePage(doc.pdDoc, index);
    try {
        const CosObj pageObj = PDPageGetCosObj(page);
        const CosObj annots = CosDictGet(pageObj, A("Annots"));
        if (Is(annots, kCosArray) && CosArrayLength(annots) > 0) {
            CosDictPut(pageObj, A("Tabs"), CosNewName(doc.cos, false, A("S")));
            const CSlide* slide = doc.presentation->SlideAt(index);
            const PDSElement slideElement = slide ? slide->element : PDSElement{};
            for (int32_t i = 0; i < CosArrayLength(annots); ++i) {
                const CosObj annot = CosArrayGet(annots, i);
                if (!Is(annot, kCosDict)) continue;
                const CosObj subtype = CosDictGet(annot, A("Subtype"));
                if (IsExempt(subtype) || IsName(subtype, "Widget")) continue;
                const bool link = IsName(subtype, "Link");
                WriteContents(doc, annot, link);
                if (IsName(subtype, "Screen")) WriteMediaClipAlt(doc, annot);
                TagAnnotation(doc, slideElement, pageObj, annot, link, strict);
            }
        }
    } catch (...) {
        PDPageRelease(page);
        throw;
    }
    PDPageRelease(page);
}

}  // namespace

int CPresentationDoc::WritePdfUaEntries() {
    if (!options->pdfUaIdentification) return 1;
    FolioError error = FolioErrorFrame([&] {
        Document doc{owner->pdDoc, PDDocGetCosDoc(owner->pdDoc), this, {}};
        WriteDisplayDocTitle(doc.cos);
        NameOCConfigurations(doc.pdDoc, doc.cos);
        const int32_t count = PDDocGetNumPages(doc.pdDoc);
        for (int32_t i = 0; i < count; ++i) {
            PDPage page = PDDocAcquirePage(doc.pdDoc, i);
            doc.pages.push_back(PDPageGetCosObj(page));
            PDPageRelease(page);
        }
        for (int32_t i = 0; i < count; ++i) WritePageEntries(doc, i, options->strictStructure != 0);
    });
    if (error) {
        LogInfoLine("CPresentationDoc::WritePdfUaEntries: the library raised " + std::to_string(error) + " .");
        return kScbxErrorGeneric;
    }
    return 0;
}
