// The process-wide table of kernel handles. Every handle kind (files, find
// searches, processes, events, mutexes...) is an Object in one table, so
// CloseHandle closes any of them and a stale or foreign value fails cleanly
// with ERROR_INVALID_HANDLE instead of touching memory.
//
// Values are small multiples of four from 0x100 up, as Windows hands out, so
// a handle stored in 32 bits and sign-extended still works; a closed value is
// not reused at once, which keeps a double close from hitting a new object.
#pragma once

#include <memory>

#include "win/base.h"

namespace win::handles {

struct Object {
    virtual ~Object();
    // Called once, by close(), before the table drops its reference. Other
    // holders of the shared_ptr (a thread waiting on it) keep the object alive.
    virtual void on_close() {}
};

HANDLE add(std::shared_ptr<Object> object);
std::shared_ptr<Object> get(HANDLE handle);

template <class T>
std::shared_ptr<T> get_as(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(get(handle));
}

// Removes the handle; false when it was not in the table.
bool close(HANDLE handle);

// DuplicateHandle's core: a second value for the same object.
HANDLE duplicate(HANDLE handle);

}  // namespace win::handles
