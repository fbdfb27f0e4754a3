// PDModel, document level: opening, pages and their boxes, flags,
// permissions, document information and annotations.
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QUtil.hh>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "pd_doc.h"

namespace folio {
namespace {

std::mutex live_lock;
std::unordered_set<PDDocRec*> live_docs;
std::unordered_set<PDPageRec*> live_pages;

}  // namespace

PDDocRec* new_pd_doc(std::shared_ptr<QPDF> q, std::string source) {
    auto* d = new PDDocRec;
    d->cos = cos_doc_create(std::move(q));
    d->cos->pd = d;
    d->source = std::move(source);
    std::lock_guard g(live_lock);
    live_docs.insert(d);
    return d;
}

namespace {
PDDocRec* new_doc(std::shared_ptr<QPDF> q, std::string source) { return new_pd_doc(std::move(q), std::move(source)); }

void read_version(PDDocRec* d) {
    std::string v = d->cos->qpdf->getPDFVersion();
    int major = 1, minor = 0;
    if (std::sscanf(v.c_str(), "%d.%d", &major, &minor) >= 1) {
        d->major = int16_t(major);
        d->minor = int16_t(minor);
    }
}

void close_doc(PDDoc doc);

PDDoc open_doc(LSPathName path, LSFileSys, const char* password, PDAuthProc auth, bool repair) {
    if (!path) raise(kFolioErrBadParameter);
    if (!foreign_path_of(path).empty()) raise(kFileErrNotFound);
    std::string file = path_of(path);
    auto q = std::make_shared<QPDF>();
    guarded([&] {
        q->setSuppressWarnings(true);
        q->setAttemptRecovery(repair);
        q->processFile(file.c_str(), password);
        // Walk the page tree now, so a damaged one fails the open, not a later call.
        q->getAllPages();
    });
    PDDocRec* d = new_doc(q, file);
    read_version(d);
    if (q->isEncrypted()) d->flags |= PDDocIsEncrypted;
    if (auth && !auth(d)) {
        close_doc(d);
        raise(kPDErrNotAuthorized);
    }
    return d;
}

PDDoc doc_open(LSPathName path, LSFileSys fs, PDAuthProc auth, bool repair) {
    return open_doc(path, fs, nullptr, auth, repair);
}
PDDoc doc_open_password(LSPathName path, LSFileSys fs, const char* password, bool repair) {
    return open_doc(path, fs, password, nullptr, repair);
}

PDDoc doc_create() {
    auto q = std::make_shared<QPDF>();
    guarded([&] {
        q->setSuppressWarnings(true);
        q->emptyPDF();
    });
    PDDocRec* d = new_doc(q, "");
    d->major = 1;
    d->minor = 7;
    return d;
}

void close_doc(PDDoc doc) {
    if (!doc) return;
    PDDocRec* d = pd_checked(doc);
    {
        std::lock_guard g(live_lock);
        live_docs.erase(d);
        for (PDPageRec* p : d->pages) live_pages.erase(p);
    }
    for (PDPageRec* p : d->pages) delete p;
    release_page_contents(d);
    cos_doc_destroy(d->cos);
    delete d;
}

CosDoc doc_cos(PDDoc doc) { return pd_checked(doc)->cos; }
PDDoc doc_from_cos(CosDoc c) { return cos_doc_checked(c)->pd; }
void doc_version(PDDoc doc, int16_t* major, int16_t* minor) {
    PDDocRec* d = pd_checked(doc);
    if (major) *major = d->major;
    if (minor) *minor = d->cos->minor_version >= 0 ? d->cos->minor_version : d->minor;
}
uint32_t doc_flags(PDDoc doc) { return pd_checked(doc)->flags; }
void doc_set_flags(PDDoc doc, uint32_t f) { pd_checked(doc)->flags |= f; }
void doc_clear_flags(PDDoc doc, uint32_t f) { pd_checked(doc)->flags &= ~f; }

uint32_t doc_permissions(PDDoc doc) {
    PDDocRec* d = pd_checked(doc);
    QPDF& q = *d->cos->qpdf;
    return guarded([&] {
        if (!q.isEncrypted() || q.ownerPasswordMatched()) return uint32_t(PDPermAll);
        uint32_t p = PDPermOpen;
        if (q.allowPrintLowRes()) p |= PDPermPrint;
        if (q.allowPrintHighRes()) p |= PDPermHighPrint;
        if (q.allowModifyOther()) p |= PDPermEdit;
        if (q.allowExtractAll()) p |= PDPermCopy;
        if (q.allowModifyAnnotation()) p |= PDPermEditNotes;
        if (q.allowModifyForm()) p |= PDPermFillIn;
        if (q.allowAccessibility()) p |= PDPermAccessibility;
        if (q.allowModifyAssembly()) p |= PDPermDocAssembly;
        return p;
    });
}
uint32_t doc_perm_request(PDDoc doc, uint32_t perms, void*) { return doc_permissions(doc) & perms; }

const std::vector<QPDFObjectHandle>& all_pages(PDDocRec* d) {
    return guarded([&]() -> const std::vector<QPDFObjectHandle>& { return d->cos->qpdf->getAllPages(); });
}
int32_t doc_num_pages(PDDoc doc) { return int32_t(all_pages(pd_checked(doc)).size()); }

PDPage wrap_page(PDDocRec* d, QPDFObjectHandle page) {
    auto* p = new PDPageRec{d, page};
    d->pages.insert(p);
    std::lock_guard g(live_lock);
    live_pages.insert(p);
    return p;
}
PDPage doc_acquire_page(PDDoc doc, int32_t index) {
    PDDocRec* d = pd_checked(doc);
    const auto& pages = all_pages(d);
    if (index < 0 || size_t(index) >= pages.size()) raise(kPDErrBadPageIndex);
    return wrap_page(d, pages[size_t(index)]);
}
void page_release(PDPage page) {
    if (!page) return;
    PDPageRec* p = page_checked(page);
    p->doc->pages.erase(p);
    {
        std::lock_guard g(live_lock);
        live_pages.erase(p);
    }
    delete p;
}

QPDFObjectHandle rect_array(const FixedRect& r) {
    auto num = [](Fixed f) { return QPDFObjectHandle::newReal(double(f) / 65536.0, 5, true); };
    return QPDFObjectHandle::newArray({num(std::min(r.left, r.right)), num(std::min(r.top, r.bottom)),
                                       num(std::max(r.left, r.right)), num(std::max(r.top, r.bottom))});
}
Fixed to_fixed(double v) {
    double s = std::round(v * 65536.0);
    if (s >= 2147483647.0) return FOLIO_FIXED_MAX;
    if (s <= -2147483648.0) return FOLIO_FIXED_MIN;
    return Fixed(s);
}
bool array_rect(QPDFObjectHandle a, FixedRect* out) {
    if (!a.isArray() || a.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle n = a.getArrayItem(i);
        if (!n.isNumber()) return false;
        v[i] = n.getNumericValue();
    }
    *out = {to_fixed(std::min(v[0], v[2])), to_fixed(std::max(v[1], v[3])), to_fixed(std::max(v[0], v[2])),
            to_fixed(std::min(v[1], v[3]))};
    return true;
}

PDPage doc_create_page(PDDoc doc, int32_t after, const FixedRect* media) {
    PDDocRec* d = pd_checked(doc);
    if (!media) raise(kFolioErrBadParameter);
    QPDF& q = *d->cos->qpdf;
    const auto& pages = all_pages(d);
    if (after < -1 || after >= int32_t(pages.size())) raise(kPDErrBadPageIndex);
    QPDFObjectHandle page = guarded([&] {
        QPDFObjectHandle p = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
        p.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        p.replaceKey("/MediaBox", rect_array(*media));
        p.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        if (after < 0)
            q.addPage(p, true);
        else
            q.addPageAt(p, false, pages[size_t(after)]);
        return p;
    });
    return wrap_page(d, page);
}

void doc_delete_pages(PDDoc doc, int32_t first, int32_t last) {
    PDDocRec* d = pd_checked(doc);
    std::vector<QPDFObjectHandle> pages = all_pages(d);
    if (first < 0 || last < first || last >= int32_t(pages.size())) raise(kPDErrBadPageIndex);
    guarded([&] {
        for (int32_t i = first; i <= last; ++i) d->cos->qpdf->removePage(pages[size_t(i)]);
    });
}

CosObj page_cos(PDPage page) {
    PDPageRec* p = page_checked(page);
    return make_obj(p->doc->cos, p->page);
}
PDDoc page_doc(PDPage page) { return page_checked(page)->doc; }
int32_t page_number(PDPage page) {
    PDPageRec* p = page_checked(page);
    return guarded([&] { return int32_t(p->doc->cos->qpdf->findPage(p->page)); });
}

// Boxes inherit through the page tree (ISO 32000 7.7.3.4); a missing crop
// box is the media box, a missing art, bleed or trim box the crop box.
bool page_get_box(PDPage page, FolioAtom name, FixedRect* out) {
    PDPageRec* p = page_checked(page);
    if (!out) raise(kFolioErrBadParameter);
    std::string key = name_text(name);
    return guarded([&] {
        QPDFPageObjectHelper h(p->page);
        QPDFObjectHandle box;
        if (key == "/MediaBox")
            box = h.getMediaBox();
        else if (key == "/CropBox")
            box = h.getCropBox(false, true);
        else if (key == "/TrimBox")
            box = h.getTrimBox(false, true);
        else if (key == "/ArtBox")
            box = h.getArtBox(false, true);
        else if (key == "/BleedBox")
            box = h.getBleedBox(false, true);
        else
            raise(kFolioErrBadParameter);
        if (array_rect(box, out)) return true;
        *out = {0, FOLIO_FIXED_ONE * 792, FOLIO_FIXED_ONE * 612, 0};  // no usable media box: US Letter, as readers do
        return false;
    });
}
void page_set_box(PDPage page, FolioAtom name, const FixedRect* box) {
    PDPageRec* p = page_checked(page);
    if (!box) raise(kFolioErrBadParameter);
    std::string key = name_text(name);
    if (key != "/MediaBox" && key != "/CropBox" && key != "/TrimBox" && key != "/ArtBox" && key != "/BleedBox")
        raise(kFolioErrBadParameter);
    guarded([&] { p->page.replaceKey(key, rect_array(*box)); });
}
void page_get_media(PDPage page, FixedRect* out) { page_get_box(page, atom("MediaBox"), out); }
void page_set_media(PDPage page, const FixedRect* box) { page_set_box(page, atom("MediaBox"), box); }
void page_get_crop(PDPage page, FixedRect* out) { page_get_box(page, atom("CropBox"), out); }
void page_set_crop(PDPage page, const FixedRect* box) { page_set_box(page, atom("CropBox"), box); }

int32_t page_get_rotate(PDPage page) {
    PDPageRec* p = page_checked(page);
    return guarded([&] {
        QPDFObjectHandle r = QPDFPageObjectHelper(p->page).getAttribute("/Rotate", false);
        int32_t deg = r.isInteger() ? int32_t(r.getIntValue()) : 0;
        deg %= 360;
        return deg < 0 ? deg + 360 : deg;
    });
}
void page_set_rotate(PDPage page, int32_t deg) {
    PDPageRec* p = page_checked(page);
    if (deg % 90 != 0) raise(kFolioErrBadParameter);
    deg %= 360;
    if (deg < 0) deg += 360;
    guarded([&] { p->page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(deg)); });
}

// Maps user space to the page as shown: origin at the crop box's top-left
// corner after /Rotate, y growing downward, one unit per point.
void page_default_matrix(PDPage page, FixedMatrix* out) {
    if (!out) raise(kFolioErrBadParameter);
    FixedRect c;
    page_get_crop(page, &c);
    const Fixed one = FOLIO_FIXED_ONE;
    switch (page_get_rotate(page)) {
        case 90:
            *out = {0, one, one, 0, -c.bottom, -c.left};
            break;
        case 180:
            *out = {-one, 0, 0, one, c.right, -c.bottom};
            break;
        case 270:
            *out = {0, -one, -one, 0, c.top, c.right};
            break;
        default:
            *out = {one, 0, 0, -one, -c.left, c.top};
            break;
    }
}

// Content changed through Cos: a content acquired before no longer matches
// the page, so the next acquire reads it afresh.
void page_contents_changed(PDPage page) {
    PDPageRec* p = page_checked(page);
    p->doc->flags |= PDDocNeedsSave;
    auto it = p->doc->page_contents.find(p->page.getObjGen());
    if (it != p->doc->page_contents.end() && it->second.clients == 0) {
        if (it->second.content) release_page_content(it->second.content);
        p->doc->page_contents.erase(it);
    }
}

QPDFObjectHandle info_dict(PDDocRec* d, bool create) {
    QPDF& q = *d->cos->qpdf;
    QPDFObjectHandle trailer = q.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (info.isDictionary() || !create) return info;
    info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
    return info;
}
std::string utf8_of(LSText t) { return utf16_to_utf8(text_of(t)); }

void doc_set_info(PDDoc doc, LSText key, LSText value) {
    PDDocRec* d = pd_checked(doc);
    std::string k = utf8_of(key);
    if (k.empty()) raise(kFolioErrBadParameter);
    std::string v = utf8_of(value);
    guarded([&] {
        info_dict(d, true).replaceKey("/" + k, QPDFObjectHandle::newUnicodeString(v));
        d->flags |= PDDocNeedsSave;
    });
}
// Answers the UTF-8 length of the entry; copies it, terminated, when a
// buffer is given. 0 when there is no such entry.
int32_t doc_get_info(PDDoc doc, const char* key, char* buffer, int32_t size) {
    PDDocRec* d = pd_checked(doc);
    if (!key) raise(kFolioErrBadParameter);
    std::string v = guarded([&] {
        QPDFObjectHandle info = info_dict(d, false);
        if (!info.isDictionary()) return std::string();
        QPDFObjectHandle e = info.getKey(std::string("/") + key);
        return e.isString() ? e.getUTF8Value() : std::string();
    });
    if (buffer && size > 0) {
        size_t n = std::min(v.size(), size_t(size - 1));
        std::memcpy(buffer, v.data(), n);
        buffer[n] = 0;
    }
    return int32_t(v.size());
}

// --- annotations.
QPDFObjectHandle annots_of(PDPageRec* p, bool create) {
    QPDFObjectHandle a = p->page.getKey("/Annots");
    if (a.isArray() || !create) return a;
    a = QPDFObjectHandle::newArray();
    p->page.replaceKey("/Annots", a);
    return a;
}
int32_t page_num_annots(PDPage page) {
    PDPageRec* p = page_checked(page);
    return guarded([&] {
        QPDFObjectHandle a = annots_of(p, false);
        return a.isArray() ? a.getArrayNItems() : 0;
    });
}
PDAnnot page_get_annot(PDPage page, int32_t index) {
    PDPageRec* p = page_checked(page);
    QPDFObjectHandle a = guarded([&] { return annots_of(p, false); });
    if (!a.isArray() || index < 0 || index >= a.getArrayNItems()) raise(kCosErrBadIndex);
    return PDAnnot{make_obj(p->doc->cos, a.getArrayItem(index))};
}
PDAnnot page_create_annot(PDPage page, FolioAtom subtype, const FixedRect* rect) {
    PDPageRec* p = page_checked(page);
    if (!rect) raise(kFolioErrBadParameter);
    std::string st = name_text(subtype);
    return guarded([&] {
        QPDFObjectHandle a = p->doc->cos->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
        a.replaceKey("/Subtype", QPDFObjectHandle::newName(st));
        a.replaceKey("/Rect", rect_array(*rect));
        return PDAnnot{make_obj(p->doc->cos, a)};
    });
}
// after: the index after which the annotation goes; -2 after the last, -1 first.
void page_add_annot(PDPage page, int32_t after, PDAnnot annot) {
    PDPageRec* p = page_checked(page);
    QPDFObjectHandle a = handle_of(annot.cos);
    if (!a.isDictionary()) raise(kCosErrBadType);
    guarded([&] {
        QPDFObjectHandle list = annots_of(p, true);
        int n = list.getArrayNItems();
        int at = after == FOLIO_AFTER_LAST_ANNOT || after >= n - 1 ? n : std::max(0, after + 1);
        a.replaceKey("/P", p->page);
        if (at >= n)
            list.appendItem(a);
        else
            list.insertItem(at, a);
    });
}
PDAnnot page_add_new_annot(PDPage page, int32_t after, FolioAtom subtype, const FixedRect* rect) {
    PDAnnot a = page_create_annot(page, subtype, rect);
    page_add_annot(page, after, a);
    return a;
}
void page_remove_annot(PDPage page, int32_t index) {
    PDPageRec* p = page_checked(page);
    QPDFObjectHandle list = guarded([&] { return annots_of(p, false); });
    if (!list.isArray() || index < 0 || index >= list.getArrayNItems()) raise(kCosErrBadIndex);
    guarded([&] { list.eraseItem(index); });
}
PDAnnot annot_from_cos(CosObj o) { return PDAnnot{o}; }
CosObj annot_cos(PDAnnot a) { return a.cos; }
bool annot_is_valid(PDAnnot a) {
    return guarded([&] { return handle_of(a.cos).isDictionary(); });
}
QPDFObjectHandle annot_dict(PDAnnot a) {
    QPDFObjectHandle h = handle_of(a.cos);
    if (!h.isDictionary()) raise(kCosErrBadType);
    return h;
}
FolioAtom annot_subtype(PDAnnot a) {
    QPDFObjectHandle st = annot_dict(a).getKey("/Subtype");
    return st.isName() ? name_atom(st.getName()) : FOLIO_NULL_ATOM;
}
void annot_get_rect(PDAnnot a, FixedRect* out) {
    if (!out) raise(kFolioErrBadParameter);
    if (!array_rect(annot_dict(a).getKey("/Rect"), out)) *out = {0, 0, 0, 0};
}
void annot_set_rect(PDAnnot a, const FixedRect* r) {
    if (!r) raise(kFolioErrBadParameter);
    QPDFObjectHandle d = annot_dict(a);
    guarded([&] { d.replaceKey("/Rect", rect_array(*r)); });
}
uint32_t annot_get_flags(PDAnnot a) {
    QPDFObjectHandle f = annot_dict(a).getKey("/F");
    return f.isInteger() ? uint32_t(f.getIntValue()) : 0;
}
void annot_set_flags(PDAnnot a, uint32_t flags) {
    QPDFObjectHandle d = annot_dict(a);
    guarded([&] { d.replaceKey("/F", QPDFObjectHandle::newInteger(flags)); });
}

// --- security selection.
void doc_set_crypt_handler(PDDoc doc, FolioAtom handler) {
    PDDocRec* d = pd_checked(doc);
    const char* h = atom_string(handler);
    if (!h) raise(kFolioErrBadParameter);
    if (std::strcmp(h, "Standard") == 0) {
        d->crypt_handler = handler;
        d->remove_security = false;
    } else if (std::strcmp(h, "None") == 0) {
        d->crypt_handler = FOLIO_NULL_ATOM;
        d->new_security.reset();
        d->remove_security = true;
    } else {
        raise(kPDErrUnknownHandler);
    }
}
void* doc_new_security_data(PDDoc doc) {
    PDDocRec* d = pd_checked(doc);
    if (d->crypt_handler == FOLIO_NULL_ATOM) return nullptr;
    auto* s = static_cast<StdSecurityData*>(std::calloc(1, sizeof(StdSecurityData)));
    if (!s) raise(kFolioErrNoMemory);
    s->size = sizeof(StdSecurityData);
    return s;
}
void doc_set_new_security_data(PDDoc doc, void* data) {
    PDDocRec* d = pd_checked(doc);
    auto* s = static_cast<StdSecurityData*>(data);
    if (!s) {
        d->new_security.reset();
        return;
    }
    if (s->size != sizeof(StdSecurityData)) raise(kFolioErrBadRecordSize);
    if (d->crypt_handler == FOLIO_NULL_ATOM) raise(kPDErrUnknownHandler);
    if (s->encryptMethod < 2 || s->encryptMethod > 4) raise(kPDErrBadSecurityData);
    d->new_security = std::make_unique<StdSecurityData>(*s);
    d->new_security->userPassword[255] = d->new_security->ownerPassword[255] = 0;
    std::free(s);
    d->flags |= PDDocNeedsSave;
}
const void* doc_get_security_data(PDDoc doc) { return pd_checked(doc)->new_security.get(); }
char* doc_make_password_block(const char* host) {
    std::string utf8 = host ? QUtil::win_ansi_to_utf8(host) : std::string();
    auto* block = static_cast<char*>(std::calloc(1, 256));
    if (!block) raise(kFolioErrNoMemory);
    std::memcpy(block, utf8.data(), std::min<size_t>(utf8.size(), 255));
    return block;
}

PDModelHFTRec make() {
    PDModelHFTRec t{};
    FOLIO_PD_MODEL_ENTRIES(FOLIO_FILL_STUB)
    init_header(t, "PDModel", kFolioPublicHFTVersion, kPDModelEntryCount);
    t.PDDocOpen = &doc_open;
    t.PDDocOpenWithPassword = &doc_open_password;
    t.PDDocCreate = &doc_create;
    t.PDDocClose = &close_doc;
    t.PDDocSave = &doc_save_entry;
    t.PDDocGetCosDoc = &doc_cos;
    t.PDDocFromCosDoc = &doc_from_cos;
    t.PDDocGetVersion = &doc_version;
    t.PDDocGetFlags = &doc_flags;
    t.PDDocSetFlags = &doc_set_flags;
    t.PDDocClearFlags = &doc_clear_flags;
    t.PDDocPermRequest = &doc_perm_request;
    t.PDDocGetPermissions = &doc_permissions;
    t.PDDocGetNumPages = &doc_num_pages;
    t.PDDocAcquirePage = &doc_acquire_page;
    t.PDPageRelease = &page_release;
    t.PDDocCreatePage = &doc_create_page;
    t.PDDocDeletePages = &doc_delete_pages;
    t.PDPageGetCosObj = &page_cos;
    t.PDPageGetDoc = &page_doc;
    t.PDPageGetNumber = &page_number;
    t.PDPageGetBox = &page_get_box;
    t.PDPageSetBox = &page_set_box;
    t.PDPageGetMediaBox = &page_get_media;
    t.PDPageSetMediaBox = &page_set_media;
    t.PDPageGetCropBox = &page_get_crop;
    t.PDPageSetCropBox = &page_set_crop;
    t.PDPageGetRotate = &page_get_rotate;
    t.PDPageSetRotate = &page_set_rotate;
    t.PDPageGetDefaultMatrix = &page_default_matrix;
    t.PDPageNotifyContentsDidChange = &page_contents_changed;
    t.PDPageGetNumAnnots = &page_num_annots;
    t.PDPageGetAnnot = &page_get_annot;
    t.PDPageCreateAnnot = &page_create_annot;
    t.PDPageAddAnnot = &page_add_annot;
    t.PDPageAddNewAnnot = &page_add_new_annot;
    t.PDPageRemoveAnnot = &page_remove_annot;
    t.PDAnnotFromCosObj = &annot_from_cos;
    t.PDAnnotGetCosObj = &annot_cos;
    t.PDAnnotIsValid = &annot_is_valid;
    t.PDAnnotGetSubtype = &annot_subtype;
    t.PDAnnotGetRect = &annot_get_rect;
    t.PDAnnotSetRect = &annot_set_rect;
    t.PDAnnotGetFlags = &annot_get_flags;
    t.PDAnnotSetFlags = &annot_set_flags;
    t.PDDocSetInfoText = &doc_set_info;
    t.PDDocGetInfo = &doc_get_info;
    t.PDDocSetNewCryptHandler = &doc_set_crypt_handler;
    t.PDDocNewSecurityData = &doc_new_security_data;
    t.PDDocSetNewSecurityData = &doc_set_new_security_data;
    t.PDDocGetSecurityData = &doc_get_security_data;
    t.PDDocMakePasswordBlock = &doc_make_password_block;
    fill_pd_model_fonts(t);
    fill_pd_model_navigation(t);
    fill_pd_model_actions(t);
    fill_pd_model_file_specs(t);
    fill_pd_model_optional_content(t);
    return t;
}

}  // namespace

// The lock is let go before raising: the restore callback may call back in.
PDDocRec* pd_checked(PDDoc d) {
    bool live;
    {
        std::lock_guard g(live_lock);
        live = d && live_docs.count(d);
    }
    if (!live) raise(kFolioErrBadParameter);
    return d;
}
PDPageRec* page_checked(PDPage p) {
    bool live;
    {
        std::lock_guard g(live_lock);
        live = p && live_pages.count(p);
    }
    if (!live) raise(kFolioErrBadParameter);
    return p;
}

const PDModelHFTRec* pd_model_table() {
    static const PDModelHFTRec t = make();
    return &t;
}

}  // namespace folio
