/*
 * Runs one parsed command and returns its exit status. run checks the files named, puts the
 * choices into environment variables, loads the settings and passwords, then loads the PowerPoint
 * module and looks up the command's export. call_export starts COM, opens the deck and calls that
 * export. Several exports return nothing, so their success is read off the deck, which is saved
 * only after a change was seen. Bad paths and settings end in UsageError before the module is
 * loaded; later failures become a line on stderr and a status.
 */
#include "host.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "conversion_request.h"
#include "l3d_control/l3d_control.h"
#include "passwords.h"
#include "powerpoint/om/host.h"
#include "product/session_env.h"
#include "settings_store.h"
#include "win/files.h"
#include "win/modules.h"
#include "win/unicode.h"
#include "windows.h"

namespace scribex {

namespace {

// An empty result stands for each kind of failure: no key, no value, another type, or text too
// long for the buffer. module_path passes it on, and run then reports the module as not available.
std::u16string install_path() {
    WCHAR buffer[MAX_PATH + 1] = {};
    // Counted in bytes, as the registry does, and one WCHAR short of the buffer: with a MAX_PATH
    // of 260 that is 522 - 2 = 520. The zeroed last character ends the text even if the registry
    // holds it without a terminator.
    DWORD size = sizeof buffer - sizeof(WCHAR), type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Torvane\\Torvane Lumora\\KX\\InstallPath", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    // A null value name reads the key's default value.
    LONG rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // REG_EXPAND_SZ is not accepted, since its variables would have to be expanded first.
    return rc == ERROR_SUCCESS && type == REG_SZ ? std::u16string(buffer) : std::u16string();
}

// This program stands where PowerPoint's image would: the module and the
// product key per-process choices on that name.
void play_powerpoint() {
    // The link leads to the running executable. Its real folder is kept and only the file name is
    // replaced.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    win::set_process_image_path(win::to_windows_path(self.parent_path().string()) + u"\\POWERPNT.EXE");
}

// Works on the text alone, so the file need not exist, as with a PDF still to be written. In
// /home/a, "../b/./c.pdf" becomes /home/b/c.pdf; symbolic links are not followed. If the current
// folder cannot be found, the path comes back as given.
std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// Goes from missing to folder to unreadable, so that the message names the real cause. The folder
// test comes before the opening test because a folder can pass that one. With the error_code forms
// a failed lookup counts as missing instead of throwing.
void check_deck(const char* command, const std::string& deck) {
    std::error_code ec;
    if (!std::filesystem::exists(deck, ec))
        throw UsageError(std::string("scribex ") + command + ": " + deck +
                         " does not exist; give the path of a .pptx file");
    if (std::filesystem::is_directory(deck, ec))
        throw UsageError(std::string("scribex ") + command + ": " + deck +
                         " is a folder; give the path of a .pptx file");
    if (std::ifstream probe(deck, std::ios::binary); !probe)
        throw UsageError(std::string("scribex ") + command + ": cannot read " + deck + "; check its permissions");
}

// The settings file and the single settings reach the product's server
// through its environment; both are checked here so a bad one is named
// before anything starts.
product::SettingsStore prepare_settings(const Options& o) {
    const char* command = command_name(o.command);
    if (!o.settings_file.empty()) {
        std::error_code ec;
        if (!std::filesystem::exists(o.settings_file, ec))
            throw UsageError(std::string("scribex ") + command + ": the settings file " + o.settings_file +
                             " does not exist; check the path given to --settings");
        if (std::ifstream probe(o.settings_file); !probe)
            throw UsageError(std::string("scribex ") + command + ": cannot read the settings file " + o.settings_file +
                             "; check its permissions");
        // Made absolute because the reader of the variable may have another current folder.
        // Without --settings, a value inherited from the shell stays in force.
        setenv(product::env::kSettings, absolute(o.settings_file).c_str(), 1);
    }
    std::string overrides;
    // One NAME=VALUE to a line, with the dedicated options after the --set entries. "--set a=1
    // --route emf --slides 1-3,5" gives the lines a=1, conversionRoute=1, slideRangeMode=3 and
    // slideRanges=1-3,5.
    for (const std::string& s : o.set) overrides += s + "\n";
    if (!o.output.empty()) overrides += "finalPdfName=" + win::to_utf8(win::to_windows_path(absolute(o.output))) + "\n";
    // Tests whether a route was given, not its value, so print is written as 0.
    if (o.route) overrides += "conversionRoute=" + std::to_string(*o.route) + "\n";
    // Without --slides no line is added, so the choice in the settings stands. Text other than the
    // two words goes on as ranges, unchecked here.
    if (o.slides == "current")
        overrides += "slideRangeMode=1\n";
    else if (o.slides == "selection")
        overrides += "slideRangeMode=2\n";
    else if (!o.slides.empty())
        overrides += "slideRangeMode=3\nslideRanges=" + o.slides + "\n";
    // Removed rather than left alone, so that overrides inherited from the calling shell do not
    // slip into a run that has none.
    if (overrides.empty())
        unsetenv(product::env::kSetOverrides);
    else
        setenv(product::env::kSetOverrides, overrides.c_str(), 1);
    // load takes no arguments, so both variables must be set before it. Its error becomes a
    // UsageError, which gives a bad setting the same one-line report as a bad option.
    try {
        return product::SettingsStore::load();
    } catch (const product::SettingsError& e) {
        throw UsageError(std::string("scribex ") + command + ": " + e.what());
    }
}

// Does nothing for commands without these options, since their fields stay empty. The skin goes on
// as the bare name it is, not as a path, and the size was checked in parse.
void prepare_media(const Options& o) {
    if (!o.media.empty()) {
        std::error_code ec;
        if (!std::filesystem::exists(o.media, ec))
            throw UsageError(std::string("scribex ") + command_name(o.command) + ": the media file " + o.media +
                             " does not exist");
        setenv(product::env::kMediaFile, absolute(o.media).c_str(), 1);
    }
    if (!o.skin.empty()) setenv(product::env::kMediaSkin, o.skin.c_str(), 1);
    if (!o.size.empty()) setenv(product::env::kMediaSize, o.size.c_str(), 1);
}

// The 3D control takes its file from the environment, as the video
// settings take theirs.
void prepare_model(const Options& o) {
    if (o.model.empty()) return;
    std::error_code ec;
    // Asks for a regular file, so a folder is refused as well.
    if (!std::filesystem::is_regular_file(o.model, ec))
        throw UsageError(std::string("scribex ") + command_name(o.command) + ": the 3D file " + o.model +
                         " does not exist");
    setenv(l3d::kFileEnv, absolute(o.model).c_str(), 1);
}

void read_passwords(const Options& o, Passwords& p) {
    // parse does not let prompts and password files come together, so each password has one source
    // at most. An empty answer means no password.
    if (o.ask_passwords) {
        p.open = prompt_password("Open password (empty for none): ");
        p.permissions = prompt_password("Permissions password (empty for none): ");
    }
    if (!o.open_password_file.empty()) p.open = read_password_file(o.open_password_file, "open");
    if (!o.permissions_password_file.empty())
        p.permissions = read_password_file(o.permissions_password_file, "permissions");
}

// Each name belongs to a signature that call_export casts the entry to: convert takes two
// interface pointers and returns int, edit-image takes a pointer and an int and returns nothing.
// The compiler cannot check those casts, so change both places together.
const char* export_of(Command c) {
    switch (c) {
        case Command::convert:
            return "ScribexConvertUsingSettings";
        case Command::settings:
            return "ScribexShowConversionSettingsDialog";
        case Command::insert_media:
            return "ScribexAddMediaInOffice";
        case Command::insert_3d:
            return "ScribexAdd3DOfficeInsert";
        case Command::video_settings:
            return "ScribexShowVideoSettings";
        case Command::edit_image:
            return "ScribexEditImageInBrisko";
        default:
            return "";
    }
}

// Needs neither COM nor the module, so run calls it before it asks for passwords or loads
// anything.
int list_settings(const product::SettingsStore& store) {
    std::printf("Settings file: %s\n", store.path().c_str());
    for (const std::string& line : store.describe()) std::printf("  %s\n", line.c_str());
    return kExitOk;
}

// Every shape of every slide: the insertion reports nothing back, so its
// outcome is read off the deck.
long count_shapes(PowerPoint::_Presentation* deck) {
    PowerPoint::SlidesPtr slides = deck->GetSlides();
    long total = 0;
    // Collections in PowerPoint count from 1, hence the inclusive end. Two slides with 3 and 4
    // shapes give 7, and an insertion has to raise that to 8.
    for (long i = 1; i <= slides->GetCount(); ++i) total += slides->Item(_variant_t(i))->GetShapes()->GetCount();
    return total;
}

// What the module reports, as the message a shell user reads.
const char* describe_status(int rc) {
    // Only negative codes arrive here, since call_export takes 0 and above as success. The caller
    // prints the number too, so a code that falls to the default can still be told apart.
    switch (rc) {
        case -1:
            return "a registry or settings failure";
        case -2:
            return "cancelled, or another request is running";
        case -3:
            return "printing on the PDF printer failed";
        case -10:
            return "the product's automation server is not registered";
        case -12:
            return "there is no document";
        case -13:
            return "there is no content to convert";
        case -15:
            return "bad input";
        case -16:
            return "the PDF library could not be loaded";
        case -18:
            return "out of memory";
        case -24:
            return "the PDF could not be copied to its final name";
        default:
            return "the conversion failed";
    }
}

// The players on the slide in view (ActiveX controls): insert-media judges
// its outcome by them, since the export reports nothing back.
long count_players(PowerPoint::_Application* app) {
    // Window, view and shown slide can each be missing; null is carried along the chain and ends
    // as a count of 0.
    PowerPoint::DocumentWindowPtr window = app->GetActiveWindow();
    PowerPoint::ViewPtr view = window ? window->GetView() : nullptr;
    IDispatchPtr shown = view ? view->GetSlide() : nullptr;
    PowerPoint::_SlidePtr slide;
    // The view hands out a plain IDispatch, so the slide has to be asked for. Something shown that
    // is no slide counts as no players.
    if (!shown || FAILED(shown->QueryInterface(uuid_of<PowerPoint::_Slide>(), reinterpret_cast<void**>(&slide))))
        return 0;
    PowerPoint::ShapesPtr shapes = slide->GetShapes();
    long players = 0;
    for (long i = 1, n = shapes->GetCount(); i <= n; ++i)
        if (shapes->Item(_variant_t(i))->GetType() == Office::msoOLEControlObject) ++players;
    return players;
}

// Saved only when a player was added; otherwise the deck stays as it was,
// byte for byte, and the command says why in one line.
int insert_media(const Options& o, PowerPoint::_Application* app, PowerPoint::_Presentation* deck, FARPROC entry) {
    // A read-only file is one PowerPoint will not save over, whoever runs it.
    DWORD attributes = GetFileAttributesW(win::to_windows_path(absolute(o.deck)).c_str());
    // Asked before the export runs, so a refusal comes before any change. The tests cover
    // different things: the file's attributes, this user's permission and the state of the open
    // presentation. access alone would not do, since it lets root pass even where no write bit is
    // set.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) ||
        access(o.deck.c_str(), W_OK) != 0 || deck->GetReadOnly() == Office::msoTrue) {
        std::fprintf(stderr, "scribex insert-media: %s cannot be written, so nothing was inserted\n", o.deck.c_str());
        return kExitFailed;
    }
    long before = count_players(app);
    reinterpret_cast<void (*)(IUnknown*)>(entry)(app);
    // Compared with the count from before, because the slide may already hold players: with one
    // there, only two or more means success.
    if (count_players(app) <= before) {
        std::fprintf(stderr, "scribex insert-media: no player was inserted, so %s was left unchanged\n",
                     o.deck.c_str());
        return kExitFailed;
    }
    deck->Save();
    return kExitOk;
}

// Selects the picture --slide and --shape name, as a click on it would;
// what stands in the way otherwise.
std::string select_picture(PowerPoint::_Application* app, PowerPoint::_Presentation* deck, const Options& o) {
    // An empty result means the picture is selected. Otherwise the text is the reason, and the
    // caller adds the command's name and that the deck is unchanged.
    if (o.edit_slide <= 0) return "nothing is selected; name the picture with --slide N --shape NAME";
    PowerPoint::SlidesPtr slides = deck->GetSlides();
    if (o.edit_slide > slides->GetCount()) return "the deck has no slide " + std::to_string(o.edit_slide);
    PowerPoint::_SlidePtr slide = slides->Item(_variant_t(long(o.edit_slide)));
    PowerPoint::ShapePtr shape;
    try {
        // Looking up a name that is not there throws. It is caught here so that the user reads
        // which shape is missing, not call_export's general report of a PowerPoint failure.
        shape = slide->GetShapes()->Item(_variant_t(_bstr_t(win::to_utf16(o.edit_shape).c_str())));
    } catch (const _com_error&) {
        return "slide " + std::to_string(o.edit_slide) + " has no shape \"" + o.edit_shape + "\"";
    }
    if (shape->GetType() != Office::msoPicture)
        return "\"" + o.edit_shape + "\" on slide " + std::to_string(o.edit_slide) + " is not a picture";
    // The slide has to be in view first: PowerPoint refuses to select a shape on a slide that is
    // not shown.
    app->GetActiveWindow()->GetView()->GotoSlide(o.edit_slide);
    shape->Select();
    // PowerPoint's frame window, which the editor reports back to.
    app->GetHWND();
    return {};
}

// Covers everything between starting and ending COM. It relies on run having set the environment
// and loaded the module, and entry must be the export that belongs to o.command.
int call_export(const Options& o, const product::SettingsStore& settings, Passwords& passwords, FARPROC entry) {
    const char* command = command_name(o.command);
    // Set before the application object is asked for. 16 becomes "16.0", the form in which
    // PowerPoint gives its version.
    setenv("SCRIBEX_PPT_VERSION", (std::to_string(o.ppt_version) + ".0").c_str(), 1);
    // Returns without CoUninitialize, because only a successful start has to be balanced.
    if (FAILED(CoInitialize(nullptr))) {
        std::fprintf(stderr, "scribex %s: COM could not be started\n", command);
        return kExitFailed;
    }
    int status = kExitOk;
    // app and deck are declared inside the block, so their references are gone before
    // CoUninitialize, after an exception too.
    try {
        PowerPoint::_ApplicationPtr app = powerpoint::om::application();
        PowerPoint::_PresentationPtr deck;
        // settings works without a deck, so deck stays null there. The last argument of Open asks
        // for a window, which count_players and select_picture need: both go through the active
        // window.
        if (!o.deck.empty())
            deck = app->GetPresentations()->Open(_bstr_t(win::to_windows_path(absolute(o.deck)).c_str()),
                                                 Office::msoFalse, Office::msoFalse, Office::msoTrue);
        IUnknown* unknown = app.GetInterfacePtr();
        switch (o.command) {
            case Command::convert: {
                IConversionRequest* request = make_conversion_request(o, settings, passwords);
                int rc = reinterpret_cast<int (*)(IUnknown*, IUnknown*)>(entry)(unknown, request);
                // Gives up the reference from make_conversion_request; code that needs the request
                // for longer must hold its own.
                request->Release();
                // Zero and positive results both count as success.
                if (rc < 0) {
                    std::fprintf(stderr, "scribex convert: %s (status %d)\n", describe_status(rc), rc);
                    status = kExitFailed;
                }
                break;
            }
            case Command::settings: {
                int rc = reinterpret_cast<int (*)(IUnknown*)>(entry)(unknown);
                if (rc < 0) {
                    std::fprintf(stderr, "scribex settings: %s (status %d)\n", describe_status(rc), rc);
                    status = kExitFailed;
                }
                break;
            }
            case Command::edit_image: {
                // As the ribbon offers the command only on a picture.
                std::string refused = select_picture(app, deck, o);
                if (!refused.empty()) {
                    std::fprintf(stderr, "scribex edit-image: %s; the deck is unchanged\n", refused.c_str());
                    status = kExitFailed;
                    // Leaves the switch only, so the deck is still closed and COM is still ended
                    // below.
                    break;
                }
                reinterpret_cast<void (*)(IUnknown*, int)>(entry)(unknown, o.edit_action);
                // The editor reports back through PowerPoint's frame window.
                HMODULE self = GetModuleHandleW(module_path().c_str());
                // The export returns while the editor may still be open; this second export tells
                // when it is done. If the module lacks it, running is null and the wait is
                // skipped.
                auto running = reinterpret_cast<bool (*)()>(GetProcAddress(self, "ScribexIsEditImageInBriskoRunning"));
                MSG msg;
                // Messages are dispatched while waiting, since the editor's answer comes through a
                // window of this program; a plain sleep would leave it lying. The 10 ms pause
                // keeps the loop from using up a processor, and the pass after the loop picks up
                // what arrived at the very end.
                while (running && running()) {
                    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                    Sleep(10);
                }
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                // The export gives no result, so PowerPoint's own mark is used: an edit clears
                // Saved, and a deck still marked as saved was not changed.
                if (deck->GetSaved() == Office::msoTrue) {
                    std::fprintf(stderr, "scribex edit-image: the picture was not edited; the deck is unchanged\n");
                    status = kExitFailed;
                    break;
                }
                deck->Save();
                break;
            }
            case Command::insert_3d: {
                const long before = count_shapes(deck);
                reinterpret_cast<void (*)(IUnknown*)>(entry)(unknown);
                if (count_shapes(deck) <= before) {
                    std::fprintf(stderr,
                                 "scribex insert-3d: no 3D object was inserted: the 3D control did not take %s (it "
                                 "shows U3D files); %s is unchanged\n",
                                 o.model.c_str(), o.deck.c_str());
                    status = kExitFailed;
                } else {
                    deck->Save();
                }
                break;
            }
            case Command::insert_media:
                status = insert_media(o, app, deck, entry);
                break;
            case Command::video_settings: {
                // The export says nothing when the product cannot show its
                // dialog; the command does.
                CLSID product{};
                // Only looks up the registration and starts no server; the id found is not used
                // further.
                if (FAILED(CLSIDFromProgID(u"TorvaneScribexX.Word", &product))) {
                    std::fprintf(stderr,
                                 "scribex video-settings: the product's automation server is not registered, "
                                 "so no video settings were shown\n");
                    status = kExitFailed;
                    break;
                }
                reinterpret_cast<void (*)(IUnknown*)>(entry)(unknown);
                break;
            }
            case Command::help:
                break;
        }
        // The cases that break with a failure come here too. Close drops unsaved changes, which
        // keeps the file as it was after a failed command.
        if (deck) deck->Close();
    } catch (const _com_error& e) {
        // PowerPoint's own description says what went wrong; the system's
        // text of the code is the fallback.
        _bstr_t description = e.Description();
        // The description can be null, which length() reports as 0.
        std::u16string why = description.length() ? std::u16string(static_cast<const char16_t*>(description))
                                                  : std::u16string(e.ErrorMessage());
        std::fprintf(stderr, "scribex %s: PowerPoint failed: %s\n", command, win::to_utf8(why).c_str());
        status = kExitFailed;
    }
    // As Office does before it lets the module go: a share still running
    // on the cloud library's threads ends first.
    HMODULE self = GetModuleHandleW(module_path().c_str());
    // Runs after a caught failure as well. It has to come before COM ends and while the module is
    // still loaded; run frees the module only after this function returns. A module without the
    // export is left alone.
    if (auto shutdown = reinterpret_cast<void (*)()>(GetProcAddress(self, "ScribexAppShutdown"))) shutdown();
    CoUninitialize();
    return status;
}

}  // namespace

