/*
 * Binds the module to a broker that hands out procedures by name, and keeps them in file-level
 * tables through which the code calls. StartTUKBroker starts the broker and passes its lookup
 * procedure to InitTUKClient, which binds the tables and initializes the objects on the lazy list.
 * Later requests for an interface go through Current, which binds a table again once the broker's
 * unregister count has moved. BindDataObjectProcs builds tables for data objects, which watchers
 * on the lazy list own. Stopping runs the other way: the client ends while the broker can still be
 * called, and the broker goes last.
 */
#include "pdf/tuk_client.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "pdf/folio_support.h"

namespace {

void DoNothing(void*) {}

using MethodProc = TUKMethodProc;

// The 15 untyped slots and the typed last one match the 16 rows of kContainerMethods, so a slot's
// index is its row: 4 is Release, 9 GetMethod, 15 GetOffsetToPrimaryInstance.
struct TUKContainerTable {
    void* procs[15];
    intptr_t (*GetOffsetToPrimaryInstance)(void* container);
};
// Members stand in the row order of kStringMethods, because Bind copies the procedures in as one
// block. MakeBinding checks the size only, so two swapped members would go unnoticed and calls
// would reach the wrong procedure.
struct TUKStringTable {
    TUKNewStringAtomProc NewStringAtom;
    TUKDeleteStringAtomProc DeleteStringAtom;
    TUKGetCStringProc GetCString;
    TUKAddRefStringAtomProc AddRef;
};
struct TUKMemoryTable {
    TUKMemAllocProc Alloc;
    TUKMemReallocProc Realloc;
    TUKMemFreeProc Free;
    TUKMemGetBlockSizeProc GetBlockSize;
};

const MethodProc kContainerMethods[] = {
    {"NewFullContainer", "TUKNewFullContainerV5Proc"},
    {"NewContainer", "TUKNewContainerV2Proc"},
    {"CloneContainer", "TUKCloneContainerProc"},
    {"AddRef", "TUKAddRefContainerV2Proc"},
    {"Release", "TUKReleaseContainerProc"},
    {"DecrementWithoutDelete", "TUKDecrementWithoutDeleteProc"},
    {"DeleteUnownedContainer", "TUKDeleteUnownedContainerProc"},
    {"RegisterInterface", "TUKRegisterInterfaceV2Proc"},
    {"RegisterInstance", "TUKRegisterInstanceV2Proc"},
    {"GetMethod", "TUKGetMethodV3Proc"},
    {"GetParentMethod", "TUKGetParentMethodV2Proc"},
    {"GetInstance", "TUKGetInstanceProc"},
    {"NGetInstance", "TUKNGetInstanceProc"},
    {"GetSignature", "TUKGetSignatureProc"},
    {"DebugGetRefCountAddr", "TUKGetRefCountAddrProc"},
    {"GetOffsetToPrimaryInstance", "TUKGetOffsetToPrimaryInstProc"},
};
const MethodProc kErrorMethods[] = {
    {"NewError", "TUKNewErrorProc"},
    {"GetCoreError", "TUKGetCoreErrorProc"},
    {"AddRef", "TUKErrorAddRefProcV2"},
    {"Release", "TUKErrorReleaseProc"},
    {"GetErrorMessage", "TUKErrorGetMessageProc"},
    {"GetComponent", "TUKErrorGetComponentProc"},
    {"GetID", "TUKErrorGetIDProc"},
    {"GetErrorInfo", "TUKGetErrorInfoProc"},
};
const MethodProc kStringMethods[] = {
    {"NewStringAtom", "TUKNewStringAtomProc"},
    {"DeleteStringAtom", "TUKDeleteStringAtomProc"},
    {"GetCString", "TUKGetCStringProc"},
    {"AddRef", "TUKAddRefStringAtomProc"},
};
const MethodProc kMemoryMethods[] = {
    {"Alloc", "TUKMemAllocProc"},
    {"Realloc", "TUKMemReallocProc"},
    {"Free", "TUKMemFreeProc"},
    {"GetBlockSize", "TUKMemGetBlockSizeProc"},
};
const MethodProc kSharedBuffMethods[] = {
    {"NewBuffer", "TUKSharedBuffNewBufferV3Proc"}, {"DeleteUnowned", "TUKSharedBuffDelUnownedProc"},
    {"AddRef", "TUKSharedBuffAddRefProc"},         {"Release", "TUKSharedBuffReleaseProc"},
    {"GetBuffer", "TUKSharedBuffGetBufferProc"},   {"GetSize", "TUKSharedBuffGetSizeProc"},
};

// This is the longest method list, and Bind sizes its buffer by it; a longer list elsewhere would
// overrun that buffer.
const MethodProc kCacheMethods[] = {
    {"NewCacheID", "TUKCacheNewCacheIDProc"},
    {"AddRef", "TUKCacheAddRefProc"},
    {"Release", "TUKCacheReleaseProc"},
    {"Attach", "TUKCacheAttachProcV2"},
    {"Add", "TUKCacheAddProc"},
    {"UpdateCost", "TUKCacheUpdateCostProc"},
    {"ReturnCost", "TUKCacheReturnCostProc"},
    {"MarkNoPurge", "TUKCacheMarkNoPurgeProcV2"},
    {"MarkPurge", "TUKCacheMarkPurgeProc"},
    {"GetCacheTime", "TUKCacheGetCacheTimeProc"},
    {"CurrentCacheSize", "TUKCurrentCacheSizeProc"},
    {"NewCachePurge", "TUKCacheNewCachePurgeProc"},
    {"PurgeNextBlock", "TUKCachePurgeNextBlockProc"},
    {"DeleteCachePurge", "TUKCacheDeleteCachePurgeProc"},
    {"PurgeAll", "TUKCachePurgeAllProc"},
    {"PurgeAllStaticCaches", "TUKCachePurgeAllStaticCachesProc"},
    {"AddClientPurge", "TUKCacheAddRemoveClientPurgeProcV2"},
    {"RemoveClientPurge", "TUKCacheAddRemoveClientPurgeProcV2"},
    {"NewCacheSet", "TUKCacheNewCacheSetProc"},
    {"AddRefCacheSet", "TUKCacheAddRefCacheSetProc"},
    {"DeleteCacheSet", "TUKCacheDeleteCacheSetProc"},
    {"SearchForID", "TUKCacheSearchForIDProc"},
    {"RemoveID", "TUKCacheRemoveIDProc"},
    {"RemoveIDs", "TUKCacheRemoveIDsProc"},
};
struct TUKCacheTable {
    void* procs[16];
    TUKCacheAddRemoveClientPurgeProcV2 AddClientPurge;
    TUKCacheAddRemoveClientPurgeProcV2 RemoveClientPurge;
    void* more[6];
};

// An interface table is a run of pointer-sized procs in method order.
struct Binding {
    const char* name;
    const MethodProc* methods;
    size_t count;
    void* table;
    bool bound;
    // The unregister count at the time of binding; Current compares it with the present count to
    // see whether the procedures may be stale.
    int32_t boundAt;
};

template <class Table, size_t N>
Binding MakeBinding(const char* name, const MethodProc (&methods)[N], Table& table) {
    // A member or row added on one side only stops the build here, before Bind could copy past the
    // end of the table.
    static_assert(sizeof(Table) == N * sizeof(void*));
    return Binding{name, methods, N, &table, false, 0};
}

// Entries that objects released after the broker stopped may still call hold
// DoNothing then, and before the first binding too.
TUKContainerTable gContainer = [] {
    TUKContainerTable t{};
    t.procs[4] = reinterpret_cast<void*>(&DoNothing);  // Release
    return t;
}();
// CTUKError calls AddRef and Release without a null test, so they have an entry even before the
// error interface is bound; it tests the other entries it uses first.
TUKErrorTable gError{nullptr, nullptr, &DoNothing, &DoNothing, nullptr, nullptr, nullptr, nullptr};
TUKStringTable gString{nullptr, &DoNothing, nullptr, nullptr};
TUKMemoryTable gMemory{nullptr, nullptr, &DoNothing, nullptr};
TUKSharedBuffTable gSharedBuff{nullptr, nullptr, nullptr, &DoNothing, nullptr, nullptr};
TUKCacheTable gCache{};

Binding gContainerBinding = MakeBinding("TUKContainerInterface", kContainerMethods, gContainer);
Binding gErrorBinding = MakeBinding("TUKErrorInterface", kErrorMethods, gError);
Binding gStringBinding = MakeBinding("TUKStringInterface", kStringMethods, gString);
Binding gMemoryBinding = MakeBinding("TUKMemoryInterface", kMemoryMethods, gMemory);
Binding gSharedBuffBinding = MakeBinding("TUKSharedBuffInterface", kSharedBuffMethods, gSharedBuff);
Binding gCacheBinding = MakeBinding("TUKCacheInterface", kCacheMethods, gCache);
// StopEntries and TermTUKClient unbind through this list, so a new binding has to be added here or
// it would still be marked bound after a stop.
Binding* const kBindings[] = {&gContainerBinding, &gErrorBinding,      &gStringBinding,
                              &gMemoryBinding,    &gSharedBuffBinding, &gCacheBinding};

struct BrokerProcs {
    TUKRegisterProcAddressProc registerProc;
    TUKReportErrorProc reportError;
    TUKUnregisterInterfaceProc unregisterInterface;
    TUKGetUnregisterCountAddrProc getUnregisterCountAddr;
    TUKIsMultiThreadedProc isMultiThreaded;
};

TUKGetProcFn gGetProc = nullptr;
BrokerProcs gBroker{};
volatile int32_t* gUnregisterCount = nullptr;
// Decides what Bind does about a missing procedure: it returns false while the client is starting
// and throws once the client is initialized.
bool gClientInitialized = false;
bool gLazyInitDone = false;
int32_t gGeneration = 0;
TUK_T_NMT::CTUKError* gCoreErrors[2] = {nullptr, nullptr};

int32_t CurrentUnregisterCount() { return gUnregisterCount ? *gUnregisterCount : -1; }

// Collects the procedures in a local array and copies them only when the whole list was found. A
// failed attempt therefore leaves the table with its former entries, DoNothing included, and not
// with a mixture.
bool Bind(Binding& b) {
    void* procs[std::size(kCacheMethods)] = {};
    for (size_t i = b.count; i-- > 0;) {
        void* p = gGetProc ? gGetProc(b.name, b.methods[i].method, b.methods[i].proc) : nullptr;
        if (!p) {
            if (gClientInitialized) throw TUK_T_NMT::CTUKError("", "TUK", 0);
            return false;
        }
        procs[i] = p;
    }
    std::memcpy(b.table, procs, b.count * sizeof(void*));
    b.bound = true;
    b.boundAt = CurrentUnregisterCount();
    return true;
}

// The table as bound now, bound again when the broker unregistered an
// interface since.
bool Current(Binding& b) {
    if (!gGetProc) return false;
    // A table bound at count 3 is current while the count is 3; when the broker raises it to 4,
    // the procedures are fetched again and boundAt becomes 4. bound is cleared before that, so a
    // failed attempt is not taken for a valid table next time.
    if (b.bound && b.boundAt == CurrentUnregisterCount()) return true;
    b.bound = false;
    return Bind(b);
}

[[noreturn]] void ThrowMissingInterface() { throw TUK_T_NMT::CTUKError("Missing Interface", "TUK", 0); }

// Runs before the error table is unbound or stopped, so that the destructors still reach the
// broker's Release. Clearing the pointers lets it run twice.
void ReleaseCoreErrors() {
    for (auto*& e : gCoreErrors) {
        delete e;
        e = nullptr;
    }
}

// Covers release entries that destructors use, plus the error's AddRef, because a caught error may
// still be copied after the broker is gone. Clearing bound makes Current fetch the real procedures
// after the next start.
void StopEntries() {
    gContainer.procs[4] = reinterpret_cast<void*>(&DoNothing);
    gMemory.Free = &DoNothing;
    gSharedBuff.Release = &DoNothing;
    gString.DeleteStringAtom = &DoNothing;
    gError.AddRef = &DoNothing;
    gError.Release = &DoNothing;
    for (Binding* b : kBindings) b->bound = false;
}

// The lazy list: head and count.
TUK_T_NMT::LazyTerminate* gLazyHead = nullptr;
size_t gLazyCount = 0;

// Objects the cache may ask to purge, through the client's one callback.
std::vector<TUK_T_NMT::PurgeClient*> gPurgeClients;

void ClientPurge(void*) {
    // Loops over a copy, since a Purge that creates or destroys a client changes gPurgeClients and
    // would invalidate the iteration.
    for (TUK_T_NMT::PurgeClient* c : std::vector<TUK_T_NMT::PurgeClient*>(gPurgeClients)) c->Purge();
}

}  // namespace

