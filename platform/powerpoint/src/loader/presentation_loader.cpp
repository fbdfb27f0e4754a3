// Loading a presentation package: the zip, [Content_Types].xml, the package
// relationships to ppt/presentation.xml, then masters (with their themes and
// layouts), slides (with notes, comments, tags), and the document properties.
// Placeholders are linked slide -> layout -> master as they are read.
#include <fstream>
#include <sstream>

#include "loader/control_reader.h"
#include "loader/drawing_reader.h"
#include "loader/package_xml.h"
#include "loader/presentation_loader.h"
#include "loader/shape_reader.h"
#include "loader/timing_reader.h"
#include "loader/xml_doc.h"
#include "loader/zip_reader.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/text_style.h"
#include "win/unicode.h"

namespace powerpoint::model {

using namespace powerpoint::loader;

namespace {

// Fills one Presentation in a single pass. run() first moves every zip entry into p_.package, and
// the readers then look parts up there by name, so they can visit them in whatever order the
// relationships ask for. Required parts go through part(), which throws PackageError, while
// optional ones are tested with has() or data() first and skipped when absent.
class Loader {
public:
    Loader(Presentation& p, const LoadLimits& limits) : p_(p), limits_(limits) {}

    // Takes the entries by value so that their bytes can be moved into the package without
    // copying. Zip names carry no leading slash but part names do: ppt/slides/slide1.xml is stored
    // as /ppt/slides/slide1.xml, the form in which resolved relationship targets are looked up.
    void run(std::map<std::string, std::string> entries) {
        for (auto& [name, data] : entries) p_.package.parts["/" + name] = std::move(data);
        read_content_types();
        Relationships root = read_rels("/");
        const Relationship* doc = root.by_type("officeDocument");
        if (!doc) throw PackageError(PackageErrorCode::BadRelationship, "the package names no main document");
        // Checked before any properties are read, so a package whose main document is absent fails
        // with the target's name in the message.
        if (!p_.package.has(doc->target))
            throw PackageError(PackageErrorCode::MissingPart, doc->target + " is missing");
        read_properties(root);
        read_presentation(doc->target);
    }

private:
    // Returns a reference into the package, not a copy, so the part must stay in place while the
    // result is in use. Call it only for parts the load can't go on without, since absence throws.
    const std::string& part(const std::string& name) {
        const std::string* d = p_.package.data(name);
        if (!d) throw PackageError(PackageErrorCode::MissingPart, name + " is missing");
        return *d;
    }

    void read_content_types() {
        XmlDoc x(part("/[Content_Types].xml"), "[Content_Types].xml");
        for (xmlNode* d : children(x.root(), "Default")) {
            std::string ext = attr_or(d, "Extension", "");
            // Extensions are folded to lower case, so PNG and png share one key and the later
            // entry wins. The cast to unsigned char is needed because std::tolower is undefined
            // for negative char values.
            for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            p_.package.default_types[ext] = attr_or(d, "ContentType", "");
        }
        for (xmlNode* o : children(x.root(), "Override"))
            p_.package.override_types[attr_or(o, "PartName", "")] = attr_or(o, "ContentType", "");
    }

    Relationships read_rels(const std::string& source) { return read_relationships(p_.package, source); }

    // An absent tag part isn't an error: the result then has no items and part_name is left unset,
    // since the name is stored only after the part has been parsed.
    Tags read_tags(const std::string& name) {
        Tags t;
        const std::string* d = p_.package.data(name);
        if (!d) return t;
        XmlDoc x(*d, name);
        for (xmlNode* tag : children(x.root(), "tag"))
            t.items.emplace_back(win::to_utf16(attr_or(tag, "name", "")), win::to_utf16(attr_or(tag, "val", "")));
        t.part_name = name;
        return t;
    }

    void read_sheet_tags(SlideBase& s, const xmlNode* csld_parent) {
        // A sheet's tag list may sit inside cSld or directly under the root element, so both
        // places are searched, the cSld one first.
        for (xmlNode* cd : {path(csld_parent, {"cSld", "custDataLst"}), child(csld_parent, "custDataLst")})
            for (xmlNode* t : children(cd, "tags"))
                if (const Relationship* r = s.rels.by_id(attr_ns(t, "id").value_or(""))) {
                    Tags tags = read_tags(r->target);
                    // Items from several tag parts add up in reading order, while part_name keeps
                    // only the last target.
                    for (auto& item : tags.items) s.tags.items.push_back(item);
                    s.tags.part_name = r->target;
                }
    }