// LoadLibraryW and both GetModuleHandleW calls use this text, so they have to agree on it to find
// the same module. GetModuleHandleW adds no reference, so its result is not freed.
std::u16string module_path() {
    std::u16string root = install_path();
    return root.empty() ? std::u16string() : root + u"\\Scribex\\Office\\x64\\ScbxPowerPoint.dll";
}

int run(const Options& o) {
    // Help comes first, so it works without a deck, settings or an installed module.
    if (o.help) {
        std::fputs(help_text(o.help_topic).c_str(), stdout);
        return kExitOk;
    }
    const char* command = command_name(o.command);
    if (!o.deck.empty()) check_deck(command, o.deck);
    prepare_media(o);
    prepare_model(o);
    product::SettingsStore settings = prepare_settings(o);
    if (o.list_settings) return list_settings(settings);
    Passwords passwords;
    // Comes after the path and settings checks, so nobody types passwords for a run that then
    // stops at a wrong path.
    read_passwords(o, passwords);

    // Has to precede LoadLibraryW, so that the module finds PowerPoint's name from its first code
    // on.
    play_powerpoint();
    // The module is looked for before anything is loaded into PowerPoint's
    // model: without its exports nothing can be converted, and nothing is
    // pretended.
    std::u16string path = module_path();
    // No install path, a module that does not load and an export that is missing all leave entry
    // null and share the message below.
    HMODULE module = path.empty() ? nullptr : LoadLibraryW(path.c_str());
    FARPROC entry = module ? GetProcAddress(module, export_of(o.command)) : nullptr;
    if (!entry) {
        std::string where = path.empty() ? std::string("the install tree") : win::to_utf8(path);
        std::fprintf(stderr,
                     "scribex %s: the PowerPoint module ScbxPowerPoint (%s) is not available yet, so nothing was "
                     "done; build it and run again\n",
                     command, where.c_str());
        // The module can be loaded even though its export was not found.
        if (module) FreeLibrary(module);
        return kExitUnavailable;
    }
    int status = call_export(o, settings, passwords, entry);
    // entry points into the module, so it is unloaded only after call_export has returned, with
    // the module's shutdown done.
    FreeLibrary(module);
    return status;
}

}  // namespace scribex
