/*
 * Writes a sheet part back by patching the XML it was read from. run() parses the original part or
 * a skeleton, indexes its shape elements by id, unlinks them and lets emit() rebuild the tree in
 * model order. emit() clones a shape's source element, re-reads the source as the state before the
 * edit and patches the differences in; shapes with no usable source go through write_new(). The
 * caller's relationship list can grow on the way, so it has to be written after the sheet, and
 * queued commits may point at tags in the sheet, which must outlive them.
 */
#include "loader/sheet_writer.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "loader/control_writer.h"
#include "loader/drawing_reader.h"
#include "loader/drawing_writer.h"
#include "loader/package_xml.h"
#include "loader/shape_reader.h"
#include "loader/xml_doc.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/slide.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
std::string num(long long v) { return std::to_string(v); }

// The starting document for a sheet that has no part in the original package. spTree has to open
// with the root group's own nvGrpSpPr and grpSpPr, and masterClrMapping makes the slide use its
// master's colour map.
const char* kSlideSkeleton =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree><p:nvGrpSpPr>"
    "<p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>"
    "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";

// These names have to match those read_shape accepts. A kind the reader knew but this did not
// would stay in the tree as old XML and be written a second time from the model.
bool is_shape_element(const xmlNode* n) {
    if (!n || n->type != XML_ELEMENT_NODE) return false;
    std::string_view nm = local_name(n);
    return nm == "sp" || nm == "pic" || nm == "graphicFrame" || nm == "grpSp" || nm == "cxnSp" || nm == "contentPart" ||
           nm == "AlternateContent";
}

xmlNode* first_element(const xmlNode* n) {
    auto kids = children(n);
    return kids.empty() ? nullptr : kids.front();
}

// The branch the reader takes: the first mc:Choice with content, else mc:Fallback.
xmlNode* alternate_pick(const xmlNode* ac) {
    for (xmlNode* c : children(ac, "Choice"))
        if (xmlNode* e = first_element(c)) return e;
    return first_element(child(ac, "Fallback"));
}

// The first element of each Choice and Fallback, where it is a shape, so that an edit reaches the
// newer form and its fallback together.
std::vector<xmlNode*> alternate_branches(const xmlNode* ac) {
    std::vector<xmlNode*> out;
    for (xmlNode* c : children(ac))
        if (xmlNode* e = first_element(c); e && is_shape_element(e)) out.push_back(e);
    return out;
}

// Matches nvSpPr, nvPicPr, nvGrpSpPr and the like by their common prefix, so callers need not know
// the shape's kind.
xmlNode* nv_of(const xmlNode* e) {
    for (xmlNode* c : children(e))
        if (local_name(c).substr(0, 2) == "nv") return c;
    return nullptr;
}

// For an mc:AlternateContent the id is that of the branch the reader takes, since that is the id
// stored in origin_id. An element without cNvPr counts as 0.
std::uint32_t element_id(const xmlNode* n) {
    const xmlNode* e = is(n, "AlternateContent") ? alternate_pick(n) : n;
    if (xmlNode* c = child(nv_of(e), "cNvPr")) return static_cast<std::uint32_t>(attr_int_or(c, "id", 0));
    return 0;
}

// Gives the earliest child in document order that bears one of the names; the order of the list
// does not matter. Callers use it to find the sibling a new element must precede, as the schema
// fixes the order of children.
xmlNode* first_of(const xmlNode* parent, std::initializer_list<std::string_view> names) {
    for (xmlNode* c : children(parent))
        for (auto n : names)
            if (local_name(c) == n) return c;
    return nullptr;
}

// Without before the node goes last. The tree owns the node afterwards. A null node is ignored, so
// the result of make() can be passed straight in.
void place(xmlNode* parent, xmlNode* node, xmlNode* before) {
    if (!node) return;
    if (before)
        xmlAddPrevSibling(before, node);
    else
        xmlAddChild(parent, node);
}

void drop(xmlNode* n) {
    if (!n) return;
    // xmlFreeNode does not unlink, so a node freed in place would leave its parent and siblings
    // pointing at freed memory.
    xmlUnlinkNode(n);
    xmlFreeNode(n);
}

void drop_children(xmlNode* parent, std::initializer_list<std::string_view> names) {
    for (xmlNode* c : children(parent))
        for (auto n : names)
            if (local_name(c) == n) {
                drop(c);
                // c is freed by now, so testing it against the remaining names would read freed
                // memory.
                break;
            }
}

// An empty value removes the attribute, which keeps defaults out of the file: a visible shape
// carries no hidden attribute at all.
void set_or_clear(xmlNode* n, const char* name, const std::string& v) {
    if (v.empty())
        xmlUnsetProp(n, X(name));
    else
        set_attr(n, name, v);
}

// A parsed part the shapes of the sheet being written were read from. Its
// elements by cNvPr id, in document order: a part that repeats an id hands
// each element out once before reusing the first.
struct SourcePart {
    // Left null for the sheet's own part, whose elements belong to the writer's doc_. For other
    // parts it keeps the nodes in by_id alive.
    std::unique_ptr<XmlDoc> doc;
    Relationships rels;
    std::map<std::uint32_t, std::vector<xmlNode*>> by_id;
    std::map<std::uint32_t, size_t> handed_out;

    // With two elements under id 5, the first call gives the first, the second call the second,
    // and a third call the first again, since n is then 2 and no longer below the size. Several
    // copies of one shape can thus share a source.
    const xmlNode* take(std::uint32_t id) {
        auto it = by_id.find(id);
        if (it == by_id.end() || it->second.empty()) return nullptr;
        size_t& n = handed_out[id];
        const xmlNode* e = n < it->second.size() ? it->second[n] : it->second.front();
        ++n;
        return e;
    }
};

// Walks groups as well, so a shape that has moved out of its group still finds its source. An
// mc:AlternateContent is stored whole rather than by branch, so cloning it brings its other forms
// along.
void index_tree(const xmlNode* tree, std::map<std::uint32_t, std::vector<xmlNode*>>& out) {
    for (xmlNode* c : children(tree)) {
        if (!is_shape_element(c)) continue;
        out[element_id(c)].push_back(c);
        const xmlNode* e = is(c, "AlternateContent") ? alternate_pick(c) : c;
        if (is(e, "grpSp")) index_tree(e, out);
    }
}

