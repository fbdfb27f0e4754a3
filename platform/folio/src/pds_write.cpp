// PDSWrite: building the structure tree. Marked-content and object
// reference kids keep the parent tree and the StructParents keys right as
// they come and go, so the tree of a written file never points at nothing.
#include <algorithm>

#include "pds_tree.h"

namespace folio {
namespace {

bool same(QPDFObjectHandle a, QPDFObjectHandle b) {
    if (a.isIndirect() && b.isIndirect()) return a.getObjGen() == b.getObjGen();
    return false;
}

void create_root(PDDoc doc, PDSTreeRoot* out) {
    PDDocRec* d = pd_checked(doc);
    QPDFObjectHandle root = guarded([&] { return struct_root(d, true); });
    if (out) *out = make_obj(d->cos, root);
}
void create_role_map(PDSTreeRoot root, PDSRoleMap* out) {
    QPDFObjectHandle r = elem_dict(root);
    QPDFObjectHandle map = guarded([&] {
        QPDFObjectHandle m = r.getKey("/RoleMap");
        if (!m.isDictionary()) {
            m = QPDFObjectHandle::newDictionary();
            r.replaceKey("/RoleMap", m);
        }
        return m;
    });
    if (out) *out = make_obj(doc_of(root), map);
}
void role_map(PDSRoleMap map, FolioAtom source, FolioAtom target) {
    QPDFObjectHandle m = elem_dict(map);
    std::string s = name_text(source), t = name_text(target);
    if (s == t) raise(kFolioErrBadParameter);  // a type mapped onto itself loops
    guarded([&] { m.replaceKey(s, QPDFObjectHandle::newName(t)); });
}

void detach(QPDFObjectHandle kid) {
    QPDFObjectHandle old = kid.getKey("/P");
    if (!old.isDictionary()) return;
    auto kids = kids_of(old);
    kids.erase(std::remove_if(kids.begin(), kids.end(), [&](QPDFObjectHandle k) { return same(k, kid); }), kids.end());
    set_kids(old, kids);
    kid.removeKey("/P");
}
void insert_kid(CosObj parent, int32_t index, CosObj kid) {
    QPDFObjectHandle p = elem_dict(parent), k = elem_dict(kid);
    if (!k.isIndirect() || same(p, k)) raise(kPDSErrBadKid);
    guarded([&] {
        detach(k);
        add_kid(p, index, k);
        k.replaceKey("/P", p);
    });
}
void remove_kid(CosObj parent, CosObj kid) {
    QPDFObjectHandle p = elem_dict(parent), k = elem_dict(kid);
    guarded([&] {
        auto kids = kids_of(p);
        auto end = std::remove_if(kids.begin(), kids.end(), [&](QPDFObjectHandle x) { return same(x, k); });
        if (end == kids.end()) raise(kPDSErrBadKid);
        kids.erase(end, kids.end());
        set_kids(p, kids);
        k.removeKey("/P");
    });
}

void elem_create(PDDoc doc, PDSElement* out) {
    if (!out) raise(kFolioErrBadParameter);
    PDDocRec* d = pd_checked(doc);
    QPDFObjectHandle e = guarded([&] {
        // /Type is optional in a structure element (ISO 32000-1, 14.7.2): the
        // caller adds it where it wants it.
        return d->cos->qpdf->makeIndirectObject(QPDFObjectHandle::parse("<< /S /NonStruct >>"));
    });
    *out = make_obj(d->cos, e);
}
void elem_set_type(PDSElement e, FolioAtom type) {
    QPDFObjectHandle d = elem_dict(e);
    std::string t = name_text(type);
    guarded([&] { d.replaceKey("/S", QPDFObjectHandle::newName(t)); });
}

int32_t mcid_of(PDEContainerRec* mc) {
    if (!mc->dict.isInitialized() || !mc->dict.isDictionary()) return -1;
    QPDFObjectHandle id = mc->dict.getKey("/MCID");
    return id.isInteger() && id.getIntValue() >= 0 ? int32_t(id.getIntValue()) : -1;
}
int32_t max_mcid(PDEContentRec* c) {
    int32_t m = -1;
    if (!c) return m;
    for (const auto& e : c->elems) {
        if (e->kind != kPDEContainer) continue;
        auto* mc = static_cast<PDEContainerRec*>(e.get());
        m = std::max({m, mcid_of(mc), max_mcid(mc->content.get())});
    }
    return m;
}
// Gives the container its own inline property list with the MCID.
void set_mcid(PDEContainerRec* mc, int32_t mcid) {
    QPDFObjectHandle d = mc->dict.isInitialized() && mc->dict.isDictionary() ? mc->dict.shallowCopy()
                                                                             : QPDFObjectHandle::newDictionary();
    if (mcid >= 0)
        d.replaceKey("/MCID", QPDFObjectHandle::newInteger(mcid));
    else
        d.removeKey("/MCID");
    mc->dict = d;
    mc->is_inline = true;
}

void insert_mc_kid(PDSElement elem, CosObj page, PDEContainer container, int32_t index) {
    QPDFObjectHandle e = elem_dict(elem), pg = elem_dict(page);
    auto* mc = pde_as<PDEContainerRec>(container, kPDEContainer);
    PDDocRec* d = pd_of(elem);
    if (!e.isIndirect() || !pg.isIndirect()) raise(kPDSErrBadKid);
    guarded([&] {
        int32_t key = page_struct_key(d, pg, true);
        ParentTree tree(d, struct_root(d, true));
        QPDFObjectHandle arr = tree.get(key);
        if (!arr.isArray()) {
            arr = QPDFObjectHandle::newArray();
            tree.put(key, arr);
        }
        // A container keeps its MCID while no other element holds it.
        int32_t mcid = mcid_of(mc);
        if (mcid < 0 ||
            (mcid < arr.getArrayNItems() && arr.getArrayItem(mcid).isDictionary() && !same(arr.getArrayItem(mcid), e)))
            mcid = std::max(arr.getArrayNItems(), max_mcid(page_content_for(d, pg)) + 1);
        set_mcid(mc, mcid);
        while (arr.getArrayNItems() <= mcid) arr.appendItem(QPDFObjectHandle::newNull());
        arr.setArrayItem(mcid, e);

        QPDFObjectHandle kid;
        QPDFObjectHandle own = e.getKey("/Pg");
        if (!own.isDictionary()) e.replaceKey("/Pg", pg);
        if (!own.isDictionary() || same(own, pg))
            kid = QPDFObjectHandle::newInteger(mcid);
        else
            kid = QPDFObjectHandle::newDictionary({{"/Type", QPDFObjectHandle::newName("/MCR")},
                                                   {"/Pg", pg},
                                                   {"/MCID", QPDFObjectHandle::newInteger(mcid)}});
        add_kid(e, index, kid);
    });
}

void remove_mc_kid(PDSElement elem, CosObj page, PDEContainer container) {
    QPDFObjectHandle e = elem_dict(elem), pg = elem_dict(page);
    auto* mc = pde_as<PDEContainerRec>(container, kPDEContainer);
    PDDocRec* d = pd_of(elem);
    int32_t mcid = mcid_of(mc);
    if (mcid < 0) raise(kPDSErrBadKid);
    guarded([&] {
        QPDFObjectHandle own = e.getKey("/Pg");
        auto kids = kids_of(e);
        auto end = std::remove_if(kids.begin(), kids.end(), [&](QPDFObjectHandle k) {
            if (k.isInteger()) return k.getIntValue() == mcid && same(own, pg);
            if (!k.isDictionary() || !k.getKey("/MCID").isInteger()) return false;
            QPDFObjectHandle kp = k.hasKey("/Pg") ? k.getKey("/Pg") : own;
            return k.getKey("/MCID").getIntValue() == mcid && same(kp, pg);
        });
        if (end == kids.end()) raise(kPDSErrBadKid);
        kids.erase(end, kids.end());
        set_kids(e, kids);
        int32_t key = page_struct_key(d, pg, false);
        if (key >= 0) {
            ParentTree tree(d, struct_root(d, true));
            QPDFObjectHandle arr = tree.get(key);
            if (arr.isArray() && mcid < arr.getArrayNItems()) {
                arr.setArrayItem(mcid, QPDFObjectHandle::newNull());
                while (arr.getArrayNItems() > 0 && arr.getArrayItem(arr.getArrayNItems() - 1).isNull())
                    arr.eraseItem(arr.getArrayNItems() - 1);
            }
        }
        set_mcid(mc, -1);
    });
}

void insert_objr_kid(PDSElement elem, CosObj page, CosObj obj, int32_t index) {
    QPDFObjectHandle e = elem_dict(elem), pg = elem_dict(page), o = elem_dict(obj);
    PDDocRec* d = pd_of(elem);
    if (!o.isIndirect() || !e.isIndirect()) raise(kPDSErrBadKid);
    guarded([&] {
        ParentTree tree(d, struct_root(d, true));
        QPDFObjectHandle sp = o.getKey("/StructParent");
        int32_t key = sp.isInteger() ? int32_t(sp.getIntValue()) : tree.next_key();
        o.replaceKey("/StructParent", QPDFObjectHandle::newInteger(key));
        tree.put(key, e);
        QPDFObjectHandle kid = QPDFObjectHandle::newDictionary(
            {{"/Type", QPDFObjectHandle::newName("/OBJR")}, {"/Obj", o}, {"/Pg", pg}});
        add_kid(e, index, kid);
    });
}
void remove_objr_kid(PDSElement elem, CosObj, CosObj obj) {
    QPDFObjectHandle e = elem_dict(elem), o = elem_dict(obj);
    PDDocRec* d = pd_of(elem);
    guarded([&] {
        auto kids = kids_of(e);
        auto end = std::remove_if(kids.begin(), kids.end(), [&](QPDFObjectHandle k) {
            return k.isDictionary() && k.getKey("/Type").isName() && k.getKey("/Type").getName() == "/OBJR" &&
                   same(k.getKey("/Obj"), o);
        });
        if (end == kids.end()) raise(kPDSErrBadKid);
        kids.erase(end, kids.end());
        set_kids(e, kids);
        QPDFObjectHandle sp = o.getKey("/StructParent");
        if (sp.isInteger()) ParentTree(d, struct_root(d, true)).erase(int32_t(sp.getIntValue()));
        o.removeKey("/StructParent");
    });
}

void attr_create(PDDoc doc, FolioAtom owner, bool indirect, PDSAttrObj* out) {
    if (!out) raise(kFolioErrBadParameter);
    PDDocRec* d = pd_checked(doc);
    std::string o = name_text(owner);
    QPDFObjectHandle a = guarded([&] {
        QPDFObjectHandle h = QPDFObjectHandle::newDictionary({{"/O", QPDFObjectHandle::newName(o)}});
        return indirect ? d->cos->qpdf->makeIndirectObject(h) : h;
    });
    *out = make_obj(d->cos, a);
}
void add_attr(PDSElement elem, PDSAttrObj attr) {
    QPDFObjectHandle e = elem_dict(elem), a = elem_dict(attr);
    guarded([&] {
        QPDFObjectHandle old = e.getKey("/A");
        std::vector<QPDFObjectHandle> list = old.isArray()  ? old.getArrayAsVector()
                                             : old.isNull() ? std::vector<QPDFObjectHandle>{}
                                                            : std::vector<QPDFObjectHandle>{old};
        list.push_back(a);
        e.replaceKey("/A", list.size() == 1 ? a : QPDFObjectHandle::newArray(list));
    });
}

void set_text(PDSElement elem, const char* key, const char* bytes, int32_t length) {
    if ((!bytes && length > 0) || length < 0) raise(kFolioErrBadParameter);
    QPDFObjectHandle e = elem_dict(elem);
    std::string s(bytes ? bytes : "", size_t(length));
    guarded([&] { e.replaceKey(key, QPDFObjectHandle::newString(s)); });
}
void set_actual(PDSElement e, const char* b, int32_t n) { set_text(e, "/ActualText", b, n); }
void set_alt(PDSElement e, const char* b, int32_t n) { set_text(e, "/Alt", b, n); }
void set_title(PDSElement e, const char* b, int32_t n) { set_text(e, "/T", b, n); }
void set_lang(PDSElement e, const char* b, int32_t n) { set_text(e, "/Lang", b, n); }

PDSWriteHFTRec make() {
    PDSWriteHFTRec t{};
    init_header(t, "PDSWrite", kFolioPublicHFTVersion, kPDSWriteEntryCount);
    t.PDDocCreateStructTreeRoot = &create_root;
    t.PDSTreeRootCreateRoleMap = &create_role_map;
    t.PDSRoleMapMap = &role_map;
    t.PDSTreeRootInsertKid = &insert_kid;
    t.PDSTreeRootRemoveKid = &remove_kid;
    t.PDSElementCreate = &elem_create;
    t.PDSElementSetType = &elem_set_type;
    t.PDSElementInsertKid = &insert_kid;
    t.PDSElementRemoveKid = &remove_kid;
    t.PDSElementInsertMCKid = &insert_mc_kid;
    t.PDSElementRemoveMCKid = &remove_mc_kid;
    t.PDSElementInsertOBJRKid = &insert_objr_kid;
    t.PDSElementRemoveOBJRKid = &remove_objr_kid;
    t.PDSAttrObjCreate = &attr_create;
    t.PDSElementAddAttrObj = &add_attr;
    t.PDSElementSetActualText = &set_actual;
    t.PDSElementSetAlt = &set_alt;
    t.PDSElementSetTitle = &set_title;
    t.PDSElementSetLanguage = &set_lang;
    return t;
}

}  // namespace

const PDSWriteHFTRec* pds_write_table() {
    static const PDSWriteHFTRec t = make();
    return &t;
}

}  // namespace folio
