// What a slide carries besides its shapes: headers and footers, the
// transition, the animation timeline (with the legacy AnimationSettings of a
// shape), hyperlinks, comments, and the click and mouse-over actions.
#include <algorithm>
#include <string_view>

#include "objects.h"
#include "powerpoint/model/edits.h"
#include "win/files.h"
#include "win/unicode.h"

namespace powerpoint::om {

namespace {

// ---- Headers and footers ----

enum class Item { Date, SlideNumber, Header, Footer };

// Gives the OOXML placeholder type that stands for an item. Footer has no case of its own and
// comes out of the default branch, so an Item added later would be taken for a footer until it
// gets a case here.
const char* placeholder_type(Item item) {
    switch (item) {
        case Item::Date:
            return "dt";
        case Item::SlideNumber:
            return "sldNum";
        case Item::Header:
            return "hdr";
        default:
            return "ftr";
    }
}

// Finds the item by placeholder type in the sheet's own shape list. The first match wins if a type
// occurs twice, and null means the sheet has no such placeholder, which the callers read as "not
// shown". The pointer is borrowed from the sheet and is gone once the shape is deleted.
model::Shape* item_shape(model::SlideBase* sheet, Item item) {
    for (auto& s : sheet->shapes)
        if (s->placeholder && s->placeholder->type == placeholder_type(item)) return s.get();
    return nullptr;
}

// Picks the flag that belongs to an item. It serves layouts as well as masters, since both carry
// the same HeaderFooterFlags; as in placeholder_type, the default branch is the footer.
bool master_flag(const model::HeaderFooterFlags& hf, Item item) {
    switch (item) {
        case Item::Date:
            return hf.date_time;
        case Item::SlideNumber:
            return hf.slide_number;
        case Item::Header:
            return hf.header;
        default:
            return hf.footer;
    }
}

// One header or footer item of a sheet. It stores which item it stands for, not the shape, and
// looks the placeholder up again on each access, so the object stays usable after its placeholder
// has been deleted or put back.
class HeaderFooterObject : public Automation<HeaderFooterObject, PowerPoint::HeaderFooter> {
public:
    HeaderFooterObject(DocRef doc, model::SlideBase* sheet, Item item)
        : doc_(std::move(doc)), sheet_(sheet), item_(item) {}
    // The table is a function-local static, built at first use and shared by the objects of this
    // class. That is why the lambdas get the object as an argument and keep nothing of it
    // themselves; the other classes here follow the same pattern.
    static const win::DispatchTable<HeaderFooterObject>& dispatch_table() {
        using S = HeaderFooterObject;
        static const win::DispatchTable<S> table{
            {u"Visible", 1, win::getter([](S& s) { return tri(s.visible()); }), win::setter([](S& s, long v) {
                 // Switching an item off deletes its placeholder shape, text included, instead of
                 // setting a flag. Afterwards visible() answers false because the lookup finds
                 // nothing, Text reads as empty, and setting Text fails.
                 if (!from_tri(v)) {
                     if (model::Shape* sh = s.shape()) model::delete_shape(s.doc_->model(), *sh);
                 }
             })},
            {u"Text", 2, win::getter([](S& s) {
                 model::Shape* sh = s.shape();
                 return sh && sh->text ? sh->text->text() : std::u16string();
             }),
             win::setter([](S& s, std::u16string v) {
                 model::Shape* sh = s.shape();
                 // The edit below dereferences sh, so a missing placeholder has to end the call
                 // here. Reading Text is more lenient and answers an empty string in the same
                 // situation.
                 if (!sh) fail(E_FAIL, u"HeaderFooter.Text : the placeholder is not on this slide.");
                 model::modify_shape(s.doc_->model(), *sh, [&](model::Shape& shape) {
                     // A placeholder may have no text body yet; it gets an empty one first,
                     // because set_text needs a body to work on.
                     if (!shape.text) shape.text.emplace();
                     shape.text->set_text(v);
                 });
             })},
            {u"UseFormat", 3, win::getter([](S& s) {
                 model::Shape* sh = s.shape();
                 if (!sh || !sh->text) return tri(false);
                 // The item counts as formatted when at least one run in it is a field, that is,
                 // text that updates itself; plain typed text alone gives false. The search stops
                 // at the first field.
                 for (auto& p : sh->text->paragraphs)
                     for (auto& r : p.runs)
                         if (r.kind == model::TextRun::Kind::Field) return tri(true);
                 return tri(false);
             })},
        };
        return table;
    }
    // The result of model() is dropped: the call is there to go through the document before the
    // raw sheet_ pointer is followed. Keep that order in new accessors.
    model::Shape* shape() {
        doc_->model();
        return item_shape(sheet_, item_);
    }
    // Visibility depends on the kind of sheet. On a master or a layout the placeholder must exist
    // and its header/footer flag must be set, and the shape's hidden mark plays no part; on other
    // sheets the placeholder must exist and not be hidden. The kind test is also what makes each
    // static_cast valid.
    bool visible() {
        model::Shape* sh = shape();
        if (sheet_->kind == model::SheetKind::Master)
            return sh && master_flag(static_cast<model::SlideMaster*>(sheet_)->header_footer, item_);
        if (sheet_->kind == model::SheetKind::Layout)
            return sh && master_flag(static_cast<model::SlideLayout*>(sheet_)->header_footer, item_);
        return sh && !sh->hidden;
    }

private:
    DocRef doc_;
    model::SlideBase* sheet_;
    Item item_;
};

// Hands out one HeaderFooterObject per item, made anew at each access, and works out whether the
// title layout shows such items. The sheet may be a slide, a layout or a master.
class HeadersFootersObject : public Automation<HeadersFootersObject, PowerPoint::HeadersFooters> {
public:
    HeadersFootersObject(DocRef doc, model::SlideBase* sheet) : doc_(std::move(doc)), sheet_(sheet) {}
    static const win::DispatchTable<HeadersFootersObject>& dispatch_table() {
        using S = HeadersFootersObject;
        // Builds the getter for one item, so that the four entries below differ in their Item
        // alone. The item is captured by value because the getter lives on in the static table
        // long after this call has returned.
        auto item = [](Item which) {
            return win::getter([which](S& s) { return (new HeaderFooterObject(s.doc_, s.sheet_, which))->take(); });
        };
        static const win::DispatchTable<S> table{
            {u"DateAndTime", 1, item(Item::Date)},
            {u"SlideNumber", 2, item(Item::SlideNumber)},
            {u"Header", 3, item(Item::Header)},
            {u"Footer", 4, item(Item::Footer)},
            {u"DisplayOnTitleSlide", 5, win::getter([](S& s) { return tri(s.on_title_slide()); }),
             win::setter([](S&, long) {})},
        };
        return table;
    }
    // Whether the title layout of the sheet's master shows the footer items.
    bool on_title_slide() {
        // The sheet's master is reached by a different route for each kind: a master is its own, a
        // layout holds a pointer to it, and a slide asks for it through a method. Any other kind
        // leaves it null, and the answer is false.
        doc_->model();
        model::SlideMaster* master = nullptr;
        if (sheet_->kind == model::SheetKind::Master)
            master = static_cast<model::SlideMaster*>(sheet_);
        else if (sheet_->kind == model::SheetKind::Layout)
            master = static_cast<model::SlideLayout*>(sheet_)->master;
        else if (sheet_->kind == model::SheetKind::Slide)
            master = static_cast<model::Slide*>(sheet_)->master();
        if (!master) return false;
        // The first layout of type "title" decides and the rest are not looked at. A master
        // without a title layout falls through to true.
        for (auto& layout : master->layouts) {
            if (layout->type != "title") continue;
            const model::HeaderFooterFlags& hf = layout->header_footer;
            // Flags that were not written in the package count as shown. Once they are written, at
            // least one of footer, date and slide number has to be on: written with the three off
            // gives false even if the placeholders exist.
            bool shown = !hf.written || hf.footer || hf.date_time || hf.slide_number;
            // Flags alone are not enough: the layout must also carry a placeholder for one of the
            // three items. The two tests are independent, so a layout with the footer flag on and
            // just a date placeholder still answers true.
            bool has = item_shape(layout.get(), Item::Footer) || item_shape(layout.get(), Item::Date) ||
                       item_shape(layout.get(), Item::SlideNumber);
            return shown && has;
        }
        return true;
    }

private:
    DocRef doc_;
    model::SlideBase* sheet_;
};

// ---- Transition ----

class TransitionObject : public Automation<TransitionObject, PowerPoint::SlideShowTransition> {
public:
    TransitionObject(DocRef doc, model::Slide* slide) : doc_(std::move(doc)), slide_(slide) {}
    static const win::DispatchTable<TransitionObject>& dispatch_table() {
        using S = TransitionObject;
        static const win::DispatchTable<S> table{
            {u"Hidden", 1, win::getter([](S& s) { return tri(s.slide().hidden); }),
             win::setter([](S& s, long v) { model::set_slide_hidden(s.doc_->model(), s.slide(), from_tri(v)); })},
            {u"EntryEffect", 2, win::getter([](S& s) { return entry_effect_of(s.slide().transition); }),
             win::setter([](S& s, long v) {
                 // The reference goes straight into the slide, so the assignments below change the
                 // model directly.
                 model::Transition& t = s.slide().transition;
                 t.present = v != PowerPoint::ppEffectNone;
                 t.effect = v == PowerPoint::ppEffectNone ? "" : v == PowerPoint::ppEffectCut ? "cut" : "fade";
                 // Hidden goes through a model edit function, but this setter writes to the slide
                 // itself, so it has to mark the slide changed and touch the document on its own.
                 s.slide().changed = true;
                 s.doc_->touch();
             })},
            {u"Speed", 3, win::getter([](S& s) {
                 // The package keeps the speed as a word. Whatever is neither "slow" nor "med", an
                 // empty string included, reads as fast, the same fallback that Duration uses.
                 const std::string& sp = s.slide().transition.speed;
                 return sp == "slow"  ? long(PowerPoint::ppTransitionSpeedSlow)
                        : sp == "med" ? long(PowerPoint::ppTransitionSpeedMedium)
                                      : long(PowerPoint::ppTransitionSpeedFast);
             })},
            {u"AdvanceOnTime", 4,
             win::getter([](S& s) { return tri(s.slide().transition.advance_after_ms.has_value()); })},
            {u"AdvanceOnClick", 5, win::getter([](S& s) { return tri(s.slide().transition.advance_on_click); })},
            {u"AdvanceTime", 6,
             win::getter([](S& s) { return float(s.slide().transition.advance_after_ms.value_or(0) / 1000.0); })},
            {u"Duration", 7, win::getter([](S& s) {
                 const model::Transition& t = s.slide().transition;
                 // An exact duration wins over the speed word: 1500 ms reads as 1.5 seconds
                 // whatever the speed says. Without one the speed stands in, with 1 second for
                 // slow, 0.75 for medium and 0.5 for the rest.
                 if (t.duration_ms) return float(*t.duration_ms / 1000.0);
                 return t.speed == "slow" ? 1.0f : t.speed == "med" ? 0.75f : 0.5f;
             })},
        };
        return table;
    }
    // Getters and setters reach the slide through here, so that model() is called before the raw
    // pointer is followed. The slide must not be null; there is no check.
    model::Slide& slide() {
        doc_->model();
        return *slide_;
    }

protected:
    std::span<const VersionGate> gates() const override {
        // Duration is tied to version 14 of the object model. The transition's other members have
        // no entry and so carry no gate.
        static const VersionGate gates[] = {{u"Duration", 14}};
        return gates;
    }

private:
    DocRef doc_;
    model::Slide* slide_;
};

// ---- Animation ----

// The preset ids of entrance and exit effects are MsoAnimEffect values;
// emphasis presets have their own numbering.
long effect_type(const model::AnimationEffect& e) {
    // Entrance and exit ids pass through unchanged. Emphasis ids go through the table, so id 3
    // becomes 56; an emphasis id that is not listed drops out of the block and ends as
    // msoAnimEffectCustom, like a preset class that is not named here.
    if (e.preset_class == "entr" || e.preset_class == "exit") return e.preset_id;
    if (e.preset_class == "emph") {
        static const std::pair<int, long> kEmphasis[] = {{1, 54}, {3, 56}, {6, 59}, {8, 61}, {9, 62}, {14, 57}};
        for (auto [id, type] : kEmphasis)
            if (e.preset_id == id) return type;
    }
    // Among media calls preset 1 is play, and any other preset counts as pause.
    if (e.preset_class == "mediacall")
        return e.preset_id == 1 ? Office::msoAnimEffectMediaPlay : Office::msoAnimEffectMediaPause;
    return Office::msoAnimEffectCustom;
}

// presetSubtype bits (1 top, 2 right, 4 bottom, 8 left; 5 vertical, 10
// horizontal, 16 in, 32 out) to MsoAnimDirection.
long effect_direction(const model::AnimationEffect& e) {
    // Pairs of subtype and direction, matched on the whole value and not bit by bit. Combined
    // subtypes therefore need entries of their own: horizontal in is 10 + 16 = 26 and maps to 23,
    // vertical out is 5 + 32 = 37 and maps to 26. A subtype without an entry, such as 0, gives
    // msoAnimDirectionNone.
    static const std::pair<int, long> kDirections[] = {
        {1, 1},   {2, 2},  {4, 3},   {8, 4},   {9, 6},   {3, 7},   {6, 8},   {12, 9},
        {10, 16}, {5, 17}, {16, 19}, {32, 20}, {26, 23}, {42, 24}, {21, 25}, {37, 26},
    };
    for (auto [bits, dir] : kDirections)
        if (e.preset_subtype == bits) return dir;
    return Office::msoAnimDirectionNone;
}

// The trigger shape is tested first, so an effect started by clicking a shape reports that even
// when its node type says "withEffect" or "afterEffect". A node type that is neither of these
// reads as a click on the page.
long trigger_type(const model::AnimationEffect& e) {
    if (e.trigger_shape_id) return Office::msoAnimTriggerOnShapeClick;
    if (e.node_type == "withEffect") return Office::msoAnimTriggerWithPrevious;
    if (e.node_type == "afterEffect") return Office::msoAnimTriggerAfterPrevious;
    return Office::msoAnimTriggerOnPageClick;
}

// An id of 0 means the effect names no shape, and it is not looked up. Callers have to allow for
// null.
model::Shape* effect_shape(model::Slide* slide, const model::AnimationEffect& e) {
    return e.shape_id ? slide->find_shape(e.shape_id) : nullptr;
}

// One effect of the main sequence, held as slide plus 1-based position and not as a pointer to the
// effect. Each property fetches the effect again through effect(), so the object answers for
// whatever stands at that position at the time of the call.
class EffectObject : public Automation<EffectObject, PowerPoint::Effect> {
public:
    EffectObject(DocRef doc, model::Slide* slide, long index) : doc_(std::move(doc)), slide_(slide), index_(index) {}
    static const win::DispatchTable<EffectObject>& dispatch_table() {
        using S = EffectObject;
        static const win::DispatchTable<S> table{
            {u"Shape", 1, win::getter([](S& s) {
                 model::Shape* sh = effect_shape(s.slide_, s.effect());
                 if (!sh) fail(E_FAIL, u"Effect.Shape : the effect has no shape.");
                 return shape_object(s.doc_, sh);
             })},
            {u"EffectType", 2, win::getter([](S& s) { return effect_type(s.effect()); })},
            {u"Exit", 3, win::getter([](S& s) { return tri(s.effect().is_exit()); })},
            {u"Paragraph", 4, win::getter([](S& s) { return long(s.effect().paragraph_first.value_or(-1) + 1); })},
            {u"Index", 5, win::getter([](S& s) { return s.index_; })},
            {u"EffectParameters", 6, win::getter([](S& s) { return (new ParametersObject(s.share(), &s))->take(); })},
            {u"Timing", 7, win::getter([](S& s) { return (new TimingObject(s.share(), &s))->take(); })},
        };
        return table;
    }
    // Checks the position on each call because the sequence may have become shorter since the
    // object was handed out. The reference points into the sequence's storage, so use it at once
    // and do not hold it across an edit of the timeline.
    const model::AnimationEffect& effect() {
        doc_->model();
        auto& seq = slide_->timing.main_sequence;
        if (index_ < 1 || index_ > long(seq.size())) fail(E_FAIL, u"Effect : the effect has been removed.");
        return seq[size_t(index_ - 1)];
    }

private:
    // A view on its parent effect without data of its own. It calls the parent's effect() for each
    // value and so gets the same position check and the same error.
    class ParametersObject : public Automation<ParametersObject, PowerPoint::EffectParameters> {
    public:
        ParametersObject(IDispatchPtr keep, EffectObject* effect) : keep_(std::move(keep)), effect_(effect) {}
        static const win::DispatchTable<ParametersObject>& dispatch_table() {
            using P = ParametersObject;
            static const win::DispatchTable<P> table{
                {u"Direction", 1, win::getter([](P& p) { return effect_direction(p.effect_->effect()); })},
            };
            return table;
        }

