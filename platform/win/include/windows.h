// The Windows API subset the module and the platform are written against.
#pragma once

#include "win/base.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/modules.h"
#include "win/registry.h"
#include "win/unicode.h"
#if __has_include("win/text.h")
#include "win/text.h"
#endif
#if __has_include("win/process.h")
#include "win/process.h"
#endif
#if __has_include("win/sync.h")
#include "win/sync.h"
#endif
#if __has_include("win/memory.h")
#include "win/memory.h"
#endif
#if __has_include("win/window.h")
#include "win/window.h"
#endif
#if __has_include("win/clipboard.h")
#include "win/clipboard.h"
#endif
#if __has_include("win/gdi.h")
#include "win/gdi.h"
#endif
#if __has_include("win/heap.h")
#include "win/heap.h"
#endif
#if __has_include("win/handles.h")
#include "win/handles.h"
#endif
#if __has_include("win/shell_folders.h")
#include "win/shell_folders.h"
#endif
