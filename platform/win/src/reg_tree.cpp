/*
 * Holds the in-memory key tree: subkeys sorted without case and found by binary search, values in
 * creation order and found by a linear scan. Paths are split into names and walked one component
 * at a time from a given key. Keys are shared, so a removed key may outlive its place in the tree;
 * it and everything below it are flagged so that holders can tell. A live tree can also be brought
 * to another's contents while keeping the Key objects that exist in both.
 */
#include "win/reg_tree.h"

#include <algorithm>
#include <ctime>

#include "win/unicode.h"

namespace win::reg {

namespace {

// fold_case lowers; Windows compares upper-cased names, which orders the
// letters after "[\\]^_`" and the Latin-1 capitals before "\u00d7".
char16_t order_unit(char16_t c) {
    char16_t f = fold_case(c);
    // 'a' (0x61) becomes 'A' (0x41) and 0xE9 becomes 0xC9; 0xF7 is the division sign, not a
    // letter, and stays.
    if ((f >= u'a' && f <= u'z') || (f >= 0xE0 && f <= 0xFE && f != 0xF7)) return char16_t(f - 32);
    return f;
}

// Gives the first element not below name: the match if there is one, else the place to insert.
// Callers check for equality themselves.
template <class Vec, class NameOf>
auto lower_bound_no_case(Vec& v, std::u16string_view name, NameOf name_of) {
    return std::lower_bound(v.begin(), v.end(), name,
                            [&](const auto& e, std::u16string_view n) { return compare_names(name_of(e), n) < 0; });
}

const std::u16string& key_name(const std::shared_ptr<Key>& k) { return k->name; }

}  // namespace

std::shared_ptr<Key> Key::find(std::u16string_view child) const {
    auto it = lower_bound_no_case(subkeys, child, key_name);
    if (it == subkeys.end() || !equal_no_case((*it)->name, child)) return nullptr;
    return *it;
}

// Returns the existing key, with its old spelling, when the name matches without case. created is
// set on insertion and otherwise left alone, so make_path can pass one flag through several calls.
std::shared_ptr<Key> Key::add(std::u16string_view child, bool* created) {
    auto it = lower_bound_no_case(subkeys, child, key_name);
    if (it != subkeys.end() && equal_no_case((*it)->name, child)) return *it;
    auto k = std::make_shared<Key>();
    k->name = std::u16string(child);
    k->touch();
    subkeys.insert(it, k);
    touch();
    if (created) *created = true;
    return k;
}

bool Key::remove(std::u16string_view child) {
    auto it = lower_bound_no_case(subkeys, child, key_name);
    if (it == subkeys.end() || !equal_no_case((*it)->name, child)) return false;
    // Has to come before the erase, which invalidates the iterator and may drop the last
    // reference.
    mark_deleted(**it);
    subkeys.erase(it);
    touch();
    return true;
}

// Values keep the order they were created in, as Windows enumerates them;
// names still compare without case.
static auto find_value(std::vector<Value>& values, std::u16string_view name) {
    return std::find_if(values.begin(), values.end(), [&](const Value& v) { return equal_no_case(v.name, name); });
}

const Value* Key::value(std::u16string_view value_name) const {
    auto it = find_value(const_cast<std::vector<Value>&>(values), value_name);
    return it == values.end() ? nullptr : &*it;
}

void Key::set_value(Value v) {
    auto it = find_value(values, v.name);
    // Windows keeps the case a value was first created with.
    if (it != values.end()) {
        it->type = v.type;
        it->data = std::move(v.data);
    } else {
        values.push_back(std::move(v));
    }
    touch();
}

bool Key::erase_value(std::u16string_view value_name) {
    auto it = find_value(values, value_name);
    if (it == values.end()) return false;
    values.erase(it);
    touch();
    return true;
}

void Key::touch() { last_write = filetime_now(); }

std::shared_ptr<Key> find_path(const std::shared_ptr<Key>& from, const std::vector<std::u16string>& path) {
    std::shared_ptr<Key> k = from;
    for (const auto& name : path) {
        if (!k) return nullptr;
        k = k->find(name);
    }
    return k;
}

std::shared_ptr<Key> make_path(const std::shared_ptr<Key>& from, const std::vector<std::u16string>& path,
                               bool* created) {
    std::shared_ptr<Key> k = from;
    for (const auto& name : path) k = k->add(name, created);
    return k;
}

std::shared_ptr<Key> clone(const Key& key) {
    auto k = std::make_shared<Key>();
    k->name = key.name;
    k->values = key.values;
    k->last_write = key.last_write;
    k->subkeys.reserve(key.subkeys.size());
    for (const auto& s : key.subkeys) k->subkeys.push_back(clone(*s));
    return k;
}

void mark_deleted(Key& key) {
    key.deleted = true;
    for (auto& s : key.subkeys) mark_deleted(*s);
}

// Handles hold pointers to Key objects, so live is updated in place: matching children are merged
// recursively and reused, new ones are cloned, and those missing from fresh are marked deleted.
// last_write comes from fresh too, not from the clock.
void merge_into(Key& live, const Key& fresh) {
    live.name = fresh.name;
    live.values = fresh.values;
    std::vector<std::shared_ptr<Key>> merged;
    merged.reserve(fresh.subkeys.size());
    for (const auto& f : fresh.subkeys) {
        if (auto l = live.find(f->name)) {
            merge_into(*l, *f);
            merged.push_back(l);
        } else {
            merged.push_back(clone(*f));
        }
    }
    for (auto& l : live.subkeys)
        if (!fresh.find(l->name)) mark_deleted(*l);
    // Replaced last, because the lookups above still search the old list.
    live.subkeys = std::move(merged);
    live.last_write = fresh.last_write;
}

// A name sorts before its own extensions, "ab" before "abc". "a_" comes after "ab", because b
// counts as 0x42 and '_' is 0x5F.
int compare_names(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = order_unit(a[i]), y = order_unit(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::vector<std::u16string> split_path(std::u16string_view path, bool* ok) {
    std::vector<std::u16string> out;
    *ok = true;
    if (!path.empty() && path.front() == u'\\') {
        *ok = false;
        return out;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start) out.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// 11644473600 is the number of seconds from 1601 to 1970, so the Unix epoch itself gives
// 116444736000000000 ticks.
FILETIME filetime_now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // FILETIME counts 100 ns ticks since 1601-01-01.
    uint64_t ticks = (uint64_t(ts.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(ts.tv_nsec) / 100;
    return FILETIME{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
}

}  // namespace win::reg
