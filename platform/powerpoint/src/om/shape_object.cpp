// Shape: geometry, identity, z-order, editing, and the format, text, table
// and media objects a shape hands out. A table cell's shape answers the
// members that make sense for a cell (bounds from the grid, text, fill).
#include "shape_object.h"

#include <cmath>
#include <filesystem>

#include "control_state.h"
#include "objects.h"
#include "ole_documents.h"
#include "powerpoint/layout/table_grid.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/slide.h"
#include "win/com_apartment.h"
#include "win/files.h"

namespace powerpoint::om {

// One list for the whole process, created on first use and shared by all decks. It owns its shapes
// as clones, so a copied shape outlives the deletion of the original. Shape.Copy replaces the
// contents and does not add to them.
std::vector<std::unique_ptr<model::Shape>>& shape_clipboard() {
    static std::vector<std::unique_ptr<model::Shape>> shapes;
    return shapes;
}

// For an ordinary shape the pointer is the shape itself. For a table cell it is the frame that
// holds the table, and row and column pick the cell; shape() then returns the frame, so members
// that differ for a cell must test is_cell() first.
ShapeObject::ShapeObject(DocRef doc, CacheKey key, model::Shape* shape, int row, int col)
    : DocBound(std::move(doc), key), shape_(shape), row_(row), col_(col) {}

ShapeObject::~ShapeObject() { leave_cache(dispatch()); }

model::Shape& ShapeObject::shape() {
    // The result is dropped; the call comes first so that whatever deck() refuses is refused
    // before the shape is looked at.
    deck();
    model::SlideBase* owner = shape_->owner;
    // A shape counts as present only when its owning sheet finds this very pointer under its id.
    // Finding another shape with the same id is a failure too. Callers may therefore rely on owner
    // being set in the shape they get back.
    if (!owner || owner->find_shape(shape_->id) != shape_)
        fail(E_FAIL, u"Shape (unknown member) : Invalid request.  The shape has been deleted.");
    return *shape_;
}

namespace {

// The order of the tests matters. A group answers first, then a custom outline, then a missing
// preset, and only then is the name looked up. The numbers follow the enumeration and not the look
// of the names: "ribbon2" is 97 and "ribbon" 98, while "pentagon" is 12 and "homePlate" 51.
long auto_shape_type(const model::Shape& s) {
    if (s.kind == model::ShapeKind::Group) return Office::msoShapeMixed;
    if (s.custom_geometry) return Office::msoShapeNotPrimitive;
    // prstGeom names (ECMA-376 ST_ShapeType) to MsoAutoShapeType; a name
    // not listed (the line callouts among them) reads as msoShapeNotPrimitive.
    static const std::pair<const char*, long> kPresets[] = {
        {"rect", 1},
        {"parallelogram", 2},
        {"trapezoid", 3},
        {"diamond", 4},
        {"roundRect", 5},
        {"octagon", 6},
        {"triangle", 7},
        {"rtTriangle", 8},
        {"ellipse", 9},
        {"hexagon", 10},
        {"plus", 11},
        {"pentagon", 12},
        {"can", 13},
        {"cube", 14},
        {"bevel", 15},
        {"foldedCorner", 16},
        {"smileyFace", 17},
        {"donut", 18},
        {"noSmoking", 19},
        {"blockArc", 20},
        {"heart", 21},
        {"lightningBolt", 22},
        {"sun", 23},
        {"moon", 24},
        {"arc", 25},
        {"bracketPair", 26},
        {"bracePair", 27},
        {"plaque", 28},
        {"leftBracket", 29},
        {"rightBracket", 30},
        {"leftBrace", 31},
        {"rightBrace", 32},
        {"rightArrow", 33},
        {"leftArrow", 34},
        {"upArrow", 35},
        {"downArrow", 36},
        {"leftRightArrow", 37},
        {"upDownArrow", 38},
        {"quadArrow", 39},
        {"leftRightUpArrow", 40},
        {"bentArrow", 41},
        {"uturnArrow", 42},
        {"leftUpArrow", 43},
        {"bentUpArrow", 44},
        {"curvedRightArrow", 45},
        {"curvedLeftArrow", 46},
        {"curvedUpArrow", 47},
        {"curvedDownArrow", 48},
        {"stripedRightArrow", 49},
        {"notchedRightArrow", 50},
        {"homePlate", 51},
        {"chevron", 52},
        {"rightArrowCallout", 53},
        {"leftArrowCallout", 54},
        {"upArrowCallout", 55},
        {"downArrowCallout", 56},
        {"leftRightArrowCallout", 57},
        {"upDownArrowCallout", 58},
        {"quadArrowCallout", 59},
        {"circularArrow", 60},
        {"flowChartProcess", 61},
        {"flowChartAlternateProcess", 62},
        {"flowChartDecision", 63},
        {"flowChartInputOutput", 64},
        {"flowChartPredefinedProcess", 65},
        {"flowChartInternalStorage", 66},
        {"flowChartDocument", 67},
        {"flowChartMultidocument", 68},
        {"flowChartTerminator", 69},
        {"flowChartPreparation", 70},
        {"flowChartManualInput", 71},
        {"flowChartManualOperation", 72},
        {"flowChartConnector", 73},
        {"flowChartOffpageConnector", 74},
        {"flowChartPunchedCard", 75},
        {"flowChartPunchedTape", 76},
        {"flowChartSummingJunction", 77},
        {"flowChartOr", 78},
        {"flowChartCollate", 79},
        {"flowChartSort", 80},
        {"flowChartExtract", 81},
        {"flowChartMerge", 82},
        {"flowChartOnlineStorage", 83},
        {"flowChartDelay", 84},
        {"flowChartMagneticTape", 85},
        {"flowChartMagneticDisk", 86},
        {"flowChartMagneticDrum", 87},
        {"flowChartDisplay", 88},
        {"irregularSeal1", 89},
        {"irregularSeal2", 90},
        {"star4", 91},
        {"star5", 92},
        {"star8", 93},
        {"star16", 94},
        {"star24", 95},
        {"star32", 96},
        {"ribbon2", 97},
        {"ribbon", 98},
        {"ellipseRibbon2", 99},
        {"ellipseRibbon", 100},
        {"verticalScroll", 101},
        {"horizontalScroll", 102},
        {"wave", 103},
        {"doubleWave", 104},
        {"wedgeRectCallout", 105},
        {"wedgeRoundRectCallout", 106},
        {"wedgeEllipseCallout", 107},
        {"cloudCallout", 108},
        {"actionButtonBlank", 125},
        {"actionButtonHome", 126},
        {"actionButtonHelp", 127},
        {"actionButtonInformation", 128},
        {"actionButtonBackPrevious", 129},
        {"actionButtonForwardNext", 130},
        {"actionButtonBeginning", 131},
        {"actionButtonEnd", 132},
        {"actionButtonReturn", 133},
        {"actionButtonDocument", 134},
        {"actionButtonSound", 135},
        {"actionButtonMovie", 136},
        {"flowChartOfflineStorage", 139},
        {"leftRightRibbon", 140},
        {"diagStripe", 141},
        {"pie", 142},
        {"nonIsoscelesTrapezoid", 143},
        {"decagon", 144},
        {"heptagon", 145},
        {"dodecagon", 146},
        {"star6", 147},
        {"star7", 148},
        {"star10", 149},
        {"star12", 150},
        {"round1Rect", 151},
        {"round2SameRect", 152},
        {"round2DiagRect", 153},
        {"snipRoundRect", 154},
        {"snip1Rect", 155},
        {"snip2SameRect", 156},
        {"snip2DiagRect", 157},
        {"frame", 158},
        {"halfFrame", 159},
        {"teardrop", 160},
        {"chord", 161},
        {"corner", 162},
        {"mathPlus", 163},
        {"mathMinus", 164},
        {"mathMultiply", 165},
        {"mathDivide", 166},
        {"mathEqual", 167},
        {"mathNotEqual", 168},
        {"cornerTabs", 169},
        {"squareTabs", 170},
        {"plaqueTabs", 171},
        {"gear6", 172},
        {"gear9", 173},
        {"funnel", 174},
        {"pieWedge", 175},
        {"leftCircularArrow", 176},
        {"leftRightCircularArrow", 177},
        {"swooshArrow", 178},
        {"cloud", 179},
        {"chartX", 180},
        {"chartStar", 181},
        {"chartPlus", 182},
        {"lineInv", 183},
    };
    // Pictures and graphic frames such as tables and charts may carry no preset at all, yet they
    // fill a plain box, so they read as a rectangle. Any other shape without a preset is not a
    // primitive.
    if (s.preset_geometry.empty())
        return s.kind == model::ShapeKind::Picture || s.kind == model::ShapeKind::GraphicFrame
                   ? Office::msoShapeRectangle
                   : Office::msoShapeNotPrimitive;
    for (auto [name, value] : kPresets)
        if (s.preset_geometry == name) return value;
    return Office::msoShapeNotPrimitive;
}

// Goes by the model's own type and changes a single case. PlaceholderFormat.ContainedType does not
// come through here and reports SmartArt as such.
long shape_type(const model::Shape& s) {
    long t = long(s.mso_type());
    // Versions before 14 know SmartArt as a diagram.
    if (t == Office::msoSmartArt && major_version() < 14) return Office::msoDiagram;
    return t;
}

// Decides whether LinkFormat may be handed out. For pictures and OLE objects the link flag counts
// only when the shape is of that kind, while a linked media file counts on a shape of any kind.
bool is_linked(const model::Shape& s) {
    return (s.kind == model::ShapeKind::Picture && s.picture.linked) ||
           (s.graphic == model::GraphicKind::Ole && s.ole.linked) || s.media.linked;
}

// ---- OLEFormat, LinkFormat, MediaFormat, PlaceholderFormat ----

class OleFormatObject : public Automation<OleFormatObject, PowerPoint::OLEFormat> {
public:
    // The shape is a plain pointer that this object does not own. ShapeObject checks it through
    // shape() and tests for an OLE object before creating this one.
    OleFormatObject(DocRef doc, model::Shape* shape) : doc_(std::move(doc)), shape_(shape) {}
    static const win::DispatchTable<OleFormatObject>& dispatch_table() {
        using S = OleFormatObject;
        static const win::DispatchTable<S> table{
            {u"ProgID", 1, win::getter([](S& s) { return ole_prog_id(s.shape_->ole); })},
            {u"Object", 2, win::getter(&S::object)},
            {u"DoVerb", 3, win::method([](S&, std::optional<long>) {}), win::params(u"Index")},
            {u"Activate", 4, win::method([](S&) {})},
        };
        return table;
    }
    // The running object: the class the ProgID names, created through COM as
    // PowerPoint's OLE container would start it. A control runs once per
    // shape, whichever OLEFormat asks for it.
    IDispatchPtr object() {
        // The first successful result is kept, so repeated reads of Object through this OLEFormat
        // give the same running object. A failed start throws before anything is stored, and the
        // next read tries again.
        if (object_) return object_;
        // Embedded Word, Excel and PowerPoint documents open from the deck's own part.
        if ((object_ = make_ole_document(doc_, *shape_))) return object_;
        // The order of the three ways matters: embedded documents were tried above, then controls,
        // then any other server. start_control() runs only when the document has no control for
        // this shape yet. running_control() compares the shape pointer as well as the instance
        // number, so a copy that carries the same number still gets a control of its own.
        if (shape_->ole.is_control) return object_ = doc_->running_control(*shape_, [&] { return start_control(); });
        return object_ = start_server();
    }

private:
    IDispatchPtr start_control() {
        // A control from a deck knows its class, not its ProgID.
        if (shape_->ole.prog_id.empty()) return make_control(shape_->ole);
        // The control has to be running before its saved state can be loaded into it, and it is
        // returned only after that. The caller never sees it with its default state first.
        IDispatchPtr control = start_server();
        load_control_state(control, shape_->ole);
        return control;
    }

