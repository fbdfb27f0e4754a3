// The runtime folder's layout:
//   hwnd.counter      the next window handle, 4 bytes, under flock
//   atoms             registered names, one "0xC0DE name" line each, under flock
//   windows/<hwnd>    one file per published top-level window, "key=value" lines
//   sockets/<pid>     each process's datagram socket for messages
// Window files are written to a temporary name and renamed, so a reader never
// sees half a file; entries of dead processes are skipped and removed.
#include "window_shared.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "win/unicode.h"

namespace win::window_shared {
namespace {

// Handles run from the first to the last value in steps of 2, and fit the eight hex digits of a
// window's file name.
constexpr uint32_t kFirstHandle = 0x10020;
constexpr uint32_t kLastHandle = 0x7FFFFFF0;

// A directory that already exists counts as success, but another kind of file under that name does
// not. One level is created, so the parent must exist.
bool make_dir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) return true;
    struct stat st;
    return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The first usable choice wins: the explicit override, then a writable session directory, then a
// per-user directory under /tmp. An empty result means the folders could not be made, and callers
// then do without sharing.
std::string resolve_runtime_dir() {
    std::string dir;
    if (const char* e = std::getenv("SCRIBEX_RUNTIME_DIR"); e && *e) {
        dir = e;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x && access(x, W_OK) == 0) {
        dir = std::string(x) + "/scribex";
    } else {
        dir = "/tmp/scribex-" + std::to_string(getuid());
    }
    if (!make_dir(dir) || !make_dir(dir + "/windows") || !make_dir(dir + "/sockets")) return {};
    return dir;
}

std::string window_file(HWND hwnd) {
    char name[32];
    // Handle 0x10020 becomes 00010020. list_published accepts just this form, eight lowercase hex
    // digits, so the two must change together.
    std::snprintf(name, sizeof name, "/windows/%08x", unsigned(uintptr_t(hwnd)));
    return runtime_dir() + name;
}

std::optional<PublishedWindow> parse(HWND hwnd, const std::string& text) {
    PublishedWindow w;
    w.hwnd = hwnd;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        // Splits at the first "=", so a value may contain more of them. Lines without one, and
        // unknown keys, are skipped.
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "pid")
            w.pid = pid_t(std::strtol(std::string(value).c_str(), nullptr, 10));
        else if (key == "thread")
            w.thread_id = DWORD(std::strtoul(std::string(value).c_str(), nullptr, 10));
        else if (key == "class")
            w.class_name = unescape_line(value);
        else if (key == "title")
            w.title = unescape_line(value);
        else if (key == "socket")
            w.socket_path = std::string(value);
        else if (key == "visible")
            w.visible = value == "1";
    }
    // An entry needs a positive pid, since without an owner nobody could tell whether it is stale.
    // Other missing keys keep their defaults.
    if (w.pid <= 0) return std::nullopt;
    return w;
}

// Reading stops quietly at 65536 bytes, so a huge file can't fill memory; null means that it could
// not be opened.
std::optional<std::string> read_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 65536) text.append(buf, n);
    std::fclose(f);
    return text;
}

}  // namespace

