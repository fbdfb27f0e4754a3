// ATL strings: CStringW, CStringA, CAtlStringMgr over CWin32Heap.
#pragma once

#include "windows.h"
#include "win/atl_string.h"