    IDispatchPtr start_server() {
        CLSID clsid;
        std::u16string prog = u16(shape_->ole.prog_id);
        IDispatch* object = nullptr;
        // The class id is filled in only when this succeeds, and the next step is skipped
        // otherwise. A ProgID that is not registered therefore ends in the same error as a server
        // that does not start, with the original HRESULT kept.
        HRESULT hr = CLSIDFromProgID(prog.c_str(), &clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object));
        if (FAILED(hr)) fail(hr, u"OLEFormat.Object : the object's server (" + prog + u") cannot be started.");
        // CoCreateInstance already returned the object with one reference. Passing false lets the
        // smart pointer take that reference over; true would add a second one that nobody
        // releases, and the server would stay alive.
        return IDispatchPtr(object, false);
    }

    DocRef doc_;
    model::Shape* shape_;
    IDispatchPtr object_;
};

// The target of a link is kept in one of three places, by the kind of shape. The setter and
// source() test them in the same order, OLE object, media, then picture, and must stay in step, or
// a script would read back a different target from the one it set.
class LinkFormatObject : public Automation<LinkFormatObject, PowerPoint::LinkFormat> {
public:
    LinkFormatObject(DocRef doc, model::Shape* shape) : doc_(std::move(doc)), shape_(shape) {}
    static const win::DispatchTable<LinkFormatObject>& dispatch_table() {
        using S = LinkFormatObject;
        static const win::DispatchTable<S> table{
            {u"SourceFullName", 1, win::getter(&S::source), win::setter([](S& s, std::u16string v) {
                 // The target is stored as the script gave it, in UTF-8. Slashes and relative
                 // paths are dealt with only on reading, in source().
                 std::string target = u8(v);
                 model::modify_shape(s.doc_->model(), *s.shape_, [&](model::Shape& sh) {
                     if (sh.graphic == model::GraphicKind::Ole)
                         sh.ole.target = target;
                     else if (sh.media.linked)
                         sh.media.link_target = target;
                     else
                         sh.picture.target = target;
                 });
             })},
            {u"Update", 2, win::method([](S&) {})},
            {u"AutoUpdate", 3, win::getter([](S& s) { return long(s.shape_->ole.update_automatic ? 2 : 1); })},
        };
        return table;
    }
    std::u16string source() const {
        const model::Shape& s = *shape_;
        const std::string& t = s.graphic == model::GraphicKind::Ole ? s.ole.target
                               : s.media.linked                     ? s.media.link_target
                                                                    : s.picture.target;
        // Relationship targets of links are file URLs or paths as written.
        std::string path = t.rfind("file:///", 0) == 0 ? t.substr(8) : t;
        std::u16string out = u16(path);
        for (char16_t& c : out)
            if (c == u'/') c = u'\\';
        // A relative target is the presentation's neighbour: the full name
        // is the path from the presentation's folder.
        const bool absolute = !out.empty() && (out[0] == u'\\' || (out.size() > 1 && out[1] == u':'));
        const std::string& deck = doc_->model().path;
        // An empty target stays empty and does not turn into the folder's name. A deck without a
        // path, such as one not saved yet, has no folder to start from, so a relative target is
        // returned as it is.
        if (!absolute && !out.empty() && !deck.empty()) {
            std::u16string folder = win::to_windows_path(std::filesystem::path(deck).parent_path().string());
            // The separator is added only when it is missing, because a drive root such as "C:\"
            // already ends in one. For a deck in C:\Decks, "media/clip.mp4" gives
            // "C:\Decks\media\clip.mp4".
            if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
            out = folder + out;
        }
        return out;
    }

private:
    DocRef doc_;
    model::Shape* shape_;
};

class MediaFormatObject : public Automation<MediaFormatObject> {
public:
    // Takes no document because its members only read the shape's media record. IsEmbedded and
    // IsLinked can both be false, when the media is neither linked nor has an embedded target.
    // StartPoint and EndPoint are milliseconds.
    explicit MediaFormatObject(model::Shape* shape) : shape_(shape) {}
    static const win::DispatchTable<MediaFormatObject>& dispatch_table() {
        using S = MediaFormatObject;
        static const win::DispatchTable<S> table{
            {u"IsEmbedded", 1,
             win::getter([](S& s) { return !s.shape_->media.linked && !s.shape_->media.embed_target.empty(); })},
            {u"IsLinked", 2, win::getter([](S& s) { return s.shape_->media.linked; })},
            {u"StartPoint", 3, win::getter([](S& s) { return long(s.shape_->media.trim_start_ms); })},
            {u"EndPoint", 4, win::getter([](S& s) { return long(s.shape_->media.trim_end_ms); })},
            {u"Volume", 5, win::getter([](S&) { return 1.0f; })},
            {u"Muted", 6, win::getter([](S&) { return false; })},
        };
        return table;
    }

private:
    model::Shape* shape_;
};

class PlaceholderFormatObject : public Automation<PlaceholderFormatObject, PowerPoint::PlaceholderFormat> {
public:
    // The shape must have a placeholder record, since Type reads it without a test.
    // Shape.PlaceholderFormat makes sure of that before it creates this object.
    explicit PlaceholderFormatObject(model::Shape* shape) : shape_(shape) {}
    static const win::DispatchTable<PlaceholderFormatObject>& dispatch_table() {
        using S = PlaceholderFormatObject;
        static const win::DispatchTable<S> table{
            {u"Type", 1, win::getter([](S& s) { return long(s.shape_->placeholder->pp_type()); })},
            {u"ContainedType", 2, win::getter(&S::contained_type)},
            {u"Name", 3, win::getter([](S& s) { return s.shape_->name; })},
        };
        return table;
    }
    // What an object placeholder holds: a picture, table, chart or SmartArt
    // put into it, or an auto shape while it holds text or nothing.
    long contained_type() const {
        const model::Shape& s = *shape_;
        // The shape's kind decides first, and the graphic kind is looked at only for a graphic
        // frame. A frame with a graphic of no listed kind reads as msoGraphic.
        switch (s.kind) {
            case model::ShapeKind::Picture:
                return Office::msoPicture;
            case model::ShapeKind::GraphicFrame:
                switch (s.graphic) {
                    case model::GraphicKind::Table:
                        return Office::msoTable;
                    case model::GraphicKind::Chart:
                        return Office::msoChart;
                    case model::GraphicKind::Diagram:
                        return Office::msoSmartArt;
                    case model::GraphicKind::Ole:
                        return Office::msoEmbeddedOLEObject;
                    default:
                        return Office::msoGraphic;
                }
            default:
                return Office::msoAutoShape;
        }
    }

protected:
    std::span<const VersionGate> gates() const override {
        // ContainedType is tied to version 14, the same version from which shape_type() reports
        // SmartArt as such, so contained_type() has no need of the older diagram value.
        static const VersionGate gates[] = {{u"ContainedType", 14}};
        return gates;
    }

private:
    model::Shape* shape_;
};

// The cell whose shape a cell's ShapeObject is (the first of its merge).
model::TableCell& cell_of(model::Shape& frame, int row, int col) {
    model::TableCell* cell = frame.table.cell(row, col);
    // Rows and columns can be removed while a script still holds the cell's shape. The frame is
    // then still there and shape() succeeds, so the missing cell has to be caught here.
    if (!cell) fail(E_FAIL, u"Shape (unknown member) : Invalid request.  The cell no longer exists.");
    return *cell;
}

// Returns its argument, so a caller can check the shape and pass it on in one expression. The
// member name goes into the error text, which tells the script what it asked for.
model::Shape& require_group(model::Shape& s, std::u16string_view member) {
    if (!s.is_group()) fail(E_FAIL, std::u16string(member) + u" : This member can only be accessed for a group.");
    return s;
}

}  // namespace