// Values are one line each; a title may hold anything, so "\" and line
// breaks are escaped.
std::string escape_line(std::u16string_view s) {
    std::string out;
    // Working byte by byte is fine in UTF-8, because the bytes of a multi-byte character are never
    // equal to an ASCII one. Escaping the backslash keeps a typed \n apart from a real line break.
    for (char c : to_utf8(s)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::u16string unescape_line(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            // A character other than n or r stands for itself, which turns a doubled backslash
            // back into one. A lone backslash at the end is kept.
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return to_utf16(out);
}

const std::string& runtime_dir() {
    // Resolved once per process, failure included, so later changes to the environment have no
    // effect.
    static const std::string dir = resolve_runtime_dir();
    return dir;
}

// Creates the file if needed and runs fn under an exclusive lock. Each call opens the file anew,
// so threads of one process exclude each other too. False means fn did not run; true says nothing
// about how fn fared.
bool with_locked_file(const std::string& path, const std::function<void(int fd)>& fn) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    while (flock(fd, LOCK_EX) != 0) {
        // A signal may interrupt the wait for the lock; that is retried, other errors give up.
        if (errno != EINTR) {
            close(fd);
            return false;
        }
    }
    fn(fd);
    flock(fd, LOCK_UN);
    close(fd);
    return true;
}

HWND allocate_hwnd() {
    static std::mutex local_mutex;
    static uint32_t local_next = kFirstHandle;
    uint32_t value = 0;
    if (!runtime_dir().empty()) {
        with_locked_file(runtime_dir() + "/hwnd.counter", [&](int fd) {
            uint32_t next = 0;
            // A new, short or out-of-range counter restarts at the first handle. On an empty file
            // this call hands out 0x10020 and stores 0x10022.
            if (pread(fd, &next, sizeof next, 0) != ssize_t(sizeof next) || next < kFirstHandle || next > kLastHandle)
                next = kFirstHandle;
            uint32_t after = next + 2 > kLastHandle ? kFirstHandle : next + 2;
            // The handle is taken just when the counter was written, or the next caller would be
            // given the same one. Otherwise value stays 0 and the fallback below applies.
            if (pwrite(fd, &after, sizeof after, 0) == ssize_t(sizeof after)) value = next;
        });
    }
    if (value == 0) {
        // Without the shared counter, handles are unique within this process alone. The mutex
        // stands in for the file lock.
        std::lock_guard lock(local_mutex);
        value = local_next;
        local_next += 2;
    }
    return reinterpret_cast<HWND>(uintptr_t(value));
}

// Signal 0 checks for the process without disturbing it; EPERM means that it exists but belongs to
// another user. The test for a positive pid matters because kill treats 0 and negative numbers as
// process groups.
bool process_alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

void publish(const PublishedWindow& w) {
    if (runtime_dir().empty()) return;
    std::string text = "pid=" + std::to_string(w.pid) + "\nthread=" + std::to_string(w.thread_id) +
                       "\nclass=" + escape_line(w.class_name) + "\ntitle=" + escape_line(w.title) +
                       "\nsocket=" + w.socket_path + "\nvisible=" + (w.visible ? "1" : "0") + "\n";
    std::string path = window_file(w.hwnd);
    // The pid keeps two writers' temporary files apart, and the longer name makes list_published
    // skip them.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered data may fail to reach the disk until fclose, so its result counts too. It comes
    // first in the expression so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) std::remove(tmp.c_str());
}

void unpublish(HWND hwnd) {
    if (!runtime_dir().empty()) std::remove(window_file(hwnd).c_str());
}

std::optional<PublishedWindow> read_published(HWND hwnd) {
    if (runtime_dir().empty() || !hwnd) return std::nullopt;
    auto text = read_file(window_file(hwnd));
    if (!text) return std::nullopt;
    auto w = parse(hwnd, *text);
    // This process's own windows are left out; callers find those in the window table.
    if (!w || w->pid == getpid()) return std::nullopt;
    if (!process_alive(w->pid)) {
        std::remove(window_file(hwnd).c_str());
        return std::nullopt;
    }
    return w;
}

std::vector<PublishedWindow> list_published() {
    std::vector<PublishedWindow> out;
    if (runtime_dir().empty()) return out;
    DIR* d = opendir((runtime_dir() + "/windows").c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() != 8 || name.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
        HWND hwnd = reinterpret_cast<HWND>(uintptr_t(std::strtoul(name.c_str(), nullptr, 16)));
        if (auto w = read_published(hwnd)) out.push_back(*w);
    }
    closedir(d);
    // readdir gives no useful order, so the list is sorted with the highest handle first.
    std::sort(out.begin(), out.end(),
              [](const PublishedWindow& a, const PublishedWindow& b) { return uintptr_t(a.hwnd) > uintptr_t(b.hwnd); });
    return out;
}

}  // namespace win::window_shared
