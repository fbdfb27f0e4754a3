// Subclassing as the common controls do it: the first subclass replaces the
// window procedure with a master procedure that runs the chain, newest
// subclass first. Each running subclass call is remembered on the thread, so
// DefSubclassProc knows where in the chain it was called from, even when the
// subclass removed itself meanwhile.
#include <limits>

#include "window_table.h"

namespace {

using win::wnd::Subclass;

struct Frame {
    HWND hwnd;
    uint64_t order;
};

thread_local std::vector<Frame> frames;

struct FrameGuard {
    FrameGuard(HWND hwnd, uint64_t order) { frames.push_back({hwnd, order}); }
    ~FrameGuard() { frames.pop_back(); }
};

// Runs the newest subclass older than `below`, or the window's own
// procedure when there is none.
LRESULT run_below(HWND hwnd, uint64_t below, UINT msg, WPARAM wparam, LPARAM lparam) {
    Subclass next{};
    bool found = false;
    WNDPROC original = nullptr;
    {
        std::lock_guard lock(win::wnd::mutex());
        auto w = win::wnd::find(hwnd);
        if (!w) return DefWindowProcW(hwnd, msg, wparam, lparam);
        for (const Subclass& s : w->subclasses) {
            if (s.order < below) {
                next = s;
                found = true;
                break;
            }
        }
        original = w->proc_before_subclass;
    }
    if (!found) return original ? original(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
    FrameGuard guard(hwnd, next.order);
    return next.proc(hwnd, msg, wparam, lparam, next.id, next.ref_data);
}

LRESULT CALLBACK master_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return run_below(hwnd, std::numeric_limits<uint64_t>::max(), msg, wparam, lparam);
}

}  // namespace

using namespace win;

extern "C" {

BOOL WINAPI SetWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass, DWORD_PTR dwRefData) {
    if (!pfnSubclass) return FALSE;
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w || w->thread_id != wnd::current_thread_id()) return FALSE;
    for (Subclass& s : w->subclasses) {
        if (s.proc == pfnSubclass && s.id == uIdSubclass) {
            s.ref_data = dwRefData;
            return TRUE;
        }
    }
    w->subclasses.insert(w->subclasses.begin(),
                         Subclass{pfnSubclass, uIdSubclass, dwRefData, w->next_subclass_order++});
    if (w->proc != master_proc) {
        w->proc_before_subclass = w->proc;
        w->proc = master_proc;
    }
    return TRUE;
}

BOOL WINAPI GetWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass, DWORD_PTR* pdwRefData) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (w)
        for (const Subclass& s : w->subclasses)
            if (s.proc == pfnSubclass && s.id == uIdSubclass) {
                if (pdwRefData) *pdwRefData = s.ref_data;
                return TRUE;
            }
    if (pdwRefData) *pdwRefData = 0;
    return FALSE;
}

BOOL WINAPI RemoveWindowSubclass(HWND hWnd, SUBCLASSPROC pfnSubclass, UINT_PTR uIdSubclass) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) return FALSE;
    for (auto it = w->subclasses.begin(); it != w->subclasses.end(); ++it) {
        if (it->proc == pfnSubclass && it->id == uIdSubclass) {
            w->subclasses.erase(it);
            if (w->subclasses.empty() && w->proc == master_proc) w->proc = w->proc_before_subclass;
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT WINAPI DefSubclassProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (it->hwnd == hWnd) return run_below(hWnd, it->order, uMsg, wParam, lParam);
    // Called outside any subclass procedure: the window's own procedure.
    return run_below(hWnd, 0, uMsg, wParam, lParam);
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) { return picce ? TRUE : FALSE; }
void WINAPI InitCommonControls() {}

}  // extern "C"
