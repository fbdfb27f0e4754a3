// Saving: the parts the model changed are regenerated (changed slides and
// notes pages spliced into their original XML, the slide list of
// presentation.xml when slides came or went, tags parts, custom properties,
// relationships and content types for new parts); every other part is copied
// byte for byte. The package goes to a temporary file beside the target and
// is renamed over it, so the target is never lost to a failed write; the
// model takes the new part names only once the file is in place.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "loader/drawing_writer.h"
#include "loader/package_xml.h"
#include "loader/properties_writer.h"
#include "loader/save_session.h"
#include "loader/sheet_writer.h"
#include "loader/xml_doc.h"
#include "loader/zip_reader.h"
#include "powerpoint/model/load.h"
#include "win/unicode.h"

namespace powerpoint::model {

using namespace powerpoint::loader;

namespace {

const char* kCoreType = "application/vnd.openxmlformats-package.core-properties+xml";
const char* kAppType = "application/vnd.openxmlformats-officedocument.extended-properties+xml";
const char* kCustomType = "application/vnd.openxmlformats-officedocument.custom-properties+xml";

// Fits the relationship types that share kRelTypeBase; the core properties type does not, so
// property_part spells that one out.
std::string rel_type(const char* name) { return std::string(kRelTypeBase) + name; }

// Finds the internal relationship whose resolved target is the given part name, or null. External
// ones are skipped because their target is the raw address, not a part name. The pointer leads
// into rels.items, so adding or erasing an item can invalidate it.
const Relationship* rel_to(const Relationships& rels, const std::string& target) {
    for (const auto& r : rels.items)
        if (!r.external && r.target == target) return &r;
    return nullptr;
}

void erase_rel_to(Relationships& rels, const std::string& target) {
    std::erase_if(rels.items, [&](const Relationship& r) { return !r.external && r.target == target; });
}

// Runs one save: build() fills s_.out, save_presentation writes that to disk, and commit() then
// carries the result into the model. commit() moves s_.out away, so an instance serves a single
// save.
class PackageWriter {
public:
    explicit PackageWriter(Presentation& p) : p_(p), s_(p.package) {}

    // The order matters: slides are written first so that `kept` is complete before anything is
    // deleted, deletions fill removed_ before links are cleaned, and content types come last
    // because earlier steps add overrides.
    void build() {
        Relationships root = read_relationships(s_.original(), "/");
        const Relationship* doc = root.by_type("officeDocument");
        if (!doc) throw PackageError(PackageErrorCode::BadRelationship, "the package names no main document");
        main_ = doc->target;
        main_rels_ = read_relationships(s_.original(), main_);
        // Only new and deleted slides are noticed below, so a mere reordering, or a change to the
        // deck's tags alone, reaches presentation.xml through this flag.
        bool list_changed = p_.presentation_changed;
        std::set<std::string> kept;
        for (auto& slide : p_.slides) {
            // `|=` makes the call whatever list_changed already holds; `||` would stop writing
            // slides after the first true.
            list_changed |= write_slide(*slide);
            kept.insert(slide_names_.back());
        }
        // Targets are copied out because delete_slide_parts erases from main_rels_.items, which
        // would upset the pointers all_of_type returned.
        std::vector<std::string> listed;
        for (const Relationship* r : main_rels_.all_of_type("slide")) listed.push_back(r->target);
        for (const auto& target : listed)
            if (!kept.count(target)) {
                delete_slide_parts(target);
                list_changed = true;
            }
        for (auto& m : p_.masters) {
            write_if_changed(*m);
            for (auto& l : m->layouts) write_if_changed(*l);
        }
        if (!removed_.empty()) unlink_removed();
        if (list_changed) write_presentation();
        write_properties(root);
        // With both tables unchanged the part keeps its original bytes; a single new slide adds an
        // override and forces a rewrite.
        if (s_.out.default_types != s_.original().default_types ||
            s_.out.override_types != s_.original().override_types)
            s_.out.parts["/[Content_Types].xml"] = write_content_types(s_.out);
    }

    // Called only after the rename has succeeded. Queued steps run in the order they were queued,
    // so the pruning from unlink_removed works on the relationship lists that write_part's steps
    // have just stored.
    void commit(const std::string& path) {
        for (auto& c : s_.commits) c();
        // The saved parts become the model's package, which the next PackageWriter starts from.
        p_.package = std::move(s_.out);
        p_.path = path;
        p_.saved = true;
        p_.presentation_changed = false;
        p_.properties.core_changed = p_.properties.app_changed = p_.properties.custom_changed = false;
    }

