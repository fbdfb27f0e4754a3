// The shape collections: Shapes of a sheet (with the Add* methods and
// Paste), GroupShapes of a group, Placeholders, ShapeRange, and Tags.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "objects.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/paint/shape_picture.h"
#include "shape_object.h"
#include "win/files.h"

namespace powerpoint::om {

namespace {

// COM passes an omitted optional argument as a VT_ERROR variant holding DISP_E_PARAMNOTFOUND, so
// that counts as missing just like a null pointer. Another error code, or an empty variant, counts
// as a value that was given.
bool missing(const VARIANT* v) { return !v || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND); }

// Gives a 1-based place, the form item_index works with, and 0 when no name matches. Case is
// ignored, and where several shapes share a name the first in the list wins.
long shape_by_name(const std::vector<model::Shape*>& shapes, std::u16string_view name) {
    for (size_t i = 0; i < shapes.size(); ++i)
        if (win::equal_no_case(shapes[i]->name, name)) return long(i + 1);
    return 0;
}

// Resolves the Index argument of a Range method against the list in all. Without an index the
// whole list comes back. Otherwise each entry of index_list, a number or a name, adds one shape in
// the order given, so the entries 3 and 1 give the third shape and then the first, and a repeated
// entry appears twice.
std::vector<model::Shape*> pick(const std::vector<model::Shape*>& all, const VARIANT* index,
                                std::u16string_view member) {
    if (missing(index)) return all;
    std::vector<model::Shape*> out;
    // item_index answers from 1 while the vector counts from 0, hence the subtraction of 1.
    for (const _variant_t& v : index_list(index))
        out.push_back(all[size_t(
            item_index(&v, long(all.size()), member, [&](std::u16string_view n) { return shape_by_name(all, n); }) -
            1)]);
    return out;
}

// Copies out plain pointers and leaves ownership with the list. Only the list's own entries are
// taken: a group counts as one shape and its parts are not descended into.
std::vector<model::Shape*> children(std::vector<std::unique_ptr<model::Shape>>& list) {
    std::vector<model::Shape*> out;
    for (auto& s : list) out.push_back(s.get());
    return out;
}

// Pixel size of a PNG, JPEG, GIF or BMP from its header; 0 x 0 when unknown.
std::pair<int, int> image_pixels(const std::string& b) {
    // Each byte is cast to unsigned char before it is shifted, since a signed char of 0x80 or more
    // would spread its sign over the upper bits. The bytes 02 80 read as 2 * 256 + 128 = 640.
    auto be16 = [&](size_t i) { return (unsigned char)b[i] << 8 | (unsigned char)b[i + 1]; };
    // A value with the top bit set comes out negative, which add_picture turns away together with
    // zero.
    auto be32 = [&](size_t i) { return int(be16(i) << 16 | be16(i + 2)); };
    auto le16 = [&](size_t i) { return (unsigned char)b[i] | (unsigned char)b[i + 1] << 8; };
    // Each length check covers the last byte read after it: the PNG height takes bytes 20 to 23,
    // so 24 bytes are needed. The same holds for 10 bytes of GIF and 26 of BMP.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return {be32(16), be32(20)};
    if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) return {le16(6), le16(8)};
    // BMP stores its numbers low byte first, and a negative height marks rows stored from the top
    // down, so only its magnitude is the size.
    if (b.size() >= 26 && b.compare(0, 2, "BM") == 0)
        return {int(le16(18) | le16(20) << 16), std::abs(int(le16(22) | le16(24) << 16))};
    if (b.size() >= 4 && (unsigned char)b[0] == 0xFF && (unsigned char)b[1] == 0xD8) {
        // JPEG: walk the segments to the first start-of-frame marker.
        size_t i = 2;
        // The furthest byte read in one round is i + 8, the low byte of the width, so the bound
        // keeps every read inside the data. Data that ends before a frame header falls through to
        // 0 x 0.
        while (i + 9 < b.size()) {
            if ((unsigned char)b[i] != 0xFF) return {0, 0};
            unsigned char m = b[i + 1];
            // Markers C4, C8 and CC lie in the start-of-frame range but do not begin a frame, so
            // they are stepped over. The frame header stores height before width, while the pair
            // returned here is width first.
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return {be16(i + 7), be16(i + 5)};
            // A segment's length counts its own two bytes but not the two marker bytes. With a
            // length of 16 the next marker is 18 bytes on.
            i += 2 + size_t(be16(i + 2));
        }
    }
    return {0, 0};
}

