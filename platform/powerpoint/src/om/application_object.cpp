// Application and the objects hanging off it that belong to no presentation:
// Presentations, CommandBars (with the controls the add-in probes),
// FileDialog and LanguageSettings.
#include "application_object.h"
#include "powerpoint/paint/clipboard_copy.h"
#include "powerpoint/print/print_out_hook.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "objects.h"
#include "powerpoint/model/load.h"
#include "presentation_object.h"
#include "win/files.h"
#include "win/window.h"
#include "winspool.h"

namespace powerpoint::om {

// ---- host settings ----

namespace {

// The environment variable overrides the version, and a bare number gets a minor part: "15"
// becomes "15.0". Unset or empty gives 16.0.
std::u16string default_version() {
    if (const char* v = std::getenv("SCRIBEX_PPT_VERSION"); v && *v) {
        std::u16string s = win::to_utf16(v);
        if (s.find(u'.') == std::u16string::npos) s += u".0";
        return s;
    }
    return u"16.0";
}

HostSettings fresh_settings() {
    HostSettings settings;
    settings.version = default_version();
    WCHAR name[256];
    // The size goes in as the buffer's capacity in characters. If the call fails, active_printer
    // keeps its initial value.
    DWORD size = 256;
    if (GetDefaultPrinterW(name, &size)) settings.active_printer = name;
    return settings;
}

HostSettings& settings_storage() {
    // Built on the first call, so the environment and default printer are read then and not again
    // until reset_host_for_tests.
    static HostSettings settings = fresh_settings();
    return settings;
}

// PrintOut goes to the printer's converter, Copy to the painter's PNG, unless
// a test puts its own in.
PrintHandler& print_handler_storage() {
    static PrintHandler handler = powerpoint::print::print_out_hook;
    return handler;
}

CopyHandler& copy_handler_storage() {
    static CopyHandler handler = [](const model::Shape& s) { powerpoint::paint::copy_shape_to_clipboard(s); };
    return handler;
}

// Returns a reference to the pointer itself, so app_object can fill it in. Callers that must not
// create the application read it here and test for null.
ApplicationObject*& app_storage() {
    static ApplicationObject* app = nullptr;
    return app;
}

}  // namespace

// Hands out the shared settings by reference; a change made through it is seen by all later
// readers.
HostSettings& host_settings() { return settings_storage(); }

// Reads the leading digits only, so "15.0" gives 15. A version that starts with no digit, or with
// a zero major part, counts as 16.
int major_version() {
    const std::u16string& v = settings_storage().version;
    int major = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9') break;
        major = major * 10 + (c - u'0');
    }
    return major ? major : 16;
}

void set_version(std::u16string_view version) {
    settings_storage().version = std::u16string(version);
    // The window class depends on the major version, so the old frame is dropped and the next call
    // to frame creates one of the right class.
    if (app_storage()) app_storage()->destroy_frame();
}

void set_print_handler(PrintHandler handler) { print_handler_storage() = std::move(handler); }
const PrintHandler& print_handler() { return print_handler_storage(); }
void set_copy_handler(CopyHandler handler) { copy_handler_storage() = std::move(handler); }
const CopyHandler& copy_handler() { return copy_handler_storage(); }

ApplicationObject& app_object() {
    ApplicationObject*& app = app_storage();
    if (!app) app = new ApplicationObject();  // lives for the process, as PowerPoint does
    return *app;
}

PowerPoint::_ApplicationPtr application() { return PowerPoint::_ApplicationPtr(app_object().dispatch()); }

void reset_host_for_tests() {
    // Presentations are closed while the old settings and handlers are still in place. The
    // application object itself survives, so pointers to it stay valid.
    if (ApplicationObject* app = app_storage()) {
        app->close_all();
        app->destroy_frame();
    }
    settings_storage() = fresh_settings();
    print_handler_storage() = nullptr;
    copy_handler_storage() = nullptr;
}

// ---- the frame window ----

namespace {

// Versions 9 to 12 each have their own class name. Older ones share the name of 9 and newer ones
// share PPTFrameClass, so 16 gives PPTFrameClass.
const char16_t* frame_class(int major) {
    switch (major) {
        case 9:
            return u"PP9FrameClass";
        case 10:
            return u"PP10FrameClass";
        case 11:
            return u"PP11FrameClass";
        case 12:
            return u"PP12FrameClass";
        default:
            return major < 9 ? u"PP9FrameClass" : u"PPTFrameClass";
    }
}

LRESULT CALLBACK frame_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

std::u16string program_folder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return u"Z:\\";
    std::string path(buffer, size_t(n));
    // Cuts off the program's file name. For a program directly under the root this leaves an empty
    // string, which the next step replaces with "/".
    path = path.substr(0, path.rfind('/'));
    return win::to_windows_path(path.empty() ? "/" : path);
}

}  // namespace

