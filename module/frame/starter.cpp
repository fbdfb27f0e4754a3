#include "frame/starter.h"

#include <new>

#include "product/product_interfaces.h"
#include "support/dispatch_by_id.h"
#include "support/dispatch_by_name.h"
#include "support/module_log.h"
#include "support/progress_dialog.h"
#include "support/scribex.h"

namespace {

CRITICAL_SECTION gBusyLock;
bool gBusyLockReady = false;
int gBusy = 0;

constexpr DISPID kSetVersionName = 1;  // application info
constexpr DISPID kJobOptions = 3;      // product object
constexpr DISPID kConversionSettings = 4;
constexpr DISPID kStrings = 9;
constexpr DISPID kStartUp = 12;

std::string decimal(int value) { return std::to_string(value); }

// Replaces a held reference with a new one.
template <class I>
void hold(I*& field, I* value) {
    if (value) value->AddRef();
    if (field) field->Release();
    field = value;
}

// A product object by ProgID; false when the ProgID is unknown or the
// class cannot be made.
bool create_product_object(const char16_t* prog_id, REFIID iid, IDispatch*& field) {
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(prog_id, &clsid))) return false;
    IDispatch* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, reinterpret_cast<void**>(&object))) || !object)
        return false;
    if (field) field->Release();
    field = object;
    return true;
}

// A child of the product object: method `id` answers VT_DISPATCH, which is
// asked for its own interface. Only a missing interface leaves the field null.
void fetch_child(IDispatch* product, DISPID id, REFIID iid, IDispatch*& field) {
    _variant_t result = InvokeByIdOrThrow(product, id, DISPATCH_METHOD, {});
    if (result.vt != VT_DISPATCH && result.vt != VT_UNKNOWN) _com_issue_error(DISP_E_TYPEMISMATCH);
    IUnknown* unknown = result.vt == VT_DISPATCH ? result.pdispVal : result.punkVal;
    if (!unknown) _com_issue_error(E_POINTER);
    IDispatch* child = nullptr;
    HRESULT hr = unknown->QueryInterface(iid, reinterpret_cast<void**>(&child));
    if (hr == E_NOINTERFACE) return;
    if (FAILED(hr)) _com_issue_error(hr);
    if (field) field->Release();
    field = child;
}

}  // namespace

TextRunMeasureProc gTextRunMeasure = nullptr;
HMODULE gEngineModule = nullptr;

bool InitBusyLock() {
    try {
        InitializeCriticalSection(&gBusyLock);
    } catch (...) {
        return false;
    }
    gBusyLockReady = true;
    gBusy = 0;
    return true;
}

void DeleteBusyLock() {
    if (!gBusyLockReady) return;
    gBusyLockReady = false;
    DeleteCriticalSection(&gBusyLock);
}

int SetBusy(int newValue) {
    if (!gBusyLockReady) return 1;
    try {
        EnterCriticalSection(&gBusyLock);
        int previous = gBusy;
        gBusy = newValue;
        LeaveCriticalSection(&gBusyLock);
        return previous;
    } catch (...) {
        return 1;
    }
}

int Starter::Init(CScribex& scribex, PowerPoint::_Application* application, IUnknown* settings) {
    gTextRunMeasure = nullptr;
    hold(scribex.application, application);
    int result = 0;
    try {
        FindCommandBarControl(scribex);
        result = GetHwndAndVersion(scribex);
        if (result < 0) {
            LogInfoLine("Starter::Init: Failed to get Hwnd and Version info with return value " + decimal(result) +
                        " .");
            return result;
        }
        result = CreateProductObjects(scribex);
        if (result < 0) {
            LogInfoLine("Starter::Init: Failed to Initialize Torvane Scribex with return value " + decimal(result) +
                        " .");
            return result;
        }
        if (settings) result = ApplySettings(scribex, settings);
    } catch (...) {
        result = SCRIBEXAPILib::kScbxErrorGeneric;
    }
    LogInfoLine("Starter::Init: Initialization of ScbxPowerPoint has Completed with return value " + decimal(result) +
                " .");
    return result;
}