    private:
        // Holds the reference obtained from the parent's share(), so that effect_ below stays
        // valid when the script has already let go of the Effect. The two belong together: effect_
        // alone owns nothing.
        IDispatchPtr keep_;
        EffectObject* effect_;
    };
    // Built like ParametersObject, with keep_ holding the parent for effect_. Times are stored in
    // milliseconds and reported in seconds, and an effect without a duration of its own reports
    // 500 ms, that is 0.5.
    class TimingObject : public Automation<TimingObject, PowerPoint::Timing> {
    public:
        TimingObject(IDispatchPtr keep, EffectObject* effect) : keep_(std::move(keep)), effect_(effect) {}
        static const win::DispatchTable<TimingObject>& dispatch_table() {
            using T = TimingObject;
            static const win::DispatchTable<T> table{
                {u"TriggerType", 1, win::getter([](T& t) { return trigger_type(t.effect_->effect()); })},
                {u"TriggerDelayTime", 2,
                 win::getter([](T& t) { return float(t.effect_->effect().delay_ms / 1000.0); })},
                {u"Duration", 3,
                 win::getter([](T& t) { return float(t.effect_->effect().duration_ms.value_or(500) / 1000.0); })},
            };
            return table;
        }

    private:
        IDispatchPtr keep_;
        EffectObject* effect_;
    };