ApplicationObject::ApplicationObject() = default;
ApplicationObject::~ApplicationObject() { destroy_frame(); }

HWND ApplicationObject::frame() {
    // The stored handle is checked with IsWindow because the window may have been destroyed by
    // other means; a new one is then made.
    if (frame_ && IsWindow(frame_)) return frame_;
    const char16_t* cls = frame_class(major_version());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = cls;
    // The class is registered only when it is not known yet, since a second registration under the
    // same name would fail. The query writes into wc, so the procedure and name are set again
    // before registering.
    if (!GetClassInfoExW(nullptr, cls, &wc)) {
        wc.lpfnWndProc = frame_proc;
        wc.lpszClassName = cls;
        RegisterClassExW(&wc);
    }
    // The style does not include WS_VISIBLE, so the window starts hidden and serves as a handle
    // for callers.
    frame_ = CreateWindowExW(0, cls, u"PowerPoint", WS_OVERLAPPEDWINDOW, 0, 0, 1280, 800, nullptr, nullptr, nullptr,
                             nullptr);
    return frame_;
}

void ApplicationObject::destroy_frame() {
    if (frame_) DestroyWindow(frame_);
    // Clearing the handle makes a repeated call harmless and lets frame create a new window.
    frame_ = nullptr;
}

// The list takes over the reference the caller holds from creating the object; remove gives it
// back.
void ApplicationObject::adopt(PresentationObject* p) { open_.push_back(p); }

void ApplicationObject::remove(PresentationObject* p) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (*it == p) {
            // The entry goes before Release, because Release may destroy the object and the list
            // must not keep a dangling pointer. Erasing also invalidates the iterator, hence the
            // return right after. An object not in the list is left alone, so its reference is not
            // dropped twice.
            open_.erase(it);
            p->Release();
            return;
        }
    }
}

void ApplicationObject::activate(PresentationObject* p) {
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (*it == p) {
            // Moves the presentation to the end of the list, where adopt also puts new ones. The
            // reference count does not change, as the list still holds the same single reference.
            open_.erase(it);
            open_.push_back(p);
            return;
        }
    }
}

void ApplicationObject::close_all() {
    while (!open_.empty()) {
        PresentationObject* p = open_.back();
        // A document that is already closed only needs to leave the list. For the others the loop
        // relies on close either removing the entry or marking the document closed, so that the
        // next pass removes it; otherwise it would not end.
        if (p->doc()->closed())
            remove(p);
        else
            p->close();
    }
}

IDispatchPtr ApplicationObject::active_presentation() {
    PresentationObject* p = active();
    // fail must not return here, because p is used right after.
    if (!p) fail(E_FAIL, u"Application (unknown member) : Invalid request.  There is no active presentation.");
    return p->share();
}

IDispatchPtr ApplicationObject::active_window() {
    PresentationObject* p = active();
    if (!p)
        fail(E_FAIL, u"Application (unknown member) : Invalid request.  There is no currently active document window.");
    return window_object(p->doc());
}

std::span<const VersionGate> ApplicationObject::gates() const {
    // Static because the returned span only points at the entries and does not own them.
    static const VersionGate gates[] = {{u"FileDialog", 10}, {u"LanguageSettings", 9}};
    return gates;
}

// ---- Presentations ----

