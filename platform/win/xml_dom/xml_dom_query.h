// The location paths the DOM's selectSingleNode understands, evaluated on a
// libxml2 tree with names matched as the text writes them (prefix and local
// name), the way the system's DOM matches its default query language.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <libxml/tree.h>

namespace xml_dom {

struct Predicate {
    // [@attribute='value'] when attribute is set, else [position].
    std::string attribute;
    std::string value;
    size_t position = 0;
};

struct Step {
    enum Kind { kName, kAny, kSelf, kParent } kind = kName;
    std::string name;
    std::vector<Predicate> predicates;
};

struct Query {
    bool absolute = false;
    std::vector<Step> steps;
};

// Nullopt for a text outside the supported grammar (see xml_dom.h).
std::optional<Query> ParseQuery(const std::string& text);

// The first node in document order the query selects from the context
// node (a document or an element), or null.
xmlNodePtr SelectFirst(const Query& query, xmlNodePtr context);

// An element's or attribute's name as written: "prefix:local" or "local".
std::string QualifiedName(const xmlNode* node);

}  // namespace xml_dom