    // Reads what every sheet has: cSld (name, background, shape tree), clrMapOvr, tags.
    void read_sheet(SlideBase& s, const std::string& name, const XmlDoc& x) {
        // The caller must have filled s.rels already, because the fill, shape, control and tag
        // readers below resolve their relationship ids through it. The package pointer and the
        // sheet's address are stored too, so the sheet has to stay where it is afterwards.
        s.presentation = &p_;
        s.part_name = name;
        xmlNode* root = x.root();
        xmlNode* csld = child(root, "cSld");
        if (!csld) throw PackageError(PackageErrorCode::BadXml, name + " has no p:cSld");
        s.name = win::to_utf16(attr_or(csld, "name", ""));
        // A missing showMasterSp counts as true, so a sheet hides its master's shapes only when it
        // says so.
        s.show_master_shapes = attr_bool_or(root, "showMasterSp", true);
        if (xmlNode* bg = child(csld, "bg")) {
            s.background.present = true;
            if (xmlNode* pr = child(bg, "bgPr")) {
                s.background.fill = read_fill(pr, s.rels, nullptr);
            } else if (xmlNode* ref = child(bg, "bgRef")) {
                // A background taken by reference keeps its theme index and colour, and the colour
                // is also stored as a solid fill, so code that looks only at background.fill still
                // finds something to paint.
                s.background.theme_index = static_cast<int>(attr_int_or(ref, "idx", 0));
                s.background.ref_color = read_color(ref);
                s.background.fill.kind = Fill::Kind::Solid;
                s.background.fill.color = s.background.ref_color;
            }
        }
        if (xmlNode* ovr = path(root, {"clrMapOvr", "overrideClrMapping"})) s.color_map_override = read_color_map(ovr);
        // The context lends the shape readers this sheet's relationships, the package and a way
        // back into read_tags(). It points at s.rels and captures this, so it must not outlive the
        // call.
        ShapeContext ctx;
        ctx.rels = &s.rels;
        ctx.package = &p_.package;
        ctx.part = name;
        ctx.read_tags = [this](const std::string& t) { return read_tags(t); };
        s.shapes = read_shape_tree(child(csld, "spTree"), ctx);
        read_control_list(child(csld, "controls"), ctx, s.shapes);
        // Owners are set only after both the shape tree and the control list have been handled, so
        // that the walk covers the shapes as those two readers leave them.
        for (auto& sh : s.shapes) own(*sh, s);
        read_sheet_tags(s, root);
    }

    // Sets the back pointers through the whole tree. For a group holding two pictures, all three
    // get the sheet as owner and the pictures get the group as parent, while the parent of a
    // top-level shape isn't touched. The pointers are raw, which works because sheets and shapes
    // are held by pointer and keep their address when the owning pointer moves.
    static void own(Shape& sh, SlideBase& s) {
        sh.owner = &s;
        for (auto& c : sh.children) {
            c->parent = &sh;
            own(*c, s);
        }
    }

    // Copies whatever attributes the element has instead of asking for a fixed list, so bg1 set to
    // lt1 becomes map[bg1] = lt1. The node must not be null, as its attribute list is walked
    // directly.
    static ColorMap read_color_map(const xmlNode* n) {
        ColorMap m;
        for (xmlAttr* a = n->properties; a; a = a->next) {
            std::string key = reinterpret_cast<const char*>(a->name);
            if (auto v = attr(n, key)) m.map[key] = *v;
        }
        return m;
    }

    // Links the sheet's top-level shapes only and doesn't descend into groups. The sheet above
    // must be fully read by now and must outlive this one, because inherits_from points at a shape
    // it owns. With no sheet above, nothing is changed.
    static void link_placeholders(SlideBase& s, const SlideBase* above) {
        if (!above) return;
        for (auto& sh : s.shapes)
            if (sh->placeholder) sh->inherits_from = above->find_placeholder(*sh->placeholder);
    }

