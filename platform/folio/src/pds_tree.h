// The structure tree (ISO 32000 14.7) as the PDS tables keep it.
//
//   Catalog /StructTreeRoot << /Type /StructTreeRoot /K [elem ...]
//                              /RoleMap << /Custom /Standard >>
//                              /ParentTree << /Nums [key value ...] >>
//                              /ParentTreeNextKey n >>
//           /MarkInfo << /Marked true >>
//   elem    << /Type /StructElem /S /Type /P parent /Pg page
//              /K [elem | mcid | << /Type /MCR /Pg page /MCID n >>
//                        | << /Type /OBJR /Pg page /Obj annot >>]
//              /A attributes /Alt /ActualText /T /Lang >>
//   page    /StructParents key: ParentTree[key] is an array, [mcid] -> elem
//   annot   /StructParent key: ParentTree[key] -> elem
//
// While a document is open the parent tree lives in an index kept with the
// document (key -> value, and the next free key), so a lookup or an added
// entry costs the same on the last page as on the first. The tree read from
// a file fills the index on first use; a changed index is written back as a
// balanced number tree (ISO 32000 7.9.7) before every save.
#pragma once

#include "pd_doc.h"
#include "pde_object.h"

namespace folio {

PDDocRec* pd_of(CosObj o);
QPDFObjectHandle struct_root(PDDocRec* d, bool create);
QPDFObjectHandle elem_dict(CosObj o);

// The kids of a /K value as an array (a lone kid becomes one item).
std::vector<QPDFObjectHandle> kids_of(QPDFObjectHandle node);
// The number of kids and kid i (null past the end), without copying them.
int32_t kid_count(QPDFObjectHandle node);
QPDFObjectHandle kid_at(QPDFObjectHandle node, int32_t index);
void set_kids(QPDFObjectHandle node, const std::vector<QPDFObjectHandle>& kids);

// Puts kid at index (FOLIO_AFTER_LAST or past the end: last) of node's /K,
// in place when /K is already an array.
void add_kid(QPDFObjectHandle node, int32_t index, QPDFObjectHandle kid);

struct StructIndex;

class ParentTree {
public:
    ParentTree(PDDocRec* d, QPDFObjectHandle root);
    QPDFObjectHandle get(int32_t key);
    void put(int32_t key, QPDFObjectHandle value);
    void erase(int32_t key);
    int32_t next_key();  // takes ParentTreeNextKey and moves it on

private:
    QPDFObjectHandle root_;
    StructIndex* index_;
};

// The number tree of entries (sorted by key), nodes of at most fanout
// entries or kids; a tree that fits one node is a lone /Nums root.
QPDFObjectHandle build_number_tree(QPDF& q, const std::vector<std::pair<int32_t, QPDFObjectHandle>>& entries,
                                   size_t fanout);

// The page's StructParents key, made when create is set (-1 when none).
int32_t page_struct_key(PDDocRec* d, QPDFObjectHandle page, bool create);
PDEContainerRec* find_mcid(PDEContentRec* c, int32_t mcid);

}  // namespace folio
