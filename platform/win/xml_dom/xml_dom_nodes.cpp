/*
 * Presents a libxml2 tree through reference-counted COM interfaces. Document::loadXML parses a
 * text into a shared Tree, and further objects are built on request by Wrap, get_documentElement
 * and get_attributes, each pairing a raw libxml2 pointer with its own share of that Tree; the last
 * share to go frees the tree. NodeBase holds the common node operations and reaches the node
 * through the virtual current() and tree(), while ComBase supplies reference counting and
 * interface lookup. Wrappers are not cached, so asking twice for one node gives two objects. Until
 * a load succeeds a Document has no tree, and current() answers null.
 */
#include "xml_dom_nodes.h"

#include <atomic>
#include <memory>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <oleauto.h>

#include "win/unicode.h"
#include "xml_dom_query.h"

namespace xml_dom {

namespace {

// Counts constructed ComBase objects, attribute maps included; LiveObjects() reports it.
std::atomic<long> g_live{0};

using Tree = std::shared_ptr<xmlDoc>;

// The tree is a C structure with its own release function, so the shared pointer needs this
// deleter instead of a plain delete.
Tree MakeTree(xmlDocPtr doc) {
    return Tree(doc, [](xmlDocPtr d) { xmlFreeDoc(d); });
}

// The length comes from the BSTR itself, so embedded null characters do not cut the text short; a
// null BSTR counts as empty.
std::string ToUtf8(BSTR s) { return s ? win::to_utf8(std::u16string_view(s, SysStringLen(s))) : std::string(); }

// The caller owns the returned BSTR. Empty text still yields an allocated, zero-length string, so
// a null result means that memory ran out.
HRESULT ReturnText(const std::string& utf8, BSTR* out) {
    std::u16string wide = win::to_utf16(utf8);
    *out = SysAllocStringLen(wide.data(), UINT(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Takes ownership of text, which is copied before it is freed; null becomes an empty string.
HRESULT ReturnXmlChars(xmlChar* text, BSTR* out) {
    std::string s = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return ReturnText(s, out);
}

// The markup of a node as it stands in its tree. An element is copied into
// a document of its own first: the copy declares the namespaces it uses
// that were declared on its ancestors.
std::string Markup(xmlNodePtr node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return {};
    // Dumping the children one by one leaves out the XML declaration, which belongs to the
    // document and not to a child.
    if (node->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr c = node->children; c; c = c->next) {
            xmlNodeDump(buffer, node->doc, c, 0, 0);
        }
    } else if (node->type == XML_ELEMENT_NODE) {
        xmlDocPtr scratch = xmlNewDoc(BAD_CAST "1.0");
        // The 1 asks for a deep copy, with attributes and descendants. For p:b inside an element
        // that declares xmlns:p="u", the result carries xmlns:p="u" on p:b itself.
        xmlNodePtr copy = scratch ? xmlDocCopyNode(node, scratch, 1) : nullptr;
        if (copy) {
            // From here the scratch document owns the copy, so the xmlFreeDoc below releases both.
            xmlDocSetRootElement(scratch, copy);
            xmlReconciliateNs(scratch, copy);
            xmlNodeDump(buffer, scratch, copy, 0, 0);
        }
        if (scratch) xmlFreeDoc(scratch);
    } else {
        xmlNodeDump(buffer, node->doc, node, 0, 0);
    }
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return s;
}

// Declared early because NodeBase needs it before Element and PlainNode exist. The result carries
// one reference for the caller, or is null when allocation fails.
IXMLDOMNode* Wrap(const Tree& tree, xmlNodePtr node);

// IUnknown and IDispatch for one interface chain; automation by name is
// not served: the module calls the interfaces directly.
template <class Interface>
class ComBase : public Interface {
public:
    ComBase() { ++g_live; }
    virtual ~ComBase() { --g_live; }

    // Every accepted identifier gets the same pointer, which works because the interfaces form a
    // single inheritance chain. A refused one leaves *ppv null and the count unchanged.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!Answers(riid)) return E_NOINTERFACE;
        *ppv = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return refs_.fetch_add(1) + 1; }
    // The remaining count is kept in a local because refs_ is gone after the delete. The virtual
    // destructor lets the derived class drop its share of the tree.
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = refs_.fetch_sub(1) - 1;
        if (left == 0) delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

protected:
    // Knows the two root interfaces and Interface itself, but none in between; Element and
    // Document therefore override it to add IXMLDOMNode.
    virtual bool Answers(REFIID riid) const {
        return riid == IID_IUnknown || riid == IID_IDispatch || riid == uuid_of<Interface>();
    }

private:
    // Starts at one for the creator, so a new object is handed out without a further AddRef.
    std::atomic<ULONG> refs_{1};
};

// The IXMLDOMNode operations over the node current() answers.
template <class Interface>
class NodeBase : public ComBase<Interface> {
public:
    // Elements, attributes and processing instructions answer their own name, with any prefix; the
    // other DOM kinds answer a fixed "#" name. Without a loaded tree the call fails.
    STDMETHODIMP get_nodeName(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        xmlNodePtr n = current();
        if (!n) return E_FAIL;
        switch (n->type) {
            case XML_ELEMENT_NODE:
            case XML_ATTRIBUTE_NODE:
            case XML_PI_NODE:
                return ReturnText(QualifiedName(n), name);
            case XML_TEXT_NODE:
                return ReturnText("#text", name);
            case XML_CDATA_SECTION_NODE:
                return ReturnText("#cdata-section", name);
            case XML_COMMENT_NODE:
                return ReturnText("#comment", name);
            case XML_DOCUMENT_NODE:
                return ReturnText("#document", name);
            default:
                return ReturnText(n->name ? reinterpret_cast<const char*>(n->name) : "", name);
        }
    }
    // Elements and documents have no value and answer VT_NULL with S_FALSE. VariantInit does not
    // release earlier contents, so the caller must pass a VARIANT that owns nothing.
    STDMETHODIMP get_nodeValue(VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        xmlNodePtr n = current();
        if (!n) return E_FAIL;
        switch (n->type) {
            case XML_ATTRIBUTE_NODE:
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE: {
                BSTR text = nullptr;
                HRESULT hr = ReturnXmlChars(xmlNodeGetContent(n), &text);
                if (FAILED(hr)) return hr;
                // The type is set once the string exists; a failed conversion leaves the VARIANT
                // empty, with nothing to clear.
                value->vt = VT_BSTR;
                value->bstrVal = text;
                return S_OK;
            }
            default:
                value->vt = VT_NULL;
                return S_FALSE;
        }
    }
    // A libxml2 type not listed here succeeds with NODE_INVALID, whereas a missing tree gives
    // E_FAIL.
    STDMETHODIMP get_nodeType(DOMNodeType* type) override {
        if (!type) return E_POINTER;
        xmlNodePtr n = current();
        *type = NODE_INVALID;
        if (!n) return E_FAIL;
        switch (n->type) {
            case XML_ELEMENT_NODE:
                *type = NODE_ELEMENT;
                break;
            case XML_ATTRIBUTE_NODE:
                *type = NODE_ATTRIBUTE;
                break;
            case XML_TEXT_NODE:
                *type = NODE_TEXT;
                break;
            case XML_CDATA_SECTION_NODE:
                *type = NODE_CDATA_SECTION;
                break;
            case XML_PI_NODE:
                *type = NODE_PROCESSING_INSTRUCTION;
                break;
            case XML_COMMENT_NODE:
                *type = NODE_COMMENT;
                break;
            case XML_DOCUMENT_NODE:
                *type = NODE_DOCUMENT;
                break;
            default:
                break;
        }
        return S_OK;
    }
    STDMETHODIMP get_parentNode(IXMLDOMNode** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        xmlNodePtr n = current();
        // libxml2 links an attribute to its element as parent, but the DOM gives attributes no
        // parent, hence the explicit test. The root element's parent is the document node, which
        // Wrap returns as a PlainNode and not as a Document.
        if (!n || n->type == XML_DOCUMENT_NODE || n->type == XML_ATTRIBUTE_NODE || !n->parent) return S_FALSE;
        *parent = Wrap(tree(), n->parent);
        return *parent ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** attributes) override;
    // Joins the text of all descendants: an element a holding "x" and a child b holding "y" gives
    // "xy". A document without a tree gives an empty string and S_OK, unlike get_nodeName.
    STDMETHODIMP get_text(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        xmlNodePtr n = current();
        if (!n) return ReturnText("", text);
        return ReturnXmlChars(xmlNodeGetContent(n), text);
    }
    STDMETHODIMP get_xml(BSTR* xml) override {
        if (!xml) return E_POINTER;
        *xml = nullptr;
        xmlNodePtr n = current();
        return ReturnText(n ? Markup(n) : std::string(), xml);
    }
    // E_FAIL means the query could not be parsed, S_FALSE that nothing matched. Parsing comes
    // first, so a bad query fails even on an empty document.
    STDMETHODIMP selectSingleNode(BSTR query, IXMLDOMNode** node) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        std::optional<Query> q = ParseQuery(ToUtf8(query));
        if (!q) return E_FAIL;
        xmlNodePtr context = current();
        xmlNodePtr found = context ? SelectFirst(*q, context) : nullptr;
        if (!found) return S_FALSE;
        *node = Wrap(tree(), found);
        return *node ? S_OK : E_OUTOFMEMORY;
    }

protected:
    // The node the operations act on, or null without a tree; tree() is the share passed to each
    // new wrapper.
    virtual xmlNodePtr current() const = 0;
    virtual Tree tree() const = 0;
};

// Walks the element's attribute list on each call and keeps no copy of it. tree_ keeps the raw
// element_ pointer valid, and get_attributes makes sure it is an element, the kind that has a
// properties list.
class AttributeMap final : public ComBase<IXMLDOMNamedNodeMap> {
public:
    AttributeMap(Tree tree, xmlNodePtr element) : tree_(std::move(tree)), element_(element) {}