    DocRef doc_;
    model::Slide* slide_;
    long index_;
};

class SequenceObject : public Automation<SequenceObject, PowerPoint::Sequence> {
public:
    SequenceObject(DocRef doc, model::Slide* slide) : doc_(std::move(doc)), slide_(slide) {}
    static const win::DispatchTable<SequenceObject>& dispatch_table() {
        using S = SequenceObject;
        // Item has dispatch id 0, the default member in Automation, so a script can write
        // MainSequence(1). It is entered both as a method and as a getter, because callers invoke
        // it either way.
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter(&S::count)},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    // A null slide is allowed here and counts as an empty sequence. As item() checks its index
    // against this count, no index is then in range and no EffectObject is made with a null slide.
    long count() {
        doc_->model();
        return slide_ ? long(slide_->timing.main_sequence.size()) : 0;
    }
    IDispatchPtr item(long i) {
        long n = count();
        if (i < 1 || i > n) fail_range(u"Sequence.Item", i, n);
        return (new EffectObject(doc_, slide_, i))->take();
    }

private:
    DocRef doc_;
    model::Slide* slide_;
};

// Has no timing data itself; it passes document and slide on to a new SequenceObject at each
// access. The slide may be null, which the sequence reports as no effects.
class TimeLineObject : public Automation<TimeLineObject, PowerPoint::TimeLine> {
public:
    TimeLineObject(DocRef doc, model::Slide* slide) : doc_(std::move(doc)), slide_(slide) {}
    static const win::DispatchTable<TimeLineObject>& dispatch_table() {
        using S = TimeLineObject;
        static const win::DispatchTable<S> table{
            {u"MainSequence", 1, win::getter([](S& s) { return (new SequenceObject(s.doc_, s.slide_))->take(); })},
        };
        return table;
    }

private:
    DocRef doc_;
    model::Slide* slide_;
};

// The effect codes of PowerPoint's pre-2002 animation settings for the
// effects the timeline names.
long legacy_entry_effect(const model::AnimationEffect& e) {
    // Works on the values effect_type and effect_direction return, so the bare numbers in the
    // cases below are the direction codes of the kDirections table and not preset subtypes.
    // Subtype 9 (top and left), for instance, arrives here as 6 and gives ppEffectFlyFromTopLeft.
    long dir = effect_direction(e);
    switch (effect_type(e)) {
        case Office::msoAnimEffectAppear:
            return PowerPoint::ppEffectAppear;
        case Office::msoAnimEffectFly:
            // Direction 4, and any code without a case, ends in the default, from the left.
            switch (dir) {
                case 1:
                    return PowerPoint::ppEffectFlyFromTop;
                case 2:
                    return PowerPoint::ppEffectFlyFromRight;
                case 3:
                    return PowerPoint::ppEffectFlyFromBottom;
                case 6:
                    return PowerPoint::ppEffectFlyFromTopLeft;
                case 7:
                    return PowerPoint::ppEffectFlyFromTopRight;
                case 8:
                    return PowerPoint::ppEffectFlyFromBottomRight;
                case 9:
                    return PowerPoint::ppEffectFlyFromBottomLeft;
                default:
                    return PowerPoint::ppEffectFlyFromLeft;
            }
        case Office::msoAnimEffectBlinds:
            // Blinds and checkerboard have two variants each, and 17 (vertical) selects one of
            // them. A missing direction gives the other, horizontal or across.
            return dir == 17 ? PowerPoint::ppEffectBlindsVertical : PowerPoint::ppEffectBlindsHorizontal;
        case Office::msoAnimEffectBox:
            return dir == 19 ? PowerPoint::ppEffectBoxIn : PowerPoint::ppEffectBoxOut;
        case Office::msoAnimEffectCheckerboard:
            return dir == 17 ? PowerPoint::ppEffectCheckerboardDown : PowerPoint::ppEffectCheckerboardAcross;
        case Office::msoAnimEffectDissolve:
            return PowerPoint::ppEffectDissolve;
        case Office::msoAnimEffectFade:
            return PowerPoint::ppEffectFade;
        case Office::msoAnimEffectWipe:
            switch (dir) {
                case 1:
                    return PowerPoint::ppEffectWipeUp;
                case 2:
                    return PowerPoint::ppEffectWipeRight;
                case 3:
                    return PowerPoint::ppEffectWipeDown;
                default:
                    return PowerPoint::ppEffectWipeLeft;
            }
        case Office::msoAnimEffectSplit:
            // The split codes combine orientation with in or out: 23 is horizontal in, 25 vertical
            // in, 26 vertical out. Horizontal out is the fallback, which also takes an effect
            // without a direction.
            return dir == 23   ? PowerPoint::ppEffectSplitHorizontalIn
                   : dir == 25 ? PowerPoint::ppEffectSplitVerticalIn
                   : dir == 26 ? PowerPoint::ppEffectSplitVerticalOut
                               : PowerPoint::ppEffectSplitHorizontalOut;
        default:
            // An effect type that has no legacy code here is reported as a cut, so a shape that
            // does have an entrance effect does not read as ppEffectNone.
            return PowerPoint::ppEffectCut;
    }
}

// The older per-shape view of the timeline. It stores nothing of its own: each property searches
// the main sequence of the shape's slide, so the answers follow changes to the timeline.
class AnimationSettingsObject : public Automation<AnimationSettingsObject, PowerPoint::AnimationSettings> {
public:
    AnimationSettingsObject(DocRef doc, model::Shape* shape) : doc_(std::move(doc)), shape_(shape) {}
    static const win::DispatchTable<AnimationSettingsObject>& dispatch_table() {
        using S = AnimationSettingsObject;
        static const win::DispatchTable<S> table{
            {u"Animate", 1, win::getter([](S& s) { return tri(s.entrance() != nullptr); })},
            {u"EntryEffect", 2, win::getter([](S& s) {
                 const model::AnimationEffect* e = s.entrance();
                 // No entrance effect gives ppEffectNone, which sets it apart from an effect with
                 // no legacy code, reported as ppEffectCut.
                 return e ? legacy_entry_effect(*e) : long(PowerPoint::ppEffectNone);
             })},
            {u"TextLevelEffect", 3, win::getter([](S& s) {
                 model::Slide* slide = s.slide();
                 // Builds are listed by shape id. A "p" build for this shape reads as animation by
                 // first-level paragraphs; another kind of build, or none, reads as no text
                 // levels.
                 if (slide)
                     for (auto& [id, build] : slide->timing.builds)
                         if (id == s.shape_->id && build == "p") return long(PowerPoint::ppAnimateByFirstLevel);
                 return long(PowerPoint::ppAnimateLevelNone);
             })},
            {u"AdvanceMode", 4, win::getter([](S& s) {
                 const model::AnimationEffect* e = s.entrance();
                 // Just an entrance that follows the previous effect counts as timed. One that
                 // starts together with the previous effect, and a shape with no entrance at all,
                 // both read as advance on click.
                 return e && e->node_type == "afterEffect" ? long(PowerPoint::ppAdvanceOnTime)
                                                           : long(PowerPoint::ppAdvanceOnClick);
             })},
            {u"AdvanceTime", 5, win::getter([](S& s) {
                 const model::AnimationEffect* e = s.entrance();
                 return e ? float(e->delay_ms / 1000.0) : 0.0f;
             })},
            {u"AnimationOrder", 6, win::getter([](S& s) {
                 model::Slide* slide = s.slide();
                 if (!slide) return 0L;
                 auto& seq = slide->timing.main_sequence;
                 // The position is that of the first effect on this shape whatever its class, and
                 // it counts the effects of other shapes before it. If the sequence holds effects
                 // for shapes 5, 7, 5 and this is shape 7, the answer is 2; 0 means not animated.
                 for (size_t i = 0; i < seq.size(); ++i)
                     if (seq[i].shape_id == s.shape_->id) return long(i + 1);
                 return 0L;
             })},
        };
        return table;
    }
    // Null for a shape without an owner or one that sits on a layout or master; the properties
    // then read as not animated. The kind has to be tested before the cast, since owner is typed
    // as the base class.
    model::Slide* slide() {
        doc_->model();
        model::SlideBase* owner = shape_->owner;
        return owner && owner->kind == model::SheetKind::Slide ? static_cast<model::Slide*>(owner) : nullptr;
    }
    // The first effect of class "entr" on this shape; exits, emphasis and media calls are passed
    // over. The pointer leads into the slide's sequence and holds until the timeline changes.
    const model::AnimationEffect* entrance() {
        model::Slide* s = slide();
        if (!s) return nullptr;
        for (const model::AnimationEffect& e : s->timing.main_sequence)
            if (e.shape_id == shape_->id && e.preset_class == "entr") return &e;
        return nullptr;
    }

private:
    DocRef doc_;
    model::Shape* shape_;
};

// ---- Actions and hyperlinks ----

// Office's MsoHyperlinkType.
constexpr long kLinkOnRange = 0;  // msoHyperlinkRange
// These two values travel with a link from link_display or links_of to HyperlinkObject, which
// returns them unchanged as Type.
constexpr long kLinkOnShape = 1;  // msoHyperlinkShape

// Tests the character ranges itself and so does not depend on the locale. The -1 for a character
// that is no hex digit is what percent_decoded uses to recognise a '%' that begins no escape.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// RFC 3986 percent-decoding; a '%' that starts no escape stays.
std::string percent_decoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs two more characters, hence the bound on i + 2: a trailing "%" or "%4" is
        // copied as it stands. If hi fails, lo is set to -1 without reading further, so the one
        // test on lo covers both digits.
        int hi = s[i] == '%' && i + 2 < s.size() ? hex_digit(s[i + 1]) : -1;
        int lo = hi >= 0 ? hex_digit(s[i + 2]) : -1;
        if (lo < 0) {
            out += s[i];
            continue;
        }
        // What is collected are bytes, not characters: "%20" gives one space, while "%C3%A9" gives
        // the two UTF-8 bytes of a single letter, which are joined when the caller converts the
        // whole string to UTF-16.
        out += static_cast<char>(hi * 16 + lo);
        // Steps over the two digits; the loop's own increment steps over the '%'.
        i += 2;
    }
    return out;
}

