// The .reg text format regedit reads and writes ("Windows Registry Editor
// Version 5.00", or the older "REGEDIT4"), and the store file the registry
// persists in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/reg_tree.h"

namespace win::reg {

enum class Hive { classes_root, current_user, local_machine, users };

// "HKEY_CURRENT_USER" or its abbreviation "HKCU" (any case).
std::optional<Hive> hive_from_name(std::u16string_view name);
std::u16string hive_name(Hive hive);

// One change a .reg file asks for. A section header creates its key; a
// "[-...]" header deletes the tree; "name"=- deletes a value.
struct Operation {
    enum Kind { create_key, delete_tree, set_value, delete_value };
    Kind kind = create_key;
    Hive hive = Hive::current_user;
    std::vector<std::u16string> path;
    Value value;  // set_value: all of it; delete_value: the name
};

// Parses the whole text (UTF-8, with or without BOM, or UTF-16LE with BOM).
// On the first malformed line returns false and error is "line N: what".
bool parse_reg_text(std::string_view bytes, std::vector<Operation>* ops, std::string* error);

inline constexpr std::string_view reg_header = "Windows Registry Editor Version 5.00\n";
// Appends the sections for key and everything below it, sorted; path is the
// key's full name. A hive root (no backslash in path) gets a section only
// when it holds values.
void write_reg_tree(std::string& out, const std::u16string& path, const Key& key);

// Identity of a store file as last seen: a rename over it changes the inode,
// a rewrite in place changes size or times.
struct FileStamp {
    bool exists = false;
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const std::string& path);
// Reads the whole file; the stamp is of the same open file. False when it
// cannot be opened (missing: stamp.exists stays false).
bool read_whole_file(const std::string& path, std::string* bytes, FileStamp* stamp);
// Writes a temporary beside path, syncs it and renames it over path, so the
// old file stays whole until the new one is. Creates missing folders.
bool write_file_replacing(const std::string& path, std::string_view bytes, std::string* error);
bool make_parent_folders(const std::string& path);

// An exclusive flock on "<store>.lock", held for the object's life: every
// writer, in any process, holds it from re-reading the store to renaming the
// new one in.
class StoreLock {
public:
    explicit StoreLock(const std::string& store_path);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace win::reg
