/*
 * Converts relationships and content types between their package XML and the model's structures.
 * Reading resolves each internal target to an absolute part name, which the rest of the saving
 * code compares; writing turns it back into a target relative to the source part. Both writers
 * build a fresh libxml2 document, serialize it and free it.
 */
#include "loader/package_xml.h"

#include "loader/drawing_writer.h"
#include "loader/xml_doc.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

const char* kNsRels = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* kNsTypes = "http://schemas.openxmlformats.org/package/2006/content-types";

// libxml2 allocates the buffer, so it is copied and released with xmlFree; the document remains
// the caller's to free.
std::string serialize(xmlDoc* doc) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    std::string s(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return s;
}

// The null prefix makes this the default namespace, so children created with root->ns are written
// without a prefix.
xmlNode* new_root(xmlDoc* doc, const char* ns, const char* name) {
    xmlNode* root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
    xmlDocSetRootElement(doc, root);
    xmlSetNs(root, xmlNewNs(root, reinterpret_cast<const xmlChar*>(ns), nullptr));
    return root;
}

}  // namespace

// A part without a .rels part gives an empty list, not an error.
Relationships read_relationships(const Package& pkg, const std::string& source) {
    Relationships rels;
    std::string name = Package::rels_name(source);
    const std::string* d = pkg.data(name);
    if (!d) return rels;
    XmlDoc x(*d, name);
    for (xmlNode* r : children(x.root(), "Relationship")) {
        Relationship rel;
        rel.id = attr_or(r, "Id", "");
        rel.type = attr_or(r, "Type", "");
        rel.raw_target = attr_or(r, "Target", "");
        rel.external = attr_or(r, "TargetMode", "") == "External";
        // The package root has no file name, so "/x" stands in to give the directory "/":
        // ppt/presentation.xml resolves to /ppt/presentation.xml.
        rel.target = rel.external ? rel.raw_target : Package::resolve(source == "/" ? "/x" : source, rel.raw_target);
        rels.items.push_back(std::move(rel));
    }
    return rels;
}

std::string write_relationships(const Relationships& rels, const std::string& source) {
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNode* root = new_root(doc, kNsRels, "Relationships");
    for (const auto& r : rels.items) {
        xmlNode* n = add_child(root, root->ns, "Relationship");
        set_attr(n, "Id", r.id);
        set_attr(n, "Type", r.type);
        std::string target = r.raw_target;
        // The original spelling is kept while it still leads to the same part. A new relationship
        // has no raw target, so /ppt/slides/slide5.xml seen from /ppt/presentation.xml is written
        // as slides/slide5.xml.
        if (!r.external && (target.empty() || Package::resolve(source == "/" ? "/x" : source, target) != r.target))
            target = Package::relative(source == "/" ? "/x" : source, r.target);
        if (r.external && target.empty()) target = r.target;
        set_attr(n, "Target", target);
        if (r.external) set_attr(n, "TargetMode", "External");
    }
    std::string out = serialize(doc);
    xmlFreeDoc(doc);
    return out;
}

// Builds the part entirely from the two tables: a Default covers an extension, an Override one
// named part.
std::string write_content_types(const Package& pkg) {
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNode* root = new_root(doc, kNsTypes, "Types");
    for (const auto& [ext, type] : pkg.default_types) {
        xmlNode* n = add_child(root, root->ns, "Default");
        set_attr(n, "Extension", ext);
        set_attr(n, "ContentType", type);
    }
    for (const auto& [part, type] : pkg.override_types) {
        xmlNode* n = add_child(root, root->ns, "Override");
        set_attr(n, "PartName", part);
        set_attr(n, "ContentType", type);
    }
    std::string out = serialize(doc);
    xmlFreeDoc(doc);
    return out;
}

}  // namespace powerpoint::loader
