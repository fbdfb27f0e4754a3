/*
 * Finds a custom document property by name, ignoring case, and returns the first match or null.
 */
#include "powerpoint/model/doc_properties.h"

#include "win/unicode.h"

namespace powerpoint::model {

const CustomProperty* DocumentProperties::find_custom(std::u16string_view name) const {
    for (const auto& p : custom)
        if (win::equal_no_case(p.name, name)) return &p;
    return nullptr;
}

}  // namespace powerpoint::model
