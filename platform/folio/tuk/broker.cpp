// The interface broker: a registry of procs by (interface, method, proc
// name), the broker's own procs under "TUK", and the string, error, memory,
// shared-buffer, container and cache interfaces the libraries share.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "tuk/tuk.h"

#define TUK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Key = std::tuple<std::string, std::string, std::string>;

struct Broker {
    std::recursive_mutex lock;
    int32_t users = 0;
    int32_t generation = 0;
    TUKAllocHook alloc_hook = nullptr;
    TUKFreeHook free_hook = nullptr;
    std::map<Key, void*> procs;
    volatile int32_t unregister_count = 0;
};
// One per load of this library: it goes when the library is unloaded.
Broker& broker() {
    static Broker b;
    return b;
}

// --- memory: a size header before every block, so GetBlockSize can answer.
struct alignas(16) MemHeader {
    size_t size;
};
void* mem_alloc(size_t size) {
    auto& b = broker();
    size_t total = sizeof(MemHeader) + size;
    void* raw = b.alloc_hook ? b.alloc_hook(total) : std::malloc(total);
    if (!raw) return nullptr;
    static_cast<MemHeader*>(raw)->size = size;
    return static_cast<MemHeader*>(raw) + 1;
}
void mem_free(void* block) {
    if (!block) return;
    void* raw = static_cast<MemHeader*>(block) - 1;
    auto& b = broker();
    if (b.free_hook)
        b.free_hook(raw);
    else
        std::free(raw);
}
size_t mem_size(void* block) { return block ? (static_cast<MemHeader*>(block) - 1)->size : 0; }
void* mem_realloc(void* block, size_t size) {
    void* fresh = mem_alloc(size);
    if (!fresh) return nullptr;
    if (block) {
        std::memcpy(fresh, block, std::min(size, mem_size(block)));
        mem_free(block);
    }
    return fresh;
}

// --- string atoms: interned, reference counted.
struct StringAtom {
    std::string text;
    std::atomic<int32_t> refs{1};
};
std::mutex string_lock;
std::unordered_map<std::string, StringAtom*> strings;
void* string_new(const char* text) {
    std::lock_guard g(string_lock);
    std::string s = text ? text : "";
    auto it = strings.find(s);
    if (it != strings.end()) {
        ++it->second->refs;
        return it->second;
    }
    auto* a = new StringAtom{s};
    strings.emplace(s, a);
    return a;
}
void string_add_ref(void* a) {
    if (a) ++static_cast<StringAtom*>(a)->refs;
}
void string_delete(void* a) {
    if (!a) return;
    std::lock_guard g(string_lock);
    auto* s = static_cast<StringAtom*>(a);
    if (--s->refs == 0) {
        strings.erase(s->text);
        delete s;
    }
}
const char* string_get(void* a) { return a ? static_cast<StringAtom*>(a)->text.c_str() : nullptr; }

// --- errors.
struct Error {
    std::string message, component;
    int32_t id;
    std::atomic<int32_t> refs{1};
    bool permanent = false;
};
void* error_new(const char* message, const char* component, int32_t id) {
    return new Error{message ? message : "", component ? component : "", id};
}
Error core_errors[] = {{"No error", "TUK", 0, {1}, true},
                       {"Out of memory", "TUK", 1, {1}, true},
                       {"Bad parameter", "TUK", 2, {1}, true},
                       {"Missing interface", "TUK", 3, {1}, true}};
void* error_core(int32_t index) {
    if (index < 0 || index >= int32_t(std::size(core_errors))) return nullptr;
    return &core_errors[index];
}
void error_add_ref(void* e) {
    if (e) ++static_cast<Error*>(e)->refs;
}
void error_release(void* e) {
    auto* err = static_cast<Error*>(e);
    if (err && !err->permanent && --err->refs == 0) delete err;
}
const char* error_message(void* e) { return e ? static_cast<Error*>(e)->message.c_str() : ""; }
const char* error_component(void* e) { return e ? static_cast<Error*>(e)->component.c_str() : ""; }
int32_t error_id(void* e) { return e ? static_cast<Error*>(e)->id : -1; }
int32_t error_info(void* e, char* buffer, int32_t size) {
    if (!e || !buffer || size <= 0) return 0;
    std::snprintf(buffer, size_t(size), "%s: %s (%d)", error_component(e), error_message(e), error_id(e));
    return int32_t(std::strlen(buffer));
}