bool is_slash(char c) { return c == '/' || c == '\\'; }

// "C:..." or the "C|..." of old file URLs.
bool is_drive(std::string_view s) {
    return s.size() >= 2 && (s[1] == ':' || s[1] == '|') &&
           ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Converts from UTF-8 and turns forward slashes into backslashes. Backslashes already present
// stay, so mixed paths come out uniform.
std::u16string backslashed(std::string_view s) {
    std::u16string out = win::to_utf16(s);
    for (char16_t& c : out)
        if (c == u'/') c = u'\\';
    return out;
}

// The program a "run program" action names, as PowerPoint reports it (Run,
// Hyperlink.Address): a Windows path. The package's relationship holds a file
// URL (RFC 8089: file:///C:/..., file:///home/..., file://server/share/...)
// or a path as written; an absolute Linux path is seen through Z:, and a
// relative path stays relative to the presentation.
std::u16string program_path(const std::string& target) {
    // From here on t and r are views. t looks into target, and r into decoded, so decoded has to
    // stay alive and unchanged until the function returns.
    std::string_view t = target;
    // The scheme is compared without regard to case, so "FILE:" counts too. Only a URL is
    // percent-decoded; in a plain path a "%20" is part of the name and stays.
    bool url = t.size() >= 5 && win::equal_no_case(win::to_utf16(t.substr(0, 5)), u"file:");
    std::string decoded = url ? percent_decoded(t.substr(5)) : std::string(t);
    std::string_view r = decoded;
    if (url && r.size() >= 2 && is_slash(r[0]) && is_slash(r[1])) {
        r.remove_prefix(2);
        // find_first_of gives npos when nothing follows the host; std::min turns that into the
        // full length, so that remove_prefix below stays within the view.
        size_t slash = std::min(r.size(), r.find_first_of("/\\"));
        std::string_view host = r.substr(0, slash);
        if (!host.empty() && host != "localhost") return u"\\\\" + backslashed(r);
        r.remove_prefix(slash);
    }
    if (url) {
        // Slashes are dropped just when a drive follows them, so "/C:/Apps" becomes "C:/Apps". The
        // work is done on a copy of the view because "/home/x" must keep its leading slash for the
        // test for absolute paths further down.
        std::string_view drive = r;
        while (!drive.empty() && is_slash(drive.front())) drive.remove_prefix(1);
        if (is_drive(drive)) r = drive;
    }
    if (is_drive(r)) {
        std::u16string path = backslashed(r);
        // Puts a colon in place of the bar of an old "C|" form; for "C:" it changes nothing.
        path[1] = u':';
        return path;
    }
    if (r.size() >= 2 && is_slash(r[0]) && is_slash(r[1])) return backslashed(r);  // UNC as written
    if (!r.empty() && r[0] == '/') return win::to_windows_path(r);
    // What is left is a relative path, for example "tools/run.exe", which becomes "tools\run.exe".
    // An empty target ends here too and stays empty.
    return backslashed(r);
}

// The address an action reports: a program's as a Windows path, any other as written.
std::u16string target_of(const model::Action& a) {
    // The conversion is for reporting alone: the stored address is left as it is, and it passes
    // through UTF-8 because program_path works on the bytes of the URL.
    return a.type == model::ActionType::RunProgram ? program_path(win::to_utf8(a.address)) : a.address;
}

// Compares where a link leads and what it does. Screen tip, sound and highlighting are not
// compared, so neighbouring runs that differ just in these still read as one link.
bool same_link(const model::Action& a, const model::Action& b) {
    return a.type == b.type && a.action == b.action && a.address == b.address && a.sub_address == b.sub_address &&
           a.target_part == b.target_part && a.macro == b.macro;
}

// A stretch of text that carries one link: neighbouring runs of a paragraph
// whose actions match read as one hyperlink, as PowerPoint keeps a link on a
// range of characters whatever formatting splits it into runs.
struct LinkStretch {
    // Pointers into the runs' properties, owned by the text body. They hold as long as the body's
    // runs and paragraphs are not rebuilt. A stretch is created together with its first action, so
    // front() is valid on each one returned.
    std::vector<model::Action*> actions;  // each run's, the first one's answering for the stretch
    std::u16string text;
    long start = 0;  // position in the body's text
};

// The click and the mouse-over stretches of a body, in text order.
std::vector<LinkStretch> link_stretches(model::TextBody& body) {
    std::vector<LinkStretch> out;
    // Click and mouse-over links are gathered in separate passes, as a run can carry both and
    // their stretches may overlap. The position starts from 0 in each pass, so starts from the two
    // can be compared in the sort.
    for (bool hover : {false, true}) {
        long at = 0;
        for (model::Paragraph& p : body.paragraphs) {
            // Declared inside the paragraph loop, so a stretch does not run on from one paragraph
            // into the next even when the same link continues.
            model::Action* previous = nullptr;
            for (model::TextRun& r : p.runs) {
                model::Action& a = hover ? r.props.hover : r.props.click;
                if (a.is_set()) {
                    // A new stretch begins when the run before had no link or a different one.
                    // With the runs "See ", "our " and "site", where the last two share a link,
                    // the result is one stretch "our site" with start 4 and two actions.
                    if (!previous || !same_link(*previous, a)) out.push_back({{}, {}, at});
                    out.back().actions.push_back(&a);
                    out.back().text += r.text;
                }
                // A run without a link resets this, so two equal links with plain text between
                // them stay two stretches.
                previous = a.is_set() ? &a : nullptr;
                at += long(r.text.size());
            }
            ++at;  // the paragraph mark
        }
    }
    // The passes appended click stretches first, and a stable sort keeps that order for equal
    // starts: where a click and a mouse-over link begin at the same place, the click link comes
    // first.
    std::stable_sort(out.begin(), out.end(),
                     [](const LinkStretch& a, const LinkStretch& b) { return a.start < b.start; });
    return out;
}

// The text bodies of a shape: its own, or its table's cells.
std::vector<model::TextBody*> text_bodies(model::Shape& s) {
    // The pointers lead into the shape itself and are not owned. The shape's own body comes first,
    // then the cells row by row, an order that carries through to the numbering of the Hyperlinks
    // collection.
    std::vector<model::TextBody*> out;
    if (s.text) out.push_back(&*s.text);
    if (s.has_table())
        for (model::TableRow& row : s.table.rows)
            for (model::TableCell& cell : row.cells) out.push_back(&cell.text);
    return out;
}

// What a link shows and how it is typed: a shape's own link shows the
// shape's text; a link on text shows its stretch of text.
struct LinkDisplay {
    std::u16string text;
    long type = kLinkOnRange;
};

// Identifies the link by the address of the action, not by its content, since two links may be
// equal in all their fields. The action must therefore be the one inside the owner and not a copy.
LinkDisplay link_display(model::Shape* owner, const model::Action* action) {
    // Without an owner there is nothing to search, and the default answer is an empty text with
    // type kLinkOnRange. The same comes back when the action is found nowhere in the shape.
    if (!owner) return {};
    if (action == &owner->click || action == &owner->hover)
        return {owner->text ? owner->text->text() : std::u16string(), kLinkOnShape};
    // All runs of a stretch are compared, not just the first, so an action taken from a later run
    // still shows the text of the whole stretch.
    for (model::TextBody* body : text_bodies(*owner))
        for (LinkStretch& stretch : link_stretches(*body))
            for (model::Action* a : stretch.actions)
                if (a == action) return {stretch.text, kLinkOnRange};
    return {};
}

// One link, pointing at the action inside the model. The text and type are taken when the object
// is made and do not follow later edits, while the address, sub-address and screen tip are read
// from the action each time. Delete resets the action in place, so action_ keeps pointing at an
// existing, now empty, action.
class HyperlinkObject : public Automation<HyperlinkObject, PowerPoint::Hyperlink> {
public:
    HyperlinkObject(DocRef doc, model::Action* action, std::u16string text, long type)
        : doc_(std::move(doc)), action_(action), text_(std::move(text)), type_(type) {}
    static const win::DispatchTable<HyperlinkObject>& dispatch_table() {
        using S = HyperlinkObject;
        static const win::DispatchTable<S> table{
            {u"Type", 1, win::getter([](S& s) { return s.type_; })},
            {u"Address", 2, win::getter([](S& s) { return target_of(*s.action_); }),
             win::setter([](S& s, std::u16string v) {
                 s.action_->address = v;
                 // Giving an address to an empty action makes it a hyperlink. An action that
                 // already has a type keeps it, so setting the address of a "run program" action
                 // changes the program and not the kind of action.
                 if (s.action_->type == model::ActionType::None) s.action_->type = model::ActionType::Hyperlink;
                 s.doc_->touch();
             })},
            {u"SubAddress", 3, win::getter([](S& s) { return s.sub_address(); }),
             win::setter([](S& s, std::u16string v) {
                 s.action_->sub_address = v;
                 s.doc_->touch();
             })},
            {u"TextToDisplay", 4, win::getter([](S& s) { return s.text_; })},
            {u"ScreenTip", 5, win::getter([](S& s) { return s.action_->tooltip; })},
            {u"Delete", 6, win::method([](S& s) {
                 *s.action_ = model::Action{};
                 s.doc_->touch();
             })},
        };
        return table;
    }

private:
    // A slide jump answers "<SlideID>,<SlideIndex>,<title>" of the slide it
    // targets, as PowerPoint does, while that slide is in the presentation.
    std::u16string sub_address() const {
        // An explicit sub-address wins. The slide lookup is for links that carry just a target
        // part.
        if (!action_->sub_address.empty() || action_->target_part.empty()) return action_->sub_address;
        // The target is matched by part name, and the answer is built from the slide's present
        // state. A target with id 257 that stands second and is titled Plan gives "257,2,Plan";
        // after a move the index follows.
        for (const auto& slide : doc_->model().slides)
            if (slide->part_name == action_->target_part)
                return win::to_utf16(std::to_string(slide->id) + "," + std::to_string(slide->index()) + ",") +
                       slide->title_text();
        // Reached when no slide has the target part; sub_address is empty at this point, so the
        // caller gets an empty string.
        return action_->sub_address;
    }

    DocRef doc_;
    model::Action* action_;
    std::u16string text_;
    long type_;
};

class SoundEffectObject : public Automation<SoundEffectObject, PowerPoint::SoundEffect> {
public:
    // Takes the action by pointer without owning it, so the action has to outlive this object.
    explicit SoundEffectObject(const model::Action* action) : action_(action) {}
    static const win::DispatchTable<SoundEffectObject>& dispatch_table() {
        using S = SoundEffectObject;
        static const win::DispatchTable<S> table{
            {u"Name", 1, win::getter([](S& s) { return s.action_->sound_name; })},
            // ppSoundNone 0, ppSoundFile 2
            {u"Type", 2, win::getter([](S& s) { return s.action_->sound_rel.empty() ? 0L : 2L; })},
        };
        return table;
    }

private:
    const model::Action* action_;
};

// One of a shape's or text range's two actions, click or mouse-over. It edits the action in place;
// owner_ serves just to find the text that goes with the link.
class ActionSettingObject : public Automation<ActionSettingObject, PowerPoint::ActionSetting> {
public:
    ActionSettingObject(DocRef doc, model::Action* action, model::Shape* owner)
        : doc_(std::move(doc)), action_(action), owner_(owner) {}
    static const win::DispatchTable<ActionSettingObject>& dispatch_table() {
        using S = ActionSettingObject;
        static const win::DispatchTable<S> table{
            {u"Action", 1, win::getter([](S& s) { return long(s.action_->type); }), win::setter([](S& s, long v) {
                 // The enum is cast from a plain number, so the range is checked first; otherwise
                 // a value with no meaning for ActionType would be stored in the model.
                 if (v < 0 || v > 12) fail(E_INVALIDARG, u"ActionSetting.Action : Invalid enumeration value.");
                 s.action_->type = model::ActionType(v);
                 s.doc_->touch();
             })},
            {u"Hyperlink", 2, win::getter([](S& s) {
                 s.doc_->model();
                 // Worked out anew at each access, so a Hyperlink object fetched after a text edit
                 // shows the current text, while one fetched earlier keeps the old.
                 LinkDisplay shown = link_display(s.owner_, s.action_);
                 return (new HyperlinkObject(s.doc_, s.action_, shown.text, shown.type))->take();
             })},
            // The macro of a "run macro" action, the program of a "run program" one.
            {u"Run", 3, win::getter([](S& s) {
                 // A program goes through target_of and comes back as a Windows path, so it can
                 // differ in form from what was set: "C:/Apps/a.exe" reads as "C:\Apps\a.exe".
                 return s.action_->type == model::ActionType::RunProgram ? target_of(*s.action_) : s.action_->macro;
             }),
             win::setter([](S& s, std::u16string v) {
                 // An action that already runs a program gets a new program. Any other, a
                 // hyperlink or an empty one included, is turned into a "run macro" action. To set
                 // a program, a script therefore sets Action first and then Run.
                 if (s.action_->type == model::ActionType::RunProgram) {
                     s.action_->address = v;
                 } else {
                     s.action_->macro = v;
                     s.action_->type = model::ActionType::RunMacro;
                 }
                 s.doc_->touch();
             })},
            {u"SoundEffect", 4, win::getter([](S& s) { return (new SoundEffectObject(s.action_))->take(); })},
            {u"ShowAndReturn", 5, win::getter([](S&) { return tri(false); })},
            {u"AnimateAction", 6, win::getter([](S& s) { return tri(s.action_->highlight_click); })},
        };
        return table;
    }

private:
    DocRef doc_;
    model::Action* action_;
    model::Shape* owner_;
};

// The pair of actions of one shape or text range. The collection has two fixed places, and its
// index is the mouse event and not a running number.
class ActionSettingsObject : public Automation<ActionSettingsObject, PowerPoint::ActionSettings> {
public:
    ActionSettingsObject(DocRef doc, model::Action* click, model::Action* hover, model::Shape* owner)
        : doc_(std::move(doc)), click_(click), hover_(hover), owner_(owner) {}
    static const win::DispatchTable<ActionSettingsObject>& dispatch_table() {
        using S = ActionSettingsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S&) { return 2L; })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    IDispatchPtr item(long i) {
        // Checked before the choice below, where anything other than ppMouseClick would otherwise
        // be taken for the mouse-over action.
        if (i != PowerPoint::ppMouseClick && i != PowerPoint::ppMouseOver) fail_range(u"ActionSettings.Item", i, 2);
        return (new ActionSettingObject(doc_, i == PowerPoint::ppMouseClick ? click_ : hover_, owner_))->take();
    }

private:
    DocRef doc_;
    model::Action* click_;
    model::Action* hover_;
    model::Shape* owner_;
};