namespace TUK_T_NMT {

CTUKError::CTUKError(const char* message, const char* component, int32_t id) {
    if (Current(gErrorBinding) && gError.NewError) error_ = gError.NewError(message, component, id);
}

CTUKError::CTUKError(int32_t coreIndex) {
    if (Current(gErrorBinding) && gError.GetCoreError) {
        error_ = gError.GetCoreError(coreIndex);
        // The handle is borrowed from the broker, so a reference is added to balance the Release
        // in the destructor.
        if (error_) gError.AddRef(error_);
    }
}

// With addRef false the object takes over the caller's reference; with true it adds one and the
// caller keeps its own.
CTUKError::CTUKError(void* handle, bool addRef) noexcept : error_(handle) {
    if (error_ && addRef) gError.AddRef(error_);
}

CTUKError::CTUKError(const CTUKError& other) noexcept : std::exception(other), error_(other.error_) {
    if (error_) gError.AddRef(error_);
}

CTUKError& CTUKError::operator=(const CTUKError& other) noexcept {
    if (this != &other) {
        if (other.error_) gError.AddRef(other.error_);
        if (error_) gError.Release(error_);
        error_ = other.error_;
    }
    return *this;
}

CTUKError::~CTUKError() {
    if (error_) gError.Release(error_);
}

const char* CTUKError::what() const noexcept {
    if (!error_ || !gError.GetErrorMessage) return "Invalid CTUKError";
    const char* m = gError.GetErrorMessage(error_);
    return m ? m : "";
}

std::string CTUKError::component() const {
    if (!error_ || !gError.GetComponent) return {};
    const char* c = gError.GetComponent(error_);
    return c ? c : "";
}

int32_t CTUKError::id() const { return error_ && gError.GetID ? gError.GetID(error_) : -1; }

// Takes over the caller's reference on both ways out: component BRV with ID 1 is released and
// becomes std::bad_alloc, and any other error, a null handle included, moves into the CTUKError.
void ThrowTUKError(void* error) {
    if (error && gError.GetComponent && gError.GetID) {
        const char* c = gError.GetComponent(error);
        if (c && std::strcmp(c, "BRV") == 0 && gError.GetID(error) == 1) {
            gError.Release(error);
            throw std::bad_alloc();
        }
    }
    throw CTUKError(error, false);
}

// New objects go to the front, so Initialize and Terminate meet them in reverse order of
// construction.
LazyTerminate::LazyTerminate(int32_t order) : order_(order), next_(gLazyHead) {
    if (gLazyHead) gLazyHead->prev_ = this;
    gLazyHead = this;
    ++gLazyCount;
}

LazyTerminate::~LazyTerminate() {
    if (prev_)
        prev_->next_ = next_;
    else if (gLazyHead == this)
        gLazyHead = next_;
    if (next_) next_->prev_ = prev_;
    --gLazyCount;
}

LazyTerminate* LazyTerminateHead() { return gLazyHead; }
size_t LazyTerminateCount() { return gLazyCount; }

TUKStream::~TUKStream() = default;

// Watches one list of streams: when the client ends, what is left in it is
// deleted; forgetting the list drops it without deleting.
class StreamListTerminate : public LazyTerminate {
public:
    StreamListTerminate() : LazyTerminate(8) {}
    ~StreamListTerminate() override { Terminate(); }
    void Terminate() override {
        // head is moved on before the delete, so the list does not point at a stream being
        // destroyed. After the loop head is null, and the call from the destructor finds nothing
        // to do when the client has already ended.
        while (TUKStream* s = head) {
            head = s->next;
            delete s;
        }
    }
    void Forget() override { head = nullptr; }

