// The Reg* calls over the in-memory tree, and its store file.
//
// Persistence: every change runs under an exclusive flock on "<store>.lock":
// re-read the store if another process replaced it since we last read it,
// apply the change, write the whole tree to a temporary beside the store and
// rename it over. Readers never lock: a rename is atomic, so a reader sees the
// old file or the new one. A process sees another's writes at its next key
// open (a stat of the store, no read unless it changed) or at reload().
//
// A store that does not parse is kept as it is: the process runs on an empty
// tree (or the last good one) and refuses every write, so the user's file is
// never replaced by less than it held.
#include "win/registry.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win/reg_file.h"
#include "win/reg_tree.h"
#include "win/unicode.h"

using namespace win::reg;

namespace {

// These ids must stay consecutive: is_predefined tests the range from the first to the last.
constexpr uint32_t kClassesRoot = 0x80000000u;
constexpr uint32_t kCurrentUser = 0x80000001u;
constexpr uint32_t kLocalMachine = 0x80000002u;
constexpr uint32_t kUsers = 0x80000003u;

// Prepends Software\Classes to the first depth components of rel; classes_create passes shorter
// depths to look for ancestors. With rel {".txt", "shell"} and depth 1 the result is Software,
// Classes, .txt.
std::vector<std::u16string> classes_path(const std::vector<std::u16string>& rel, size_t depth) {
    std::vector<std::u16string> p = {u"Software", u"Classes"};
    p.insert(p.end(), rel.begin(), rel.begin() + std::ptrdiff_t(depth));
    return p;
}
std::vector<std::u16string> classes_path(const std::vector<std::u16string>& rel) {
    return classes_path(rel, rel.size());
}

// HKEY_CLASSES_ROOT has no tree of its own here; classes_view computes it from hkcu and hklm.
struct Roots {
    std::shared_ptr<Key> hkcu, hklm, hku;
};

std::shared_ptr<Key> make_root(Hive hive) {
    auto k = std::make_shared<Key>();
    k->name = hive_name(hive);
    k->touch();
    return k;
}

Roots empty_roots() { return {make_root(Hive::current_user), make_root(Hive::local_machine), make_root(Hive::users)}; }

std::shared_ptr<Key> root_of(const Roots& r, Hive hive) {
    switch (hive) {
        case Hive::current_user:
            return r.hkcu;
        case Hive::local_machine:
            return r.hklm;
        case Hive::users:
            return r.hku;
        case Hive::classes_root:
            break;
    }
    return nullptr;
}

// What a handle names now. Under HKEY_CLASSES_ROOT it is two keys, the
// user's under HKCU\Software\Classes and the machine's under HKLM: either may
// be missing, and the user's wins where both have a value or subkey.
struct View {
    bool classes = false;
    std::shared_ptr<Key> key;            // any other hive
    std::shared_ptr<Key> user, machine;  // classes root
    std::vector<std::u16string> rel;     // classes root: path below Classes
};

// Either pointer may come back null, even both. rel is kept so that the path can be looked up
// again after the tree changes.
View classes_view(const Roots& r, std::vector<std::u16string> rel) {
    View v;
    v.classes = true;
    v.user = find_path(r.hkcu, classes_path(rel));
    v.machine = find_path(r.hklm, classes_path(rel));
    v.rel = std::move(rel);
    return v;
}

const Value* find_value(const View& v, std::u16string_view name) {
    if (!v.classes) return v.key->value(name);
    if (v.user)
        if (const Value* val = v.user->value(name)) return val;
    return v.machine ? v.machine->value(name) : nullptr;
}

// Two sorted lists merged without case, the first winning on equal names.
template <class T, class NameOf>
std::vector<T> merge_sorted(const std::vector<T>& first, const std::vector<T>& second, NameOf name_of) {
    std::vector<T> out;
    size_t i = 0, j = 0;
    while (i < first.size() || j < second.size()) {
        if (j == second.size()) {
            out.push_back(first[i++]);
        } else if (i == first.size()) {
            out.push_back(second[j++]);
        } else {
            // Merging {a, c} with {A, b} gives a, b, c: on the tie the first list's entry is taken
            // and the second's is skipped.
            int c = compare_names(name_of(first[i]), name_of(second[j]));
            if (c <= 0) out.push_back(first[i++]);
            if (c >= 0) {
                if (c == 0)
                    ++j;
                else
                    out.push_back(second[j++]);
            }
        }
    }
    return out;
}

std::vector<const Value*> list_values(const View& v) {
    auto ptrs = [](const std::shared_ptr<Key>& k) {
        std::vector<const Value*> out;
        if (k)
            for (const auto& val : k->values) out.push_back(&val);
        return out;
    };
    if (!v.classes) return ptrs(v.key);
    return merge_sorted(ptrs(v.user), ptrs(v.machine), [](const Value* p) -> std::u16string_view { return p->name; });
}

// Where both sides have a subkey, the user's Key stands for it, so its timestamp is the one
// RegEnumKeyExW reports.
std::vector<std::shared_ptr<Key>> list_subkeys(const View& v) {
    if (!v.classes) return v.key->subkeys;
    static const std::vector<std::shared_ptr<Key>> none;
    return merge_sorted(v.user ? v.user->subkeys : none, v.machine ? v.machine->subkeys : none,
                        [](const std::shared_ptr<Key>& k) -> std::u16string_view { return k->name; });
}

// Where a new key under HKEY_CLASSES_ROOT goes: beside its nearest existing
// ancestor, the user's copy first; top-level keys and keys with no ancestor
// go to the machine.
std::shared_ptr<Key> classes_create(const Roots& r, const std::vector<std::u16string>& rel, bool* created) {
    // Tries the longest prefix first. With rel {".txt", "shell", "open"} and just .txt present,
    // under the user, the loop stops at d = 1 and rest is shell, open. d doesn't reach 0, so an
    // existing Software\Classes doesn't count as an ancestor.
    for (size_t d = rel.size(); d > 0; --d) {
        std::vector<std::u16string> rest(rel.begin() + std::ptrdiff_t(d), rel.end());
        if (auto u = find_path(r.hkcu, classes_path(rel, d))) return make_path(u, rest, created);
        if (auto m = find_path(r.hklm, classes_path(rel, d))) return make_path(m, rest, created);
    }
    return make_path(r.hklm, classes_path(rel), created);
}

// Values written through HKEY_CLASSES_ROOT land in the user's key when it
// exists, else in the machine's.
std::shared_ptr<Key> classes_value_target(const Roots& r, const std::vector<std::u16string>& rel) {
    // When the machine has the key, classes_create returns it with nothing to add; when neither
    // side has it, the key is created.
    if (auto u = find_path(r.hkcu, classes_path(rel))) return u;
    return classes_create(r, rel, nullptr);
}

// The key itself stays usable through open handles, while everything below it is marked deleted
// before it is dropped. The timestamp moves only if there was something to clear.
bool clear_key(Key& k) {
    bool changed = !k.values.empty() || !k.subkeys.empty();
    for (auto& s : k.subkeys) mark_deleted(*s);
    k.subkeys.clear();
    k.values.clear();
    if (changed) k.touch();
    return changed;
}

// An empty path means the base itself, which is emptied rather than removed, as a hive root has no
// parent to remove it from. A missing base or key counts as no change.
bool delete_tree_at(const std::shared_ptr<Key>& base, const std::vector<std::u16string>& path) {
    if (!base) return false;
    if (path.empty()) return clear_key(*base);
    std::vector<std::u16string> up(path.begin(), path.end() - 1);
    auto parent = find_path(base, up);
    return parent && parent->remove(path.back());
}

// Applies one .reg operation; true when the tree changed.
bool apply(const Roots& r, const Operation& op) {
    bool changed = false;
    if (op.hive == Hive::classes_root) {
        switch (op.kind) {
            case Operation::create_key:
                classes_create(r, op.path, &changed);
                break;
            case Operation::delete_tree:
                changed = delete_tree_at(find_path(r.hkcu, classes_path({})), op.path);
                // The call stands before the || so that the machine's copy is deleted even when
                // the user's was.
                changed = delete_tree_at(find_path(r.hklm, classes_path({})), op.path) || changed;
                break;
            case Operation::set_value:
                classes_value_target(r, op.path)->set_value(op.value);
                changed = true;
                break;
            case Operation::delete_value: {
                View v = classes_view(r, op.path);
                changed = (v.user && v.user->erase_value(op.value.name)) ||
                          (v.machine && v.machine->erase_value(op.value.name));
                break;
            }
        }
        return changed;
    }
    auto base = root_of(r, op.hive);
    switch (op.kind) {
        case Operation::create_key:
            make_path(base, op.path, &changed);
            break;
        case Operation::delete_tree:
            changed = delete_tree_at(base, op.path);
            break;
        case Operation::set_value:
            make_path(base, op.path)->set_value(op.value);
            changed = true;
            break;
        case Operation::delete_value: {
            auto k = find_path(base, op.path);
            changed = k && k->erase_value(op.value.name);
            break;
        }
    }
    return changed;
}

// *out is untouched when the text doesn't parse. Operations run in file order, so a deletion
// affects just what came before it.
bool build_roots(std::string_view text, Roots* out, std::string* error) {
    std::vector<Operation> ops;
    if (!parse_reg_text(text, &ops, error)) return false;
    *out = empty_roots();
    for (const auto& op : ops) apply(*out, op);
    return true;
}

// A classes handle keeps the path rather than a key, because either side may appear or vanish
// while it is open. Other handles hold the Key itself, which stays alive until the handle is
// closed.
struct Handle {
    bool classes = false;
    std::shared_ptr<Key> key;
    std::vector<std::u16string> rel;
};

// mu guards everything else here. stamp describes the store file that live was last read from or
// saved to, and corrupt makes write_txn refuse changes.
struct State {
    std::recursive_mutex mu;
    bool loaded = false;
    bool corrupt = false;
    std::string path;
    FileStamp stamp;
    Roots live = empty_roots();
    std::unordered_map<uint32_t, Handle> handles;
    uint32_t next_handle = 0x100;
};

// Never destroyed: a handle may be closed from another library's static
// destructor after ours would have run.
State& state() {
    static State* s = new State;
    return *s;
}

void log_error(const std::string& what) { std::fprintf(stderr, "registry: %s\n", what.c_str()); }

// dladdr is given the address of this very function, which leads to the path of the library that
// contains it. An empty result makes seed_store start with no defaults.
std::string default_reg_path() {
    if (const char* p = std::getenv("SCRIBEX_DEFAULT_REG")) return p;
    // The install tree's default.reg lies beside this library.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&default_reg_path), &info) || !info.dli_fname) return {};
    std::string lib = info.dli_fname;
    auto slash = lib.rfind('/');
    return (slash == std::string::npos ? std::string(".") : lib.substr(0, slash)) + "/default.reg";
}

// HKEY_CLASSES_ROOT isn't written, since its keys already appear under the hives that hold them.
std::string serialize(const Roots& r) {
    std::string out(reg_header);
    out += '\n';
    write_reg_tree(out, r.hkcu->name, *r.hkcu);
    write_reg_tree(out, r.hklm->name, *r.hklm);
    write_reg_tree(out, r.hku->name, *r.hku);
    return out;
}

// Merges into the existing roots instead of swapping pointers, so the keys that open handles hold
// stay part of the tree.
void adopt(State& s, const Roots& fresh) {
    merge_into(*s.live.hkcu, *fresh.hkcu);
    merge_into(*s.live.hklm, *fresh.hklm);
    merge_into(*s.live.hku, *fresh.hku);
}

// locked tells that the caller already holds the StoreLock. An flock belongs to the open file, so
// a second StoreLock taken in the same process would wait forever for the first.
void load_store(State& s, bool locked);

// No store yet: start from the install tree's defaults and lay the store
// down, so there is a file to edit.
void seed_store(State& s, bool locked) {
    Roots fresh = empty_roots();
    std::string def = default_reg_path(), text, error;
    FileStamp ignored;
    // A missing defaults file is passed over in silence and a malformed one is logged; either way
    // the store starts with empty hives.
    if (!def.empty() && read_whole_file(def, &text, &ignored) && !build_roots(text, &fresh, &error)) {
        log_error("default registry " + def + ": " + error + "; starting empty");
        fresh = empty_roots();
    }
    adopt(s, fresh);
    s.loaded = true;
    s.corrupt = false;
    // An empty stamp is what stamp_of gives for a missing file, so when the store can't be
    // written, refresh doesn't come back here on every open.
    s.stamp = {};
    std::unique_ptr<StoreLock> lock;
    if (!locked) {
        lock = std::make_unique<StoreLock>(s.path);
        if (!lock->held()) return;
        if (stamp_of(s.path).exists) return load_store(s, true);  // another process seeded it meanwhile
    }
    if (!write_file_replacing(s.path, serialize(s.live), &error)) {
        log_error(error + "; running without a store");
        return;
    }
    s.stamp = stamp_of(s.path);
}

void load_store(State& s, bool locked) {
    s.path = win::registry::store_path();
    std::string text, error;
    FileStamp stamp;
    if (!read_whole_file(s.path, &text, &stamp)) {
        // Seeding is for a store that doesn't exist; one that exists but can't be read would
        // otherwise be replaced by the defaults.
        if (!stamp_of(s.path).exists) return seed_store(s, locked);
        log_error("cannot read " + s.path + "; running on an empty registry and leaving the file alone");
        if (!s.loaded) adopt(s, empty_roots());
        s.corrupt = true;
        s.stamp = stamp_of(s.path);
        s.loaded = true;
        return;
    }
    Roots fresh;
    if (build_roots(text, &fresh, &error)) {
        adopt(s, fresh);
        s.corrupt = false;
    } else {
        log_error(s.path + ": " + error + "; the file is kept as it is and changes will not be saved");
        if (!s.loaded) adopt(s, empty_roots());
        s.corrupt = true;
    }
    // Recorded for a malformed store too, so that key opens don't parse it and log the error again
    // until the file changes.
    s.stamp = stamp;
    s.loaded = true;
}

// Serves calls on handles that are already open: it loads on first use, or when the environment
// points to another path, without a stat of the store.
void ensure_loaded(State& s) {
    if (!s.loaded || win::registry::store_path() != s.path) load_store(s, false);
}

// Adds the stamp comparison to what ensure_loaded checks, which is how another process's save is
// noticed.
void refresh(State& s, bool locked) {
    if (!s.loaded || win::registry::store_path() != s.path || stamp_of(s.path) != s.stamp) load_store(s, locked);
}

// Runs change(dirty) on the current store under the store lock and saves the
// tree when dirty is set; a failed save puts the tree back as it was.
template <class F>
LSTATUS write_txn(State& s, F&& change) {
    ensure_loaded(s);
    if (s.corrupt) return ERROR_REGISTRY_CORRUPT;
    StoreLock lock(s.path);
    if (!lock.held()) return ERROR_CANTWRITE;
    // Must come after the lock: a store read earlier could be replaced by another process before
    // ours is written, and its change would be lost.
    refresh(s, true);
    if (s.corrupt) return ERROR_REGISTRY_CORRUPT;
    // A deep copy of all three hives, made before change runs, because a failed save needs
    // something to return to.
    Roots snapshot{clone(*s.live.hkcu), clone(*s.live.hklm), clone(*s.live.hku)};
    bool dirty = false;
    LSTATUS st = change(dirty);
    // An unchanged tree is not written, so the store keeps its stamp and other processes don't
    // reload it.
    if (!dirty) return st;
    std::string error;
    if (!write_file_replacing(s.path, serialize(s.live), &error)) {
        log_error(error);
        adopt(s, snapshot);
        return ERROR_CANTWRITE;
    }
    // Read while the lock is still held, so that it is the stamp of our own file and the next open
    // doesn't reload it.
    s.stamp = stamp_of(s.path);
    return st;
}

// Keeps the low 32 bits, so a predefined handle that was sign-extended to 64 bits, such as
// 0xFFFFFFFF80000001, still matches kCurrentUser.
uint32_t handle_id(HKEY h) { return uint32_t(reinterpret_cast<uintptr_t>(h)); }

// Finds what the handle names at this moment, so it is called again after anything that may reload
// the tree. The predefined classes root succeeds even with both sides missing, while an opened
// classes key needs at least one of them.
LSTATUS resolve(State& s, HKEY h, View* out) {
    *out = View{};
    switch (handle_id(h)) {
        case kClassesRoot:
            *out = classes_view(s.live, {});
            return ERROR_SUCCESS;
        case kCurrentUser:
            out->key = s.live.hkcu;
            return ERROR_SUCCESS;
        case kLocalMachine:
            out->key = s.live.hklm;
            return ERROR_SUCCESS;
        case kUsers:
            out->key = s.live.hku;
            return ERROR_SUCCESS;
        default:
            break;
    }
    auto it = s.handles.find(handle_id(h));
    if (!h || it == s.handles.end()) return ERROR_INVALID_HANDLE;
    if (it->second.classes) {
        *out = classes_view(s.live, it->second.rel);
        if (!out->user && !out->machine) return ERROR_KEY_DELETED;
        return ERROR_SUCCESS;
    }
    if (it->second.key->deleted) return ERROR_KEY_DELETED;
    out->key = it->second.key;
    return ERROR_SUCCESS;
}

bool is_predefined(HKEY h) {
    uint32_t id = handle_id(h);
    return id >= kClassesRoot && id <= kUsers;
}

// Ids run 0x100, 0x104, 0x108 and so on. Closing a handle doesn't bring its id back into use, so a
// stale handle fails the lookup instead of naming another key.
HKEY new_handle(State& s, Handle h) {
    uint32_t id = s.next_handle;
    s.next_handle += 4;
    s.handles[id] = std::move(h);
    return reinterpret_cast<HKEY>(uintptr_t(id));
}

HKEY handle_for(State& s, const View& v) {
    Handle h;
    h.classes = v.classes;
    h.key = v.key;
    h.rel = v.rel;
    return new_handle(s, std::move(h));
}

// Names the .reg text could not carry back: line breaks.
bool storable_name(std::u16string_view name) {
    // The writer doesn't escape line breaks, and the parser splits lines before it looks at
    // quotes, so such a name would break the next load of the store.
    return name.find(u'\n') == std::u16string_view::npos && name.find(u'\r') == std::u16string_view::npos;
}

// Null and "" both give the empty name, which stands for the default value or for the key itself.
std::u16string_view name_of(LPCWSTR s) { return s ? std::u16string_view(s, win::wide_length(s)) : u""; }

LSTATUS copy_data(const Value& val, LPDWORD type, LPBYTE data, LPDWORD cb) {
    // The type is filled in before the size is checked, so a caller gets it even from a failed
    // copy. With 6 bytes stored and *cb 4, the result is ERROR_MORE_DATA and *cb becomes 6.
    if (type) *type = val.type;
    if (!cb) return ERROR_SUCCESS;
    DWORD size = DWORD(val.data.size());
    if (!data) {
        *cb = size;
        return ERROR_SUCCESS;
    }
    if (*cb < size) {
        *cb = size;
        return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, val.data.data(), size);
    // A string stored without its NUL still reads as a C string when the
    // buffer has room for one; the count stays what is stored.
    bool text = val.type == REG_SZ || val.type == REG_EXPAND_SZ || val.type == REG_MULTI_SZ;
    // With 6 stored bytes that lack a NUL, an 8-byte buffer gets bytes 6 and 7 zeroed while *cb is
    // set to 6; a 7-byte buffer gets the data alone.
    bool terminated = size >= 2 && size % 2 == 0 && val.data[size - 1] == 0 && val.data[size - 2] == 0;
    if (text && !terminated && *cb >= size + 2) data[size] = data[size + 1] = 0;
    *cb = size;
    return ERROR_SUCCESS;
}

// The key's parent among all hives, for deleting a key through its own handle.
std::shared_ptr<Key> parent_of(const std::shared_ptr<Key>& from, const Key* target) {
    for (const auto& s : from->subkeys) {
        if (s.get() == target) return from;
        if (auto p = parent_of(s, target)) return p;
    }
    return nullptr;
}

LSTATUS open_or_create(HKEY hKey, LPCWSTR lpSubKey, bool create, PHKEY phkResult, LPDWORD disposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    State& s = state();
    std::lock_guard g(s.mu);
    // Key opens are where another process's changes come in. Merging them may mark this handle's
    // key deleted, so resolve has to follow.
    refresh(s, false);
    View parent;
    if (LSTATUS st = resolve(s, hKey, &parent)) return st;
    bool ok = true;
    auto names = split_path(name_of(lpSubKey), &ok);
    if (!ok) return ERROR_BAD_PATHNAME;
    // A predefined handle is given back as itself, and closing it does nothing. For any other key
    // this is a second handle on the same key, to be closed on its own.
    if (names.empty()) {
        *phkResult = is_predefined(hKey) ? hKey : handle_for(s, parent);
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    for (const auto& n : names)
        if (create && !storable_name(n)) return ERROR_INVALID_PARAMETER;
    // Looks names up below p. A result with classes false and a null key means not found, for both
    // kinds of parent.
    auto existing = [&](const View& p) {
        View v;
        if (p.classes) {
            auto rel = p.rel;
            rel.insert(rel.end(), names.begin(), names.end());
            v = classes_view(s.live, std::move(rel));
            if (!v.user && !v.machine) v.classes = false;  // not found
        } else {
            v.key = find_path(p.key, names);
        }
        return v;
    };
    View found = existing(parent);
    if (found.classes || found.key) {
        *phkResult = handle_for(s, found);
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    if (!create) return ERROR_FILE_NOT_FOUND;
    bool made = false;
    LSTATUS st = write_txn(s, [&](bool& dirty) -> LSTATUS {
        View p;
        // The transaction may have reloaded the store, so hKey is resolved again instead of using
        // parent.
        if (LSTATUS e = resolve(s, hKey, &p)) return e;
        if (p.classes) {
            auto rel = p.rel;
            rel.insert(rel.end(), names.begin(), names.end());
            classes_create(s.live, rel, &made);
        } else {
            make_path(p.key, names, &made);
        }
        // Another process may have created the key in the meantime. Then made stays false, nothing
        // is written and the caller gets REG_OPENED_EXISTING_KEY.
        dirty = made;
        return ERROR_SUCCESS;
    });
    if (st) return st;
    View p;
    if (LSTATUS e = resolve(s, hKey, &p)) return e;
    found = existing(p);
    if (!found.classes && !found.key) return ERROR_KEY_DELETED;
    *phkResult = handle_for(s, found);
    if (disposition) *disposition = made ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

// The options and the access mask have no effect: a handle opened for reading can also write.
LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    return open_or_create(hKey, lpSubKey, false, phkResult, nullptr);
}

LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return open_or_create(hKey, lpSubKey, false, phkResult, nullptr);
}

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, const LPSECURITY_ATTRIBUTES,
                               PHKEY phkResult, LPDWORD lpdwDisposition) {
    return open_or_create(hKey, lpSubKey, true, phkResult, lpdwDisposition);
}

LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return open_or_create(hKey, lpSubKey, true, phkResult, nullptr);
}

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                                LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard g(s.mu);
    // No stat of the store here: reads through an open key see the tree as of this process's last
    // key open, write or reload.
    ensure_loaded(s);
    View v;
    if (LSTATUS st = resolve(s, hKey, &v)) return st;
    const Value* val = find_value(v, name_of(lpValueName));
    if (!val) return ERROR_FILE_NOT_FOUND;
    return copy_data(*val, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::u16string_view name = name_of(lpValueName);
    if (!storable_name(name)) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard g(s.mu);
    return write_txn(s, [&](bool& dirty) -> LSTATUS {
        View v;
        if (LSTATUS st = resolve(s, hKey, &v)) return st;
        auto target = v.classes ? classes_value_target(s.live, v.rel) : v.key;
        // The data is stored as given, with no NUL added to a string and no size check on a DWORD.
        Value val{std::u16string(name), dwType, std::vector<BYTE>(lpData, lpData + cbData)};
        target->set_value(std::move(val));
        dirty = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    State& s = state();
    std::lock_guard g(s.mu);
    return write_txn(s, [&](bool& dirty) -> LSTATUS {
        View v;
        if (LSTATUS st = resolve(s, hKey, &v)) return st;
        std::u16string_view name = name_of(lpValueName);
        // One side loses the value per call: when both have it, the first call removes the user's,
        // and the machine's shows through until a second call.
        if (v.classes)
            dirty = (v.user && v.user->erase_value(name)) || (v.machine && v.machine->erase_value(name));
        else
            dirty = v.key->erase_value(name);
        return dirty ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// A null subkey is refused, but an empty one is allowed and deletes the key that the handle itself
// names.
LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    bool ok = true;
    auto names = split_path(name_of(lpSubKey), &ok);
    if (!ok) return ERROR_BAD_PATHNAME;
    State& s = state();
    std::lock_guard g(s.mu);
    return write_txn(s, [&](bool& dirty) -> LSTATUS {
        View p;
        if (LSTATUS st = resolve(s, hKey, &p)) return st;
        if (p.classes) {
            auto rel = p.rel;
            rel.insert(rel.end(), names.begin(), names.end());
            if (rel.empty()) return ERROR_ACCESS_DENIED;
            View target = classes_view(s.live, rel);
            if (!target.user && !target.machine) return ERROR_FILE_NOT_FOUND;
            // Subkeys on either side block the deletion, since the caller sees the two as one key.
            if (!list_subkeys(target).empty()) return ERROR_ACCESS_DENIED;
            dirty = delete_tree_at(find_path(s.live.hkcu, classes_path({})), rel);
            dirty = delete_tree_at(find_path(s.live.hklm, classes_path({})), rel) || dirty;
            return ERROR_SUCCESS;
        }
        auto target = find_path(p.key, names);
        if (!target) return ERROR_FILE_NOT_FOUND;
        // Windows deletes only leaf keys here; RegDeleteTree takes whole trees.
        if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
        std::shared_ptr<Key> parent;
        if (names.empty()) {
            // The handle keeps no path and a Key has no link to its parent, so all hives are
            // searched for the target's address. A hive root is nobody's child and ends in
            // ERROR_ACCESS_DENIED.
            for (const auto& r : {s.live.hkcu, s.live.hklm, s.live.hku})
                if (!parent) parent = parent_of(r, target.get());
            if (!parent) return ERROR_ACCESS_DENIED;  // a hive root
        } else {
            parent = find_path(p.key, std::vector<std::u16string>(names.begin(), names.end() - 1));
        }
        dirty = parent->remove(target->name);
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM, DWORD) { return RegDeleteKeyW(hKey, lpSubKey); }

// A null subkey is accepted here, unlike in RegDeleteKeyW, and gives an empty list of names.
LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    bool ok = true;
    auto names = split_path(name_of(lpSubKey), &ok);
    if (!ok) return ERROR_BAD_PATHNAME;
    State& s = state();
    std::lock_guard g(s.mu);
    return write_txn(s, [&](bool& dirty) -> LSTATUS {
        View p;
        if (LSTATUS st = resolve(s, hKey, &p)) return st;
        if (p.classes) {
            auto rel = p.rel;
            rel.insert(rel.end(), names.begin(), names.end());
            View target = classes_view(s.live, rel);
            // An empty rel is the classes root: it counts as present even with neither side there,
            // and the calls below empty both sides.
            if (!target.user && !target.machine && !rel.empty()) return ERROR_FILE_NOT_FOUND;
            dirty = delete_tree_at(find_path(s.live.hkcu, classes_path({})), rel);
            dirty = delete_tree_at(find_path(s.live.hklm, classes_path({})), rel) || dirty;
            return ERROR_SUCCESS;
        }
        // Without a subkey the key itself stays and loses its contents.
        if (!names.empty() && !find_path(p.key, names)) return ERROR_FILE_NOT_FOUND;
        dirty = delete_tree_at(p.key, names);
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                             LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard g(s.mu);
    ensure_loaded(s);
    View v;
    if (LSTATUS st = resolve(s, hKey, &v)) return st;
    // Built anew on each call, so dwIndex is a position in the current sorted list. A caller that
    // deletes keys while counting upward skips some.
    auto subkeys = list_subkeys(v);
    if (dwIndex >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const Key& k = *subkeys[dwIndex];
    // The count must leave room for the NUL on the way in but excludes it on the way out: "Fonts"
    // needs 6 and returns 5. On ERROR_MORE_DATA the count is not changed.
    if (*lpcchName <= k.name.size()) return ERROR_MORE_DATA;
    std::memcpy(lpName, k.name.data(), k.name.size() * sizeof(WCHAR));
    lpName[k.name.size()] = 0;
    *lpcchName = DWORD(k.name.size());
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = k.last_write;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
    // This is the address of the local parameter, so the caller doesn't get the name's length
    // back.
    return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                             LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard g(s.mu);
    ensure_loaded(s);
    View v;
    if (LSTATUS st = resolve(s, hKey, &v)) return st;
    auto values = list_values(v);
    if (dwIndex >= values.size()) return ERROR_NO_MORE_ITEMS;
    const Value& val = *values[dwIndex];
    if (*lpcchValueName <= val.name.size()) return ERROR_MORE_DATA;
    // The name is out before the data is tried, so ERROR_MORE_DATA from copy_data comes with the
    // name filled in and *lpcbData set to the size needed. The same code for a short name buffer
    // leaves all outputs alone.
    std::memcpy(lpValueName, val.name.data(), val.name.size() * sizeof(WCHAR));
    lpValueName[val.name.size()] = 0;
    *lpcchValueName = DWORD(val.name.size());
    return copy_data(val, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                                LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                PFILETIME lpftLastWriteTime) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    State& s = state();
    std::lock_guard g(s.mu);
    ensure_loaded(s);
    View v;
    if (LSTATUS st = resolve(s, hKey, &v)) return st;
    auto subkeys = list_subkeys(v);
    auto values = list_values(v);
    DWORD max_sub = 0, max_name = 0, max_data = 0;
    // Name lengths are in UTF-16 units without the NUL, although the parameters say cb, so a
    // buffer for RegEnumKeyExW needs one more. Data lengths are in bytes.
    for (const auto& k : subkeys) max_sub = std::max(max_sub, DWORD(k->name.size()));
    for (const auto* val : values) {
        max_name = std::max(max_name, DWORD(val->name.size()));
        max_data = std::max(max_data, DWORD(val->data.size()));
    }
    FILETIME ft{};
    // Keeps the newest timestamp, comparing the two halves of each FILETIME as one 64-bit number.
    // Null keys are skipped, since a view has either key or the user and machine pair.
    auto later = [&](const std::shared_ptr<Key>& k) {
        if (!k) return;
        uint64_t a = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        uint64_t b = (uint64_t(k->last_write.dwHighDateTime) << 32) | k->last_write.dwLowDateTime;
        if (b > a) ft = k->last_write;
    };
    later(v.key);
    later(v.user);
    later(v.machine);
    if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
    if (lpcchClass) *lpcchClass = 0;
    if (lpcSubKeys) *lpcSubKeys = DWORD(subkeys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = max_sub;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
    if (lpcValues) *lpcValues = DWORD(values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = max_name;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = max_data;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = ft;
    return ERROR_SUCCESS;
}

// Every change is already on disk when its call returns.
LSTATUS WINAPI RegFlushKey(HKEY hKey) {
    State& s = state();
    std::lock_guard g(s.mu);
    ensure_loaded(s);
    View v;
    return resolve(s, hKey, &v);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
    if (is_predefined(hKey)) return ERROR_SUCCESS;
    State& s = state();
    std::lock_guard g(s.mu);
    // Dropping the Handle releases its reference, which frees a deleted key once no other handle
    // has it.
    return s.handles.erase(handle_id(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"

namespace win::registry {

// Asked again at each load check, so a changed environment variable switches the store. An empty
// SCRIBEX_REGISTRY, a relative XDG_CONFIG_HOME and an empty HOME each fall through to the next
// choice.
std::string store_path() {
    if (const char* p = std::getenv("SCRIBEX_REGISTRY"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::string(x) + "/scribex/registry.reg";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.config/scribex/registry.reg";
}

bool import_text(std::string_view text, std::string* error) {
    std::vector<Operation> ops;
    if (!parse_reg_text(text, &ops, error)) return false;
    State& s = state();
    std::lock_guard g(s.mu);
    // One transaction covers the whole text. It was parsed before the lock is taken, so malformed
    // text touches nothing, and a failed save undoes all of it.
    LSTATUS st = write_txn(s, [&](bool& dirty) -> LSTATUS {
        // apply stands before the || because the other order would skip every operation after the
        // first change.
        for (const auto& op : ops) dirty = apply(s.live, op) || dirty;
        return ERROR_SUCCESS;
    });
    if (st == ERROR_SUCCESS) return true;
    if (error)
        *error = st == ERROR_REGISTRY_CORRUPT
                     ? "the registry store " + s.path +
                           " is unreadable or malformed; it is left alone and changes are refused"
                     : "cannot save the registry store " + s.path;
    return false;
}

bool import_file(const std::string& path, std::string* error) {
    std::string text;
    FileStamp stamp;
    if (!read_whole_file(path, &text, &stamp)) {
        if (error) *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return import_text(text, error);
}

// An unknown root, a bad path or a missing key gives the header alone rather than an error.
std::string export_text(std::u16string_view root_key) {
    State& s = state();
    std::lock_guard g(s.mu);
    ensure_loaded(s);
    if (root_key.empty()) return serialize(s.live);
    std::string out(reg_header);
    out += '\n';
    size_t slash = root_key.find(u'\\');
    auto hive = hive_from_name(root_key.substr(0, slash));
    if (!hive) return out;
    bool ok = true;
    auto names = split_path(slash == std::u16string_view::npos ? u"" : root_key.substr(slash + 1), &ok);
    if (!ok) return out;
    std::u16string path = hive_name(*hive);
    std::shared_ptr<Key> key;
    if (*hive == Hive::classes_root) {
        View v = classes_view(s.live, names);
        if (!v.user && !v.machine && !names.empty()) return out;
        // The merged view: the machine's keys with the user's laid over them.
        key = v.machine ? clone(*v.machine) : std::make_shared<Key>();
        // self is passed in because a lambda can't name itself. dst belongs to a clone or a new
        // key, so the live tree isn't touched, and add finds existing subkeys without case, so the
        // user's merge into the machine's.
        auto overlay = [](auto& self, Key& dst, const Key& src) -> void {
            for (const auto& val : src.values) dst.set_value(val);
            for (const auto& sub : src.subkeys) self(self, *dst.add(sub->name), *sub);
        };
        if (v.user) overlay(overlay, *key, *v.user);
        for (const auto& n : names) path += u'\\' + n;
    } else {
        key = root_of(s.live, *hive);
        for (const auto& n : names) {
            key = key->find(n);
            if (!key) return out;
            path += u'\\' + key->name;
        }
    }
    write_reg_tree(out, path, *key);
    return out;
}

void reload() {
    State& s = state();
    std::lock_guard g(s.mu);
    s.loaded = false;
    // Called directly instead of through refresh, so the store is read even when its stamp hasn't
    // moved. Handles to keys that are still in it stay valid.
    load_store(s, false);
}

}  // namespace win::registry
