// What every object of one open presentation shares: the document model, the
// state of its window (view, current slide, selection), and the cache that
// gives each model node one COM object, so that the same node always answers
// with the same pointer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "automation.h"
#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/presentation.h"
#include "powerpoint/model/text_style.h"
#include "powerpoint/print/job_title_lock.h"

namespace powerpoint::om {

class PresentationObject;

// What a cached object stands for: its class, the model node and, for
// objects of a part of a node (a table cell, a border side), a number.
struct CacheKey {
    int kind = 0;
    const void* node = nullptr;
    long sub = 0;
    bool operator<(const CacheKey& o) const { return std::tie(kind, node, sub) < std::tie(o.kind, o.node, o.sub); }
};

struct WindowState {
    long view_type = PowerPoint::ppViewNormal;
    long pane_view_type = PowerPoint::ppViewSlide;  // the pane the user works in
    model::Slide* current = nullptr;                // the slide in view; first slide when null
    long selection = PowerPoint::ppSelectionNone;
    std::vector<model::Slide*> selected_slides;
    std::vector<model::Shape*> selected_shapes;
};

// PrintOptions of the presentation, as PowerPoint keeps them per document.
struct PrintState {
    long range_type = PowerPoint::ppPrintAll;
    std::vector<std::pair<long, long>> ranges;
    bool fit_to_page = false;
    long output_type = PowerPoint::ppPrintOutputSlides;
    long color_type = PowerPoint::ppPrintColor;
    bool frame_slides = false;
    bool print_comments = false;
    bool in_background = true;
    bool print_hidden = false;
    bool collate = true;
    long copies = 1;
    std::u16string printer;  // empty: the application's active printer
    std::u16string print_to_file;
};

class DocContext : public std::enable_shared_from_this<DocContext> {
public:
    explicit DocContext(std::unique_ptr<model::Presentation> presentation) : model_(std::move(presentation)) {}
    DocContext(const DocContext&) = delete;
    DocContext& operator=(const DocContext&) = delete;

    model::Presentation& model() {
        if (closed_) fail(E_FAIL, u"The presentation has been closed.");
        return *model_;
    }
    bool closed() const { return closed_; }
    void close() {
        closed_ = true;
        title_hold_.reset();
    }
    // The presentation's print job title, held while it is open.
    void hold_title(std::shared_ptr<print::JobTitleHold> hold) { title_hold_ = std::move(hold); }

    WindowState& window() { return window_; }
    // Where the current undo entry starts in the model's undo log.
    size_t undo_mark() const { return undo_mark_; }
    void set_undo_mark(size_t mark) { undo_mark_ = mark; }
    PrintState& print() { return print_; }
    // The slide in view: the current one while it is still in the deck, else the first.
    model::Slide* slide_in_view();

    PresentationObject* object() const { return object_; }
    void set_object(PresentationObject* p) { object_ = p; }
    // The presentation's COM object (new reference); fails once it is closed.
    IDispatchPtr presentation();

    // The object for key, made by make() (returning a new object holding one
    // reference) the first time; a new reference either way.
    template <class Make>
    IDispatchPtr object_for(const CacheKey& key, Make make) {
        auto it = cache_.find(key);
        if (it != cache_.end()) return IDispatchPtr(it->second);
        IDispatch* made = make();
        cache_[key] = made;
        return IDispatchPtr(made, false);
    }
    void forget(const CacheKey& key, IDispatch* object) {
        auto it = cache_.find(key);
        if (it != cache_.end() && it->second == object) cache_.erase(it);
    }

    // The notes page of a slide; PowerPoint gives every slide one, so a slide
    // the package has none for gets an empty page that is never saved.
    model::NotesSlide* notes_of(model::Slide& slide) {
        if (slide.notes) return slide.notes.get();
        std::unique_ptr<model::NotesSlide>& page = blank_notes_[&slide];
        if (!page) {
            page = std::make_unique<model::NotesSlide>();
            page->slide = &slide;
            page->presentation = model_.get();
            page->notes_master = model_->notes_master.get();
        }
        return page.get();
    }

    // The running control of a control shape: one per shape for as long as
    // the presentation is open, started by make() the first time, so what is
    // set on it stays. A copy of the shape (which carries the number) starts
    // a control of its own.
    IDispatchPtr running_control(model::Shape& shape, const std::function<IDispatchPtr()>& make);
    // Writes the state of every running control into its shape, so that a
    // save keeps it; for one shape (before it is copied), true when its
    // state changed.
    void store_control_states();
    bool store_control_state(model::Shape& shape);
    // Stops the running controls (the presentation closes).
    void stop_controls() { controls_.clear(); }