// Good for one run(): it moves the parsed shapes into detached_ and uses up the index. The
// namespace pointers in ns_ belong to doc_ and those in sns_ to scratch_, and each set may be used
// only in its own document.
class SheetWriter {
public:
    SheetWriter(SaveSession& session, SlideBase& sheet, const std::string& part, Relationships& rels)
        : session_(session), sheet_(sheet), part_(part), rels_(rels) {
        // A side document where snippets are written just to be compared. The shape before and
        // after the edit passes through the same namespaces there, so equal content gives equal
        // text.
        scratch_ = xmlNewDoc(X("1.0"));
        xmlNode* root = xmlNewDocNode(scratch_, nullptr, X("scratch"), nullptr);
        xmlDocSetRootElement(scratch_, root);
        sns_ = ensure_names(root);
    }
    ~SheetWriter() {
        // Unlinked nodes are no longer freed with doc_, so they are freed here. The destructor
        // body runs before the members go, so the document these nodes refer to still exists.
        for (xmlNode* n : detached_) xmlFreeNode(n);
        xmlFreeDoc(scratch_);
    }

    std::string run() {
        // Reads the original package, not out, so the source elements are unaffected by what this
        // save has written so far.
        const std::string* old = session_.original().data(part_);
        doc_ = std::make_unique<XmlDoc>(old ? *old : std::string(kSlideSkeleton), part_);
        xmlNode* root = doc_->root();
        ns_ = ensure_names(root);
        xmlNode* csld = child(root, "cSld");
        if (!csld) throw PackageError(PackageErrorCode::BadXml, part_ + " has no p:cSld");
        xmlNode* tree = child(csld, "spTree");
        if (!tree) tree = add_child(csld, ns_.p, "spTree");

        // This part's own elements are the originals of most shapes: indexed, then taken out of the tree.
        SourcePart& own = sources_[part_];
        // Taken from the original package because rels_ may already hold changes of this save,
        // while the old elements use the old ids.
        own.rels = read_relationships(session_.original(), part_);
        index_tree(tree, own.by_id);
        for (xmlNode* c = tree->children; c;) {
            xmlNode* next = c->next;
            if (is_shape_element(c) || xmlIsBlankNode(c)) {
                xmlUnlinkNode(c);
                // Kept rather than freed, as the index points at these nodes and emit() clones
                // from them. Whitespace between shapes goes the same way; other children, such as
                // nvGrpSpPr and extLst, stay where they are.
                detached_.push_back(c);
            }
            c = next;
        }
        // Shapes are inserted before extLst, which has to remain the last child of spTree.
        xmlNode* tail = child(tree, "extLst");
        std::map<std::string, std::vector<xmlNode*>> listed = listed_controls(child(csld, "controls"));
        for (auto& s : sheet_.shapes) {
            // Each kept control is struck off listed, so after the loop listed holds just the
            // entries no shape has claimed.
            if (keep_listed_control(*s, listed)) continue;
            emit(*s, tree, tail);
        }
        drop_unkept_controls(child(csld, "controls"), listed);

        set_or_clear(csld, "name", xml_text(sheet_.name));
        // show and showMasterSp default to true, so they are written only as 0. The cast to Slide
        // relies on the kind test in the same statement.
        if (sheet_.kind == SheetKind::Slide) set_or_clear(root, "show", static_cast<Slide&>(sheet_).hidden ? "0" : "");
        if (sheet_.kind == SheetKind::Slide || sheet_.kind == SheetKind::Layout)
            set_or_clear(root, "showMasterSp", sheet_.show_master_shapes ? "" : "0");
        // The sibling is looked up after drop_unkept_controls, which may have freed the controls
        // element. custDataLst has to come before both names.
        write_tags_ref(csld, sheet_.tags, first_of(csld, {"controls", "extLst"}));
        // Copies carry namespace declarations their new place already has in
        // scope; option 1 is libxml2's "remove redundant declarations".
        xmlDOMWrapCtxtPtr ctx = xmlDOMWrapNewCtxt();
        xmlDOMWrapReconcileNamespaces(ctx, tree, 1);
        xmlDOMWrapFreeCtxt(ctx);
        return doc_->serialize();
    }

private:
    // Parses another part once and caches it. A part that is missing or raises a PackageError
    // leaves an entry with an empty index, so its shapes are written from the model instead of
    // stopping the save. run() enters the sheet's own part first, so that one is not parsed again.
    // The returned pointer stays valid as the cache grows because std::map does not move its
    // nodes.
    SourcePart* source(const std::string& part) {
        auto it = sources_.find(part);
        if (it != sources_.end()) return &it->second;
        SourcePart& sp = sources_[part];
        const std::string* bytes = session_.original().data(part);
        if (!bytes) return &sp;
        try {
            sp.doc = std::make_unique<XmlDoc>(*bytes, part);
            sp.rels = read_relationships(session_.original(), part);
            index_tree(path(sp.doc->root(), {"cSld", "spTree"}), sp.by_id);
        } catch (const PackageError&) {
            sp.by_id.clear();
        }
        return &sp;
    }

    // The entries of p:cSld/p:controls (a p:control or an mc:AlternateContent
    // holding its forms) by the r:id of their control part.
    static std::map<std::string, std::vector<xmlNode*>> listed_controls(const xmlNode* controls) {
        std::map<std::string, std::vector<xmlNode*>> out;
        for (xmlNode* n : children(controls)) {
            const xmlNode* c = is(n, "control") ? n : nullptr;
            // The forms of one control share an entry: the first branch with a p:control gives the
            // id, and the whole entry is stored. Entries in which no control is found are not
            // listed and so stay untouched.
            if (is(n, "AlternateContent"))
                for (xmlNode* branch : children(n))
                    if ((c = child(branch, "control"))) break;
            if (c) out[attr_ns(c, "id").value_or("")].push_back(n);
        }
        return out;
    }

