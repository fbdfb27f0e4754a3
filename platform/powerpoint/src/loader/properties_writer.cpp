/*
 * Turns the document property structures back into the XML of their three parts. Core and
 * application properties are edits: the original part, or a small skeleton when there is none, is
 * parsed, the known elements are updated through set_text(), and the tree is serialised, so
 * elements that the model doesn't know survive. Custom properties are instead built from nothing
 * each time, because the list in the model replaces the whole part. Model strings pass through
 * xml_text() on the way, while numbers and core dates are written directly.
 */
#include "loader/properties_writer.h"

#include <cstdio>

#include "loader/drawing_writer.h"
#include "loader/xml_doc.h"

namespace powerpoint::loader {

using namespace powerpoint::model;

namespace {

// Namespaces are found by these URIs and not by prefix, so a part that uses other prefixes is
// still updated. The core and application URIs are repeated in the skeletons below and must stay
// identical to them, or ns_of() would declare a second namespace.
const char* kCoreNs = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
const char* kDcNs = "http://purl.org/dc/elements/1.1/";
const char* kDcTermsNs = "http://purl.org/dc/terms/";
const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
const char* kAppNs = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
const char* kCustomNs = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
const char* kVtNs = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

// Changes only the pointer type, not the bytes. libxml2 expects UTF-8, so the text passed in must
// already be in that encoding.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Reuses a declaration in scope at the root and adds one only when there is none, so rewriting a
// part doesn't pile up duplicates. A null prefix declares the default namespace.
xmlNs* ns_of(xmlNode* root, const char* href, const char* prefix) {
    if (xmlNs* ns = xmlSearchNsByHref(root->doc, root, X(href))) return ns;
    return xmlNewNs(root, X(href), prefix ? X(prefix) : nullptr);
}

// Sets the text of root's child `name` in `ns`, adding it when missing; an
// empty value removes nothing that was there but adds nothing either.
xmlNode* set_text(xmlNode* root, xmlNs* ns, const char* name, const std::string& value) {
    // Elements with the right name but another namespace are passed over. If the element occurs
    // more than once, the last one is updated and the others stay as they are.
    xmlNode* el = nullptr;
    for (xmlNode* c : children(root, name))
        if (c->ns == ns || (c->ns && ns && xmlStrEqual(c->ns->href, ns->href))) el = c;
    if (!el) {
        if (value.empty()) return nullptr;
        el = xmlNewChild(root, ns, X(name), nullptr);
    }
    // Clearing and adding are separate steps because xmlNodeSetContent would parse entity
    // references in its argument, while xmlNodeAddContentLen takes raw text. A value such as R&D
    // is therefore stored as it is and escaped when the tree is serialised.
    xmlNodeSetContent(el, nullptr);
    xmlNodeAddContentLen(el, X(value.c_str()), static_cast<int>(value.size()));
    return el;
}

// A null original selects the skeleton. An original that is present but empty is still handed to
// the parser as it is.
std::unique_ptr<XmlDoc> open_or_new(const std::string* original, const char* skeleton, const char* part) {
    return std::make_unique<XmlDoc>(original ? *original : std::string(skeleton), part);
}

// The buffer is allocated by libxml2, so it is copied into a string and released with xmlFree. The
// document itself remains the caller's.
std::string dump(xmlDoc* doc) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
    std::string s(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
    xmlFree(out);
    return s;
}

}  // namespace

std::string write_core_properties(const CoreProperties& c, const std::string* original) {
    auto x = open_or_new(original,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                         "core-properties\"/>",
                         "docProps/core.xml");
    xmlNode* root = x->root();
    xmlNs* cp = ns_of(root, kCoreNs, "cp");
    xmlNs* dc = ns_of(root, kDcNs, "dc");
    xmlNs* terms = ns_of(root, kDcTermsNs, "dcterms");
    set_text(root, dc, "title", xml_text(c.title));
    set_text(root, dc, "subject", xml_text(c.subject));
    set_text(root, dc, "creator", xml_text(c.creator));
    set_text(root, cp, "keywords", xml_text(c.keywords));
    set_text(root, dc, "description", xml_text(c.description));
    set_text(root, cp, "lastModifiedBy", xml_text(c.last_modified_by));
    set_text(root, cp, "revision", xml_text(c.revision));
    set_text(root, cp, "category", xml_text(c.category));
    set_text(root, cp, "contentStatus", xml_text(c.content_status));
    set_text(root, dc, "language", xml_text(c.language));
    set_text(root, dc, "identifier", xml_text(c.identifier));
    set_text(root, cp, "version", xml_text(c.version));
    // The date fields are already narrow text and so bypass xml_text().
    set_text(root, cp, "lastPrinted", c.last_printed);
    // OPC requires dcterms:created and modified to say they are W3CDTF dates.
    for (auto [name, value] : {std::pair{"created", &c.created}, std::pair{"modified", &c.modified}})
        if (xmlNode* el = set_text(root, terms, name, *value))
            xmlSetNsProp(el, ns_of(root, kXsiNs, "xsi"), X("type"), X("dcterms:W3CDTF"));
    return dump(x->doc());
}

std::string write_app_properties(const AppProperties& a, const std::string* original) {
    auto x = open_or_new(original,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "extended-properties\"/>",
                         "docProps/app.xml");
    xmlNode* root = x->root();
    xmlNs* ns = ns_of(root, kAppNs, nullptr);
    set_text(root, ns, "Template", xml_text(a.template_name));
    // A count is converted to text and is not empty even at zero, so a missing element is added
    // with the value 0, whereas an empty string adds nothing.
    set_text(root, ns, "TotalTime", std::to_string(a.total_time));
    set_text(root, ns, "Words", std::to_string(a.words));
    set_text(root, ns, "Application", xml_text(a.application));
    set_text(root, ns, "PresentationFormat", xml_text(a.presentation_format));
    set_text(root, ns, "Paragraphs", std::to_string(a.paragraphs));
    set_text(root, ns, "Slides", std::to_string(a.slides));
    set_text(root, ns, "Notes", std::to_string(a.notes));
    set_text(root, ns, "HiddenSlides", std::to_string(a.hidden_slides));
    set_text(root, ns, "MMClips", std::to_string(a.multimedia_clips));
    set_text(root, ns, "Manager", xml_text(a.manager));
    set_text(root, ns, "Company", xml_text(a.company));
    set_text(root, ns, "HyperlinkBase", xml_text(a.hyperlink_base));
    set_text(root, ns, "AppVersion", xml_text(a.app_version));
    return dump(x->doc());
}

std::string write_custom_properties(const std::vector<CustomProperty>& props) {
    xmlDoc* doc = xmlNewDoc(X("1.0"));
    doc->standalone = 1;
    xmlNode* root = xmlNewDocNode(doc, nullptr, X("Properties"), nullptr);
    xmlDocSetRootElement(doc, root);
    // The root is created without a namespace first, because a declaration needs a node to be
    // attached to. Declaring the URI doesn't put the root in it, hence the separate xmlSetNs call.
    xmlSetNs(root, xmlNewNs(root, X(kCustomNs), nullptr));
    xmlNs* vt = xmlNewNs(root, X(kVtNs), X("vt"));
    int pid = 2;  // pid 0 and 1 are reserved by the property set format
    for (const auto& cp : props) {
        xmlNode* n = add_child(root, root->ns, "property");
        set_attr(n, "fmtid", cp.fmtid);
        // Ids are handed out afresh in list order and the stored pid is ignored, so three
        // properties get 2, 3 and 4, with no gaps or repeats after a deletion.
        set_attr(n, "pid", std::to_string(pid++));
        set_attr(n, "name", xml_text(cp.name));
        if (!cp.link_target.empty()) set_attr(n, "linkTarget", xml_text(cp.link_target));
        const CustomValue& v = cp.value;
        // The type name read from the file is preferred, and each case supplies a default only
        // when it is empty, as for a property created in memory.
        std::string type = v.vt, text;
        switch (v.type) {
            case CustomValue::Type::Int:
                if (type.empty()) type = "i4";
                text = std::to_string(v.integer);
                break;
            case CustomValue::Type::Double: {
                if (type.empty()) type = "r8";
                char buf[64];
                // Seventeen significant digits are enough to read back the same double; 0.1 is
                // written as 0.10000000000000001.
                std::snprintf(buf, sizeof buf, "%.17g", v.number);
                text = buf;
                break;
            }
            case CustomValue::Type::Bool:
                // Boolean ignores the stored type name, since there is only one element for it.
                type = "bool";
                text = v.boolean ? "true" : "false";
                break;
            case CustomValue::Type::Date:
                if (type.empty()) type = "filetime";
                text = xml_text(v.text);
                break;
            // Covers strings and types the loader classed as Other; the latter keep their own type
            // name and get their text back.
            default:
                if (type.empty()) type = "lpwstr";
                text = xml_text(v.text);
        }
        xmlNode* val = add_child(n, vt, type);
        xmlNodeAddContentLen(val, X(text.c_str()), static_cast<int>(text.size()));
    }
    std::string out = dump(doc);
    // This document is a raw pointer with no XmlDoc to own it, so it is freed by hand, after
    // dump() has copied the result out.
    xmlFreeDoc(doc);
    return out;
}

}  // namespace powerpoint::loader
