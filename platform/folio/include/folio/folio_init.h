// Start-up records and exports of the library (libTorvaneFolio.so).
#pragma once

#include <cstddef>
#include <cstdint>

#include "folio/folio_types.h"

struct FolioMemoryHooks {
    void* (*alloc)(void* context, size_t size);
    void* reserved1;
    void (*free)(void* context, void* block);
    void* reserved3;
    void* context;
};
static_assert(sizeof(FolioMemoryHooks) == 40);

// Handed to FolioInit / FolioInitFriends; wide strings are UTF-16.
struct FolioInitData {
    uint64_t size;   // 0: 136; 8 to 0x40000 accepted
    uint32_t flags;  // 8
    uint32_t pad0;
    void* folioModule;            // 16
    char16_t** resourceFolders;   // 24
    int32_t resourceFolderCount;  // 32
    int32_t pad1;
    FolioMemoryHooks* memoryHooks;  // 40
    void* reserved48[2];            // 48
    char16_t** fontListCaches;      // 64: one per resource folder
    char16_t* systemFontListCache;  // 72
    char16_t* commonFontListCache;  // 80
    char16_t* cmapFolder;           // 88
    char16_t* unicodeFolder;        // 96
    uint8_t reserved104[32];        // 104
};
static_assert(sizeof(FolioInitData) == 136 && offsetof(FolioInitData, folioModule) == 16 &&
              offsetof(FolioInitData, resourceFolderCount) == 32 && offsetof(FolioInitData, memoryHooks) == 40 &&
              offsetof(FolioInitData, fontListCaches) == 64 && offsetof(FolioInitData, cmapFolder) == 88 &&
              offsetof(FolioInitData, unicodeFolder) == 96);

// The broker's get-proc function: (interface, method, proc name) -> proc.
typedef void* (*TUKGetProcFn)(const char* interfaceName, const char* methodName, const char* procName);

struct FolioFriendsData {
    TUKGetProcFn getProc;
    void* reserved;
};
static_assert(sizeof(FolioFriendsData) == 16);

// The tables handed to the conversion engine, in this order.
struct FolioHFTEntry {
    const void* table;
    uint32_t version;
    uint32_t reserved;
};
enum FolioHFTSetIndex {
    kSetLumoSupport,
    kSetCos,
    kSetCore,
    kSetPDSysFont,
    kSetPDModel,
    kSetLSExtra,
    kSetPDFEditWrite,
    kSetPDFEditRead,
    kSetPDFEditPrivate,
    kSetFolioPriv,
    kSetLumoColor,
    kSetPDMetadata,
    kSetPDSWrite,
    kSetPDSRead,
    kSetPagePDEContent,
    kSetCoreTool,
    kSetUnused,
    kSetPDDynamicViewPrivate,
    kSetFTPDFCreationPrivate,
    kSetCount
};
struct FolioHFTSet {
    FolioHFTEntry entries[kSetCount];
};
static_assert(sizeof(FolioHFTEntry) == 16 && sizeof(FolioHFTSet) == 304);

// What the error frames' restore callbacks throw. It carries nothing: the
// code stays readable through CoreHFT's GetErrorCode.
struct _miExceptionInfo {
    uint64_t reserved[4];
};

struct CoreHFTRec;
extern "C" {
const CoreHFTRec* FolioGetCoreHFT();
int FolioInitFriends(FolioInitData* data, FolioFriendsData* friends);
void FolioTermFriends();
}
typedef const CoreHFTRec* (*FolioGetCoreHFTFn)();
typedef int (*FolioInitFriendsFn)(FolioInitData*, FolioFriendsData*);
typedef void (*FolioTermFriendsFn)();
