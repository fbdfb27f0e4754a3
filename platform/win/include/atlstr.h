// ATL strings: CStringW, CStringA, CAtlStringMgr over CWin32Heap.
#pragma once

#include "win/atl_string.h"
#include "windows.h"
