// Request start-up: the busy flag that lets one conversion or settings
// request work at a time, and Starter, which gives a conversion object
// PowerPoint's window and version and the product's COM objects.
#pragma once

#include <string>

#include <windows.h>

#include "powerpoint/om/msppt.h"

class CScribex;

// The busy lock lives from process attach to process detach.
bool InitBusyLock();
void DeleteBusyLock();
// Exchanges the busy flag under the busy lock; the previous value, or 1
// (busy) when anything goes wrong.
int SetBusy(int newValue);

// The module-wide text-run measuring routine, chosen per conversion by the
// PDF production; opaque here.
using TextRunMeasureProc = int (*)(void*);
extern TextRunMeasureProc gTextRunMeasure;

// ScbxEngine.dll once the PDF production loaded it; the shutdown unloads it.
extern HMODULE gEngineModule;

struct Starter {
    static int Init(CScribex& scribex, PowerPoint::_Application* application, IUnknown* settings);
    static int GetHwndAndVersion(CScribex& scribex);
    static int FindCommandBarControl(CScribex& scribex);
    static int CreateProductObjects(CScribex& scribex);
    // Reads the request and copies its settings to the product; 0, or -1
    // when the object is not a conversion request. COM errors propagate.
    static int ApplySettings(CScribex& scribex, IUnknown* settings);
};
