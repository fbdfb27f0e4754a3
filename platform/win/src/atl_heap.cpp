// Heaps are handle-table objects; a block carries a header with its size and
// its heap, checked on free so a block given to the wrong heap is refused
// rather than corrupting memory.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "win/handles.h"
#include "win/heap.h"

namespace {

struct Heap;

struct alignas(16) Header {
    Heap* heap;
    size_t size;
};

struct Heap : win::handles::Object {
    std::mutex mutex;
    std::unordered_set<Header*> blocks;
    size_t maximum = 0;
    ~Heap() override {
        for (Header* h : blocks) std::free(h);
    }
};

std::shared_ptr<Heap> heap_of(HANDLE h) { return win::handles::get_as<Heap>(h); }

Header* header_of(LPCVOID block) { return const_cast<Header*>(static_cast<const Header*>(block) - 1); }

}  // namespace

extern "C" {

HANDLE WINAPI GetProcessHeap() {
    static HANDLE process_heap = win::handles::add(std::make_shared<Heap>());
    return process_heap;
}

HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T maximum_size) {
    auto heap = std::make_shared<Heap>();
    heap->maximum = maximum_size;
    return win::handles::add(heap);
}

BOOL WINAPI HeapDestroy(HANDLE h) {
    if (h == GetProcessHeap() || !heap_of(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    win::handles::close(h);
    return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE h, DWORD flags, SIZE_T bytes) {
    auto heap = heap_of(h);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A heap with a maximum size refuses blocks beyond it (the growable heap does not).
    if (heap->maximum && bytes > heap->maximum) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* header = static_cast<Header*>((flags & HEAP_ZERO_MEMORY) ? std::calloc(1, sizeof(Header) + bytes)
                                                                   : std::malloc(sizeof(Header) + bytes));
    if (!header) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    header->heap = heap.get();
    header->size = bytes;
    std::lock_guard lock(heap->mutex);
    heap->blocks.insert(header);
    return header + 1;
}

LPVOID WINAPI HeapReAlloc(HANDLE h, DWORD flags, LPVOID block, SIZE_T bytes) {
    auto heap = heap_of(h);
    if (!heap || !block) {
        SetLastError(heap ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Header* old = header_of(block);
    {
        std::lock_guard lock(heap->mutex);
        if (!heap->blocks.count(old)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    if (bytes <= old->size && (flags & HEAP_REALLOC_IN_PLACE_ONLY)) {
        old->size = bytes;
        return block;
    }
    if (flags & HEAP_REALLOC_IN_PLACE_ONLY) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* fresh = HeapAlloc(h, flags, bytes);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, old->size < bytes ? old->size : bytes);
    HeapFree(h, 0, block);
    return fresh;
}

BOOL WINAPI HeapFree(HANDLE h, DWORD, LPVOID block) {
    if (!block) return TRUE;
    auto heap = heap_of(h);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Header* header = header_of(block);
    std::lock_guard lock(heap->mutex);
    if (!heap->blocks.erase(header)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::free(header);
    return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE h, DWORD, LPCVOID block) {
    auto heap = heap_of(h);
    if (!heap || !block) return SIZE_T(-1);
    Header* header = header_of(block);
    std::lock_guard lock(heap->mutex);
    return heap->blocks.count(header) ? header->size : SIZE_T(-1);
}

}  // extern "C"