// Picks one of four sources for the bounds. The cell test has to come first: for a cell, shape()
// returns the table's frame, and a later branch would answer with the bounds of the whole table.
model::RectPt ShapeObject::bounds_pt() {
    model::Shape& s = shape();
    // A table's rows grow to fit their text, and its frame with them.
    if (is_cell()) return model::to_points(layout::cached_table_grid(s).cell_rect(s.table, row_, col_));
    // This shape is not a cell object itself but carries a link to a table cell, so its place also
    // comes from the grid of that table. The link's table is the frame shape, and the frame's own
    // table holds the rows and columns.
    if (const model::Shape::CellOf& of = s.cell_of; of.table)
        return model::to_points(layout::cached_table_grid(*of.table).cell_rect(of.table->table, of.row, of.col));
    if (s.has_table()) return model::to_points(layout::table_frame_bounds(s, layout::cached_table_grid(s)));
    return model::to_points(s.bounds());
}

// Takes points and hands EMU to the model, so 72 points become 914400. Both kinds of cell are
// refused, by the same two tests bounds_pt() uses, because their place is worked out from the grid
// and is not stored with them.
void ShapeObject::set_bounds_pt(const model::RectPt& r) {
    model::Shape& s = shape();
    if (is_cell() || s.cell_of.table) fail(E_FAIL, u"Shape : the bounds of a table cell follow its row and column.");
    model::set_bounds(deck(), s, {pt_emu(r.left), pt_emu(r.top), pt_emu(r.width), pt_emu(r.height)});
}

