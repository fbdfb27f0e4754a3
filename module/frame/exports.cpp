/*
 * Receives the host's calls, turns the IUnknown it is given into a PowerPoint application and
 * passes the work to the workflow, the product objects or the media and image helpers. Conversion
 * and the settings dialog exclude each other through one busy flag, whose lock is created at
 * process attach and which a guard list resets. Work that can throw runs inside TrapErrors, so a
 * C++ exception becomes a return value instead of crossing into the host. Shutdown lets go of the
 * libraries once running shares have ended.
 */
#include "frame/exports.h"

#include <memory>
#include <string>

#include "frame/sharing_services.h"
#include "frame/starter.h"
#include "media/media_inserter.h"
#include "pdf/folio_loader.h"
#include "product/conversion_request.h"
#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"
#include "support/export_boundary.h"
#include "support/module_log.h"
#include "support/prog_id.h"
#include "support/scope_guards.h"
#include "support/scribex.h"
#include "support/shape_placement.h"

using namespace SCRIBEXAPILib;

namespace {

HINSTANCE gModule = nullptr;

constexpr DISPID kShowSettingsDialog = 6;  // product object
constexpr DISPID kShowVideoSettingsDialog = 39;
// Dispatch ids belong to one object's interface, so the same 1 calls different methods on the
// application info and on the 3D control.
constexpr DISPID kSetVersionName = 1;     // application info
constexpr DISPID kControlChooseFile = 1;  // the 3D control
constexpr std::chrono::seconds kShareEndLimit{30};

const char kStartLine[] =
    "Starter::ScribexConvertUsingSettings: ScbxPowerPoint to PDF conversion workflow has started...";
const char kBadInputLine[] =
    "Starter::ScribexConvertUsingSettings: ScbxPowerPoint to PDF conversion workflow has Failed with error "
    "'kScbxErrorBadInput'. ";

// The caller owns the returned reference. Callers wrap it in a smart pointer with false as second
// argument, which adopts it without another AddRef; true would leak one.
PowerPoint::_Application* query_application(IUnknown* unknown) {
    PowerPoint::_Application* app = nullptr;
    if (!unknown ||
        FAILED(unknown->QueryInterface(uuid_of<PowerPoint::_Application>(), reinterpret_cast<void**>(&app))))
        return nullptr;
    return app;
}

std::u16string request_entry_point(const CScribex& scribex) {
    if (!scribex.requestRecord || !scribex.requestRecord->entryPointId) return {};
    return scribex.requestRecord->entryPointId;
}

// Hands an owned reference to the caller, as query_application does; null covers both an
// unregistered ProgID and a failed creation.
IDispatch* create_by_prog_id(const char16_t* prog_id) {
    CLSID clsid{};
    IDispatch* object = nullptr;
    if (FAILED(CLSIDFromProgID(prog_id, &clsid))) return nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

int convert(PowerPoint::_Application* app, IUnknown* settings) {
    int rc = 0;
    CScribex scribex;
    rc = Starter::Init(scribex, app, settings);
    // A negative result from Init skips the conversion but not the closing message and log line,
    // so the user also hears of a failed start. Zero and positive results go on.
    if (rc >= 0) {
        std::shared_ptr<ScribexShareLog> share_log;
        if (scribex.IsShareRun()) share_log = CreateShareLog(request_entry_point(scribex), u"Powerpoint");
        rc = scribex.DoConversion();
        if (share_log) {
            // Digits and the minus sign are ASCII, so widening char by char is exact: 0 gives
            // "ConversionResult_0".
            std::string digits = std::to_string(rc);
            share_log->Write(u"ConversionResult_" + std::u16string(digits.begin(), digits.end()));
        }
        ResetShareLog();
    }
    ShowFinalMessage(scribex, rc);
    LogInfoLine(
        "Starter::ScribexConvertUsingSettings: ScbxPowerPoint to PDF conversion workflow has Completed "
        "with return value " +
        std::to_string(rc) + " .");
    // Comes after the last log line of the request, which would otherwise have no log to go to.
    DeleteModuleLog();
    return rc;
}

// The busy flag goes back when the request ends, through the guard list; when
// even the guard cannot be allocated it goes back at once.
bool guard_busy_flag(GuardList& guards) {
    if (TrapErrors([&] { return AddGuard(guards, &SetBusy, 0) != nullptr; }, false)) return true;
    if (guards.empty()) SetBusy(0);
    return false;
}

int show_settings_dialog(PowerPoint::_Application* app) {
    CScribex scribex;
    // No settings object is passed. A negative result goes back unchanged, while a positive one
    // still shows the dialog and ends as 0.
    int rc = Starter::Init(scribex, app, nullptr);
    if (rc < 0) return rc;
    return TrapErrors(
        [&] {
            InvokeByIdOrThrow(scribex.productObject, kShowSettingsDialog, DISPATCH_METHOD,
                              {_variant_t(scribex.versionTag)});
            return 0;
        },
        int(kScbxErrorFailed));
}

}  // namespace

HINSTANCE ModuleInstance() { return gModule; }

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            gModule = module;
            // FALSE at attach makes the load fail, so no export can run without the lock that the
            // busy flag needs.
            return InitBusyLock() ? TRUE : FALSE;
        case DLL_PROCESS_DETACH:
            return TrapErrors(
                [] {
                    DeleteBusyLock();
                    return TRUE;
                },
                FALSE);
        default:
            return TRUE;
    }
}

