// Apartments. Each thread remembers how often it initialised COM and in
// which mode; a thread that never did may still use COM while some thread
// of the process is in the multithreaded apartment (the implicit MTA).
// Uninitialising does not unload in-process servers: objects that outlive
// the apartment keep working (Windows would unload their libraries).
#include <atomic>

#include "ole2.h"
#include "win/com_apartment.h"

namespace {

std::atomic<int> g_mta_threads{0};

struct Apartment {
    int count = 0;
    DWORD mode = COINIT_APARTMENTTHREADED;
    // A thread that ends inside the MTA leaves it.
    ~Apartment() {
        if (count > 0 && mode == COINIT_MULTITHREADED) --g_mta_threads;
    }
};

thread_local Apartment t_apartment;

}  // namespace

namespace win::com {

bool thread_can_use_com() { return t_apartment.count > 0 || g_mta_threads.load() > 0; }

}  // namespace win::com

extern "C" {

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD dwCoInit) {
    const DWORD known = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;
    if (dwCoInit & ~known) return E_INVALIDARG;
    DWORD mode = dwCoInit & COINIT_APARTMENTTHREADED;
    Apartment& a = t_apartment;
    if (a.count > 0) {
        if (a.mode != mode) return RPC_E_CHANGED_MODE;
        ++a.count;
        return S_FALSE;
    }
    a.count = 1;
    a.mode = mode;
    if (mode == COINIT_MULTITHREADED) ++g_mta_threads;
    return S_OK;
}

HRESULT WINAPI CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void WINAPI CoUninitialize() {
    Apartment& a = t_apartment;
    if (a.count == 0) return;
    if (--a.count == 0 && a.mode == COINIT_MULTITHREADED) --g_mta_threads;
}

HRESULT WINAPI OleInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void WINAPI OleUninitialize() { CoUninitialize(); }

}  // extern "C"
