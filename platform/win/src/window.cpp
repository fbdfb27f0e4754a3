// Window classes, window creation and destruction, window properties and the
// search for windows of this and other processes.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "message_atoms.h"
#include "message_queue.h"
#include "message_socket.h"
#include "win/unicode.h"
#include "window_shared.h"
#include "window_table.h"

namespace win::wnd {
namespace {

struct Tables {
    std::map<uintptr_t, std::shared_ptr<Window>> windows;
    std::vector<HWND> top_level;                    // topmost first
    std::vector<HWND> message_only;                 // HWND_MESSAGE children
    std::map<std::u16string, WindowClass> classes;  // by folded name
};

Tables& tables() {
    static Tables* t = new Tables;
    return *t;
}

std::vector<HWND>* siblings_of(Tables& t, const Window& w) {
    if (w.message_only) return &t.message_only;
    if (w.parent) {
        auto p = t.windows.find(uintptr_t(w.parent));
        return p == t.windows.end() ? nullptr : &p->second->children;
    }
    return &t.top_level;
}

WindowClass* find_class(LPCWSTR name) {
    Tables& t = tables();
    if (!name) return nullptr;
    if (IS_INTRESOURCE(name)) {
        ATOM atom = ATOM(uintptr_t(name));
        for (auto& [key, c] : t.classes)
            if (c.atom == atom) return &c;
        return nullptr;
    }
    auto it = t.classes.find(fold_case(std::u16string_view(name)));
    return it == t.classes.end() ? nullptr : &it->second;
}

bool class_matches(const std::u16string& class_name, LPCWSTR wanted) {
    if (!wanted) return true;
    if (IS_INTRESOURCE(wanted)) {
        auto name = atoms::name_of(UINT(uintptr_t(wanted)));
        return name && equal_no_case(*name, class_name);
    }
    return equal_no_case(class_name, wanted);
}

bool title_matches(const std::u16string& title, LPCWSTR wanted) { return !wanted || equal_no_case(title, wanted); }

int copy_out(const std::u16string& s, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    int n = std::min<int>(int(s.size()), size - 1);
    std::memcpy(buffer, s.data(), size_t(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

void destroy_tree(HWND hwnd);

}  // namespace

std::recursive_mutex& mutex() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

std::shared_ptr<Window> find(HWND hwnd) {
    std::lock_guard lock(mutex());
    auto& w = tables().windows;
    auto it = w.find(uintptr_t(hwnd));
    return it == w.end() ? nullptr : it->second;
}

std::vector<HWND> top_level() {
    std::lock_guard lock(mutex());
    return tables().top_level;
}

void move_to_top(HWND hwnd) {
    std::lock_guard lock(mutex());
    auto w = find(hwnd);
    if (!w) return;
    auto* list = siblings_of(tables(), *w);
    if (!list) return;
    list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
    list->insert(list->begin(), hwnd);
}

DWORD current_thread_id() { return DWORD(syscall(SYS_gettid)); }

LRESULT call(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    WNDPROC proc;
    {
        std::lock_guard lock(mutex());
        auto w = find(hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    return proc ? proc(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
}

void republish(const Window& w) {
    if (w.parent || w.message_only) return;
    window_shared::PublishedWindow p;
    p.hwnd = w.hwnd;
    p.pid = getpid();
    p.thread_id = w.thread_id;
    p.class_name = w.class_name;
    p.title = w.title;
    p.socket_path = msgsock::path();
    p.visible = w.style & WS_VISIBLE;
    window_shared::publish(p);
}

namespace {

// Windows of this process are unpublished at exit; a crash leaves entries
// that the readers skip because their process is gone.
struct Unpublisher {
    ~Unpublisher() {
        std::lock_guard lock(mutex());
        for (auto& [h, w] : tables().windows)
            if (w->published) window_shared::unpublish(w->hwnd);
    }
};
Unpublisher unpublisher;

void destroy_tree(HWND hwnd) {
    std::vector<HWND> owned, children;
    {
        std::lock_guard lock(mutex());
        auto w = find(hwnd);
        if (!w || w->destroying) return;
        w->destroying = true;
        for (auto& [h, other] : tables().windows)
            if (other->owner == hwnd && !other->destroying) owned.push_back(other->hwnd);
    }
    for (HWND o : owned) destroy_tree(o);
    call(hwnd, WM_DESTROY, 0, 0);
    {
        std::lock_guard lock(mutex());
        if (auto w = find(hwnd)) children = w->children;
    }
    for (HWND c : children) destroy_tree(c);
    call(hwnd, WM_NCDESTROY, 0, 0);

    std::lock_guard lock(mutex());
    auto w = find(hwnd);
    if (!w) return;
    Tables& t = tables();
    if (auto* list = siblings_of(t, *w)) list->erase(std::remove(list->begin(), list->end(), hwnd), list->end());
    if (WindowClass* c = find_class(MAKEINTATOM(w->class_atom))) --c->window_count;
    if (w->published) window_shared::unpublish(hwnd);
    msgq::kill_window_timers(w->thread_id, hwnd);
    w->subclasses.clear();
    t.windows.erase(uintptr_t(hwnd));
}

}  // namespace
}  // namespace win::wnd

using namespace win;
using wnd::Window;

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 ||
        wc->cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name = IS_INTRESOURCE(wc->lpszClassName)
                              ? atoms::name_of(UINT(uintptr_t(wc->lpszClassName))).value_or(u"")
                              : std::u16string(wc->lpszClassName);
    std::lock_guard lock(wnd::mutex());
    auto& classes = wnd::tables().classes;
    std::u16string key = fold_case(name);
    if (name.empty() || classes.count(key)) {
        SetLastError(name.empty() ? ERROR_INVALID_PARAMETER : ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM atom = ATOM(atoms::add(name));
    if (!atom) return 0;
    wnd::WindowClass c;
    c.atom = atom;
    c.name = name;
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.cls_extra = wc->cbClsExtra;
    c.wnd_extra = wc->cbWndExtra;
    c.instance = wc->hInstance;
    c.icon = wc->hIcon;
    c.cursor = wc->hCursor;
    c.background = wc->hbrBackground;
    c.icon_small = wc->hIconSm;
    classes.emplace(key, c);
    return atom;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex{sizeof ex, wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra,    wc->hInstance,
                   wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    std::lock_guard lock(wnd::mutex());
    wnd::WindowClass* c = wnd::find_class(lpClassName);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->window_count > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    wnd::tables().classes.erase(fold_case(c->name));
    return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR lpszClass, LPWNDCLASSEXW wc) {
    std::lock_guard lock(wnd::mutex());
    wnd::WindowClass* c = wnd::find_class(lpszClass);
    if (!c || !wc) {
        SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style,      c->proc, c->cls_extra,    c->wnd_extra, c->instance, c->icon,
                      c->cursor,           c->background, nullptr, c->name.c_str(), c->icon_small};
    return TRUE;
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    auto w = std::make_shared<Window>();
    {
        std::lock_guard lock(wnd::mutex());
        wnd::WindowClass* c = wnd::find_class(lpClassName);
        if (!c) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        bool child = dwStyle & WS_CHILD;
        std::shared_ptr<Window> parent;
        if (hWndParent == HWND_MESSAGE) {
            w->message_only = true;
        } else if (hWndParent) {
            parent = wnd::find(hWndParent);
            if (!parent) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        } else if (child) {
            SetLastError(1406L);  // ERROR_TLW_WITH_WSCHILD: a child window needs a parent
            return nullptr;
        }
        w->hwnd = window_shared::allocate_hwnd();
        w->class_atom = c->atom;
        w->class_name = c->name;
        w->proc = c->proc;
        w->style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        w->ex_style = dwExStyle;
        w->instance = hInstance;
        w->extra.assign(size_t(c->wnd_extra), 0);
        w->thread_id = wnd::current_thread_id();
        if (child && parent) {
            w->parent = parent->hwnd;
            w->id = LONG_PTR(hMenu);
        } else if (parent) {
            // The owner of a top-level window is always a top-level window.
            std::shared_ptr<Window> root = parent;
            while (root->parent)
                if (auto up = wnd::find(root->parent))
                    root = up;
                else
                    break;
            w->owner = root->hwnd;
        }
        int x = X, y = Y, cx = nWidth, cy = nHeight;
        if (child || w->message_only) {
            if (x == CW_USEDEFAULT) x = y = 0;
            if (cx == CW_USEDEFAULT) cx = cy = 0;
        } else {
            if (x == CW_USEDEFAULT) x = y = 100;
            if (cx == CW_USEDEFAULT) {
                cx = 1280;
                cy = 720;
            }
        }
        // A child's rectangle is kept in its parent's client coordinates.
        w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
        w->normal_rect = w->rect;
        ++c->window_count;
        auto& t = wnd::tables();
        t.windows[uintptr_t(w->hwnd)] = w;
        if (auto* list = wnd::siblings_of(t, *w)) list->insert(list->begin(), w->hwnd);
    }
    msgq::current();
    if (!w->parent && !w->message_only) {
        std::lock_guard lock(wnd::mutex());
        w->published = true;
        wnd::republish(*w);
    }

    CREATESTRUCTW cs{lpParam, hInstance, hMenu,         hWndParent,   nHeight,     nWidth,
                     Y,       X,         LONG(dwStyle), lpWindowName, lpClassName, dwExStyle};
    HWND hwnd = w->hwnd;
    if (!wnd::call(hwnd, WM_NCCREATE, 0, LPARAM(&cs)) || wnd::call(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (dwStyle & WS_VISIBLE) {
        int show = (dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
        ShowWindow(hwnd, show);
    } else if (dwStyle & (WS_MAXIMIZE | WS_MINIMIZE)) {
        ShowWindow(hwnd, (dwStyle & WS_MAXIMIZE) ? SW_MAXIMIZE : SW_MINIMIZE);
        ShowWindow(hwnd, SW_HIDE);
    }
    return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    auto w = wnd::find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->thread_id != wnd::current_thread_id()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    wnd::destroy_tree(hWnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) {
    if (!hWnd) return FALSE;
    if (hWnd == wnd::kDesktop || wnd::find(hWnd)) return TRUE;
    return window_shared::read_published(hWnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) return hWnd == wnd::kDesktop || window_shared::read_published(hWnd);
    return !(w->style & WS_DISABLED);
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    bool was_disabled;
    {
        std::lock_guard lock(wnd::mutex());
        auto w = wnd::find(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        was_disabled = w->style & WS_DISABLED;
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (was_disabled == !bEnable) return was_disabled;
    wnd::call(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
    std::lock_guard lock(wnd::mutex());
    for (auto w = wnd::find(hWnd); w && w->parent; w = wnd::find(w->parent))
        if (w->parent == hWndParent) return TRUE;
    return FALSE;
}

int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    std::u16string name;
    if (hWnd == wnd::kDesktop) {
        name = u"#32769";
    } else if (auto w = wnd::find(hWnd)) {
        std::lock_guard lock(wnd::mutex());
        name = w->class_name;
    } else if (auto p = window_shared::read_published(hWnd)) {
        name = p->class_name;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!lpClassName || nMaxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return wnd::copy_out(name, lpClassName, nMaxCount);
}

int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (lpString && nMaxCount > 0) lpString[0] = 0;
    if (wnd::find(hWnd)) {
        if (!lpString || nMaxCount <= 0) return 0;
        return int(wnd::call(hWnd, WM_GETTEXT, WPARAM(nMaxCount), LPARAM(lpString)));
    }
    if (auto p = window_shared::read_published(hWnd)) return wnd::copy_out(p->title, lpString, nMaxCount);
    if (hWnd != wnd::kDesktop) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

int WINAPI GetWindowTextLengthW(HWND hWnd) {
    if (wnd::find(hWnd)) return int(wnd::call(hWnd, WM_GETTEXTLENGTH, 0, 0));
    if (auto p = window_shared::read_published(hWnd)) return int(p->title.size());
    if (hWnd != wnd::kDesktop) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!wnd::find(hWnd)) {
        // Text is a pointer: it cannot travel to another process's window.
        SetLastError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return wnd::call(hWnd, WM_SETTEXT, 0, LPARAM(lpString)) ? TRUE : FALSE;
}

HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
    struct Candidate {
        HWND hwnd;
        std::u16string class_name, title;
    };
    std::vector<Candidate> list;
    {
        std::lock_guard lock(wnd::mutex());
        auto& t = wnd::tables();
        std::vector<HWND> own;
        if (!hWndParent || hWndParent == wnd::kDesktop) {
            own = t.top_level;
        } else if (hWndParent == HWND_MESSAGE) {
            own = t.message_only;
        } else if (auto p = wnd::find(hWndParent)) {
            own = p->children;
        } else {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        for (HWND h : own)
            if (auto w = wnd::find(h)) list.push_back({h, w->class_name, w->title});
    }
    if (!hWndParent || hWndParent == wnd::kDesktop)
        for (auto& p : window_shared::list_published()) list.push_back({p.hwnd, p.class_name, p.title});

    size_t start = 0;
    if (hWndChildAfter) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Candidate& c) { return c.hwnd == hWndChildAfter; });
        if (it == list.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        start = size_t(it - list.begin()) + 1;
    }
    for (size_t i = start; i < list.size(); ++i)
        if (wnd::class_matches(list[i].class_name, lpszClass) && wnd::title_matches(list[i].title, lpszWindow))
            return list[i].hwnd;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<HWND> all = wnd::top_level();
    for (auto& p : window_shared::list_published()) all.push_back(p.hwnd);
    for (HWND h : all)
        if (IsWindow(h) && !lpEnumFunc(h, lParam)) break;
    return TRUE;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    if (auto w = wnd::find(hWnd)) {
        if (lpdwProcessId) *lpdwProcessId = DWORD(getpid());
        return w->thread_id;
    }
    if (auto p = window_shared::read_published(hWnd)) {
        if (lpdwProcessId) *lpdwProcessId = DWORD(p->pid);
        return p->thread_id;
    }
    if (lpdwProcessId) *lpdwProcessId = 0;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

HWND WINAPI GetParent(HWND hWnd) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) {
        if (!IsWindow(hWnd)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWndChild);
    auto np = hWndNewParent ? wnd::find(hWndNewParent) : nullptr;
    if (!w || (hWndNewParent && !np) || hWndChild == hWndNewParent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old = w->parent ? w->parent : wnd::kDesktop;
    auto& t = wnd::tables();
    if (auto* list = wnd::siblings_of(t, *w))
        list->erase(std::remove(list->begin(), list->end(), hWndChild), list->end());
    bool was_top = !w->parent && !w->message_only;
    w->parent = np ? np->hwnd : nullptr;
    w->message_only = false;
    if (auto* list = wnd::siblings_of(t, *w)) list->insert(list->begin(), hWndChild);
    if (was_top && w->parent && w->published) {
        window_shared::unpublish(hWndChild);
        w->published = false;
    } else if (!w->parent && !w->published) {
        w->published = true;
        wnd::republish(*w);
    }
    return old;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hwnd);
    if (!w) {
        if (!IsWindow(hwnd)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return hwnd == wnd::kDesktop ? nullptr : (gaFlags == GA_PARENT && IsWindow(hwnd) ? wnd::kDesktop : nullptr);
    }
    switch (gaFlags) {
        case GA_PARENT:
            return w->parent ? w->parent : w->message_only ? HWND_MESSAGE : wnd::kDesktop;
        case GA_ROOT:
        case GA_ROOTOWNER: {
            while (w->parent)
                if (auto up = wnd::find(w->parent))
                    w = up;
                else
                    break;
            if (gaFlags == GA_ROOTOWNER) {
                while (w->owner)
                    if (auto up = wnd::find(w->owner))
                        w = up;
                    else
                        break;
            }
            return w->hwnd;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (uCmd == GW_OWNER) return w->owner;
    if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    auto* list = wnd::siblings_of(wnd::tables(), *w);
    if (!list || list->empty()) return nullptr;
    auto it = std::find(list->begin(), list->end(), hWnd);
    switch (uCmd) {
        case GW_HWNDFIRST:
            return list->front();
        case GW_HWNDLAST:
            return list->back();
        case GW_HWNDNEXT:
            return it != list->end() && it + 1 != list->end() ? *(it + 1) : nullptr;
        case GW_HWNDPREV:
            return it != list->end() && it != list->begin() ? *(it - 1) : nullptr;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND WINAPI GetDesktopWindow() { return wnd::kDesktop; }

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) {
        if (auto p = window_shared::read_published(hWnd); p && nIndex == GWL_STYLE)
            return LONG_PTR(p->visible ? WS_VISIBLE : 0);
        SetLastError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
        case GWLP_WNDPROC:
            return LONG_PTR(w->proc);
        case GWLP_HINSTANCE:
            return LONG_PTR(w->instance);
        case GWLP_HWNDPARENT:
            return LONG_PTR(w->parent ? w->parent : w->owner);
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            return LONG_PTR(LONG(w->style));
        case GWL_EXSTYLE:
            return LONG_PTR(LONG(w->ex_style));
        case GWLP_USERDATA:
            return w->user_data;
    }
    if (nIndex >= 0 && size_t(nIndex) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
        return v;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hWnd);
    if (!w) {
        SetLastError(IsWindow(hWnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old;
    switch (nIndex) {
        case GWLP_WNDPROC:
            old = LONG_PTR(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
            return old;
        case GWLP_HINSTANCE:
            old = LONG_PTR(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return old;
        case GWLP_HWNDPARENT:
            old = LONG_PTR(w->owner);
            if (!w->parent) w->owner = reinterpret_cast<HWND>(dwNewLong);
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = dwNewLong;
            return old;
        case GWL_STYLE:
            old = LONG_PTR(LONG(w->style));
            w->style = DWORD(dwNewLong);
            if (w->published) wnd::republish(*w);
            return old;
        case GWL_EXSTYLE:
            old = LONG_PTR(LONG(w->ex_style));
            w->ex_style = DWORD(dwNewLong);
            return old;
        case GWLP_USERDATA:
            old = w->user_data;
            w->user_data = dwNewLong;
            return old;
    }
    if (nIndex >= 0 && size_t(nIndex) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(&old, w->extra.data() + nIndex, sizeof old);
        std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
        return old;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
    if (nIndex >= 0) {
        std::lock_guard lock(wnd::mutex());
        auto w = wnd::find(hWnd);
        if (w && size_t(nIndex) + sizeof(LONG) <= w->extra.size()) {
            LONG v;
            std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
            return v;
        }
    }
    return LONG(GetWindowLongPtrW(hWnd, nIndex));
}

LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
    if (nIndex >= 0) {
        std::lock_guard lock(wnd::mutex());
        auto w = wnd::find(hWnd);
        if (w && size_t(nIndex) + sizeof(LONG) <= w->extra.size()) {
            LONG v;
            std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
            std::memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof dwNewLong);
            return v;
        }
    }
    return LONG(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (!lpPrevWndFunc) return 0;
    return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

int WINAPI GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXSCREEN:
            return wnd::kScreenWidth;
        case SM_CYSCREEN:
            return wnd::kScreenHeight;
        case SM_CMONITORS:
            return 1;
        default:
            return 0;
    }
}

}  // extern "C"