    // Themes are cached by part name, so two masters that name the same part share one Theme
    // object. The cache entry is added at the end, after parsing, so a part that throws leaves no
    // half-read theme behind.
    std::shared_ptr<Theme> read_theme(const std::string& name) {
        auto it = themes_.find(name);
        if (it != themes_.end()) return it->second;
        auto t = std::make_shared<Theme>();
        t->part_name = name;
        XmlDoc x(part(name), name);
        t->name = attr_or(x.root(), "name", "");
        xmlNode* elements = child(x.root(), "themeElements");
        if (xmlNode* cs = child(elements, "clrScheme"))
            for (xmlNode* c : children(cs)) {
                // Scheme colours are resolved at once, with no theme or sheet to refer to, and
                // stored under the element's local name, such as accent1 or dk1.
                Color col = read_color(c);
                t->colors[std::string(local_name(c))] = resolve_color(col, nullptr, 0);
            }
        if (xmlNode* fs = child(elements, "fontScheme")) {
            // Major and minor fonts have the same layout, so one helper reads both. A typeface
            // that isn't given ends up as an empty string.
            auto font_set = [](const xmlNode* f) {
                FontSpec s;
                s.latin = attr_or(child(f, "latin"), "typeface", "");
                s.east_asian = attr_or(child(f, "ea"), "typeface", "");
                s.complex_script = attr_or(child(f, "cs"), "typeface", "");
                return s;
            };
            t->major_font = font_set(child(fs, "majorFont"));
            t->minor_font = font_set(child(fs, "minorFont"));
        }
        themes_[name] = t;
        return t;
    }

    // Serves slide masters and the notes master alike. Relationships come first because
    // read_sheet(), the theme lookup and the list styles all depend on them. A theme relationship
    // whose part is absent fails the load, since read_theme() fetches it through part().
    void read_master(SlideMaster& m, const std::string& name) {
        m.rels = read_rels(name);
        XmlDoc x(part(name), name);
        read_sheet(m, name, x);
        if (const Relationship* th = m.rels.by_type("theme")) m.theme_part = read_theme(th->target);
        if (xmlNode* cm = child(x.root(), "clrMap")) m.colors = read_color_map(cm);
        if (xmlNode* ts = child(x.root(), "txStyles")) {
            m.title_style = read_list_style(child(ts, "titleStyle"), m.rels);
            m.body_style = read_list_style(child(ts, "bodyStyle"), m.rels);
            m.other_style = read_list_style(child(ts, "otherStyle"), m.rels);
        }
        // A notes master has a notesStyle element where a slide master has txStyles, and its style
        // is kept in body_style.
        if (xmlNode* ns = child(x.root(), "notesStyle")) m.body_style = read_list_style(ns, m.rels);
        m.header_footer = read_hf(child(x.root(), "hf"));
    }

    // An absent hf element leaves the default flags with written unset, whereas a present one
    // turns on each flag it doesn't mention. With only dt set to 0, date_time is false and the
    // slide number, header and footer are true. Check written to tell the two cases apart.
    static HeaderFooterFlags read_hf(const xmlNode* hf) {
        HeaderFooterFlags f;
        if (!hf) return f;
        f.written = true;
        f.slide_number = attr_bool_or(hf, "sldNum", true);
        f.header = attr_bool_or(hf, "hdr", true);
        f.footer = attr_bool_or(hf, "ftr", true);
        f.date_time = attr_bool_or(hf, "dt", true);
        return f;
    }

    // Searches by part name the layouts already attached to p_, so all masters have to be in place
    // before the first slide is read. Null means that the layout wasn't loaded, and read_slide()
    // handles that.
    SlideLayout* layout_for(const std::string& name) {
        for (auto* l : p_.all_layouts())
            if (l->part_name == name) return l;
        return nullptr;
    }

