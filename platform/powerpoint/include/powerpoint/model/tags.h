// Tags of a presentation, slide or shape (p:custDataLst -> p:tagLst parts):
// ordered name/value pairs. PowerPoint keeps tag names upper case and finds
// them without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace powerpoint::model {

struct Tags {
    std::vector<std::pair<std::u16string, std::u16string>> items;
    std::string part_name;  // the tags part loaded from, empty when new

    int count() const { return static_cast<int>(items.size()); }
    // The value, or empty when there is no such tag.
    std::u16string value(std::u16string_view name) const;
    bool contains(std::u16string_view name) const;
    // Adds or replaces; the name is stored upper case as PowerPoint does.
    void add(std::u16string_view name, std::u16string_view value);
    bool remove(std::u16string_view name);
};

}  // namespace powerpoint::model
