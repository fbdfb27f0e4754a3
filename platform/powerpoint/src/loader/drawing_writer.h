// Writers for the DrawingML pieces the model holds, the inverse of
// drawing_reader.h: colours, fills, lines, transforms, hyperlinks and text
// bodies. Each appends elements under a parent of a libxml2 tree whose root
// declares the a:, p: and r: namespaces (ensure_names). What reads back
// through drawing_reader gives the same model again.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "powerpoint/model/fill.h"
#include "powerpoint/model/geometry.h"
#include "powerpoint/model/text.h"

namespace powerpoint::loader {

inline constexpr const char* kNsDrawing = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsPresentation = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr const char* kNsRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct XmlNames {
    xmlNs* a = nullptr;
    xmlNs* p = nullptr;
    xmlNs* r = nullptr;
};

// The a:, p: and r: namespaces in scope at `root`, declared on it when missing.
XmlNames ensure_names(xmlNode* root);
xmlNode* add_child(xmlNode* parent, xmlNs* ns, std::string_view name);
void set_attr(xmlNode* n, std::string_view name, std::string_view value);
void set_rel_attr(xmlNode* n, const XmlNames& ns, std::string_view name, std::string_view value);
// The element's markup, for comparing what two models would write.
std::string dump_node(const xmlNode* n);
// Text as XML 1.0 allows it: control characters other than tab, CR and LF dropped.
std::string xml_text(std::u16string_view s);

void write_color(xmlNode* parent, const XmlNames& ns, const model::Color& c);
// One fill element (a:noFill, a:solidFill...) under `parent`.
void write_fill(xmlNode* parent, const XmlNames& ns, const model::Fill& f);
xmlNode* write_line(xmlNode* parent, const XmlNames& ns, const model::Line& l);
// a:xfrm (or p:xfrm for a graphic frame, `ns` p), with the child frame for a group.
xmlNode* write_xfrm(xmlNode* parent, xmlNs* ns, const model::Transform& t, bool group);
// a:hlinkClick / a:hlinkHover / a:hlinkMouseOver named by `element`; nothing when unset.
void write_action(xmlNode* parent, const XmlNames& ns, const model::Action& a, std::string_view element);
// `element` is rPr, defRPr or endParaRPr.
void write_run_props(xmlNode* parent, const XmlNames& ns, const model::RunProps& p, std::string_view element);
// `element` is pPr, defPPr or lvlNpPr.
void write_paragraph_props(xmlNode* parent, const XmlNames& ns, const model::ParagraphProps& p,
                           std::string_view element);
void write_list_style(xmlNode* parent, const XmlNames& ns, const model::ListStyle& s);
void write_body_props(xmlNode* parent, const XmlNames& ns, const model::BodyProps& b);
xmlNode* write_paragraph(xmlNode* parent, const XmlNames& ns, const model::Paragraph& para);
// p:txBody (`body_ns` p) or a:txBody (`body_ns` a, table cells).
xmlNode* write_text_body(xmlNode* parent, const XmlNames& ns, xmlNs* body_ns, const model::TextBody& body);

}  // namespace powerpoint::loader
