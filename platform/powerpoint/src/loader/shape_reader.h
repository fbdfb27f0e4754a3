// Reading a p:spTree (or a group's children) into model shapes: sp, pic,
// graphicFrame (tables, OLE objects, charts, diagrams), grpSp, cxnSp and
// contentPart, including mc:AlternateContent choices.
#pragma once

#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <vector>

#include "powerpoint/model/package.h"
#include "powerpoint/model/shape.h"

namespace powerpoint::loader {

struct ShapeContext {
    const model::Relationships* rels = nullptr;
    const model::Package* package = nullptr;
    std::string part;
    // Reads a tags part into the shape's tags (empty when the part is missing).
    std::function<model::Tags(const std::string& part)> read_tags;
};

// One element of a shape tree (sp, pic, graphicFrame, grpSp, cxnSp,
// contentPart or an mc:AlternateContent holding one); nullptr for others.
std::unique_ptr<model::Shape> read_shape_element(const xmlNode* element, const ShapeContext& ctx);
std::vector<std::unique_ptr<model::Shape>> read_shape_tree(const xmlNode* tree, const ShapeContext& ctx);

}  // namespace powerpoint::loader
