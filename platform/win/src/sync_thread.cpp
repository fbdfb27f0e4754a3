// Threads: CreateThread over pthreads. A thread handle becomes signaled when
// the thread's routine returns; its return value is the exit code. An
// exception escaping the routine ends the thread with the exit code of an
// unhandled C++ exception on Windows (0xE06D7363) instead of the process.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "win/sync.h"

namespace {

// What GetExitCodeThread reports for a running thread. A routine that itself returns 259 looks the
// same, so waiting on the handle is the way to tell that it has ended.
constexpr DWORD kStillActive = 259;
constexpr DWORD kUnhandledCxxException = 0xE06D7363;

// The fields that change after construction are written under the lock from lock_state, and each
// change is followed by state_changed, so both wait_until here and the general wait functions see
// it.
class Thread : public win::sync::Waitable {
public:
    Thread(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
        : start_(start), parameter_(parameter), suspended_(suspended) {}

    // Called by the wait functions with the state lock held, so it must not take that lock.
    // exited_ never goes back to false, so once the thread has ended later waits succeed too.
    bool signaled(DWORD) const override { return exited_; }

    // The routine runs once the thread is known (its id published) and not
    // suspended.
    void run() {
        {
            auto lock = win::sync::lock_state();
            id_ = DWORD(::syscall(SYS_gettid));
        }
        win::sync::state_changed();
        // The id is published before this wait, so CreateThread can return even for a thread
        // created suspended.
        wait_until([this] { return !suspended_; });
        DWORD code;
        try {
            // Runs without the state lock; the routine may itself wait, set events or start
            // threads, all of which take it.
            code = start_(parameter_);
        } catch (...) {
            std::fprintf(stderr, "thread %u: unhandled exception\n", unsigned(id_));
            code = kUnhandledCxxException;
        }
        {
            auto lock = win::sync::lock_state();
            // Code and flag change under one lock, so whoever sees exited_ also sees the final
            // code.
            exit_code_ = code;
            exited_ = true;
        }
        win::sync::state_changed();
    }

    // Blocks until run has stored the id. The id is written once, so reading it under a second
    // lock gives the same value.
    DWORD wait_for_id() {
        wait_until([this] { return id_ != 0; });
        auto lock = win::sync::lock_state();
        return id_;
    }

    // ResumeThread's result: the suspend count before the call.
    DWORD resume() {
        DWORD previous;
        {
            auto lock = win::sync::lock_state();
            // Suspension is a flag and not a count: the first resume of a suspended thread returns
            // 1, further ones return 0 and change nothing.
            previous = suspended_ ? 1 : 0;
            suspended_ = false;
        }
        win::sync::state_changed();
        return previous;
    }

    DWORD exit_code() {
        auto lock = win::sync::lock_state();
        return exited_ ? exit_code_ : kStillActive;
    }

    DWORD id() {
        auto lock = win::sync::lock_state();
        return id_;
    }

private:
    // The predicate runs with the lock held and must not lock again. The loop is needed because
    // one condition variable serves all objects, so a wakeup may concern another one.
    template <class Pred>
    void wait_until(Pred ready) {
        auto lock = win::sync::lock_state();
        while (!ready()) win::sync::wait_state(lock);
    }

    LPTHREAD_START_ROUTINE start_;
    LPVOID parameter_;
    bool suspended_;
    DWORD id_ = 0;
    bool exited_ = false;
    DWORD exit_code_ = 0;
};

// Takes over the heap-allocated reference CreateThread passed in. Holding it through run keeps the
// Thread alive even when its handle is closed first.
void* thread_main(void* arg) {
    auto* keep = static_cast<std::shared_ptr<Thread>*>(arg);
    std::shared_ptr<Thread> thread = std::move(*keep);
    delete keep;
    thread->run();
    return nullptr;
}

}  // namespace

extern "C" {

// The kernel's thread id, the same value run stores, so ids from here and from GetThreadId compare
// equal.
DWORD WINAPI GetCurrentThreadId() { return DWORD(::syscall(SYS_gettid)); }

HANDLE WINAPI GetCurrentThread() { return reinterpret_cast<HANDLE>(intptr_t(-2)); }

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>(lpStartAddress, lpParameter, (dwCreationFlags & CREATE_SUSPENDED) != 0);
    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Small requests are raised to 64 KB, so 4096 becomes 65536; 0 keeps the pthread default.
    if (dwStackSize) ::pthread_attr_setstacksize(&attr, dwStackSize < 65536 ? 65536 : dwStackSize);
    auto* keep = new std::shared_ptr<Thread>(thread);
    pthread_t id;
    int error = ::pthread_create(&id, &attr, thread_main, keep);
    ::pthread_attr_destroy(&attr);
    if (error) {
        // The new thread never started, so the reference it would have freed is freed here.
        delete keep;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Waits for the id, not for the routine, which may already be running or finished when the
    // handle is returned.
    DWORD tid = thread->wait_for_id();
    if (lpThreadId) *lpThreadId = tid;
    return win::handles::add(thread);
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
    auto thread = win::handles::get_as<Thread>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    return thread->resume();
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    auto thread = win::handles::get_as<Thread>(hThread);
    if (!thread || !lpExitCode) {
        // The handle is judged first: a bad handle together with a null pointer reports
        // ERROR_INVALID_HANDLE.
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpExitCode = thread->exit_code();
    return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE Thread) {
    if (Thread == GetCurrentThread()) return GetCurrentThreadId();
    // The parameter hides the class name, hence the leading colons.
    auto thread = win::handles::get_as<::Thread>(Thread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return thread->id();
}

uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned(__stdcall* start_address)(void*), void* arglist,
                         unsigned initflag, unsigned* thrdaddr) {
    DWORD id = 0;
    HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stack_size,
                            reinterpret_cast<LPTHREAD_START_ROUTINE>(start_address), arglist, initflag, &id);
    // On failure the result is 0 and *thrdaddr is left as it was.
    if (h && thrdaddr) *thrdaddr = id;
    return reinterpret_cast<uintptr_t>(h);
}

}  // extern "C"