IDispatchPtr open_presentation(const std::u16string& windows_path, bool read_only) {
    std::string path;
    // The model loads from a Linux path, while the error messages keep the Windows path the caller
    // passed.
    if (!win::to_linux_path(windows_path, path))
        fail(E_FAIL, u"Presentations.Open : PowerPoint can't open " + windows_path + u".");
    std::unique_ptr<model::Presentation> deck;
    try {
        deck = model::load_presentation(path);
    } catch (const model::PackageError& e) {
        std::u16string why = win::to_utf16(e.what());
        // A missing file gets its own wording; other package errors are reported as an unsupported
        // file type. Both append the loader's own explanation.
        if (e.code() == model::PackageErrorCode::NotFound)
            fail(E_FAIL, u"Presentations.Open : PowerPoint can't read " + windows_path + u". " + why);
        fail(E_FAIL, u"Presentations.Open : PowerPoint can't open this type of file (" + windows_path + u"). " + why);
    }
    // The caller can add read-only but not lift it when the loaded deck already has it.
    deck->read_only = deck->read_only || read_only;
    // Another process printing a presentation of this name has its job
    // entry under the same title: wait until it has closed it.
    auto hold = print::hold_job_title(win::to_utf16(path));
    auto doc = std::make_shared<DocContext>(std::move(deck));
    // The hold moves into the document context, so it outlasts this function and stays with the
    // document.
    doc->hold_title(std::move(hold));
    auto* p = new PresentationObject(doc);
    // The list keeps the reference made by new, and the caller gets its own through share.
    // Adopting comes first, so the presentation is already listed when the caller receives it.
    app_object().adopt(p);
    return p->share();
}

namespace {

class PresentationsObject : public Automation<PresentationsObject, PowerPoint::Presentations> {
public:
    static const win::DispatchTable<PresentationsObject>& dispatch_table() {
        using S = PresentationsObject;
        // Any nonzero ReadOnly counts as true, which covers the -1 that automation clients pass
        // for true. Untitled and WithWindow are accepted but not used.
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S&) { return long(app_object().open().size()); })},
            {u"Item", 0, win::method(&S::item), win::getter(&S::item), win::params(u"Index")},
            {u"Open", 2,
             win::method([](S&, std::u16string file, std::optional<long> read_only, std::optional<long>,
                            std::optional<long>) { return open_presentation(file, read_only.value_or(0) != 0); }),
             win::params(u"FileName", u"ReadOnly", u"Untitled", u"WithWindow")},
            {u"Application", 3, win::getter([](S&) { return IDispatchPtr(app_object().dispatch()); })},
            {u"Parent", 4, win::getter([](S&) { return IDispatchPtr(app_object().dispatch()); })},
        };
        return table;
    }
    IDispatchPtr item(const VARIANT* index) {
        const auto& open = app_object().open();
        // A name matches either the short or the full name, ignoring case, and the lambda returns
        // a position counted from 1, with 0 for no match. The result must lie between 1 and the
        // count, since it is used as an index after subtracting 1.
        long i = item_index(index, long(open.size()), u"Presentations.Item", [&](std::u16string_view name) {
            for (size_t k = 0; k < open.size(); ++k)
                if (win::equal_no_case(open[k]->name(), name) || win::equal_no_case(open[k]->full_name(), name))
                    return long(k + 1);
            return 0L;
        });
        return open[size_t(i - 1)]->share();
    }
};

// ---- CommandBars ----

// Office's control ids the add-in asks for: 165 is Picture Format's
// "Reset Picture", enabled while a picture is selected.
constexpr long kResetPictureControl = 165;

// True only when at least one shape is selected and all of them are pictures, embedded or linked;
// a single text box among them makes it false. The closed test comes before the window state is
// read.
bool picture_selected() {
    PresentationObject* p = app_object().active();
    if (!p || p->doc()->closed()) return false;
    const WindowState& w = p->doc()->window();
    if (w.selection != PowerPoint::ppSelectionShapes || w.selected_shapes.empty()) return false;
    for (const model::Shape* s : w.selected_shapes) {
        auto t = s->mso_type();
        if (t != model::MsoShapeType::Picture && t != model::MsoShapeType::LinkedPicture) return false;
    }
    return true;
}

class CommandBarControlObject : public Automation<CommandBarControlObject, Office::CommandBarControl> {
public:
    explicit CommandBarControlObject(long id) : id_(id) {}
    static const win::DispatchTable<CommandBarControlObject>& dispatch_table() {
        using S = CommandBarControlObject;
        // Assignments to Enabled and Visible are accepted and ignored, so Enabled keeps reflecting
        // the selection.
        static const win::DispatchTable<S> table{
            {u"Id", 1, win::getter([](S& s) { return s.id_; })},
            {u"Enabled", 2, win::getter([](S& s) { return s.enabled(); }), win::setter([](S&, bool) {})},
            {u"Visible", 3, win::getter([](S&) { return true; }), win::setter([](S&, bool) {})},
            {u"Caption", 4,
             win::getter([](S& s) { return std::u16string(s.id_ == kResetPictureControl ? u"&Reset Picture" : u""); })},
            {u"Execute", 5, win::method([](S&) {})},
        };
        return table;
    }
    // Worked out anew on each read, so a control object that is kept follows later changes of the
    // selection.
    bool enabled() const { return id_ == kResetPictureControl ? picture_selected() : true; }

private:
    long id_;
};

