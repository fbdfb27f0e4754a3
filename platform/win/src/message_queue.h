// The per-thread message queues. A thread gets its queue when it first
// creates a window or looks for a message; PostMessageW to one of this
// process's windows puts the message into the queue of the window's thread
// and wakes that thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"

namespace win::msgq {

// A message sent from another process, waiting for the window's thread to
// run its procedure and answer.
struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    std::string reply_path;
    uint64_t call_id;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse_ms;
    TIMERPROC proc;
    std::chrono::steady_clock::time_point due;
};

struct Queue {
    Queue();
    ~Queue();
    void wake();

    DWORD thread_id = 0;
    int event_fd = -1;
    std::mutex mutex;
    std::deque<MSG> posted;
    std::deque<SentMessage> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quit_code = 0;
};

std::shared_ptr<Queue> current();
std::shared_ptr<Queue> of_thread(DWORD thread_id);

// False with ERROR_INVALID_THREAD_ID when the thread has no queue.
bool post(DWORD thread_id, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
bool queue_sent(DWORD thread_id, SentMessage sent);

// Drops the timers of a window that is going away.
void kill_window_timers(DWORD thread_id, HWND hwnd);

}  // namespace win::msgq
