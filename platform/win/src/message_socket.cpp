// The datagram wire format, one fixed-size record per message (host byte
// order: both ends are processes of this machine):
//   magic "SCBX", kind (1 post, 2 send, 3 reply), window, message,
//   wParam, lParam, call id, result, sender pid, reply socket path.
// A record of the wrong size or magic is dropped.
#include "message_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

#include "message_queue.h"
#include "window_table.h"

namespace win::msgsock {
namespace {

// Carries window messages between processes as fixed-size datagrams on Unix sockets. path() binds
// one socket per process and makes the calling thread its reader; drain(), run by that thread,
// moves posts and sends into the queues of the target windows' threads. A post is sent and
// forgotten, while send() binds a socket of its own for the answer and waits on it. The thread
// that ran the procedure calls reply(), which writes to that second socket. The process's own
// socket never needs to handle answers.
constexpr uint32_t kMagic = 0x58424353;  // "SCBX"
enum Kind : uint32_t { kPost = 1, kSend = 2, kReply = 3 };

// Sent as raw bytes, so both processes must agree on the layout; a change in size makes a receiver
// built with the old one drop the record.
struct Wire {
    uint32_t magic;
    uint32_t kind;
    uint32_t hwnd;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
    uint64_t call_id;
    int64_t result;
    int32_t sender_pid;
    // As long as sun_path on Linux: a path that make_address accepts has at most 107 characters
    // here and leaves room for the zero.
    char reply_path[108];
};

struct Socket {
    std::mutex mutex;
    int fd = -1;
    // The process that bound the socket. After a fork the child holds a copy of this object, and
    // comparing this with getpid() tells the two apart.
    pid_t pid = 0;
    DWORD reader = 0;
    std::string path;
    ~Socket() {
        // Only the process that bound the socket removes its file; an exiting forked child must
        // leave the parent's in place.
        if (fd >= 0 && pid == getpid()) unlink(path.c_str());
    }
};

Socket& sock() {
    static Socket s;
    return s;
}

bool make_address(const std::string& path, sockaddr_un* addr) {
    // A path that would fill sun_path is refused, because a terminator must follow it; the memset
    // below supplies that zero.
    if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, path.c_str(), path.size());
    return true;
}

int bind_socket(const std::string& path) {
    sockaddr_un addr;
    if (!make_address(path, &addr)) return -1;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // bind fails when the file exists, for example one left by a dead process that had the same
    // pid.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// ERROR_SUCCESS, or the error a failed delivery means.
DWORD send_wire(int fd, const std::string& path, const Wire& w) {
    sockaddr_un addr;
    if (!make_address(path, &addr)) return ERROR_INVALID_WINDOW_HANDLE;
    for (;;) {
        // MSG_DONTWAIT keeps a full receiver from stalling the sender, even on the blocking socket
        // of send_unbound.
        if (sendto(fd, &w, sizeof w, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), sizeof addr) ==
            ssize_t(sizeof w))
            return ERROR_SUCCESS;
        if (errno == EINTR) continue;
        // A full receiver may have room later, so it gets its own error; other failures count as a
        // window that is gone.
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS ? ERROR_NOT_ENOUGH_QUOTA
                                                                           : ERROR_INVALID_WINDOW_HANDLE;
    }
}

// For posts and replies, which expect nothing back and so need no bound address.
DWORD send_unbound(const std::string& path, const Wire& w) {
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
    DWORD e = send_wire(fd, path, w);
    close(fd);
    return e;
}

// The call id, result and reply path stay zero here; send and reply fill in what they need.
Wire make_wire(Kind kind, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Wire w{};
    w.magic = kMagic;
    w.kind = kind;
    w.hwnd = uint32_t(uintptr_t(hwnd));
    w.message = message;
    w.wparam = wparam;
    w.lparam = lparam;
    w.sender_pid = int32_t(getpid());
    return w;
}

}  // namespace

const std::string& path() {
    Socket& s = sock();
    std::lock_guard lock(s.mutex);
    // A forked child must not read its parent's socket.
    if (s.fd >= 0 && s.pid != getpid()) {
        // Closes only the child's copy of the descriptor and does not unlink, so the parent goes
        // on receiving.
        close(s.fd);
        s.fd = -1;
        s.path.clear();
    }
    // Until a bind succeeds, each call tries again and the returned path stays empty.
    if (s.fd < 0 && !window_shared::runtime_dir().empty()) {
        std::string p = window_shared::runtime_dir() + "/sockets/" + std::to_string(getpid());
        s.fd = bind_socket(p);
        if (s.fd >= 0) {
            s.path = p;
            s.pid = getpid();
            s.reader = wnd::current_thread_id();
        }
    }
    return s.path;
}