// The comparison is exact, so the caller has to pass the extension in lower case and without its
// dot, as add_picture does.
std::string content_type_of(const std::string& ext) {
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    return "application/octet-stream";
}

// A range holds a fixed list of shape pointers that it does not own. Two views of that list must
// be kept apart: shapes_ gives the numbering a script sees through Count and Item, while live()
// gives the shapes that operations work on. Methods that make or free shapes answer with a new
// range and leave this one's list as it was.
class ShapeRangeObject : public RangeAutomation<ShapeRangeObject, PowerPoint::ShapeRange> {
public:
    ShapeRangeObject(DocRef doc, std::vector<model::Shape*> shapes)
        : doc_(std::move(doc)), shapes_(std::move(shapes)) {}
    static const win::DispatchTable<ShapeRangeObject>& dispatch_table() {
        using S = ShapeRangeObject;
        static const win::DispatchTable<S> table{
            {u"Count", 0x7001, win::getter(&S::places)},
            {u"Item", 0x7000, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
            {u"Delete", 0x7002, win::method([](S& s) {
                 // live() returns its own vector, so deleting shapes does not disturb the loop.
                 for (model::Shape* sh : s.live()) {
                     // The window's selection holds plain pointers too, so the shape is taken out
                     // of it before it is deleted. In the other order the selection would still
                     // list a shape that is gone.
                     std::erase(s.doc_->window().selected_shapes, sh);
                     model::delete_shape(s.doc_->model(), *sh);
                 }
             })},
            {u"ZOrder", 0x7003, win::method([](S& s, long cmd) {
                 // The number is cast straight to model::ZOrderCmd below, so it is checked first,
                 // and the model's enumeration has to keep the same numbering from 0 to 5.
                 if (cmd < 0 || cmd > 5) fail(E_INVALIDARG, u"ShapeRange.ZOrder : Invalid enumeration value.");
                 for (model::Shape* sh : s.live()) model::z_order(s.doc_->model(), *sh, model::ZOrderCmd(cmd));
             }),
             win::params(u"ZOrderCmd")},
            {u"Group", 0x7004, win::method(&S::group)},
            {u"Regroup", 0x7005, win::method(&S::regroup)},
            {u"Ungroup", 0x7006, win::method([](S& s) {
                 std::vector<model::Shape*> out;
                 for (model::Shape* sh : s.live()) {
                     // Before major version 12 a table can be ungrouped into cell shapes. The
                     // continue is needed because a table that went this way must not reach the
                     // group check below. From version 12 on, a table is held to that check like
                     // any other shape.
                     if (major_version() < 12 && sh->has_table()) {
                         for (model::Shape* cell : ungroup_table(s.doc_, *sh)) out.push_back(cell);
                         continue;
                     }
                     if (!sh->is_group())
                         fail(E_FAIL, u"ShapeRange.Ungroup : This member can only be accessed for a group.");
                     for (model::Shape* part : model::ungroup(s.doc_->model(), *sh)) out.push_back(part);
                 }
                 return shape_range_object(s.doc_, out);
             })},
            {u"Select", 0x7007, win::method([](S& s, std::optional<long> replace) {
                 WindowState& w = s.doc_->window();
                 // An omitted Replace becomes -1 and so replaces the selection. Only an explicit 0
                 // adds to it, and only while shapes are what is selected; pointers left from
                 // another kind of selection are dropped.
                 if (replace.value_or(-1) != 0 || w.selection != PowerPoint::ppSelectionShapes)
                     w.selected_shapes.clear();
                 for (model::Shape* sh : s.live()) {
                     // When adding to a selection, a shape already in it is not listed a second
                     // time.
                     if (std::find(w.selected_shapes.begin(), w.selected_shapes.end(), sh) == w.selected_shapes.end())
                         w.selected_shapes.push_back(sh);
                     // The window turns to the slide that holds the shape. Shapes on layouts,
                     // masters and notes pages leave the current slide alone, and the cast to
                     // Slide depends on this kind check. With shapes from several slides the last
                     // one decides.
                     if (sh->owner && sh->owner->kind == model::SheetKind::Slide)
                         w.current = static_cast<model::Slide*>(sh->owner);
                 }
                 // The selection kind and the lists belong together: once shapes are selected, no
                 // slides may remain listed as selected.
                 w.selection = PowerPoint::ppSelectionShapes;
                 w.selected_slides.clear();
             }),
             win::params(u"Replace")},
            {u"Duplicate", 0x7008, win::method([](S& s) {
                 std::vector<model::Shape*> out;
                 // The new range holds the copies, not the shapes they were made from.
                 for (model::Shape* sh : s.live()) out.push_back(&model::duplicate_shape(s.doc_->model(), *sh, 0, 0));
                 return shape_range_object(s.doc_, out);
             })},
            {u"Export", 0x7009,
             win::method([](S& s, std::u16string path, long filter, std::optional<long> width,
                            std::optional<long> height,
                            std::optional<long>) { s.export_to(path, filter, width.value_or(0), height.value_or(0)); }),
             win::params(u"PathName", u"Filter", u"ScaleWidth", u"ScaleHeight", u"ExportMode")},
        };
        return table;
    }
    // Worked out afresh on each call, so shapes deleted since the range was made drop out. The
    // order of shapes_ is kept, but positions in this list can be lower than the places Item uses.
    std::vector<model::Shape*> live() {
        std::vector<model::Shape*> out;
        for (model::Shape* sh : shapes_)
            if (alive(sh)) out.push_back(sh);
        return out;
    }
    // A range keeps the places of its shapes: when one of them goes (a group
    // ungrouped, a shape deleted), the others keep their indexes and the gone
    // one cannot be had any more.
    long places() {
        // The result is not used. The document is asked for its model before the range answers, as
        // the other collections here do too.
        doc_->model();
        return long(shapes_.size());
    }
    // The owner is asked for the shape's id and must give back this very object. Comparing
    // pointers means a different shape carrying the same id is not taken for this one.
    bool alive(const model::Shape* sh) const { return sh->owner && sh->owner->find_shape(sh->id) == sh; }
    // What reads and puts on the range itself reach: the shapes still there.
    long count() { return long(live().size()); }
    // Counts from 0 over the live shapes, unlike item(), which counts from 1 over all places. It
    // pairs with count(), so both have to keep using live().
    IDispatchPtr item_at(long i) { return shape_object(doc_, live().at(size_t(i))); }
    IDispatchPtr item_of(model::Shape* sh) {
        if (!alive(sh)) fail(E_FAIL, u"ShapeRange.Item : The shape has been deleted.");
        return shape_object(doc_, sh);
    }
    // Numbers are checked against all places, but names are looked up among live shapes only, so a
    // deleted shape cannot hide a living one of the same name. Take A, B, C with A deleted: "B" is
    // first among the live shapes, stands second in shapes_, and gives 2. Item(1) still means A
    // and fails in item_of.
    IDispatchPtr item(const VARIANT* index) {
        std::vector<model::Shape*> shapes = live();
        long i = item_index(index, long(shapes_.size()), u"ShapeRange.Item", [&](std::u16string_view n) {
            long at = shape_by_name(shapes, n);
            if (at <= 0) return at;
            // Turns the position among live shapes into the place in the range. The search
            // succeeds because live() only picks from shapes_.
            auto it = std::find(shapes_.begin(), shapes_.end(), shapes[size_t(at - 1)]);
            return long(it - shapes_.begin()) + 1;
        });
        return item_of(shapes_[size_t(i - 1)]);
    }
    // The cell shapes of an ungrouped table go back into their table; any
    // other range is grouped.
    IDispatchPtr regroup() {
        // A null answer means the live shapes were not put back into a table, and the call then
        // goes on as a plain Group, with that method's minimum of two shapes.
        if (model::Shape* table = model::regroup_table(doc_->model(), live())) return shape_object(doc_, table);
        return group();
    }
    IDispatchPtr group() {
        std::vector<model::Shape*> shapes = live();
        // Only live shapes count, so a range made with three shapes fails here once two of them
        // are deleted.
        if (shapes.size() < 2)
            fail(E_FAIL, u"ShapeRange.Group : This member can only be accessed for a range of two or more shapes.");
        return shape_object(doc_, &model::group_shapes(doc_->model(), shapes));
    }
    // PowerPoint renders the range as it looks (a picture's crop and effects
    // included), whatever the filter: the painter writes it as PNG.
    void export_to(const std::u16string& path, long, long width, long height) {
        std::vector<model::Shape*> shapes = live();
        std::string target;
        // One message serves for an empty range, a path that cannot be mapped and a failure of the
        // painter, so a script cannot tell them apart.
        if (shapes.empty() || !win::to_linux_path(path, target))
            fail(E_FAIL, u"ShapeRange.Export : the picture cannot be written.");
        // The painter takes pointers to const shapes, and a vector of plain pointers does not
        // convert to that by itself, so the list is copied.
        std::vector<const model::Shape*> painted(shapes.begin(), shapes.end());
        if (!paint::export_shapes_png(doc_->model(), painted, target, int(width), int(height)))
            fail(E_FAIL, u"ShapeRange.Export : the picture cannot be written.");
    }

private:
    DocRef doc_;
    std::vector<model::Shape*> shapes_;
};

// A view of one sheet that stores no list: each call filters the sheet's shapes again, so indexes
// follow the current sheet and may shift when a placeholder is added or removed.
class PlaceholdersObject : public Automation<PlaceholdersObject, PowerPoint::Placeholders> {
public:
    PlaceholdersObject(DocRef doc, model::SlideBase* sheet) : doc_(std::move(doc)), sheet_(sheet) {}
    static const win::DispatchTable<PlaceholdersObject>& dispatch_table() {
        using S = PlaceholdersObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.list().size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    std::vector<model::Shape*> list() {
        doc_->model();
        std::vector<model::Shape*> out;
        for (auto& s : sheet_->shapes)
            if (s->placeholder) out.push_back(s.get());
        return out;
    }
    // Takes a number only, from 1 up to the current count, where Shapes.Item also takes a name. On
    // a sheet without placeholders every index is out of range.
    IDispatchPtr item(long index) {
        std::vector<model::Shape*> l = list();
        if (index < 1 || index > long(l.size())) fail_range(u"Placeholders.Item", index, long(l.size()));
        return shape_object(doc_, l[size_t(index - 1)]);
    }

private:
    DocRef doc_;
    model::SlideBase* sheet_;
};

// The Shapes collection of one sheet. The Add methods fill in a detached model shape and hand it
// to add(), which puts it on the sheet and wraps it. Objects are made through the cache in
// shapes_object, and the destructor takes them out of it again.
class ShapesObject : public Automation<ShapesObject, PowerPoint::Shapes>, public DocBound {
public:
    ShapesObject(DocRef doc, CacheKey key, model::SlideBase* sheet) : DocBound(std::move(doc), key), sheet_(sheet) {}
    ~ShapesObject() override { leave_cache(dispatch()); }
    static const win::DispatchTable<ShapesObject>& dispatch_table();

