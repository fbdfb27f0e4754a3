#include "pds_tree.h"

#include <algorithm>
#include <set>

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
    root = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /StructTreeRoot /K [] /ParentTree << /Nums [] >> /ParentTreeNextKey 0 >>"));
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
int32_t kid_count(QPDFObjectHandle node) {
    QPDFObjectHandle k = node.getKey("/K");
    if (k.isArray()) return k.getArrayNItems();
    return k.isNull() ? 0 : 1;
}
QPDFObjectHandle kid_at(QPDFObjectHandle node, int32_t index) {
    QPDFObjectHandle k = node.getKey("/K");
    if (k.isArray())
        return index >= 0 && index < k.getArrayNItems() ? k.getArrayItem(index) : QPDFObjectHandle::newNull();
    return index == 0 && !k.isNull() ? k : QPDFObjectHandle::newNull();
}
void set_kids(QPDFObjectHandle node, const std::vector<QPDFObjectHandle>& kids) {
    node.replaceKey("/K", QPDFObjectHandle::newArray(kids));
}

void add_kid(QPDFObjectHandle node, int32_t index, QPDFObjectHandle kid) {
    QPDFObjectHandle k = node.getKey("/K");
    if (!k.isArray()) {
        k = QPDFObjectHandle::newArray(k.isNull() ? std::vector<QPDFObjectHandle>{} : std::vector{k});
        node.replaceKey("/K", k);
    }
    int n = k.getArrayNItems();
    if (index == FOLIO_AFTER_LAST || index >= n)
        k.appendItem(kid);
    else
        k.insertItem(index < 0 ? 0 : index, kid);
}

struct StructIndex {
    QPDFObjectHandle root;  // the StructTreeRoot the entries belong to
    std::map<int32_t, QPDFObjectHandle> entries;
    int32_t next_key = 0;  // above every key in use
    bool changed = false;
};

namespace {

constexpr size_t kTreeFanout = 64;

// Pairs of every /Nums under node; a node met twice (a loop) or too deep is
// left out.
void collect(QPDFObjectHandle node, std::map<int32_t, QPDFObjectHandle>& out, std::set<QPDFObjGen>& seen, int depth) {
    if (!node.isDictionary() || depth > 32) return;
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) return;
    QPDFObjectHandle nums = node.getKey("/Nums");
    if (nums.isArray()) {
        int n = nums.getArrayNItems();
        for (int i = 0; i + 1 < n; i += 2) {
            QPDFObjectHandle k = nums.getArrayItem(i);
            if (k.isInteger()) out.emplace(int32_t(k.getIntValue()), nums.getArrayItem(i + 1));
        }
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray())
        for (QPDFObjectHandle k : kids.aitems()) collect(k, out, seen, depth + 1);
}

StructIndex* index_for(PDDocRec* d, QPDFObjectHandle root) {
    if (d->struct_index && d->struct_index->root.isSameObjectAs(root)) return d->struct_index.get();
    auto index = std::make_shared<StructIndex>();
    index->root = root;
    std::set<QPDFObjGen> seen;
    collect(root.getKey("/ParentTree"), index->entries, seen, 0);
    QPDFObjectHandle next = root.getKey("/ParentTreeNextKey");
    index->next_key = next.isInteger() && next.getIntValue() > 0 ? int32_t(next.getIntValue()) : 0;
    if (!index->entries.empty()) index->next_key = std::max(index->next_key, index->entries.rbegin()->first + 1);
    d->struct_index = index;
    return index.get();
}

QPDFObjectHandle limits(int32_t lo, int32_t hi) {
    return QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(lo), QPDFObjectHandle::newInteger(hi)});
}

struct TreeNode {
    QPDFObjectHandle node;
    int32_t lo, hi;
};

}  // namespace

