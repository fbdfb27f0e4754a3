// Presentation: names, Saved and ReadOnly, Save/SaveAs/Close, PrintOut
// through the host's print hook, and the objects it hands out.
#include "presentation_object.h"

#include <algorithm>

#include "application_object.h"
#include "objects.h"
#include "powerpoint/model/load.h"
#include "win/files.h"
#include "win/unicode.h"

namespace powerpoint::om {

// ---- DocContext ----

model::Slide* DocContext::slide_in_view() {
    model::Presentation& deck = model();
    // The remembered slide counts only while slide_index gives it a position above 0. Otherwise
    // the first slide takes its place and is remembered, and an empty deck gives null, which
    // callers have to expect.
    if (window_.current && deck.slide_index(*window_.current) > 0) return window_.current;
    window_.current = deck.slides.empty() ? nullptr : deck.slides.front().get();
    return window_.current;
}

// Raises an error, not null, once the document is closed or when no PresentationObject is
// registered. The registration doesn't keep that object alive, as its destructor is what clears
// it; the caller's reference comes from share().
IDispatchPtr DocContext::presentation() {
    if (closed_ || !object_) fail(E_FAIL, u"The presentation has been closed.");
    return object_->share();
}

// ---- Presentation ----

PresentationObject::PresentationObject(DocRef doc) : doc_(std::move(doc)) { doc_->set_object(this); }

// Clears the registration only while it is this object's own, so that another object registered
// since for the same document stays in place.
PresentationObject::~PresentationObject() {
    if (doc_->object() == this) doc_->set_object(nullptr);
}

// A deck without a path has no folder to show, so its full name is the same "Presentation1" that
// name() gives.
std::u16string PresentationObject::full_name() const {
    const std::string& path = doc_->model().path;
    return path.empty() ? name() : win::to_windows_path(path);
}

std::u16string PresentationObject::name() const {
    const std::string& path = doc_->model().path;
    if (path.empty()) return u"Presentation1";
    // Without a slash, rfind returns npos, and npos + 1 wraps to 0, so the whole path is the name.
    // "/home/deck.pptx" gives "deck.pptx".
    return win::to_utf16(path.substr(path.rfind('/') + 1));
}

std::u16string PresentationObject::folder() const {
    const std::string& path = doc_->model().path;
    if (path.empty()) return {};
    std::u16string full = win::to_windows_path(path);
    // In "Z:\talks\deck.pptx" the last backslash is at 8, which gives "Z:\talks". In
    // "Z:\deck.pptx" it is at 2, so three characters are kept.
    size_t slash = full.rfind(u'\\');
    if (slash == std::u16string::npos) return {};
    // The root keeps its backslash ("Z:\"), as Windows paths do.
    return full.substr(0, slash == 2 ? 3 : slash);
}

// A second call returns at once. The controls are stopped while the document still counts as open,
// and the removal stays last because no member may be touched after it.
void PresentationObject::close() {
    if (doc_->closed()) return;
    doc_->stop_controls();
    doc_->close();
    app_object().remove(this);  // may drop the last reference
}

// Shared by Save, SaveAs and SaveCopyAs. The name is converted first, so one that doesn't convert
// fails before the deck or the disk is touched.
void PresentationObject::save_as(const std::u16string& windows_path) {
    std::string path;
    if (!win::to_linux_path(windows_path, path))
        fail(E_FAIL, u"Presentation.SaveAs : PowerPoint can't save " + windows_path + u".");
    // The control states have to be stored before the package is written, or the file would go out
    // without them.
    doc_->store_control_states();
    try {
        model::save_presentation(deck(), path);
    } catch (const model::PackageError& e) {
        // Only a PackageError is turned into an automation error here; any other exception passes
        // through to the caller.
        fail(E_FAIL, u"Presentation.SaveAs : An error occurred while PowerPoint was saving the file. " +
                         win::to_utf16(e.what()));
    }
    // Reached only after a successful write, so a failed save doesn't mark a changed deck as
    // saved.
    deck().read_only = false;
    deck().saved = true;
}

std::span<const VersionGate> PresentationObject::gates() const {
    // Static because the returned span only points at the array and doesn't keep it alive.
    static const VersionGate gates[] = {{u"SensitivityLabel", 16}, {u"Designs", 10}, {u"Permission", 11}};
    return gates;
}

namespace {

// Returns 1-based positions in the deck, in the order they are met and without repeats. A From or
// To above 0 overrides the range type of the print options. The result may be empty, for instance
// when all the slides asked for are hidden.
std::vector<int> slides_to_print(PresentationObject& p, long from, long to) {
    model::Presentation& deck = p.deck();
    PrintState& print = p.doc()->print();
    WindowState& window = p.doc()->window();
    long count = long(deck.slides.size());
    std::vector<int> chosen;
    // Every way of choosing slides goes through this filter, so the loops below may pass positions
    // outside the deck. A slide met again keeps its first place.
    auto add = [&](long index) {
        // Has to come before the hidden test, which uses index - 1 as a subscript: an index of 0
        // would wrap around to a huge size_t.
        if (index < 1 || index > count) return;
        if (deck.slides[size_t(index - 1)]->hidden && !print.print_hidden) return;
        if (std::find(chosen.begin(), chosen.end(), int(index)) == chosen.end()) chosen.push_back(int(index));
    };
    // PrintOut's From and To are slide numbers, counted from FirstSlideNumber.
    if (from > 0 || to > 0) {
        // A missing end becomes the deck's first or last position. With first_slide_number 5, From
        // 6 and To 8 give positions 2 to 4, and To 8 alone gives 1 to 4.
        long first = from > 0 ? from - deck.first_slide_number + 1 : 1;
        long last = to > 0 ? to - deck.first_slide_number + 1 : count;
        for (long i = first; i <= last; ++i) add(i);
        return chosen;
    }
    switch (print.range_type) {
        case PowerPoint::ppPrintSelection:
            // The slides come in the order selected_slides holds them; they are not sorted into
            // deck order.
            for (model::Slide* s : window.selected_slides) add(deck.slide_index(*s));
            // With nothing selected the slide in view is printed. The null test covers a deck
            // without slides.
            if (window.selected_slides.empty() && p.doc()->slide_in_view())
                add(deck.slide_index(*p.doc()->slide_in_view()));
            break;
        case PowerPoint::ppPrintCurrent:
            if (model::Slide* s = p.doc()->slide_in_view()) add(deck.slide_index(*s));
            break;
        case PowerPoint::ppPrintSlideRange:
            // Ranges hold slide numbers too and get the same shift: with first_slide_number 0, the
            // range 0 to 2 gives positions 1 to 3. Overlapping ranges don't print a slide twice,
            // and one whose start is above its end adds nothing.
            for (auto [start, end] : print.ranges)
                for (long i = start; i <= end; ++i) add(i - deck.first_slide_number + 1);
            break;
        default:
            // Any other range type takes the whole deck, still without hidden slides unless
            // print_hidden is set.
            for (long i = 1; i <= count; ++i) add(i);
    }
    return chosen;
}

// Fills a PrintJob from the call's arguments and the document's print options, then hands it to
// the host's handler, which does the printing. Where both give a value, the argument wins, and the
// stored options are left unchanged.
void print_out(PresentationObject& p, const VARIANT* from, const VARIANT* to, const VARIANT* file,
               const VARIANT* copies, const VARIANT*) {
    auto number = [](const VARIANT* v, long fallback) {
        _variant_t n;
        // An argument left out arrives as null or as VT_ERROR, and both take the fallback, as does
        // a value that doesn't convert to a 32-bit integer. The text "3" converts to 3.
        if (!v || (v->vt == VT_ERROR) || FAILED(VariantChangeType(&n, v, 0, VT_I4))) return fallback;
        return long(n.lVal);
    };
    const PrintHandler& handler = print_handler();
    // An empty handler tests as false. Checking it first makes the call fail before any job is
    // built.
    if (!handler) fail(E_NOTIMPL, u"Presentation.PrintOut : no printer driver is installed.");
    PrintState& print = p.doc()->print();
    PrintJob job;
    job.presentation = &p.deck();
    // The printer chosen in the print options goes before the host's active one.
    job.printer = print.printer.empty() ? host_settings().active_printer : print.printer;
    job.title = p.name();
    _variant_t name;
    // A null string after the conversion counts as no file given, and the one in the print options
    // is used.
    if (file && file->vt != VT_ERROR && SUCCEEDED(VariantChangeType(&name, file, 0, VT_BSTR)) && name.bstrVal)
        job.print_to_file = name.bstrVal;
    else
        job.print_to_file = print.print_to_file;
    // -1 stands for a missing From or To. slides_to_print treats anything not above 0 that way, so
    // an explicit 0 means the same.
    job.slides = slides_to_print(p, number(from, -1), number(to, -1));
    job.output_type = print.output_type;
    job.color_type = print.color_type;
    job.fit_to_page = print.fit_to_page;
    job.frame_slides = print.frame_slides;
    job.print_hidden = print.print_hidden;
    job.print_comments = print.print_comments;
    // A count of 0 or less, from the call or from the options, becomes one copy.
    job.copies = int(std::max(1L, number(copies, print.copies)));
    HRESULT hr = handler(job);
    if (FAILED(hr)) fail(hr, u"Presentation.PrintOut : printing failed.");
}

// One window while the document is open, none once it is closed. Both members ask the document
// each time, so a collection the client has kept follows the close.
class WindowsObject : public Automation<WindowsObject, PowerPoint::DocumentWindows> {
public:
    explicit WindowsObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<WindowsObject>& dispatch_table() {
        using S = WindowsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S& s) { return long(s.doc_->closed() ? 0 : 1); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
        };
        return table;
    }
    IDispatchPtr item(const VARIANT* index) {
        // Called for its check against the count; the position isn't needed, as there is one
        // window to return.
        item_index(index, doc_->closed() ? 0 : 1, u"Windows.Item");
        return window_object(doc_);
    }

private:
    DocRef doc_;
};

// The label Office's sensitivity labelling writes as custom properties
// (MSIP_Label_<id>_Enabled = true).
class LabelInfoObject : public Automation<LabelInfoObject, Office::LabelInfo> {
public:
    // Holds its own copies of the two texts, so a label already handed out doesn't follow later
    // changes to the properties.
    LabelInfoObject(std::u16string id, std::u16string name) : id_(std::move(id)), name_(std::move(name)) {}
    static const win::DispatchTable<LabelInfoObject>& dispatch_table() {
        using S = LabelInfoObject;
        static const win::DispatchTable<S> table{
            {u"LabelId", 1, win::getter([](S& s) { return s.id_; })},
            {u"LabelName", 2, win::getter([](S& s) { return s.name_; })},
        };
        return table;
    }

private:
    std::u16string id_, name_;
};

// Keeps the document, not a label: each GetLabel searches the custom properties afresh.
class SensitivityLabelObject : public Automation<SensitivityLabelObject, Office::SensitivityLabel> {
public:
    explicit SensitivityLabelObject(DocRef doc) : doc_(std::move(doc)) {}
    static const win::DispatchTable<SensitivityLabelObject>& dispatch_table() {
        using S = SensitivityLabelObject;
        static const win::DispatchTable<S> table{
            {u"GetLabel", 1, win::method(&S::label)},
        };
        return table;
    }
    // Returns the first enabled label in property order. "MSIP_Label_42_Enabled" gives the id
    // "42", and its name is then looked up under "MSIP_Label_42_Name". With no enabled label the
    // result is an object with empty texts, not null, so a client can read LabelId without a test.
    IDispatchPtr label() {
        const std::u16string prefix = u"MSIP_Label_", enabled = u"_Enabled";
        for (const model::CustomProperty& p : doc_->model().properties.custom) {
            const std::u16string& n = p.name;
            // Prefix and suffix take 11 and 8 characters, so a name of 19 or fewer has no id
            // between them. The test also keeps the subtractions below from wrapping around.
            if (n.size() <= prefix.size() + enabled.size() || n.compare(0, prefix.size(), prefix) != 0) continue;
            if (n.compare(n.size() - enabled.size(), enabled.size(), enabled) != 0) continue;
            // The flag may be a Boolean or text. Text counts only when it reads "true" in any
            // case, so "True" is on and "1" is off.
            bool on = p.value.type == model::CustomValue::Type::Bool ? p.value.boolean
                                                                     : win::equal_no_case(p.value.text, u"true");
            if (!on) continue;
            std::u16string id = n.substr(prefix.size(), n.size() - prefix.size() - enabled.size());
            std::u16string label_name;
            // A label without a name property is still returned, with its name left empty.
            if (const model::CustomProperty* np = doc_->model().properties.find_custom(prefix + id + u"_Name"))
                label_name = np->value.text;
            return (new LabelInfoObject(id, label_name))->take();
        }
        return (new LabelInfoObject(u"", u""))->take();
    }

private:
    DocRef doc_;
};

// Fixed answers describing a presentation with no permission policy, which is why it holds no
// document.
class PermissionObject : public Automation<PermissionObject> {
public:
    static const win::DispatchTable<PermissionObject>& dispatch_table() {
        using S = PermissionObject;
        static const win::DispatchTable<S> table{
            {u"Enabled", 1, win::getter([](S&) { return false; })},
            {u"PolicyName", 2, win::getter([](S&) { return std::u16string(); })},
            {u"Count", 3, win::getter([](S&) { return long(0); })},
        };
        return table;
    }
};

}  // namespace