    // The order of the steps matters: slides look up their layout among the loaded masters, notes
    // link to the notes master, and comments copy names from the author list, so all three are
    // read before the slide list.
    void read_presentation(const std::string& name) {
        Relationships rels = read_rels(name);
        XmlDoc x(part(name), name);
        xmlNode* root = x.root();
        if (!is(root, "presentation")) throw PackageError(PackageErrorCode::BadXml, name + " is not a presentation");
        if (xmlNode* sz = child(root, "sldSz")) {
            // The fallbacks are in EMU, 914400 to the inch: 9144000 by 6858000 is 10 by 7.5
            // inches. They apply when sldSz is present but lacks an attribute; without the
            // element, slide_size keeps its initial value.
            p_.slide_size = {attr_int_or(sz, "cx", 9144000), attr_int_or(sz, "cy", 6858000)};
            p_.slide_size_type = attr_or(sz, "type", "");
        }
        if (xmlNode* sz = child(root, "notesSz"))
            p_.notes_size = {attr_int_or(sz, "cx", 6858000), attr_int_or(sz, "cy", 9144000)};
        p_.first_slide_number = static_cast<int>(attr_int_or(root, "firstSlideNum", 1));
        p_.rtl = attr_bool_or(root, "rtl", false);
        p_.embed_true_type_fonts = attr_bool_or(root, "embedTrueTypeFonts", false);
        for (xmlNode* ef : children(child(root, "embeddedFontLst"), "embeddedFont"))
            p_.embedded_fonts.push_back(attr_or(child(ef, "font"), "typeface", ""));
        for (xmlNode* cs : children(child(root, "custShowLst"), "custShow"))
            p_.custom_shows.push_back(win::to_utf16(attr_or(cs, "name", "")));
        p_.default_text_style = read_list_style(child(root, "defaultTextStyle"), rels);
        // Each tag list replaces the previous one, unlike on sheets, where read_sheet_tags() adds
        // them together.
        for (xmlNode* t : children(child(root, "custDataLst"), "tags"))
            if (const Relationship* r = rels.by_id(attr_ns(t, "id").value_or(""))) p_.tags = read_tags(r->target);

        for (xmlNode* mid : children(child(root, "sldMasterIdLst"), "sldMasterId")) {
            const Relationship* r = rels.by_id(attr_ns(mid, "id").value_or(""));
            // A master id that resolves to no relationship stops the load, and so does a master
            // whose part is absent, because read_master() fetches it through part().
            if (!r) throw PackageError(PackageErrorCode::BadRelationship, "a slide master relationship is missing");
            auto m = std::make_unique<SlideMaster>();
            m->id = static_cast<std::uint32_t>(attr_int_or(mid, "id", 0));
            read_master(*m, r->target);
            for (const Relationship* lr : m->rels.all_of_type("slideLayout")) {
                // A layout that is listed but not in the package is dropped without an error. A
                // slide that names it gets a substitute in read_slide().
                if (!p_.package.has(lr->target)) continue;
                auto l = std::make_unique<SlideLayout>();
                // The raw pointer stays valid after m is moved into p_.masters, because only the
                // owning pointer moves and not the master itself.
                l->master = m.get();
                l->rels = read_rels(lr->target);
                XmlDoc lx(part(lr->target), lr->target);
                read_sheet(*l, lr->target, lx);
                l->type = attr_or(lx.root(), "type", "cust");
                l->matching_name = attr_or(lx.root(), "matchingName", "");
                l->preserve = attr_bool_or(lx.root(), "preserve", false);
                l->user_drawn = attr_bool_or(lx.root(), "userDrawn", false);
                l->header_footer = read_hf(child(lx.root(), "hf"));
                // The master's shapes were completed by read_master() above, so the layout's
                // placeholders can be matched now; slides later link to the layout, which
                // completes the chain.
                link_placeholders(*l, m.get());
                m->layouts.push_back(std::move(l));
            }
            p_.masters.push_back(std::move(m));
        }
        // Checked before the slides, which can't be given a layout without a master.
        if (p_.masters.empty())
            throw PackageError(PackageErrorCode::MissingPart, "the presentation has no slide master");

        if (xmlNode* nm = path(root, {"notesMasterIdLst", "notesMasterId"}))
            if (const Relationship* r = rels.by_id(attr_ns(nm, "id").value_or("")); r && p_.package.has(r->target)) {
                // The notes master is optional. When it is absent, p_.notes_master stays null, and
                // notes pages are still read but their placeholders aren't linked.
                p_.notes_master = std::make_unique<SlideMaster>(SheetKind::NotesMaster);
                read_master(*p_.notes_master, r->target);
            }

        read_comment_authors(rels);
        // The order of sldIdLst is the order of p_.slides, whatever the part names are: if
        // slide3.xml is listed first, it becomes the first slide.
        for (xmlNode* sid : children(child(root, "sldIdLst"), "sldId")) {
            const Relationship* r = rels.by_id(attr_ns(sid, "id").value_or(""));
            // Unlike a layout, a slide that can't be found fails the load, so the deck isn't
            // opened with a slide silently left out.
            if (!r || !p_.package.has(r->target))
                throw PackageError(PackageErrorCode::BadRelationship,
                                   "a slide relationship is missing or points nowhere");
            auto s = std::make_unique<Slide>();
            s->id = static_cast<std::uint32_t>(attr_int_or(sid, "id", 0));
            read_slide(*s, r->target);
            p_.slides.push_back(std::move(s));
        }
    }