    // deck() is called first and its result dropped, so that the document is asked for before the
    // sheet pointer is followed. Go through this method rather than reading sheet_ directly.
    model::SlideBase& sheet() {
        deck();
        return *sheet_;
    }
    std::vector<model::Shape*> all() { return children(sheet().shapes); }
    // Both the ordinary title and the centred title count. The first match in sheet order wins,
    // and null means the sheet has none, which HasTitle reports and Title turns into an error.
    model::Shape* title() {
        for (auto& s : sheet().shapes)
            if (s->placeholder && (s->placeholder->type == "title" || s->placeholder->type == "ctrTitle"))
                return s.get();
        return nullptr;
    }
    // Ownership passes to the sheet here. The wrapper is built on the reference add_shape returns,
    // since the pointer passed in has been moved from.
    IDispatchPtr add(std::unique_ptr<model::Shape> shape) {
        return shape_object(doc_ref(), &model::add_shape(deck(), sheet(), std::move(shape)));
    }
    IDispatchPtr add_picture(const std::u16string& file, long link, float left, float top, float width, float height);
    IDispatchPtr add_ole_object(const VARIANT* left, const VARIANT* top, const VARIANT* width, const VARIANT* height,
                                const std::u16string& prog_id, bool link);

private:
    model::SlideBase* sheet_;
};

// Falls back both when the argument was omitted and when it cannot be turned into a number. A
// given 0 is kept as 0, and text such as "12" is converted.
float number_or(const VARIANT* v, float fallback) {
    _variant_t n;
    if (missing(v) || FAILED(VariantChangeType(&n, v, 0, VT_R4))) return fallback;
    return n.fltVal;
}

// Reads the file and its pixel size first, then either links to the file or stores its bytes in
// the package, and ties the shape to it through a relationship of the sheet. Linked pictures are
// read too, because their default size comes from the file.
IDispatchPtr ShapesObject::add_picture(const std::u16string& file, long link, float left, float top, float width,
                                       float height) {
    std::string path;
    if (!win::to_linux_path(file, path)) fail(E_FAIL, u"Shapes.AddPicture : The specified file wasn't found.");
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(E_FAIL, u"Shapes.AddPicture : The specified file wasn't found.");
    std::ostringstream data;
    data << in.rdbuf();
    std::string bytes = data.str();
    auto [px, py] = image_pixels(bytes);
    if (px <= 0 || py <= 0) fail(E_FAIL, u"Shapes.AddPicture : The picture can't be read.");
    std::string ext = path.substr(path.rfind('.') + 1);
    for (char& c : ext) c = char(std::tolower((unsigned char)c));

    // The checks that can refuse the file come before this point, so a missing or unreadable
    // picture leaves no relationship or part behind.
    model::Presentation& deck = this->deck();
    model::SlideBase& sheet = this->sheet();
    auto shape = std::make_unique<model::Shape>();
    shape->kind = model::ShapeKind::Picture;
    shape->preset_geometry = "rect";
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so a bare file name is
    // kept whole.
    std::u16string base = file.substr(file.find_last_of(u"\\/") + 1);
    shape->name = u"Picture";
    shape->description = base;
    model::Relationship rel;
    // The shape refers to its picture by this id, so the relationship in the sheet's list and
    // picture.rel_id must carry the same one.
    rel.id = sheet.rels.new_id();
    rel.type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    if (link) {
        rel.target = "file:///" + path;
        rel.raw_target = rel.target;
        rel.external = true;
        shape->picture.linked = true;
    } else {
        int n = 1;
        std::string part;
        // Tries numbers from 1 until the name is free. With image1.png and image2.png present, a
        // new PNG becomes image3.png. The extension is part of the name, so image1.jpg would not
        // be in the way.
        do part = "/ppt/media/image" + std::to_string(n++) + "." + ext;
        while (deck.package.has(part));
        deck.package.parts[part] = bytes;
        // The package keeps one content type per extension, and an entry that is already there is
        // left as it is.
        if (!deck.package.default_types.count(ext)) deck.package.default_types[ext] = content_type_of(ext);
        rel.target = part;
        // target keeps the full part name, while raw_target is written relative to the sheet's
        // part. A sheet that has no part name yet gives nothing to be relative to, so the full
        // name is used.
        rel.raw_target = sheet.part_name.empty() ? part : model::Package::relative(sheet.part_name, part);
    }
    sheet.rels.items.push_back(rel);
    shape->picture.rel_id = rel.id;
    shape->picture.target = rel.target;
    shape->picture.content_type = content_type_of(ext);
    shape->fill.kind = model::Fill::Kind::Picture;
    // Pictures come in at their size at 96 dots per inch unless told otherwise.
    double w = width > 0 ? width : px * 72.0 / 96.0, h = height > 0 ? height : py * 72.0 / 96.0;
    shape->xfrm = model::Transform{};
    shape->xfrm->bounds = {pt_emu(left), pt_emu(top), pt_emu(w), pt_emu(h)};
    return add(std::move(shape));
}

// The class must be registered, since its CLSID is looked up before anything is built. The
// position arguments stay variants so that an omitted one can be told from a given 0.
IDispatchPtr ShapesObject::add_ole_object(const VARIANT* left, const VARIANT* top, const VARIANT* width,
                                          const VARIANT* height, const std::u16string& prog_id, bool link) {
    if (prog_id.empty()) fail(E_INVALIDARG, u"Shapes.AddOLEObject : a class name or a file name is needed.");
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(prog_id.c_str(), &clsid)))
        fail(E_FAIL, u"Shapes.AddOLEObject : The server application, source file, or item can't be found.");
    auto shape = std::make_unique<model::Shape>();
    shape->kind = model::ShapeKind::GraphicFrame;
    shape->graphic = model::GraphicKind::Ole;
    shape->ole.prog_id = u8(prog_id);
    shape->ole.linked = link;
    // A class name of a document server is an embedded object; any other
    // class is an ActiveX control.
    static const char16_t* kDocumentServers[] = {u"Excel.", u"Word.",  u"PowerPoint.", u"Package",
                                                 u"Visio.", u"Paint.", u"AcroExch.",   u"MSGraph."};
    // Starts as a control and is cleared when the class name begins with one of the prefixes:
    // Excel.Sheet.8 becomes an embedded object, Forms.CommandButton.1 stays a control.
    shape->ole.is_control = true;
    for (const char16_t* prefix : kDocumentServers)
        if (prog_id.rfind(prefix, 0) == 0) shape->ole.is_control = false;
    // A control is saved by its class, as the deck's control part names it.
    if (shape->ole.is_control) {
        OLECHAR text[CHARS_IN_GUID] = {};
        if (StringFromGUID2(clsid, text, CHARS_IN_GUID) > 0) shape->ole.class_id = u8(text);
    }
    shape->name = u"Object";
    // The size has to be known before the position, because an omitted left or top centres the
    // object. On a slide 720 points wide, the default width of 144 gives a left of (720 - 144) / 2
    // = 288.
    float w = number_or(width, 144), h = number_or(height, 144);
    float slide_w = emu_pt(deck().slide_size.cx), slide_h = emu_pt(deck().slide_size.cy);
    shape->xfrm = model::Transform{};
    shape->xfrm->bounds = {pt_emu(number_or(left, (slide_w - w) / 2)), pt_emu(number_or(top, (slide_h - h) / 2)),
                           pt_emu(w), pt_emu(h)};
    return add(std::move(shape));
}

