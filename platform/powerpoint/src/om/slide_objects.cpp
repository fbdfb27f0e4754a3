// Slides, layouts, masters and notes pages. One class serves all four
// sheets; each answers only the members PowerPoint gives that kind of sheet
// (a master has no SlideIndex), and asks for the interface of its kind, so
// that QueryInterface tells a slide from a master as it does in PowerPoint.
#include <algorithm>
#include <cstring>

#include "objects.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/presentation.h"

namespace powerpoint::om {

namespace {

// Chosen at compile time from the COM interface a SheetObject implements, and separate from
// model::SheetKind, which is read from the sheet at run time. The factories at the end of the file
// must pair the two correctly, since nothing here compares them.
enum class Sheet { Slide, Master, Layout, Notes };

// Maps an interface to its kind of sheet. The last branch takes whatever did not match, which is
// how PowerPoint::SlideRange, the interface used for notes pages, becomes Notes. An interface
// added without its own branch would be treated as a notes page too.
template <class Iface>
constexpr Sheet sheet_of() {
    if constexpr (std::is_same_v<Iface, PowerPoint::_Slide>)
        return Sheet::Slide;
    else if constexpr (std::is_same_v<Iface, PowerPoint::_Master>)
        return Sheet::Master;
    else if constexpr (std::is_same_v<Iface, PowerPoint::CustomLayout>)
        return Sheet::Layout;
    else
        return Sheet::Notes;
}

// Which sheets have a member: s slide, m master, l layout, n notes.
struct Membership {
    std::u16string_view name;
    const char* sheets;
};

// A name without a row here, such as Name, Shapes, Tags or Parent, is open to all four kinds. A
// new entry in the shared dispatch table therefore needs a row whenever its code does not suit
// every sheet, above all if it casts the sheet to one model type.
constexpr Membership kMembership[] = {
    {u"SlideIndex", "s"},
    {u"SlideID", "s"},
    {u"SlideNumber", "s"},
    {u"Layout", "s"},
    {u"DisplayMasterShapes", "sl"},
    {u"Master", "s"},
    {u"CustomLayout", "s"},
    {u"SlideShowTransition", "s"},
    {u"NotesPage", "s"},
    {u"Comments", "s"},
    {u"Select", "s"},
    {u"Delete", "sl"},
    {u"MoveTo", "s"},
    {u"Duplicate", "s"},
    {u"CustomLayouts", "m"},
    {u"Index", "l"},
    {u"MatchingName", "l"},
    {u"Width", "ml"},
    {u"Height", "ml"},
    {u"TimeLine", "sml"},
    {u"Hyperlinks", "sml"},
    {u"Design", "sml"},
    {u"FollowMasterBackground", "sl"},
    {u"Count", "n"},
    {u"Item", "n"},
};

// All four kinds share one dispatch table definition, and available() narrows it for each kind.
// The object holds no copy of sheet data: getters read the model on each call, so changes made
// elsewhere in the model show through at once.
template <class Iface>
class SheetObject : public Automation<SheetObject<Iface>, Iface>, public DocBound {
public:
    SheetObject(DocRef doc, CacheKey key, model::SlideBase* sheet) : DocBound(std::move(doc), key), sheet_(sheet) {}
    // Done in this destructor body because the base parts are still alive here, so dispatch() can
    // still be called to say which object leaves the cache. The explicit this-> is needed since
    // the bases depend on the template parameter.
    ~SheetObject() override { this->leave_cache(this->dispatch()); }
    static const win::DispatchTable<SheetObject>& dispatch_table();

