// The broker client against a broker of the test's own: which interfaces it
// binds, what it does when one is missing, the data-object proc tables, the
// purge callback and the objects it ends with the client.
#include "pdf/tuk_client.h"

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <string>

namespace {

struct FakeError {
    std::string message, component;
    int32_t id;
    int refs = 1;
};

// What the test's broker offers and what it saw.
struct Broker {
    // A name in this set makes get_proc answer null for every method of that interface, as a
    // broker without it would.
    std::set<std::string> missingInterfaces;
    std::map<std::pair<std::string, std::string>, void*> objectProcs;  // (method, proc) of the one data object
    // Lives inside the broker and not on the heap, so error_release has to leave it undeleted.
    FakeError outOfMemory{"out of memory", "BRV", 1};
    bool failWithOutOfMemory = false;
    // Registrations minus removals: 1 while the client is hooked into the cache, 0 once it has let
    // go.
    int purgeRegistrations = 0;
    void (*purgeCallback)(void*) = nullptr;
    int32_t unregisterCount = 0;
};
// The procs are plain function pointers with no room for context, so they reach the running test's
// broker through this global. It has to be set before the client calls get_method or
// add_remove_purge, which dereference it.
Broker* gBroker = nullptr;

// This and zero() are fillers for procs whose effect no test looks at. Their differing addresses
// also let DataObjectProcsAreFoundByName tell which proc landed in which table slot.
void nothing() {}
int32_t zero() { return 0; }
void* null_proc() { return nullptr; }
volatile int32_t* unregister_count() { return &gBroker->unregisterCount; }
intptr_t offset_to_primary(void*) { return 0; }

void* new_error(const char* m, const char* c, int32_t id) { return new FakeError{m, c, id}; }
// The two errors are static, so they outlive each test's broker and keep their counts from test to
// test. The index is not checked: only 0 and 1 are valid.
void* core_error(int32_t index) {
    static FakeError core[2] = {{"core 0", "TUK", 0}, {"core 1", "TUK", 1}};
    return &core[index];
}
void error_add_ref(void* e) { ++static_cast<FakeError*>(e)->refs; }
// Drops one reference. The core errors are static and outOfMemory is a broker member, so delete
// must not reach them even when their count falls to 0.
void error_release(void* e) {
    auto* f = static_cast<FakeError*>(e);
    if (--f->refs == 0 && f->component != "TUK" && f != &gBroker->outOfMemory) delete f;
}
const char* error_message(void* e) { return static_cast<FakeError*>(e)->message.c_str(); }
const char* error_component(void* e) { return static_cast<FakeError*>(e)->component.c_str(); }
int32_t error_id(void* e) { return static_cast<FakeError*>(e)->id; }

// An atom here is a heap std::string, which lets get_method compare method and proc names by text.
// delete_atom has to cast back to the same type.
void* new_atom(const char* text) { return new std::string(text); }
void delete_atom(void* a) { delete static_cast<std::string*>(a); }

// The return value is the error, with null for success; the proc itself comes back through found.
// An absent optional proc gives null in both places. The out-of-memory case returns first and
// leaves *found unwritten.
void* get_method(void*, void* method, void* proc, int32_t optional, void** found) {
    if (gBroker->failWithOutOfMemory) return &gBroker->outOfMemory;
    auto it = gBroker->objectProcs.find({*static_cast<std::string*>(method), *static_cast<std::string*>(proc)});
    *found = it == gBroker->objectProcs.end() ? nullptr : it->second;
    if (!*found && !optional) return new_error("Missing method", "TUK", 2);
    return nullptr;
}

int32_t add_remove_purge(void (*purge)(void*), void*, int32_t add) {
    gBroker->purgeRegistrations += add ? 1 : -1;
    gBroker->purgeCallback = add ? purge : nullptr;
    return 1;
}

// Resolves a proc by interface, then method. Names without a case of their own get a filler and
// not null, so an interface binds in full unless it is listed in missingInterfaces.
void* get_proc(const char* iface, const char* method, const char* proc) {
    const std::string i = iface, m = method, p = proc;
    if (gBroker->missingInterfaces.count(i)) return nullptr;
    if (i == "TUK") {
        if (m == "TUKGetUnregisterCountAddr") return reinterpret_cast<void*>(&unregister_count);
        return reinterpret_cast<void*>(&zero);
    }
    if (i == "TUKContainerInterface") {
        if (m == "GetMethod") return reinterpret_cast<void*>(&get_method);
        if (m == "GetOffsetToPrimaryInstance") return reinterpret_cast<void*>(&offset_to_primary);
        return reinterpret_cast<void*>(&nothing);
    }
    if (i == "TUKErrorInterface") {
        const std::map<std::string, void*> procs = {{"NewError", reinterpret_cast<void*>(&new_error)},
                                                    {"GetCoreError", reinterpret_cast<void*>(&core_error)},
                                                    {"AddRef", reinterpret_cast<void*>(&error_add_ref)},
                                                    {"Release", reinterpret_cast<void*>(&error_release)},
                                                    {"GetErrorMessage", reinterpret_cast<void*>(&error_message)},
                                                    {"GetComponent", reinterpret_cast<void*>(&error_component)},
                                                    {"GetID", reinterpret_cast<void*>(&error_id)},
                                                    {"GetErrorInfo", reinterpret_cast<void*>(&null_proc)}};
        // at() throws std::out_of_range for a method outside the table, so a new error proc
        // requested by the client has to be added here.
        return procs.at(m);
    }
    if (i == "TUKStringInterface") {
        if (m == "NewStringAtom") return reinterpret_cast<void*>(&new_atom);
        if (m == "DeleteStringAtom") return reinterpret_cast<void*>(&delete_atom);
        return reinterpret_cast<void*>(&nothing);
    }
    // The cache proc is recognised by its proc name and not its method name; the other cache procs
    // fall through to the filler.
    if (i == "TUKCacheInterface" && p == "TUKCacheAddRemoveClientPurgeProcV2")
        return reinterpret_cast<void*>(&add_remove_purge);
    return reinterpret_cast<void*>(&nothing);
}

class TukClient : public ::testing::Test {
protected:
    void SetUp() override { gBroker = &broker_; }
    // The client is ended while gBroker is still set, because removing the purge callback runs
    // add_remove_purge, which writes to the broker. Some tests have already ended the client or
    // never bound it, so TermTUKClient has to accept that as well.
    void TearDown() override {
        TermTUKClient();
        gBroker = nullptr;
    }
    Broker broker_;
};

// Counts its own deletion in a caller's variable, which must outlive the stream because the
// destructor writes through the reference.
struct CountedStream : TUK_T_NMT::TUKStream {
    explicit CountedStream(int& deleted) : deleted(deleted) {}
    ~CountedStream() override { ++deleted; }
    int& deleted;
};

TEST_F(TukClient, EndingTheClientDeletesWhatItWatches) {
    ASSERT_TRUE(InitTUKClient(&get_proc));
    EXPECT_TRUE(TUKClientBound());
    // Declared before the streams are adopted and still alive at TermTUKClient. One stream of each
    // kind goes in, and the test never deletes them, so a count of 2 shows that both lists were
    // emptied.
    int deleted = 0;
    TUK_T_NMT::AdoptStream(TUK_T_NMT::StreamKind::simple, new CountedStream(deleted));
    TUK_T_NMT::AdoptStream(TUK_T_NMT::StreamKind::positionable, new CountedStream(deleted));
    broker_.objectProcs[{"GetSize", "TUKSizedDataStoreGetSizeProc"}] = reinterpret_cast<void*>(&nothing);
    // The broker's address merely serves as the data object; get_method ignores its first argument
    // and looks in objectProcs.
    ASSERT_TRUE(BindDataObjectProcs<TUKSizedDataStoreTraits>(&broker_));
    EXPECT_EQ(BoundDataObjectTables<TUKSizedDataStoreTraits>(), 1u);

    TermTUKClient();
    EXPECT_FALSE(TUKClientBound());
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(TUK_T_NMT::StreamCount(TUK_T_NMT::StreamKind::simple), 0u);
    EXPECT_EQ(BoundDataObjectTables<TUKSizedDataStoreTraits>(), 0u);
}

TEST_F(TukClient, DataObjectProcsAreFoundByName) {
    ASSERT_TRUE(InitTUKClient(&get_proc));
    broker_.objectProcs[{"GetNextBlock", "TUKDataBlockStreamGetNextBlockProc"}] = reinterpret_cast<void*>(&zero);
    // Rewind is missing: the broker reports it, and the client throws that.
    try {
        // Only one of the two procs is there, so the bind has to throw. The same object is bound
        // again below once Rewind exists, so the failed try must leave no half-filled table
        // behind.
        BindDataObjectProcs<TUKDataBlockStreamTraits>(&broker_);
        FAIL() << "a missing proc must be reported";
    } catch (const TUK_T_NMT::CTUKError& e) {
        EXPECT_STREQ(e.what(), "Missing method");
        EXPECT_EQ(e.component(), "TUK");
    }
    broker_.objectProcs[{"Rewind", "TUKDataBlockStreamRewindProc"}] = reinterpret_cast<void*>(&nothing);
    const TUKDataBlockStreamTraits::Table* table = BindDataObjectProcs<TUKDataBlockStreamTraits>(&broker_);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetNextBlock, reinterpret_cast<void*>(&zero));
    EXPECT_EQ(table->Rewind, reinterpret_cast<void*>(&nothing));

