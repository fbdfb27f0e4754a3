// The system's XML DOM: the DOMDocument class and the subset of its node
// interfaces the module uses (load from a string, select the first node by
// path, attributes, a node's markup, the parent node). The class is served
// in process by the system's XML library, made with CoCreateInstance.
//
// Queries name elements and attributes as the text writes them, prefix and
// local name ("p:sldId", "r:id", "Relationship"), with no namespace table:
// absolute or relative location paths of child steps, "*", "." and "..",
// each step with predicates [@name='literal'] (or "literal") or [n]. Any
// other query is refused with E_FAIL.
//
// Loading resolves no external entity and reaches no network; a text with
// a document type declaration is refused, so no entity is ever expanded.
#pragma once

#include <oaidl.h>
#include <unknwn.h>

#include "win/base.h"

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12
} DOMNodeType;

interface IXMLDOMNamedNodeMap;
interface IXMLDOMElement;

interface IXMLDOMNode : public IDispatch {
    // The qualified name as written ("p:cNvPr"), "#text", "#document" ...
    STDMETHOD(get_nodeName)(BSTR* name) PURE;
    // A BSTR for attributes, text, comments and instructions; VT_NULL else.
    STDMETHOD(get_nodeValue)(VARIANT* value) PURE;
    STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
    // S_FALSE and null at the top.
    STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
    // S_FALSE and null for nodes that carry no attributes.
    STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributes) PURE;
    // The text content of the node and its descendants.
    STDMETHOD(get_text)(BSTR* text) PURE;
    // The node's markup; an element's carries the namespace declarations
    // it needs, so it loads as a document of its own.
    STDMETHOD(get_xml)(BSTR* xml) PURE;
    // S_FALSE and null when nothing matches; E_FAIL for a query outside
    // the supported paths.
    STDMETHOD(selectSingleNode)(BSTR query, IXMLDOMNode** node) PURE;
};
WIN_DECLARE_UUID(IXMLDOMNode, "2933BF80-7B36-11D2-B20E-00C04F983E60");
inline constexpr const IID& IID_IXMLDOMNode = uuid_of<IXMLDOMNode>();

interface IXMLDOMNamedNodeMap : public IDispatch {
    // The attribute of that qualified name; S_FALSE and null when absent.
    STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** item) PURE;
    STDMETHOD(get_length)(long* length) PURE;
};
WIN_DECLARE_UUID(IXMLDOMNamedNodeMap, "2933BF83-7B36-11D2-B20E-00C04F983E60");
inline constexpr const IID& IID_IXMLDOMNamedNodeMap = uuid_of<IXMLDOMNamedNodeMap>();

interface IXMLDOMElement : public IXMLDOMNode {
    // A BSTR, or VT_NULL with S_FALSE when the attribute is absent.
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE;
};
WIN_DECLARE_UUID(IXMLDOMElement, "2933BF86-7B36-11D2-B20E-00C04F983E60");
inline constexpr const IID& IID_IXMLDOMElement = uuid_of<IXMLDOMElement>();

interface IXMLDOMDocument : public IXMLDOMNode {
    // S_FALSE and null before a successful load.
    STDMETHOD(get_documentElement)(IXMLDOMElement** element) PURE;
    // Replaces the document. S_OK and VARIANT_TRUE when the text parsed;
    // S_FALSE and VARIANT_FALSE otherwise (the document is then empty).
    STDMETHOD(loadXML)(BSTR xml, VARIANT_BOOL* successful) PURE;
};
WIN_DECLARE_UUID(IXMLDOMDocument, "2933BF81-7B36-11D2-B20E-00C04F983E60");
inline constexpr const IID& IID_IXMLDOMDocument = uuid_of<IXMLDOMDocument>();

// The class of the DOM document.
inline constexpr CLSID CLSID_DOMDocument = ::win::guid_from_string("2933BF90-7B36-11D2-B20E-00C04F983E60");
