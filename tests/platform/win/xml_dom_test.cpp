/*
 * Drives an XML document through its COM interfaces: loading text, selecting nodes by path,
 * reading attributes and writing a subtree back out as markup. The fixture starts COM and creates
 * a new document for each test, then releases the document before it shuts COM down. Its helpers
 * hide the interface calls, but a node they return carries a reference that the test must release.
 * Queries are matched against prefixes as spelled in the markup, since no test sets up a prefix
 * table.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <objbase.h>
#include <oleauto.h>

#include "comdef.h"
#include "win/registry.h"
#include "win/xml_dom.h"

namespace {

// A relationship part and a slide as a saved presentation writes them: a
// default namespace on the one, prefixes declared on the root of the other.
constexpr const char16_t* kRels =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    u"<Relationship Id=\"rId1\" Type=\"t/slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
    u"<Relationship Id=\"rId2\" Type=\"t/media\" Target=\"../media/media1.mp4\"/>"
    u"</Relationships>";

// There are two p:cNvPr elements, id 2 under p:sp and id 4 under p:pic, so a query has to tell
// them apart by path or id. The prefixes p and r are declared only on the root, while p14 is
// declared on the element that uses it.
constexpr const char16_t* kSlide =
    u"<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    u"xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    u"xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
    u"<p:cSld><p:spTree>"
    u"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title \u00e9\"/></p:nvSpPr></p:sp>"
    u"<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"media1\"/><p:nvPr><p:extLst>"
    u"<p:ext uri=\"{DAA4B4D4}\"><p14:media xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
    u"r:embed=\"rId2\"/></p:ext></p:extLst></p:nvPr></p:nvPicPr></p:pic>"
    u"</p:spTree></p:cSld></p:sld>";

class XmlDom : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps runs that happen at the same time in separate folders.
        folder_ = std::filesystem::temp_directory_path() / ("xml_dom_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        // The variable must be set before reload() for the registry to be read from this folder.
        setenv("SCRIBEX_REGISTRY", (folder_ / "registry.reg").c_str(), 1);
        win::registry::reload();
    }
    static void TearDownTestSuite() {
        // With an error_code, remove_all reports a failed removal without throwing.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    void SetUp() override {
        // CoInitialize returns S_FALSE when the thread is already initialized, which is a success
        // too, so comparing with S_OK would be too strict.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        HRESULT hr = CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                      reinterpret_cast<void**>(&doc_));
        ASSERT_EQ(hr, S_OK);
        ASSERT_NE(doc_, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when doc_ may still be null. The
        // release comes first because COM objects must be gone before CoUninitialize.
        if (doc_) doc_->Release();
        CoUninitialize();
    }

    // The outcome is read from the flag, not from the HRESULT; ok starts as false, so a call that
    // never sets it counts as a failure.
    bool Load(const char16_t* text) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        doc_->loadXML(_bstr_t(text), &ok);
        return ok == VARIANT_TRUE;
    }

    // The first match from the document element, or null.
    IXMLDOMNode* Select(const char16_t* query, IXMLDOMNode* from = nullptr) {
        // Fetched only when no starting node is given, and otherwise left null, so the release
        // below applies just to a reference taken here. A refused query and one without a match
        // both come back as null.
        IXMLDOMElement* root = nullptr;
        if (!from && doc_->get_documentElement(&root) != S_OK) return nullptr;
        IXMLDOMNode* node = nullptr;
        (from ? from : root)->selectSingleNode(_bstr_t(query), &node);
        if (root) root->Release();
        return node;
    }

    static std::u16string Attribute(IXMLDOMNode* node, const char16_t* name) {
        IXMLDOMNamedNodeMap* map = nullptr;
        if (!node || node->get_attributes(&map) != S_OK) return u"<none>";
        IXMLDOMNode* item = nullptr;
        map->getNamedItem(_bstr_t(name), &item);
        // The item holds its own reference and stays usable after the map is released.
        map->Release();
        if (!item) return u"<none>";
        _variant_t value;
        item->get_nodeValue(&value);
        item->Release();
        return value.vt == VT_BSTR ? std::u16string(value.bstrVal) : u"<not text>";
    }

    static std::filesystem::path folder_;
    // Holds one reference, from CoCreateInstance in SetUp to the release in TearDown.
    IXMLDOMDocument* doc_ = nullptr;
};
std::filesystem::path XmlDom::folder_;

TEST_F(XmlDom, QueriesMatchNamesAsWrittenWithoutANamespaceTable) {
    ASSERT_TRUE(Load(kRels));
    IXMLDOMNode* rel = Select(u"/Relationships/Relationship[@Id='rId2']");
    ASSERT_NE(rel, nullptr);
    EXPECT_EQ(Attribute(rel, u"Target"), u"../media/media1.mp4");
    EXPECT_EQ(Attribute(rel, u"Missing"), u"<none>");
    rel->Release();

    ASSERT_TRUE(Load(kSlide));
    // A query with a leading slash starts at the document and names the root; the one beginning
    // with p:cSld starts at the root element instead. Each * stands for exactly one level, here
    // p:pic and p:nvPicPr. Positions count from 1, so with a single p:pic, [1] matches and [2]
    // does not.
    struct Case {
        const char16_t* query;
        const char16_t* name;  // the match's "name" attribute, or null for no match
    } cases[] = {
        {u"/p:sld/p:cSld/p:spTree/p:pic/p:nvPicPr/p:cNvPr[@id='4']", u"media1"},
        {u"/p:sld/p:cSld/p:spTree/p:sp/p:nvSpPr/p:cNvPr[@id=\"2\"]", u"Title \u00e9"},
        {u"/p:sld/p:cSld/p:spTree/*/*/p:cNvPr[@id='4']", u"media1"},
        {u"p:cSld/p:spTree/p:pic[1]/p:nvPicPr/p:cNvPr", u"media1"},
        {u"/p:sld/p:cSld/p:spTree/p:pic/p:nvPicPr/p:cNvPr[@id='5']", nullptr},
        {u"/sld/cSld", nullptr},  // the prefix is part of the name
        {u"/a:sld", nullptr},     // so is which prefix
        {u"/p:sld/p:cSld/p:spTree/p:pic[2]", nullptr},
    };
    for (const Case& c : cases) {
        IXMLDOMNode* node = Select(c.query);
        if (!c.name) {
            EXPECT_EQ(node, nullptr) << static_cast<const char*>(_bstr_t(c.query));
        } else {
            ASSERT_NE(node, nullptr) << static_cast<const char*>(_bstr_t(c.query));
            EXPECT_EQ(Attribute(node, u"name"), c.name);
        }
        if (node) node->Release();
    }
}

