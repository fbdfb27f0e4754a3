// The parts of a shape's geometry the document model does not hold yet: the
// a:avLst adjust values of its a:prstGeom and the a:pathLst of its
// a:custGeom, read from the part the shape was loaded from (by its p:cNvPr
// id). Shapes made after loading have none and draw with the defaults.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "powerpoint/model/presentation.h"
#include "powerpoint/paint/geometry_path.h"

namespace powerpoint::paint {

struct ShapeGeometryXml {
    AdjustValues adjust;
    std::vector<CustomPath> custom;
};

// Parses each part once; answers nullptr for a shape it cannot find.
class ShapeGeometrySource {
public:
    const ShapeGeometryXml* find(const model::Presentation& deck, const model::Shape& shape);

private:
    using PartMap = std::map<std::uint32_t, ShapeGeometryXml>;
    std::map<std::string, PartMap> parts_;
};

}  // namespace powerpoint::paint