    STDMETHODIMP getNamedItem(BSTR name, IXMLDOMNode** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        std::string wanted = ToUtf8(name);
        for (xmlAttrPtr a = element_->properties; a; a = a->next) {
            // xmlAttr and xmlNode start with the same fields, up to and including ns, which is
            // what QualifiedName reads.
            xmlNodePtr n = reinterpret_cast<xmlNodePtr>(a);
            if (QualifiedName(n) == wanted) {
                *item = Wrap(tree_, n);
                return *item ? S_OK : E_OUTOFMEMORY;
            }
        }
        return S_FALSE;
    }
    STDMETHODIMP get_length(long* length) override {
        if (!length) return E_POINTER;
        long n = 0;
        // Namespace declarations are kept in a separate list by libxml2 and do not count: an
        // element with xmlns:p="u" and p:x="1" has length 1.
        for (xmlAttrPtr a = element_->properties; a; a = a->next) ++n;
        *length = n;
        return S_OK;
    }

private:
    Tree tree_;
    xmlNodePtr element_;
};

// Defined down here because it needs the complete AttributeMap, which itself derives from ComBase.
template <class Interface>
STDMETHODIMP NodeBase<Interface>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
    if (!attributes) return E_POINTER;
    *attributes = nullptr;
    xmlNodePtr n = current();
    if (!n || n->type != XML_ELEMENT_NODE) return S_FALSE;
    *attributes = new (std::nothrow) AttributeMap(tree(), n);
    return *attributes ? S_OK : E_OUTOFMEMORY;
}

// Serves the nodes that are not elements, such as text, attributes and comments.
class PlainNode final : public NodeBase<IXMLDOMNode> {
public:
    PlainNode(Tree tree, xmlNodePtr node) : tree_(std::move(tree)), node_(node) {}

protected:
    xmlNodePtr current() const override { return node_; }
    Tree tree() const override { return tree_; }

private:
    Tree tree_;
    xmlNodePtr node_;
};

// node must be an element, since getAttribute reads its properties list directly.
class Element final : public NodeBase<IXMLDOMElement> {
public:
    Element(Tree tree, xmlNodePtr node) : tree_(std::move(tree)), node_(node) {}