    void read_slide(Slide& s, const std::string& name) {
        s.rels = read_rels(name);
        XmlDoc x(part(name), name);
        read_sheet(s, name, x);
        // The file stores show, which defaults to true, and the model stores its opposite, so a
        // slide without the attribute is visible.
        s.hidden = !attr_bool_or(x.root(), "show", true);
        const Relationship* lr = s.rels.by_type("slideLayout");
        s.layout = lr ? layout_for(lr->target) : nullptr;
        if (!s.layout) {
            // A slide whose layout is missing takes the first layout rather than failing the whole deck.
            auto all = p_.all_layouts();
            // Reached when the masters brought no layout at all, so there is nothing to
            // substitute.
            if (all.empty()) throw PackageError(PackageErrorCode::BadRelationship, name + " has no slide layout");
            s.layout = all.front();
        }
        // Runs after the fallback, so a slide given a substitute layout inherits from that
        // layout's placeholders.
        link_placeholders(s, s.layout);
        s.transition = read_transition(x.root());
        s.timing = read_timing(child(x.root(), "timing"));
        if (const Relationship* nr = s.rels.by_type("notesSlide"); nr && p_.package.has(nr->target)) {
            auto n = std::make_unique<NotesSlide>();
            // Keeping the slide's address is sound because read_presentation() allocates each
            // slide on the heap before calling this function and later moves only the pointer.
            n->slide = &s;
            n->notes_master = p_.notes_master.get();
            n->rels = read_rels(nr->target);
            XmlDoc nx(part(nr->target), nr->target);
            read_sheet(*n, nr->target, nx);
            link_placeholders(*n, p_.notes_master.get());
            s.notes = std::move(n);
        }
        // Older comments are read first and newer ones appended to the same list, so s.comments
        // can hold both kinds.
        if (const Relationship* cr = s.rels.by_type("comments"); cr && p_.package.has(cr->target)) {
            s.comments_part = cr->target;
            read_legacy_comments(s, cr->target);
        }
        for (const Relationship* cr : s.rels.all_of_type("comments")) (void)cr;
        // A newer comment part must match on both relationship type and part name. With a type
        // containing /comments, /ppt/comments/modernComment_1.xml is read by this loop and
        // /ppt/comments/comment1.xml is not, which keeps older parts away from the wrong reader.
        // The comparisons are case-sensitive.
        for (const auto& rel : s.rels.items)
            if (rel.type.find("/moderncomment") != std::string::npos || rel.type.find("/comments") != std::string::npos)
                if (rel.target.find("modernComment") != std::string::npos && p_.package.has(rel.target))
                    read_modern_comments(s, rel.target);
    }

