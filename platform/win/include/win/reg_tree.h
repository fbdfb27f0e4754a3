// The registry's in-memory tree: keys with values, names compared without
// case and kept in that order, which is the order Windows enumerates them in.
// Keys are shared so an open handle outlives a delete and can see it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/base.h"

// RegGetValue's answer when the value's type is outside the flags.

namespace win::reg {

struct Value {
    std::u16string name;  // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string name;
    std::vector<Value> values;                  // in creation order
    std::vector<std::shared_ptr<Key>> subkeys;  // sorted without case
    bool deleted = false;
    FILETIME last_write{};

    std::shared_ptr<Key> find(std::u16string_view child) const;
    // The child of that name, created when missing; created is set if it was.
    std::shared_ptr<Key> add(std::u16string_view child, bool* created = nullptr);
    // Detaches the child and marks its whole subtree deleted.
    bool remove(std::u16string_view child);

    const Value* value(std::u16string_view value_name) const;
    void set_value(Value v);
    bool erase_value(std::u16string_view value_name);

    void touch();
};

// Follows a path of key names; null when any is missing.
std::shared_ptr<Key> find_path(const std::shared_ptr<Key>& from, const std::vector<std::u16string>& path);
// Creates what is missing along the path; created is set if anything was.
std::shared_ptr<Key> make_path(const std::shared_ptr<Key>& from, const std::vector<std::u16string>& path,
                               bool* created = nullptr);

std::shared_ptr<Key> clone(const Key& key);
void mark_deleted(Key& key);
// live takes fresh's names, values and subkeys. Keys present in both stay the
// same objects, so handles open on them keep working; keys fresh lacks are
// marked deleted.
void merge_into(Key& live, const Key& fresh);

// Splits "A\B\C" into its names. Trailing and repeated backslashes are
// ignored; a leading one fails (ok = false), as the registry refuses it.
// The order Windows enumerates names in: without case, as if upper-cased,
// so "_x" sorts after the letters. Equal exactly when equal_no_case is.
int compare_names(std::u16string_view a, std::u16string_view b);

std::vector<std::u16string> split_path(std::u16string_view path, bool* ok);

FILETIME filetime_now();

}  // namespace win::reg
