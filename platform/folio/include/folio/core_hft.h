// The core table: atoms, error frames, tables by name and version.
//
// Error frames: PushErrorFrame registers a restore callback; a RaiseError
// inside the frame records the code, removes the innermost frame and calls
// its callback, which is expected to throw (the module throws
// _miExceptionInfo). Should the callback return, or no frame be pushed,
// RaiseError throws folio::UnhandledError (folio/folio_exception.h). Frames
// belong to the calling thread. GetErrorCode answers the last raised code.
#pragma once

#include "folio/folio_hft.h"

typedef void (*FolioRestoreProc)();

#define FOLIO_CORE_ENTRIES(X)                                                                           \
    X(AtomFromString, FolioAtom, (const char* s), (s))                                                  \
    X(AtomExistsForString, bool, (const char* s), (s))                                                  \
    X(AtomGetString, const char*, (FolioAtom atom), (atom))                                             \
    X(PushErrorFrame, void, (void* env, FolioRestoreProc restore), (env, restore))                      \
    X(PopErrorFrame, void, (), ())                                                                      \
    X(RaiseError, void, (FolioError code), (code))                                                      \
    X(GetErrorCode, FolioError, (), ())                                                                 \
    X(GetErrorString, const char*, (FolioError code, char* buffer, int32_t size), (code, buffer, size)) \
    X(GetHFT, const void*, (FolioAtom name, uint32_t version), (name, version))                         \
    X(ErrorFrameDepth, int32_t, (), ())

FOLIO_DECLARE_HFT(Core, FOLIO_CORE_ENTRIES)
#ifndef FOLIO_NO_WRAPPERS
#define FOLIO_HFT_TABLE gCoreHFT
FOLIO_CORE_ENTRIES(FOLIO_HFT_WRAPPER)
#undef FOLIO_HFT_TABLE
#endif
