// The Office host module's progress export, as the module calls it by name
// from ScbxOfficeAddin.dll.
#pragma once

#include "oaidl.h"

// kind 1 is a conversion step; percent is the step's share (100 or more
// completes the bar); text may be null or empty. The dialog arrives with a
// reference of its own, which the export releases. Non-zero means the user
// cancelled.
extern "C" typedef int (*UpdateProgressProc)(int kind, float percent, const WCHAR* text, IDispatch* dialog,
                                             bool hidden);
