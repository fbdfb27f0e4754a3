// PDF documents and pages over a Cos document.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "cos_store.h"

namespace folio {
struct StructIndex;
}

struct PDPageRec {
    PDDocRec* doc;
    QPDFObjectHandle page;
};

// The editable content of a page, shared by the clients that acquired it.
struct PageContentSlot {
    PDEObjectRec* content = nullptr;  // one reference held here
    int32_t clients = 0;
    uint32_t flags = 0;
    bool kept = false;  // the structure tree handed out its containers
};

struct PDDocRec {
    CosDocRec* cos = nullptr;
    std::string source;  // the file the document was opened from, or empty
    uint32_t flags = 0;
    int16_t major = 1, minor = 7;
    FolioAtom crypt_handler = FOLIO_NULL_ATOM;
    std::unique_ptr<StdSecurityData> new_security;
    bool remove_security = false;
    std::set<PDPageRec*> pages;
    std::map<QPDFObjGen, PageContentSlot> page_contents;
    std::set<QPDFObjGen> open_bookmarks;               // open items that have no kids yet
    std::string memory_source;                         // the bytes a document opened from memory reads
    std::string memory_image;                          // the last save to memory, kept for the copying call
    std::string draw_image;                            // the document as the last sizing draw wrote it
    std::shared_ptr<folio::StructIndex> struct_index;  // the parent tree while the document is open
    bool outline_counts_stale = false;                 // bookmarks added or opened since the last count
};

namespace folio {
PDDocRec* pd_checked(PDDoc d);
PDDocRec* new_pd_doc(std::shared_ptr<QPDF> q, std::string source);
PDPageRec* page_checked(PDPage p);
void doc_save_entry(PDDoc doc, PDDocSaveParams* params);
void release_page_contents(PDDocRec* d);
// Writes a changed parent tree back into the document; called before the
// document is serialised.
void flush_parent_tree(PDDocRec* d);
// Sets the bookmarks' /Count entries after changes; called before the
// document is serialised.
void flush_outline_counts(PDDocRec* d);
void release_page_content(PDEObjectRec* content);
// The page's shared content, read on first use.
struct PDEContentRec;
PDEContentRec* page_content_for(PDDocRec* d, QPDFObjectHandle page);
// The parts of PDModel that live in their own files.
void fill_pd_model_fonts(PDModelHFTRec& t);
void fill_pd_model_navigation(PDModelHFTRec& t);
void fill_pd_model_actions(PDModelHFTRec& t);
void fill_pd_model_file_specs(PDModelHFTRec& t);
int32_t page_draw_to_memory(PDPage page, CosObj options, PDPageDrawParams* params, int32_t flags);
void fill_pd_model_optional_content(PDModelHFTRec& t);
}  // namespace folio
