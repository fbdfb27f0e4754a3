// GlobalAlloc/LocalAlloc blocks; see win/memory.h for the handle scheme.
#include "win/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// One allocation. `size` is the size last asked for, which can be less than what `data` really
// holds after a shrink; `lock_count` stays 0 for fixed blocks.
struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    UINT flags = 0;
    unsigned lock_count = 0;
};

// The mutex guards all the fields. A moveable block has an entry in both maps, and code that frees
// or moves it must update both, or find would lead from a stale address to the wrong block.
struct Table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, Block> blocks;       // by handle value
    std::unordered_map<uintptr_t, uintptr_t> by_data;  // address -> handle, moveable blocks only
    uintptr_t next_moveable = 0x100000;
};

Table& table() {
    static Table* t = new Table;  // never destroyed: blocks may be freed from static destructors
    return *t;
}

// malloc(0) may return null; a block always has an address.
void* allocate(SIZE_T size, bool zero) {
    void* p = zero ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
    return p;
}

// Allocates the memory before taking the mutex, then registers it. A fixed block's handle is its
// address; a moveable one gets a number that stays the same when the data moves.
HGLOBAL alloc(UINT flags, SIZE_T size) {
    if (size > (SIZE_T(1) << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = allocate(size, flags & GMEM_ZEROINIT);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table& t = table();
    std::lock_guard lock(t.mutex);
    uintptr_t handle;
    if (flags & GMEM_MOVEABLE) {
        // The counter moves in steps of 8 and bit 2 is set on top, so the first handle is 0x10000C
        // and the next 0x100014. Memory from malloc is aligned to at least 8 bytes, so a fixed
        // block's address never has that bit and cannot equal such a handle.
        handle = (t.next_moveable += 8) | 4;
        t.by_data[uintptr_t(data)] = handle;
    } else {
        handle = uintptr_t(data);
    }
    // GMEM_ZEROINIT has done its work by now and is not stored.
    t.blocks[handle] = Block{data, size, flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE), 0};
    return reinterpret_cast<HGLOBAL>(handle);
}

// Finds the block of a handle, or of the address of a locked moveable block
// (Windows accepts both in most calls). Caller holds the mutex.
Block* find(Table& t, HGLOBAL h, uintptr_t* handle_out = nullptr) {
    uintptr_t key = uintptr_t(h);
    auto it = t.blocks.find(key);
    if (it == t.blocks.end()) {
        auto d = t.by_data.find(key);
        if (d == t.by_data.end()) return nullptr;
        key = d->second;
        it = t.blocks.find(key);
        if (it == t.blocks.end()) return nullptr;
    }
    if (handle_out) *handle_out = key;
    return &it->second;
}

// Returns null on success and the handle itself on failure, as GlobalFree does. A null handle
// counts as success. The lock count is not consulted, so a locked block is freed too.
HGLOBAL free_block(HGLOBAL h) {
    if (!h) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    uintptr_t key;
    Block* b = find(t, h, &key);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return h;
    }
    // After std::free another thread may be given the same address at once, but alloc needs the
    // mutex to register it, so both old entries are gone by then.
    if (b->flags & GMEM_MOVEABLE) t.by_data.erase(uintptr_t(b->data));
    std::free(b->data);
    t.blocks.erase(key);
    return nullptr;
}

LPVOID lock_block(HGLOBAL h) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = find(t, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The count stops at GMEM_LOCKCOUNT because flags_of reports it in those low bits, and a
    // larger count would spill into the flags.
    if ((b->flags & GMEM_MOVEABLE) && b->lock_count < GMEM_LOCKCOUNT) ++b->lock_count;
    return b->data;
}

BOOL unlock_block(HGLOBAL h) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = find(t, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(b->flags & GMEM_MOVEABLE)) return TRUE;  // fixed blocks are never locked: unlocking is a no-op
    if (b->lock_count == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--b->lock_count == 0) {
        // FALSE is also the failure result, so NO_ERROR tells the caller that the last lock was
        // released normally.
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T size_of(HGLOBAL h) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = find(t, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

// Combines the flags with the lock count in the low byte: a discardable block locked twice gives
// 0x0102. GMEM_MOVEABLE is left out of the result.
UINT flags_of(HGLOBAL h) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = find(t, h);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return GMEM_INVALID_HANDLE;
    }
    return (b->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) | b->lock_count;
}

