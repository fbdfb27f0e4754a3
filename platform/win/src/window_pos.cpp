// Showing, moving and stacking windows; placement, activation and focus.
//
// Every change goes through one path, as on Windows: WM_WINDOWPOSCHANGING
// (whose handler may edit the WINDOWPOS, e.g. clear SWP_HIDEWINDOW), the
// change, then WM_WINDOWPOSCHANGED, which DefWindowProcW turns into WM_MOVE
// and WM_SIZE. Windows of other processes cannot be moved from here: the
// calls succeed and change nothing.
#include <algorithm>
#include <map>

#include "window_shared.h"
#include "window_table.h"

namespace win::wnd {
namespace {

// State shared across windows. The functions here hold mutex() while they touch it. A stored
// handle can outlive its window, so the getters below check it with find() before they return it.
struct Activation {
    HWND foreground = nullptr;
    std::map<DWORD, HWND> active;  // by thread
    std::map<DWORD, HWND> focus;   // by thread
};

// Allocated on first use and never freed, so it stays usable while static objects are being
// destroyed at exit.
Activation& activation() {
    static Activation* a = new Activation;
    return *a;
}

// Minimized windows are parked far off screen, as on Windows. The sums give a rectangle 160 wide
// and 28 high with its corner at -32000, -32000.
constexpr RECT kMinimizedRect{-32000, -32000, -32000 + 160, -32000 + 28};

// Climbs the parent links to the outermost window still in the table. A parent that can't be found
// ends the climb, so an orphaned child counts as its own root. An unknown handle gives null.
HWND root_of(HWND hwnd) {
    std::lock_guard lock(mutex());
    auto w = find(hwnd);
    while (w && w->parent)
        if (auto up = find(w->parent))
            w = up;
        else
            break;
    return w ? w->hwnd : nullptr;
}

// Activation works on the root, so activating a child brings its whole top-level window forward.
// The active entry goes under the thread that owns the root, which need not be the calling thread.
// Focus is left as it was; SetFocus sets it separately.
void activate(HWND hwnd) {
    HWND root = root_of(hwnd);
    if (!root) return;
    std::lock_guard lock(mutex());
    auto w = find(root);
    Activation& a = activation();
    a.foreground = root;
    a.active[w->thread_id] = root;
    move_to_top(root);
}

// The table is asked first, so the published file is read just for handles this process does not
// know.
bool owned_by_other_process(HWND hwnd) { return !find(hwnd) && window_shared::read_published(hwnd); }

// The change of position, size, visibility, z-order and state, with the
// messages around it.
BOOL set_position(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags, const State* new_state) {
    WINDOWPOS pos{hwnd, after, x, y, cx, cy, flags};
    // The lock is not taken yet, because the handler is window code that may call back into these
    // functions. It may also edit pos, so the steps below use pos rather than the parameters.
    if (!(flags & SWP_NOSENDCHANGING)) call(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    bool state_changed = false;
    {
        std::lock_guard lock(mutex());
        auto w = find(hwnd);
        // The handler of WM_WINDOWPOSCHANGING may have destroyed the window, so it is looked up
        // after the message.
        if (!w) return FALSE;
        bool was_visible = w->style & WS_VISIBLE;
        if (new_state && *new_state != w->state) {
            // Saved just when leaving the normal state. Going from maximized to minimized must not
            // overwrite normal_rect with the full-screen rectangle, or a later restore would have
            // nowhere to return to.
            if (w->state == State::normal) w->normal_rect = w->rect;
            w->state = *new_state;
            state_changed = true;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (w->state == State::minimized) w->style |= WS_MINIMIZE;
            if (w->state == State::maximized) w->style |= WS_MAXIMIZE;
        }
        RECT r = w->rect;
        if (!(pos.flags & SWP_NOMOVE)) {
            // Right and bottom are computed before left and top are overwritten, because they need
            // the old width and height. A window at 100,50 to 500,350 moved to 10,20 gets right 10
            // + 400 = 410 and bottom 20 + 300 = 320.
            r.right = pos.x + (r.right - r.left);
            r.bottom = pos.y + (r.bottom - r.top);
            r.left = pos.x;
            r.top = pos.y;
        }
        if (!(pos.flags & SWP_NOSIZE)) {
            // Measured from the left and top already moved above. A negative size becomes 0, so
            // right and bottom do not fall before left and top.
            r.right = r.left + std::max(pos.cx, 0);
            r.bottom = r.top + std::max(pos.cy, 0);
        }
        w->rect = r;
        // In the normal state both rectangles stay equal; in the others normal_rect keeps the
        // place to restore to.
        if (w->state == State::normal) w->normal_rect = r;
        if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
        // HWND_TOP is the null handle, so a caller that passes nullptr and wants the order kept
        // must also pass SWP_NOZORDER.
        if (!(pos.flags & SWP_NOZORDER) && (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST))
            move_to_top(hwnd);
        // Other processes learn the visibility from the published file, so it is rewritten when
        // WS_VISIBLE really flips, not on each move.
        if (was_visible != bool(w->style & WS_VISIBLE) && w->published) republish(*w);
    }
    // Runs after the block above has released its lock, and reads pos.flags, so a handler that set
    // SWP_NOACTIVATE is obeyed.
    if (!(pos.flags & SWP_NOACTIVATE) && (pos.flags & SWP_SHOWWINDOW)) activate(hwnd);
    // Added after the change, so that the WM_WINDOWPOSCHANGED handler can tell a change of state
    // from a plain move or resize.
    if (state_changed) pos.flags |= SWP_STATECHANGED;
    call(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
    return TRUE;
}

}  // namespace

// WM_SIZE's wParam for the window's state.
WPARAM size_type(HWND hwnd) {
    std::lock_guard lock(mutex());
    auto w = find(hwnd);
    // A handle missing from the table counts as restored.
    if (!w) return SIZE_RESTORED;
    return w->state == State::maximized   ? SIZE_MAXIMIZED
           : w->state == State::minimized ? SIZE_MINIMIZED
                                          : SIZE_RESTORED;
}

}  // namespace win::wnd

using namespace win;
using wnd::State;

extern "C" {

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    if (wnd::owned_by_other_process(hWnd)) return window_shared::read_published(hWnd)->visible;
    bool was_visible;
    RECT normal, current;
    State state;
    HWND parent;
    {
        std::lock_guard lock(wnd::mutex());
        auto w = wnd::find(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Copied out under the lock, because messages are sent further down without it. The old
        // visibility is also the return value, whatever the handlers do.
        was_visible = w->style & WS_VISIBLE;
        normal = w->normal_rect;
        current = w->rect;
        state = w->state;
        parent = w->parent;
    }
    UINT flags = SWP_NOZORDER;
    // The commands that leave target alone, such as SW_SHOW and SW_HIDE, keep the window minimized
    // or maximized as it was.
    State target = state;
    RECT r = current;
    bool show = true;
    switch (nCmdShow) {
        case SW_HIDE:
            if (!was_visible) return FALSE;
            show = false;
            // Size and position stay untouched, so a later SW_SHOW brings the window back in the
            // same place.
            flags |= SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            target = State::minimized;
            r = wnd::kMinimizedRect;
            // Of the four commands that minimize, SW_SHOWMINIMIZED alone also activates the
            // window.
            if (nCmdShow != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE;
            break;
        case SW_SHOWMAXIMIZED: {
            target = State::maximized;
            r = RECT{0, 0, wnd::kScreenWidth, wnd::kScreenHeight};
            RECT pr;
            // A child fills its parent's client area. That rectangle starts at 0,0, which fits
            // because a child's rect is relative to its parent.
            if (parent && GetClientRect(parent, &pr)) r = pr;
            break;
        }
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWNOACTIVATE:
        case SW_SHOWDEFAULT:
            target = State::normal;
            // A window already normal keeps its current rectangle. One at 100,50 to 500,350 that
            // was maximized and then minimized still has those numbers in normal_rect, and comes
            // back 400 wide and 300 high.
            if (state != State::normal) r = normal;
            if (nCmdShow == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE;
            break;
        case SW_SHOW:
        case SW_SHOWNA:
            flags |= SWP_NOSIZE | SWP_NOMOVE;
            if (nCmdShow == SW_SHOWNA) flags |= SWP_NOACTIVATE;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
    if (show) flags |= SWP_SHOWWINDOW;
    // Sent before the change and just when visibility flips, so minimizing a visible window sends
    // no WM_SHOWWINDOW.
    if (show != was_visible) wnd::call(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // With state and visibility unchanged there is nothing to move, so no position messages are
    // sent. SW_SHOW on a visible window ends here and merely activates it.
    if (target == state && show == was_visible) {
        if (show && !(flags & SWP_NOACTIVATE)) wnd::activate(hWnd);
        return was_visible;
    }
    wnd::set_position(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags, &target);
    return was_visible;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    if (wnd::owned_by_other_process(hWnd)) return TRUE;
    if (!wnd::find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return wnd::set_position(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags, nullptr);
}

BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; HWND_TOP does the work.
BOOL WINAPI BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hWnd == wnd::kDesktop) {
        *lpRect = RECT{0, 0, wnd::kScreenWidth, wnd::kScreenHeight};
        return TRUE;
    }
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) {
        // A live window of another process has no known rectangle, since the published entry holds
        // none. The call succeeds with an empty one.
        if (!window_shared::read_published(hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        *lpRect = RECT{};
        return TRUE;
    }
    RECT r = w->rect;
    // Turns parent-relative coordinates into screen ones by adding each ancestor's corner. A child
    // at 10,20 to 110,70 in a top-level window at 200,100 becomes 210,120 to 310,170.
    for (auto p = w->parent ? wnd::find(w->parent) : nullptr; p; p = p->parent ? wnd::find(p->parent) : nullptr) {
        r.left += p->rect.left;
        r.right += p->rect.left;
        r.top += p->rect.top;
        r.bottom += p->rect.top;
    }
    *lpRect = r;
    return TRUE;
}

// Windows have no frame here, so the client area is the full window size moved to 0,0. The
// ancestors' offsets cancel out in the subtraction.
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    RECT r;
    if (!GetWindowRect(hWnd, &r)) return FALSE;
    *lpRect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    return TRUE;
}

BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* wp) {
    if (!wp || wp->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) {
        // A handle that IsWindow accepts but the table lacks is reported as access denied, not as
        // invalid.
        SetLastError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    wp->flags = 0;
    wp->showCmd = w->state == State::maximized   ? SW_SHOWMAXIMIZED
                  : w->state == State::minimized ? SW_SHOWMINIMIZED
                                                 : SW_SHOWNORMAL;
    wp->ptMinPosition = w->min_position;
    wp->ptMaxPosition = w->max_position;
    wp->rcNormalPosition = w->state == State::normal ? w->rect : w->normal_rect;
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* wp) {
    if (!wp || wp->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool normal;
    {
        std::lock_guard lock(wnd::mutex());
        auto w = wnd::find(hWnd);
        if (!w) {
            SetLastError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // For a minimized or maximized window this is just stored, and takes effect when the
        // window is restored.
        w->normal_rect = wp->rcNormalPosition;
        if (wp->flags & WPF_SETMINPOSITION) w->min_position = wp->ptMinPosition;
        w->max_position = wp->ptMaxPosition;
        normal = w->state == State::normal;
    }
    const RECT& r = wp->rcNormalPosition;
    // A normal window must move before ShowWindow runs. If showCmd maximizes it, set_position
    // saves the current rect as normal_rect, and without this move the old place would replace the
    // new one.
    if (normal)
        wnd::set_position(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          SWP_NOZORDER | SWP_NOACTIVATE, nullptr);
    ShowWindow(hWnd, int(wp->showCmd));
    return TRUE;
}

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) {
        auto p = window_shared::read_published(hWnd);
        return (p && p->visible) || hWnd == wnd::kDesktop;
    }
    // A window counts as visible when it and its ancestors have WS_VISIBLE, so a shown child of a
    // hidden parent gives FALSE.
    for (; w; w = w->parent ? wnd::find(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
    auto w = wnd::find(hWnd);
    std::lock_guard lock(wnd::mutex());
    return w && w->state == State::minimized;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
    auto w = wnd::find(hWnd);
    std::lock_guard lock(wnd::mutex());
    return w && w->state == State::maximized;
}

HWND WINAPI GetForegroundWindow() {
    std::lock_guard lock(wnd::mutex());
    HWND h = wnd::activation().foreground;
    // Gives null once the window recorded as foreground has been destroyed.
    return wnd::find(h) ? h : nullptr;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    if (wnd::owned_by_other_process(hWnd)) return TRUE;
    if (!wnd::find(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    wnd::activate(hWnd);
    return TRUE;
}

HWND WINAPI GetActiveWindow() {
    std::lock_guard lock(wnd::mutex());
    auto& a = wnd::activation().active;
    auto it = a.find(wnd::current_thread_id());
    return it != a.end() && wnd::find(it->second) ? it->second : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
    HWND previous = GetActiveWindow();
    auto w = wnd::find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // This call is limited to windows of the calling thread; SetForegroundWindow makes no such
    // check.
    if (w->thread_id != wnd::current_thread_id()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return nullptr;
    }
    wnd::activate(hWnd);
    return previous;
}

HWND WINAPI GetFocus() {
    std::lock_guard lock(wnd::mutex());
    auto& f = wnd::activation().focus;
    auto it = f.find(wnd::current_thread_id());
    return it != f.end() && wnd::find(it->second) ? it->second : nullptr;
}

HWND WINAPI SetFocus(HWND hWnd) {
    HWND previous = GetFocus();
    if (!hWnd) {
        std::lock_guard lock(wnd::mutex());
        // A null handle drops the thread's focus but leaves the active and foreground windows as
        // they are.
        wnd::activation().focus.erase(wnd::current_thread_id());
        return previous;
    }
    auto w = wnd::find(hWnd);
    if (!w || w->thread_id != wnd::current_thread_id()) {
        SetLastError(w ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    wnd::activate(hWnd);
    std::lock_guard lock(wnd::mutex());
    // Focus is recorded for the window itself, while activate() has just recorded its root as
    // active. The thread check above makes this key the calling thread, the one GetFocus looks up.
    wnd::activation().focus[w->thread_id] = hWnd;
    return previous;
}

BOOL WINAPI UpdateWindow(HWND hWnd) { return IsWindow(hWnd); }
// A null handle is accepted, as on Windows, where it means all windows.
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) { return hWnd == nullptr || IsWindow(hWnd); }

}  // extern "C"