extern "C" int ScribexConvertUsingSettings(IUnknown* application, IUnknown* settings) {
    LogInfoLine(kStartLine);
    // Null is refused before the flag is taken, so this return has nothing to give back.
    if (!application) return kScbxErrorBadInput;
    // Anything but 0 means the flag was not obtained, and the request ends as cancelled instead of
    // waiting. This return must not reset the flag, which belongs to the request already running.
    if (SetBusy(1) != 0) return kScbxCancelled;
    GuardList guards;
    if (!guard_busy_flag(guards)) return kScbxErrorOutOfMemory;
    int rc = kScbxErrorBadInput;
    if (PowerPoint::_ApplicationPtr app{query_application(application), false})
        rc = TrapErrors([&] { return convert(app, settings); }, int(kScbxErrorGeneric));
    else
        LogInfoLine(kBadInputLine);
    // The application pointer lives only as long as the if statement, so its reference is released
    // before the flag opens the way for another request.
    DeleteGuards(guards);
    return rc;
}

extern "C" int ScribexShowConversionSettingsDialog(IUnknown* application) {
    if (!application) return kScbxErrorBadInput;
    if (SetBusy(1) != 0) return kScbxCancelled;
    GuardList guards;
    if (!guard_busy_flag(guards)) return kScbxErrorOutOfMemory;
    int rc = kScbxErrorBadInput;
    if (PowerPoint::_ApplicationPtr app{query_application(application), false})
        rc = TrapErrors([&] { return show_settings_dialog(app); }, int(kScbxErrorFailed));
    DeleteGuards(guards);
    return rc;
}

extern "C" void ScribexAdd3DOfficeInsert(IUnknown* application) {
    PowerPoint::_Application* raw = query_application(application);
    if (!raw) return;
    TrapErrors([&] {
        PowerPoint::_ApplicationPtr app(raw, false);
        PowerPoint::_PresentationPtr presentation = app->GetActivePresentation();
        if (!presentation) return;
        PowerPoint::DocumentWindowPtr window = app->GetActiveWindow();
        if (!window) return;
        long view = window->GetViewType();
        // In any other view the call ends before something is added.
        if (view != 1 && view != 2 && view != 7 && view != 8 && view != 9) return;
        PowerPoint::ShapesPtr shapes;
        try {
            PowerPoint::SelectionPtr selection = window->GetSelection();
            // Only a type 1 selection holding exactly one slide decides the target. With two
            // slides selected, another selection type or a COM error, shapes stays null and the
            // slide shown in the view is used.
            if (selection && selection->GetType() == 1) {
                PowerPoint::SlideRangePtr range = selection->GetSlideRange();
                if (range && range->GetCount() == 1) shapes = range->GetShapes();
            }
        } catch (const _com_error&) {
        }
        if (!shapes) {
            IDispatchPtr slide = window->GetView()->GetSlide();
            _variant_t found;
            // The view gives its slide as a plain IDispatch, so Shapes is fetched by name and then
            // queried for the typed interface.
            if (!slide || FAILED(GetPropertyByName(slide, u"Shapes", &found, {})) || found.vt != VT_DISPATCH ||
                !found.pdispVal)
                return;
            if (FAILED(
                    found.pdispVal->QueryInterface(uuid_of<PowerPoint::Shapes>(), reinterpret_cast<void**>(&shapes))))
                return;
        }
        _bstr_t prog_id;
        GetCurVerProgID(prog_id, _bstr_t(u"L3DOFC.L3DOfcCtrl"));
        // Falls back to the ProgID with an explicit version when no current version is found.
        if (prog_id.length() == 0) prog_id = u"L3DOFC.L3DOfcCtrl.1";
        _variant_t added;
        _variant_t no(false);
        if (FAILED(InvokeMethodByName(shapes, u"AddOLEObject", &added,
                                      {_variant_t(), _variant_t(), _variant_t(), _variant_t(), _variant_t(prog_id),
                                       _variant_t(), no, _variant_t(), _variant_t(), _variant_t(), no})))
            return;
        if (added.vt != VT_DISPATCH || !added.pdispVal) return;
        PowerPoint::ShapePtr shape;
        if (FAILED(added.pdispVal->QueryInterface(uuid_of<PowerPoint::Shape>(), reinterpret_cast<void**>(&shape))))
            return;
        // The shape goes again on every way out that took no 3D file: an
        // empty control must not stay on the slide for the host to save.
        bool taken = false;
        try {
            CenterShapeOnSlide(shape, presentation->GetPageSetup());
            IDispatchPtr control = shape->GetOLEFormat()->GetObject();
            _variant_t chosen = InvokeByIdOrThrow(control, kControlChooseFile, DISPATCH_METHOD, {});
            // The control's answer decides: 0 means no file was chosen. An exception while
            // centring or choosing leaves taken false as well, so the shape is deleted.
            taken = long(chosen) != 0;
        } catch (...) {
        }
        if (!taken) shape->Delete();
    });
}

