/*
 * Stores name and value pairs in insertion order and finds them by a linear search that ignores
 * case. add replaces the value of a name already present, so names stay unique as long as entries
 * come in through it.
 */
#include "powerpoint/model/tags.h"

#include "win/unicode.h"

namespace powerpoint::model {

namespace {

// Only a to z are changed; other letters keep their case.
std::u16string upper(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return out;
}

}  // namespace

std::u16string Tags::value(std::u16string_view name) const {
    for (const auto& [n, v] : items)
        if (win::equal_no_case(n, name)) return v;
    // A missing tag reads the same as one with an empty value; contains tells them apart.
    return {};
}

bool Tags::contains(std::u16string_view name) const {
    for (const auto& item : items)
        if (win::equal_no_case(item.first, name)) return true;
    return false;
}

void Tags::add(std::u16string_view name, std::u16string_view value) {
    for (auto& [n, v] : items)
        if (win::equal_no_case(n, name)) {
            v = value;
            return;
        }
    items.emplace_back(upper(name), std::u16string(value));
}

bool Tags::remove(std::u16string_view name) {
    for (auto it = items.begin(); it != items.end(); ++it)
        if (win::equal_no_case(it->first, name)) {
            items.erase(it);
            return true;
        }
    return false;
}

}  // namespace powerpoint::model