const win::DispatchTable<ShapesObject>& ShapesObject::dispatch_table() {
    using S = ShapesObject;
    static const win::DispatchTable<S> table{
        {u"Count", 1, win::getter([](S& s) { return long(s.sheet().shapes.size()); })},
        {u"Item", 0, win::method([](S& s, const VARIANT* index) {
             std::vector<model::Shape*> all = s.all();
             long i = item_index(index, long(all.size()), u"Shapes.Item",
                                 [&](std::u16string_view n) { return shape_by_name(all, n); });
             return shape_object(s.doc_ref(), all[size_t(i - 1)]);
         }),
         win::params(u"Index")},
        {u"Range", 2, win::method([](S& s, const VARIANT* index) {
             return shape_range_object(s.doc_ref(), pick(s.all(), index, u"Shapes.Range"));
         }),
         win::params(u"Index")},
        {u"Title", 3, win::getter([](S& s) {
             model::Shape* t = s.title();
             if (!t) fail(E_FAIL, u"Shapes.Title : Invalid request.  This slide does not have a title.");
             return shape_object(s.doc_ref(), t);
         })},
        {u"HasTitle", 4, win::getter([](S& s) { return tri(s.title() != nullptr); })},
        {u"Placeholders", 5,
         win::getter([](S& s) { return (new PlaceholdersObject(s.doc_ref(), &s.sheet()))->take(); })},
        {u"AddLine", 6, win::method([](S& s, float x1, float y1, float x2, float y2) {
             auto line = std::make_unique<model::Shape>();
             line->kind = model::ShapeKind::Connector;
             line->preset_geometry = "line";
             line->name = u"Straight Connector";
             line->xfrm = model::Transform{};
             // A box cannot hold a direction, so it takes the smaller corner and the absolute
             // size, and the flips record which way the line ran. From (100, 50) to (20, 80) the
             // box is at 20, 50 with size 80 x 30, flipped horizontally only.
             line->xfrm->bounds = {pt_emu(std::min(x1, x2)), pt_emu(std::min(y1, y2)), pt_emu(std::abs(x2 - x1)),
                                   pt_emu(std::abs(y2 - y1))};
             line->xfrm->flip_h = x2 < x1;
             line->xfrm->flip_v = y2 < y1;
             line->line.present = true;
             // The line's fill is optional, so it has to be created before its kind and colour can
             // be set.
             line->line.fill.emplace();
             line->line.fill->kind = model::Fill::Kind::Solid;
             line->line.fill->color = model::Color::from_rgb(0);
             line->line.width = 9525;
             return s.add(std::move(line));
         }),
         win::params(u"BeginX", u"BeginY", u"EndX", u"EndY")},
        {u"AddPicture", 7,
         win::method([](S& s, std::u16string file, long link, long, float left, float top, std::optional<float> width,
                        std::optional<float> height) {
             // An omitted size is passed as -1, which add_picture reads as the natural size.
             return s.add_picture(file, link, left, top, width.value_or(-1), height.value_or(-1));
         }),
         win::params(u"FileName", u"LinkToFile", u"SaveWithDocument", u"Left", u"Top", u"Width", u"Height")},
        {u"AddTextbox", 8, win::method([](S& s, long orientation, float left, float top, float width, float height) {
             auto box = std::make_unique<model::Shape>();
             box->is_text_box = true;
             box->preset_geometry = "rect";
             box->name = u"TextBox";
             box->xfrm = model::Transform{};
             box->xfrm->bounds = {pt_emu(left), pt_emu(top), pt_emu(width), pt_emu(height)};
             box->text.emplace();
             // The text body starts with one empty paragraph, so a new box already has a place for
             // text.
             box->text->paragraphs.emplace_back();
             // Only the upward and downward orientations set a direction. Any other value leaves
             // the text body's default.
             if (orientation == Office::msoTextOrientationUpward)
                 box->text->body.vert = "vert270";
             else if (orientation == Office::msoTextOrientationDownward)
                 box->text->body.vert = "vert";
             return s.add(std::move(box));
         }),
         win::params(u"Orientation", u"Left", u"Top", u"Width", u"Height")},
        {u"AddOLEObject", 9,
         win::method([](S& s, const VARIANT* left, const VARIANT* top, const VARIANT* width, const VARIANT* height,
                        std::optional<std::u16string> class_name, std::optional<std::u16string>, std::optional<bool>,
                        std::optional<std::u16string>, std::optional<long>, std::optional<std::u16string>,
                        std::optional<bool> link) {
             return s.add_ole_object(left, top, width, height, class_name.value_or(u""), link.value_or(false));
         }),
         win::params(u"Left", u"Top", u"Width", u"Height", u"ClassName", u"FileName", u"DisplayAsIcon", u"IconFileName",
                     u"IconIndex", u"IconLabel", u"Link")},
        {u"Paste", 10, win::method([](S& s) {
             auto& clip = shape_clipboard();
             if (clip.empty())
                 fail(
                     E_FAIL,
                     u"Shapes.Paste : Invalid request.  Clipboard is empty or contains data which may not be pasted here.");
             std::vector<model::Shape*> added;
             // Each shape is cloned, because add_shape takes ownership and the clipboard must keep
             // its own copy for the next Paste.
             for (auto& c : clip) added.push_back(&model::add_shape(s.deck(), s.sheet(), c->clone()));
             return shape_range_object(s.doc_ref(), added);
         })},
        {u"SelectAll", 11, win::method([](S& s) {
             WindowState& w = s.doc().window();
             w.selected_shapes = s.all();
             // The selection kind has to follow the list: on a sheet without shapes it becomes
             // none rather than an empty shape selection.
             w.selection = w.selected_shapes.empty() ? PowerPoint::ppSelectionNone : PowerPoint::ppSelectionShapes;
         })},
        {u"Parent", 12, win::getter([](S& s) { return sheet_object(s.doc_ref(), &s.sheet()); })},
    };
    return table;
}