    TUKStream* head = nullptr;
};

class CTUKSimpleStreamTerminate : public StreamListTerminate {};
class CTUKRewindableStreamTerminate : public StreamListTerminate {};
class CTUKPositionableStreamTerminate : public StreamListTerminate {};

// The proc tables bound for data objects of one kind, deleted when the
// client ends (the broker that gave their procs goes with it).
template <class Traits>
class TDelVTabList : public LazyTerminate {
public:
    TDelVTabList() : LazyTerminate(8) {}
    ~TDelVTabList() override { Terminate(); }
    // Pointers handed out by BindDataObjectProcs point at these tables and must not be used after
    // this.
    void Terminate() override {
        for (auto* t : tables) delete t;
        tables.clear();
    }
    void Forget() override { tables.clear(); }

    std::vector<typename Traits::Table*> tables;
};

PurgeClient::PurgeClient() { gPurgeClients.push_back(this); }
PurgeClient::~PurgeClient() { std::erase(gPurgeClients, this); }

}  // namespace TUK_T_NMT

namespace {
// The six watchers put at the front of the list by static initialisation:
// the simple, rewindable and positionable stream lists and the proc tables of
// the three data-object traits.
TUK_T_NMT::CTUKSimpleStreamTerminate gSimpleStreams;
TUK_T_NMT::CTUKRewindableStreamTerminate gRewindableStreams;
TUK_T_NMT::CTUKPositionableStreamTerminate gPositionableStreams;
TUK_T_NMT::TDelVTabList<TUKDataBlockStreamTraits> gDataBlockStreamTables;
TUK_T_NMT::TDelVTabList<TUKDataStoreTraits> gDataStoreTables;
TUK_T_NMT::TDelVTabList<TUKSizedDataStoreTraits> gSizedDataStoreTables;

TUK_T_NMT::StreamListTerminate& StreamList(TUK_T_NMT::StreamKind kind) {
    switch (kind) {
        case TUK_T_NMT::StreamKind::simple:
            return gSimpleStreams;
        case TUK_T_NMT::StreamKind::rewindable:
            return gRewindableStreams;
        default:
            return gPositionableStreams;
    }
}

template <class Traits>
TUK_T_NMT::TDelVTabList<Traits>& TableList();
template <>
TUK_T_NMT::TDelVTabList<TUKDataBlockStreamTraits>& TableList() {
    return gDataBlockStreamTables;
}
template <>
TUK_T_NMT::TDelVTabList<TUKDataStoreTraits>& TableList() {
    return gDataStoreTables;
}
template <>
TUK_T_NMT::TDelVTabList<TUKSizedDataStoreTraits>& TableList() {
    return gSizedDataStoreTables;
}

// A string atom of the broker, released on every way out.
struct Atom {
    explicit Atom(const char* text) : atom(gString.NewStringAtom ? gString.NewStringAtom(text) : nullptr) {
        if (!atom) throw std::bad_alloc();
    }
    ~Atom() { gString.DeleteStringAtom(atom); }
    Atom(const Atom&) = delete;
    Atom& operator=(const Atom&) = delete;
    void* atom;
};

// Goes from head to tail and stops at the first object that returns false or throws. It then
// undoes the objects before that one: in a list A, B, C with B failing, A is terminated, while B
// and C are not.
bool RunLazyInitialization() {
    using TUK_T_NMT::LazyTerminate;
    LazyTerminate* failed = nullptr;
    for (LazyTerminate* o = gLazyHead; o; o = o->next()) {
        if (o->order() < 0 || o->order() > 65000) continue;
        bool ok = false;
        try {
            ok = o->Initialize();
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            failed = o;
            break;
        }
    }
    if (!failed) return true;
    for (LazyTerminate* o = gLazyHead; o && o != failed; o = o->next()) o->Terminate();
    return false;
}
}  // namespace

