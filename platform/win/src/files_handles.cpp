#include "win/handles.h"

#include <mutex>
#include <unordered_map>

namespace win::handles {

Object::~Object() = default;

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
    std::unordered_map<const Object*, int> handle_counts;
    uintptr_t next = 0x100;
};

Table& table() {
    static Table* t = new Table;  // never destroyed: handles may be closed from static destructors
    return *t;
}

uintptr_t key(HANDLE h) { return reinterpret_cast<uintptr_t>(h) & 0xFFFFFFFFu; }

}  // namespace

HANDLE add(std::shared_ptr<Object> object) {
    if (!object) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (;;) {
        uintptr_t value = t.next;
        t.next += 4;
        if (t.next >= 0x7FFFFFF0u) t.next = 0x100;
        if (t.objects.count(value)) continue;
        ++t.handle_counts[object.get()];
        t.objects.emplace(value, std::move(object));
        return reinterpret_cast<HANDLE>(value);
    }
}

std::shared_ptr<Object> get(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(key(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

bool close(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return false;
    std::shared_ptr<Object> object;
    bool last = false;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(key(handle));
        if (it == t.objects.end()) return false;
        object = std::move(it->second);
        t.objects.erase(it);
        auto count = t.handle_counts.find(object.get());
        if (--count->second == 0) {
            t.handle_counts.erase(count);
            last = true;
        }
    }
    // Outside the lock: closing may block (flushing) or close other handles.
    // An object shared by duplicated handles closes with its last handle.
    if (last) object->on_close();
    return true;
}

HANDLE duplicate(HANDLE handle) {
    auto object = get(handle);
    return object ? add(std::move(object)) : nullptr;
}

}  // namespace win::handles
