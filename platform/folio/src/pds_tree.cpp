#include "pds_tree.h"

namespace folio {

PDDocRec* pd_of(CosObj o) {
    CosDocRec* c = doc_of(o);
    if (!c || !c->pd) raise(kFolioErrBadParameter);
    return c->pd;
}

QPDFObjectHandle struct_root(PDDocRec* d, bool create) {
    QPDF& q = *d->cos->qpdf;
    QPDFObjectHandle catalog = q.getRoot();
    QPDFObjectHandle root = catalog.getKey("/StructTreeRoot");
    if (root.isDictionary() || !create) return root;
    root = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /StructTreeRoot /K [] /ParentTree << /Nums [] >> /ParentTreeNextKey 0 >>"));
    catalog.replaceKey("/StructTreeRoot", root);
    QPDFObjectHandle mark = catalog.getKey("/MarkInfo");
    if (!mark.isDictionary()) {
        mark = QPDFObjectHandle::newDictionary();
        catalog.replaceKey("/MarkInfo", mark);
    }
    mark.replaceKey("/Marked", QPDFObjectHandle::newBool(true));
    return root;
}

QPDFObjectHandle elem_dict(CosObj o) {
    QPDFObjectHandle h = handle_of(o);
    if (!h.isDictionary()) raise(kCosErrBadType);
    return h;
}

std::vector<QPDFObjectHandle> kids_of(QPDFObjectHandle node) {
    QPDFObjectHandle k = node.getKey("/K");
    if (k.isArray()) return k.getArrayAsVector();
    if (k.isNull()) return {};
    return {k};
}
void set_kids(QPDFObjectHandle node, const std::vector<QPDFObjectHandle>& kids) {
    node.replaceKey("/K", QPDFObjectHandle::newArray(kids));
}

namespace {

void collect(QPDFObjectHandle node, std::vector<QPDFObjectHandle>& out, int depth) {
    if (!node.isDictionary() || depth > 32) return;
    QPDFObjectHandle nums = node.getKey("/Nums");
    if (nums.isArray())
        for (QPDFObjectHandle x : nums.aitems()) out.push_back(x);
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray())
        for (QPDFObjectHandle k : kids.aitems()) collect(k, out, depth + 1);
}

}  // namespace

ParentTree::ParentTree(QPDFObjectHandle root) : root_(root) {
    QPDFObjectHandle tree = root.getKey("/ParentTree");
    if (tree.isDictionary() && !tree.hasKey("/Kids") && tree.getKey("/Nums").isArray()) {
        nums_ = tree.getKey("/Nums");
        return;
    }
    std::vector<QPDFObjectHandle> flat;
    collect(tree, flat, 0);
    if (flat.size() % 2) flat.pop_back();
    nums_ = QPDFObjectHandle::newArray(flat);
    root.replaceKey("/ParentTree", QPDFObjectHandle::newDictionary({{"/Nums", nums_}}));
}

QPDFObjectHandle ParentTree::get(int32_t key) {
    int n = nums_.getArrayNItems();
    for (int i = 0; i + 1 < n; i += 2) {
        QPDFObjectHandle k = nums_.getArrayItem(i);
        if (k.isInteger() && k.getIntValue() == key) return nums_.getArrayItem(i + 1);
    }
    return QPDFObjectHandle::newNull();
}
// Keys stay in ascending order, as a number tree's must (ISO 32000 7.9.7).
void ParentTree::put(int32_t key, QPDFObjectHandle value) {
    int n = nums_.getArrayNItems();
    int i = 0;
    for (; i + 1 < n; i += 2) {
        QPDFObjectHandle k = nums_.getArrayItem(i);
        if (!k.isInteger()) continue;
        if (k.getIntValue() == key) {
            nums_.setArrayItem(i + 1, value);
            return;
        }
        if (k.getIntValue() > key) break;
    }
    nums_.insertItem(i, QPDFObjectHandle::newInteger(key));
    nums_.insertItem(i + 1, value);
}
void ParentTree::erase(int32_t key) {
    int n = nums_.getArrayNItems();
    for (int i = 0; i + 1 < n; i += 2) {
        QPDFObjectHandle k = nums_.getArrayItem(i);
        if (k.isInteger() && k.getIntValue() == key) {
            nums_.eraseItem(i + 1);
            nums_.eraseItem(i);
            return;
        }
    }
}
int32_t ParentTree::next_key() {
    QPDFObjectHandle next = root_.getKey("/ParentTreeNextKey");
    int32_t key = next.isInteger() ? int32_t(next.getIntValue()) : 0;
    // Never below a key already in use.
    int n = nums_.getArrayNItems();
    for (int i = 0; i + 1 < n; i += 2) {
        QPDFObjectHandle k = nums_.getArrayItem(i);
        if (k.isInteger() && k.getIntValue() >= key) key = int32_t(k.getIntValue()) + 1;
    }
    root_.replaceKey("/ParentTreeNextKey", QPDFObjectHandle::newInteger(key + 1));
    return key;
}

int32_t page_struct_key(PDDocRec* d, QPDFObjectHandle page, bool create) {
    QPDFObjectHandle sp = page.getKey("/StructParents");
    if (sp.isInteger()) return int32_t(sp.getIntValue());
    if (!create) return -1;
    QPDFObjectHandle root = struct_root(d, true);
    ParentTree tree(root);
    int32_t key = tree.next_key();
    page.replaceKey("/StructParents", QPDFObjectHandle::newInteger(key));
    tree.put(key, QPDFObjectHandle::newArray());
    PDEContentRec* c = page_content_for(d, page);
    c->struct_parents = key;
    return key;
}

PDEContainerRec* find_mcid(PDEContentRec* c, int32_t mcid) {
    if (!c) return nullptr;
    for (const auto& e : c->elems) {
        if (e->kind != kPDEContainer) continue;
        auto* mc = static_cast<PDEContainerRec*>(e.get());
        if (mc->dict.isInitialized() && mc->dict.isDictionary()) {
            QPDFObjectHandle id = mc->dict.getKey("/MCID");
            if (id.isInteger() && id.getIntValue() == mcid) return mc;
        }
        if (PDEContainerRec* inner = find_mcid(mc->content.get(), mcid)) return inner;
    }
    return nullptr;
}

}  // namespace folio
