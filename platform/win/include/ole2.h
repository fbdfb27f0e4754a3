// The OLE umbrella: the COM library and OLE Automation.
#pragma once

#include "objbase.h"
#include "oleauto.h"

extern "C" {
// OLE needs a single-threaded apartment; nothing else is set up here.
HRESULT WINAPI OleInitialize(LPVOID pvReserved);
void WINAPI OleUninitialize();
}