    // Marks the deck changed (Saved false) after an edit outside model::edits.
    void touch() {
        model_->saved = false;
        ++model_->generation;
    }

    // The effective formatting of a run (or a paragraph's end) of one
    // paragraph, kept until the deck changes: a conversion asks for it
    // character by character.
    const model::ResolvedRun& resolved_run(const void* paragraph, const void* props,
                                           const std::function<model::ResolvedRun()>& make) {
        // An entry serves one generation of the deck: older ones go, so the
        // cache holds what the current state asked for, not the whole deck.
        if (runs_generation_ != model_->generation) {
            runs_.clear();
            runs_generation_ = model_->generation;
        }
        RunEntry& entry = runs_[{paragraph, props}];
        if (!entry.valid || entry.generation != model_->generation) {
            entry.run = make();
            entry.generation = model_->generation;
            entry.valid = true;
        }
        return entry.run;
    }

    // The laid-out text of a shape or cell, kept until the deck changes: a
    // conversion asks for the bounds of every paragraph, line and run. The
    // reference holds until the next call after a change.
    const layout::TextLayout& text_layout(const void* node, long sub, const std::function<layout::TextLayout()>& make) {
        if (layouts_generation_ != model_->generation) {
            layouts_.clear();
            layouts_generation_ = model_->generation;
        }
        LayoutEntry& entry = layouts_[{node, sub}];
        if (!entry.valid || entry.generation != model_->generation) {
            entry.layout = make();
            entry.generation = model_->generation;
            entry.valid = true;
        }
        return entry.layout;
    }

private:
    std::unique_ptr<model::Presentation> model_;
    bool closed_ = false;
    size_t undo_mark_ = 0;
    std::shared_ptr<print::JobTitleHold> title_hold_;
    WindowState window_;
    PrintState print_;
    PresentationObject* object_ = nullptr;
    std::map<CacheKey, IDispatch*> cache_;
    struct RunningControl {
        IDispatchPtr control;
        const model::Shape* shape = nullptr;
    };
    std::map<std::uint64_t, RunningControl> controls_;
    std::uint64_t last_control_ = 0;
    std::map<const model::Slide*, std::unique_ptr<model::NotesSlide>> blank_notes_;
    struct RunEntry {
        bool valid = false;
        std::uint64_t generation = 0;
        model::ResolvedRun run;
    };
    std::map<std::pair<const void*, const void*>, RunEntry> runs_;
    std::uint64_t runs_generation_ = 0;
    struct LayoutEntry {
        bool valid = false;
        std::uint64_t generation = 0;
        layout::TextLayout layout;
    };
    std::map<std::pair<const void*, long>, LayoutEntry> layouts_;
    std::uint64_t layouts_generation_ = 0;
};

using DocRef = std::shared_ptr<DocContext>;

// A cached object of one presentation: keeps the context alive and leaves the
// cache when the last reference goes.
class DocBound {
public:
    DocBound(DocRef doc, CacheKey key) : doc_(std::move(doc)), key_(key) {}
    virtual ~DocBound() = default;

    DocContext& doc() const { return *doc_; }
    const DocRef& doc_ref() const { return doc_; }
    model::Presentation& deck() const { return doc_->model(); }
    const CacheKey& key() const { return key_; }

protected:
    void leave_cache(IDispatch* self) { doc_->forget(key_, self); }

private:
    DocRef doc_;
    CacheKey key_;
};

// Object kinds for CacheKey.
enum ObjectKind {
    kSlideObject = 1,
    kMasterObject,
    kLayoutObject,
    kShapeObject,
    kCellShapeObject,
    kShapesObject,
    kTextFrameObject,
    kTableObject,
    kCellObject,
    kPlaceholderFormatObject,
    kTagsObject,
    kFillObject,
    kLineObject,
    kShadowObject,
    kHeadersFootersObject,
    kTransitionObject,
    kTimeLineObject,
    kDesignObject,
    kNotesObject,
    kPageSetupObject,
    kPrintOptionsObject,
    kWindowObject,
    kSlidesObject,
};

// Creates T(args...) for key in doc's cache, or hands out the one there.
template <class T, class... A>
IDispatchPtr cached(const DocRef& doc, CacheKey key, A&&... args) {
    return doc->object_for(key,
                           [&]() -> IDispatch* { return (new T(doc, key, std::forward<A>(args)...))->dispatch(); });
}

}  // namespace powerpoint::om
