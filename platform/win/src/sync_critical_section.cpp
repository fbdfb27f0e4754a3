// Critical sections: recursive locks, as on Windows. The lock object lives
// behind LockSemaphore; a section that was zero-filled instead of initialised
// gets its lock on first use rather than crashing.
#include <atomic>
#include <mutex>
#include <new>

#include "win/sync.h"

namespace {

std::recursive_mutex* lock_of(LPCRITICAL_SECTION cs) {
    auto* slot = reinterpret_cast<std::recursive_mutex* volatile*>(&cs->LockSemaphore);
    std::recursive_mutex* lock = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (lock) return lock;
    auto* fresh = new std::recursive_mutex;
    std::recursive_mutex* expected = nullptr;
    if (__atomic_compare_exchange_n(slot, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return fresh;
    delete fresh;
    return expected;
}

HANDLE current_thread() { return reinterpret_cast<HANDLE>(uintptr_t(GetCurrentThreadId())); }

// OwningThread is read by threads that do not hold the section.
void set_owner(LPCRITICAL_SECTION cs, HANDLE owner) { __atomic_store_n(&cs->OwningThread, owner, __ATOMIC_RELAXED); }
bool owned_by_caller(LPCRITICAL_SECTION cs) {
    return __atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == current_thread();
}

void entered(LPCRITICAL_SECTION cs) {
    if (++cs->RecursionCount == 1) set_owner(cs, current_thread());
    __atomic_add_fetch(&cs->LockCount, 1, __ATOMIC_RELAXED);
}

}  // namespace

extern "C" {

BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount, DWORD) {
    if (!lpCriticalSection) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* lock = new (std::nothrow) std::recursive_mutex;
    if (!lock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    lpCriticalSection->DebugInfo = nullptr;
    lpCriticalSection->LockCount = -1;
    lpCriticalSection->RecursionCount = 0;
    lpCriticalSection->OwningThread = nullptr;
    lpCriticalSection->LockSemaphore = lock;
    lpCriticalSection->SpinCount = dwSpinCount;
    return TRUE;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
    return InitializeCriticalSectionEx(lpCriticalSection, dwSpinCount, 0);
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    InitializeCriticalSectionEx(lpCriticalSection, 0, 0);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    lock_of(lpCriticalSection)->lock();
    entered(lpCriticalSection);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!lock_of(lpCriticalSection)->try_lock()) return FALSE;
    entered(lpCriticalSection);
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    // Leaving a section this thread does not hold is a caller bug that
    // corrupts the section on Windows; here it is ignored.
    if (!owned_by_caller(lpCriticalSection) || lpCriticalSection->RecursionCount <= 0) return;
    __atomic_sub_fetch(&lpCriticalSection->LockCount, 1, __ATOMIC_RELAXED);
    if (--lpCriticalSection->RecursionCount == 0) set_owner(lpCriticalSection, nullptr);
    lock_of(lpCriticalSection)->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!lpCriticalSection) return;
    delete static_cast<std::recursive_mutex*>(lpCriticalSection->LockSemaphore);
    lpCriticalSection->LockSemaphore = nullptr;
    lpCriticalSection->RecursionCount = 0;
    lpCriticalSection->OwningThread = nullptr;
    lpCriticalSection->LockCount = -1;
}

}  // extern "C"