// Every hyperlink of a sheet: shapes' click and mouse-over links, then the
// links on their text (a table's in its cells), in shape order.
struct LinkEntry {
    // Points at the action in the model. For a link on text it is the action of the stretch's
    // first run, which answers for the whole stretch.
    model::Action* action;
    std::u16string text;
    long type;
};

// Collects actions of type Hyperlink alone; macros, programs and other actions are left out. The
// list is built from scratch on each call, and its pointers hold until the shapes or their text
// change.
std::vector<LinkEntry> links_of(model::SlideBase* sheet) {
    std::vector<LinkEntry> out;
    auto is_link = [](const model::Action& a) { return a.type == model::ActionType::Hyperlink; };
    sheet->for_each_shape([&](model::Shape& s) {
        std::u16string text = s.text ? s.text->text() : u"";
        if (is_link(s.click)) out.push_back({&s.click, text, kLinkOnShape});
        if (is_link(s.hover)) out.push_back({&s.hover, text, kLinkOnShape});
        for (model::TextBody* body : text_bodies(s))
            for (LinkStretch& stretch : link_stretches(*body))
                if (is_link(*stretch.actions.front()))
                    out.push_back({stretch.actions.front(), stretch.text, kLinkOnRange});
    });
    return out;
}

class HyperlinksObject : public Automation<HyperlinksObject, PowerPoint::Hyperlinks> {
public:
    HyperlinksObject(DocRef doc, model::SlideBase* sheet) : doc_(std::move(doc)), sheet_(sheet) {}
    static const win::DispatchTable<HyperlinksObject>& dispatch_table() {
        using S = HyperlinksObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) {
                 // Count and Item each walk the whole sheet again, so both reflect the present
                 // state. A script that deletes links while counting upwards sees the later ones
                 // move down.
                 s.doc_->model();
                 return long(links_of(s.sheet_).size());
             })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    IDispatchPtr item(long i) {
        doc_->model();
        std::vector<LinkEntry> links = links_of(sheet_);
        if (i < 1 || i > long(links.size())) fail_range(u"Hyperlinks.Item", i, long(links.size()));
        // A reference into the local list, good until the function returns; the new object takes
        // its own copy of the text and the pointer to the action, which belongs to the model.
        const LinkEntry& e = links[size_t(i - 1)];
        return (new HyperlinkObject(doc_, e.action, e.text, e.type))->take();
    }

