// A library for the loader tests. Its DllMain appends "attach" or "detach" to
// the file named by FIXTURE_DLLMAIN_LOG and refuses to attach when
// FIXTURE_DLLMAIN_FAIL is set.
#include <cstdio>
#include <cstdlib>

#include "win/errors.h"
#include "win/modules.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (const char* log = std::getenv("FIXTURE_DLLMAIN_LOG")) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fputs(reason == DLL_PROCESS_ATTACH   ? "attach\n"
                       : reason == DLL_PROCESS_DETACH ? "detach\n"
                                                      : "other\n",
                       f);
            std::fclose(f);
        }
    }
    if (reason == DLL_PROCESS_ATTACH && std::getenv("FIXTURE_DLLMAIN_FAIL")) return FALSE;
    return TRUE;
}

int fixture_answer() { return 42; }

// Uses libwin so that libwin's exports are reachable through this library's
// dependencies, which GetProcAddress must not report as its own.
DWORD fixture_last_error() { return GetLastError(); }

}  // extern "C"
