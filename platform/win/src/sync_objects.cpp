// Events, mutexes and the wait functions.
//
// All waitable state sits under one lock with one condition variable: a
// change wakes every waiter to look again. That is coarse, but it makes
// WaitForMultipleObjects with bWaitAll atomic the way Windows has it (all
// objects are taken at once or none), and the process has few waiters.
//
// Names are per process: a second CreateEventW or CreateMutexW with a name
// in use opens the same object and reports ERROR_ALREADY_EXISTS, but another
// process does not see it. A mutex whose owner thread ends is not marked
// abandoned; it stays owned.
#include <condition_variable>
#include <map>
#include <memory>
#include <vector>

#include "win/sync.h"
#include "win/unicode.h"

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable changed;
};

State& state() {
    static State* s = new State;  // never destroyed: threads may still wait at exit
    return *s;
}

}  // namespace

namespace win::sync {

std::unique_lock<std::mutex> lock_state() { return std::unique_lock(state().mutex); }

void wait_state(std::unique_lock<std::mutex>& lock) { state().changed.wait(lock); }

void state_changed() { state().changed.notify_all(); }

}  // namespace win::sync

namespace {

using win::sync::Waitable;

class Event : public Waitable {
public:
    Event(bool manual, bool set) : manual_(manual), set_(set) {}
    bool signaled(DWORD) const override { return set_; }
    void acquire(DWORD) override {
        if (!manual_) set_ = false;
    }
    void set(bool value) { set_ = value; }

private:
    bool manual_;
    bool set_;
};

class Mutex : public Waitable {
public:
    bool signaled(DWORD thread) const override { return count_ == 0 || owner_ == thread; }
    void acquire(DWORD thread) override {
        owner_ = thread;
        ++count_;
    }
    bool release(DWORD thread) {
        if (count_ == 0 || owner_ != thread) return false;
        if (--count_ == 0) owner_ = 0;
        return true;
    }

private:
    DWORD owner_ = 0;
    long count_ = 0;
};

// Named objects of this process; the names compare with case, as the
// kernel's object namespace does.
std::map<std::u16string, std::weak_ptr<Waitable>>& names() {
    static auto* n = new std::map<std::u16string, std::weak_ptr<Waitable>>;
    return *n;
}

std::mutex& names_lock() {
    static auto* m = new std::mutex;
    return *m;
}

// Creates the object, or opens the one of that name. A name taken by an
// object of another kind fails with ERROR_INVALID_HANDLE, as on Windows.
template <class T, class Make>
HANDLE create_named(LPCWSTR name, Make make) {
    std::shared_ptr<T> object;
    bool existed = false;
    if (name && *name) {
        std::lock_guard lock(names_lock());
        auto& slot = names()[name];
        if (auto old = slot.lock()) {
            object = std::dynamic_pointer_cast<T>(old);
            if (!object) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            object = make();
            slot = object;
        }
    } else {
        object = make();
    }
    HANDLE h = win::handles::add(object);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

template <class T>
HANDLE open_named(LPCWSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(names_lock());
    auto it = names().find(name);
    std::shared_ptr<Waitable> object = it == names().end() ? nullptr : it->second.lock();
    if (!object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return win::handles::add(object);
}

std::u16string ansi_name(LPCSTR name) {
    std::u16string out;
    for (; name && *name; ++name) out += char16_t(static_cast<unsigned char>(*name));
    return out;
}

BOOL set_event(HANDLE h, bool value) {
    auto event = win::handles::get_as<Event>(h);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        auto lock = win::sync::lock_state();
        event->set(value);
    }
    if (value) win::sync::state_changed();
    return TRUE;
}

// The current process and thread pseudo handles never become signaled.
class NeverSignaled : public Waitable {
public:
    bool signaled(DWORD) const override { return false; }
};

std::shared_ptr<Waitable> waitable_of(HANDLE h) {
    auto value = reinterpret_cast<intptr_t>(h);
    if (value == -1 || value == -2) {
        static auto never = std::make_shared<NeverSignaled>();
        return never;
    }
    return win::handles::get_as<Waitable>(h);
}

DWORD wait_for(DWORD count, const HANDLE* handles, bool all, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = waitable_of(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    DWORD thread = GetCurrentThreadId();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto lock = win::sync::lock_state();
    for (;;) {
        if (all) {
            bool ready = true;
            for (const auto& o : objects) ready = ready && o->signaled(thread);
            if (ready) {
                for (const auto& o : objects) o->acquire(thread);
                return WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->signaled(thread)) {
                    objects[i]->acquire(thread);
                    return WAIT_OBJECT_0 + i;
                }
            }
        }
        if (milliseconds == 0) return WAIT_TIMEOUT;
        if (milliseconds == INFINITE)
            state().changed.wait(lock);
        else if (state().changed.wait_until(lock, deadline) == std::cv_status::timeout)
            milliseconds = 0;  // one last look, then time out
    }
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
    return create_named<Event>(lpName, [&] { return std::make_shared<Event>(bManualReset, bInitialState); });
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) {
    std::u16string name = ansi_name(lpName);
    return CreateEventW(lpEventAttributes, bManualReset, bInitialState, lpName ? name.c_str() : nullptr);
}

HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags, DWORD) {
    return CreateEventW(lpEventAttributes, (dwFlags & CREATE_EVENT_MANUAL_RESET) != 0,
                        (dwFlags & CREATE_EVENT_INITIAL_SET) != 0, lpName);
}

HANDLE WINAPI OpenEventW(DWORD, BOOL, LPCWSTR lpName) { return open_named<Event>(lpName); }

BOOL WINAPI SetEvent(HANDLE hEvent) { return set_event(hEvent, true); }
BOOL WINAPI ResetEvent(HANDLE hEvent) { return set_event(hEvent, false); }

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCWSTR lpName) {
    DWORD thread = GetCurrentThreadId();
    return create_named<Mutex>(lpName, [&] {
        auto mutex = std::make_shared<Mutex>();
        if (bInitialOwner) mutex->acquire(thread);
        return mutex;
    });
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
    std::u16string name = ansi_name(lpName);
    return CreateMutexW(lpMutexAttributes, bInitialOwner, lpName ? name.c_str() : nullptr);
}

HANDLE WINAPI OpenMutexW(DWORD, BOOL, LPCWSTR lpName) { return open_named<Mutex>(lpName); }

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    auto mutex = win::handles::get_as<Mutex>(hMutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool released;
    {
        auto lock = win::sync::lock_state();
        released = mutex->release(GetCurrentThreadId());
    }
    if (!released) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    win::sync::state_changed();
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return wait_for(1, &hHandle, false, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    return wait_for(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

}  // extern "C"
