// What the processes of one user share about windows: the runtime folder,
// the window handle counter and the published top-level windows.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/base.h"

namespace win::window_shared {

// Created with mode 0700 on first use; empty when it cannot be made.
const std::string& runtime_dir();

// Runs fn with the file open and locked (flock, exclusive); false when the
// file cannot be opened.
bool with_locked_file(const std::string& path, const std::function<void(int fd)>& fn);

// A handle no other live window of this user has. Falls back to a
// process-local counter when the runtime folder is unusable.
HWND allocate_hwnd();

bool process_alive(pid_t pid);

// One-line values in the shared files: UTF-8 with "\", CR and LF escaped.
std::string escape_line(std::u16string_view s);
std::u16string unescape_line(std::string_view s);

struct PublishedWindow {
    HWND hwnd = nullptr;
    pid_t pid = 0;
    DWORD thread_id = 0;
    std::u16string class_name;
    std::u16string title;
    std::string socket_path;
    bool visible = false;
};

void publish(const PublishedWindow& w);
void unpublish(HWND hwnd);
// Another live process's window; nullopt for own, unknown or stale ones.
std::optional<PublishedWindow> read_published(HWND hwnd);
// Other live processes' windows, newest first (the order windows stack in).
std::vector<PublishedWindow> list_published();

}  // namespace win::window_shared
