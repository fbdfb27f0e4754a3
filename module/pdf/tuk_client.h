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

}  // namespace TUK_T_NMT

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