bool TUKClientBound() { return gGetProc != nullptr; }

bool InitTUKClient(TUKGetProcFn getProc) {
    if (gGetProc) return true;
    if (!getProc) return false;
    // Set before anything is bound, as Bind and the CTUKError constructors look procedures up
    // through it.
    gGetProc = getProc;
    auto fetch = [&](const char* name) { return getProc("TUK", name, name); };
    gBroker.registerProc = reinterpret_cast<TUKRegisterProcAddressProc>(fetch("TUKRegisterProcAddress"));
    gBroker.reportError = reinterpret_cast<TUKReportErrorProc>(fetch("TUKReportError"));
    gBroker.unregisterInterface = reinterpret_cast<TUKUnregisterInterfaceProc>(fetch("TUKUnregisterInterface"));
    gBroker.getUnregisterCountAddr = reinterpret_cast<TUKGetUnregisterCountAddrProc>(
        fetch("TUKGetUnregisterCountAddr"));
    gBroker.isMultiThreaded = reinterpret_cast<TUKIsMultiThreadedProc>(fetch("TUKIsMultiThreaded"));
    // Undoes a partial start. The core errors go first, while Release is still the broker's; then
    // the entries become DoNothing and the lookup is dropped, so TUKClientBound is false again.
    auto fail = [&] {
        ReleaseCoreErrors();
        StopEntries();
        gGetProc = nullptr;
        gUnregisterCount = nullptr;
        gClientInitialized = false;
        return false;
    };
    if (!gBroker.registerProc || !gBroker.reportError || !gBroker.unregisterInterface ||
        !gBroker.getUnregisterCountAddr || !gBroker.isMultiThreaded)
        return fail();
    // Fetched before the first Bind so that boundAt gets the real count. With -1 recorded, Current
    // would see a difference and bind each table again.
    gUnregisterCount = gBroker.getUnregisterCountAddr();
    gClientInitialized = false;
    try {
        if (!Bind(gContainerBinding)) ThrowMissingInterface();
        gContainer.GetOffsetToPrimaryInstance(nullptr);
        if (!Bind(gErrorBinding)) return fail();
        gCoreErrors[0] = new TUK_T_NMT::CTUKError(0);
        gCoreErrors[1] = new TUK_T_NMT::CTUKError(1);
        if (gCoreErrors[0]->empty()) return fail();
        if (!Bind(gStringBinding)) return fail();
        if (!Bind(gMemoryBinding)) ThrowMissingInterface();
    } catch (...) {
        // The binding is undone before the error leaves, so a later start begins clean.
        fail();
        throw;
    }
    gClientInitialized = true;
    if (!RunLazyInitialization()) {
        gClientInitialized = false;
        return fail();
    }
    if (!gPurgeClients.empty()) {
        if (!Bind(gCacheBinding)) ThrowMissingInterface();
        gCache.AddClientPurge(&ClientPurge, nullptr, 1);
    }
    gLazyInitDone = true;
    return true;
}