private:
    DocRef doc_;
    model::SlideBase* sheet_;
};

// ---- Comments ----

class CommentObject : public Automation<CommentObject, PowerPoint::Comment> {
public:
    explicit CommentObject(model::Comment comment) : c_(std::move(comment)) {}
    static const win::DispatchTable<CommentObject>& dispatch_table() {
        using S = CommentObject;
        static const win::DispatchTable<S> table{
            {u"Author", 1, win::getter([](S& s) { return s.c_.author; })},
            {u"AuthorInitials", 2, win::getter([](S& s) { return s.c_.initials; })},
            {u"Text", 3, win::getter([](S& s) { return s.c_.text; })},
            {u"DateTime", 4, win::getter([](S& s) {
                 // automation_date reports through ok whether the stored text could be read as a
                 // date. If not, the script gets an empty variant and no made-up date.
                 bool ok = false;
                 double when = automation_date(s.c_.datetime, &ok);
                 return ok ? _variant_t(when, VT_DATE) : _variant_t();
             })},
            // Legacy comment positions are in the master's units of 1/8 point.
            {u"Left", 5, win::getter([](S& s) { return float(s.c_.position.x / 8.0); })},
            {u"Top", 6, win::getter([](S& s) { return float(s.c_.position.y / 8.0); })},
        };
        return table;
    }

private:
    model::Comment c_;
};

