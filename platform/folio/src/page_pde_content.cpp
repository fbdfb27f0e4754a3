// PagePDEContent: a page's editable content, parsed once and shared by the
// clients that acquire it; written back as a new content stream with the
// resources it uses. PDFEditPrivate: the StructParents key a content carries
// to its page (ISO 32000 14.7.4.4).
#include "content_parser.h"
#include "content_writer.h"
#include "pd_doc.h"

namespace folio {
namespace {

PageContentSlot& slot_of(PDPageRec* p) { return p->doc->page_contents[p->page.getObjGen()]; }

QPDFObjectHandle page_resources(QPDFObjectHandle page) {
    QPDFObjectHandle r = page.getKey("/Resources");
    // Resources inherit through the page tree (ISO 32000 7.7.3.4).
    for (QPDFObjectHandle node = page; !r.isDictionary() && node.hasKey("/Parent");) {
        node = node.getKey("/Parent");
        if (!node.isDictionary()) break;
        r = node.getKey("/Resources");
    }
    return r.isDictionary() ? r : QPDFObjectHandle::newDictionary();
}

PDEContent acquire_content(PDPage page, void*) {
    PDPageRec* p = page_checked(page);
    return guarded([&] {
        PDEContentRec* c = page_content_for(p->doc, p->page);
        ++slot_of(p).clients;
        return static_cast<PDEContent>(c);
    });
}

// Answers how many clients still hold the content.
int32_t release_content(PDPage page, void*) {
    PDPageRec* p = page_checked(page);
    auto it = p->doc->page_contents.find(p->page.getObjGen());
    if (it == p->doc->page_contents.end() || it->second.clients == 0) return 0;
    PageContentSlot& s = it->second;
    // The structure tree may still hand out its containers: the content
    // goes once the page's content changes under it (or the document closes).
    if (--s.clients == 0 && s.content && !s.kept) {
        pde_release(s.content);
        s.content = nullptr;
    }
    return s.clients;
}

void set_content(PDPage page, void*) {
    PDPageRec* p = page_checked(page);
    auto it = p->doc->page_contents.find(p->page.getObjGen());
    if (it == p->doc->page_contents.end() || !it->second.content) raise(kFolioErrBadParameter);
    auto* c = static_cast<PDEContentRec*>(it->second.content);
    guarded([&] {
        WrittenContent w = write_content(*c, c->resources, *p->doc->cos->qpdf);
        QPDF& q = *p->doc->cos->qpdf;
        p->page.replaceKey("/Contents", q.newStream(w.data));
        p->page.replaceKey("/Resources", w.resources);
        c->resources = w.resources;
        if (c->struct_parents >= 0)
            p->page.replaceKey("/StructParents", QPDFObjectHandle::newInteger(c->struct_parents));
        p->doc->flags |= PDDocNeedsSave;
    });
}

uint32_t get_flags(PDPage page) {
    PDPageRec* p = page_checked(page);
    auto it = p->doc->page_contents.find(p->page.getObjGen());
    return it == p->doc->page_contents.end() ? 0 : it->second.flags;
}
void set_flags(PDPage page, uint32_t flags) { slot_of(page_checked(page)).flags = flags; }

PagePDEContentHFTRec make() {
    PagePDEContentHFTRec t{};
    init_header(t, "PagePDEContent", kFolioPublicHFTVersion, kPagePDEContentEntryCount);
    t.PDPageAcquirePDEContent = &acquire_content;
    t.PDPageReleasePDEContent = &release_content;
    t.PDPageSetPDEContent = &set_content;
    t.PDPageGetPDEContentFlags = &get_flags;
    t.PDPageSetPDEContentFlags = &set_flags;
    return t;
}

int32_t get_struct_parents(PDEContent c) { return pde_as<PDEContentRec>(c, kPDEContent)->struct_parents; }
void set_struct_parents(PDEContent c, int32_t key) { pde_as<PDEContentRec>(c, kPDEContent)->struct_parents = key; }

PDFEditPrivateHFTRec make_private() {
    PDFEditPrivateHFTRec t{};
    init_header(t, "PDFEditPrivate", kFolioPublicHFTVersion, kPDFEditPrivateEntryCount);
    t.PDEContentGetStructParents = &get_struct_parents;
    t.PDEContentSetStructParents = &set_struct_parents;
    return t;
}

}  // namespace

PDEContentRec* page_content_for(PDDocRec* d, QPDFObjectHandle page) {
    PageContentSlot& s = d->page_contents[page.getObjGen()];
    if (!s.content) {
        Ref<PDEContentRec> c = parse_content(page_content_bytes(page), page_resources(page), d->cos);
        QPDFObjectHandle sp = page.getKey("/StructParents");
        if (sp.isInteger()) c->struct_parents = int32_t(sp.getIntValue());
        s.content = c.get();
        pde_acquire(s.content);
    }
    return static_cast<PDEContentRec*>(s.content);
}

void release_page_content(PDEObjectRec* content) { pde_release(content); }

void release_page_contents(PDDocRec* d) {
    for (auto& [og, s] : d->page_contents)
        if (s.content) pde_release(s.content);
    d->page_contents.clear();
}

const PagePDEContentHFTRec* page_pde_content_table() {
    static const PagePDEContentHFTRec t = make();
    return &t;
}
const PDFEditPrivateHFTRec* pdfedit_private_table() {
    static const PDFEditPrivateHFTRec t = make_private();
    return &t;
}

}  // namespace folio
