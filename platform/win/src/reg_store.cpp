/*
 * Reads and replaces whole files and provides the lock that keeps writers of the store apart. A
 * reader gets the contents together with a stamp from the same descriptor, and comparing stamps
 * later tells whether the file was replaced. Writers hold a StoreLock, then go through a temporary
 * and a rename, so the store's path leads to either the old contents or the new.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "win/reg_file.h"

namespace win::reg {

namespace {

FileStamp stamp_from(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.dev = uint64_t(st.st_dev);
    s.ino = uint64_t(st.st_ino);
    s.size = uint64_t(st.st_size);
    s.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

std::string parent_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A short write advances the view and the loop goes on with the rest.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

FileStamp stamp_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return stamp_from(st);
}

bool read_whole_file(const std::string& path, std::string* bytes, FileStamp* stamp) {
    *stamp = {};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Taken before reading: a change made during the read gives the file a newer stamp than this
    // one, so the next comparison notices it.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    bytes->clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes->append(buf, size_t(n));
    }
    ::close(fd);
    *stamp = stamp_from(st);
    return true;
}

bool make_parent_folders(const std::string& path) {
    std::string dir = parent_of(path);
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // dir equals path for "/" and ".", where going further up would recurse forever.
    if (dir != path && !make_parent_folders(dir)) return false;
    // EEXIST means somebody else made the folder between the stat and the mkdir.
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool write_file_replacing(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
        return false;
    };
    if (!make_parent_folders(path)) return fail("cannot create the folder of");
    // The temporary lies in the target's folder and so on its file system, which rename needs.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail("cannot create a temporary beside");
    // mkstemp makes the file 0600; the store is an ordinary config file.
    ::fchmod(fd, 0644);
    // The data is synced before the rename gives it the store's name.
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        // The unlink may overwrite errno, which fail still has to report.
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write");
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot replace");
    }
    return true;
}

StoreLock::StoreLock(const std::string& store_path) {
    if (!make_parent_folders(store_path)) return;
    // The lock has a file of its own because each save renames a new inode over the store; a lock
    // on the store itself would stay with the replaced one.
    std::string lock_path = store_path + ".lock";
    fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

}  // namespace win::reg
