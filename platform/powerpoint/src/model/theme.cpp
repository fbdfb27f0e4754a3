/*
 * Turns theme font references such as "+mj-ea" into typeface names, passing other names through.
 */
#include "powerpoint/model/theme.h"

namespace powerpoint::model {

std::string Theme::resolve_font(const std::string& typeface) const {
    if (typeface.size() != 6 || typeface[0] != '+') return typeface;
    const FontSpec& font_scheme = typeface.compare(1, 2, "mj") == 0 ? major_font : minor_font;
    std::string script = typeface.substr(4);
    // An empty script font falls back to the Latin one, so "+mn-ea" gives the minor Latin face
    // when no East Asian face is set.
    if (script == "ea") return font_scheme.east_asian.empty() ? font_scheme.latin : font_scheme.east_asian;
    if (script == "cs") return font_scheme.complex_script.empty() ? font_scheme.latin : font_scheme.complex_script;
    return font_scheme.latin;
}

}  // namespace powerpoint::model