// Everything that needs the broker comes first: the callback is withdrawn, the clients purge one
// last time, the lazy objects end and the core errors are released. Only then is the lookup
// dropped, since Current and Bind fail without it.
void TermTUKClient() {
    if (!gGetProc) return;
    gLazyInitDone = false;
    if (!gPurgeClients.empty()) {
        if (!Current(gCacheBinding)) ThrowMissingInterface();
        gCache.RemoveClientPurge(&ClientPurge, nullptr, 0);
    }
    ClientPurge(nullptr);
    for (auto* o = gLazyHead; o; o = o->next()) o->Terminate();
    ReleaseCoreErrors();
    gGetProc = nullptr;
    gUnregisterCount = nullptr;
    gClientInitialized = false;
    for (Binding* b : kBindings) b->bound = false;
}

namespace TUK_T_NMT {

// The list takes ownership and deletes the stream when the client ends, so it must come from new.
// The link lies in the stream itself, so a stream can stand in one list only.
void AdoptStream(StreamKind kind, TUKStream* stream) {
    StreamListTerminate& list = StreamList(kind);
    stream->next = list.head;
    list.head = stream;
}

size_t StreamCount(StreamKind kind) {
    size_t n = 0;
    for (TUKStream* s = StreamList(kind).head; s; s = s->next) ++n;
    return n;
}

}  // namespace TUK_T_NMT