    // A control read from this part's p:controls is written back there, its
    // entry kept as it was but for the place of its fallback picture.
    bool keep_listed_control(Shape& s, std::map<std::string, std::vector<xmlNode*>>& listed) {
        // False tells run() to emit the shape into spTree: it is no control, did not come from the
        // list, or was read from another part.
        if (!s.ole.is_control || !s.ole.in_control_list || s.origin_part != part_) return false;
        auto it = listed.find(s.ole.rel_id);
        if (it == listed.end() || it->second.empty()) return false;
        xmlNode* entry = it->second.front();
        // Taken off the list so that two controls with one r:id get an entry each, and so that
        // drop_unkept_controls does not delete this one.
        it->second.erase(it->second.begin());
        if (s.xfrm) patch_control_place(entry, *s.xfrm);
        patch_control_part(entry, s);
        return true;
    }

    // The p:control elements under `n` name the control's part as this save writes it.
    void patch_control_part(xmlNode* n, Shape& s) {
        // The id may differ from the one in the XML, so the elements are set to it; an empty id
        // leaves them as they are.
        std::string id = control_relationship(session_, s.ole, rels_, part_);
        if (id.empty()) return;
        set_control_ids(n, id);
    }

    // Recurses until it meets a p:control. An mc:AlternateContent can hold one in each of its
    // forms, and they must all name the same part.
    void set_control_ids(xmlNode* n, const std::string& id) {
        if (is(n, "control")) {
            set_rel_attr(n, ns_, "id", id);
            return;
        }
        for (xmlNode* c : children(n)) set_control_ids(c, id);
    }

    // Moves the picture by changing its xfrm in place and stops there. Missing off or ext elements
    // are not created, and a pic without an xfrm is searched further down.
    static void patch_control_place(xmlNode* n, const Transform& t) {
        if (is(n, "pic"))
            if (xmlNode* x = path(n, {"spPr", "xfrm"})) {
                if (xmlNode* off = child(x, "off"))
                    set_attr(off, "x", num(t.bounds.x)), set_attr(off, "y", num(t.bounds.y));
                if (xmlNode* ext = child(x, "ext"))
                    set_attr(ext, "cx", num(t.bounds.cx)), set_attr(ext, "cy", num(t.bounds.cy));
                return;
            }
        for (xmlNode* c : children(n)) patch_control_place(c, t);
    }

    // Entries whose control has been deleted leave the list; an empty list goes too.
    static void drop_unkept_controls(xmlNode* controls, std::map<std::string, std::vector<xmlNode*>>& listed) {
        if (!controls) return;
        // What is left in listed has no shape any more. The map still holds the freed pointers
        // afterwards, so it must not be used again.
        for (auto& [id, entries] : listed)
            for (xmlNode* e : entries) drop(e);
        if (children(controls).empty()) drop(controls);
    }

    // Gives the text of what write produces, used as a comparison key. Two models that yield the
    // same XML count as equal, so a property the writer functions do not output cannot trigger a
    // rewrite.
    template <typename F>
    std::string dump_of(F&& write) {
        xmlNode* holder = add_child(xmlDocGetRootElement(scratch_), nullptr, "h");
        write(holder, sns_);
        std::string s;
        for (xmlNode* c = holder->children; c; c = c->next) s += dump_node(c);
        drop(holder);
        return s;
    }

    // Builds an element for doc_ outside the tree and hands it over; the caller has to place or
    // free it. Just the first node is returned and the rest is freed with the holder, so write
    // should produce a single element. The result is null when it writes nothing.
    template <typename F>
    xmlNode* make(F&& write) {
        xmlNode* holder = xmlNewDocNode(doc_->doc(), nullptr, X("h"), nullptr);
        write(holder, ns_);
        xmlNode* n = holder->children;
        if (n) xmlUnlinkNode(n);
        xmlFreeNode(holder);
        return n;
    }

    // A copy of `src` placed under `parent`, with namespaces resolved there.
    xmlNode* clone_into(const xmlNode* src, xmlNode* parent, xmlNode* before) {
        xmlNode* copy = nullptr;
        xmlDOMWrapCtxtPtr ctx = xmlDOMWrapNewCtxt();
        // The parent is passed so that namespaces resolve in its scope, but the copy is not linked
        // to it; place() does that. The 1 asks for a deep copy.
        int rc = xmlDOMWrapCloneNode(ctx, src->doc, const_cast<xmlNode*>(src), &copy, doc_->doc(), parent, 1, 0);
        xmlDOMWrapFreeCtxt(ctx);
        if (rc != 0 || !copy) return nullptr;
        place(parent, copy, before);
        return copy;
    }

    // Reuses an entry with the same type, target and mode, so two shapes that show one image share
    // an id.
    std::string relationship_like(const Relationship& r) {
        for (const auto& mine : rels_.items)
            if (mine.type == r.type && mine.target == r.target && mine.external == r.external) return mine.id;
        Relationship copy = r;
        copy.id = rels_.new_id();
        // raw_target is relative to the part the relationship was read from and would be wrong in
        // this one, while target still names the part in full.
        if (!r.external) copy.raw_target.clear();
        rels_.items.push_back(copy);
        return copy.id;
    }

    // A shape copied from another part names its images, links and tags by that part's r:ids.
    void remap_relationships(xmlNode* n, const Relationships& from) {
        // One id can mean different things in two parts: rId2 may be an image there and the layout
        // here. Attributes in the relationships namespace are looked up in from and given the
        // matching id of rels_; ids that from does not hold stay as they are.
        for (xmlAttr* a = n->properties; a; a = a->next) {
            if (!a->ns || !a->ns->href ||
                std::strcmp(reinterpret_cast<const char*>(a->ns->href), kNsRelationships) != 0)
                continue;
            // xmlNodeGetContent returns a new string, which is copied into id before it is freed.
            xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
            std::string id = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            if (const Relationship* r = from.by_id(id)) {
                std::string mine = relationship_like(*r);
                xmlSetNsProp(n, a->ns, a->name, X(mine.c_str()));
            }
        }
        for (xmlNode* c : children(n)) remap_relationships(c, from);
    }