int Starter::GetHwndAndVersion(CScribex& scribex) {
    try {
        if (!scribex.application) return SCRIBEXAPILib::kScbxErrorFailed;
        long window = scribex.application->GetHWND();
        scribex.hwnd = reinterpret_cast<HWND>(static_cast<intptr_t>(window));
        _bstr_t version = scribex.application->GetVersion();
        long major = 0;
        if (swscanf(version.length() ? static_cast<const WCHAR*>(version) : u"", u"%ld", &major) != 1) major = 0;
        scribex.pptMajorVersion = int32_t(major);
        scribex.versionName = _bstr_t(u"p") + version;
        WCHAR tag[7] = {};
        swprintf(tag, 7, u"p%ld", major);
        scribex.versionTag = tag;
        return 0;
    } catch (...) {
        return SCRIBEXAPILib::kScbxErrorFailed;
    }
}

int Starter::FindCommandBarControl(CScribex& scribex) {
    try {
        if (!scribex.application) return SCRIBEXAPILib::kScbxErrorGeneric;
        _variant_t bars;
        if (FAILED(GetPropertyByName(scribex.application, u"CommandBars", &bars, {})) || bars.vt != VT_DISPATCH ||
            !bars.pdispVal)
            return SCRIBEXAPILib::kScbxErrorGeneric;
        Office::CommandBarsPtr command_bars;
        if (FAILED(bars.pdispVal->QueryInterface(uuid_of<Office::CommandBars>(),
                                                 reinterpret_cast<void**>(&command_bars))) ||
            !command_bars)
            return SCRIBEXAPILib::kScbxErrorGeneric;
        _variant_t control;
        if (FAILED(InvokeMethodByName(command_bars, u"FindControl", &control,
                                      {_variant_t(), _variant_t(165L), _variant_t(), _variant_t()})))
            return SCRIBEXAPILib::kScbxErrorGeneric;
        Office::CommandBarControl* found = nullptr;
        if ((control.vt == VT_DISPATCH || control.vt == VT_UNKNOWN) && control.punkVal)
            control.punkVal->QueryInterface(uuid_of<Office::CommandBarControl>(), reinterpret_cast<void**>(&found));
        if (scribex.commandBarControl) scribex.commandBarControl->Release();
        scribex.commandBarControl = found;
        return 0;
    } catch (...) {
        return SCRIBEXAPILib::kScbxErrorGeneric;
    }
}

int Starter::CreateProductObjects(CScribex& scribex) {
    if (!create_product_object(u"TorvaneScribexX.ApplicationInfo", uuid_of<product::IScribexApplicationInfo>(),
                               scribex.applicationInfo))
        return SCRIBEXAPILib::kScbxErrorProductObjects;
    try {
        InvokeByIdOrThrow(scribex.applicationInfo, kSetVersionName, DISPATCH_METHOD, {_variant_t(scribex.versionName)});
    } catch (const _com_error&) {
        return SCRIBEXAPILib::kScbxErrorFailed;
    }
    if (!create_product_object(u"TorvaneScribexX.Word", uuid_of<product::IScribexProduct>(), scribex.productObject))
        return SCRIBEXAPILib::kScbxErrorProductObjects;
    try {
        fetch_child(scribex.productObject, kJobOptions, uuid_of<product::IScribexJobOptions>(),
                    scribex.jobOptionsObject);
        fetch_child(scribex.productObject, kStrings, uuid_of<product::IScribexStrings>(), scribex.stringsObject);
        fetch_child(scribex.productObject, kConversionSettings, uuid_of<product::IScribexConversionSettings>(),
                    scribex.settingsObject);
        delete scribex.progressDialog;
        // The dialog takes over the reference it is given.
        if (scribex.stringsObject) scribex.stringsObject->AddRef();
        scribex.progressDialog = new (std::nothrow) CProgressDialog(scribex.stringsObject);
        if (!scribex.progressDialog && scribex.stringsObject) scribex.stringsObject->Release();
        InvokeByIdOrThrow(scribex.productObject, kStartUp, DISPATCH_METHOD, {});
    } catch (const _com_error&) {
        return SCRIBEXAPILib::kScbxErrorFailed;
    }
    return 0;
}