// Shape.Select passes true when its argument is left out or is any value but 0. Cells go in as
// their table's frame, since that is what shape() returns for them.
void ShapeObject::select(bool replace) {
    model::Shape& s = shape();
    WindowState& w = doc().window();
    // The window moves to the shape's slide. For a shape on a master or layout the current slide
    // stays as it was; the kind test is also what makes the cast to Slide valid.
    if (s.owner && s.owner->kind == model::SheetKind::Slide) w.current = static_cast<model::Slide*>(s.owner);
    // Reads the selection kind before it is overwritten below. Shapes left over from an earlier
    // selection are dropped when slides or text were selected since, even if the script asked to
    // extend the selection.
    if (replace || w.selection != PowerPoint::ppSelectionShapes) w.selected_shapes.clear();
    // A shape is listed once, however often it is selected. With A selected, adding B gives A, B,
    // and adding A again changes nothing.
    if (std::find(w.selected_shapes.begin(), w.selected_shapes.end(), &s) == w.selected_shapes.end())
        w.selected_shapes.push_back(&s);
    w.selection = PowerPoint::ppSelectionShapes;
    w.selected_slides.clear();
}

std::span<const VersionGate> ShapeObject::gates() const {
    // The names must match those in the dispatch table below. The numbers are major versions;
    // members not listed have no gate from this class.
    static const VersionGate gates[] = {{u"TextFrame2", 12}, {u"SoftEdge", 12},    {u"Glow", 12},
                                        {u"Reflection", 12}, {u"MediaFormat", 14}, {u"HasSmartArt", 14},
                                        {u"HasChart", 12},   {u"Title", 14},       {u"ParentGroup", 10}};
    return gates;
}