// --- shared buffers.
struct SharedBuffer {
    void* data;
    size_t size;
    std::atomic<int32_t> refs{1};
};
void* buffer_new(size_t size) {
    void* data = mem_alloc(size ? size : 1);
    if (!data) return nullptr;
    return new SharedBuffer{data, size};
}
void buffer_release(void* b) {
    auto* buf = static_cast<SharedBuffer*>(b);
    if (buf && --buf->refs == 0) {
        mem_free(buf->data);
        delete buf;
    }
}
void buffer_add_ref(void* b) {
    if (b) ++static_cast<SharedBuffer*>(b)->refs;
}
void* buffer_data(void* b) { return b ? static_cast<SharedBuffer*>(b)->data : nullptr; }
size_t buffer_size(void* b) { return b ? static_cast<SharedBuffer*>(b)->size : 0; }

// --- containers: a bag of (interface, method) -> proc with a reference count.
struct Container {
    std::map<std::pair<std::string, std::string>, void*> methods;
    std::map<std::string, void*> instances;
    std::atomic<int32_t> refs{1};
    Container* parent = nullptr;
};
void* container_new() { return new Container; }
void* container_new_full(void* parent) {
    auto* c = new Container;
    c->parent = static_cast<Container*>(parent);
    return c;
}
void* container_clone(void* c) {
    if (!c) return nullptr;
    auto* src = static_cast<Container*>(c);
    auto* copy = new Container;
    copy->methods = src->methods;
    copy->instances = src->instances;
    copy->parent = src->parent;
    return copy;
}
void container_add_ref(void* c) {
    if (c) ++static_cast<Container*>(c)->refs;
}
void container_release(void* c) {
    auto* con = static_cast<Container*>(c);
    if (con && --con->refs == 0) delete con;
}
void container_decrement(void* c) {
    if (c) --static_cast<Container*>(c)->refs;
}
void container_delete_unowned(void* c) {
    auto* con = static_cast<Container*>(c);
    if (con && con->refs <= 0) delete con;
}
int32_t container_register_interface(void* c, const char* iface, const char* method, void* proc) {
    if (!c || !iface || !method) return 0;
    static_cast<Container*>(c)->methods[{iface, method}] = proc;
    return 1;
}
int32_t container_register_instance(void* c, const char* name, void* instance) {
    if (!c || !name) return 0;
    static_cast<Container*>(c)->instances[name] = instance;
    return 1;
}
void* find_method(Container* con, const char* iface, const char* method) {
    for (; con && iface && method; con = con->parent) {
        auto it = con->methods.find({iface, method});
        if (it != con->methods.end()) return it->second;
    }
    return nullptr;
}
// The proc an object (or the container it was made from) holds for the two
// names, given as string atoms. Answers null, or the error: a required proc
// the object lacks, or no object at all.
void* container_get_method(void* c, void* method, void* proc, int32_t optional, void** out) {
    if (out) *out = nullptr;
    if (!c || !out) return error_new("No object to ask for a method", "TUK", 3);
    void* found = find_method(static_cast<Container*>(c), string_get(method), string_get(proc));
    if (!found && !optional) return error_new("Missing method", "TUK", 2);
    *out = found;
    return nullptr;
}
void* container_get_parent_method(void* c, const char* iface, const char* method) {
    return c ? find_method(static_cast<Container*>(c)->parent, iface, method) : nullptr;
}
void* container_get_instance(void* c, const char* name) {
    if (!c || !name) return nullptr;
    auto& m = static_cast<Container*>(c)->instances;
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}
int32_t container_count_instances(void* c) { return c ? int32_t(static_cast<Container*>(c)->instances.size()) : 0; }
const char* container_signature(void*) { return "TUKContainer/5"; }
int32_t* container_ref_count_addr(void* c) {
    static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t));
    return c ? reinterpret_cast<int32_t*>(&static_cast<Container*>(c)->refs) : nullptr;
}
intptr_t container_offset_to_primary(void*) { return 0; }

// --- caches: ids and purge clients; nothing is cached across libraries here.
std::atomic<int32_t> next_cache_id{1};
std::mutex purge_lock;
std::map<void*, void*> purge_clients;
void* cache_new_id() { return reinterpret_cast<void*>(intptr_t(next_cache_id++)); }
void cache_nop(void*) {}
int32_t cache_zero() { return 0; }
int32_t cache_add_remove_client(void* proc, void* data, int32_t add) {
    std::lock_guard g(purge_lock);
    if (add)
        purge_clients[proc] = data;
    else
        purge_clients.erase(proc);
    return 1;
}
int32_t cache_purge_all() {
    std::map<void*, void*> clients;
    {
        std::lock_guard g(purge_lock);
        clients = purge_clients;
    }
    for (auto& [proc, data] : clients) reinterpret_cast<void (*)(void*)>(proc)(data);
    return int32_t(clients.size());
}