    // A transition directly under the root wins. Otherwise the AlternateContent blocks are tried
    // in order: the first Choice that holds a transition is taken, without looking at what it
    // requires, and Fallback is used only when none does. If nothing is found, the default
    // Transition is returned.
    Transition read_transition(const xmlNode* root) {
        const xmlNode* tr = child(root, "transition");
        if (!tr)
            for (xmlNode* ac : children(root, "AlternateContent")) {
                for (xmlNode* c : children(ac, "Choice"))
                    if ((tr = child(c, "transition"))) break;
                if (!tr) tr = child(child(ac, "Fallback"), "transition");
                if (tr) break;
            }
        Transition t;
        if (!tr) return t;
        t.present = true;
        t.speed = attr_or(tr, "spd", "fast");
        // Duration and automatic advance are stored only when the file gives them, so a missing
        // value can be told from a zero if the defaults differ.
        if (auto d = attr_int(tr, "dur")) t.duration_ms = static_cast<int>(*d);
        t.advance_on_click = attr_bool_or(tr, "advClick", true);
        if (auto a = attr_int(tr, "advTm")) t.advance_after_ms = static_cast<int>(*a);
        // Any child other than the sound action and the extension list is taken as the effect, so
        // effects not known to this code are kept by name. With several such children, the last
        // one names the effect while the attributes of all of them collect in attrs.
        for (xmlNode* e : children(tr)) {
            std::string_view n = local_name(e);
            if (n == "sndAc") {
                if (xmlNode* snd = path(e, {"stSnd", "snd"})) {
                    t.sound_rel = attr_ns(snd, "embed").value_or("");
                    t.sound_name = win::to_utf16(attr_or(snd, "name", ""));
                }
                continue;
            }
            if (n == "extLst") continue;
            std::string prefix = e->ns && e->ns->prefix ? reinterpret_cast<const char*>(e->ns->prefix) : "";
            // The usual p prefix is dropped and others are kept: p:push becomes push, while
            // p14:vortex stays p14:vortex.
            t.effect = (prefix.empty() || prefix == "p") ? std::string(n) : prefix + ":" + std::string(n);
            for (xmlAttr* a = e->properties; a; a = a->next) {
                std::string key = reinterpret_cast<const char*>(a->name);
                // The attribute is looked up without a namespace first and through attr_ns()
                // second; when neither finds it, the key is still recorded with an empty value.
                t.attrs[key] = attr(e, key).value_or(attr_ns(e, key).value_or(""));
            }
        }
        return t;
    }

    // Gathers the authors of older and newer comments in one list that author() searches by id.
    // The test for /authors doesn't match a type ending in /commentAuthors, because of the slash
    // and the capital letter, so the older part isn't read twice.
    void read_comment_authors(const Relationships& rels) {
        if (const Relationship* r = rels.by_type("commentAuthors"); r && p_.package.has(r->target)) {
            XmlDoc x(part(r->target), r->target);
            for (xmlNode* a : children(x.root(), "cmAuthor"))
                p_.comment_authors.push_back({attr_or(a, "id", ""), win::to_utf16(attr_or(a, "name", "")),
                                              win::to_utf16(attr_or(a, "initials", ""))});
        }
        for (const auto& rel : rels.items)
            if (rel.type.find("/authors") != std::string::npos && p_.package.has(rel.target)) {
                XmlDoc x(part(rel.target), rel.target);
                for (xmlNode* a : children(x.root(), "author"))
                    p_.comment_authors.push_back({attr_or(a, "id", ""), win::to_utf16(attr_or(a, "name", "")),
                                                  win::to_utf16(attr_or(a, "initials", ""))});
            }
    }

    // Returns the first author with this id, or null. The pointer leads into a vector and would
    // dangle if authors were added later, so callers copy the name and initials straight away.
    const CommentAuthor* author(const std::string& id) const {
        for (const auto& a : p_.comment_authors)
            if (a.id == id) return &a;
        return nullptr;
    }

    void read_legacy_comments(Slide& s, const std::string& name) {
        XmlDoc x(part(name), name);
        for (xmlNode* cm : children(x.root(), "cm")) {
            Comment c;
            c.author_id = attr_or(cm, "authorId", "");
            // An unknown author isn't an error: the comment keeps its author_id, and the name and
            // initials stay at their defaults.
            if (const CommentAuthor* a = author(c.author_id)) c.author = a->name, c.initials = a->initials;
            c.datetime = attr_or(cm, "dt", "");
            c.index = static_cast<std::uint32_t>(attr_int_or(cm, "idx", 0));
            if (xmlNode* pos = child(cm, "pos")) c.position = {attr_int_or(pos, "x", 0), attr_int_or(pos, "y", 0)};
            c.text = win::to_utf16(text_of(child(cm, "text")));
            s.comments.push_back(std::move(c));
        }
    }