    // The result of deck() is dropped on purpose: the call comes first so that any failure it
    // raises happens before sheet_ is dereferenced. Members should reach the sheet through here or
    // through slide() rather than through sheet_.
    model::SlideBase& sheet() {
        deck();
        return *sheet_;
    }
    // The gateway for members that need a real slide. The kind is tested before the downcast,
    // which would otherwise be undefined for a master, layout or notes page. A slide_index of 0
    // means the slide is no longer in the deck, so a script still holding the object gets an error
    // instead of acting on a removed slide.
    model::Slide& slide() {
        if (sheet_->kind != model::SheetKind::Slide) fail(E_FAIL, u"Slide : this is not a slide.");
        model::Slide& s = static_cast<model::Slide&>(sheet());
        if (deck().slide_index(s) == 0)
            fail(E_FAIL, u"Slide (unknown member) : Invalid request. The slide has been deleted.");
        return s;
    }
    // Finds the master that stands behind a sheet: a slide asks its own master(), a layout follows
    // its master pointer, and a master is its own answer. Notes pages give null, and the first two
    // may as well, so callers must test the result.
    model::SlideMaster* master_of_sheet() {
        switch (sheet_->kind) {
            case model::SheetKind::Slide:
                return static_cast<model::Slide&>(sheet()).master();
            case model::SheetKind::Layout:
                return static_cast<model::SlideLayout&>(sheet()).master;
            case model::SheetKind::Master:
                return static_cast<model::SlideMaster*>(sheet_);
            default:
                return nullptr;
        }
    }

protected:
    // The span only points at the array, so the array has to be static to outlive the call.
    // Membership plays no part here: Comments is listed for every kind of sheet, and available()
    // decides which of them has it.
    std::span<const VersionGate> gates() const override {
        static const VersionGate gates[] = {{u"CustomLayout", 12}, {u"CustomLayouts", 12}, {u"Design", 10},
                                            {u"Comments", 10},     {u"TimeLine", 10},      {u"MatchingName", 12}};
        return gates;
    }
    // Turns the kind into its letter and rejects a name whose row lacks that letter. For a slide,
    // "Width" has the row "ml", 's' is not in it, and the answer is false. "Shapes" has no row, so
    // the loop ends and the base class decides. Names are compared without regard to case.
    bool available(std::u16string_view name) const override {
        constexpr Sheet kind = sheet_of<Iface>();
        const char letter = kind == Sheet::Slide    ? 's'
                            : kind == Sheet::Master ? 'm'
                            : kind == Sheet::Layout ? 'l'
                                                    : 'n';
        for (const Membership& m : kMembership)
            if (win::equal_no_case(m.name, name) &&
                !std::char_traits<char>::find(m.sheets, std::strlen(m.sheets), letter))
                return false;
        return Automation<SheetObject<Iface>, Iface>::available(name);
    }

private:
    // A plain pointer into the model; this object never deletes it.
    model::SlideBase* sheet_;
};

using SlideObject = SheetObject<PowerPoint::_Slide>;
using MasterObject = SheetObject<PowerPoint::_Master>;
using LayoutObject = SheetObject<PowerPoint::CustomLayout>;
using NotesObject = SheetObject<PowerPoint::SlideRange>;

// Picks the first layout whose type maps to the requested constant. If none matches, the first
// layout in the deck is used, so an unknown constant still yields a usable layout. Null means the
// deck has no layouts at all, and callers have to handle that.
model::SlideLayout* layout_for(model::Presentation& deck, long pp_layout) {
    model::SlideLayout* fallback = nullptr;
    for (model::SlideLayout* l : deck.all_layouts()) {
        if (model::pp_slide_layout(l->type) == pp_layout) return l;
        if (!fallback) fallback = l;
    }
    return fallback;
}

// A view over one master's layouts that keeps no list of its own, so Count and Item follow the
// master as layouts come and go. Holding the DocRef lets it pass the document on to the layout
// objects it hands out.
class CustomLayoutsObject : public Automation<CustomLayoutsObject, PowerPoint::CustomLayouts> {
public:
    CustomLayoutsObject(DocRef doc, model::SlideMaster* master) : doc_(std::move(doc)), master_(master) {}
    static const win::DispatchTable<CustomLayoutsObject>& dispatch_table() {
        using S = CustomLayoutsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.master_->layouts.size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    IDispatchPtr item(const VARIANT* index) {
        auto& layouts = master_->layouts;
        // The callback resolves names and returns a position counted from 1, with 0 for no match;
        // the first of several equal names wins. The subtraction below relies on item_index
        // returning a value from 1 to the size.
        long i = item_index(index, long(layouts.size()), u"CustomLayouts.Item", [&](std::u16string_view name) {
            for (size_t k = 0; k < layouts.size(); ++k)
                if (win::equal_no_case(layouts[k]->name, name)) return long(k + 1);
            return 0L;
        });
        return layout_object(doc_, layouts[size_t(i - 1)].get());
    }

private:
    DocRef doc_;
    model::SlideMaster* master_;
};

template <class Iface>
const win::DispatchTable<SheetObject<Iface>>& SheetObject<Iface>::dispatch_table() {
    using S = SheetObject<Iface>;
    // Built once for each interface, on the first call. SlideNumber differs from SlideIndex by the
    // deck's starting number: with first_slide_number 5, the third slide has index 3 and number 3
    // + 5 - 1 = 7.
    static const win::DispatchTable<S> table{
        {u"Name", 1, win::getter([](S& s) { return s.sheet().name; }), win::setter([](S& s, std::u16string v) {
             s.sheet().name = v;
             s.sheet().changed = true;
             s.doc().touch();
         })},
        {u"Shapes", 2, win::getter([](S& s) { return shapes_object(s.doc_ref(), &s.sheet()); })},
        {u"HeadersFooters", 3, win::getter([](S& s) { return headers_footers_object(s.doc_ref(), &s.sheet()); })},
        {u"Background", 4, win::getter([](S& s) { return background_object(s.doc_ref(), &s.sheet()); })},
        {u"TimeLine", 5, win::getter([](S& s) {
             // Masters and layouts also have a TimeLine, but slide() would fail for them, so they
             // pass null in place of a slide. A real slide goes through slide() and so is checked
             // for deletion.
             if (s.sheet().kind != model::SheetKind::Slide) return timeline_object(s.doc_ref(), nullptr);
             return timeline_object(s.doc_ref(), &s.slide());
         })},
        {u"Hyperlinks", 6, win::getter([](S& s) { return hyperlinks_object(s.doc_ref(), &s.sheet()); })},
        {u"Design", 7, win::getter([](S& s) {
             model::SlideMaster* m = s.master_of_sheet();
             if (!m) fail(E_FAIL, u"Design : the sheet has no design.");
             return design_object(s.doc_ref(), m);
         })},
        {u"Parent", 8, win::getter([](S& s) { return s.doc().presentation(); })},
        {u"Tags", 9, win::getter([](S& s) { return tags_object(s.doc_ref(), &s.sheet().tags, &s.sheet()); })},
        {u"SlideIndex", 10, win::getter([](S& s) { return long(s.deck().slide_index(s.slide())); })},
        {u"SlideID", 11, win::getter([](S& s) { return long(s.slide().id); })},
        {u"SlideNumber", 12,
         win::getter([](S& s) { return long(s.deck().slide_index(s.slide()) + s.deck().first_slide_number - 1); })},
        {u"Layout", 13, win::getter([](S& s) {
             model::Slide& slide = s.slide();
             // A slide without a layout reports ppLayoutBlank rather than failing, unlike
             // CustomLayout, which has no object to return in that case.
             return long(slide.layout ? model::pp_slide_layout(slide.layout->type) : PowerPoint::ppLayoutBlank);
         }),
         win::setter([](S& s, long v) {
             model::Slide& slide = s.slide();
             // Because layout_for falls back to the first layout, reading Layout afterwards can
             // give a different constant from the one set. With no layouts in the deck, the slide
             // keeps the layout it had.
             if (model::SlideLayout* l = layout_for(s.deck(), v)) slide.layout = l;
             slide.changed = true;
             s.doc().touch();
         })},
        {u"DisplayMasterShapes", 14, win::getter([](S& s) { return tri(s.sheet().show_master_shapes); }),
         win::setter([](S& s, long v) {
             model::SlideBase& sheet = s.sheet();
             // Read before the write, because the closure below needs the earlier value to put
             // back.
             bool old = sheet.show_master_shapes;
             sheet.show_master_shapes = from_tri(v);
             // The closure may outlive this call, so old is captured by value. Capturing the
             // reference sheet by reference binds to the model's sheet itself, not to the local
             // name, so the closure depends on the sheet's lifetime and not on this scope.
             model::note_change(s.deck(), &sheet, "DisplayMasterShapes",
                                [&sheet, old] { sheet.show_master_shapes = old; });
         })},
        {u"Master", 15, win::getter([](S& s) {
             model::SlideMaster* m = s.slide().master();
             if (!m) fail(E_FAIL, u"Slide.Master : the slide has no master.");
             return master_object(s.doc_ref(), m);
         })},
        {u"CustomLayout", 16, win::getter([](S& s) {
             model::Slide& slide = s.slide();
             if (!slide.layout) fail(E_FAIL, u"Slide.CustomLayout : the slide has no layout.");
             return layout_object(s.doc_ref(), slide.layout);
         })},
        {u"SlideShowTransition", 17, win::getter([](S& s) { return transition_object(s.doc_ref(), &s.slide()); })},
        {u"NotesPage", 18, win::getter([](S& s) { return notes_object(s.doc_ref(), s.doc().notes_of(s.slide())); })},
        {u"Comments", 19, win::getter([](S& s) { return comments_object(s.doc_ref(), &s.slide()); })},
        {u"Select", 20, win::method([](S& s) {
             model::Slide& slide = s.slide();
             WindowState& w = s.doc().window();
             // The window fields change together: the current slide, the kind of selection and the
             // slide list must agree, and shapes picked earlier are dropped so that they do not
             // linger beside a slide selection.
             w.current = &slide;
             w.selection = PowerPoint::ppSelectionSlides;
             w.selected_slides = {&slide};
             w.selected_shapes.clear();
         })},
        {u"Delete", 21, win::method([](S& s) {
             model::Slide& slide = s.slide();
             WindowState& w = s.doc().window();
             // The window holds plain pointers to slides, so both the selection and the current
             // slide let go of this one before the model deletes it. The order matters: afterwards
             // the window would be left pointing at a removed slide.
             std::erase(w.selected_slides, &slide);
             if (w.current == &slide) w.current = nullptr;
             model::delete_slide(s.deck(), slide);
         })},
        {u"MoveTo", 22, win::method([](S& s, long to) {
             model::Slide& slide = s.slide();
             auto& slides = s.deck().slides;
             // Positions count from 1 and the last allowed one is the present number of slides, as
             // a move does not lengthen the deck. Slides.Add allows one more.
             if (to < 1 || to > long(slides.size())) fail_range(u"Slide.MoveTo", to, long(slides.size()));
             // The search cannot come up empty, since slide() has just confirmed that the slide is
             // in the deck; that is why the iterator is used without a test.
             auto it = std::find_if(slides.begin(), slides.end(), [&](auto& p) { return p.get() == &slide; });
             // Ownership is taken out first, so that erase destroys an empty pointer and not the
             // slide. The slide keeps its address, and pointers held by the window, ranges and
             // cache keys stay good.
             std::unique_ptr<model::Slide> keep = std::move(*it);
             slides.erase(it);
             // The target is the final position, counted after the slide has been removed. Moving
             // A to 3 in A B C D leaves B C D, and inserting at offset 2 gives B C A D. For the
             // last position the offset equals the shortened size, which is end().
             slides.insert(slides.begin() + (to - 1), std::move(keep));
             s.deck().presentation_changed = true;
             s.doc().touch();
         }),
         win::params(u"toPos")},
        {u"CustomLayouts", 23, win::getter([](S& s) {
             // The cast is unchecked and rests on kMembership giving CustomLayouts to masters
             // alone. Index and MatchingName rest in the same way on being listed for layouts
             // alone.
             return (new CustomLayoutsObject(s.doc_ref(), static_cast<model::SlideMaster*>(&s.sheet())))->take();
         })},
        {u"Index", 24, win::getter([](S& s) {
             // The position is found by comparing addresses, counting from 1: the third layout is
             // reached with i at 3. A layout without a master, or not in its master's list,
             // reports 0.
             auto& layout = static_cast<model::SlideLayout&>(s.sheet());
             long i = 1;
             if (layout.master)
                 for (auto& l : layout.master->layouts) {
                     if (l.get() == &layout) return i;
                     ++i;
                 }
             return 0L;
         })},
        {u"MatchingName", 25,
         win::getter([](S& s) { return u16(static_cast<model::SlideLayout&>(s.sheet()).matching_name); })},
        {u"Width", 26, win::getter([](S& s) { return emu_pt(s.deck().slide_size.cx); })},
        {u"Height", 27, win::getter([](S& s) { return emu_pt(s.deck().slide_size.cy); })},
        {u"FollowMasterBackground", 28, win::getter([](S& s) { return tri(!s.sheet().background.present); })},
        {u"Count", 29, win::getter([](S&) { return 1L; })},
        {u"Item", 30, win::method([](S& s, long i) {
             // A notes page answers as a range of one: Count is 1, and 1 is the sole index
             // accepted here.
             if (i != 1) fail_range(u"SlideRange.Item", i, 1);
             return s.share();
         })},
        {u"Application", 31, win::getter([](S&) { return IDispatchPtr(application()); })},
        {u"Duplicate", 32, win::method([](S&) -> IDispatchPtr {
             // The lambda states its return type because its body has no return statement, and the
             // type would otherwise be deduced as void.
             fail(E_NOTIMPL, u"Slide.Duplicate : duplicating slides is not supported.");
         })},
    };
    return table;
}

// ---- Slides and SlideRange ----

model::Slide* slide_by_name(model::Presentation& deck, std::u16string_view name, long* index) {
    // The first match wins when names repeat. *index is written on a match and left alone
    // otherwise, so the caller must set it beforehand.
    for (size_t i = 0; i < deck.slides.size(); ++i) {
        if (win::equal_no_case(deck.slides[i]->name, name)) {
            *index = long(i + 1);
            return deck.slides[i].get();
        }
    }
    return nullptr;
}

long slide_item_index(model::Presentation& deck, const VARIANT* index, std::u16string_view member) {
    return item_index(index, long(deck.slides.size()), member, [&](std::u16string_view name) {
        // Starts at 0, the value for "no such name", because slide_by_name does not touch it when
        // nothing matches.
        long i = 0;
        slide_by_name(deck, name, &i);
        return i;
    });
}

// Holds the slides picked when the range was made; slides added later do not join it. Members work
// from live() rather than slides_, so slides deleted since then drop out of Count, Item, Select
// and Delete.
class SlideRangeObject : public RangeAutomation<SlideRangeObject, PowerPoint::SlideRange> {
public:
    SlideRangeObject(DocRef doc, std::vector<model::Slide*> slides)
        : doc_(std::move(doc)), slides_(std::move(slides)) {}
    static const win::DispatchTable<SlideRangeObject>& dispatch_table() {
        using S = SlideRangeObject;
        static const win::DispatchTable<S> table{
            {u"Count", 0x7001, win::getter(&S::count)},
            {u"Item", 0x7000, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
            {u"Delete", 0x7002, win::method([](S& s) {
                 // live() returns a separate vector, so the loop does not walk the deck's own list
                 // while delete_slide changes it.
                 for (model::Slide* slide : s.live()) model::delete_slide(s.doc_->model(), *slide);
             })},
            {u"Select", 0x7003, win::method([](S& s) {
                 WindowState& w = s.doc_->window();
                 w.selected_slides = s.live();
                 w.selection = PowerPoint::ppSelectionSlides;
                 w.selected_shapes.clear();
                 // An empty range clears the selection lists but leaves the current slide as it
                 // was, since front() on an empty vector is undefined.
                 if (!w.selected_slides.empty()) w.current = w.selected_slides.front();
             })},
        };
        return table;
    }
    // Keeps the slides still in the deck, in the order of the range and not of the deck. If the
    // range held slides A, B and C and B is deleted, the result is A, C: Count is 2 and Item(2) is
    // now C.
    std::vector<model::Slide*> live() {
        std::vector<model::Slide*> out;
        for (model::Slide* s : slides_)
            if (doc_->model().slide_index(*s) > 0) out.push_back(s);
        return out;
    }
    long count() { return long(live().size()); }
    // Here i counts from 0, unlike the index given to item(), and at() throws std::out_of_range
    // for a position past the live slides.
    IDispatchPtr item_at(long i) { return slide_object(doc_, live().at(size_t(i))); }
    IDispatchPtr item(const VARIANT* index) {
        // Taken once, so that the size check, the name search and the final lookup all work on the
        // same list.
        std::vector<model::Slide*> slides = live();
        long i = item_index(index, long(slides.size()), u"SlideRange.Item", [&](std::u16string_view name) {
            for (size_t k = 0; k < slides.size(); ++k)
                if (win::equal_no_case(slides[k]->name, name)) return long(k + 1);
            return 0L;
        });
        return slide_object(doc_, slides[size_t(i - 1)]);
    }

private:
    DocRef doc_;
    std::vector<model::Slide*> slides_;
};

// Stores no slides; each member goes to the deck afresh, so one object stays right while slides
// are added, moved or deleted.
class SlidesObject : public Automation<SlidesObject, PowerPoint::Slides>, public DocBound {
public:
    SlidesObject(DocRef doc, CacheKey key) : DocBound(std::move(doc), key) {}
    ~SlidesObject() override { leave_cache(dispatch()); }
    static const win::DispatchTable<SlidesObject>& dispatch_table() {
        using S = SlidesObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.deck().slides.size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
            {u"FindBySlideID", 2, win::method([](S& s, long id) {
                 // Looks up by ID, which is separate from position, so the index rules of Item do
                 // not apply. The cast matches the unsigned IDs of the model, while the error text
                 // shows the number as the caller gave it.
                 model::Slide* slide = s.deck().find_slide(std::uint32_t(id));
                 if (!slide)
                     fail(E_INVALIDARG, u"Slides.FindBySlideID : Item " + u16(std::to_string(id)) + u" not found.");
                 return slide_object(s.doc_ref(), slide);
             }),
             win::params(u"SlideID")},
            {u"Add", 3, win::method([](S& s, long index, long layout) {
                 model::Presentation& deck = s.deck();
                 long count = long(deck.slides.size());
                 // One past the end is allowed and appends: with 3 slides the index may run from 1
                 // to 4, and an empty deck accepts 1.
                 if (index < 1 || index > count + 1) fail_range(u"Slides.Add", index, count + 1);
                 model::SlideLayout* l = layout_for(deck, layout);
                 if (!l) fail(E_FAIL, u"Slides.Add : the presentation has no layouts.");
                 return slide_object(s.doc_ref(), &model::add_slide(deck, int(index), l));
             }),
             win::params(u"Index", u"Layout")},
            {u"Range", 4, win::method([](S& s, const VARIANT* index) {
                 model::Presentation& deck = s.deck();
                 std::vector<model::Slide*> chosen;
                 // COM passes an omitted optional argument as VT_ERROR with DISP_E_PARAMNOTFOUND.
                 // That, like a null pointer, means every slide in deck order.
                 if (!index || (index->vt == VT_ERROR && index->scode == DISP_E_PARAMNOTFOUND)) {
                     for (auto& slide : deck.slides) chosen.push_back(slide.get());
                 } else {
                     // Each entry is resolved by itself through slide_item_index, so it may be a
                     // position or a name. Slides are gathered in the order of the entries, and
                     // that becomes the order of the range.
                     for (const _variant_t& v : index_list(index))
                         chosen.push_back(deck.slides[size_t(slide_item_index(deck, &v, u"Slides.Range") - 1)].get());
                 }
                 return slide_range_object(s.doc_ref(), chosen);
             }),
             win::params(u"Index")},
            {u"Parent", 5, win::getter([](S& s) { return s.doc().presentation(); })},
        };
        return table;
    }
    IDispatchPtr item(const VARIANT* index) {
        // The local variable hides the method of the same name even in its own initializer, so
        // this-> is required.
        model::Presentation& deck = this->deck();
        return slide_object(doc_ref(), deck.slides[size_t(slide_item_index(deck, index, u"Slides.Item") - 1)].get());
    }
};

// ---- Designs ----

class DesignObject : public Automation<DesignObject, PowerPoint::Design>, public DocBound {
public:
    DesignObject(DocRef doc, CacheKey key, model::SlideMaster* master)
        : DocBound(std::move(doc), key), master_(master) {}
    ~DesignObject() override { leave_cache(dispatch()); }
    static const win::DispatchTable<DesignObject>& dispatch_table() {
        using S = DesignObject;
        static const win::DispatchTable<S> table{
            {u"Name", 1, win::getter([](S& s) {
                 // Called for its possible failure alone, before master_ is read. The name then
                 // comes from the first source that has one: the master itself, its theme part, or
                 // the fixed text "Office Theme".
                 s.deck();
                 if (!s.master_->name.empty()) return s.master_->name;
                 return s.master_->theme_part ? u16(s.master_->theme_part->name) : std::u16string(u"Office Theme");
             })},
            {u"Index", 2, win::getter([](S& s) {
                 // Position among the deck's masters, counted from 1, found by address; 0 if the
                 // master is not in the list.
                 auto& masters = s.deck().masters;
                 for (size_t i = 0; i < masters.size(); ++i)
                     if (masters[i].get() == s.master_) return long(i + 1);
                 return 0L;
             })},
            {u"SlideMaster", 3, win::getter([](S& s) { return master_object(s.doc_ref(), s.master_); })},
            {u"TitleMaster", 4, win::getter([](S&) -> IDispatchPtr {
                 fail(E_FAIL, u"Design.TitleMaster : Invalid request.  This design does not have a title master.");
             })},
            {u"HasTitleMaster", 5, win::getter([](S&) { return tri(false); })},
            {u"Parent", 6, win::getter([](S& s) { return s.doc().presentation(); })},
        };
        return table;
    }

private:
    model::SlideMaster* master_;
};

class DesignsObject : public Automation<DesignsObject, PowerPoint::Designs> {
public:
    explicit DesignsObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<DesignsObject>& dispatch_table() {
        using S = DesignsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.doc_->model().masters.size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    IDispatchPtr item(const VARIANT* index) {
        auto& masters = doc_->model().masters;
        // As in the other collections, names resolve to a position from 1 and 0 means not found,
        // so the lookup below subtracts 1.
        long i = item_index(index, long(masters.size()), u"Designs.Item", [&](std::u16string_view name) {
            for (size_t k = 0; k < masters.size(); ++k)
                if (win::equal_no_case(masters[k]->name, name)) return long(k + 1);
            return 0L;
        });
        return design_object(doc_, masters[size_t(i - 1)].get());
    }

private:
    DocRef doc_;
};

}  // namespace

// The key joins a constant for the kind of object with the model address. The constant is what
// keeps entries apart when two kinds wrap the same address, as master_object and design_object do.
IDispatchPtr slide_object(const DocRef& doc, model::Slide* slide) {
    return cached<SlideObject>(doc, CacheKey{kSlideObject, slide, 0}, slide);
}
IDispatchPtr master_object(const DocRef& doc, model::SlideMaster* master) {
    return cached<MasterObject>(doc, CacheKey{kMasterObject, master, 0}, master);
}
IDispatchPtr layout_object(const DocRef& doc, model::SlideLayout* layout) {
    return cached<LayoutObject>(doc, CacheKey{kLayoutObject, layout, 0}, layout);
}
IDispatchPtr notes_object(const DocRef& doc, model::NotesSlide* notes) {
    return cached<NotesObject>(doc, CacheKey{kNotesObject, notes, 0}, notes);
}
IDispatchPtr sheet_object(const DocRef& doc, model::SlideBase* sheet) {
    // For callers that know just the base type. The stored kind decides the downcast, so it must
    // be true to the real type; anything other than a slide, layout or notes page is treated as a
    // master.
    switch (sheet->kind) {
        case model::SheetKind::Slide:
            return slide_object(doc, static_cast<model::Slide*>(sheet));
        case model::SheetKind::Layout:
            return layout_object(doc, static_cast<model::SlideLayout*>(sheet));
        case model::SheetKind::Notes:
            return notes_object(doc, static_cast<model::NotesSlide*>(sheet));
        default:
            return master_object(doc, static_cast<model::SlideMaster*>(sheet));
    }
}
IDispatchPtr slides_object(const DocRef& doc) {
    // There is no model object for the collection itself, so the address of the document serves as
    // the key.
    return cached<SlidesObject>(doc, CacheKey{kSlidesObject, doc.get(), 0});
}
IDispatchPtr slide_range_object(const DocRef& doc, std::vector<model::Slide*> slides) {
    // Built anew on each call and not cached, so two ranges over the same slides are separate
    // objects.
    return (new SlideRangeObject(doc, std::move(slides)))->take();
}
IDispatchPtr design_object(const DocRef& doc, model::SlideMaster* master) {
    return cached<DesignObject>(doc, CacheKey{kDesignObject, master, 0}, master);
}
IDispatchPtr designs_object(const DocRef& doc) { return (new DesignsObject(doc))->take(); }

}  // namespace powerpoint::om