    // Writes one shape ahead of the given sibling, from its source where there is one. Re-reading
    // the source gives the state before the edit, so no record of changes is needed. A failed
    // read, a changed kind and a failed clone all end in write_new().
    void emit(Shape& s, xmlNode* parent, xmlNode* before) {
        SourcePart* src = s.origin_part.empty() ? nullptr : source(s.origin_part);
        const xmlNode* orig = src ? src->take(s.origin_id) : nullptr;
        std::unique_ptr<Shape> before_edit;
        if (orig) {
            // read_tags stays unset: tags are not compared here but handed to tags_relationship,
            // which makes its own comparison.
            ShapeContext ctx;
            ctx.rels = &src->rels;
            ctx.package = &session_.original();
            ctx.part = s.origin_part;
            before_edit = read_shape_element(orig, ctx);
        }
        if (!before_edit || before_edit->kind != s.kind) {
            write_new(s, parent, before);
            return;
        }
        xmlNode* copy = clone_into(orig, parent, before);
        if (!copy) {
            write_new(s, parent, before);
            return;
        }
        // Ids carry over within the same part, so only copies from elsewhere are remapped.
        if (s.origin_part != part_) remap_relationships(copy, src->rels);
        if (is(copy, "AlternateContent")) {
            // Each form gets the same edit, or an application that reads the Fallback would show
            // the old shape.
            for (xmlNode* branch : alternate_branches(copy)) patch(branch, s, *before_edit);
        } else {
            patch(copy, s, *before_edit);
        }
    }

    // s is the shape to write and o the same shape as its source element describes it. e may be a
    // form of another kind than s, such as a p:pic fallback for a graphic frame, which is why
    // several steps test the element as well as the model.
    void patch(xmlNode* e, Shape& s, const Shape& o) {
        patch_nv(e, s, o);
        patch_locks(e, s, o);
        patch_xfrm(e, s, o);
        if (s.graphic == GraphicKind::Ole && s.ole.is_control && is(e, "graphicFrame")) patch_control_part(e, s);
        if (s.kind == ShapeKind::Shape || s.kind == ShapeKind::Picture || s.kind == ShapeKind::Connector) {
            patch_fill_and_line(e, s, o);
        }
        if (s.kind == ShapeKind::Shape) patch_text(e, s.text, o.text, ns_.p, nullptr);
        if (s.kind == ShapeKind::Picture) patch_crop(e, s, o);
        if (s.has_table()) patch_table(e, s, o);
        if (s.is_group()) {
            // The copy's children give way to the model's, each emitted from its own source. Those
            // sources sit in the original tree and not in this copy, so the index is unaffected by
            // the drop.
            for (xmlNode* c : children(e))
                if (is_shape_element(c)) drop(c);
            xmlNode* tail = child(e, "extLst");
            for (auto& c : s.children) emit(*c, e, tail);
        }
    }

    void patch_nv(xmlNode* e, Shape& s, const Shape& o) {
        xmlNode* nv = nv_of(e);
        xmlNode* c = child(nv, "cNvPr");
        if (!c) return;
        set_attr(c, "id", num(s.id));
        set_attr(c, "name", xml_text(s.name));
        set_or_clear(c, "descr", xml_text(s.description));
        set_or_clear(c, "title", xml_text(s.title));
        set_or_clear(c, "hidden", s.hidden ? "1" : "");
        auto actions = [&](const Shape& x) {
            return dump_of([&](xmlNode* h, const XmlNames& ns) {
                write_action(h, ns, x.click, "hlinkClick");
                write_action(h, ns, x.hover, "hlinkHover");
            });
        };
        // Unchanged links keep their original elements, along with attributes the model does not
        // read. Changed ones go back in before extLst, click ahead of hover as the schema has it.
        if (actions(s) != actions(o)) {
            drop_children(c, {"hlinkClick", "hlinkHover"});
            xmlNode* tail = child(c, "extLst");
            place(c, make([&](xmlNode* h, const XmlNames& ns) { write_action(h, ns, s.click, "hlinkClick"); }), tail);
            place(c, make([&](xmlNode* h, const XmlNames& ns) { write_action(h, ns, s.hover, "hlinkHover"); }), tail);
        }
        if (xmlNode* nvpr = child(nv, "nvPr")) {
            xmlNode* cd = child(nvpr, "custDataLst");
            // A list is created only for tags that exist. An existing list is passed on even when
            // the model has no tags left, which is how the old reference gets removed.
            if (!cd && !s.tags.items.empty()) {
                cd = xmlNewDocNode(doc_->doc(), ns_.p, X("custDataLst"), nullptr);
                place(nvpr, cd, child(nvpr, "extLst"));
            }
            if (cd) write_tags_ref_in(cd, s.tags);
        }
    }

    // Replaces the reference to the tags part and removes cd itself when it ends up empty. cd may
    // therefore be freed on return, and callers must not use it again.
    void write_tags_ref_in(xmlNode* cd, Tags& tags) {
        drop_children(cd, {"tags"});
        std::string id = session_.tags_relationship(tags, rels_, part_);
        if (!id.empty()) {
            xmlNode* t = xmlNewDocNode(doc_->doc(), ns_.p, X("tags"), nullptr);
            set_rel_attr(t, ns_, "id", id);
            place(cd, t, first_element(cd));
        }
        if (!first_element(cd)) drop(cd);
    }

    // before counts only when a list has to be created; an existing one keeps its place.
    void write_tags_ref(xmlNode* parent, Tags& tags, xmlNode* before) {
        xmlNode* cd = child(parent, "custDataLst");
        if (!cd) {
            if (tags.items.empty()) return;
            cd = xmlNewDocNode(doc_->doc(), ns_.p, X("custDataLst"), nullptr);
            place(parent, cd, before);
        }
        write_tags_ref_in(cd, tags);
    }

