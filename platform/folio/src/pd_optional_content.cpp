// Optional content groups and the page transparency test.
//
//   Catalog /OCProperties << /OCGs [group ...]
//                            /D << /Order [group ...] /ON [group ...] >> >>
//   group   << /Type /OCG /Name (..) /Usage << ... >> >>
//
// A group is registered in /OCGs and in the default configuration as it is
// made, so the file stays valid (ISO 32000 8.11.4).
#include <set>

#include "pd_doc.h"

namespace folio {
namespace {

// Creates optional content groups in the document's catalog and answers whether a page may need
// transparency blending. A new group goes through the lookup of the catalog dictionary and then
// into the arrays that register it, both of which are made on demand. The transparency test starts
// from a page, follows its resources into nested forms and patterns, then the annotations if
// asked, and stops at the first hit. It judges what the resources declare, not what the content
// stream uses, so an unused graphics state with /ca 0.5 still counts.
QPDFObjectHandle oc_properties(PDDocRec* d, bool create) {
    QPDF& q = *d->cos->qpdf;
    QPDFObjectHandle p = q.getRoot().getKey("/OCProperties");
    if (p.isDictionary() || !create) return p;
    p = QPDFObjectHandle::parse("<< /OCGs [] /D << /Order [] /ON [] /BaseState /ON >> >>");
    q.getRoot().replaceKey("/OCProperties", p);
    return p;
}

// Without create, the entry is handed back as found, even when it is null or no dictionary, and
// the document stays unchanged.
CosObj get_oc_properties(PDDoc doc, bool create) {
    PDDocRec* d = pd_checked(doc);
    return guarded([&] { return make_obj(d->cos, oc_properties(d, create)); });
}

// The returned handle shares its array with dict, so appending to it changes the document. A value
// of another type is replaced by an empty array.
QPDFObjectHandle array_key(QPDFObjectHandle dict, const char* key) {
    QPDFObjectHandle a = dict.getKey(key);
    if (!a.isArray()) {
        a = QPDFObjectHandle::newArray();
        dict.replaceKey(key, a);
    }
    return a;
}

PDOCG ocg_create(PDDoc doc, LSText name) {
    PDDocRec* d = pd_checked(doc);
    std::string n = name ? utf16_to_utf8(text_of(name)) : std::string();
    return guarded([&] {
        // The group must be an indirect object: /OCGs, /Order and /ON then refer to one and the
        // same group, where a direct dictionary would be written out as three separate copies.
        QPDFObjectHandle g = d->cos->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary(
            {{"/Type", QPDFObjectHandle::newName("/OCG")}, {"/Name", QPDFObjectHandle::newUnicodeString(n)}}));
        QPDFObjectHandle props = oc_properties(d, true);
        array_key(props, "/OCGs").appendItem(g);
        QPDFObjectHandle config = props.getKey("/D");
        // An /OCProperties that was already in the file may lack a usable /D, so it is filled in
        // here.
        if (!config.isDictionary()) {
            config = QPDFObjectHandle::newDictionary();
            props.replaceKey("/D", config);
        }
        array_key(config, "/Order").appendItem(g);
        array_key(config, "/ON").appendItem(g);
        return PDOCG{make_obj(d->cos, g)};
    });
}
CosObj ocg_cos(PDOCG g) { return g.cos; }
// Only the dictionary type is checked, not /Type, and nothing is registered in the catalog.
PDOCG ocg_from_cos(CosObj o) {
    QPDFObjectHandle h = handle_of(o);
    if (!h.isDictionary()) raise(kCosErrBadType);
    return PDOCG{o};
}

// --- transparency (ISO 32000 11.3.7, 11.6.4.3, 11.6.5).
class TransparencyScan {
public:
    bool resources(QPDFObjectHandle res, int depth) {
        if (!res.isDictionary() || depth > 32) return false;
        // Forms can share resources or lead back to themselves. A repeat visit may answer false
        // because a hit on the first one ends the whole scan with true.
        if (res.isIndirect() && !seen_.insert(res.getObjGen()).second) return false;
        QPDFObjectHandle gs = res.getKey("/ExtGState");
        if (gs.isDictionary())
            for (const auto& key : gs.getKeys())
                if (ext_gstate(gs.getKey(key))) return true;
        QPDFObjectHandle xo = res.getKey("/XObject");
        if (xo.isDictionary())
            for (const auto& key : xo.getKeys())
                if (xobject(xo.getKey(key), depth)) return true;
        QPDFObjectHandle pat = res.getKey("/Pattern");
        if (pat.isDictionary())
            for (const auto& key : pat.getKeys()) {
                QPDFObjectHandle p = pat.getKey(key);
                // A tiling pattern is a stream with its own /Resources; a shading pattern is a
                // plain dictionary that may carry an /ExtGState.
                QPDFObjectHandle d = p.isStream() ? p.getDict() : p;
                if (d.isDictionary() &&
                    (resources(d.getKey("/Resources"), depth + 1) || ext_gstate(d.getKey("/ExtGState"))))
                    return true;
            }
        return false;
    }
    bool xobject(QPDFObjectHandle x, int depth) {
        if (!x.isStream() || depth > 32) return false;
        if (x.isIndirect() && !seen_.insert(x.getObjGen()).second) return false;
        QPDFObjectHandle d = x.getDict();
        QPDFObjectHandle sub = d.getKey("/Subtype");
        if (sub.isName() && sub.getName() == "/Image") {
            // JPEG 2000 images can hold their soft mask inside the image data, which a nonzero
            // /SMaskInData announces.
            QPDFObjectHandle in_data = d.getKey("/SMaskInData");
            return d.getKey("/SMask").isStream() || (in_data.isInteger() && in_data.getIntValue() != 0);
        }
        return group(d.getKey("/Group")) || resources(d.getKey("/Resources"), depth + 1);
    }
    static bool group(QPDFObjectHandle g) {
        return g.isDictionary() && g.getKey("/S").isName() && g.getKey("/S").getName() == "/Transparency";
    }

private:
    static bool ext_gstate(QPDFObjectHandle e) {
        if (!e.isDictionary()) return false;
        for (const char* k : {"/ca", "/CA"}) {
            QPDFObjectHandle v = e.getKey(k);
            if (v.isNumber() && v.getNumericValue() < 1.0) return true;
        }
        QPDFObjectHandle sm = e.getKey("/SMask");
        // The name /None, which switches the soft mask off, is no dictionary and so does not
        // count.
        if (sm.isDictionary()) return true;
        QPDFObjectHandle bm = e.getKey("/BM");
        // Only the first name of a list is judged: [/Multiply /Normal] counts as transparent.
        if (bm.isArray() && bm.getArrayNItems() > 0) bm = bm.getArrayItem(0);
        return bm.isName() && bm.getName() != "/Normal" && bm.getName() != "/Compatible";
    }
    // Holds resource dictionaries and XObjects alike, for one page's scan including its
    // annotations.
    std::set<QPDFObjGen> seen_;
};

bool page_has_transparency(PDPage page, bool include_annots) {
    PDPageRec* p = page_checked(page);
    return guarded([&] {
        TransparencyScan scan;
        if (TransparencyScan::group(p->page.getKey("/Group"))) return true;
        QPDFObjectHandle res = p->page.getKey("/Resources");
        // /Resources is inheritable: the nearest dictionary up the /Parent chain wins, and even an
        // empty one on the page ends the climb.
        for (QPDFObjectHandle node = p->page; !res.isDictionary() && node.getKey("/Parent").isDictionary();) {
            node = node.getKey("/Parent");
            res = node.getKey("/Resources");
        }
        if (scan.resources(res, 0)) return true;
        if (!include_annots) return false;
        QPDFObjectHandle annots = p->page.getKey("/Annots");
        if (!annots.isArray()) return false;
        for (QPDFObjectHandle a : annots.aitems()) {
            if (!a.isDictionary()) continue;
            QPDFObjectHandle ca = a.getKey("/CA");
            if (ca.isNumber() && ca.getNumericValue() < 1.0) return true;
            QPDFObjectHandle ap = a.getKey("/AP");
            if (!ap.isDictionary()) continue;
            QPDFObjectHandle n = ap.getKey("/N");
            if (n.isStream() && scan.xobject(n, 0)) return true;
            // /N may map state names, such as a check box's on and off, to streams. Each state is
            // tested, whichever one /AS selects.
            if (n.isDictionary())
                for (const auto& key : n.getKeys())
                    if (scan.xobject(n.getKey(key), 0)) return true;
        }
        return false;
    });
}

}  // namespace

void fill_pd_model_optional_content(PDModelHFTRec& t) {
    t.PDOCGCreate = &ocg_create;
    t.PDOCGGetCosObj = &ocg_cos;
    t.PDOCGFromCosObj = &ocg_from_cos;
    t.PDDocGetOCProperties = &get_oc_properties;
    t.PDPageHasTransparency = &page_has_transparency;
}

}  // namespace folio