    const Package& out() const { return s_.out; }

private:
    // The new name, the relationships and the cleared changed flag reach the model through the
    // queued step, so a save that fails before commit() does not apply them.
    void write_part(SlideBase& sheet, const std::string& name, Relationships rels) {
        s_.out.parts[name] = write_sheet(s_, sheet, name, rels);
        s_.out.parts[Package::rels_name(name)] = write_relationships(rels, name);
        SlideBase* sp = &sheet;
        s_.commits.push_back([sp, name, rels] {
            sp->part_name = name;
            sp->rels = rels;
            sp->changed = false;
            // The part just written is now the source of these shapes; a shape that came from
            // another part or got a new id would otherwise keep naming its old one.
            sp->for_each_shape([&](Shape& sh) {
                sh.origin_part = name;
                sh.origin_id = sh.id;
            });
        });
    }

    // Rewrites a sheet under the name it already has; one without a part in the original package
    // is passed over here.
    void write_if_changed(SlideBase& sheet) {
        if (sheet.changed && !sheet.part_name.empty() && s_.original().has(sheet.part_name))
            write_part(sheet, sheet.part_name, sheet.rels);
    }

    // Returns whether the slide is new to the package.
    bool write_slide(Slide& slide) {
        std::string name = slide.part_name;
        // A slide is new when it has no part name, when the package lacks that part, or when the
        // main document has no relationship to it. A slide carrying /ppt/slides/slide2.xml into a
        // package without that part therefore gets a fresh name.
        bool fresh = name.empty() || !s_.original().has(name) || !rel_to(main_rels_, name);
        if (fresh) {
            name = s_.new_part_name("/ppt/slides/slide", ".xml");
            s_.out.override_types[name] = kSlideType;
        }
        // Each call adds exactly one name, so slide_names_[i] belongs to p_.slides[i];
        // write_presentation relies on that.
        slide_names_.push_back(name);
        if (fresh || slide.changed) {
            Relationships rels = slide.rels;
            // A layout relationship is added only when the slide has none, so an existing one
            // keeps its id.
            if (slide.layout && !rels.by_type("slideLayout")) {
                Relationship r;
                r.id = rels.new_id();
                r.type = rel_type("slideLayout");
                r.target = slide.layout->part_name;
                rels.items.push_back(r);
            }
            write_part(slide, name, rels);
        }
        if (slide.notes) write_if_changed(*slide.notes);
        return fresh;
    }

    // Reads the relationships from the original package, as the model no longer holds the slide.
    // Its notes page and comments go with it; other targets, such as the layout that other slides
    // share, stay.
    void delete_slide_parts(const std::string& part) {
        Relationships rels = read_relationships(s_.original(), part);
        for (const char* owned : {"notesSlide", "comments"})
            if (const Relationship* r = rels.by_type(owned); r && !r->external) {
                s_.remove_part(r->target);
                removed_.insert(r->target);
            }
        s_.remove_part(part);
        removed_.insert(part);
        erase_rel_to(main_rels_, part);
    }

    // Other parts that pointed at a deleted slide (a jump from another slide)
    // lose the relationship, and the r:id naming it is emptied, as a link to
    // a slide that is gone goes nowhere.
    void unlink_removed() {
        std::vector<std::string> rels_parts;
        // Names are gathered first because the loop below writes to the same container.
        for (const auto& [name, data] : s_.out.parts)
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".rels") == 0) rels_parts.push_back(name);
        for (const auto& rels_name : rels_parts) {
            std::string source = source_of(rels_name);
            // The main document is skipped because delete_slide_parts has already pruned
            // main_rels_, which write_presentation stores. An empty source means the package's own
            // /_rels/.rels.
            if (source.empty() || source == main_ || !s_.out.has(source)) continue;
            Relationships rels;
            try {
                rels = read_relationships(s_.out, source);
            } catch (const PackageError&) {
                continue;
            }
            // Ids are collected per part, since an id such as rId3 has meaning only within its own
            // .rels part.
            std::set<std::string> gone;
            for (const auto& r : rels.items)
                if (!r.external && removed_.count(r.target)) gone.insert(r.id);
            if (gone.empty()) continue;
            std::erase_if(rels.items, [&](const Relationship& r) { return gone.count(r.id) != 0; });
            s_.out.parts[rels_name] = write_relationships(rels, source);
            try {
                XmlDoc x(s_.out.parts.at(source), source);
                blank_ids(x.root(), gone);
                s_.out.parts[source] = x.serialize();
            } catch (const PackageError&) {
            }
        }
        std::set<std::string> removed = removed_;
        // The model's lists need the same pruning, or the next write of a slide would bring back
        // its link to the deleted part.
        s_.commits.push_back([this, removed] {
            auto prune = [&](SlideBase& sheet) {
                std::erase_if(sheet.rels.items,
                              [&](const Relationship& r) { return !r.external && removed.count(r.target); });
            };
            for (auto& sl : p_.slides) {
                prune(*sl);
                if (sl->notes) prune(*sl->notes);
            }
        });
    }