class CommentsObject : public Automation<CommentsObject, PowerPoint::Comments> {
public:
    CommentsObject(DocRef doc, model::Slide* slide) : doc_(std::move(doc)), slide_(slide) {}
    static const win::DispatchTable<CommentsObject>& dispatch_table() {
        using S = CommentsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) {
                 s.doc_->model();
                 return long(s.slide_->comments.size());
             })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    // Copies the comment at that position into a new object. The index is 1-based and checked
    // against the present number of comments, so 0 and anything above the count fail.
    IDispatchPtr item(long i) {
        doc_->model();
        long n = long(slide_->comments.size());
        if (i < 1 || i > n) fail_range(u"Comments.Item", i, n);
        return (new CommentObject(slide_->comments[size_t(i - 1)]))->take();
    }

private:
    DocRef doc_;
    model::Slide* slide_;
};

}  // namespace

// ---- Transitions as PowerPoint numbers them ----

long entry_effect_of(const model::Transition& t) {
    // A transition can be present without naming an effect, for instance when it carries just
    // timings; that reads as no effect too.
    if (!t.present || t.effect.empty()) return PowerPoint::ppEffectNone;
    // Returns a copy of the attribute, or the fallback when the package leaves it out. Each caller
    // passes the default that suits its effect.
    auto attr = [&](const char* name, const char* fallback) {
        auto it = t.attrs.find(name);
        return it == t.attrs.end() ? std::string(fallback) : it->second;
    };
    const std::string& e = t.effect;
    std::string dir = attr("dir", "");
    // The attribute is a boolean that may be written as "1" or "true", so both spellings are
    // tested, here and for the fade. A missing one means not through black.
    if (e == "cut")
        return attr("thruBlk", "0") == "1" || attr("thruBlk", "") == "true" ? PowerPoint::ppEffectCutThroughBlack
                                                                            : PowerPoint::ppEffectCut;
    // The plain name ppEffectFade belongs to the fade through black; an ordinary fade is
    // ppEffectFadeSmoothly.
    if (e == "fade")
        return attr("thruBlk", "0") == "1" || attr("thruBlk", "") == "true" ? PowerPoint::ppEffectFade
                                                                            : PowerPoint::ppEffectFadeSmoothly;
    if (e == "dissolve") return PowerPoint::ppEffectDissolve;
    if (e == "random") return PowerPoint::ppEffectRandom;
    if (e == "blinds") return dir == "vert" ? PowerPoint::ppEffectBlindsVertical : PowerPoint::ppEffectBlindsHorizontal;
    if (e == "checker")
        return dir == "vert" ? PowerPoint::ppEffectCheckerboardDown : PowerPoint::ppEffectCheckerboardAcross;
    if (e == "randomBar")
        return dir == "vert" ? PowerPoint::ppEffectRandomBarsVertical : PowerPoint::ppEffectRandomBarsHorizontal;
    if (e == "comb") return dir == "vert" ? PowerPoint::ppEffectCombVertical : PowerPoint::ppEffectCombHorizontal;
    if (e == "circle") return PowerPoint::ppEffectCircleOut;
    if (e == "diamond") return PowerPoint::ppEffectDiamondOut;
    if (e == "plus") return PowerPoint::ppEffectPlusOut;
    if (e == "newsflash") return PowerPoint::ppEffectNewsflash;
    if (e == "wedge") return PowerPoint::ppEffectWedge;
    // A zoom is reported as a box effect, and a missing direction counts as out.
    if (e == "zoom") return dir == "in" ? PowerPoint::ppEffectBoxIn : PowerPoint::ppEffectBoxOut;
    if (e == "wheel") {
        // Four spokes is the default for a missing attribute and also the answer for a number that
        // has no constant here.
        std::string spokes = attr("spokes", "4");
        if (spokes == "1") return PowerPoint::ppEffectWheel1Spoke;
        if (spokes == "2") return PowerPoint::ppEffectWheel2Spokes;
        if (spokes == "3") return PowerPoint::ppEffectWheel3Spokes;
        if (spokes == "8") return PowerPoint::ppEffectWheel8Spokes;
        return PowerPoint::ppEffectWheel4Spokes;
    }
    if (e == "split") {
        // A split with neither attribute reads as horizontal and out, so it gives
        // ppEffectSplitHorizontalOut.
        bool vert = attr("orient", "horz") == "vert", in = attr("dir", "out") == "in";
        return vert ? (in ? PowerPoint::ppEffectSplitVerticalIn : PowerPoint::ppEffectSplitVerticalOut)
                    : (in ? PowerPoint::ppEffectSplitHorizontalIn : PowerPoint::ppEffectSplitHorizontalOut);
    }
    // The eight-way families take the direction the package writes (l, u, r,
    // d, lu, ru, ld, rd; left by default) in PowerPoint's order.
    static const char* kEight[] = {"l", "u", "r", "d", "lu", "ru", "ld", "rd"};
    // Adds the direction's place in kEight to the family's first constant: "ld" is at place 6 and
    // gives base + 6. This relies on the eight constants being consecutive and in the order of
    // kEight, so neither can be reordered alone. A missing or unknown direction gives base, the
    // one for left.
    auto eight = [&](long base) {
        for (long i = 0; i < 8; ++i)
            if (dir == kEight[i]) return base + i;
        return base;
    };
    if (e == "cover") return eight(PowerPoint::ppEffectCoverLeft);
    if (e == "pull") return eight(PowerPoint::ppEffectUncoverLeft);
    if (e == "strips") {
        // Strips run along diagonals alone, so they have a list of their own: "ld" is at place 2
        // here and at place 6 in kEight. An unknown direction gives left-up.
        static const char* kStrips[] = {"lu", "ru", "ld", "rd"};
        for (long i = 0; i < 4; ++i)
            if (dir == kStrips[i]) return PowerPoint::ppEffectStripsLeftUp + i;
        return PowerPoint::ppEffectStripsLeftUp;
    }
    // Wipe and push have just four directions and are compared by name, with left for a missing or
    // unknown one.
    if (e == "wipe") {
        if (dir == "u") return PowerPoint::ppEffectWipeUp;
        if (dir == "r") return PowerPoint::ppEffectWipeRight;
        if (dir == "d") return PowerPoint::ppEffectWipeDown;
        return PowerPoint::ppEffectWipeLeft;
    }
    if (e == "push") {
        if (dir == "u") return PowerPoint::ppEffectPushUp;
        if (dir == "r") return PowerPoint::ppEffectPushRight;
        if (dir == "d") return PowerPoint::ppEffectPushDown;
        return PowerPoint::ppEffectPushLeft;
    }
    // Newer effects (p14, p15) have numbers of their own beyond these; they
    // read as the closest classic one.
    return PowerPoint::ppEffectFadeSmoothly;
}

