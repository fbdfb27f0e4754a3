// Per-thread queues, the message loop functions, timers, posting and
// sending. Sent messages between threads of this process run on the
// sender's thread (a direct call); only messages from other processes wait
// for the window's own thread.
#include "message_queue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "message_atoms.h"
#include "message_socket.h"
#include "win/unicode.h"
#include "window_table.h"

namespace win::msgq {
namespace {

// Gives each thread a queue of posted messages, messages sent by other processes, timers and a
// quit flag, and runs the loop that empties it. Other threads find a queue by thread id in the
// registry, add to it under its mutex and then write its eventfd to end the owner's poll.
// get_message drains the process socket if its thread is the reader, runs the sent messages, then
// takes one message or sleeps. Timers are never posted: a due one becomes WM_TIMER only when its
// thread looks for messages. Posting and sending try the windows of this process first and the
// socket of another process second.
struct Registry {
    std::mutex mutex;
    // Weak pointers, so the registry does not keep the queue of a finished thread alive.
    std::map<DWORD, std::weak_ptr<Queue>> queues;
    // Guarded by the registry mutex. It starts at 1 because SetTimer returns 0 for failure.
    UINT_PTR next_timer_id = 1;
};

// Allocated once and never deleted, so a Holder destroyed late in the shutdown of the process
// still finds the registry.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// Owns the calling thread's queue. Its destructor runs at thread exit and removes the id, after
// which of_thread finds nothing and posts to that thread fail.
struct Holder {
    std::shared_ptr<Queue> queue;
    ~Holder() {
        if (!queue) return;
        std::lock_guard lock(registry().mutex);
        registry().queues.erase(queue->thread_id);
    }
};

thread_local Holder holder;

// Milliseconds of the monotonic clock: 5 s and 250000000 ns give 5250. The cast to DWORD makes the
// count wrap to 0 after about 49.7 days.
DWORD tick_count() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return DWORD(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

}  // namespace

// The eventfd must not block, because get_message also reads it after a poll that ended by
// timeout, when its counter may be 0.
Queue::Queue() : thread_id(wnd::current_thread_id()), event_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Queue::~Queue() {
    if (event_fd >= 0) close(event_fd);
}

// The eventfd adds up its writes, so a wake that comes before the poll is not lost, and several
// wakes are cleared by one read.
void Queue::wake() {
    uint64_t one = 1;
    if (event_fd >= 0) (void)!write(event_fd, &one, sizeof one);
}

std::shared_ptr<Queue> current() {
    if (!holder.queue) {
        holder.queue = std::make_shared<Queue>();
        // The lock is for the map only; holder is thread-local and needs none.
        std::lock_guard lock(registry().mutex);
        registry().queues[holder.queue->thread_id] = holder.queue;
    }
    return holder.queue;
}

// Null for an unknown thread or a queue already destroyed. The shared pointer keeps the queue
// alive while the caller uses it, even if its thread ends meanwhile.
std::shared_ptr<Queue> of_thread(DWORD thread_id) {
    std::lock_guard lock(registry().mutex);
    auto it = registry().queues.find(thread_id);
    return it == registry().queues.end() ? nullptr : it->second.lock();
}

bool post(DWORD thread_id, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto q = of_thread(thread_id);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return false;
    }
    {
        std::lock_guard lock(q->mutex);
        if (q->posted.size() >= 10000) {  // the Windows per-queue limit
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return false;
        }
        q->posted.push_back(MSG{hwnd, message, wparam, lparam, tick_count(), {0, 0}, 0});
    }
    // The message goes in before the wake, so the woken thread is sure to find it; the mutex is
    // already free by then.
    q->wake();
    return true;
}

// Has no size limit and sets no error. On false the caller still owes the sender an answer, which
// msgsock::drain gives.
bool queue_sent(DWORD thread_id, SentMessage sent) {
    auto q = of_thread(thread_id);
    if (!q) return false;
    {
        std::lock_guard lock(q->mutex);
        q->sent.push_back(std::move(sent));
    }
    q->wake();
    return true;
}

void kill_window_timers(DWORD thread_id, HWND hwnd) {
    auto q = of_thread(thread_id);
    if (!q) return;
    std::lock_guard lock(q->mutex);
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

namespace {

// A null hwnd accepts every message, -1 only those without a window, and another handle that
// window and its children. Both ends of the range count, and 0 with 0 turns the range off.
bool matches(const MSG& m, HWND hwnd, UINT min, UINT max) {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
        return false;
    }
    return (min == 0 && max == 0) || (m.message >= min && m.message <= max);
}

void run_sent(Queue& q) {
    for (;;) {
        SentMessage s;
        {
            // The lock covers only the removal. The procedure called below may post to this same
            // queue, which would deadlock if the mutex were still held.
            std::lock_guard lock(q.mutex);
            if (q.sent.empty()) return;
            s = std::move(q.sent.front());
            q.sent.pop_front();
        }
        LRESULT r = wnd::call(s.hwnd, s.message, s.wparam, s.lparam);
        // The sender in the other process is waiting for this answer, so each call is answered
        // before the next one starts.
        msgsock::reply(s.reply_path, s.call_id, r);
    }
}

// One look at the queue: a posted message, then WM_QUIT, then a due timer.
// On nothing, *wait_ms says how long until the next timer (-1: none).
bool take(Queue& q, MSG* out, HWND hwnd, UINT min, UINT max, bool remove, int* wait_ms) {
    std::lock_guard lock(q.mutex);
    // The oldest match wins, and messages passed over keep their place for a later call with
    // another filter.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!matches(*it, hwnd, min, max)) continue;
        *out = *it;
        if (remove) q.posted.erase(it);
        return true;
    }
    // Reached only when no posted message matches, so messages already waiting are delivered
    // before the quit. The filter does not apply to WM_QUIT, and a peek without removal leaves the
    // flag set.
    if (q.quit) {
        *out = MSG{nullptr, WM_QUIT, WPARAM(q.quit_code), 0, tick_count(), {0, 0}, 0};
        if (remove) q.quit = false;
        return true;
    }
    auto now = std::chrono::steady_clock::now();
    *wait_ms = -1;
    for (Timer& t : q.timers) {
        MSG m{t.hwnd, WM_TIMER, t.id, LPARAM(t.proc), tick_count(), {0, 0}, 0};
        if (t.due <= now && matches(m, hwnd, min, max)) {
            *out = m;
            // The next time counts from now and not from the old due time, so missed periods fold
            // into one message: a 100 ms timer seen 350 ms late fires once, then 100 ms from now.
            if (remove) t.due = now + std::chrono::milliseconds(t.elapse_ms);
            return true;
        }
        // The cast cuts off fractions, so 1 is added to keep poll from ending early: 4.6 ms left
        // becomes 4, then 5.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count() + 1;
        if (left < 0) left = 0;
        if (*wait_ms < 0 || left < *wait_ms) *wait_ms = int(left);
    }
    return false;
}

// Returns TRUE with a message, FALSE only when wait is false and nothing is there, and -1 on a bad
// argument. Callers must tell -1 from TRUE.
BOOL get_message(MSG* out, HWND hwnd, UINT min, UINT max, UINT flags, bool wait) {
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !wnd::find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto q = current();
    bool reader = msgsock::fd() >= 0 && msgsock::reader_thread() == q->thread_id;
    for (;;) {
        // The socket is drained first so that messages just arrived for this thread's windows are
        // seen in the same pass; sent messages then run ahead of posted ones.
        if (reader) msgsock::drain();
        run_sent(*q);
        int wait_ms = -1;
        if (take(*q, out, hwnd, min, max, !wait ? (flags & PM_REMOVE) : true, &wait_ms)) return TRUE;
        if (!wait) return FALSE;
        // poll skips a negative descriptor, so a thread that is not the reader waits only for its
        // own eventfd and the next timer.
        pollfd fds[2] = {{q->event_fd, POLLIN, 0}, {reader ? msgsock::fd() : -1, POLLIN, 0}};
        poll(fds, 2, wait_ms);
        // Reading sets the counter back to 0, or the next poll would return at once. No message is
        // lost by it, since the loop looks at the queue again before it sleeps.
        uint64_t count;
        (void)!read(q->event_fd, &count, sizeof count);
    }
}

}  // namespace
}  // namespace win::msgq

