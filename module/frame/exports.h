// The module's exports: the functions the Office host module calls by name,
// and the loader's entry routine.
#pragma once

#include <unknwn.h>
#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

int ScribexShowConversionSettingsDialog(IUnknown* application);
int ScribexConvertUsingSettings(IUnknown* application, IUnknown* settings);
void ScribexAdd3DOfficeInsert(IUnknown* application);
void ScribexAddMediaInOffice(IUnknown* application);
void ScribexShowVideoSettings(IUnknown* application);
void ScribexAppShutdown();
void ScribexEditImageInBrisko(IUnknown* application, int actionId);
bool ScribexIsEditImageInBriskoRunning();
}

// The handle DllMain was given; null before the process attach.
HINSTANCE ModuleInstance();
