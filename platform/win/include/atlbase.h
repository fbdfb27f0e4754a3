// ATL base: exceptions, heaps, string conversion helpers.
#pragma once

#include "win/atl_string.h"
#include "win/heap.h"
#include "windows.h"
#if __has_include("win/atl_com.h")
#include "win/atl_com.h"
#endif