    void patch_xfrm(xmlNode* e, const Shape& s, const Shape& o) {
        if (s.xfrm == o.xfrm) return;
        // A graphicFrame holds p:xfrm directly, ahead of a:graphic, while other shapes hold a:xfrm
        // as the first child of spPr or grpSpPr. The test goes by the element, so a p:pic fallback
        // of a graphic frame is handled as a picture.
        if (is(e, "graphicFrame")) {
            drop(child(e, "xfrm"));
            if (s.xfrm)
                place(e, make([&](xmlNode* h, const XmlNames& ns) { write_xfrm(h, ns.p, *s.xfrm, false); }),
                      child(e, "graphic"));
            return;
        }
        xmlNode* pr = child(e, s.is_group() ? "grpSpPr" : "spPr");
        if (!pr) return;
        drop(child(pr, "xfrm"));
        if (s.xfrm)
            place(pr, make([&](xmlNode* h, const XmlNames& ns) { write_xfrm(h, ns.a, *s.xfrm, s.is_group()); }),
                  first_element(pr));
    }

    std::string fill_key(const Shape& x) {
        // A picture's image lies in its own blipFill, not in spPr, so it must not be compared or
        // written as a shape fill. An empty key stands for no fill element in spPr.
        if (x.kind == ShapeKind::Picture && x.fill.kind == Fill::Kind::Picture) return {};
        if (!x.fill_written) return {};
        return dump_of([&](xmlNode* h, const XmlNames& ns) { write_fill(h, ns, x.fill); });
    }

    std::string line_key(const Shape& x) {
        if (!x.line.present) return {};
        return dump_of([&](xmlNode* h, const XmlNames& ns) { write_line(h, ns, x.line); });
    }

    void patch_fill_and_line(xmlNode* e, const Shape& s, const Shape& o) {
        xmlNode* pr = child(e, "spPr");
        if (!pr) return;
        std::string fill = fill_key(s);
        if (fill != fill_key(o)) {
            // When the new key is empty the old element goes and nothing replaces it, so the shape
            // inherits its fill again. Otherwise the new fill is put ahead of ln and the effects,
            // the order the schema sets for spPr.
            drop_children(pr, {"noFill", "solidFill", "gradFill", "blipFill", "pattFill", "grpFill"});
            if (!fill.empty())
                place(pr, make([&](xmlNode* h, const XmlNames& ns) { write_fill(h, ns, s.fill); }),
                      first_of(pr, {"ln", "effectLst", "effectDag", "scene3d", "sp3d", "extLst"}));
        }
        std::string line = line_key(s);
        // The outline follows the same scheme; its place is after the fill and before the effects.
        if (line != line_key(o)) {
            drop(child(pr, "ln"));
            if (!line.empty())
                place(pr, make([&](xmlNode* h, const XmlNames& ns) { write_line(h, ns, s.line); }),
                      first_of(pr, {"effectLst", "effectDag", "scene3d", "sp3d", "extLst"}));
        }
    }

    std::string body_key(const TextBody& t) {
        return dump_of([&](xmlNode* h, const XmlNames& ns) { write_text_body(h, ns, ns.p, t); });
    }

    // Rewrites the text body of `e` where `now` differs from `was`, keeping
    // the original a:bodyPr, a:lstStyle and each a:p the edit left alone.
    // `first` puts a new body first (table cells) rather than before extLst.
    void patch_text(xmlNode* e, const std::optional<TextBody>& now, const std::optional<TextBody>& was, xmlNs* body_ns,
                    const char* first) {
        // An absent body gives an empty key, so adding, removing and editing text all show up as a
        // difference.
        std::string want = now ? body_key(*now) : "";
        std::string had = was ? body_key(*was) : "";
        if (want == had) return;
        xmlNode* tx = child(e, "txBody");
        if (!now) {
            drop(tx);
            return;
        }
        xmlNode* fresh = make([&](xmlNode* h, const XmlNames& ns) { write_text_body(h, ns, body_ns, *now); });
        if (tx && was) {
            // Puts the original element back in place of the generated one when a and b, the
            // model's values for it after and before the edit, are equal. Attributes the model
            // does not read thus survive an edit elsewhere in the body.
            auto keep = [&](const char* name, const std::string& a, const std::string& b) {
                xmlNode* mine = child(fresh, name);
                xmlNode* theirs = child(tx, name);
                if (!mine || !theirs || a != b) return;
                xmlNode* copy = xmlDocCopyNode(theirs, doc_->doc(), 1);
                // xmlReplaceNode unlinks the old node without freeing it, hence the free that
                // follows.
                xmlReplaceNode(mine, copy);
                xmlFreeNode(mine);
            };
            keep("bodyPr", dump_of([&](xmlNode* h, const XmlNames& ns) { write_body_props(h, ns, now->body); }),
                 dump_of([&](xmlNode* h, const XmlNames& ns) { write_body_props(h, ns, was->body); }));
            keep("lstStyle", dump_of([&](xmlNode* h, const XmlNames& ns) { write_list_style(h, ns, now->list_style); }),
                 dump_of([&](xmlNode* h, const XmlNames& ns) { write_list_style(h, ns, was->list_style); }));
            auto mine = children(fresh, "p");
            auto theirs = children(tx, "p");
            // Paragraphs are paired by position. When A, B becomes A, C, the first keeps its
            // original XML. When it becomes X, A, B, the loop compares X with A and A with B,
            // finds no match, and the third is past the end of the old list, so all three are
            // generated from the model.
            for (size_t i = 0;
                 i < mine.size() && i < theirs.size() && i < now->paragraphs.size() && i < was->paragraphs.size();
                 ++i) {
                auto para = [&](const Paragraph& p) {
                    return dump_of([&](xmlNode* h, const XmlNames& ns) { write_paragraph(h, ns, p); });
                };
                if (para(now->paragraphs[i]) != para(was->paragraphs[i])) continue;
                xmlNode* copy = xmlDocCopyNode(theirs[i], doc_->doc(), 1);
                xmlReplaceNode(mine[i], copy);
                xmlFreeNode(mine[i]);
            }
        }
        if (tx) {
            xmlReplaceNode(tx, fresh);
            xmlFreeNode(tx);
        } else {
            // In a table cell a:txBody has to come before a:tcPr, hence the first place there. The
            // string in first is only tested for null.
            place(e, fresh, first ? first_element(e) : child(e, "extLst"));
        }
        // fresh was built outside the tree, partly from copies. Now that it is linked, its
        // namespaces can be tied to declarations in scope.
        xmlReconciliateNs(doc_->doc(), fresh);
    }