// The parts of one group, read from the group on each call, so changes to it show at once. A group
// inside the group counts as one item.
class GroupShapesObject : public Automation<GroupShapesObject, PowerPoint::GroupShapes> {
public:
    GroupShapesObject(DocRef doc, model::Shape* group) : doc_(std::move(doc)), group_(group) {}
    static const win::DispatchTable<GroupShapesObject>& dispatch_table() {
        using S = GroupShapesObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.all().size()); })},
            {u"Item", 0, win::method([](S& s, const VARIANT* index) {
                 std::vector<model::Shape*> all = s.all();
                 long i = item_index(index, long(all.size()), u"GroupShapes.Item",
                                     [&](std::u16string_view n) { return shape_by_name(all, n); });
                 return shape_object(s.doc_, all[size_t(i - 1)]);
             }),
             win::params(u"Index")},
            {u"Range", 2, win::method([](S& s, const VARIANT* index) {
                 return shape_range_object(s.doc_, pick(s.all(), index, u"GroupShapes.Range"));
             }),
             win::params(u"Index")},
        };
        return table;
    }
    std::vector<model::Shape*> all() {
        doc_->model();
        return children(group_->children);
    }

private:
    DocRef doc_;
    model::Shape* group_;
};

// Works on a tag list owned elsewhere in the model. Reads go through tags(), while Add and Delete
// go through the model's edit functions together with the sheet given at construction, rather than
// changing the list here.
class TagsObject : public Automation<TagsObject, PowerPoint::Tags> {
public:
    TagsObject(DocRef doc, model::Tags* tags, model::SlideBase* sheet)
        : doc_(std::move(doc)), tags_(tags), sheet_(sheet) {}
    static const win::DispatchTable<TagsObject>& dispatch_table() {
        using S = TagsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.tags().count()); })},
            {u"Item", 0, win::method([](S& s, std::u16string name) { return s.tags().value(name); }),
             win::params(u"Name")},
            {u"Name", 2, win::method([](S& s, long i) { return s.at(i).first; }), win::params(u"Index")},
            {u"Value", 3, win::method([](S& s, long i) { return s.at(i).second; }), win::params(u"Index")},
            {u"Add", 4, win::method([](S& s, std::u16string name, std::u16string value) {
                 if (name.empty()) fail(E_INVALIDARG, u"Tags.Add : the tag needs a name.");
                 model::set_tag(s.doc_->model(), s.tags(), s.sheet_, name, value);
             }),
             win::params(u"Name", u"Value")},
            {u"Delete", 5, win::method([](S& s, std::u16string name) {
                 model::delete_tag(s.doc_->model(), s.tags(), s.sheet_, name);
             }),
             win::params(u"Name")},
        };
        return table;
    }
    model::Tags& tags() {
        doc_->model();
        return *tags_;
    }
    // Counts from 1. The tags() calls in the check run before tags_ is read directly, so the check
    // has to stay first. The reference points into the list itself; the Name and Value entries
    // copy the string out of it.
    const std::pair<std::u16string, std::u16string>& at(long i) {
        if (i < 1 || i > tags().count()) fail_range(u"Tags.Name", i, tags().count());
        return tags_->items[size_t(i - 1)];
    }

private:
    DocRef doc_;
    model::Tags* tags_;
    model::SlideBase* sheet_;
};

}  // namespace

// The key includes the sheet pointer, so each sheet has its own cache entry. The other collections
// below are built anew on each call.
IDispatchPtr shapes_object(const DocRef& doc, model::SlideBase* sheet) {
    return cached<ShapesObject>(doc, CacheKey{kShapesObject, sheet, 0}, sheet);
}
IDispatchPtr group_shapes_object(const DocRef& doc, model::Shape* group) {
    return (new GroupShapesObject(doc, group))->take();
}
IDispatchPtr shape_range_object(const DocRef& doc, std::vector<model::Shape*> shapes) {
    return (new ShapeRangeObject(doc, std::move(shapes)))->take();
}
IDispatchPtr tags_object(const DocRef& doc, model::Tags* tags, model::SlideBase* sheet) {
    return (new TagsObject(doc, tags, sheet))->take();
}

}  // namespace powerpoint::om
