// PDSRead: walking the structure tree. Marked-content kids are answered
// with the container of the page's shared content that holds their MCID.
#include <cstring>

#include "pds_tree.h"

namespace folio {
namespace {

bool get_root(PDDoc doc, PDSTreeRoot* out) {
    PDDocRec* d = pd_checked(doc);
    QPDFObjectHandle root = guarded([&] { return struct_root(d, false); });
    if (out) *out = root.isDictionary() ? make_obj(d->cos, root) : CosObj{0, 0};
    return root.isDictionary();
}
bool get_role_map(PDSTreeRoot root, PDSRoleMap* out) {
    QPDFObjectHandle r = elem_dict(root);
    QPDFObjectHandle map = r.getKey("/RoleMap");
    if (out) *out = map.isDictionary() ? make_obj(doc_of(root), map) : CosObj{0, 0};
    return map.isDictionary();
}
int32_t root_num_kids(PDSTreeRoot root) {
    QPDFObjectHandle r = elem_dict(root);
    return guarded([&] { return kid_count(r); });
}
void root_kid(PDSTreeRoot root, int32_t index, PDSElement* out) {
    if (!out) raise(kFolioErrBadParameter);
    QPDFObjectHandle r = elem_dict(root);
    if (index < 0 || index >= guarded([&] { return kid_count(r); })) raise(kCosErrBadIndex);
    *out = make_obj(doc_of(root), guarded([&] { return kid_at(r, index); }));
}

FolioAtom elem_type(PDSElement e) {
    QPDFObjectHandle s = elem_dict(e).getKey("/S");
    return s.isName() ? name_atom(s.getName()) : FOLIO_NULL_ATOM;
}
int32_t elem_num_kids(PDSElement e) {
    QPDFObjectHandle d = elem_dict(e);
    return guarded([&] { return kid_count(d); });
}

FolioAtom elem_kid(PDSElement e, int32_t index, CosObj* kid, PDEContainer* container, CosObj* page) {
    QPDFObjectHandle d = elem_dict(e);
    CosDocRec* cd = doc_of(e);
    PDDocRec* pd = pd_of(e);
    if (index < 0 || index >= guarded([&] { return kid_count(d); })) raise(kCosErrBadIndex);
    QPDFObjectHandle k = guarded([&] { return kid_at(d, index); });
    if (container) *container = nullptr;
    if (page) *page = CosObj{0, 0};
    if (kid) *kid = make_obj(cd, k);
    return guarded([&] {
        QPDFObjectHandle type = k.isDictionary() ? k.getKey("/Type") : QPDFObjectHandle::newNull();
        bool mcr = k.isInteger() || (type.isName() && type.getName() == "/MCR");
        if (type.isName() && type.getName() == "/OBJR") {
            if (kid) *kid = make_obj(cd, k.getKey("/Obj"));
            if (page) *page = make_obj(cd, k.getKey("/Pg"));
            return atom("OBJR");
        }
        if (!mcr) return atom("StructElem");
        QPDFObjectHandle pg = k.isDictionary() && k.hasKey("/Pg") ? k.getKey("/Pg") : d.getKey("/Pg");
        QPDFObjectHandle id = k.isInteger() ? k : k.getKey("/MCID");
        if (page) *page = make_obj(cd, pg);
        if (container && pg.isDictionary() && id.isInteger()) {
            *container = find_mcid(page_content_for(pd, pg), int32_t(id.getIntValue()));
            if (*container) pd->page_contents[pg.getObjGen()].kept = true;
        }
        return atom("MC");
    });
}

FolioAtom elem_parent(PDSElement e, CosObj* parent) {
    QPDFObjectHandle p = elem_dict(e).getKey("/P");
    if (parent) *parent = p.isDictionary() ? make_obj(doc_of(e), p) : CosObj{0, 0};
    if (!p.isDictionary()) return FOLIO_NULL_ATOM;
    QPDFObjectHandle t = p.getKey("/Type");
    return t.isName() && t.getName() == "/StructTreeRoot" ? atom("StructTreeRoot") : atom("StructElem");
}

// Answers the string's bytes; copies them when a buffer is given.
int32_t text_entry(PDSElement e, const char* key, char* buffer) {
    QPDFObjectHandle v = elem_dict(e).getKey(key);
    if (!v.isString()) return 0;
    std::string s = v.getStringValue();
    if (buffer) std::memcpy(buffer, s.data(), s.size());
    return int32_t(s.size());
}
int32_t elem_actual_text(PDSElement e, char* b) { return text_entry(e, "/ActualText", b); }
int32_t elem_alt(PDSElement e, char* b) { return text_entry(e, "/Alt", b); }

std::vector<QPDFObjectHandle> attrs_of(QPDFObjectHandle d) {
    QPDFObjectHandle a = d.getKey("/A");
    std::vector<QPDFObjectHandle> out;
    for (QPDFObjectHandle x : a.isArray() ? a.getArrayAsVector() : std::vector<QPDFObjectHandle>{a})
        if (x.isDictionary()) out.push_back(x);  // revision numbers between them are skipped
    return out;
}
int32_t elem_num_attrs(PDSElement e) { return int32_t(attrs_of(elem_dict(e)).size()); }
void elem_attr(PDSElement e, int32_t index, PDSAttrObj* out) {
    if (!out) raise(kFolioErrBadParameter);
    auto a = attrs_of(elem_dict(e));
    if (index < 0 || size_t(index) >= a.size()) raise(kCosErrBadIndex);
    *out = make_obj(doc_of(e), a[size_t(index)]);
}

FolioAtom role_direct(PDSRoleMap map, FolioAtom type) {
    QPDFObjectHandle m = elem_dict(map);
    QPDFObjectHandle v = m.getKey(name_text(type));
    return v.isName() ? name_atom(v.getName()) : FOLIO_NULL_ATOM;
}
// Follows the map from source, as far as it goes, looking for target.
bool role_does_map(PDSRoleMap map, FolioAtom source, FolioAtom target) {
    QPDFObjectHandle m = elem_dict(map);
    std::string at = name_text(source), want = name_text(target);
    for (int hops = 0; hops < 64; ++hops) {
        QPDFObjectHandle v = m.getKey(at);
        if (!v.isName()) return false;
        at = v.getName();
        if (at == want) return true;
    }
    return false;
}

bool mc_parent(PDEContainer container, CosObj page, PDSElement* out) {
    auto* mc = pde_as<PDEContainerRec>(container, kPDEContainer);
    QPDFObjectHandle pg = elem_dict(page);
    PDDocRec* d = pd_of(page);
    if (out) *out = CosObj{0, 0};
    return guarded([&] {
        if (!mc->dict.isInitialized() || !mc->dict.isDictionary() || !mc->dict.getKey("/MCID").isInteger())
            return false;
        int32_t mcid = int32_t(mc->dict.getKey("/MCID").getIntValue());
        int32_t key = page_struct_key(d, pg, false);
        QPDFObjectHandle root = struct_root(d, false);
        if (key < 0 || !root.isDictionary()) return false;
        QPDFObjectHandle arr = ParentTree(d, root).get(key);
        if (!arr.isArray() || mcid >= arr.getArrayNItems()) return false;
        QPDFObjectHandle e = arr.getArrayItem(mcid);
        if (!e.isDictionary()) return false;
        if (out) *out = make_obj(d->cos, e);
        return true;
    });
}

PDSReadHFTRec make() {
    PDSReadHFTRec t{};
    init_header(t, "PDSRead", kFolioPublicHFTVersion, kPDSReadEntryCount);
    t.PDDocGetStructTreeRoot = &get_root;
    t.PDSTreeRootGetRoleMap = &get_role_map;
    t.PDSTreeRootGetNumKids = &root_num_kids;
    t.PDSTreeRootGetKid = &root_kid;
    t.PDSElementGetType = &elem_type;
    t.PDSElementGetNumKids = &elem_num_kids;
    t.PDSElementGetKid = &elem_kid;
    t.PDSElementGetParent = &elem_parent;
    t.PDSElementGetActualText = &elem_actual_text;
    t.PDSElementGetAlt = &elem_alt;
    t.PDSElementGetNumAttrObjs = &elem_num_attrs;
    t.PDSElementGetAttrObj = &elem_attr;
    t.PDSRoleMapGetDirectMap = &role_direct;
    t.PDSRoleMapDoesMap = &role_does_map;
    t.PDSMCGetParent = &mc_parent;
    return t;
}

}  // namespace

const PDSReadHFTRec* pds_read_table() {
    static const PDSReadHFTRec t = make();
    return &t;
}

}  // namespace folio
