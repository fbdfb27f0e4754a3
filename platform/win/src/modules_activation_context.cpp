// Activation contexts as bookkeeping: there are no side-by-side assemblies
// here, so no manifest is read. A context is a counted object; activating it
// pushes it on the calling thread's stack and the cookie names that entry.
// Deactivation must come in reverse order unless forced
// (DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION pops the entries above).
#include <map>
#include <mutex>
#include <vector>

#include "win/modules.h"

#ifndef DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION
#define DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION 0x00000001
#endif

namespace {

struct Contexts {
    std::mutex lock;
    std::map<uintptr_t, long> refs;  // handle value -> references
    uintptr_t next = 0x10;
};

Contexts& contexts() {
    static auto* c = new Contexts;
    return *c;
}

struct Activation {
    ULONG_PTR cookie;
    uintptr_t context;
};

thread_local std::vector<Activation> t_stack;
thread_local ULONG_PTR t_next_cookie = 1;

void release(uintptr_t context) {
    if (!context) return;
    std::lock_guard lock(contexts().lock);
    auto it = contexts().refs.find(context);
    if (it != contexts().refs.end() && --it->second == 0) contexts().refs.erase(it);
}

}  // namespace

extern "C" {

HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx) {
    if (!pActCtx || pActCtx->cbSize < offsetof(ACTCTXW, wProcessorArchitecture) ||
        (!pActCtx->lpSource && !(pActCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard lock(contexts().lock);
    uintptr_t value = contexts().next;
    contexts().next += 4;
    contexts().refs[value] = 1;
    return reinterpret_cast<HANDLE>(value);
}

BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
    auto value = reinterpret_cast<uintptr_t>(hActCtx);
    if (!lpCookie) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (value) {
        // A null context stands for the process default and needs no entry.
        std::lock_guard lock(contexts().lock);
        auto it = contexts().refs.find(value);
        if (it == contexts().refs.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        ++it->second;
    }
    *lpCookie = t_next_cookie++;
    t_stack.push_back({*lpCookie, value});
    return TRUE;
}

BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie) {
    size_t index = t_stack.size();
    while (index > 0 && t_stack[index - 1].cookie != ulCookie) --index;
    if (index == 0 || (index != t_stack.size() && !(dwFlags & DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    while (t_stack.size() >= index) {
        release(t_stack.back().context);
        t_stack.pop_back();
    }
    return TRUE;
}

void WINAPI ReleaseActCtx(HANDLE hActCtx) { release(reinterpret_cast<uintptr_t>(hActCtx)); }

}  // extern "C"
