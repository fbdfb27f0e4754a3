// The client side of the interface broker (libTUK.so): starting the broker or
// binding to one already running, the broker interfaces the module calls
// through tables of procs, broker errors as exceptions, and the objects that
// are terminated lazily when the client ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "tuk/tuk.h"

namespace TUK_T_NMT {

// A broker error. Holds one reference to the broker's error handle; an empty
// error holds none.
class CTUKError : public std::exception {
public:
    CTUKError() noexcept = default;
    CTUKError(const char* message, const char* component, int32_t id);
    explicit CTUKError(int32_t coreIndex);
    // Takes a handle the broker gave out; with addRef the caller keeps its own reference.
    CTUKError(void* handle, bool addRef) noexcept;
    CTUKError(const CTUKError& other) noexcept;
    CTUKError& operator=(const CTUKError& other) noexcept;
    ~CTUKError() override;

    const char* what() const noexcept override;
    std::string component() const;
    int32_t id() const;
    void* handle() const noexcept { return error_; }
    bool empty() const noexcept { return error_ == nullptr; }

private:
    void* error_ = nullptr;
};

// Throws the error a broker call reported: out-of-memory ("BRV", 1) as
// std::bad_alloc, anything else as CTUKError (which takes the reference).
[[noreturn]] void ThrowTUKError(void* error);

// An object the client initialises once it is bound and terminates when it
// ends. The list is process-wide, newest first.
class LazyTerminate {
public:
    explicit LazyTerminate(int32_t order);
    virtual ~LazyTerminate();
    virtual bool Initialize() { return true; }
    virtual void Terminate() {}
    virtual void Forget() {}

    int32_t order() const { return order_; }
    LazyTerminate* next() const { return next_; }

    LazyTerminate(const LazyTerminate&) = delete;
    LazyTerminate& operator=(const LazyTerminate&) = delete;

private:
    int32_t order_;
    LazyTerminate* prev_ = nullptr;
    LazyTerminate* next_ = nullptr;
};

LazyTerminate* LazyTerminateHead();
size_t LazyTerminateCount();

// A stream handed to the client's care: deleted when the client ends, if no
// one deleted it before.
class TUKStream {
public:
    virtual ~TUKStream();
    TUKStream* next = nullptr;
};
enum class StreamKind { simple, rewindable, positionable };
void AdoptStream(StreamKind kind, TUKStream* stream);
size_t StreamCount(StreamKind kind);

// An object the broker's cache may ask to give memory back. Registered from
// construction to destruction; the client registers its purge callback with
// the cache while any exist when it binds.
class PurgeClient {
public:
    PurgeClient();
    virtual ~PurgeClient();
    virtual void Purge() = 0;

    PurgeClient(const PurgeClient&) = delete;
    PurgeClient& operator=(const PurgeClient&) = delete;
};

}  // namespace TUK_T_NMT

struct TUKMethodProc {
    const char* method;
    const char* proc;
};

// The procs of the broker's data objects, bound per object.
struct TUKDataBlockStreamTraits {
    struct Table {
        void* GetNextBlock;
        void* Rewind;
    };
    static constexpr TUKMethodProc kMethods[] = {{"GetNextBlock", "TUKDataBlockStreamGetNextBlockProc"},
                                                 {"Rewind", "TUKDataBlockStreamRewindProc"}};
};
struct TUKDataStoreTraits {
    struct Table {
        void* GetBlock;
    };
    static constexpr TUKMethodProc kMethods[] = {{"GetBlock", "TUKDataStoreGetBlockProcV2"}};
};
struct TUKSizedDataStoreTraits {
    struct Table {
        void* GetSize;
    };
    static constexpr TUKMethodProc kMethods[] = {{"GetSize", "TUKSizedDataStoreGetSizeProc"}};
};

// The object's proc table, kept by the client until it ends; null when the
// object lacks a proc. A broker error is thrown (ThrowTUKError).
template <class Traits>
const typename Traits::Table* BindDataObjectProcs(void* object);
template <class Traits>
size_t BoundDataObjectTables();

// The shared-buffer interface, as the JPEG 2000 library's allocation
// callbacks use it.
struct TUKSharedBuffTable {
    TUKSharedBuffNewBufferV3Proc NewBuffer;
    TUKSharedBuffDelUnownedProc DeleteUnowned;
    TUKSharedBuffAddRefProc AddRef;
    TUKSharedBuffReleaseProc Release;
    TUKSharedBuffGetBufferProc GetBuffer;
    TUKSharedBuffGetSizeProc GetSize;
};
struct TUKErrorTable {
    TUKNewErrorProc NewError;
    TUKGetCoreErrorProc GetCoreError;
    TUKErrorAddRefProcV2 AddRef;
    TUKErrorReleaseProc Release;
    TUKErrorGetMessageProc GetErrorMessage;
    TUKErrorGetComponentProc GetComponent;
    TUKErrorGetIDProc GetID;
    void* GetErrorInfo;
};

// Raises the generation, starts the broker with the memory hooks (or none)
// and answers its get-proc function once the client is bound to it; null
// when the broker does not start or the client cannot bind.
TUKGetProcFn StartTUKBroker(TUKAllocHook alloc, TUKFreeHook free);
// Ends the client and the broker start; entries that objects may still call
// while they are destroyed later become procs that do nothing.
void StopTUKBroker();

bool InitTUKClient(TUKGetProcFn getProc);
void TermTUKClient();
bool TUKClientBound();

// Bound tables (bound again when the broker unregistered an interface since);
// null when the interface cannot be bound. The shared-buffer getter throws
// CTUKError "Missing Interface" instead.
const TUKErrorTable* GetTUKErrorInterface();
const TUKSharedBuffTable* GetTUKSharedBuffInterface();
