// libMosaicLib.so: the JPEG 2000 codec. It has no broker of its own: its
// memory comes through the caller's callbacks, which it tries once.
#include <cstring>

#include "service.h"

namespace {
const MosaicAllocCallbacks* callbacks = nullptr;
int users = 0;

bool usable(const MosaicAllocCallbacks* cb) {
    if (!cb || !cb->newBlock || !cb->blockData || !cb->deleteBlock || !cb->mallocFn || !cb->freeFn || !cb->copy ||
        !cb->fill)
        return false;
    void* block = cb->newBlock(64);
    if (!block) return false;
    void* data = cb->blockData(block);
    bool ok = data != nullptr;
    if (ok) cb->fill(data, 0x5A, 64);
    cb->deleteBlock(block);
    return ok;
}
}  // namespace

SUPPORT_EXPORT int32_t MosaicLibInit(void* allocCallbacks) {
    auto* cb = static_cast<const MosaicAllocCallbacks*>(allocCallbacks);
    if (users > 0) {
        ++users;
        return 0;
    }
    if (!usable(cb)) return -1;
    callbacks = cb;
    users = 1;
    return 0;
}

SUPPORT_EXPORT void MosaicLibShutDown() {
    if (users > 0 && --users == 0) callbacks = nullptr;
}

// Whether the codec is up: the PDF library asks before it decodes JPEG 2000.
SUPPORT_EXPORT int32_t MosaicLibIsReady() { return users > 0 ? 1 : 0; }
