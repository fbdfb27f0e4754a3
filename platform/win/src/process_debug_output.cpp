// The debugger output. There is no debugger to listen, so the text goes to
// stderr when SCRIBEX_DEBUG_OUTPUT is set and is dropped otherwise.
#include <cstdio>
#include <cstdlib>

#include "win/process.h"
#include "win/unicode.h"

namespace {

bool enabled() {
    const char* flag = std::getenv("SCRIBEX_DEBUG_OUTPUT");
    return flag && *flag;
}

}  // namespace

extern "C" {

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
    if (!lpOutputString || !enabled()) return;
    std::fputs(win::to_utf8(lpOutputString).c_str(), stderr);
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (!lpOutputString || !enabled()) return;
    std::fputs(lpOutputString, stderr);
}

}  // extern "C"