class CommandBarsObject : public Automation<CommandBarsObject, Office::CommandBars> {
public:
    static const win::DispatchTable<CommandBarsObject>& dispatch_table() {
        using S = CommandBarsObject;
        static const win::DispatchTable<S> table{
            {u"Count", 1, win::getter([](S&) { return long(1); })},
            {u"FindControl", 2, win::method(&S::find_control), win::params(u"Type", u"Id", u"Tag", u"Visible")},
            {u"ExecuteMso", 3, win::method(&S::execute_mso), win::params(u"idMso")},
            {u"GetEnabledMso", 4,
             win::method([](S&, std::u16string id) { return win::equal_no_case(id, u"Undo") ? S::can_undo() : true; }),
             win::params(u"idMso")},
        };
        return table;
    }
    IDispatchPtr find_control(const VARIANT*, std::optional<long> id, const VARIANT*, const VARIANT*) {
        // Only the controls the add-in probes exist; others are not found (Nothing).
        if (id.value_or(0) != kResetPictureControl) return IDispatchPtr();
        // Each call creates a new control object; none is cached.
        return (new CommandBarControlObject(*id))->take();
    }
    void execute_mso(std::u16string id) {
        // Undo is the one command carried out, matched without regard to case; any other id is an
        // invalid argument.
        if (!win::equal_no_case(id, u"Undo"))
            fail(E_INVALIDARG, u"ExecuteMso : the control " + id + u" is not available.");
        PresentationObject* p = app_object().active();
        // Having no active presentation and having nothing to undo are reported with the same
        // error.
        if (!p || !model::undo(p->deck())) fail(E_FAIL, u"ExecuteMso : Undo is not available now.");
    }
    static bool can_undo() {
        PresentationObject* p = app_object().active();
        // The closed test comes before the undo log is read from the deck.
        return p && !p->doc()->closed() && !p->deck().undo_log.empty();
    }

protected:
    std::span<const VersionGate> gates() const override {
        static const VersionGate gates[] = {{u"ExecuteMso", 12}, {u"GetEnabledMso", 12}};
        return gates;
    }
};

// ---- FileDialog ----

// Nobody answers a dialog here: Show accepts what it proposes, as a user
// pressing Enter would, and Execute saves the active presentation under the
// proposed name (Save As).
class FileDialogObject : public Automation<FileDialogObject, Office::FileDialog> {
public:
    explicit FileDialogObject(long type) : type_(type) {}
    static const win::DispatchTable<FileDialogObject>& dispatch_table() {
        using S = FileDialogObject;
        // Show returns -1 for acceptance once a file name has been proposed and 0, as for a
        // cancelled dialog, when none has. A caller must therefore set InitialFileName before
        // calling Show.
        static const win::DispatchTable<S> table{
            {u"InitialFileName", 1, win::getter([](S& s) { return s.initial_; }),
             win::setter([](S& s, std::u16string v) { s.initial_ = v; })},
            {u"Title", 2, win::getter([](S& s) { return s.title_; }),
             win::setter([](S& s, std::u16string v) { s.title_ = v; })},
            {u"DialogType", 3, win::getter([](S& s) { return s.type_; })},
            {u"Show", 4, win::method([](S& s) { return long(s.initial_.empty() ? 0 : -1); })},
            {u"Execute", 5, win::method(&S::execute)},
        };
        return table;
    }
    void execute() {
        // Execute does nothing for the other dialog types, which only hand back a name.
        if (type_ != Office::msoFileDialogSaveAs) return;
        PresentationObject* p = app_object().active();
        if (!p) fail(E_FAIL, u"FileDialog.Execute : there is no active presentation.");
        std::u16string target = initial_;
        // A bare name gets the default extension: "Deck" becomes "Deck.pptx", while "Deck.ppt"
        // stays as it is.
        if (target.find(u'.') == std::u16string::npos) target += u".pptx";
        p->save_as(target);
    }

private:
    long type_;
    std::u16string initial_;
    std::u16string title_;
};

