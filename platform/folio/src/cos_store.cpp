/*
 * Turns qpdf handles into small slot-and-id values and back, for documents held in one
 * process-wide table. make_obj stores a handle in its document and gives out the pair; handle_of
 * goes the other way through doc_of, which finds the document by id, so a value whose document has
 * gone raises. The mutex covers the table and the id counter, not the slots inside a document.
 */
#include "cos_store.h"

#include <mutex>
#include <unordered_map>

namespace folio {
namespace {

std::mutex& docs_lock() {
    static std::mutex m;
    return m;
}
// Allocated once and not deleted, so the table outlives static destruction at exit.
std::unordered_map<uint32_t, CosDocRec*>& docs() {
    static auto* d = new std::unordered_map<uint32_t, CosDocRec*>;
    return *d;
}
// Changed only under docs_lock. An id is not given out again after its document goes, short of the
// counter wrapping.
uint32_t next_id = 1;

CosDocRec* lookup(uint32_t id) {
    std::lock_guard g(docs_lock());
    auto it = docs().find(id);
    return it == docs().end() ? nullptr : it->second;
}

}  // namespace

CosDocRec* cos_doc_create(std::shared_ptr<QPDF> q) {
    auto* d = new CosDocRec;
    d->qpdf = std::move(q);
    d->slots.emplace_back();  // slot 0 is never used: {0, x} is null
    std::lock_guard g(docs_lock());
    d->id = next_id++;
    docs()[d->id] = d;
    return d;
}

void cos_doc_destroy(CosDocRec* d) {
    if (!d) return;
    {
        std::lock_guard g(docs_lock());
        docs().erase(d->id);
    }
    delete d;
}

// Compares addresses without reading through d, so even a stale pointer can be tested.
CosDocRec* cos_doc_checked(CosDoc d) {
    bool live = false;
    if (d) {
        std::lock_guard g(docs_lock());
        for (auto& [id, rec] : docs())
            if (rec == d) {
                live = true;
                break;
            }
    }
    if (!live) raise(kFolioErrBadParameter);
    return d;
}

CosObj make_obj(CosDocRec* d, QPDFObjectHandle h) {
    if (!h.isInitialized() || h.isNull()) return CosObj{0, 0};
    if (h.isIndirect()) {
        auto og = h.getObjGen();
        auto it = d->indirect_slots.find(og);
        // An indirect object met again gives its first slot, so its values stay equal and the
        // slots don't grow.
        if (it != d->indirect_slots.end()) return CosObj{it->second, d->id};
        uint32_t slot = uint32_t(d->slots.size());
        d->slots.push_back(h);
        d->indirect_slots.emplace(og, slot);
        return CosObj{slot, d->id};
    }
    d->slots.push_back(h);
    return CosObj{uint32_t(d->slots.size() - 1), d->id};
}

CosDocRec* doc_of(CosObj o) {
    if (o.slot == 0) return nullptr;
    CosDocRec* d = lookup(o.doc);
    if (!d || o.slot >= d->slots.size()) raise(kCosErrInvalidObj);
    return d;
}

QPDFObjectHandle handle_of(CosObj o) {
    if (o.slot == 0) return QPDFObjectHandle::newNull();
    return doc_of(o)->slots[o.slot];
}

CosType type_of(QPDFObjectHandle h) {
    if (!h.isInitialized()) return kCosNull;
    switch (h.getTypeCode()) {
        case ::ot_integer:
            return kCosInteger;
        case ::ot_real:
            return kCosFixed;
        case ::ot_boolean:
            return kCosBoolean;
        case ::ot_name:
            return kCosName;
        case ::ot_string:
            return kCosString;
        case ::ot_dictionary:
            return kCosDict;
        case ::ot_array:
            return kCosArray;
        case ::ot_stream:
            return kCosStream;
        default:
            return kCosNull;
    }
}

QPDFObjectHandle expect(CosObj o, CosType type) {
    QPDFObjectHandle h = handle_of(o);
    if (type_of(h) != type) raise(kCosErrBadType);
    return h;
}

std::string name_text(FolioAtom a) {
    const char* s = atom_string(a);
    if (!s) raise(kFolioErrBadParameter);
    return std::string("/") + s;
}

// Undoes name_text by dropping one leading slash: "/Type" becomes the atom of "Type".
FolioAtom name_atom(const std::string& n) { return atom(n.empty() ? "" : n.c_str() + (n[0] == '/' ? 1 : 0)); }

}  // namespace folio
