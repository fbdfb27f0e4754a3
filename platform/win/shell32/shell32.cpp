// libShell32.so: the "Shell32.dll" of the system folder. Code that loads the
// shell library by its full path and looks its functions up by name finds
// them here; each forwards to libwin.so, which holds the implementation.
//
// The forward goes through dlsym on libwin's own handle: a plain call could
// bind back to this library's export of the same name and recurse.
#include <dlfcn.h>

#include "win/base.h"
#include "win/errors.h"

namespace {

template <class Fn>
Fn libwin_function(const char* name) {
    void* libwin = ::dlopen("libwin.so", RTLD_NOW | RTLD_NOLOAD);
    if (!libwin) return nullptr;
    void* symbol = ::dlsym(libwin, name);
    ::dlclose(libwin);
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

extern "C" {

HRESULT WINAPI SHGetKnownFolderPath(REFKNOWNFOLDERID rfid, DWORD dwFlags, HANDLE hToken, PWSTR* ppszPath) {
    using Fn = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    static Fn forward = libwin_function<Fn>("SHGetKnownFolderPath");
    if (!forward || forward == &SHGetKnownFolderPath) {
        if (ppszPath) *ppszPath = nullptr;
        return E_NOTIMPL;
    }
    return forward(rfid, dwFlags, hToken, ppszPath);
}

}  // extern "C"