int fd() {
    Socket& s = sock();
    std::lock_guard lock(s.mutex);
    // A forked child gets -1 until it calls path() and binds its own socket.
    return s.pid == getpid() ? s.fd : -1;
}

DWORD reader_thread() {
    Socket& s = sock();
    std::lock_guard lock(s.mutex);
    return s.reader;
}

void drain() {
    int f = fd();
    if (f < 0) return;
    for (;;) {
        Wire w;
        ssize_t n = recv(f, &w, sizeof w, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // With an empty socket recv fails with EAGAIN, which is the normal way out of the loop.
        if (n < 0) return;
        if (n != ssize_t(sizeof w) || w.magic != kMagic) continue;
        // The terminator is forced because the path is read as a C string below, and received
        // bytes need not contain a zero.
        w.reply_path[sizeof w.reply_path - 1] = 0;
        HWND hwnd = reinterpret_cast<HWND>(uintptr_t(w.hwnd));
        auto target = wnd::find(hwnd);
        if (w.kind == kPost) {
            // A post for a window that is gone is dropped, since nobody waits for an answer.
            if (target) msgq::post(target->thread_id, hwnd, w.message, WPARAM(w.wparam), LPARAM(w.lparam));
        } else if (w.kind == kSend) {
            msgq::SentMessage sent{hwnd, w.message, WPARAM(w.wparam), LPARAM(w.lparam), w.reply_path, w.call_id};
            // A message for a window that is gone is answered at once, so its
            // sender does not wait for nothing.
            if (!target || !msgq::queue_sent(target->thread_id, sent)) reply(w.reply_path, w.call_id, 0);
        }
    }
}

bool post(const window_shared::PublishedWindow& target, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD e = send_unbound(target.socket_path, make_wire(kPost, target.hwnd, message, wparam, lparam));
    if (e != ERROR_SUCCESS) SetLastError(e);
    return e == ERROR_SUCCESS;
}

bool send(const window_shared::PublishedWindow& target, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms,
          LRESULT* result) {
    static std::atomic<uint64_t> next_call{1};
    uint64_t call_id = next_call++;
    // The pid and call number keep the names apart: call 7 of process 4321 waits on
    // sockets/4321-7.reply.
    std::string reply_path = window_shared::runtime_dir() + "/sockets/" + std::to_string(getpid()) + "-" +
                             std::to_string(call_id) + ".reply";
    // Bound before the message goes out, so that the answer has somewhere to arrive.
    int rfd = bind_socket(reply_path);
    if (rfd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    Wire w = make_wire(kSend, target.hwnd, message, wparam, lparam);
    w.call_id = call_id;
    // The copy fits with its zero because bind_socket has already refused longer paths.
    std::memcpy(w.reply_path, reply_path.c_str(), reply_path.size() + 1);
    DWORD error = send_wire(rfd, target.socket_path, w);
    bool answered = false;
    auto start = std::chrono::steady_clock::now();
    while (error == ERROR_SUCCESS && !answered) {
        pollfd p{rfd, POLLIN, 0};
        // Waiting in steps of 100 ms lets the loop notice a dead receiver. The time limit is
        // checked after each silent step, so 250 ms ends at about 300.
        if (poll(&p, 1, 100) > 0) {
            Wire r;
            // Records with another magic, kind or call id are read and ignored, and the wait goes
            // on.
            while (recv(rfd, &r, sizeof r, MSG_DONTWAIT) == ssize_t(sizeof r))
                if (r.magic == kMagic && r.kind == kReply && r.call_id == call_id) {
                    *result = LRESULT(r.result);
                    answered = true;
                }
            continue;
        }
        if (!window_shared::process_alive(target.pid)) error = ERROR_INVALID_WINDOW_HANDLE;
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (timeout_ms != INFINITE && waited.count() >= int64_t(timeout_ms)) error = ERROR_TIMEOUT;
    }
    // Success, timeout and a dead receiver all pass here, so the reply socket and its file are
    // removed each time.
    close(rfd);
    unlink(reply_path.c_str());
    if (!answered) SetLastError(error);
    return answered;
}

void reply(const std::string& reply_path, uint64_t call_id, LRESULT result) {
    Wire w = make_wire(kReply, nullptr, 0, 0, 0);
    w.call_id = call_id;
    w.result = result;
    // The outcome is ignored: if the sender gave up, its reply socket is gone and the answer has
    // no taker.
    send_unbound(reply_path, w);
}

}  // namespace win::msgsock