    broker_.failWithOutOfMemory = true;
    // These traits have not been bound in this test, so the client has to ask the broker. It must
    // turn the broker's out-of-memory error into std::bad_alloc and not CTUKError.
    EXPECT_THROW(BindDataObjectProcs<TUKDataStoreTraits>(&broker_), std::bad_alloc);
}

TEST_F(TukClient, MissingInterfaces) {
    struct Case {
        const char* missing;
        bool throws;  // else the binding answers false
    };
    for (const Case& c : {Case{"TUKContainerInterface", true}, Case{"TUKMemoryInterface", true},
                          Case{"TUKStringInterface", false}, Case{"TUKErrorInterface", false}}) {
        // Assignment replaces the whole set, so one interface is missing per round. The client has
        // to be unbound after each failure, since the next round binds again without ending it
        // first.
        broker_.missingInterfaces = {c.missing};
        if (c.throws) {
            EXPECT_THROW(InitTUKClient(&get_proc), TUK_T_NMT::CTUKError) << c.missing;
        } else {
            EXPECT_FALSE(InitTUKClient(&get_proc)) << c.missing;
        }
        EXPECT_FALSE(TUKClientBound()) << c.missing;
    }
}

// Being constructed is all it takes to be known to the client; the test makes no registration
// call.
struct Purged : TUK_T_NMT::PurgeClient {
    void Purge() override { ++purges; }
    int purges = 0;
};