    void patch_table(xmlNode* e, const Shape& s, const Shape& o) {
        xmlNode* tbl = path(e, {"graphic", "graphicData", "tbl"});
        if (!tbl) return;
        auto rows = children(tbl, "tr");
        // Rows are paired by position, so the XML, the edited table and the table as read need the
        // same number of them.
        if (rows.size() != s.table.rows.size() || o.table.rows.size() != rows.size()) return;
        for (size_t r = 0; r < rows.size(); ++r) {
            auto cells = children(rows[r], "tc");
            const auto& now = s.table.rows[r].cells;
            const auto& was = o.table.rows[r].cells;
            // The reader pads short rows, so a row with two tc elements in a three-column grid has
            // three model cells; the bound on cells.size() stops the loop after two.
            for (size_t c = 0; c < cells.size() && c < now.size() && c < was.size(); ++c)
                patch_text(cells[c], now[c].text, was[c].text, ns_.a, "first");
        }
    }

    void patch_crop(xmlNode* e, const Shape& s, const Shape& o) {
        const Picture& a = s.picture;
        const Picture& b = o.picture;
        if (a.crop_left == b.crop_left && a.crop_top == b.crop_top && a.crop_right == b.crop_right &&
            a.crop_bottom == b.crop_bottom)
            return;
        xmlNode* bf = child(e, "blipFill");
        // A fallback form may have no blipFill, and then there is nothing to crop.
        if (!bf) return;
        drop(child(bf, "srcRect"));
        xmlNode* src = crop_element(a);
        // srcRect sits after blip and before the tile or stretch element.
        if (src) place(bf, src, first_of(bf, {"tile", "stretch"}));
    }

    // Null when nothing is cropped. Sides at 0 are left out, as 0 is their default: a left crop of
    // 25000 alone gives just l, a quarter of the width. The caller owns the new element until it
    // is placed.
    xmlNode* crop_element(const Picture& p) {
        if (!p.crop_left && !p.crop_top && !p.crop_right && !p.crop_bottom) return nullptr;
        xmlNode* src = xmlNewDocNode(doc_->doc(), ns_.a, X("srcRect"), nullptr);
        if (p.crop_left) set_attr(src, "l", num(p.crop_left));
        if (p.crop_top) set_attr(src, "t", num(p.crop_top));
        if (p.crop_right) set_attr(src, "r", num(p.crop_right));
        if (p.crop_bottom) set_attr(src, "b", num(p.crop_bottom));
        return src;
    }

    // --- shapes the model made -------------------------------------------------

    static const char* locks_name(const Shape& s) {
        // DrawingML gives each kind its own locks element, and the name has to suit the cNv
        // element it is put in.
        switch (s.kind) {
            case ShapeKind::Picture:
                return "picLocks";
            case ShapeKind::GraphicFrame:
                return "graphicFrameLocks";
            case ShapeKind::Connector:
                return "cxnSpLocks";
            case ShapeKind::Group:
                return "grpSpLocks";
            default:
                return "spLocks";
        }
    }

    // noChangeAspect on the shape's locks element, made when the lock is new.
    void patch_locks(xmlNode* e, const Shape& s, const Shape& o) {
        if (s.lock_aspect_ratio == o.lock_aspect_ratio) return;
        xmlNode* nv = nv_of(e);
        xmlNode* cnv = nullptr;
        // The kind's own cNv element, such as cNvPicPr, holds the locks. cNvPr shares the prefix
        // and is skipped.
        for (xmlNode* c : children(nv))
            if (local_name(c).substr(0, 3) == "cNv" && !is(c, "cNvPr")) cnv = c;
        if (!cnv) return;
        xmlNode* locks = child(cnv, locks_name(s));
        if (!locks) {
            // Turning the lock off needs no new element, since its absence already means unlocked.
            if (!s.lock_aspect_ratio) return;
            locks = xmlNewDocNode(doc_->doc(), ns_.a, X(locks_name(s)), nullptr);
            place(cnv, locks, first_element(cnv));
        }
        set_attr(locks, "noChangeAspect", s.lock_aspect_ratio ? "1" : "0");
    }

    // Builds the non-visual block of a shape that has no source: cNvPr, then the kind's own cNv
    // element, then nvPr, an order the schema fixes.
    xmlNode* write_nv(xmlNode* e, const char* nv_name, const char* c_name, Shape& s) {
        xmlNode* nv = add_child(e, ns_.p, nv_name);
        xmlNode* c = add_child(nv, ns_.p, "cNvPr");
        set_attr(c, "id", num(s.id));
        set_attr(c, "name", xml_text(s.name));
        if (!s.description.empty()) set_attr(c, "descr", xml_text(s.description));
        if (!s.title.empty()) set_attr(c, "title", xml_text(s.title));
        if (s.hidden) set_attr(c, "hidden", "1");
        write_action(c, ns_, s.click, "hlinkClick");
        write_action(c, ns_, s.hover, "hlinkHover");
        xmlNode* cnv = add_child(nv, ns_.p, c_name);
        if (s.is_text_box) set_attr(cnv, "txBox", "1");
        if (s.kind == ShapeKind::Connector && (s.start_shape || s.end_shape)) {
            if (s.start_shape) set_attr(add_child(cnv, ns_.a, "stCxn"), "id", num(s.start_shape));
            // The reader takes only the id of the connected shape, so the required idx is written
            // as 0, its first connection site.
            if (s.start_shape) set_attr(child(cnv, "stCxn"), "idx", "0");
            if (s.end_shape) set_attr(add_child(cnv, ns_.a, "endCxn"), "id", num(s.end_shape));
            if (s.end_shape) set_attr(child(cnv, "endCxn"), "idx", "0");
        }
        if (s.kind == ShapeKind::Picture)
            set_attr(add_child(cnv, ns_.a, "picLocks"), "noChangeAspect", "1");
        else if (s.lock_aspect_ratio)
            set_attr(add_child(cnv, ns_.a, locks_name(s)), "noChangeAspect", "1");
        xmlNode* nvpr = add_child(nv, ns_.p, "nvPr");
        if (s.placeholder) {
            xmlNode* ph = add_child(nvpr, ns_.p, "ph");
            const Placeholder& p = *s.placeholder;
            // Mirrors the reader's flags: the defaults obj and 0 are written only if the source
            // spelled them out, so a placeholder goes out as it came in.
            if (p.type_written || p.type != "obj") set_attr(ph, "type", p.type);
            if (!p.orient.empty()) set_attr(ph, "orient", p.orient);
            if (!p.size.empty()) set_attr(ph, "sz", p.size);
            if (p.idx_written || p.idx) set_attr(ph, "idx", num(p.idx));
            if (p.has_custom_prompt) set_attr(ph, "hasCustomPrompt", "1");
        }
        if (s.media.kind == Media::Kind::Video || s.media.kind == Media::Kind::Audio) {
            xmlNode* m = add_child(nvpr, ns_.a, s.media.kind == Media::Kind::Video ? "videoFile" : "audioFile");
            set_rel_attr(m, ns_, "link", s.media.link_rel);
        }
        if (!s.tags.items.empty()) write_tags_ref_in(add_child(nvpr, ns_.p, "custDataLst"), s.tags);
        return nv;
    }