const win::DispatchTable<ShapeObject>& ShapeObject::dispatch_table() {
    using S = ShapeObject;
    // Routes property changes through shape(), which refuses a deleted shape, and then through
    // modify_shape(). For a cell the change receives the frame, so a setter with a value per cell
    // has to go on to cell_of(). Setters capture this helper by value because the table is static
    // and outlives it.
    auto modify = [](S& s, const std::function<void(model::Shape&)>& change) {
        model::modify_shape(s.deck(), s.shape(), change);
    };
    static const win::DispatchTable<S> table{
        {u"Type", 1,
         win::getter([](S& s) { return s.is_cell() ? long(Office::msoAutoShape) : shape_type(s.shape()); })},
        // A cell's shape has a name and alternative text of its own.
        {u"Name", 2,
         win::getter([](S& s) { return s.is_cell() ? cell_of(s.shape(), s.row_, s.col_).name : s.shape().name; }),
         win::setter([modify](S& s, std::u16string v) {
             // The cell is looked up in the shape handed to the change, not fetched before it, so
             // the name is written to the object that modify_shape() is working on.
             modify(s, [&](model::Shape& sh) { (s.is_cell() ? cell_of(sh, s.row_, s.col_).name : sh.name) = v; });
         })},
        {u"Id", 3, win::getter([](S& s) { return s.is_cell() ? 0L : long(s.shape().id); })},
        {u"Visible", 4, win::getter([](S& s) { return tri(s.is_cell() || !s.shape().hidden); }),
         win::setter([modify](S& s, long v) { modify(s, [&](model::Shape& sh) { sh.hidden = !from_tri(v); }); })},
        {u"Left", 5, win::getter([](S& s) { return float(s.bounds_pt().left); }), win::setter([](S& s, float v) {
             // The model takes the four bounds together, so each of the four setters reads them
             // all, replaces one and writes them back. For a cell the reading works and
             // set_bounds_pt() then refuses the write.
             auto r = s.bounds_pt();
             r.left = v;
             s.set_bounds_pt(r);
         })},
        {u"Top", 6, win::getter([](S& s) { return float(s.bounds_pt().top); }), win::setter([](S& s, float v) {
             auto r = s.bounds_pt();
             r.top = v;
             s.set_bounds_pt(r);
         })},
        {u"Width", 7, win::getter([](S& s) { return float(s.bounds_pt().width); }), win::setter([](S& s, float v) {
             auto r = s.bounds_pt();
             r.width = v;
             s.set_bounds_pt(r);
         })},
        {u"Height", 8, win::getter([](S& s) { return float(s.bounds_pt().height); }), win::setter([](S& s, float v) {
             auto r = s.bounds_pt();
             r.height = v;
             s.set_bounds_pt(r);
         })},
        {u"Rotation", 9, win::getter([](S& s) {
             if (s.is_cell()) return 0.0f;
             // The effective transform includes what a placeholder inherits, so a shape without a
             // transform of its own still reads correctly. Angles are stored in 60000ths of a
             // degree: 2700000 reads as 45.
             auto t = s.shape().effective_xfrm();
             return t ? float(t->rotation / 60000.0) : 0.0f;
         }),
         win::setter([modify](S& s, float v) {
             modify(s, [&](model::Shape& sh) {
                 // Brings the angle into the range from 0 up to 360 before it is stored. fmod
                 // keeps the sign, hence the correction: -90 stays -90, becomes 270 and is stored
                 // as 16200000, while 725 becomes 5.
                 double deg = std::fmod(double(v), 360.0);
                 if (deg < 0) deg += 360.0;
                 // A shape that inherits its place has no transform of its own to write to. The
                 // inherited one is copied first, so that setting the rotation keeps position and
                 // size and does not reset them to zero.
                 if (!sh.xfrm) sh.xfrm = sh.effective_xfrm().value_or(model::Transform{});
                 sh.xfrm->rotation = int(std::lround(deg * 60000.0));
             });
         })},
        {u"ZOrderPosition", 10, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             // The owner is used without a test because shape() has already failed for a shape
             // without one. A cell gives the position of its table's frame.
             return long(sh.owner->z_order_position(sh));
         })},
        {u"ZOrder", 11, win::method([](S& s, long cmd) {
             // Checked before the cast below, since a number outside 0 to 5 names no command of
             // the enumeration.
             if (cmd < 0 || cmd > 5) fail(E_INVALIDARG, u"Shape.ZOrder : Invalid enumeration value.");
             model::z_order(s.deck(), s.shape(), model::ZOrderCmd(cmd));
         }),
         win::params(u"ZOrderCmd")},
        {u"Duplicate", 12, win::method([](S& s) {
             // The copy's control starts from the state the original's has now.
             s.doc().store_control_state(s.shape());
             // The new shape is handed back as a range of one, so a script can go on with it
             // without searching the slide.
             model::Shape& copy = model::duplicate_shape(s.deck(), s.shape(), 0, 0);
             return shape_range_object(s.doc_ref(), {&copy});
         })},
        {u"Copy", 13, win::method([](S& s) {
             model::Shape& sh = s.shape();
             // Must come before the clone: a running control keeps its current state outside the
             // model, and the clone would otherwise carry the state of the last store.
             s.doc().store_control_state(sh);
             auto& clip = shape_clipboard();
             clip.clear();
             // The clone is cut off from the deck, so later edits to the original do not reach
             // what will be pasted.
             clip.push_back(sh.clone());
             // The handler is optional and is called last, when the internal clipboard already
             // holds the shape. It gets the original, not the clone.
             if (const CopyHandler& handler = copy_handler()) handler(sh);
         })},
        {u"Delete", 14, win::method([](S& s) {
             model::Shape& sh = s.shape();
             // Done before the deletion, so that the window's selection is not left with a pointer
             // to a shape that is gone.
             std::erase(s.doc().window().selected_shapes, &sh);
             model::delete_shape(s.deck(), sh);
         })},
        {u"Ungroup", 15, win::method([](S& s) {
             // Before version 12 a table behaves as a group of cell shapes, so it can be
             // ungrouped. From 12 on a table goes to the group check below and fails there, as
             // does a cell in any version.
             if (!s.is_cell() && major_version() < 12 && s.shape().has_table())
                 return shape_range_object(s.doc_ref(), ungroup_table(s.doc_ref(), s.shape()));
             std::vector<model::Shape*> parts = model::ungroup(s.deck(), require_group(s.shape(), u"Shape.Ungroup"));
             return shape_range_object(s.doc_ref(), parts);
         })},
        {u"GroupItems", 16, win::getter([](S& s) {
             // The same rule as in Ungroup: an older version sees a table's cells as group items.
             // The two conditions have to stay alike, or a table could be listed as a group but
             // not ungrouped.
             if (!s.is_cell() && major_version() < 12 && s.shape().has_table())
                 return table_cell_items_object(s.doc_ref(), &s.shape());
             return group_shapes_object(s.doc_ref(), &require_group(s.shape(), u"Shape.GroupItems"));
         })},
        {u"ParentGroup", 17, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             // Tested here because a shape directly on the sheet has no parent group, and
             // shape_object() would be given a null pointer.
             if (!sh.parent) fail(E_FAIL, u"Shape.ParentGroup : This member can only be accessed for a group item.");
             return shape_object(s.doc_ref(), sh.parent);
         })},
        {u"AutoShapeType", 18, win::getter([](S& s) { return s.is_cell() ? 1L : auto_shape_type(s.shape()); }),
         win::setter([](S&, long) {})},
        {u"AlternativeText", 19, win::getter([](S& s) {
             // A cell has its own description in the table model. Without the test, each cell
             // would answer with the text of the whole table.
             return s.is_cell() ? cell_of(s.shape(), s.row_, s.col_).description : s.shape().description;
         }),
         win::setter([modify](S& s, std::u16string v) {
             modify(s, [&](model::Shape& sh) {
                 (s.is_cell() ? cell_of(sh, s.row_, s.col_).description : sh.description) = v;
             });
         })},
        {u"Title", 20, win::getter([](S& s) { return s.is_cell() ? std::u16string() : s.shape().title; }),
         win::setter([modify](S& s, std::u16string v) { modify(s, [&](model::Shape& sh) { sh.title = v; }); })},
        {u"Tags", 21, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             // Passes the address of the shape's own tag list, so changes made through the tags
             // object land in the shape. The sheet goes along with it.
             return tags_object(s.doc_ref(), &sh.tags, sh.owner);
         })},
        {u"PlaceholderFormat", 22, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             // A table's frame can itself be a placeholder, and shape() returns that frame for a
             // cell. The cell test keeps a cell from answering with the placeholder of its table.
             if (s.is_cell() || !sh.placeholder)
                 fail(E_FAIL, u"Shape.PlaceholderFormat : This property applies only to placeholders.");
             return (new PlaceholderFormatObject(&sh))->take();
         })},
        {u"HasTextFrame", 23, win::getter([](S& s) { return tri(s.is_cell() || s.shape().has_text_frame()); })},
        {u"TextFrame", 24, win::getter([](S& s) {
             // A cell can hold text in any case, so only other shapes are tested. The frame behind
             // a cell is not the text's owner, which is why text_host() is passed on and not the
             // shape.
             if (!s.is_cell() && !s.shape().has_text_frame())
                 fail(E_FAIL, u"Shape.TextFrame : This shape does not have a text frame.");
             return text_frame_object(s.doc_ref(), s.text_host());
         })},
        {u"HasTable", 25, win::getter([](S& s) { return tri(!s.is_cell() && s.shape().has_table()); })},
        {u"Table", 26, win::getter([](S& s) {
             if (s.is_cell() || !s.shape().has_table())
                 fail(E_FAIL, u"Shape.Table : This shape does not have a table.");
             return table_object(s.doc_ref(), &s.shape());
         })},
        {u"Fill", 27, win::getter([](S& s) {
             // The result is dropped; the call makes a deleted shape fail here, before text_host()
             // is used. The fill belongs to the text host, so a cell gets its own fill and not the
             // frame's.
             s.shape();
             return fill_object(s.doc_ref(), s.text_host());
         })},
        {u"Line", 28, win::getter([](S& s) { return line_object(s.doc_ref(), &s.shape()); })},
        {u"Shadow", 29, win::getter([](S& s) { return shadow_object(s.doc_ref(), &s.shape()); })},
        {u"ThreeD", 30, win::getter([](S& s) { return effect_format_object(s.doc_ref(), &s.shape(), 0); })},
        {u"SoftEdge", 31, win::getter([](S& s) { return effect_format_object(s.doc_ref(), &s.shape(), 1); })},
        {u"Glow", 32, win::getter([](S& s) { return effect_format_object(s.doc_ref(), &s.shape(), 2); })},
        {u"Reflection", 33, win::getter([](S& s) { return effect_format_object(s.doc_ref(), &s.shape(), 3); })},
        {u"PictureFormat", 34, win::getter([](S& s) { return picture_format_object(s.doc_ref(), &s.shape()); })},
        {u"TextEffect", 35, win::getter([](S& s) { return effect_format_object(s.doc_ref(), &s.shape(), 4); })},
        {u"OLEFormat", 36, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             // This test is what allows OleFormatObject to read the shape's OLE record without
             // checking again.
             if (sh.graphic != model::GraphicKind::Ole)
                 fail(E_FAIL, u"Shape.OLEFormat : This member can only be accessed for an OLE object.");
             return (new OleFormatObject(s.doc_ref(), &sh))->take();
         })},
        {u"LinkFormat", 37, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             // Uses the same three link flags that LinkFormatObject chooses its target by, so the
             // object always has a link to describe.
             if (!is_linked(sh))
                 fail(E_FAIL, u"Shape.LinkFormat : This member can only be accessed for a linked object.");
             return (new LinkFormatObject(s.doc_ref(), &sh))->take();
         })},
        {u"MediaType", 38, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             if (sh.mso_type() != model::MsoShapeType::Media)
                 fail(E_FAIL, u"Shape.MediaType : This member can only be accessed for a media object.");
             // Reached only for a media shape; one that is neither audio nor video reads as other.
             return sh.media.kind == model::Media::Kind::Audio   ? long(PowerPoint::ppMediaTypeSound)
                    : sh.media.kind == model::Media::Kind::Video ? long(PowerPoint::ppMediaTypeMovie)
                                                                 : long(PowerPoint::ppMediaTypeOther);
         })},
        {u"MediaFormat", 39, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             if (sh.mso_type() != model::MsoShapeType::Media)
                 fail(E_FAIL, u"Shape.MediaFormat : This member can only be accessed for a media object.");
             return (new MediaFormatObject(&sh))->take();
         })},
        {u"ActionSettings", 40, win::getter([](S& s) {
             model::Shape& sh = s.shape();
             // Click and hover actions are passed by address, so the settings object edits them in
             // place in the shape.
             return action_settings_object(s.doc_ref(), &sh.click, &sh.hover, &sh);
         })},
        {u"AnimationSettings", 41,
         win::getter([](S& s) { return animation_settings_object(s.doc_ref(), &s.shape()); })},
        {u"Select", 42, win::method([](S& s, std::optional<long> replace) { s.select(replace.value_or(-1) != 0); }),
         win::params(u"Replace")},
        {u"Parent", 43, win::getter([](S& s) { return sheet_object(s.doc_ref(), s.shape().owner); })},
        {u"TextFrame2", 44, win::getter([](S& s) {
             // The same test as for TextFrame, so a shape either has both or neither, apart from
             // the version gate on this one.
             if (!s.is_cell() && !s.shape().has_text_frame())
                 fail(E_FAIL, u"Shape.TextFrame2 : This shape does not have a text frame.");
             return text_frame2_object(s.doc_ref(), s.text_host());
         })},
        {u"HasChart", 45, win::getter([](S& s) { return tri(s.shape().graphic == model::GraphicKind::Chart); })},
        {u"HasSmartArt", 46, win::getter([](S& s) { return tri(s.shape().graphic == model::GraphicKind::Diagram); })},
        {u"Application", 47, win::getter([](S&) { return IDispatchPtr(application()); })},
        {u"Child", 48, win::getter([](S& s) { return tri(s.shape().parent != nullptr); })},
        {u"LockAspectRatio", 49, win::getter([](S& s) { return tri(!s.is_cell() && s.shape().lock_aspect_ratio); }),
         win::setter(
             [modify](S& s, long v) { modify(s, [&](model::Shape& sh) { sh.lock_aspect_ratio = from_tri(v); }); })},
    };
    return table;
}

IDispatchPtr shape_object(const DocRef& doc, model::Shape* shape) {
    // Objects are shared through the cache under a key made of the kind, the shape and a number.
    // Shapes have no cell number, so -1 fills the place.
    return cached<ShapeObject>(doc, CacheKey{kShapeObject, shape, -1}, shape);
}

IDispatchPtr cell_shape_object(const DocRef& doc, model::Shape* frame, int row, int col) {
    // Row and column are moved to the first cell of the merge before the key is built, so each
    // cell of a merge leads to the same object. If (1,1) and (1,2) are merged, asking for either
    // uses (1,1).
    auto [r, c] = frame->table.merge_anchor(row, col);
    // Row and column are packed into one number, the row in the upper 16 bits: row 2, column 3
    // gives 131075. The column has to stay below 65536, or two cells would share a key.
    return cached<ShapeObject>(doc, CacheKey{kCellShapeObject, frame, (r << 16) | c}, frame, r, c);
}

}  // namespace powerpoint::om
