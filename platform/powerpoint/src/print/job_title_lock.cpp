#include "powerpoint/print/job_title_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>

#include "win/registry.h"
#include "win/unicode.h"

namespace powerpoint::print {

// One open lock file, flock'ed; closing it releases the lock.
class JobTitleHold {
public:
    explicit JobTitleHold(int fd) : fd_(fd) {}
    ~JobTitleHold() { ::close(fd_); }
    JobTitleHold(const JobTitleHold&) = delete;
    JobTitleHold& operator=(const JobTitleHold&) = delete;

private:
    int fd_;
};

namespace {

// The part of the name every job title of it shares: the file name without
// its extension (Explorer may hide it in the title), without case.
std::string title_key(std::u16string_view name) {
    size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos && dot > 0) name = name.substr(0, dot);
    return win::to_utf8(win::fold_case(name));
}

// The lock file: a hash of the key, in a folder beside the registry store
// (the processes that share the store share the job entries).
std::string lock_path(const std::string& key) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "/%016llx.lock", static_cast<unsigned long long>(h));
    return win::registry::store_path() + ".print-jobs" + name;
}

int open_locked(const std::string& path) {
    std::string dir = path.substr(0, path.rfind('/'));
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::shared_ptr<JobTitleHold> hold_job_title(std::u16string_view document_name) {
    // Held while waiting: a process opens its presentations one at a time.
    static std::mutex mu;
    static std::map<std::string, std::weak_ptr<JobTitleHold>> held;
    const std::string key = title_key(document_name);
    std::lock_guard g(mu);
    if (auto h = held[key].lock()) return h;
    int fd = open_locked(lock_path(key));
    if (fd < 0) return nullptr;
    auto h = std::make_shared<JobTitleHold>(fd);
    held[key] = h;
    return h;
}

}  // namespace powerpoint::print