    xmlNode* write_sppr(xmlNode* e, const Shape& s, const char* name) {
        xmlNode* pr = add_child(e, ns_.p, name);
        if (s.xfrm) write_xfrm(pr, ns_.a, *s.xfrm, s.is_group());
        // A group stops after its xfrm, as grpSpPr has neither geometry nor an outline.
        if (s.is_group()) return pr;
        if (s.custom_geometry && s.preset_geometry.empty()) {
            // The model keeps no path; a rectangle stands in for the lost outline.
            add_child(add_child(pr, ns_.a, "prstGeom"), ns_.a, "avLst");
            set_attr(child(pr, "prstGeom"), "prst", "rect");
        } else if (!s.placeholder || !s.preset_geometry.empty()) {
            // A placeholder without a preset does not get here and inherits its outline; other
            // shapes fall back to rect.
            xmlNode* g = add_child(pr, ns_.a, "prstGeom");
            set_attr(g, "prst", s.preset_geometry.empty() ? "rect" : s.preset_geometry);
            add_child(g, ns_.a, "avLst");
        }
        // write_new() puts the image into p:blipFill, so writing it here as well would repeat it
        // as a fill of the frame.
        bool picture_fill = s.kind == ShapeKind::Picture && s.fill.kind == Fill::Kind::Picture;
        // fill_written lets an explicit choice of no fill be written, while a fill that was never
        // set stays out and is inherited.
        if (!picture_fill && (s.fill_written || s.fill.kind != Fill::Kind::None)) write_fill(pr, ns_, s.fill);
        if (s.line.present) write_line(pr, ns_, s.line);
        return pr;
    }

    void write_new(Shape& s, xmlNode* parent, xmlNode* before) {
        xmlNode* e = nullptr;
        // Links the element at once, so e is already in the tree while its children are added.
        auto element = [&](const char* name) {
            e = xmlNewDocNode(doc_->doc(), ns_.p, X(name), nullptr);
            place(parent, e, before);
        };
        switch (s.kind) {
            case ShapeKind::Shape:
                element("sp");
                write_nv(e, "nvSpPr", "cNvSpPr", s);
                write_sppr(e, s, "spPr");
                if (s.text) write_text_body(e, ns_, ns_.p, *s.text);
                break;
            case ShapeKind::Connector:
                element("cxnSp");
                write_nv(e, "nvCxnSpPr", "cNvCxnSpPr", s);
                write_sppr(e, s, "spPr");
                break;
            case ShapeKind::Picture: {
                element("pic");
                write_nv(e, "nvPicPr", "cNvPicPr", s);
                xmlNode* bf = add_child(e, ns_.p, "blipFill");
                xmlNode* blip = add_child(bf, ns_.a, "blip");
                if (!s.picture.rel_id.empty())
                    set_rel_attr(blip, ns_, s.picture.linked ? "link" : "embed", s.picture.rel_id);
                // Order matters within blipFill: blip, then srcRect, then stretch.
                if (xmlNode* src = crop_element(s.picture)) xmlAddChild(bf, src);
                add_child(add_child(bf, ns_.a, "stretch"), ns_.a, "fillRect");
                write_sppr(e, s, "spPr");
                break;
            }
            case ShapeKind::Group:
                element("grpSp");
                write_nv(e, "nvGrpSpPr", "cNvGrpSpPr", s);
                write_sppr(e, s, "grpSpPr");
                // Children go through emit() again, so existing shapes put into a new group are
                // still cloned from their sources.
                for (auto& c : s.children) emit(*c, e, nullptr);
                break;
            case ShapeKind::GraphicFrame:
                element("graphicFrame");
                write_nv(e, "nvGraphicFramePr", "cNvGraphicFramePr", s);
                // A graphicFrame requires p:xfrm, so a missing transform is written as a default
                // one.
                write_xfrm(e, ns_.p, s.xfrm.value_or(Transform{}), false);
                write_graphic(e, s);
                break;
            case ShapeKind::ContentPart:
                // Ink cannot be made anew from the model; a shape without its part is left out.
                return;
        }
        // Each case that gets here has created e; the contentPart case returns instead.
        xmlReconciliateNs(doc_->doc(), e);
    }