    // A missing attribute answers VT_NULL with S_FALSE, while one that is present but empty
    // answers an empty string with S_OK. The name must include the prefix as written.
    STDMETHODIMP getAttribute(BSTR name, VARIANT* value) override {
        if (!value) return E_POINTER;
        VariantInit(value);
        value->vt = VT_NULL;
        std::string wanted = ToUtf8(name);
        for (xmlAttrPtr a = node_->properties; a; a = a->next) {
            xmlNodePtr n = reinterpret_cast<xmlNodePtr>(a);
            if (QualifiedName(n) != wanted) continue;
            BSTR text = nullptr;
            HRESULT hr = ReturnXmlChars(xmlNodeGetContent(n), &text);
            if (FAILED(hr)) return hr;
            value->vt = VT_BSTR;
            value->bstrVal = text;
            return S_OK;
        }
        return S_FALSE;
    }

protected:
    bool Answers(REFIID riid) const override {
        return riid == IID_IXMLDOMNode || ComBase<IXMLDOMElement>::Answers(riid);
    }
    xmlNodePtr current() const override { return node_; }
    Tree tree() const override { return tree_; }

private:
    Tree tree_;
    xmlNodePtr node_;
};

class Document final : public NodeBase<IXMLDOMDocument> {
public:
    STDMETHODIMP get_documentElement(IXMLDOMElement** element) override {
        if (!element) return E_POINTER;
        *element = nullptr;
        xmlNodePtr root = tree_ ? xmlDocGetRootElement(tree_.get()) : nullptr;
        if (!root) return S_FALSE;
        *element = new (std::nothrow) Element(tree_, root);
        return *element ? S_OK : E_OUTOFMEMORY;
    }

