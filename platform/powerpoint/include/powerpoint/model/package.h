// The parts of an OPC package (ECMA-376 Part 2) as read from the zip: part
// names, their bytes, content types ([Content_Types].xml defaults and
// overrides) and the relationships of each part. Save copies the parts it did
// not change from here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace powerpoint::model {

struct Relationship {
    std::string id;
    std::string type;        // full relationship type URI
    std::string target;      // resolved part name ("/ppt/slides/slide1.xml") or the URL when external
    std::string raw_target;  // as written
    bool external = false;
};

struct Relationships {
    std::vector<Relationship> items;
    const Relationship* by_id(std::string_view id) const;
    // The first relationship whose type ends with "/<suffix>" (e.g. "slideLayout").
    const Relationship* by_type(std::string_view suffix) const;
    std::vector<const Relationship*> all_of_type(std::string_view suffix) const;
    // An unused rId.
    std::string new_id() const;
};

class Package {
public:
    std::map<std::string, std::string> parts;           // "/ppt/presentation.xml" -> bytes
    std::map<std::string, std::string> default_types;   // extension (lower case) -> content type
    std::map<std::string, std::string> override_types;  // part name -> content type

    bool has(std::string_view part) const { return parts.count(std::string(part)) != 0; }
    const std::string* data(std::string_view part) const;
    std::string content_type(std::string_view part) const;
    // "/ppt/slides/_rels/slide1.xml.rels" for "/ppt/slides/slide1.xml"; "/_rels/.rels" for "/".
    static std::string rels_name(std::string_view part);
    // Resolves a relationship target against the source part's folder ("../media/x.png").
    static std::string resolve(std::string_view source_part, std::string_view target);
    // The relationship's source folder relative form of `part`, for writing.
    static std::string relative(std::string_view source_part, std::string_view part);
};

}  // namespace powerpoint::model