    void write_graphic(xmlNode* e, Shape& s) {
        xmlNode* data = add_child(add_child(e, ns_.a, "graphic"), ns_.a, "graphicData");
        if (s.graphic == GraphicKind::Table) {
            set_attr(data, "uri", "http://schemas.openxmlformats.org/drawingml/2006/table");
            write_table(data, s.table);
            return;
        }
        if (s.graphic == GraphicKind::Ole && s.ole.is_control) {
            set_attr(data, "uri", "http://schemas.openxmlformats.org/presentationml/2006/control");
            xmlNode* c = add_child(data, ns_.p, "control");
            // The control's own name is preferred, with the shape's name standing in when it is
            // empty.
            set_attr(c, "name", xml_text(s.ole.name.empty() ? s.name : s.ole.name));
            std::string id = control_relationship(session_, s.ole, rels_, part_);
            if (!id.empty()) set_rel_attr(c, ns_, "id", id);
            return;
        }
        if (s.graphic == GraphicKind::Ole) {
            set_attr(data, "uri", "http://schemas.openxmlformats.org/presentationml/2006/ole");
            xmlNode* o = add_child(data, ns_.p, "oleObj");
            if (!s.ole.name.empty()) set_attr(o, "name", xml_text(s.ole.name));
            if (!s.ole.rel_id.empty()) set_rel_attr(o, ns_, "id", s.ole.rel_id);
            if (s.ole.image_width) set_attr(o, "imgW", num(s.ole.image_width));
            if (s.ole.image_height) set_attr(o, "imgH", num(s.ole.image_height));
            if (!s.ole.prog_id.empty()) set_attr(o, "progId", s.ole.prog_id);
            if (s.ole.show_as_icon) set_attr(o, "showAsIcon", "1");
            // oleObj takes either link or embed, which tells a reader whether the data is linked
            // or stored in the package.
            if (s.ole.linked) {
                xmlNode* l = add_child(o, ns_.p, "link");
                if (s.ole.update_automatic) set_attr(l, "updateAutomatic", "1");
            } else {
                add_child(o, ns_.p, "embed");
            }
            return;
        }
        set_attr(data, "uri", s.payload.uri);
    }

    void write_table(xmlNode* data, const Table& t) {
        xmlNode* tbl = add_child(data, ns_.a, "tbl");
        xmlNode* pr = add_child(tbl, ns_.a, "tblPr");
        // Flags default to false, so only those that are set are written.
        auto flag = [&](const char* n, bool v) {
            if (v) set_attr(pr, n, "1");
        };
        flag("firstRow", t.first_row);
        flag("firstCol", t.first_col);
        flag("lastRow", t.last_row);
        flag("lastCol", t.last_col);
        flag("bandRow", t.band_row);
        flag("bandCol", t.band_col);
        flag("rtl", t.rtl);
        // tblPr wants the fill ahead of tableStyleId.
        if (t.fill) write_fill(pr, ns_, *t.fill);
        if (!t.style_id.empty()) {
            xmlNode* id = add_child(pr, ns_.a, "tableStyleId");
            xmlNodeAddContent(id, X(t.style_id.c_str()));
        }
        xmlNode* grid = add_child(tbl, ns_.a, "tblGrid");
        for (Emu w : t.columns) set_attr(add_child(grid, ns_.a, "gridCol"), "w", num(w));
        for (const auto& row : t.rows) {
            xmlNode* tr = add_child(tbl, ns_.a, "tr");
            set_attr(tr, "h", num(row.height));
            for (const auto& cell : row.cells) {
                xmlNode* tc = add_child(tr, ns_.a, "tc");
                if (cell.grid_span > 1) set_attr(tc, "gridSpan", num(cell.grid_span));
                if (cell.row_span > 1) set_attr(tc, "rowSpan", num(cell.row_span));
                // Cells covered by a merge are still written, because a row needs one tc per grid
                // column. A cell across two columns has gridSpan 2 and the one after it hMerge.
                if (cell.h_merge) set_attr(tc, "hMerge", "1");
                if (cell.v_merge) set_attr(tc, "vMerge", "1");
                write_text_body(tc, ns_, ns_.a, cell.text);
                xmlNode* tcpr = add_child(tc, ns_.a, "tcPr");
                set_attr(tcpr, "marL", num(cell.margin_left));
                set_attr(tcpr, "marR", num(cell.margin_right));
                set_attr(tcpr, "marT", num(cell.margin_top));
                set_attr(tcpr, "marB", num(cell.margin_bottom));
                if (cell.anchor != "t") set_attr(tcpr, "anchor", cell.anchor);
                if (cell.vert) set_attr(tcpr, "vert", *cell.vert);
                const char* sides[] = {"lnL", "lnR", "lnT", "lnB", "lnTlToBr", "lnBlToTr"};
                const int order[] = {0, 2, 1, 3, 4, 5};  // CT_TableCellProperties: L, R, T, B, then the diagonals
                // sides is in schema order, borders in the reader's order of left, top, right,
                // bottom. At i = 1 the name is lnR and order gives index 2, the right border; at i
                // = 2 the name is lnT and order gives index 1, the top one.
                for (int i = 0; i < 6; ++i)
                    if (const auto& b = cell.borders[order[i]]) {
                        xmlNode* ln = write_line(tcpr, ns_, *b);
                        // A cell border has the content of an a:ln under another name, so the line
                        // is written first and renamed.
                        xmlNodeSetName(ln, X(sides[i]));
                    }
                // Within tcPr the fill has to follow the borders.
                if (cell.fill) write_fill(tcpr, ns_, *cell.fill);
            }
        }
    }

    SaveSession& session_;
    SlideBase& sheet_;
    std::string part_;
    // Belongs to the caller and gains an entry when tags, controls or copied shapes need a new
    // one.
    Relationships& rels_;
    std::unique_ptr<XmlDoc> doc_;
    XmlNames ns_;
    xmlDoc* scratch_ = nullptr;
    XmlNames sns_;
    // The entry for part_ points at nodes that came from doc_; the others point into documents
    // they own themselves.
    std::map<std::string, SourcePart> sources_;
    std::vector<xmlNode*> detached_;
};

}  // namespace

// Returns the bytes without storing them in session.out. Write rels only after this call, as it
// may have grown. sheet is not const because queued commits can keep pointers to its tags.
std::string write_sheet(SaveSession& session, SlideBase& sheet, const std::string& part_name, Relationships& rels) {
    return SheetWriter(session, sheet, part_name, rels).run();
}

}  // namespace powerpoint::loader
