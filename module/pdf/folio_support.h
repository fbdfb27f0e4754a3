// The support libraries the PDF library needs beside it, and the procs of
// theirs the module calls. Process-wide, filled by LoadSupportLibraries and
// cleared by FreeSupportLibraries.
#pragma once

#include "tuk/tuk.h"
#include "win/base.h"

using TUKInitialize4Fn = decltype(&TUKInitialize4);
using TUKTerminateFn = decltype(&TUKTerminate);
using TUKGetGetProcAddressFn = decltype(&TUKGetGetProcAddress);
using TintInitializeFn = decltype(&TintInitialize);
using TintTerminateFn = decltype(&TintTerminate);
using TUKUtilsInitializeFn = decltype(&TUKUtilsInitialize);
using TUKUtilsTerminateFn = decltype(&TUKUtilsTerminate);
using QuillInitializeFn = decltype(&QuillInitialize);
using QuillTerminateFn = decltype(&QuillTerminate);
using FWInitFn = decltype(&FWInit);
using FWCleanupFn = decltype(&FWCleanup);
using MosaicLibInitFn = decltype(&MosaicLibInit);
using MosaicLibShutDownFn = decltype(&MosaicLibShutDown);
using Ochre_InitializeFn = decltype(&Ochre_Initialize);
using Ochre_TerminateFn = decltype(&Ochre_Terminate);

struct FolioSupportLibraries {
    HMODULE tint = nullptr;
    HMODULE quill = nullptr;
    HMODULE tuk = nullptr;
    HMODULE tukUtils = nullptr;
    HMODULE fontwell = nullptr;
    HMODULE mosaic = nullptr;
    HMODULE further = nullptr;  // freed when set; nothing sets it
    HMODULE ochre = nullptr;

    TUKInitialize4Fn TUKInitialize4 = nullptr;
    TUKTerminateFn TUKTerminate = nullptr;
    TUKGetGetProcAddressFn TUKGetGetProcAddress = nullptr;
    TintInitializeFn TintInitialize = nullptr;
    TintTerminateFn TintTerminate = nullptr;
    TUKUtilsInitializeFn TUKUtilsInitialize = nullptr;
    TUKUtilsTerminateFn TUKUtilsTerminate = nullptr;
    QuillInitializeFn QuillInitialize = nullptr;
    QuillTerminateFn QuillTerminate = nullptr;
    FWInitFn FWInit = nullptr;
    FWCleanupFn FWCleanup = nullptr;
    MosaicLibInitFn MosaicLibInit = nullptr;
    MosaicLibShutDownFn MosaicLibShutDown = nullptr;
    Ochre_InitializeFn Ochre_Initialize = nullptr;
    Ochre_TerminateFn Ochre_Terminate = nullptr;
};

extern FolioSupportLibraries gFolioSupport;

// Loads the seven libraries from folder and resolves their procs; all or
// nothing: on any failure everything loaded is freed again.
bool LoadSupportLibraries(const char16_t* folder);
void FreeSupportLibraries();