// Resolves each row of Traits::kMethods for one object and returns the table, or null when an
// interface or a method is not available. The table stays owned by the watcher's list, so the
// caller must not delete it and loses it when the client ends. Each successful call adds a new
// table.
template <class Traits>
const typename Traits::Table* BindDataObjectProcs(void* object) {
    if (!Current(gContainerBinding) || !Current(gStringBinding)) return nullptr;
    auto getMethod = reinterpret_cast<TUKGetMethodV3Proc>(gContainer.procs[9]);
    auto table = std::make_unique<typename Traits::Table>();
    void** slots = reinterpret_cast<void**>(table.get());
    static_assert(sizeof(typename Traits::Table) == std::size(Traits::kMethods) * sizeof(void*));
    for (size_t i = 0; i < std::size(Traits::kMethods); ++i) {
        const MethodProc& m = Traits::kMethods[i];
        void* error = nullptr;
        {
            Atom method(m.method), proc(m.proc);
            error = getMethod(object, method.atom, proc.atom, 0, &slots[i]);
        }
        if (error) TUK_T_NMT::ThrowTUKError(error);
        if (!slots[i]) return nullptr;
    }
    // Listed first and released after: if push_back throws, the unique_ptr still deletes the
    // table, and once it is listed nothing can fail before the release.
    TableList<Traits>().tables.push_back(table.get());
    return table.release();
}

