#include "pdf/folio_startup.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "pdf/folio_support.h"
#include "pdf/tuk_client.h"
#include "win/modules.h"

namespace {

int32_t gInitCount = 0;
bool gBrokerTakenOver = false;
TUKGetProcFn gBrokerGetProc = nullptr;
FolioMemoryHooks gMemoryHooks{};
MosaicAllocCallbacks* gMosaicCallbacks = nullptr;
FolioInitFriendsFn gInitFriends = nullptr;
FolioTermFriendsFn gTermFriends = nullptr;

void* HookAlloc(size_t size) { return gMemoryHooks.alloc(gMemoryHooks.context, size); }
void HookFree(void* block) { gMemoryHooks.free(gMemoryHooks.context, block); }

// The JPEG 2000 library's blocks live in broker shared buffers.
struct MosaicBlock {
    void* unused;
    void* buffer;
    void* data;
    size_t size;
};
static_assert(sizeof(MosaicBlock) == 32);

void* MosaicNewBlock(size_t size) {
    const TUKSharedBuffTable* sb = GetTUKSharedBuffInterface();
    void* buffer = sb->NewBuffer(size);
    if (!buffer) throw std::bad_alloc();
    auto* block = static_cast<MosaicBlock*>(std::calloc(1, sizeof(MosaicBlock)));
    if (!block) {
        sb->Release(buffer);
        throw std::bad_alloc();
    }
    block->buffer = buffer;
    block->data = sb->GetBuffer(buffer);
    block->size = size;
    return block;
}
void* MosaicBlockData(void* block) { return block ? static_cast<MosaicBlock*>(block)->data : nullptr; }
int32_t MosaicZero() { return 0; }
void MosaicDeleteBlock(void* block) {
    if (!block) return;
    GetTUKSharedBuffInterface()->Release(static_cast<MosaicBlock*>(block)->buffer);
    std::free(block);
}
void* MosaicMalloc(size_t size) { return std::malloc(size); }
void MosaicFree(void* p) { std::free(p); }
void* MosaicCopy(void* destination, const void* source, size_t count) {
    return count ? std::memcpy(destination, source, count) : destination;
}
void MosaicFill(void* destination, int byte, size_t count) {
    if (count) std::memset(destination, byte, count);
}

MosaicAllocCallbacks* NewMosaicCallbacks() {
    auto* cb = static_cast<MosaicAllocCallbacks*>(std::calloc(1, sizeof(MosaicAllocCallbacks)));
    if (!cb) return nullptr;
    cb->newBlock = &MosaicNewBlock;
    cb->blockData = &MosaicBlockData;
    cb->zero = &MosaicZero;
    cb->deleteBlock = &MosaicDeleteBlock;
    cb->mallocFn = &MosaicMalloc;
    cb->freeFn = &MosaicFree;
    cb->copy = &MosaicCopy;
    cb->fill = &MosaicFill;
    return cb;
}

// The steps of a start, in order; a failure undoes the done ones backwards.
enum Step : unsigned {
    kBroker = 1u << 0,
    kTint = 1u << 1,
    kQuill = 1u << 2,
    kMosaic = 1u << 3,
    kOchre = 1u << 4,
    kFontwell = 1u << 5,
    kTUKUtils = 1u << 6,
};

void Undo(unsigned done) {
    const FolioSupportLibraries& s = gFolioSupport;
    if (done & kTUKUtils) s.TUKUtilsTerminate();
    if (done & kFontwell) s.FWCleanup();
    if (done & kOchre) s.Ochre_Terminate();
    if (done & kMosaic) s.MosaicLibShutDown();
    std::free(gMosaicCallbacks);
    gMosaicCallbacks = nullptr;
    if (done & kQuill) s.QuillTerminate();
    if (done & kTint) s.TintTerminate();
    if (done & kBroker) {
        if (gBrokerTakenOver)
            TermTUKClient();
        else
            StopTUKBroker();
    }
    gBrokerGetProc = nullptr;
    gInitFriends = nullptr;
    gTermFriends = nullptr;
}

bool SupportProcsPresent() {
    const FolioSupportLibraries& s = gFolioSupport;
    return s.TUKGetGetProcAddress && s.TUKInitialize4 && s.TUKTerminate && s.TintInitialize && s.TintTerminate &&
           s.QuillInitialize && s.QuillTerminate && s.MosaicLibInit && s.MosaicLibShutDown && s.Ochre_Initialize &&
           s.Ochre_Terminate && s.FWInit && s.FWCleanup && s.TUKUtilsInitialize && s.TUKUtilsTerminate;
}

// The start proper; done collects the steps made, for the caller to undo.
int Start(FolioInitData* data, unsigned& done) {
    const FolioSupportLibraries& s = gFolioSupport;
    if (!SupportProcsPresent()) return -1;
    if (TUKGetProcFn running = s.TUKGetGetProcAddress()) {
        gBrokerTakenOver = true;
        if (!InitTUKClient(running)) return -1;
        gBrokerGetProc = running;
        done |= kBroker;
    } else {
        gBrokerTakenOver = false;
        TUKAllocHook alloc = nullptr;
        TUKFreeHook free = nullptr;
        if (data->memoryHooks) {
            gMemoryHooks = *data->memoryHooks;
            alloc = &HookAlloc;
            free = &HookFree;
        }
        gBrokerGetProc = StartTUKBroker(alloc, free);
        if (!gBrokerGetProc) return -1;
        done |= kBroker;
        if (!s.TintInitialize(gBrokerGetProc, 0)) return -1;
        done |= kTint;
        if (!s.QuillInitialize(gBrokerGetProc, 0x70113, nullptr, nullptr)) return -1;
        done |= kQuill;
        gMosaicCallbacks = NewMosaicCallbacks();
        if (!gMosaicCallbacks || s.MosaicLibInit(gMosaicCallbacks) != 0) return -1;
        done |= kMosaic;
        if (!s.Ochre_Initialize(gBrokerGetProc)) return -1;
        done |= kOchre;
        FontEngineInitRecord fw{};
        fw.one = 1;
        fw.systemFontList = data->systemFontListCache;
        fw.commonFontList = data->commonFontListCache;
        fw.unicodeFolder = data->unicodeFolder;
        fw.cmapFolder = data->cmapFolder;
        if (!s.FWInit(gBrokerGetProc, 138, nullptr, &fw)) return -1;
        done |= kFontwell;
    }
    if (!s.TUKUtilsInitialize(gBrokerGetProc)) return -1;
    done |= kTUKUtils;
    auto folio = static_cast<HMODULE>(data->folioModule);
    gInitFriends = reinterpret_cast<FolioInitFriendsFn>(GetProcAddress(folio, "FolioInitFriends"));
    gTermFriends = reinterpret_cast<FolioTermFriendsFn>(GetProcAddress(folio, "FolioTermFriends"));
    // A library without its friends procs cannot be started; calling a null
    // proc would end the process instead.
    if (!gInitFriends || !gTermFriends) return -1;
    FolioFriendsData friends{gBrokerGetProc, nullptr};
    return gInitFriends(data, &friends);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int FolioInit(FolioInitData* data) {
    if (gInitCount++ != 0) return 0;
    if (!data || data->size < 8 || data->size > 0x40000) {
        gInitCount = 0;
        return -1;
    }
    unsigned done = 0;
    int result = -1;
    try {
        result = Start(data, done);
    } catch (...) {
        // A broker error must not leave an export; it fails the start like
        // any other step.
        result = -1;
    }
    if (result == 0) return 0;
    try {
        Undo(done);
    } catch (...) {
    }
    gInitCount = 0;
    return result;
}

void FolioTerm() {
    if (gInitCount <= 0) return;
    if (--gInitCount > 0) return;
    const FolioSupportLibraries& s = gFolioSupport;
    if (gTermFriends) gTermFriends();
    if (s.TUKUtilsTerminate) s.TUKUtilsTerminate();
    if (gBrokerTakenOver) {
        TermTUKClient();
    } else {
        gInitFriends = nullptr;
        gTermFriends = nullptr;
        if (s.FWCleanup) s.FWCleanup();
        if (s.Ochre_Terminate) s.Ochre_Terminate();
        if (s.MosaicLibShutDown) s.MosaicLibShutDown();
        std::free(gMosaicCallbacks);
        gMosaicCallbacks = nullptr;
        if (s.QuillTerminate) s.QuillTerminate();
        if (s.TintTerminate) s.TintTerminate();
        StopTUKBroker();
    }
    gBrokerGetProc = nullptr;
}

int32_t FolioInitCount() { return gInitCount; }
bool FolioBrokerTakenOver() { return gBrokerTakenOver; }