    // Maps a .rels part to the part it describes: /ppt/slides/_rels/slide3.xml.rels gives
    // /ppt/slides/slide3.xml. For /_rels/.rels nothing is left before the suffix, so the result is
    // empty.
    static std::string source_of(const std::string& rels_name) {
        auto slash = rels_name.rfind("/_rels/");
        if (slash == std::string::npos) return {};
        std::string file = rels_name.substr(slash + 7);
        if (file.size() <= 5) return {};
        return rels_name.substr(0, slash) + "/" + file.substr(0, file.size() - 5);
    }

    // Matches attributes by namespace URI, not prefix, so r:id and r:embed are both covered even
    // where a part binds another prefix.
    static void blank_ids(xmlNode* n, const std::set<std::string>& ids) {
        for (xmlAttr* a = n->properties; a; a = a->next) {
            if (!a->ns || !a->ns->href ||
                std::string_view(reinterpret_cast<const char*>(a->ns->href)) != kNsRelationships)
                continue;
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
            bool hit = v && ids.count(reinterpret_cast<const char*>(v));
            xmlFree(v);
            // libxml2 changes the value of an existing attribute in place, so `a` is still valid
            // for the step to a->next.
            if (hit) xmlSetNsProp(n, a->ns, a->name, reinterpret_cast<const xmlChar*>(""));
        }
        for (xmlNode* c = n->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) blank_ids(c, ids);
    }

    // Edits the original XML, so elements other than the slide list and the tags entry survive.
    // Needs slide_names_ complete and deleted slides already gone from main_rels_.
    void write_presentation() {
        const std::string* bytes = s_.original().data(main_);
        if (!bytes) throw PackageError(PackageErrorCode::MissingPart, main_ + " is missing");
        XmlDoc x(*bytes, main_);
        xmlNode* root = x.root();
        XmlNames ns = ensure_names(root);
        xmlNode* list = child(root, "sldIdLst");
        if (list) {
            while (list->children) {
                xmlNode* c = list->children;
                xmlUnlinkNode(c);
                xmlFreeNode(c);
            }
        } else {
            list = xmlNewDocNode(x.doc(), ns.p, reinterpret_cast<const xmlChar*>("sldIdLst"), nullptr);
            xmlNode* after = nullptr;
            // The schema fixes the element order. The names are tried in that order and the last
            // one found wins, so the list follows notesMasterIdLst when both it and sldMasterIdLst
            // exist.
            for (const char* n : {"sldMasterIdLst", "notesMasterIdLst", "handoutMasterIdLst"})
                if (xmlNode* c = child(root, n)) after = c;
            if (after)
                xmlAddNextSibling(after, list);
            else
                xmlAddChild(root, list);
        }
        for (size_t i = 0; i < p_.slides.size(); ++i) {
            const std::string& name = slide_names_[i];
            std::string id;
            // A kept slide reuses its relationship id; a new one gets its relationship here.
            if (const Relationship* r = rel_to(main_rels_, name)) {
                id = r->id;
            } else {
                Relationship r2;
                r2.id = id = main_rels_.new_id();
                r2.type = rel_type("slide");
                r2.target = name;
                main_rels_.items.push_back(r2);
            }
            xmlNode* sid = add_child(list, ns.p, "sldId");
            // Two attributes share the local name id: the plain one holds the slide's own number,
            // the r: one its relationship.
            set_attr(sid, "id", std::to_string(p_.slides[i]->id));
            set_rel_attr(sid, ns, "id", id);
        }
        // An empty p:sldIdLst is not allowed (CT_SlideIdList needs an entry); a deck without slides has none.
        if (!list->children) {
            xmlUnlinkNode(list);
            xmlFreeNode(list);
        }
        // An existing custDataLst is enough to enter, so tags cleared in the model also lose their
        // old entry.
        if (!p_.tags.items.empty() || child(root, "custDataLst")) {
            xmlNode* cd = child(root, "custDataLst");
            if (!cd) {
                cd = xmlNewDocNode(x.doc(), ns.p, reinterpret_cast<const xmlChar*>("custDataLst"), nullptr);
                xmlNode* before = nullptr;
                // Here the first match wins, as the new element must precede all of these.
                for (const char* n : {"kinsoku", "defaultTextStyle", "modifyVerifier", "extLst"})
                    if (!before) before = child(root, n);
                if (before)
                    xmlAddPrevSibling(before, cd);
                else
                    xmlAddChild(root, cd);
            }
            for (xmlNode* t : children(cd, "tags")) {
                xmlUnlinkNode(t);
                xmlFreeNode(t);
            }
            std::string id = s_.tags_relationship(p_.tags, main_rels_, main_);
            if (!id.empty()) set_rel_attr(add_child(cd, ns.p, "tags"), ns, "id", id);
            // Other custom data may remain beside the tags, so the element goes only when nothing
            // is left in it.
            if (!cd->children) {
                xmlUnlinkNode(cd);
                xmlFreeNode(cd);
            }
        }
        s_.out.parts[main_] = x.serialize();
        // Stored last because the slide loop above may have added relationships.
        s_.out.parts[Package::rels_name(main_)] = write_relationships(main_rels_, main_);
    }

