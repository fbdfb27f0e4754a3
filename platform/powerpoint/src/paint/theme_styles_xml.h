// The theme's format scheme (a:fmtScheme), which the document model does not
// hold yet: the fill, line and effect styles a shape's p:style refers to by
// index (fillRef, lnRef, effectRef). Colours are kept as written, mostly
// phClr with transforms, to be resolved against the reference's colour.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "powerpoint/model/fill.h"
#include "powerpoint/model/presentation.h"

namespace powerpoint::paint {

struct ThemeStyles {
    std::vector<model::Fill> fills;      // a:fillStyleLst, idx 1..n
    std::vector<model::Line> lines;      // a:lnStyleLst
    std::vector<model::Shadow> shadows;  // a:effectStyleLst: each style's outer shadow (present false when none)
};

class ThemeStyleSource {
public:
    // Null when the theme part is missing or has no format scheme.
    const ThemeStyles* find(const model::Presentation& deck, const model::Theme* theme);

private:
    std::map<std::string, std::optional<ThemeStyles>> themes_;
};

}  // namespace powerpoint::paint
