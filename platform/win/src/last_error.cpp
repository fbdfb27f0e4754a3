/*
 * Keeps one last-error code per thread, shared by the C++ accessors and the Win32 calls.
 */
#include "win/errors.h"

namespace {
thread_local DWORD g_last_error = 0;
}

namespace win {
DWORD last_error() { return g_last_error; }
void set_last_error(DWORD code) { g_last_error = code; }
}  // namespace win

extern "C" {
DWORD WINAPI GetLastError() { return g_last_error; }
void WINAPI SetLastError(DWORD code) { g_last_error = code; }
}