    void read_modern_comments(Slide& s, const std::string& name) {
        XmlDoc x(part(name), name);
        // Shared by comments and their replies. It doesn't look at replyLst itself, so replies go
        // one level deep, filled in by the loop below.
        auto one = [&](const xmlNode* cm) {
            Comment c;
            c.author_id = attr_or(cm, "authorId", "");
            if (const CommentAuthor* a = author(c.author_id)) c.author = a->name, c.initials = a->initials;
            c.datetime = attr_or(cm, "created", "");
            std::string text;
            for (xmlNode* p : children(child(cm, "txBody"), "p")) {
                // Paragraphs are joined with a carriage return, but only once there is some text.
                // Paragraphs A, empty, B give A, two returns, B, whereas an empty paragraph at the
                // start leaves no trace.
                if (!text.empty()) text += "\r";
                text += text_of(p);
            }
            c.text = win::to_utf16(text);
            return c;
        };
        for (xmlNode* cm : children(x.root(), "cm")) {
            Comment c = one(cm);
            for (xmlNode* r : children(child(cm, "replyLst"), "reply")) c.replies.push_back(one(r));
            s.comments.push_back(std::move(c));
        }
    }

    // The three property parts are independent and optional; a part that is absent leaves its
    // section of the properties as it was.
    void read_properties(const Relationships& root) {
        DocumentProperties& d = p_.properties;
        if (const Relationship* r = root.by_type("core-properties"); r && p_.package.has(r->target)) {
            XmlDoc x(part(r->target), r->target);
            // Elements are looked up by bare name, with no namespace given, so dc:title and
            // cp:keywords can go through the same helper.
            auto get = [&](const char* n) { return win::to_utf16(text_of(child(x.root(), n))); };
            d.core.title = get("title");
            d.core.subject = get("subject");
            d.core.creator = get("creator");
            d.core.keywords = get("keywords");
            d.core.description = get("description");
            d.core.last_modified_by = get("lastModifiedBy");
            d.core.revision = get("revision");
            d.core.category = get("category");
            d.core.content_status = get("contentStatus");
            d.core.language = get("language");
            d.core.identifier = get("identifier");
            d.core.version = get("version");
            // Dates stay as the text found in the file and aren't parsed, which lets
            // write_core_properties() put them back unchanged.
            d.core.created = text_of(child(x.root(), "created"));
            d.core.modified = text_of(child(x.root(), "modified"));
            d.core.last_printed = text_of(child(x.root(), "lastPrinted"));
        }
        if (const Relationship* r = root.by_type("extended-properties"); r && p_.package.has(r->target)) {
            XmlDoc x(part(r->target), r->target);
            auto get = [&](const char* n) { return win::to_utf16(text_of(child(x.root(), n))); };
            // std::atoi yields 0 for text that doesn't start with a number, so a malformed count
            // reads as zero and doesn't stop the load.
            auto num = [&](const char* n) { return std::atoi(text_of(child(x.root(), n)).c_str()); };
            d.app.application = get("Application");
            d.app.app_version = get("AppVersion");
            d.app.company = get("Company");
            d.app.manager = get("Manager");
            d.app.template_name = get("Template");
            d.app.hyperlink_base = get("HyperlinkBase");
            d.app.presentation_format = get("PresentationFormat");
            d.app.slides = num("Slides");
            d.app.notes = num("Notes");
            d.app.hidden_slides = num("HiddenSlides");
            d.app.words = num("Words");
            d.app.paragraphs = num("Paragraphs");
            d.app.multimedia_clips = num("MMClips");
            d.app.total_time = num("TotalTime");
        }
        if (const Relationship* r = root.by_type("custom-properties"); r && p_.package.has(r->target)) {
            XmlDoc x(part(r->target), r->target);
            for (xmlNode* prop : children(x.root(), "property")) {
                CustomProperty cp;
                cp.name = win::to_utf16(attr_or(prop, "name", ""));
                // A missing fmtid keeps the one that CustomProperty starts with.
                cp.fmtid = attr_or(prop, "fmtid", cp.fmtid);
                cp.pid = static_cast<int>(attr_int_or(prop, "pid", 0));
                cp.link_target = win::to_utf16(attr_or(prop, "linkTarget", ""));
                auto kids = children(prop);
                // The value is the property's first child element, whose name gives the type. A
                // property without one is still added, with a default value.
                if (!kids.empty()) {
                    xmlNode* v = kids.front();
                    std::string vt(local_name(v));
                    std::string text = text_of(v);
                    // The exact type name and the text are kept whatever the type turns out to be.
                    // An i8 and a ui2 both become Int, and the stored name lets
                    // write_custom_properties() write each back under its own element.
                    cp.value.vt = vt;
                    cp.value.text = win::to_utf16(text);
                    if (vt == "i1" || vt == "i2" || vt == "i4" || vt == "i8" || vt == "int" || vt == "ui1" ||
                        vt == "ui2" || vt == "ui4" || vt == "ui8" || vt == "uint") {
                        cp.value.type = CustomValue::Type::Int;
                        cp.value.integer = std::strtoll(text.c_str(), nullptr, 10);
                    } else if (vt == "r4" || vt == "r8" || vt == "decimal") {
                        cp.value.type = CustomValue::Type::Double;
                        cp.value.number = std::strtod(text.c_str(), nullptr);
                    } else if (vt == "bool") {
                        cp.value.type = CustomValue::Type::Bool;
                        // Only the exact texts true and 1 count as true; anything else, including
                        // TRUE, is read as false.
                        cp.value.boolean = text == "true" || text == "1";
                    } else if (vt == "filetime" || vt == "date") {
                        // A date has no parsed form and is carried in value.text alone.
                        cp.value.type = CustomValue::Type::Date;
                    } else if (vt == "lpwstr" || vt == "lpstr" || vt == "bstr") {
                        cp.value.type = CustomValue::Type::String;
                    } else {
                        cp.value.type = CustomValue::Type::Other;
                    }
                }
                d.custom.push_back(std::move(cp));
            }
        }
    }

