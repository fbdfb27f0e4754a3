// Share modes. In this process every open is listed under its file's
// (st_dev, st_ino). Across processes each open also takes shared
// open-file-description locks (fcntl F_OFD_SETLK) on marker bytes far past
// any data: one byte per access kind it holds and one per access kind it
// denies. A new open probes for the markers that oppose it with F_OFD_GETLK,
// which reports locks of other open descriptions only, in any process.
// Marker locks vanish with the descriptor, so a crashed holder releases.
// File systems without lock support fall back to the in-process list.
#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>
#include <vector>

#include "files_common.h"

namespace win::files {

namespace {

struct KeyHash {
    size_t operator()(const ShareKey& k) const {
        return std::hash<uint64_t>()(uint64_t(k.dev) * 1000003u ^ uint64_t(k.ino));
    }
};

struct Open {
    DWORD access;
    DWORD share;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<ShareKey, std::vector<Open>, KeyHash> opens;
};

Table& table() {
    static Table* t = new Table;
    return *t;
}

constexpr off_t kMarkerBase = off_t(0x7FFFFFFF00000000LL);
constexpr off_t kHolds = 0;   // + bit index: read 0, write 1, delete 2
constexpr off_t kDenies = 3;  // + bit index

DWORD denied(DWORD share) {
    DWORD d = 0;
    if (!(share & FILE_SHARE_READ)) d |= kAccessRead;
    if (!(share & FILE_SHARE_WRITE)) d |= kAccessWrite;
    if (!(share & FILE_SHARE_DELETE)) d |= kAccessDelete;
    return d;
}

bool compatible(const Open& a, DWORD access, DWORD share) {
    return !(a.access & denied(share)) && !(access & denied(a.share));
}

bool marker_taken(int fd, off_t byte) {
    struct flock l = {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kMarkerBase + byte;
    l.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &l) != 0) return false;
    return l.l_type != F_UNLCK;
}

void take_marker(int fd, off_t byte) {
    struct flock l = {};
    l.l_type = F_RDLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kMarkerBase + byte;
    l.l_len = 1;
    (void)fcntl(fd, F_OFD_SETLK, &l);
}

bool other_process_conflicts(int fd, DWORD access, DWORD share) {
    DWORD d = denied(share);
    for (int bit = 0; bit < 3; ++bit) {
        if ((d >> bit) & 1 && marker_taken(fd, kHolds + bit)) return true;
        if ((access >> bit) & 1 && marker_taken(fd, kDenies + bit)) return true;
    }
    return false;
}

bool local_conflicts(const ShareKey& key, DWORD access, DWORD share) {
    auto it = table().opens.find(key);
    if (it == table().opens.end()) return false;
    for (const Open& o : it->second)
        if (!compatible(o, access, share)) return true;
    return false;
}

}  // namespace

DWORD access_bits(DWORD desired) {
    DWORD bits = 0;
    if (desired & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA | GENERIC_EXECUTE)) bits |= kAccessRead;
    if (desired & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) bits |= kAccessWrite;
    if (desired & (0x00010000L /* DELETE */ | GENERIC_ALL)) bits |= kAccessDelete;
    return bits;
}

bool share_acquire(const ShareKey& key, int fd, DWORD access, DWORD share) {
    if (!access) return true;  // attribute-only opens take no part in sharing
    std::lock_guard lock(table().mutex);
    if (local_conflicts(key, access, share)) return false;
    if (fd >= 0) {
        if (other_process_conflicts(fd, access, share)) return false;
        for (int bit = 0; bit < 3; ++bit) {
            if ((access >> bit) & 1) take_marker(fd, kHolds + bit);
            if ((denied(share) >> bit) & 1) take_marker(fd, kDenies + bit);
        }
    }
    table().opens[key].push_back({access, share});
    return true;
}

void share_release(const ShareKey& key, DWORD access, DWORD share) {
    if (!access) return;
    std::lock_guard lock(table().mutex);
    auto it = table().opens.find(key);
    if (it == table().opens.end()) return;
    auto& list = it->second;
    for (auto o = list.begin(); o != list.end(); ++o) {
        if (o->access == access && o->share == share) {
            list.erase(o);
            break;
        }
    }
    if (list.empty()) table().opens.erase(it);
}

bool share_conflicts(const std::string& linux_path, DWORD access, DWORD share) {
    int fd = open(linux_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    bool have_stat = fd >= 0 ? fstat(fd, &st) == 0 : stat(linux_path.c_str(), &st) == 0;
    bool conflict = false;
    if (have_stat) {
        std::lock_guard lock(table().mutex);
        conflict = local_conflicts(ShareKey{st.st_dev, st.st_ino}, access, share);
        if (!conflict && fd >= 0) conflict = other_process_conflicts(fd, access, share);
    }
    if (fd >= 0) close(fd);
    return conflict;
}

}  // namespace win::files
