// The package-level XML of OPC (ECMA-376 Part 2): relationship parts
// (/_rels/*.rels) and [Content_Types].xml, read from and written to a
// Package's parts.
#pragma once

#include <string>

#include "powerpoint/model/package.h"

namespace powerpoint::loader {

// The relationships of `source` ("/" for the package's own); empty when the
// part has none. Internal targets come back resolved to part names.
model::Relationships read_relationships(const model::Package& pkg, const std::string& source);
// The .rels part for `source`, targets written as raw_target when they have
// one, else relative to the source's folder.
std::string write_relationships(const model::Relationships& rels, const std::string& source);
std::string write_content_types(const model::Package& pkg);

}  // namespace powerpoint::loader
