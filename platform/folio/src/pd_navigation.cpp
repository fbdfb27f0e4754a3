// Bookmarks, view destinations and actions (ISO 32000 12.3, 12.6).
//
//   Catalog /Outlines << /Type /Outlines /First item /Last item /Count n >>
//   item    << /Title (..) /Parent p /Prev i /Next i /First c /Last c
//              /Count +n open | -n closed /A action >>
//   dest    [page /XYZ left top zoom] [page /Fit] [page /FitH top]
//           [page /FitV left] [page /FitR left bottom right top]
//           [page /FitB] [page /FitBH top] [page /FitBV left]
//   action  << /Type /Action /S /GoTo /D dest >>
#include <cstring>

#include "pd_doc.h"

namespace folio {
namespace {

QPDFObjectHandle dict_of(CosObj o) {
    QPDFObjectHandle h = handle_of(o);
    if (!h.isDictionary()) raise(kCosErrBadType);
    return h;
}

PDBookmark bookmark_root(PDDoc doc) {
    PDDocRec* d = pd_checked(doc);
    return guarded([&] {
        QPDF& q = *d->cos->qpdf;
        QPDFObjectHandle outlines = q.getRoot().getKey("/Outlines");
        if (!outlines.isDictionary()) {
            outlines = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
            q.getRoot().replaceKey("/Outlines", outlines);
        }
        return PDBookmark{make_obj(d->cos, outlines)};
    });
}

bool is_open(PDDocRec* d, QPDFObjectHandle item) {
    QPDFObjectHandle c = item.getKey("/Count");
    if (c.isInteger() && c.getIntValue() != 0) return c.getIntValue() > 0;
    return d->open_bookmarks.count(item.getObjGen()) > 0;
}

// The items shown under node when it is open; sets /Count as ISO 32000
// table 153 says: the visible total at the root, and for an item with kids
// that total, negated when the item is closed.
int64_t recount(PDDocRec* d, QPDFObjectHandle node, bool is_root, int depth) {
    int64_t visible = 0;
    bool open = is_root || is_open(d, node);
    QPDFObjectHandle kid = node.getKey("/First");
    for (int guard = 0; kid.isDictionary() && guard < 1000000 && depth < 256; ++guard) {
        bool kid_open = is_open(d, kid);
        int64_t below = recount(d, kid, false, depth + 1);
        visible += 1 + (kid_open ? below : 0);
        kid = kid.getKey("/Next");
    }
    if (is_root || node.getKey("/First").isDictionary())
        node.replaceKey("/Count", QPDFObjectHandle::newInteger(open ? visible : -visible));
    return visible;
}

// Counting walks the whole outline: a conversion adds a bookmark per slide,
// so the counts are set once, when the document is written.
void refresh_counts(PDDocRec* d) { d->outline_counts_stale = true; }

PDBookmark bookmark_add_child(PDBookmark parent, LSText title) {
    QPDFObjectHandle p = dict_of(parent.cos);
    CosDocRec* c = doc_of(parent.cos);
    if (!c->pd) raise(kFolioErrBadParameter);
    std::string t = title ? utf16_to_utf8(text_of(title)) : std::string();
    return guarded([&] {
        QPDFObjectHandle item = c->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(t));
        item.replaceKey("/Parent", p);
        QPDFObjectHandle last = p.getKey("/Last");
        if (last.isDictionary()) {
            last.replaceKey("/Next", item);
            item.replaceKey("/Prev", last);
        } else {
            p.replaceKey("/First", item);
        }
        p.replaceKey("/Last", item);
        refresh_counts(c->pd);
        return PDBookmark{make_obj(c, item)};
    });
}
CosObj bookmark_cos(PDBookmark b) { return b.cos; }
void bookmark_set_action(PDBookmark b, PDAction a) {
    QPDFObjectHandle item = dict_of(b.cos), action = dict_of(a.cos);
    guarded([&] { item.replaceKey("/A", action); });
}
void bookmark_set_open(PDBookmark b, bool open) {
    QPDFObjectHandle item = dict_of(b.cos);
    CosDocRec* c = doc_of(b.cos);
    if (!c->pd) raise(kFolioErrBadParameter);
    guarded([&] {
        if (open)
            c->pd->open_bookmarks.insert(item.getObjGen());
        else
            c->pd->open_bookmarks.erase(item.getObjGen());
        item.removeKey("/Count");
        refresh_counts(c->pd);
    });
}

// A coordinate given as FOLIO_FIXED_MIN is left unchanged by the viewer (null).
QPDFObjectHandle coord(Fixed f) {
    if (f == FOLIO_FIXED_MIN) return QPDFObjectHandle::newNull();
    return QPDFObjectHandle::newReal(double(f) / 65536.0, 4, true);
}

PDViewDest dest_create(PDDoc doc, PDPage page, FolioAtom fit, const FixedRect* rect, Fixed zoom) {
    PDDocRec* d = pd_checked(doc);
    PDPageRec* p = page_checked(page);
    if (p->doc != d) raise(kCosErrWrongDocument);
    std::string kind = name_text(fit);
    FixedRect r = rect ? *rect : FixedRect{FOLIO_FIXED_MIN, FOLIO_FIXED_MIN, FOLIO_FIXED_MIN, FOLIO_FIXED_MIN};
    std::vector<QPDFObjectHandle> a{p->page, QPDFObjectHandle::newName(kind)};
    if (kind == "/XYZ") {
        a.push_back(coord(r.left));
        a.push_back(coord(r.top));
        a.push_back(zoom == 0 || zoom == FOLIO_FIXED_MIN ? QPDFObjectHandle::newNull() : coord(zoom));
    } else if (kind == "/FitH" || kind == "/FitBH") {
        a.push_back(coord(r.top));
    } else if (kind == "/FitV" || kind == "/FitBV") {
        a.push_back(coord(r.left));
    } else if (kind == "/FitR") {
        if (!rect) raise(kFolioErrBadParameter);
        for (Fixed f : {r.left, r.bottom, r.right, r.top}) a.push_back(coord(f));
    } else if (kind != "/Fit" && kind != "/FitB") {
        raise(kFolioErrBadParameter);
    }
    return PDViewDest{make_obj(d->cos, QPDFObjectHandle::newArray(a))};
}
CosObj dest_cos(PDViewDest v) { return v.cos; }

PDAction action_from_dest(PDDoc doc, PDViewDest dest) {
    PDDocRec* d = pd_checked(doc);
    QPDFObjectHandle dst = handle_of(dest.cos);
    if (!dst.isArray() && !dst.isName() && !dst.isString()) raise(kCosErrBadType);
    return guarded([&] {
        QPDFObjectHandle a = QPDFObjectHandle::newDictionary(
            {{"/Type", QPDFObjectHandle::newName("/Action")}, {"/S", QPDFObjectHandle::newName("/GoTo")}, {"/D", dst}});
        return PDAction{make_obj(d->cos, a)};
    });
}
PDAction action_from_cos(CosObj o) {
    dict_of(o);
    return PDAction{o};
}
CosObj action_cos(PDAction a) { return a.cos; }

}  // namespace

void flush_outline_counts(PDDocRec* d) {
    if (!d->outline_counts_stale) return;
    QPDFObjectHandle outlines = d->cos->qpdf->getRoot().getKey("/Outlines");
    if (outlines.isDictionary()) recount(d, outlines, true, 0);
    d->outline_counts_stale = false;
}

void fill_pd_model_navigation(PDModelHFTRec& t) {
    t.PDDocGetBookmarkRoot = &bookmark_root;
    t.PDBookmarkAddNewChild = &bookmark_add_child;
    t.PDBookmarkGetCosObj = &bookmark_cos;
    t.PDBookmarkSetAction = &bookmark_set_action;
    t.PDBookmarkSetOpen = &bookmark_set_open;
    t.PDViewDestCreate = &dest_create;
    t.PDViewDestGetCosObj = &dest_cos;
    t.PDActionNewFromDest = &action_from_dest;
    t.PDActionNewFromCosObj = &action_from_cos;
    t.PDActionGetCosObj = &action_cos;
}

}  // namespace folio