    // Belongs to the calling load function, which holds it in a unique_ptr, so a half-filled
    // presentation is freed if a reader throws.
    Presentation& p_;
    LoadLimits limits_;
    std::map<std::string, std::shared_ptr<Theme>> themes_;
};

// Measures the file by seeking to its end and compares that with the limit before allocating the
// buffer, so an oversized file costs no memory. A file of exactly max_total_size bytes is
// accepted. Binary mode is needed so that the bytes aren't translated on platforms that convert
// line endings.
std::string read_file(const std::string& path, const LoadLimits& limits) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackageError(PackageErrorCode::NotFound, "cannot open " + path);
    in.seekg(0, std::ios::end);
    auto size = static_cast<std::uint64_t>(in.tellg());
    if (size > limits.max_total_size) throw PackageError(PackageErrorCode::TooLarge, path + " is too large");
    in.seekg(0);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        throw PackageError(PackageErrorCode::NotFound, "cannot read " + path);
    return bytes;
}

}  // namespace

// The path is only recorded in the presentation and isn't opened; the content comes entirely from
// bytes. The limits are applied while unzipping.
std::unique_ptr<Presentation> load_presentation_from_memory(const std::string& bytes, const std::string& path,
                                                            const LoadLimits& limits) {
    auto p = std::make_unique<Presentation>();
    p->path = path;
    Loader(*p, limits).run(read_zip(bytes, limits));
    return p;
}

std::unique_ptr<Presentation> load_presentation(const std::string& path, const LoadLimits& limits) {
    return load_presentation_from_memory(read_file(path, limits), path, limits);
}

}  // namespace powerpoint::model

namespace powerpoint::loader {

// Skips read_zip(), so the limits it would apply while unpacking don't act on these entries. Names
// are given without a leading slash, since run() adds it. Loader sits in an unnamed namespace, so
// this function has to be defined in the same source file.
std::unique_ptr<model::Presentation> load_from_entries(std::map<std::string, std::string> entries,
                                                       const model::LoadLimits& limits) {
    auto p = std::make_unique<model::Presentation>();
    model::Loader(*p, limits).run(std::move(entries));
    return p;
}

}  // namespace powerpoint::loader
