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
// The parent tree is kept as one flat /Nums array (a valid number tree of
// a single node); a tree of /Kids read from a file is flattened on the
// first change.
#pragma once

#include "pd_doc.h"
#include "pde_object.h"

namespace folio {

PDDocRec* pd_of(CosObj o);
QPDFObjectHandle struct_root(PDDocRec* d, bool create);
QPDFObjectHandle elem_dict(CosObj o);

// The kids of a /K value as an array (a lone kid becomes one item).
std::vector<QPDFObjectHandle> kids_of(QPDFObjectHandle node);
void set_kids(QPDFObjectHandle node, const std::vector<QPDFObjectHandle>& kids);

class ParentTree {
public:
    explicit ParentTree(QPDFObjectHandle root);
    QPDFObjectHandle get(int32_t key);
    void put(int32_t key, QPDFObjectHandle value);
    void erase(int32_t key);
    int32_t next_key();  // takes ParentTreeNextKey and moves it on

private:
    QPDFObjectHandle root_, nums_;
};

// The page's StructParents key, made when create is set (-1 when none).
int32_t page_struct_key(PDDocRec* d, QPDFObjectHandle page, bool create);
PDEContainerRec* find_mcid(PDEContentRec* c, int32_t mcid);

}  // namespace folio
