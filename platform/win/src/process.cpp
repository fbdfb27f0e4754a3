// Processes: children started with posix_spawn, their handles, waits and
// exit codes, and the current process.
//
// A reaper thread per child waits for it with waitpid, so a child never stays
// a zombie whether or not anyone keeps its handle, and the process handle
// becomes signaled the moment the child ends. A child that ends by a signal
// reports 128 + the signal number (the shell's convention), unless
// TerminateProcess sent it, which reports the code given there. OpenProcess
// reaches this process and its children only; other processes are
// ERROR_ACCESS_DENIED.
#include "win/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "win/files.h"
#include "win/modules.h"
#include "win/sync.h"

extern char** environ;

namespace {

class Process : public win::sync::Waitable {
public:
    Process(pid_t pid, bool current, std::u16string image) : pid_(pid), current_(current), image_(std::move(image)) {}

    bool signaled(DWORD) const override { return exited_; }

    pid_t pid() const { return pid_; }
    bool current() const { return current_; }
    const std::u16string& image() const { return image_; }

    void reap() {
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(pid_, &status, 0);
        } while (done < 0 && errno == EINTR);
        {
            auto lock = win::sync::lock_state();
            if (done < 0)
                code_ = 0;  // reaped by someone else: the code is lost
            else if (WIFEXITED(status))
                code_ = DWORD(WEXITSTATUS(status));
            else
                code_ = terminate_code_.value_or(DWORD(128 + WTERMSIG(status)));
            exited_ = true;
        }
        win::sync::state_changed();
    }

    DWORD exit_code() {
        auto lock = win::sync::lock_state();
        return exited_ ? code_ : STILL_ACTIVE;
    }

    bool terminate(UINT code) {
        {
            auto lock = win::sync::lock_state();
            if (exited_) return false;
            terminate_code_ = code;
        }
        return ::kill(pid_, SIGKILL) == 0 || errno == ESRCH;
    }

private:
    pid_t pid_;
    bool current_;
    std::u16string image_;
    bool exited_ = false;
    DWORD code_ = 0;
    std::optional<DWORD> terminate_code_;
};

std::mutex& children_lock() {
    static auto* m = new std::mutex;
    return *m;
}

std::map<pid_t, std::weak_ptr<Process>>& children() {
    static auto* c = new std::map<pid_t, std::weak_ptr<Process>>;
    return *c;
}

std::shared_ptr<Process> current_process() {
    static auto* self = new std::shared_ptr<Process>(std::make_shared<Process>(::getpid(), true, u""));
    return *self;
}

bool is_pseudo_current(HANDLE h) { return h == GetCurrentProcess(); }

std::shared_ptr<Process> process_of(HANDLE h) {
    if (is_pseudo_current(h)) return current_process();
    return win::handles::get_as<Process>(h);
}

}  // namespace

namespace win {

int spawn_process(const std::string& program, const std::vector<std::string>& argv, const std::string& folder,
                  HANDLE* process) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error) return error;
    auto child = std::make_shared<Process>(pid, false, to_windows_path(program));
    {
        std::lock_guard lock(children_lock());
        children()[pid] = child;
    }
    try {
        std::thread([child] { child->reap(); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child runs, but its handle never signals.
    }
    HANDLE h = handles::add(child);
    if (process)
        *process = h;
    else
        handles::close(h);
    return 0;
}

bool image_path_of_process(HANDLE process, std::u16string& path, bool& current) {
    auto p = process_of(process);
    if (!p) return false;
    current = p->current();
    path = current ? process_image_path() : p->image();
    return true;
}

}  // namespace win

extern "C" {

HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(intptr_t(-1)); }

DWORD WINAPI GetCurrentProcessId() { return DWORD(::getpid()); }

DWORD WINAPI GetProcessId(HANDLE Process) {
    auto p = process_of(Process);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return DWORD(p->pid());
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    auto p = process_of(hProcess);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = p->exit_code();
    return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    auto p = process_of(hProcess);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (p->current()) ::_exit(int(uExitCode));
    if (!p->terminate(uExitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

HANDLE WINAPI OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    if (dwProcessId == DWORD(::getpid())) return win::handles::add(current_process());
    std::shared_ptr<Process> child;
    {
        std::lock_guard lock(children_lock());
        auto it = children().find(pid_t(dwProcessId));
        if (it != children().end()) child = it->second.lock();
    }
    if (child) return win::handles::add(child);
    bool exists = dwProcessId != 0 && (::kill(pid_t(dwProcessId), 0) == 0 || errno == EPERM);
    SetLastError(exists ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return nullptr;
}

}  // extern "C"
