// libxml2 behind a small reader: parsing that never loads a DTD, never
// substitutes entities and never reaches the network, and lookups by local
// name (Transitional and Strict OOXML use different namespace URIs for the
// same elements, so the prefix-free name is what identifies an element).
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace powerpoint::loader {

class XmlDoc {
public:
    // Throws PackageError(BadXml) naming `part` when the bytes are not
    // well-formed or declare a DTD.
    XmlDoc(const std::string& bytes, const std::string& part);
    ~XmlDoc();
    XmlDoc(const XmlDoc&) = delete;
    XmlDoc& operator=(const XmlDoc&) = delete;
    xmlNode* root() const;
    // The tree itself, for the writer that edits a part in place.
    xmlDoc* doc() const { return doc_; }
    // The document as UTF-8 bytes with its XML declaration.
    std::string serialize() const;

private:
    xmlDoc* doc_ = nullptr;
};

std::string_view local_name(const xmlNode* n);
bool is(const xmlNode* n, std::string_view local);
// First element child with this local name, or nullptr.
xmlNode* child(const xmlNode* n, std::string_view local);
std::vector<xmlNode*> children(const xmlNode* n, std::string_view local = {});
// Follows a path of local names: child(child(n, "a"), "b")...
xmlNode* path(const xmlNode* n, std::initializer_list<std::string_view> names);
// An attribute without namespace.
std::optional<std::string> attr(const xmlNode* n, std::string_view local);
// An attribute with a namespace (r:id, r:embed...), whatever its prefix.
std::optional<std::string> attr_ns(const xmlNode* n, std::string_view local);
std::string attr_or(const xmlNode* n, std::string_view local, std::string_view fallback);
std::optional<long long> attr_int(const xmlNode* n, std::string_view local);
long long attr_int_or(const xmlNode* n, std::string_view local, long long fallback);
// xsd:boolean: "1"/"true" and "0"/"false".
std::optional<bool> attr_bool(const xmlNode* n, std::string_view local);
bool attr_bool_or(const xmlNode* n, std::string_view local, bool fallback);
std::string text_of(const xmlNode* n);

}  // namespace powerpoint::loader
