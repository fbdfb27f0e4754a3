// The presentation model's root object for one conversion: the selected
// slides, the queued file attachments and the MIME table, and the three
// passes over the presentation (before the page content exists, per page on
// the print route, and per document).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <comdef.h>

#include "folio/folio_types.h"

class CScribex;
class CShapeContainer;
class CSlide;
struct ConversionOptions;

// One file to attach (an OLE object's saved copy or linked source).
struct AttachmentRecord {
    _bstr_t path;
    int32_t kind = 0;  // 1 temporary copy of an embedded object, 0 a linked source
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    int32_t page = 0;
};

// Slide ranges and lists: 1-based slide indices in selection order.
using SlideIndexList = std::vector<int32_t>;

// The language tag (BCP 47, upper case) of a Windows LCID; empty for one
// the table does not list.
const char* LanguageTagForLcid(int lcid);

class CPresentationDoc {
public:
    CPresentationDoc();
    ~CPresentationDoc();
    CPresentationDoc(const CPresentationDoc&) = delete;
    CPresentationDoc& operator=(const CPresentationDoc&) = delete;

    // ---- The document and the pass before conversion (presentation_doc.cpp) ----
    int Init(CScribex* owner, ConversionOptions* options);
    int ReadHyperlinkBase();
    int PrepareSlides();
    int ProcessPages();
    int PrepareDocumentRoot();
    int AskConvertComments();
    bool HasComments();
    int AddFullSlideLine();
    int SelectSlideForCopy(CShapeContainer* container, bool useHelperSlide, int kind);
    // The slide at a position of the list; null past its end.
    CSlide* SlideAt(int index) const;

    // ---- Slide selection (slide_selection.cpp) ----
    int BuildSlideList();
    int SelectSlideIndices(SlideIndexList* out);
    int ApplyHostSlideList();
    int SelectAllSlides(SlideIndexList* out);
    int SelectCurrentSlide(SlideIndexList* out);
    int SelectSelectedSlides(SlideIndexList* out);
    int SelectSlideRanges(SlideIndexList* out);
    int FilterSlideIndices(const SlideIndexList& in, SlideIndexList* out);

    // ---- Per-document pass (document_pass.cpp) ----
    int PostProcessDocument();
    int WriteRoleMap();
    int WriteMarkInfo();
    int WriteStructureRoot();
    int WritePageLayout();
    int AddGroupToOCOrder(CosObj group, int position);

    // ---- Bookmarks and document information (bookmarks.cpp) ----
    // -11 when the library fails a bookmark (the pass then fails).
    int WriteBookmarks();
    // -2 when the user cancels at its status text, else 0.
    int WriteDocumentInfo();
    int PutInfoEntry(const _bstr_t& key, const _bstr_t& value);
    _bstr_t GetDocumentPropertyText(_bstr_t* name, int index, IDispatch* properties);

    // ---- PDF/A and PDF/UA identification (pdf_identification.cpp) ----
    int WritePdfaIdentification();
    int InsertXmpExtension();
    // Where the PDF claims PDF/A or PDF/UA, the XMP repeats the document
    // information; under PDF/UA a missing title becomes the file name. 1 when
    // it claims neither, -11 when the library raised, else 0.
    int WriteXmpDocumentInfo();

    // ---- What PDF/UA asks of the document and its annotations (pdf_ua_entries.cpp) ----
    // 1 without PDF/UA identification, -11 when the library raised, else 0.
    int WritePdfUaEntries();

    // ---- Attachments (attachments.cpp) ----
    void AddAttachment(AttachmentRecord record);
    void FillMimeTable();
    // "application/none" for an extension not in the table.
    _bstr_t GetMimeTypeForExtension(const _bstr_t& extension);
    void WriteFileAttachments();
    void AttachSourcePresentation();
    int AttachExtraFile();

    // ---- Document language (document_language.cpp) ----
    int WriteLanguage();

    // ---- The record ----
    CScribex* owner = nullptr;
    ConversionOptions* options = nullptr;
    std::vector<CSlide*> slides;  // owned; position = page index
    int32_t slideCount = 0;
    _bstr_t subjectText;
    CShapeContainer* lastSelectedSlide = nullptr;  // not owned
    std::vector<AttachmentRecord> attachments;
    // Exact, case-sensitive code-unit order of the extensions.
    std::map<std::u16string, std::u16string> mimeTable;
};