// --- the broker's own procs.
int32_t register_proc(const char* iface, const char* method, const char* proc, void* fn) {
    if (!iface || !method || !proc || !fn) return 0;
    auto& b = broker();
    std::lock_guard g(b.lock);
    b.procs[{iface, method, proc}] = fn;
    return 1;
}
int32_t unregister_interface(const char* iface) {
    if (!iface) return 0;
    auto& b = broker();
    std::lock_guard g(b.lock);
    int32_t removed = 0;
    for (auto it = b.procs.begin(); it != b.procs.end();)
        if (std::get<0>(it->first) == iface) {
            it = b.procs.erase(it);
            ++removed;
        } else {
            ++it;
        }
    if (removed) b.unregister_count = b.unregister_count + 1;
    return removed;
}
void report_error(void* error) {
    if (error) std::fprintf(stderr, "TUK: %s: %s\n", error_component(error), error_message(error));
}
volatile int32_t* unregister_count_addr() { return &broker().unregister_count; }
int32_t is_multithreaded() { return 1; }

void* get_proc(const char* iface, const char* method, const char* proc) {
    if (!iface || !method || !proc) return nullptr;
    auto& b = broker();
    std::lock_guard g(b.lock);
    if (b.users == 0) return nullptr;
    auto it = b.procs.find({iface, method, proc});
    return it == b.procs.end() ? nullptr : it->second;
}

template <class F>
void put(const char* iface, const char* method, const char* proc, F* fn) {
    broker().procs[{iface, method, proc}] = reinterpret_cast<void*>(fn);
}

