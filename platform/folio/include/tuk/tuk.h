// The interface broker (libTUK.so) and the entry points of the support
// libraries that register their services with it.
//
// Every service is a proc found by (interface, method, proc name) through the
// broker's get-proc function. The broker's own procs live under the
// component "TUK" with the proc's name as method and proc name. Handles of
// strings, errors, shared buffers, containers and caches are opaque pointers,
// reference counted, released through their interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "folio/folio_init.h"

typedef void* (*TUKAllocHook)(size_t size);
typedef void (*TUKFreeHook)(void* block);

extern "C" {
// Starts the broker (or joins the running one) and answers its get-proc
// function; the last TUKTerminate stops it and answers the next generation.
TUKGetProcFn TUKInitialize4(TUKAllocHook alloc, TUKFreeHook free, void* r1, void* r2, void* r3, void* r4, void* r5,
                            void* r6, void* r7, int32_t generation, int32_t flags);
int32_t TUKTerminate();
TUKGetProcFn TUKGetGetProcAddress();

int32_t TintInitialize(TUKGetProcFn broker, int32_t flags);
void TintTerminate();
int32_t QuillInitialize(TUKGetProcFn broker, int32_t version, void* r1, void* r2);
void QuillTerminate();
int32_t TUKUtilsInitialize(TUKGetProcFn broker);
void TUKUtilsTerminate();
int32_t Ochre_Initialize(TUKGetProcFn broker);
void Ochre_Terminate();
int32_t FWInit(TUKGetProcFn broker, int32_t version, void* reserved, void* initRecord);
void FWCleanup();
int32_t MosaicLibInit(void* allocCallbacks);
void MosaicLibShutDown();
}

// Proc types of the broker's own procs and interfaces.
typedef int32_t (*TUKRegisterProcAddressProc)(const char* iface, const char* method, const char* proc, void* fn);
typedef void (*TUKReportErrorProc)(void* error);
typedef int32_t (*TUKUnregisterInterfaceProc)(const char* iface);
typedef volatile int32_t* (*TUKGetUnregisterCountAddrProc)();
typedef int32_t (*TUKIsMultiThreadedProc)();

typedef void* (*TUKNewStringAtomProc)(const char* text);
typedef void (*TUKDeleteStringAtomProc)(void* atom);
typedef const char* (*TUKGetCStringProc)(void* atom);
typedef void (*TUKAddRefStringAtomProc)(void* atom);

// A data object's proc by its method and proc names (string atoms): answers
// null and sets *proc, or answers the broker error.
typedef void* (*TUKGetMethodV3Proc)(void* object, void* method, void* proc, int32_t optional, void** found);
// Registers (add 1) or removes (add 0) a purge callback with its data.
typedef int32_t (*TUKCacheAddRemoveClientPurgeProcV2)(void (*purge)(void* data), void* data, int32_t add);

typedef void* (*TUKNewErrorProc)(const char* message, const char* component, int32_t id);
typedef void* (*TUKGetCoreErrorProc)(int32_t index);
typedef void (*TUKErrorAddRefProcV2)(void* error);
typedef void (*TUKErrorReleaseProc)(void* error);
typedef const char* (*TUKErrorGetMessageProc)(void* error);
typedef const char* (*TUKErrorGetComponentProc)(void* error);
typedef int32_t (*TUKErrorGetIDProc)(void* error);

typedef void* (*TUKMemAllocProc)(size_t size);
typedef void* (*TUKMemReallocProc)(void* block, size_t size);
typedef void (*TUKMemFreeProc)(void* block);
typedef size_t (*TUKMemGetBlockSizeProc)(void* block);

typedef void* (*TUKSharedBuffNewBufferV3Proc)(size_t size);
typedef void (*TUKSharedBuffDelUnownedProc)(void* buffer);
typedef void (*TUKSharedBuffAddRefProc)(void* buffer);
typedef void (*TUKSharedBuffReleaseProc)(void* buffer);
typedef void* (*TUKSharedBuffGetBufferProc)(void* buffer);
typedef size_t (*TUKSharedBuffGetSizeProc)(void* buffer);

// MosaicLibInit's record: ten words (80 bytes).
struct MosaicAllocCallbacks {
    void* reserved0;
    void* (*newBlock)(size_t size);
    void* (*blockData)(void* block);
    int32_t (*zero)();
    void (*deleteBlock)(void* block);
    void* (*mallocFn)(size_t size);
    void (*freeFn)(void* block);
    void* (*copy)(void* destination, const void* source, size_t count);
    void (*fill)(void* destination, int byte, size_t count);
    void* reserved9;
};
static_assert(sizeof(MosaicAllocCallbacks) == 80);

// FWInit's record (80 bytes).
struct FontEngineInitRecord {
    int32_t one;  // 0: 1
    int32_t pad0;
    const char16_t* systemFontList;  // 8
    const char16_t* commonFontList;  // 16
    void* reserved24[2];             // 24
    const char16_t* unicodeFolder;   // 40
    void* reserved48;                // 48
    const char16_t* cmapFolder;      // 56
    void* reserved64[2];             // 64
};
static_assert(sizeof(FontEngineInitRecord) == 80 && offsetof(FontEngineInitRecord, unicodeFolder) == 40 &&
              offsetof(FontEngineInitRecord, cmapFolder) == 56);

// Each support library registers "<Name>Service" / "Ready" / "<Name>ReadyProc"
// while it is initialised; the PDF library checks them in FolioInitFriends.
#define TUK_SERVICE_METHOD "Ready"
