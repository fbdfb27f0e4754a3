// This process's windows and window classes.
//
// One recursive mutex guards the tables and every Window's fields; it is
// never held while a window procedure runs, so procedures may call back into
// any window function.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commctrl.h"
#include "windows.h"

namespace win::wnd {

struct Subclass {
    SUBCLASSPROC proc;
    UINT_PTR id;
    DWORD_PTR ref_data;
    uint64_t order;  // larger = installed later = runs earlier
};

enum class State { normal, minimized, maximized };

struct Window {
    HWND hwnd = nullptr;
    ATOM class_atom = 0;
    std::u16string class_name;
    std::u16string title;
    WNDPROC proc = nullptr;
    WNDPROC proc_before_subclass = nullptr;
    std::vector<Subclass> subclasses;  // newest first
    uint64_t next_subclass_order = 1;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;       // WS_CHILD windows
    HWND owner = nullptr;        // top-level windows
    std::vector<HWND> children;  // topmost first
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR user_data = 0;
    std::vector<uint8_t> extra;
    RECT rect{};         // screen coordinates
    RECT normal_rect{};  // the restored position
    POINT min_position{-1, -1};
    POINT max_position{-1, -1};
    State state = State::normal;
    DWORD thread_id = 0;
    bool message_only = false;
    bool published = false;
    bool destroying = false;
    std::map<UINT, DWORD> message_filter;
};

struct WindowClass {
    ATOM atom = 0;
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon_small = nullptr;
    int window_count = 0;
};

std::recursive_mutex& mutex();
std::shared_ptr<Window> find(HWND hwnd);  // own, live windows only
std::vector<HWND> top_level();            // own top-level windows, topmost first
void move_to_top(HWND hwnd);              // in its sibling list

DWORD current_thread_id();

// The window procedure, through the subclass chain (if any); 0 for a
// window that is not this process's.
LRESULT call(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// WM_SIZE's wParam for the window's state.
WPARAM size_type(HWND hwnd);

// Publishes (or republishes after a change) a top-level window for the
// other processes.
void republish(const Window& w);

inline HWND const kDesktop = reinterpret_cast<HWND>(uintptr_t(0x10010));
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

}  // namespace win::wnd
