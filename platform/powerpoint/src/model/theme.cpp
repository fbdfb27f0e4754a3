#include "powerpoint/model/theme.h"

namespace powerpoint::model {

std::string Theme::resolve_font(const std::string& typeface) const {
  if (typeface.size() != 6 || typeface[0] != '+') return typeface;
  const FontSpec& spec = typeface.compare(1, 2, "mj") == 0 ? major_font : minor_font;
  std::string script = typeface.substr(4);
  if (script == "ea") return spec.east_asian.empty() ? spec.latin : spec.east_asian;
  if (script == "cs") return spec.complex_script.empty() ? spec.latin : spec.complex_script;
  return spec.latin;
}

}  // namespace powerpoint::model