    // The old tree is dropped before anything is checked, so a failed load leaves the document
    // empty; nodes handed out earlier keep their own share. Unusable text is reported as S_FALSE
    // and VARIANT_FALSE, not as an error code.
    STDMETHODIMP loadXML(BSTR xml, VARIANT_BOOL* successful) override {
        if (successful) *successful = VARIANT_FALSE;
        tree_.reset();
        std::string text = ToUtf8(xml);
        // The parser takes the length as an int, so longer text is refused before the cast below.
        if (text.empty() || text.size() > size_t(INT32_MAX)) return S_FALSE;
        // The string is already decoded, so a declared encoding is ignored.
        // No network, no external DTD, no entity substitution: parts are
        // plain XML and a document type declaration is refused below.
        xmlParserCtxtPtr parser = xmlNewParserCtxt();
        if (!parser) return E_OUTOFMEMORY;
        // Recovery is not requested, so text that is not well-formed yields a null document.
        xmlDocPtr doc = xmlCtxtReadMemory(parser, text.data(), int(text.size()), nullptr, "UTF-8",
                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // An undeclared prefix is only a namespace error to libxml2; to the
        // DOM it makes the text unusable.
        bool namespaces_ok = parser->nsWellFormed != 0;
        // The namespace flag had to be read before this call; the document does not belong to the
        // context and outlives it.
        xmlFreeParserCtxt(parser);
        if (!doc) return S_FALSE;
        if (!namespaces_ok || doc->intSubset || doc->extSubset || !xmlDocGetRootElement(doc)) {
            // No Tree owns the document yet, so it is freed by hand on this path.
            xmlFreeDoc(doc);
            return S_FALSE;
        }
        tree_ = MakeTree(doc);
        if (successful) *successful = VARIANT_TRUE;
        return S_OK;
    }

protected:
    bool Answers(REFIID riid) const override {
        return riid == IID_IXMLDOMNode || ComBase<IXMLDOMDocument>::Answers(riid);
    }
    // The document structure starts with the same fields as a node, so NodeBase can switch on its
    // type.
    xmlNodePtr current() const override { return tree_ ? reinterpret_cast<xmlNodePtr>(tree_.get()) : nullptr; }
    Tree tree() const override { return tree_; }

private:
    Tree tree_;
};

// Elements get their own class so that callers can query for IXMLDOMElement. node must not be
// null.
IXMLDOMNode* Wrap(const Tree& tree, xmlNodePtr node) {
    if (node->type == XML_ELEMENT_NODE) return new (std::nothrow) Element(tree, node);
    return new (std::nothrow) PlainNode(tree, node);
}

}  // namespace

IXMLDOMDocument* NewDocument() {
    // A function-local static runs the library's set-up once, even when several threads make their
    // first document together.
    static const bool initialised = (xmlInitParser(), true);
    (void)initialised;
    return new (std::nothrow) Document();
}

long LiveObjects() { return g_live.load(); }

}  // namespace xml_dom
