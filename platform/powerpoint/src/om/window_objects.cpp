// The document window of a presentation with its view, panes and selection.
// There is one window per presentation; its state (view type, slide in view,
// what is selected) lives in the presentation's context so that Select,
// GotoSlide and PrintOut see the same thing.
#include "application_object.h"
#include "objects.h"
#include "presentation_object.h"

namespace powerpoint::om {

namespace {

// A plain range check, so it relies on these two constants being the lowest and highest view
// types.
bool is_view_type(long v) { return v >= PowerPoint::ppViewSlide && v <= PowerPoint::ppViewMasterThumbnails; }

// Reads the view type and the slide from the document's window state at each call, so a View
// fetched earlier follows later changes made through the window or another View.
class ViewObject : public Automation<ViewObject, PowerPoint::View> {
public:
    explicit ViewObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<ViewObject>& dispatch_table() {
        using S = ViewObject;
        // Built on the first call and shared by all instances. The entries receive the object as
        // their argument, so nothing belonging to one object may be stored in the table.
        static const win::DispatchTable<S> table{
            {u"Type", 1, win::getter([](S& s) { return s.doc_->window().view_type; })},
            {u"Slide", 2, win::getter(&S::slide), win::ref_setter([](S& s, IDispatch*) { s.slide(); })},
            {u"GotoSlide", 3, win::method([](S& s, long index) {
                 model::Presentation& deck = s.doc_->model();
                 model::Slide* slide = deck.slide_at(int(index));
                 // The check comes before any write, so a bad index leaves the slide in view and
                 // the selection as they were.
                 if (!slide) fail_range(u"View.GotoSlide", index, long(deck.slides.size()));
                 WindowState& w = s.doc_->window();
                 w.current = slide;
                 // The selection type and both lists are reset together. SlideRange and ShapeRange
                 // choose by the type and then read the lists, so a type that outlived its list
                 // would give them a stale or empty answer.
                 w.selection = PowerPoint::ppSelectionNone;
                 w.selected_shapes.clear();
                 w.selected_slides.clear();
             }),
             win::params(u"Index")},
            {u"Zoom", 4, win::getter([](S& s) { return s.zoom_; }), win::setter([](S& s, long z) {
                 if (z < 10 || z > 400) fail(E_INVALIDARG, u"View.Zoom : the value is out of range.");
                 s.zoom_ = z;
             })},
        };
        return table;
    }
    IDispatchPtr slide() {
        WindowState& w = doc_->window();
        model::Presentation& deck = doc_->model();
        // The two master views have no current slide to offer, so the first master is returned in
        // its place. An empty master list must be caught before front() is called.
        if (w.view_type == PowerPoint::ppViewSlideMaster || w.view_type == PowerPoint::ppViewMasterThumbnails) {
            if (deck.masters.empty()) fail(E_FAIL, u"View.Slide : there is no master.");
            return master_object(doc_, deck.masters.front().get());
        }
        model::Slide* s = doc_->slide_in_view();
        if (!s) fail(E_FAIL, u"View.Slide : Invalid request.  There is no slide in view.");
        return slide_object(doc_, s);
    }

private:
    DocRef doc_;
    long zoom_ = 100;
};

// index_ uses the numbering of the normal view, where 1 is the outline or thumbnail pane, 2 the
// slide pane and 3 the notes pane. Outside that view a lone pane carries index 2.
class PaneObject : public Automation<PaneObject, PowerPoint::Pane> {
public:
    PaneObject(DocRef doc, long index) : doc_(std::move(doc)), index_(index) {}
    static const win::DispatchTable<PaneObject>& dispatch_table() {
        using S = PaneObject;
        static const win::DispatchTable<S> table{
            {u"ViewType", 1, win::getter(&S::view_type)},
            {u"Active", 2, win::getter([](S& s) {
                 // In the normal view pane 2 counts as the active one. In other views there is a
                 // single pane, which is active whatever index the object was made with.
                 return tri(s.index_ == 2 || s.doc_->window().view_type != PowerPoint::ppViewNormal);
             })},
            {u"Activate", 3, win::method([](S&) {})},
        };
        return table;
    }
    long view_type() const {
        WindowState& w = doc_->window();
        // Outside the normal view the pane shows whatever the window shows, and the index plays no
        // part.
        if (w.view_type != PowerPoint::ppViewNormal) return w.view_type;
        switch (index_) {
            case 1:
                // A recorded outline choice wins. Otherwise the version decides: 9 reports the
                // outline, 10 the thumbnails.
                return w.pane_view_type == PowerPoint::ppViewOutline
                           ? PowerPoint::ppViewOutline
                           : (major_version() <= 9 ? PowerPoint::ppViewOutline : PowerPoint::ppViewThumbnails);
            case 2:
                return PowerPoint::ppViewSlide;
            default:
                return PowerPoint::ppViewNotesPage;
        }
    }

private:
    DocRef doc_;
    long index_;
};

class PanesObject : public Automation<PanesObject, PowerPoint::Panes> {
public:
    explicit PanesObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<PanesObject>& dispatch_table() {
        using S = PanesObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter(&S::count)},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    // The count follows the current view type, so an index that was good in the normal view can
    // fail after a switch to another view.
    long count() const { return doc_->window().view_type == PowerPoint::ppViewNormal ? 3 : 1; }
    IDispatchPtr item(long index) {
        if (index < 1 || index > count()) fail_range(u"Panes.Item", index, count());
        // A lone pane is created as number 2, not 1, so that it still reports itself as the active
        // slide pane if the window later returns to the normal view.
        return (new PaneObject(doc_, count() == 1 ? 2 : index))->take();
    }

private:
    DocRef doc_;
};

// Holds no selection of its own: it reads the window state at each call, so an object fetched
// before GotoSlide or Unselect reports the selection as it is afterwards.
class SelectionObject : public Automation<SelectionObject, PowerPoint::Selection> {
public:
    explicit SelectionObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<SelectionObject>& dispatch_table() {
        using S = SelectionObject;
        static const win::DispatchTable<S> table{
            {u"Type", 1, win::getter([](S& s) { return s.doc_->window().selection; })},
            {u"SlideRange", 2, win::getter(&S::slide_range)},
            {u"ShapeRange", 3, win::getter(&S::shape_range)},
            {u"TextRange", 4, win::getter([](S&) -> IDispatchPtr {
                 fail(E_FAIL, u"Selection.TextRange : Nothing appropriate is currently selected.");
             })},
            {u"Unselect", 5, win::method([](S& s) {
                 WindowState& w = s.doc_->window();
                 // Clears the same three fields as GotoSlide but leaves the current slide alone.
                 w.selection = PowerPoint::ppSelectionNone;
                 w.selected_shapes.clear();
                 w.selected_slides.clear();
             })},
        };
        return table;
    }
    IDispatchPtr slide_range() {
        WindowState& w = doc_->window();
        if (w.selection == PowerPoint::ppSelectionNone)
            fail(E_FAIL, u"Selection.SlideRange : Nothing appropriate is currently selected.");
        // Selected slides are returned as a list. With shapes or text selected, or an empty slide
        // list, the answer falls through to the slide in view.
        if (w.selection == PowerPoint::ppSelectionSlides && !w.selected_slides.empty())
            return slide_range_object(doc_, w.selected_slides);
        model::Slide* s = doc_->slide_in_view();
        if (!s) fail(E_FAIL, u"Selection.SlideRange : Nothing appropriate is currently selected.");
        return slide_range_object(doc_, {s});
    }
    IDispatchPtr shape_range() {
        WindowState& w = doc_->window();
        // A text selection also answers, with whatever shapes are recorded in selected_shapes.
        if (w.selection != PowerPoint::ppSelectionShapes && w.selection != PowerPoint::ppSelectionText)
            fail(E_FAIL, u"Selection.ShapeRange : Nothing appropriate is currently selected.");
        return shape_range_object(doc_, w.selected_shapes);
    }

private:
    DocRef doc_;
};

// Obtained through the cache in window_object, whereas its View, Selection, Panes and ActivePane
// getters create a new object at each call. Those helpers therefore have to keep shared state in
// the document's window state, not in themselves.
class WindowObject : public Automation<WindowObject, PowerPoint::DocumentWindow>, public DocBound {
public:
    WindowObject(DocRef doc, CacheKey key) : DocBound(std::move(doc), key) {}
    // Done in the destructor body, while this object and its bases are still whole and dispatch()
    // can be called.
    ~WindowObject() override { leave_cache(dispatch()); }
    static const win::DispatchTable<WindowObject>& dispatch_table() {
        using S = WindowObject;
        static const win::DispatchTable<S> table{
            {u"ViewType", 1, win::getter([](S& s) { return s.doc().window().view_type; }),
             win::setter([](S& s, long v) {
                 // An invalid type is refused before the state changes. A valid one replaces the
                 // view type and touches neither the current slide nor the selection.
                 if (!is_view_type(v)) fail(E_INVALIDARG, u"DocumentWindow.ViewType : Invalid enumeration value.");
                 s.doc().window().view_type = v;
             })},
            {u"Caption", 2, win::getter([](S& s) { return s.presentation().name(); })},
            {u"View", 3, win::getter([](S& s) { return (new ViewObject(s.doc_ref()))->take(); })},
            {u"Selection", 4, win::getter([](S& s) { return (new SelectionObject(s.doc_ref()))->take(); })},
            {u"Panes", 5, win::getter([](S& s) { return (new PanesObject(s.doc_ref()))->take(); })},
            {u"Presentation", 6, win::getter([](S& s) { return s.doc().presentation(); })},
            {u"HWND", 7, win::getter([](S&) { return long(reinterpret_cast<intptr_t>(app_object().frame())); })},
            {u"Activate", 8, win::method([](S& s) { app_object().activate(&s.presentation()); })},
            {u"ActivePane", 9, win::getter([](S& s) { return (new PaneObject(s.doc_ref(), 2))->take(); })},
            {u"Parent", 10, win::getter([](S&) { return IDispatchPtr(app_object().dispatch()); })},
        };
        return table;
    }
    // Turns a missing presentation object or a closed document into an E_FAIL error, so that
    // Caption and Activate can use the returned reference without a check of their own.
    PresentationObject& presentation() {
        PresentationObject* p = doc().object();
        if (!p || doc().closed()) fail(E_FAIL, u"DocumentWindow : the window has been closed.");
        return *p;
    }
};

}  // namespace

IDispatchPtr window_object(const DocRef& doc) {
    // Checked before the cache is consulted, so a closed document gets an error even if a window
    // object for it is still cached.
    if (doc->closed()) fail(E_FAIL, u"The presentation has been closed.");
    return cached<WindowObject>(doc, CacheKey{kWindowObject, doc.get(), 0});
}

}  // namespace powerpoint::om
