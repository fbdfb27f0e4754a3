/*
 * Saves an ActiveX control into the package and gives the id of the relationship that leads to its
 * part. control_relationship is the way in: it remembers the id for each OleObject in the session,
 * so asking again writes nothing. write_control decides whether the existing part can stay; if
 * not, write_parts stores the XML, the optional binary state and the relationship between them.
 * The OleObject itself is updated only by a function queued in s.commits.
 */
#include "loader/control_writer.h"

#include <libxml/tree.h>

#include "loader/drawing_writer.h"
#include "loader/package_xml.h"
#include "win/unicode.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

constexpr const char* kNsActiveX = "http://schemas.microsoft.com/office/2006/activeX";

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Looks up by target and type, so the stored rel_id is not relied on. The pointer leads into
// rels.items.
const Relationship* control_rel(const Relationships& rels, const std::string& target) {
    if (target.empty()) return nullptr;
    for (const auto& r : rels.items)
        if (!r.external && r.target == target && r.type == std::string(kRelTypeBase) + "control") return &r;
    return nullptr;
}

std::string ocx_xml(const OleObject& ole, bool with_binary) {
    xmlDoc* doc = xmlNewDoc(X("1.0"));
    doc->standalone = 1;
    xmlNode* root = xmlNewDocNode(doc, nullptr, X("ocx"), nullptr);
    xmlDocSetRootElement(doc, root);
    xmlNs* ax = xmlNewNs(root, X(kNsActiveX), X("ax"));
    xmlNs* r = xmlNewNs(root, X(kNsRelationships), X("r"));
    xmlSetNs(root, ax);
    xmlNewNsProp(root, ax, X("classid"), X(ole.class_id.c_str()));
    xmlNewNsProp(root, ax, X("persistence"), X(with_binary ? "persistStream" : "persistPropertyBag"));
    // Must match the id write_parts gives the binary part's relationship.
    if (with_binary) xmlNewNsProp(root, r, X("id"), X("rId1"));
    for (const ControlProperty& p : ole.control_properties) {
        xmlNode* pr = xmlNewChild(root, ax, X("ocxPr"), nullptr);
        xmlNewNsProp(pr, ax, X("name"), X(xml_text(p.name).c_str()));
        xmlNewNsProp(pr, ax, X("value"), X(xml_text(p.value).c_str()));
    }
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    std::string s(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    // libxml2 allocated the buffer; the string has its own copy by now.
    xmlFree(out);
    xmlFreeDoc(doc);
    return s;
}

// The binary part the control part names, when it has one.
std::string binary_part_of(const Package& pkg, const std::string& part) {
    if (!pkg.has(part)) return {};
    Relationships rels = read_relationships(pkg, part);
    for (const auto& r : rels.items)
        if (!r.external && r.type == kActiveXBinaryRel) return r.target;
    return {};
}

void write_parts(SaveSession& s, const OleObject& ole, const std::string& part) {
    // Looked up first, because the relationships that name the old binary are erased or
    // overwritten below.
    std::string old_binary = binary_part_of(s.out, part);
    bool with_binary = !ole.persisted_data.empty();
    s.out.parts[part] = ocx_xml(ole, with_binary);
    s.out.override_types[part] = kActiveXType;
    if (!with_binary) {
        // With no saved state left, the binary and the relationships naming it go together, so
        // neither is left without the other.
        if (!old_binary.empty()) s.remove_part(old_binary);
        s.out.parts.erase(Package::rels_name(part));
        return;
    }
    std::string binary = old_binary;
    if (binary.empty()) {
        // Cuts the four characters of ".xml": activeX1.xml gets activeX1.bin, unless the output or
        // the original package already has that name.
        std::string stem = part.substr(0, part.size() - 4);
        binary = s.out.has(stem + ".bin") || s.original().has(stem + ".bin")
                     ? s.new_part_name("/ppt/activeX/activeX", ".bin")
                     : stem + ".bin";
    }
    s.out.parts[binary] = ole.persisted_data;
    s.out.override_types[binary] = kActiveXBinaryType;
    Relationships rels;
    Relationship r;
    r.id = "rId1";
    r.type = kActiveXBinaryRel;
    r.target = binary;
    r.raw_target = Package::relative(part, binary);
    rels.items.push_back(r);
    s.out.parts[Package::rels_name(part)] = write_relationships(rels, part);
}

std::string write_control(SaveSession& s, OleObject& ole, Relationships& rels, const std::string& source) {
    const Relationship* rel = control_rel(rels, ole.target);
    bool has_part = rel && s.original().has(ole.target);
    // An unchanged control keeps its part and relationship as they are.
    if (has_part && !ole.state_changed) return rel->id;
    // Without a class id no control part can be written; an existing relationship is kept,
    // otherwise the id is empty.
    if (ole.class_id.empty()) return rel ? rel->id : std::string();
    // A part two shapes share (a copied control) is written once; the second gets its own.
    std::string part = has_part && s.claim(ole.target) ? ole.target : s.new_part_name("/ppt/activeX/activeX", ".xml");
    s.claim(part);
    write_parts(s, ole, part);
    std::string id;
    if (rel && rel->target == part) {
        id = rel->id;
    } else {
        Relationship r;
        r.id = id = rels.new_id();
        r.type = std::string(kRelTypeBase) + "control";
        r.target = part;
        r.raw_target = Package::relative(source, part);
        // This may move the items, so rel must not be used from here on.
        rels.items.push_back(r);
    }
    OleObject* o = &ole;
    // Part and id are captured by value, but the object by pointer, so it must live until the
    // commits run.
    s.commits.push_back([o, part, id] {
        o->target = part;
        o->rel_id = id;
        o->state_changed = false;
    });
    return id;
}

}  // namespace

std::string control_relationship(SaveSession& s, OleObject& ole, Relationships& rels, const std::string& source) {
    // Keyed by the object's address; an empty id is remembered too.
    if (auto done = s.control_ids.find(&ole); done != s.control_ids.end()) return done->second;
    std::string id = write_control(s, ole, rels, source);
    s.control_ids[&ole] = id;
    return id;
}

}  // namespace powerpoint::loader