void register_builtins() {
    put("TUK", "TUKRegisterProcAddress", "TUKRegisterProcAddress", &register_proc);
    put("TUK", "TUKReportError", "TUKReportError", &report_error);
    put("TUK", "TUKUnregisterInterface", "TUKUnregisterInterface", &unregister_interface);
    put("TUK", "TUKGetUnregisterCountAddr", "TUKGetUnregisterCountAddr", &unregister_count_addr);
    put("TUK", "TUKIsMultiThreaded", "TUKIsMultiThreaded", &is_multithreaded);

    const char* c = "TUKContainerInterface";
    put(c, "NewFullContainer", "TUKNewFullContainerV5Proc", &container_new_full);
    put(c, "NewContainer", "TUKNewContainerV2Proc", &container_new);
    put(c, "CloneContainer", "TUKCloneContainerProc", &container_clone);
    put(c, "AddRef", "TUKAddRefContainerV2Proc", &container_add_ref);
    put(c, "Release", "TUKReleaseContainerProc", &container_release);
    put(c, "DecrementWithoutDelete", "TUKDecrementWithoutDeleteProc", &container_decrement);
    put(c, "DeleteUnownedContainer", "TUKDeleteUnownedContainerProc", &container_delete_unowned);
    put(c, "RegisterInterface", "TUKRegisterInterfaceV2Proc", &container_register_interface);
    put(c, "RegisterInstance", "TUKRegisterInstanceV2Proc", &container_register_instance);
    put(c, "GetMethod", "TUKGetMethodV3Proc", &container_get_method);
    put(c, "GetParentMethod", "TUKGetParentMethodV2Proc", &container_get_parent_method);
    put(c, "GetInstance", "TUKGetInstanceProc", &container_get_instance);
    put(c, "NGetInstance", "TUKNGetInstanceProc", &container_count_instances);
    put(c, "GetSignature", "TUKGetSignatureProc", &container_signature);
    put(c, "DebugGetRefCountAddr", "TUKGetRefCountAddrProc", &container_ref_count_addr);
    put(c, "GetOffsetToPrimaryInstance", "TUKGetOffsetToPrimaryInstProc", &container_offset_to_primary);

    const char* e = "TUKErrorInterface";
    put(e, "NewError", "TUKNewErrorProc", &error_new);
    put(e, "GetCoreError", "TUKGetCoreErrorProc", &error_core);
    put(e, "AddRef", "TUKErrorAddRefProcV2", &error_add_ref);
    put(e, "Release", "TUKErrorReleaseProc", &error_release);
    put(e, "GetErrorMessage", "TUKErrorGetMessageProc", &error_message);
    put(e, "GetComponent", "TUKErrorGetComponentProc", &error_component);
    put(e, "GetID", "TUKErrorGetIDProc", &error_id);
    put(e, "GetErrorInfo", "TUKGetErrorInfoProc", &error_info);

    const char* s = "TUKStringInterface";
    put(s, "NewStringAtom", "TUKNewStringAtomProc", &string_new);
    put(s, "DeleteStringAtom", "TUKDeleteStringAtomProc", &string_delete);
    put(s, "GetCString", "TUKGetCStringProc", &string_get);
    put(s, "AddRef", "TUKAddRefStringAtomProc", &string_add_ref);

    const char* m = "TUKMemoryInterface";
    put(m, "Alloc", "TUKMemAllocProc", &mem_alloc);
    put(m, "Realloc", "TUKMemReallocProc", &mem_realloc);
    put(m, "Free", "TUKMemFreeProc", &mem_free);
    put(m, "GetBlockSize", "TUKMemGetBlockSizeProc", &mem_size);

    const char* sb = "TUKSharedBuffInterface";
    put(sb, "NewBuffer", "TUKSharedBuffNewBufferV3Proc", &buffer_new);
    put(sb, "DeleteUnowned", "TUKSharedBuffDelUnownedProc", &buffer_release);
    put(sb, "AddRef", "TUKSharedBuffAddRefProc", &buffer_add_ref);
    put(sb, "Release", "TUKSharedBuffReleaseProc", &buffer_release);
    put(sb, "GetBuffer", "TUKSharedBuffGetBufferProc", &buffer_data);
    put(sb, "GetSize", "TUKSharedBuffGetSizeProc", &buffer_size);

    const char* k = "TUKCacheInterface";
    put(k, "NewCacheID", "TUKCacheNewCacheIDProc", &cache_new_id);
    for (auto [method, proc] : {std::pair{"AddRef", "TUKCacheAddRefProc"},
                                {"Release", "TUKCacheReleaseProc"},
                                {"Attach", "TUKCacheAttachProcV2"},
                                {"Add", "TUKCacheAddProc"},
                                {"UpdateCost", "TUKCacheUpdateCostProc"},
                                {"MarkNoPurge", "TUKCacheMarkNoPurgeProcV2"},
                                {"MarkPurge", "TUKCacheMarkPurgeProc"},
                                {"AddRefCacheSet", "TUKCacheAddRefCacheSetProc"},
                                {"DeleteCacheSet", "TUKCacheDeleteCacheSetProc"},
                                {"RemoveID", "TUKCacheRemoveIDProc"},
                                {"RemoveIDs", "TUKCacheRemoveIDsProc"},
                                {"DeleteCachePurge", "TUKCacheDeleteCachePurgeProc"}})
        put(k, method, proc, &cache_nop);
    for (auto [method, proc] : {std::pair{"ReturnCost", "TUKCacheReturnCostProc"},
                                {"GetCacheTime", "TUKCacheGetCacheTimeProc"},
                                {"CurrentCacheSize", "TUKCurrentCacheSizeProc"},
                                {"NewCachePurge", "TUKCacheNewCachePurgeProc"},
                                {"PurgeNextBlock", "TUKCachePurgeNextBlockProc"},
                                {"NewCacheSet", "TUKCacheNewCacheSetProc"},
                                {"SearchForID", "TUKCacheSearchForIDProc"}})
        put(k, method, proc, &cache_zero);
    put(k, "PurgeAll", "TUKCachePurgeAllProc", &cache_purge_all);
    put(k, "PurgeAllStaticCaches", "TUKCachePurgeAllStaticCachesProc", &cache_purge_all);
    put(k, "AddClientPurge", "TUKCacheAddRemoveClientPurgeProcV2", &cache_add_remove_client);
    put(k, "RemoveClientPurge", "TUKCacheAddRemoveClientPurgeProcV2", &cache_add_remove_client);
}

}  // namespace

TUK_EXPORT TUKGetProcFn TUKInitialize4(TUKAllocHook alloc, TUKFreeHook free, void*, void*, void*, void*, void*, void*,
                                       void*, int32_t generation, int32_t) {
    auto& b = broker();
    std::lock_guard g(b.lock);
    if (b.users++ == 0) {
        b.generation = generation;
        b.alloc_hook = alloc;
        b.free_hook = free;
        b.procs.clear();
        register_builtins();
    }
    return &get_proc;
}

TUK_EXPORT int32_t TUKTerminate() {
    auto& b = broker();
    std::lock_guard g(b.lock);
    if (b.users == 0) return b.generation;
    if (--b.users == 0) {
        b.procs.clear();
        b.alloc_hook = nullptr;
        b.free_hook = nullptr;
        ++b.generation;
    }
    return b.generation;
}

TUK_EXPORT TUKGetProcFn TUKGetGetProcAddress() {
    auto& b = broker();
    std::lock_guard g(b.lock);
    return b.users > 0 ? &get_proc : nullptr;
}