QPDFObjectHandle build_number_tree(QPDF& q, const std::vector<std::pair<int32_t, QPDFObjectHandle>>& entries,
                                   size_t fanout) {
    auto nums_of = [&](size_t from, size_t to) {
        std::vector<QPDFObjectHandle> nums;
        nums.reserve(2 * (to - from));
        for (size_t i = from; i < to; ++i) {
            nums.push_back(QPDFObjectHandle::newInteger(entries[i].first));
            nums.push_back(entries[i].second);
        }
        return QPDFObjectHandle::newArray(nums);
    };
    if (entries.size() <= fanout) return QPDFObjectHandle::newDictionary({{"/Nums", nums_of(0, entries.size())}});
    // Leaves and each level above them split as evenly as they can, so every
    // leaf lies at the same depth and no node holds more than fanout.
    auto split = [&](size_t count, auto&& make) {
        size_t parts = (count + fanout - 1) / fanout;
        std::vector<TreeNode> out;
        for (size_t p = 0; p < parts; ++p) out.push_back(make(p * count / parts, (p + 1) * count / parts));
        return out;
    };
    std::vector<TreeNode> level = split(entries.size(), [&](size_t from, size_t to) {
        int32_t lo = entries[from].first, hi = entries[to - 1].first;
        QPDFObjectHandle leaf = QPDFObjectHandle::newDictionary(
            {{"/Limits", limits(lo, hi)}, {"/Nums", nums_of(from, to)}});
        return TreeNode{q.makeIndirectObject(leaf), lo, hi};
    });
    auto kids_of_level = [&](size_t from, size_t to) {
        std::vector<QPDFObjectHandle> kids;
        for (size_t i = from; i < to; ++i) kids.push_back(level[i].node);
        return QPDFObjectHandle::newArray(kids);
    };
    while (level.size() > fanout) {
        level = split(level.size(), [&](size_t from, size_t to) {
            int32_t lo = level[from].lo, hi = level[to - 1].hi;
            QPDFObjectHandle mid = QPDFObjectHandle::newDictionary(
                {{"/Limits", limits(lo, hi)}, {"/Kids", kids_of_level(from, to)}});
            return TreeNode{q.makeIndirectObject(mid), lo, hi};
        });
    }
    return QPDFObjectHandle::newDictionary({{"/Kids", kids_of_level(0, level.size())}});
}

ParentTree::ParentTree(PDDocRec* d, QPDFObjectHandle root) : root_(root), index_(index_for(d, root)) {}

QPDFObjectHandle ParentTree::get(int32_t key) {
    auto it = index_->entries.find(key);
    return it == index_->entries.end() ? QPDFObjectHandle::newNull() : it->second;
}
void ParentTree::put(int32_t key, QPDFObjectHandle value) {
    index_->entries[key] = value;
    index_->next_key = std::max(index_->next_key, key + 1);
    index_->changed = true;
}
void ParentTree::erase(int32_t key) {
    if (index_->entries.erase(key)) index_->changed = true;
}
int32_t ParentTree::next_key() {
    int32_t key = index_->next_key++;
    root_.replaceKey("/ParentTreeNextKey", QPDFObjectHandle::newInteger(index_->next_key));
    index_->changed = true;
    return key;
}

void flush_parent_tree(PDDocRec* d) {
    StructIndex* index = d->struct_index.get();
    if (!index || !index->changed) return;
    QPDFObjectHandle root = d->cos->qpdf->getRoot().getKey("/StructTreeRoot");
    if (!root.isSameObjectAs(index->root)) return;  // the tree was replaced; its own parent tree stands
    std::vector<std::pair<int32_t, QPDFObjectHandle>> entries(index->entries.begin(), index->entries.end());
    root.replaceKey("/ParentTree", build_number_tree(*d->cos->qpdf, entries, kTreeFanout));
    root.replaceKey("/ParentTreeNextKey", QPDFObjectHandle::newInteger(index->next_key));
    index->changed = false;
}

int32_t page_struct_key(PDDocRec* d, QPDFObjectHandle page, bool create) {
    QPDFObjectHandle sp = page.getKey("/StructParents");
    if (sp.isInteger()) return int32_t(sp.getIntValue());
    if (!create) return -1;
    ParentTree tree(d, struct_root(d, true));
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