// Works for the start address of a block, not for addresses inside it. For a fixed block the
// answer is the address itself.
HGLOBAL handle_of(LPCVOID p) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    uintptr_t key;
    if (!find(t, const_cast<LPVOID>(p), &key)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(key);
}

// Changes either the flags or the size of a block. The caller must go on with the returned handle,
// since a fixed block that moves gets a new one; on failure the old block stays valid and
// unchanged.
HGLOBAL realloc_block(HGLOBAL h, SIZE_T size, UINT flags) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    uintptr_t key;
    Block* b = find(t, h, &key);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // With GMEM_MODIFY the size is ignored and the data is not touched; a block stays fixed or
    // moveable as it was.
    if (flags & GMEM_MODIFY) {
        b->flags = (b->flags & GMEM_MOVEABLE) | (flags & GMEM_DISCARDABLE);
        return reinterpret_cast<HGLOBAL>(key);
    }
    if (size > (SIZE_T(1) << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool moveable = b->flags & GMEM_MOVEABLE;
    // A fixed block may only change address when the caller allows it, and
    // a locked moveable block keeps its address unless allowed as well.
    bool may_move = (flags & GMEM_MOVEABLE) || (moveable && b->lock_count == 0);
    if (size > b->size && !may_move) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Shrinking only lowers the recorded size, so the address holds even for locked and fixed
    // blocks.
    if (size <= b->size) {
        b->size = size;
        return reinterpret_cast<HGLOBAL>(key);
    }
    void* data = std::realloc(b->data, size);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // b->size is still the old size here. A block cut from 100 to 40 and then grown to 80 gets
    // bytes 40 to 79 cleared, including those left from before the cut.
    if (flags & GMEM_ZEROINIT) std::memset(static_cast<char*>(data) + b->size, 0, size - b->size);
    // Works on a copy because the erase for fixed blocks below destroys what b points to.
    Block moved = *b;
    moved.data = data;
    moved.size = size;
    if (moveable) {
        // The old address goes first: realloc may return the same one, and erasing after the
        // insert would drop the new entry.
        t.by_data.erase(uintptr_t(b->data));
        t.by_data[uintptr_t(data)] = key;
        *b = moved;
        return reinterpret_cast<HGLOBAL>(key);
    }
    // The address is the key of a fixed block, so moving it means entering it again under the new
    // one; the same erase-then-insert order matters here.
    t.blocks.erase(key);
    t.blocks[uintptr_t(data)] = moved;
    return reinterpret_cast<HGLOBAL>(data);
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return alloc(uFlags, dwBytes); }
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) { return realloc_block(hMem, dwBytes, uFlags); }
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return free_block(hMem); }
LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return lock_block(hMem); }
BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return unlock_block(hMem); }
SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return size_of(hMem); }
UINT WINAPI GlobalFlags(HGLOBAL hMem) { return flags_of(hMem); }
HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) { return handle_of(pMem); }

// The Local calls use the same functions and table as the Global ones, so a block from one family
// can be locked or freed through the other.
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) { return alloc(uFlags, uBytes); }
HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return realloc_block(hMem, uBytes, uFlags); }
HLOCAL WINAPI LocalFree(HLOCAL hMem) { return free_block(hMem); }
LPVOID WINAPI LocalLock(HLOCAL hMem) { return lock_block(hMem); }
BOOL WINAPI LocalUnlock(HLOCAL hMem) { return unlock_block(hMem); }
SIZE_T WINAPI LocalSize(HLOCAL hMem) { return size_of(hMem); }
UINT WINAPI LocalFlags(HLOCAL hMem) { return flags_of(hMem); }
HLOCAL WINAPI LocalHandle(LPCVOID pMem) { return handle_of(pMem); }

}  // extern "C"

namespace win::memory {

// Returns an unlocked moveable block that the caller owns, or null when the allocation fails.
// `data` may be null when size is 0.
HGLOBAL global_from_bytes(const void* data, SIZE_T size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (size) std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

}  // namespace win::memory