// The log's entries since the mark become one, taken back newest first.
void PresentationObject::name_undo_entry(const std::u16string& text) {
    model::Presentation& deck = this->deck();
    // The log may by now be shorter than the mark, so the mark is limited to its length. If
    // nothing was logged since, the text is dropped and no empty entry is added.
    size_t mark = std::min(doc_->undo_mark(), deck.undo_log.size());
    if (mark == deck.undo_log.size()) return;
    std::vector<std::function<void()>> steps;
    // The steps are moved out before the resize drops their entries. With a mark of 2 and five
    // entries, three steps are joined and the log ends up with three entries.
    for (size_t i = mark; i < deck.undo_log.size(); ++i) steps.push_back(std::move(deck.undo_log[i].undo));
    deck.undo_log.resize(mark);
    // A later change was made on the state the earlier ones left, so the steps have to run in
    // reverse. The mark isn't moved here: a second call would wrap the joined entry again under
    // its new text.
    deck.undo_log.push_back({win::to_utf8(text), [steps = std::move(steps)] {
                                 for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
                             }});
}

const win::DispatchTable<PresentationObject>& PresentationObject::dispatch_table() {
    using S = PresentationObject;
    // Built on first use and shared by all presentations, so an entry works on the object passed
    // as s and must not capture one.
    static const win::DispatchTable<S> table{
        {u"Name", 1, win::getter(&S::name)},
        {u"FullName", 2, win::getter(&S::full_name)},
        {u"Path", 3, win::getter(&S::folder)},
        {u"Saved", 4, win::getter([](S& s) { return tri(s.deck().saved); }),
         win::setter([](S& s, long v) { s.deck().saved = from_tri(v); })},
        {u"ReadOnly", 5, win::getter([](S& s) { return tri(s.deck().read_only); })},
        {u"Slides", 6, win::getter([](S& s) { return slides_object(s.doc_); })},
        {u"PageSetup", 7, win::getter([](S& s) { return page_setup_object(s.doc_); })},
        {u"PrintOptions", 8, win::getter([](S& s) { return print_options_object(s.doc_); })},
        {u"SlideMaster", 9, win::getter([](S& s) {
             // front() must not be called on an empty vector, so a deck without masters is refused
             // first.
             if (s.deck().masters.empty()) fail(E_FAIL, u"Presentation.SlideMaster : the presentation has no master.");
             return master_object(s.doc_, s.deck().masters.front().get());
         })},
        {u"TitleMaster", 10, win::getter([](S&) -> IDispatchPtr {
             fail(E_FAIL,
                  u"Presentation.TitleMaster : Invalid request.  This presentation does not have a title master.");
         })},
        {u"HasTitleMaster", 11, win::getter([](S&) { return tri(false); })},
        {u"NotesMaster", 12, win::getter([](S& s) {
             if (!s.deck().notes_master)
                 fail(E_FAIL, u"Presentation.NotesMaster : the presentation has no notes master.");
             return master_object(s.doc_, s.deck().notes_master.get());
         })},
        {u"Designs", 13, win::getter([](S& s) { return designs_object(s.doc_); })},
        {u"Fonts", 14, win::getter([](S& s) { return fonts_object(s.doc_); })},
        {u"Tags", 15, win::getter([](S& s) { return tags_object(s.doc_, &s.deck().tags, nullptr); })},
        {u"Windows", 16, win::getter([](S& s) { return (new WindowsObject(s.doc_))->take(); })},
        {u"BuiltInDocumentProperties", 17, win::getter([](S& s) { return document_properties_object(s.doc_, false); })},
        {u"CustomDocumentProperties", 18, win::getter([](S& s) { return document_properties_object(s.doc_, true); })},
        {u"Application", 19, win::getter([](S&) { return IDispatchPtr(app_object().dispatch()); })},
        {u"Parent", 20, win::getter([](S&) { return IDispatchPtr(app_object().dispatch()); })},
        {u"Save", 21, win::method([](S& s) {
             // Without this test full_name would give "Presentation1", and save_as would be asked
             // to write a file of that name.
             if (s.deck().path.empty()) fail(E_FAIL, u"Presentation.Save : the presentation has never been saved.");
             s.save_as(s.full_name());
         })},
        {u"SaveAs", 22, win::method([](S& s, std::u16string file, std::optional<long>, std::optional<long>) {
             // Whatever format is asked for, the package is written as it is.
             s.save_as(file);
         }),
         win::params(u"FileName", u"FileFormat", u"EmbedTrueTypeFonts")},
        {u"SaveCopyAs", 23, win::method([](S& s, std::u16string file, std::optional<long>, std::optional<long>) {
             // save_as marks the deck as saved, but writing a copy doesn't save the deck under its
             // own name. The path and the saved flag are therefore noted before the call and put
             // back after it.
             std::string keep = s.deck().path;
             bool saved = s.deck().saved;
             s.save_as(file);
             s.deck().path = keep;
             s.deck().saved = saved;
         }),
         win::params(u"FileName", u"FileFormat", u"EmbedTrueTypeFonts")},
        {u"Close", 24, win::method([](S& s) { s.close(); })},
        {u"PrintOut", 25,
         win::method([](S& s, const VARIANT* from, const VARIANT* to, const VARIANT* file, const VARIANT* copies,
                        const VARIANT* collate) { print_out(s, from, to, file, copies, collate); }),
         win::params(u"From", u"To", u"PrintToFile", u"Copies", u"Collate")},
        {u"SensitivityLabel", 26, win::getter([](S& s) { return (new SensitivityLabelObject(s.doc_))->take(); })},
        {u"Permission", 27, win::getter([](S&) { return (new PermissionObject())->take(); })},
        {u"NewWindow", 28, win::method([](S& s) { return window_object(s.doc_); })},
        {u"SlideMasters", 29, win::getter([](S& s) { return designs_object(s.doc_); })},
        {u"SetUndoText", 30, win::method([](S& s, std::u16string text) { s.name_undo_entry(text); }),
         win::params(u"Text")},
    };
    return table;
}

}  // namespace powerpoint::om
