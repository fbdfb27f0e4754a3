// Cos documents and the slots behind CosObj values. A CosObj names a slot
// of a document; indirect objects keep one slot each, direct objects get a
// slot whenever they are handed out. Slots live as long as their document.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "internal.h"

struct PDDocRec;

// Every object handed out is looked up here: a hash, not a tree walk.
struct ObjGenHash {
    size_t operator()(const QPDFObjGen& og) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(uint32_t(og.getObj())) << 32) | uint32_t(og.getGen()));
    }
};

struct CosDocRec {
    uint32_t id = 0;
    std::shared_ptr<QPDF> qpdf;
    std::vector<QPDFObjectHandle> slots;
    std::unordered_map<QPDFObjGen, uint32_t, ObjGenHash> indirect_slots;
    std::map<uint32_t, std::string> strings;  // bytes CosStringValue handed out, per slot
    PDDocRec* pd = nullptr;
    int16_t minor_version = -1;                                    // set by CosDocSetMinorVersion; -1 keeps the file's
    std::map<QPDFObjGen, std::shared_ptr<const void>> font_cache;  // what pde_font read of each font
};

namespace folio {

CosDocRec* cos_doc_create(std::shared_ptr<QPDF> q);
void cos_doc_destroy(CosDocRec* d);
CosDocRec* cos_doc_checked(CosDoc d);

CosObj make_obj(CosDocRec* d, QPDFObjectHandle h);
// The object behind a value; the null value gives a null handle.
QPDFObjectHandle handle_of(CosObj o);
CosDocRec* doc_of(CosObj o);
// handle_of, raising kCosErrBadType unless the object has the type.
QPDFObjectHandle expect(CosObj o, CosType type);
CosType type_of(QPDFObjectHandle h);

std::string name_text(FolioAtom a);  // "/Name" for qpdf
FolioAtom name_atom(const std::string& qpdf_name);

}  // namespace folio