extern "C" void ScribexAddMediaInOffice(IUnknown* application) {
    TrapErrors([&] {
        auto inserter = std::make_unique<CMediaInserter>();
        inserter->InsertMedia(application);
    });
}

extern "C" void ScribexShowVideoSettings(IUnknown* application) {
    PowerPoint::_Application* raw = query_application(application);
    if (!raw) return;
    TrapErrors([&] {
        PowerPoint::_ApplicationPtr app(raw, false);
        // The host tag is the letter p and PowerPoint's version: "16.0" gives "p16.0". Both
        // objects below get the same tag, the application info first.
        _bstr_t host = _bstr_t(u"p") + app->GetVersion();
        IDispatchPtr info(create_by_prog_id(u"TorvaneScribexX.ApplicationInfo"), false);
        if (!info) return;
        InvokeByIdOrThrow(info, kSetVersionName, DISPATCH_METHOD, {_variant_t(host)});
        IDispatchPtr product(create_by_prog_id(u"TorvaneScribexX.Word"), false);
        if (!product) return;
        InvokeByIdOrThrow(product, kShowVideoSettingsDialog, DISPATCH_METHOD, {_variant_t(host), _variant_t(2L)});
    });
}

extern "C" void ScribexAppShutdown() {
    TrapErrors([] {
        EndEditImageSession();
        // The cloud library calls back on threads of its own: a share still
        // running gets a while to end before the bridge and the libraries
        // its callbacks use are let go. One that outlasts it keeps them.
        if (!WaitForSharesToEnd(kShareEndLimit)) return;
        ReleaseServerBridge();
        if (gEngineModule) {
            using UnloadLibs = void (*)();
            // The engine's own cleanup routine is optional and has to run while its module is
            // still loaded, so it comes before FreeLibrary.
            if (auto unload = reinterpret_cast<UnloadLibs>(GetProcAddress(gEngineModule, "ScbxEngineUnloadLibs")))
                unload();
            FreeLibrary(gEngineModule);
            // Cleared so that a second shutdown does not free the module again.
            gEngineModule = nullptr;
        }
        UnloadFolioLibrary();
    });
}

extern "C" void ScribexEditImageInBrisko(IUnknown* application, int actionId) {
    TrapErrors([&] {
        PowerPoint::_Application* raw = nullptr;
        if (application) {
            HRESULT hr = application->QueryInterface(uuid_of<PowerPoint::_Application>(),
                                                     reinterpret_cast<void**>(&raw));
            // A null application, or one that is not PowerPoint, goes on with a null pointer and
            // leaves the decision to the edit routine; other query failures stop here.
            if (FAILED(hr) && hr != E_NOINTERFACE) return;
        }
        PowerPoint::_ApplicationPtr app(raw, false);
        StartEditImageInBrisko(app, actionId);
    });
}

extern "C" bool ScribexIsEditImageInBriskoRunning() {
    // An error while asking counts as not running.
    return TrapErrors([] { return IsBriskoEditRunning(); }, false);
}