using namespace win;

extern "C" {

UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
    if (!lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return atoms::add(lpString);
}

UINT WINAPI RegisterWindowMessageA(LPCSTR lpString) {
    if (!lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name;
    // Each byte becomes one unit, so an ASCII name gets the same id here as in the wide version.
    for (const char* p = lpString; *p; ++p) name += char16_t(static_cast<unsigned char>(*p));
    return atoms::add(name);
}

BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return msgq::post(idThread, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // current() creates the queue if the thread has none yet, so the post finds it.
    if (!hWnd) return PostThreadMessageW(msgq::current()->thread_id, Msg, wParam, lParam);
    if (hWnd == HWND_BROADCAST) {
        // Each window is posted to on its own and failures are ignored; a broadcast returns TRUE
        // in any case.
        for (HWND h : wnd::top_level()) PostMessageW(h, Msg, wParam, lParam);
        for (auto& p : window_shared::list_published()) msgsock::post(p, Msg, wParam, lParam);
        return TRUE;
    }
    if (auto w = wnd::find(hWnd)) return msgq::post(w->thread_id, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
    if (auto p = window_shared::read_published(hWnd)) return msgsock::post(*p, Msg, wParam, lParam) ? TRUE : FALSE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

// A window of this process is called directly on the caller's thread. For another process the call
// waits without a time limit and returns 0 if no answer can come.
LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (wnd::find(hWnd)) return wnd::call(hWnd, Msg, wParam, lParam);
    if (auto p = window_shared::read_published(hWnd)) {
        LRESULT r = 0;
        msgsock::send(*p, Msg, wParam, lParam, INFINITE, &r);
        return r;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                                   PDWORD_PTR lpdwResult) {
    LRESULT r = 0;
    if (wnd::find(hWnd)) {
        r = wnd::call(hWnd, Msg, wParam, lParam);
    } else if (auto p = window_shared::read_published(hWnd)) {
        // uTimeout bounds only this wait for another process; send has already set the error when
        // it fails.
        if (!msgsock::send(*p, Msg, wParam, lParam, uTimeout, &r)) return 0;
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwResult) *lpdwResult = DWORD_PTR(r);
    return 1;
}

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    BOOL r = msgq::get_message(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE, true);
    // r is tested first because lpMsg may be null when the result is -1.
    if (r == TRUE && lpMsg->message == WM_QUIT) return FALSE;
    return r;
}

BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    BOOL r = msgq::get_message(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, wRemoveMsg, false);
    // The comparison turns the error result -1 into FALSE, so callers never take it for a message.
    return r == TRUE;
}

BOOL WINAPI WaitMessage() {
    auto q = msgq::current();
    bool reader = msgsock::fd() >= 0 && msgsock::reader_thread() == q->thread_id;
    MSG m;
    // The peek also drains the socket and runs sent messages, and it leaves what it finds in the
    // queue for the caller.
    if (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    pollfd fds[2] = {{q->event_fd, POLLIN, 0}, {reader ? msgsock::fd() : -1, POLLIN, 0}};
    poll(fds, 2, -1);
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    // A WM_TIMER with an lParam carries the timer's function, which is called instead of the
    // window procedure. Timers without a window can therefore work too.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, UINT_PTR(lpMsg->wParam), lpMsg->time);
        return 0;
    }
    if (!lpMsg->hwnd) return 0;
    if (!wnd::find(lpMsg->hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return wnd::call(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// Quit is a flag and not a queued message, so a second call before it is taken only replaces the
// exit code.
VOID WINAPI PostQuitMessage(int nExitCode) {
    auto q = msgq::current();
    {
        std::lock_guard lock(q->mutex);
        q->quit = true;
        q->quit_code = nExitCode;
    }
    q->wake();
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::shared_ptr<msgq::Queue> q;
    if (hWnd) {
        auto w = wnd::find(hWnd);
        // Timers live in the calling thread's queue, so only the window's own thread may set one
        // for it.
        if (!w || w->thread_id != wnd::current_thread_id()) {
            SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    q = msgq::current();
    // An interval of 0 becomes 10 ms.
    uElapse = std::clamp<UINT>(uElapse, 10, 0x7FFFFFFF);
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(uElapse);
    std::lock_guard lock(q->mutex);
    for (msgq::Timer& t : q->timers) {
        // The same window and id rearm the existing timer instead of adding a second. Without a
        // window, id 0 always asks for a new timer.
        if (t.hwnd == hWnd && t.id == nIDEvent && (hWnd || nIDEvent)) {
            t.elapse_ms = uElapse;
            t.proc = lpTimerFunc;
            t.due = due;
            return hWnd ? 1 : nIDEvent;
        }
    }
    UINT_PTR id = nIDEvent;
    if (!hWnd) {
        // Here the registry mutex is taken while the queue's is held. Keep that order: code that
        // held the registry and then locked a queue could deadlock with this.
        std::lock_guard reg(msgq::registry().mutex);
        // The id asked for is replaced: with no window, id 7 and no such timer, the first call
        // returns 1, and 1 is what KillTimer then needs.
        id = msgq::registry().next_timer_id++;
    }
    q->timers.push_back(msgq::Timer{hWnd, id, uElapse, lpTimerFunc, due});
    q->wake();
    return hWnd ? 1 : id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    auto q = msgq::current();
    std::lock_guard lock(q->mutex);
    size_t before = q->timers.size();
    std::erase_if(q->timers, [&](const msgq::Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    // Drops WM_TIMER messages already posted for this timer, so none arrives after the kill. They
    // do not count as a timer found.
    std::erase_if(q->posted,
                  [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hWnd && m.wParam == uIDEvent; });
    if (q->timers.size() == before) {
        SetLastError(ERROR_TIMER_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI ChangeWindowMessageFilterEx(HWND hwnd, UINT message, DWORD action, PCHANGEFILTERSTRUCT filter) {
    if (filter && filter->cbSize != sizeof(CHANGEFILTERSTRUCT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (action > MSGFLT_DISALLOW) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hwnd);
    if (!w) {
        // A window that exists but is not in this process's table gives access denied, not an
        // invalid handle.
        SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD status = MSGFLTINFO_NONE;
    if (action == MSGFLT_RESET) {
        // A reset clears the entries of all messages for this window, not just the given one.
        w->message_filter.clear();
    } else {
        auto it = w->message_filter.find(message);
        // Only a repeat of the same action is reported: a second MSGFLT_ALLOW for one message
        // gives ALREADYALLOWED, while a change from allow to disallow gives NONE.
        if (it != w->message_filter.end() && it->second == action)
            status = action == MSGFLT_ALLOW ? MSGFLTINFO_ALREADYALLOWED_FORWND : MSGFLTINFO_ALREADYDISALLOWED_FORWND;
        w->message_filter[message] = action;
    }
    if (filter) filter->ExtStatus = status;
    return TRUE;
}

// Every process here runs at one integrity level, so nothing is filtered.
BOOL WINAPI ChangeWindowMessageFilter(UINT message, DWORD dwFlag) {
    (void)message;
    return dwFlag == MSGFLT_ADD || dwFlag == MSGFLT_REMOVE;
}

}  // extern "C"

namespace win::window {

std::string runtime_dir() { return window_shared::runtime_dir(); }

// MSGFLT_RESET means that no choice is stored for this message, or that the window is not in this
// process.
DWORD message_filter_action(HWND hwnd, UINT message) {
    std::lock_guard lock(wnd::mutex());
    auto w = wnd::find(hwnd);
    if (!w) return MSGFLT_RESET;
    auto it = w->message_filter.find(message);
    return it == w->message_filter.end() ? DWORD(MSGFLT_RESET) : it->second;
}

}  // namespace win::window