// Takes a slide, a layout or a master; the object tells them apart by the sheet's kind.
IDispatchPtr headers_footers_object(const DocRef& doc, model::SlideBase* sheet) {
    return (new HeadersFootersObject(doc, sheet))->take();
}
// The slide must not be null, as the transition is read through it without a check.
IDispatchPtr transition_object(const DocRef& doc, model::Slide* slide) {
    return (new TransitionObject(doc, slide))->take();
}
// Accepts a null slide, which gives a timeline whose main sequence is empty.
IDispatchPtr timeline_object(const DocRef& doc, model::Slide* slide) {
    return (new TimeLineObject(doc, slide))->take();
}
// The shape must not be null but may sit on any sheet; away from a slide it reads as not animated.
IDispatchPtr animation_settings_object(const DocRef& doc, model::Shape* shape) {
    return (new AnimationSettingsObject(doc, shape))->take();
}
IDispatchPtr hyperlinks_object(const DocRef& doc, model::SlideBase* sheet) {
    return (new HyperlinksObject(doc, sheet))->take();
}
// The slide must not be null: unlike the animation sequence, the comment collection does not check
// for it.
IDispatchPtr comments_object(const DocRef& doc, model::Slide* slide) {
    return (new CommentsObject(doc, slide))->take();
}
// click and hover must point at the actions inside the model, since setters write through them and
// link_display compares their addresses. owner may be null, and then links made from these
// settings have no text to display.
IDispatchPtr action_settings_object(const DocRef& doc, model::Action* click, model::Action* hover,
                                    model::Shape* owner) {
    return (new ActionSettingsObject(doc, click, hover, owner))->take();
}

}  // namespace powerpoint::om