class LanguageSettingsObject : public Automation<LanguageSettingsObject, Office::LanguageSettings> {
public:
    static const win::DispatchTable<LanguageSettingsObject>& dispatch_table() {
        using S = LanguageSettingsObject;
        static const win::DispatchTable<S> table{
            {u"LanguageID", 1, win::getter([](S&, long which) {
                 // The argument only has to be in range; each accepted value returns the same
                 // configured language.
                 if (which < Office::msoLanguageIDInstall || which > Office::msoLanguageIDUIPrevious)
                     fail(E_INVALIDARG, u"LanguageSettings.LanguageID : invalid argument.");
                 return host_settings().language_id;
             }),
             win::params(u"Id")},
        };
        return table;
    }
};

}  // namespace

const win::DispatchTable<ApplicationObject>& ApplicationObject::dispatch_table() {
    using S = ApplicationObject;
    // Built once on first use and shared by later calls. Reading HWND creates the frame window if
    // there is none yet. Visible and DisplayAlerts accept assignments but go on returning their
    // fixed values.
    static const win::DispatchTable<S> table{
        {u"Name", 1, win::getter([](S&) { return std::u16string(u"Microsoft PowerPoint"); })},
        {u"Version", 2, win::getter([](S&) { return host_settings().version; })},
        {u"Path", 3, win::getter([](S&) { return program_folder(); })},
        {u"HWND", 4, win::getter([](S& s) { return long(reinterpret_cast<intptr_t>(s.frame())); })},
        {u"ActivePresentation", 5, win::getter(&S::active_presentation)},
        {u"ActiveWindow", 6, win::getter(&S::active_window)},
        {u"Windows", 7, win::getter([](S& s) -> IDispatchPtr {
             PresentationObject* p = s.active();
             if (!p) fail(E_FAIL, u"Application.Windows : there is no open presentation.");
             // The smart pointer holds a reference of its own during the call and releases it
             // afterwards, so the list's reference is untouched.
             return PowerPoint::_PresentationPtr(p)->GetWindows();
         })},
        {u"Presentations", 8, win::getter([](S& s) {
             // Created on first use and then cached, so repeated reads return the same object.
             // Attach takes over the reference from new without adding one, which would otherwise
             // never be released.
             if (!s.presentations_) s.presentations_.Attach((new PresentationsObject())->dispatch());
             return s.presentations_;
         })},
        {u"CommandBars", 9, win::getter([](S& s) {
             // Cached in the same way as the Presentations collection.
             if (!s.command_bars_) s.command_bars_.Attach((new CommandBarsObject())->dispatch());
             return s.command_bars_;
         })},
        {u"LanguageSettings", 10, win::getter([](S&) { return (new LanguageSettingsObject())->take(); })},
        {u"FileDialog", 11, win::getter([](S&, long type) {
             // The range check comes before the object is made, so a FileDialogObject created here
             // always has a known type. Each read returns a new dialog, and a name set on one is
             // not seen by the next.
             if (type < Office::msoFileDialogOpen || type > Office::msoFileDialogFolderPicker)
                 fail(E_INVALIDARG, u"Application.FileDialog : invalid dialog type.");
             return (new FileDialogObject(type))->take();
         }),
         win::params(u"Type")},
        {u"ActivePrinter", 12, win::getter([](S&) { return host_settings().active_printer; }),
         win::setter([](S&, std::u16string name) { host_settings().active_printer = name; })},
        {u"Visible", 13, win::getter([](S&) { return tri(true); }), win::setter([](S&, long) {})},
        {u"DisplayAlerts", 14, win::getter([](S&) { return long(1); }), win::setter([](S&, long) {})},
        {u"Quit", 15, win::method([](S& s) { s.close_all(); })},
        {u"Application", 16, win::getter([](S& s) { return s.share(); })},
        {u"Build", 17, win::getter([](S&) { return std::u16string(u"0"); })},
        {u"OperatingSystem", 18, win::getter([](S&) { return std::u16string(u"Windows (64-bit) NT 10.00"); })},
        {u"StartNewUndoEntry", 19, win::method([](S& s) {
             // Marks the current length of the undo log in each open document: with five entries
             // logged the mark is 5, which separates them from whatever is logged later. Closed
             // documents that are still listed are skipped.
             for (PresentationObject* p : s.open())
                 if (!p->doc()->closed()) p->doc()->set_undo_mark(p->deck().undo_log.size());
         })},
    };
    return table;
}

}  // namespace powerpoint::om
