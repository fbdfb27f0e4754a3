// The boundary of an export, a callback or a thread, which no exception may
// cross (as a C API traps the errors of the library behind it): TrapErrors
// runs the work and answers its result, or the given failure when anything
// is thrown.
#pragma once

#include <utility>

template <class F>
auto TrapErrors(F&& work, decltype(work()) failed) noexcept -> decltype(work()) {
    try {
        return std::forward<F>(work)();
    } catch (...) {
        return failed;
    }
}

template <class F>
void TrapErrors(F&& work) noexcept {
    try {
        std::forward<F>(work)();
    } catch (...) {
    }
}