TEST_F(XmlDom, ASubtreeLoadsAsADocumentOfItsOwn) {
    ASSERT_TRUE(Load(kSlide));
    IXMLDOMNode* cnv = Select(u"/p:sld/p:cSld/p:spTree/p:pic/p:nvPicPr/p:cNvPr[@id='4']");
    ASSERT_NE(cnv, nullptr);
    IXMLDOMNode* parent = nullptr;
    ASSERT_EQ(cnv->get_parentNode(&parent), S_OK);
    // parent has its own reference, so the child it was reached from can go.
    cnv->Release();
    BSTR name = nullptr;
    parent->get_nodeName(&name);
    EXPECT_EQ(std::u16string(name), u"p:nvPicPr");
    SysFreeString(name);

    BSTR xml = nullptr;
    ASSERT_EQ(parent->get_xml(&xml), S_OK);
    parent->Release();
    // The markup declares the prefixes it took from its ancestors.
    std::u16string markup(xml);
    // Parsing succeeds only if the prefixes are declared in the markup itself; an undeclared one
    // is refused, as "<p:a/>" is in the last test. This load also replaces the slide in doc_.
    ASSERT_TRUE(Load(markup.c_str()));
    SysFreeString(xml);
    // The former subtree is now the whole document, so the absolute path begins at p:nvPicPr.
    IXMLDOMNode* media = Select(u"/p:nvPicPr/p:nvPr/p:extLst/p:ext/p14:media");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(Attribute(media, u"r:embed"), u"rId2");
    EXPECT_EQ(Attribute(media, u"embed"), u"<none>");
    media->Release();
}

TEST_F(XmlDom, NodesOutliveTheirDocumentsNextLoad) {
    ASSERT_TRUE(Load(kRels));
    IXMLDOMNode* rel = Select(u"/Relationships/Relationship");
    ASSERT_NE(rel, nullptr);
    // Replaces the tree that rel came from; the reference held in rel must keep its node and
    // attributes readable.
    ASSERT_TRUE(Load(kSlide));
    EXPECT_EQ(Attribute(rel, u"Id"), u"rId1");
    rel->Release();
}

TEST_F(XmlDom, BadTextsAndQueriesAreRefused) {
    // Besides malformed markup, the list has an undeclared prefix and two document type
    // declarations, one with an internal entity and one naming an external file.
    for (const char16_t* text :
         {u"", u"<a>", u"<a></b>", u"not xml", u"<p:a/>", u"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
          u"<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a/>"}) {
        EXPECT_FALSE(Load(text)) << static_cast<const char*>(_bstr_t(text));
        IXMLDOMElement* root = nullptr;
        // A refused text leaves the document without a root. S_FALSE is a success code, so
        // SUCCEEDED would not notice this.
        EXPECT_EQ(doc_->get_documentElement(&root), S_FALSE);
        EXPECT_EQ(root, nullptr);
    }
    // With a good document loaded, E_FAIL below can only come from the query. It also shows that
    // the document accepts text again after refusals.
    ASSERT_TRUE(Load(kRels));
    IXMLDOMElement* root = nullptr;
    ASSERT_EQ(doc_->get_documentElement(&root), S_OK);
    // Some of these are valid XPath, such as // and count(), yet are refused here. [0] fails as
    // well, since positions begin at 1.
    for (const char16_t* query : {u"", u"/", u"//Relationship", u"Relationship[@Id='rId1", u"Relationship[0]",
                                  u"Relationship[@Id=rId1]", u"count(Relationship)", u"Relationship]"}) {
        // A non-null start value proves that the call writes null even when it fails. It is not a
        // real object and must not be used or released.
        IXMLDOMNode* node = reinterpret_cast<IXMLDOMNode*>(1);
        EXPECT_EQ(root->selectSingleNode(_bstr_t(query), &node), E_FAIL) << static_cast<const char*>(_bstr_t(query));
        EXPECT_EQ(node, nullptr);
    }
    root->Release();
}

}  // namespace
