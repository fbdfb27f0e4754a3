/*
 * Parses package parts into libxml2 trees and offers null-tolerant lookups over them. The
 * constructor either leaves a document with a root element or throws, so root() and serialize()
 * can use the tree without checks. The lookup functions return raw pointers into that tree, valid
 * only while the XmlDoc lives. The typed attribute readers all go through attr, and their _or
 * forms turn a missing or unreadable value into the caller's fallback.
 */
#include "loader/xml_doc.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdlib>
#include <cstring>

#include "powerpoint/model/load.h"

namespace powerpoint::loader {

using model::PackageError;
using model::PackageErrorCode;

XmlDoc::XmlDoc(const std::string& bytes, const std::string& part) {
    // libxml2 takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        throw PackageError(PackageErrorCode::TooLarge, part + " is too large");
    // OOXML parts never carry a DTD; one that does is hostile (entity
    // expansion), so it is refused before the parser sees it.
    if (bytes.find("<!DOCTYPE") != std::string::npos || bytes.find("<!ENTITY") != std::string::npos)
        throw PackageError(PackageErrorCode::BadXml, part + " declares a DTD");
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw PackageError(PackageErrorCode::BadXml, "cannot parse " + part);
    // No XML_PARSE_NOENT (entities stay unsubstituted), no DTD loading or
    // validation, no network, no huge-text relaxation.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    doc_ = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), part.c_str(), nullptr, options);
    // The document does not depend on the parser context, which is released here before any of the
    // checks below can throw.
    xmlFreeParserCtxt(ctxt);
    if (!doc_) throw PackageError(PackageErrorCode::BadXml, part + " is not well-formed XML");
    // The byte search above sees only single-byte spellings. A part in UTF-16 has a zero byte
    // between the letters and passes it, but its DTD shows up here as a subset.
    if (doc_->intSubset || doc_->extSubset) {
        // A throwing constructor never reaches the destructor, so the tree has to be freed by hand
        // on this path and the next.
        xmlFreeDoc(doc_);
        doc_ = nullptr;
        throw PackageError(PackageErrorCode::BadXml, part + " declares a DTD");
    }
    if (!xmlDocGetRootElement(doc_)) {
        xmlFreeDoc(doc_);
        doc_ = nullptr;
        throw PackageError(PackageErrorCode::BadXml, part + " has no root element");
    }
}

XmlDoc::~XmlDoc() {
    if (doc_) xmlFreeDoc(doc_);
}

xmlNode* XmlDoc::root() const { return xmlDocGetRootElement(doc_); }

std::string XmlDoc::serialize() const {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc_, &out, &size, "UTF-8");
    std::string s(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    // The dump buffer is allocated by libxml2 and must go back through xmlFree once its bytes are
    // copied.
    xmlFree(out);
    return s;
}

std::string_view local_name(const xmlNode* n) {
    return n && n->name ? std::string_view(reinterpret_cast<const char*>(n->name)) : std::string_view();
}

// The type test matters because libxml2 gives text and comment nodes names too, such as "text".
bool is(const xmlNode* n, std::string_view local) { return n && n->type == XML_ELEMENT_NODE && local_name(n) == local; }

xmlNode* child(const xmlNode* n, std::string_view local) {
    if (!n) return nullptr;
    for (xmlNode* c = n->children; c; c = c->next)
        if (is(c, local)) return c;
    return nullptr;
}

// An empty name, the default, selects every element child. Text and comments are skipped either
// way.
std::vector<xmlNode*> children(const xmlNode* n, std::string_view local) {
    std::vector<xmlNode*> out;
    if (!n) return out;
    for (xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (local.empty() || local_name(c) == local)) out.push_back(c);
    return out;
}

// Stops at the first missing step. An empty list of names returns n itself.
xmlNode* path(const xmlNode* n, std::initializer_list<std::string_view> names) {
    const xmlNode* cur = n;
    for (auto name : names) {
        cur = child(cur, name);
        if (!cur) return nullptr;
    }
    return const_cast<xmlNode*>(cur);
}

namespace {

// Separates plain attributes from namespaced ones, so id and r:id on one element cannot be
// confused. An attribute that is present but empty gives an empty string, not nullopt.
std::optional<std::string> find_attr(const xmlNode* n, std::string_view local, bool with_ns) {
    if (!n || n->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttr* a = n->properties; a; a = a->next) {
        if ((a->ns != nullptr) != with_ns) continue;
        if (std::string_view(reinterpret_cast<const char*>(a->name)) != local) continue;
        std::string v;
        // libxml2 keeps an attribute's value as a list of child nodes, so the pieces are joined.
        for (xmlNode* t = a->children; t; t = t->next)
            if (t->content) v += reinterpret_cast<const char*>(t->content);
        return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> attr(const xmlNode* n, std::string_view local) { return find_attr(n, local, false); }
std::optional<std::string> attr_ns(const xmlNode* n, std::string_view local) { return find_attr(n, local, true); }

std::string attr_or(const xmlNode* n, std::string_view local, std::string_view fallback) {
    auto v = attr(n, local);
    return v ? *v : std::string(fallback);
}

// Reads a leading decimal number and ignores what follows: "12pt" gives 12, "pt" gives nullopt.
std::optional<long long> attr_int(const xmlNode* n, std::string_view local) {
    auto v = attr(n, local);
    if (!v || v->empty()) return std::nullopt;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
    // number.
    errno = 0;
    long long r = std::strtoll(v->c_str(), &end, 10);
    if (errno || end == v->c_str()) return std::nullopt;
    return r;
}

long long attr_int_or(const xmlNode* n, std::string_view local, long long fallback) {
    auto v = attr_int(n, local);
    return v ? *v : fallback;
}

std::optional<bool> attr_bool(const xmlNode* n, std::string_view local) {
    auto v = attr(n, local);
    if (!v) return std::nullopt;
    if (*v == "1" || *v == "true" || *v == "on") return true;
    if (*v == "0" || *v == "false" || *v == "off") return false;
    // An unknown word counts as missing, so attr_bool_or then uses its fallback.
    return std::nullopt;
}

bool attr_bool_or(const xmlNode* n, std::string_view local, bool fallback) {
    auto v = attr_bool(n, local);
    return v ? *v : fallback;
}

// Joins all text below the node in document order with no separator: "a", a child holding "b",
// then "c" gives "abc".
std::string text_of(const xmlNode* n) {
    std::string out;
    if (!n) return out;
    for (xmlNode* c = n->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) out += reinterpret_cast<const char*>(c->content);
        } else if (c->type == XML_ELEMENT_NODE) {
            out += text_of(c);
        }
    }
    return out;
}

}  // namespace powerpoint::loader
