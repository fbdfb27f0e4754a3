// A theme part (a:theme): the colour scheme, the major and minor font scheme,
// and the colour map of a master (p:clrMap) that names which theme colour each
// of bg1/tx1/bg2/tx2 stands for.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace powerpoint::model {

struct FontSpec {
    std::string latin;
    std::string east_asian;
    std::string complex_script;
};

struct Theme {
    std::string part_name;
    std::string name;
    // dk1, lt1, dk2, lt2, accent1..accent6, hlink, folHlink -> 0xRRGGBB
    std::map<std::string, std::uint32_t> colors;
    FontSpec major_font;
    FontSpec minor_font;

    // "+mj-lt", "+mn-ea"... to a face name; any other name is returned as is.
    std::string resolve_font(const std::string& typeface) const;
};

struct ColorMap {
    // bg1 -> lt1, tx1 -> dk1, bg2 -> lt2, tx2 -> dk2, accentN -> accentN...
    std::map<std::string, std::string> map{{"bg1", "lt1"},         {"tx1", "dk1"},         {"bg2", "lt2"},
                                           {"tx2", "dk2"},         {"accent1", "accent1"}, {"accent2", "accent2"},
                                           {"accent3", "accent3"}, {"accent4", "accent4"}, {"accent5", "accent5"},
                                           {"accent6", "accent6"}, {"hlink", "hlink"},     {"folHlink", "folHlink"}};
    std::string resolve(const std::string& name) const {
        auto it = map.find(name);
        return it == map.end() ? name : it->second;
    }
};

}  // namespace powerpoint::model