    // A property part the package lacks is added with its relationship and content type.
    std::string property_part(Relationships& root, const char* type, const char* default_name,
                              const char* content_type) {
        if (const Relationship* r = root.by_type(type)) return r->target;
        Relationship r2;
        r2.id = root.new_id();
        // Going through std::string compares the text; two const char pointers would compare
        // addresses.
        r2.type = type == std::string("core-properties")
                      ? "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"
                      : rel_type(type);
        r2.target = default_name;
        root.items.push_back(r2);
        s_.out.parts["/_rels/.rels"] = write_relationships(root, "/");
        s_.out.override_types[default_name] = content_type;
        return default_name;
    }

    void write_properties(Relationships& root) {
        const DocumentProperties& d = p_.properties;
        if (d.core_changed) {
            // For a part just added, the original package has no bytes and data() gives null.
            std::string part = property_part(root, "core-properties", "/docProps/core.xml", kCoreType);
            s_.out.parts[part] = write_core_properties(d.core, s_.original().data(part));
        }
        if (d.app_changed) {
            std::string part = property_part(root, "extended-properties", "/docProps/app.xml", kAppType);
            s_.out.parts[part] = write_app_properties(d.app, s_.original().data(part));
        }
        if (d.custom_changed) {
            std::string part = property_part(root, "custom-properties", "/docProps/custom.xml", kCustomType);
            s_.out.parts[part] = write_custom_properties(d.custom);
        }
    }

    Presentation& p_;
    SaveSession s_;
    std::string main_;
    Relationships main_rels_;
    // Part names in the order of p_.slides.
    std::vector<std::string> slide_names_;
    std::set<std::string> removed_;
};

}  // namespace

void save_presentation(Presentation& p, const std::string& path) {
    PackageWriter w(p);
    w.build();
    std::map<std::string, std::string> entries;
    // Part names start with a slash, zip entries do not: /ppt/presentation.xml becomes
    // ppt/presentation.xml.
    for (const auto& [name, data] : w.out().parts) entries[name.substr(1)] = data;
    // Staying in the target's directory keeps the rename within one file system; the process id
    // keeps two saving processes apart.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    try {
        loader::write_zip(entries, tmp);
    } catch (...) {
        std::remove(tmp.c_str());
        throw;
    }
    // The bytes reach the disk before the name moves, so a crash leaves the old file or the new one.
    if (int fd = ::open(tmp.c_str(), O_RDONLY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // The error_code overload does not throw on a failed rename, which leaves room to remove the
    // temporary file first.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        throw PackageError(PackageErrorCode::WriteFailed, "cannot replace " + path + ": " + ec.message());
    }
    w.commit(path);
}

}  // namespace powerpoint::model
