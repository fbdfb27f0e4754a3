// The shared atom table: a text file of "0xC0DE name" lines (name in UTF-8,
// with "\" and line breaks escaped), read and appended under flock. Each
// process caches what it has seen; a miss rereads the file. Without a usable
// runtime folder the table is this process's own.
#include "message_atoms.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "win/errors.h"
#include "win/unicode.h"
#include "window_shared.h"

namespace win::atoms {
namespace {

// The range Windows uses for registered messages and clipboard formats, which leaves room for
// 16384 names.
constexpr UINT kFirst = 0xC000;
constexpr UINT kLast = 0xFFFF;

// Names are looked up in folded form, while by_id keeps the spelling of the first registration.
// Entries are added and never removed, so an id stays valid once seen.
struct Cache {
    std::mutex mutex;
    std::map<std::u16string, UINT> by_name;  // folded name
    std::map<UINT, std::u16string> by_id;
};

// Never destroyed, so it can still be used while static objects are being torn down.
Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

// Reads from offset 0 with pread, so the result does not depend on the descriptor's own position.
std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    off_t off = 0;
    ssize_t n;
    while ((n = pread(fd, buf, sizeof buf, off)) > 0) {
        text.append(buf, size_t(n));
        off += n;
    }
    return text;
}

// Caller holds the cache mutex.
void load(Cache& c, const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) break;  // a line being written by another process
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        // Base 16 accepts the 0x prefix. Text that is not a number gives 0, which the range check
        // below drops.
        UINT id = UINT(std::strtoul(line.substr(0, space).c_str(), nullptr, 16));
        if (id < kFirst || id > kLast) continue;
        std::u16string name = window_shared::unescape_line(std::string_view(line).substr(space + 1));
        // emplace keeps an entry that is already there, so loading the whole file again on each
        // miss does no harm.
        c.by_name.emplace(fold_case(name), id);
        c.by_id.emplace(id, name);
    }
}

// One above the highest known id; gaps are not reused. After 0xFFFF it returns 0, which add treats
// as a full table. For a shared id the file must have been loaded under its lock first, or another
// process may already hold the number.
UINT next_free(const Cache& c) {
    UINT id = c.by_id.empty() ? kFirst : c.by_id.rbegin()->first + 1;
    return id > kLast ? 0 : id;
}

}  // namespace

// Returns the id of a name, registering it if needed, or 0 with the last error set. Names
// differing only in case share an id. A name in the cache is answered without touching the file.
UINT add(std::u16string_view name) {
    if (name.empty() || name.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string key = fold_case(name);
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (auto it = c.by_name.find(key); it != c.by_name.end()) return it->second;

    UINT id = 0;
    bool shared = !window_shared::runtime_dir().empty() &&
                  window_shared::with_locked_file(window_shared::runtime_dir() + "/atoms", [&](int fd) {
                      load(c, read_all(fd));
                      // Another process may have registered the name since the first lookup, so it
                      // is checked again after the reload, under the file lock.
                      if (auto it = c.by_name.find(key); it != c.by_name.end()) {
                          id = it->second;
                          return;
                      }
                      UINT fresh = next_free(c);
                      if (!fresh) return;
                      char prefix[16];
                      std::snprintf(prefix, sizeof prefix, "0x%04X ", fresh);
                      std::string line = prefix + window_shared::escape_line(name) + "\n";
                      off_t end = lseek(fd, 0, SEEK_END);
                      // The caches are filled only after the whole line is written. Otherwise this
                      // process would use an id that others cannot see and may give to another
                      // name.
                      if (pwrite(fd, line.data(), line.size(), end) != ssize_t(line.size())) return;
                      id = fresh;
                      c.by_name.emplace(key, id);
                      c.by_id.emplace(id, std::u16string(name));
                  });
    // Without the shared file, ids are handed out from this process's cache alone.
    if (!shared) {
        UINT fresh = next_free(c);
        if (fresh) {
            id = fresh;
            c.by_name.emplace(key, id);
            c.by_id.emplace(id, std::u16string(name));
        }
    }
    if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return id;
}

// Ids outside the range are turned away before any file access. Others are sought in the cache,
// then once more after a reload, as another process may have added them.
std::optional<std::u16string> name_of(UINT id) {
    if (id < kFirst || id > kLast) return std::nullopt;
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (auto it = c.by_id.find(id); it != c.by_id.end()) return it->second;
    if (!window_shared::runtime_dir().empty())
        window_shared::with_locked_file(window_shared::runtime_dir() + "/atoms",
                                        [&](int fd) { load(c, read_all(fd)); });
    if (auto it = c.by_id.find(id); it != c.by_id.end()) return it->second;
    return std::nullopt;
}

}  // namespace win::atoms