TEST_F(TukClient, PurgeClientsGetTheCacheCallback) {
    {
        // Has to exist before InitTUKClient, since the cache is asked for only when there is a
        // purge client. The inner block destroys it before the last part of the test, which needs
        // none.
        Purged purged;
        ASSERT_TRUE(InitTUKClient(&get_proc));
        EXPECT_EQ(broker_.purgeRegistrations, 1);
        ASSERT_TRUE(broker_.purgeCallback);
        // Plays the cache asking for memory: the callback must reach each living purge client, so
        // the count goes from 0 to 1.
        broker_.purgeCallback(nullptr);
        EXPECT_EQ(purged.purges, 1);
        TermTUKClient();
        EXPECT_EQ(broker_.purgeRegistrations, 0);
        EXPECT_EQ(purged.purges, 2);  // once more as the client ends

        broker_.missingInterfaces = {"TUKCacheInterface"};
        // With a purge client alive the cache interface is required, so its absence raises an
        // error here, while the same gap is accepted after the block.
        EXPECT_THROW(InitTUKClient(&get_proc), TUK_T_NMT::CTUKError);
        broker_.missingInterfaces.clear();
    }
    // Without purge clients the cache is not asked for.
    broker_.missingInterfaces = {"TUKCacheInterface"};
    EXPECT_TRUE(InitTUKClient(&get_proc));
    EXPECT_EQ(broker_.purgeRegistrations, 0);
}

struct Refusing : TUK_T_NMT::LazyTerminate {
    Refusing() : LazyTerminate(8) {}
    bool Initialize() override { return false; }
};
struct Watching : TUK_T_NMT::LazyTerminate {
    Watching() : LazyTerminate(8) {}
    void Terminate() override { ++terminated; }
    int terminated = 0;
};

// The start runs from the newest object to the oldest: Watching starts, then Refusing answers
// false. The client must undo what it started, so Watching is terminated exactly once. Both locals
// are destroyed before TearDown ends the client, which must not reach them by then.
TEST_F(TukClient, AnObjectThatRefusesToStartFailsTheClient) {
    Refusing refusing;
    Watching before;  // newer, so ahead of the refusing one in the list
    EXPECT_FALSE(InitTUKClient(&get_proc));
    EXPECT_FALSE(TUKClientBound());
    EXPECT_EQ(before.terminated, 1);
}

}  // namespace
