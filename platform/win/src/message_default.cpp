// DefWindowProcW: what a window does with a message its procedure passes on.
#include <algorithm>
#include <cstring>

#include "window_table.h"

using namespace win;

// Gives the default result for messages that a window procedure hands on. The title messages read
// or write the window's record under the table mutex, while close, system command and position
// messages turn into further calls. SC_CLOSE leads to WM_CLOSE and that to DestroyWindow;
// WM_WINDOWPOSCHANGED leads to WM_MOVE and WM_SIZE. Messages without a case return 0.
extern "C" LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    switch (Msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // An IS_INTRESOURCE name is a small number in the place of a pointer and must not be
            // read as a string.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
                std::lock_guard lock(wnd::mutex());
                if (auto w = wnd::find(hWnd)) {
                    w->title = cs->lpszName;
                    if (w->published) wnd::republish(*w);
                }
            }
            return TRUE;
        }
        case WM_SETTEXT: {
            std::lock_guard lock(wnd::mutex());
            auto w = wnd::find(hWnd);
            if (!w) return FALSE;
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            w->title = text ? std::u16string(text) : std::u16string();
            if (w->published) wnd::republish(*w);
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            std::lock_guard lock(wnd::mutex());
            auto w = wnd::find(hWnd);
            if (!w) return 0;
            // wParam counts the terminator too: a title of 6 units with wParam 4 copies 3 units
            // and a zero, and returns 3. The test for 0 above keeps the subtraction from wrapping.
            size_t n = std::min(w->title.size(), size_t(wParam) - 1);
            std::memcpy(buffer, w->title.data(), n * sizeof(WCHAR));
            buffer[n] = 0;
            return LRESULT(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard lock(wnd::mutex());
            auto w = wnd::find(hWnd);
            return w ? LRESULT(w->title.size()) : 0;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            // Windows keeps the low four bits for itself, so 0xF063 still means SC_CLOSE (0xF060).
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Sent as a message so that the window's own procedure can handle WM_CLOSE and
                    // keep the window open.
                    return SendMessageW(hWnd, WM_CLOSE, 0, 0);
                case SC_MINIMIZE:
                    ShowWindow(hWnd, SW_MINIMIZE);
                    return 0;
                case SC_MAXIMIZE:
                    ShowWindow(hWnd, SW_MAXIMIZE);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(hWnd, SW_RESTORE);
                    return 0;
            }
            return 0;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos) return 0;
            RECT r{};
            {
                // The rectangle is copied in this inner block so that the lock is released before
                // the calls below, which run the window's procedure.
                std::lock_guard lock(wnd::mutex());
                auto w = wnd::find(hWnd);
                if (!w) return 0;
                r = w->rect;
            }
            if (!(pos->flags & SWP_NOMOVE)) wnd::call(hWnd, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
            // A state change sends WM_SIZE even when SWP_NOSIZE is set. A rectangle from (10, 20)
            // to (110, 70) reports 100 by 50.
            if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_STATECHANGED))
                wnd::call(hWnd, WM_SIZE, wnd::size_type(hWnd), MAKELPARAM(r.right - r.left, r.bottom - r.top));
            return 0;
        }
        case WM_QUERYENDSESSION:
        case WM_NCACTIVATE:
            return TRUE;
        default:
            return 0;
    }
}
