/*
 * Hands out part names, removes parts and stores tags parts in the package being saved.
 * tags_relationship serializes through write_tags, then either reuses the relationship already
 * pointing at the tags part or takes a fresh name from new_part_name. A new name reaches the model
 * only when the queued commit runs, so the Tags object must still exist then.
 */
#include "loader/save_session.h"

#include "loader/drawing_writer.h"
#include "loader/xml_doc.h"
#include "win/unicode.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

std::string SaveSession::new_part_name(const std::string& stem, const std::string& ext) {
    for (int n = 1;; ++n) {
        std::string name = stem + std::to_string(n) + ext;
        // taken_ covers names handed out whose bytes are not in out yet. With tag1.xml and
        // tag2.xml present the loop returns tag3.xml.
        if (original_.has(name) || out.has(name) || taken_.count(name)) continue;
        taken_.insert(name);
        return name;
    }
}

void SaveSession::remove_part(const std::string& part) {
    // The part's own relationships and content type go with it; relationships in other parts that
    // point here are left to the caller.
    out.parts.erase(part);
    out.parts.erase(Package::rels_name(part));
    out.override_types.erase(part);
}

std::string SaveSession::tags_relationship(Tags& tags, Relationships& rels, const std::string& source) {
    if (tags.items.empty()) return {};
    const Relationship* rel = nullptr;
    if (!tags.part_name.empty())
        for (const auto& r : rels.items)
            if (!r.external && r.target == tags.part_name) rel = &r;
    std::string bytes = write_tags(tags);
    if (rel) {
        // Rewritten only when the tags differ from what the part holds.
        bool same = false;
        if (const std::string* old = out.data(rel->target)) {
            try {
                XmlDoc x(*old, rel->target);
                std::vector<std::pair<std::u16string, std::u16string>> items;
                // Compares parsed tags, not bytes, so a part that is formatted differently but
                // holds equal tags in the same order stays as it was; one that fails to parse is
                // rewritten.
                for (xmlNode* t : children(x.root(), "tag"))
                    items.emplace_back(win::to_utf16(attr_or(t, "name", "")), win::to_utf16(attr_or(t, "val", "")));
                same = items == tags.items;
            } catch (const std::exception&) {
            }
        }
        if (!same) out.parts[rel->target] = bytes;
        return rel->id;
    }
    std::string part = new_part_name("/ppt/tags/tag", ".xml");
    out.parts[part] = bytes;
    out.override_types[part] = kTagsType;
    Relationship r;
    r.id = rels.new_id();
    r.type = std::string(kRelTypeBase) + "tags";
    r.target = part;
    r.raw_target = Package::relative(source, part);
    rels.items.push_back(r);
    Tags* t = &tags;
    commits.push_back([t, part] { t->part_name = part; });
    return r.id;
}

std::string write_tags(const Tags& tags) {
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    doc->standalone = 1;
    xmlNode* root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("tagLst"), nullptr);
    xmlDocSetRootElement(doc, root);
    XmlNames ns = ensure_names(root);
    xmlSetNs(root, ns.p);
    for (const auto& [name, value] : tags.items) {
        xmlNode* t = add_child(root, ns.p, "tag");
        set_attr(t, "name", xml_text(name));
        set_attr(t, "val", xml_text(value));
    }
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    // libxml2 allocated the buffer, so it is copied into s before xmlFree.
    std::string s(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    xmlFreeDoc(doc);
    return s;
}

}  // namespace powerpoint::loader