// The template's body stands in this source file, so these instantiations supply the versions that
// callers elsewhere link to.
template const TUKDataBlockStreamTraits::Table* BindDataObjectProcs<TUKDataBlockStreamTraits>(void*);
template const TUKDataStoreTraits::Table* BindDataObjectProcs<TUKDataStoreTraits>(void*);
template const TUKSizedDataStoreTraits::Table* BindDataObjectProcs<TUKSizedDataStoreTraits>(void*);

template <class Traits>
size_t BoundDataObjectTables() {
    return TableList<Traits>().tables.size();
}

template size_t BoundDataObjectTables<TUKDataBlockStreamTraits>();
template size_t BoundDataObjectTables<TUKDataStoreTraits>();
template size_t BoundDataObjectTables<TUKSizedDataStoreTraits>();

TUKGetProcFn StartTUKBroker(TUKAllocHook alloc, TUKFreeHook free) {
    if (!gFolioSupport.TUKInitialize4) return nullptr;
    ++gGeneration;
    TUKGetProcFn getProc = gFolioSupport.TUKInitialize4(alloc, free, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, gGeneration, 0);
    if (!getProc) return nullptr;
    // A client that cannot bind ends the start it made, so no broker is left
    // running on the module's behalf.
    bool bound = false;
    try {
        bound = InitTUKClient(getProc);
    } catch (...) {
        if (gFolioSupport.TUKTerminate) gGeneration = gFolioSupport.TUKTerminate();
        throw;
    }
    if (bound) return getProc;
    if (gFolioSupport.TUKTerminate) gGeneration = gFolioSupport.TUKTerminate();
    return nullptr;
}

// The client ends first because it calls the broker; the release entries then become DoNothing
// before the broker goes, so an object that outlives it releases into nothing.
void StopTUKBroker() {
    TermTUKClient();
    StopEntries();
    if (gFolioSupport.TUKTerminate) gGeneration = gFolioSupport.TUKTerminate();
}

// Gives null while no client is bound, where GetTUKSharedBuffInterface throws instead. The address
// stays the same over a new binding and only the entries change, so a caller may keep the pointer
// but not a copied entry.
const TUKErrorTable* GetTUKErrorInterface() { return Current(gErrorBinding) ? &gError : nullptr; }

const TUKSharedBuffTable* GetTUKSharedBuffInterface() {
    if (!Current(gSharedBuffBinding)) ThrowMissingInterface();
    return &gSharedBuff;
}
