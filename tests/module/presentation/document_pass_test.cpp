// The per-document pass on documents made by the PDF library: the single
// Document element, role map and mark information, page layout, the order
// of the optional content groups, and a whole pass checked from outside by
// qpdf and pikepdf.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document_pass_fakes.h"
#include "powerpoint/om/host.h"
#include "presentation/presentation_doc.h"
#include "presentation_test_support.h"

namespace {

using namespace presentation_test;

// Joins a started conversion, a three-page PDF and a document object by hand, so that each step of
// the pass can be called alone. The steps find the PDF, the structure root and the options through
// the owner and options pointers set here.
class DocumentPassTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        s_ = &start_conversion("basic");
        fakes_.install(*s_);
        s_->pdDoc = new_pdf(3);
        // A null object stands for "no structure tree". Tests that need a tree replace it through
        // make_structure.
        s_->structTreeRoot = CosNewNull();
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->owner = s_;
        doc_->options = &s_->options;
        s_->options.createBookmarks = 0;  // bookmarks want the slide list
    }
    // The document object points into the conversion and is dropped before the PDF it worked on is
    // closed.
    void TearDown() override {
        doc_.reset();
        close_pdf(*s_);
        LoadedPresentationTest::TearDown();
    }

    // A structure root holding the given top-level types, each with one
    // "Group" kid for the slides.
    void make_structure(const std::vector<const char*>& types) {
        // Library errors are raised, not returned, so library calls run inside a frame that turns
        // an error into a result code. The code is dropped here; a failure shows up in the checks
        // of the tree.
        FolioErrorFrame([&] {
            PDDocCreateStructTreeRoot(s_->pdDoc, &s_->structTreeRoot);
            for (const char* type : types) {
                PDSElement e{};
                PDSElementCreate(s_->pdDoc, &e);
                PDSElementSetType(e, AtomFromString(type));
                PDSTreeRootInsertKid(s_->structTreeRoot, FOLIO_AFTER_LAST, e);
                PDSElement group{};
                PDSElementCreate(s_->pdDoc, &group);
                PDSElementSetType(group, AtomFromString("Group"));
                PDSElementInsertKid(e, FOLIO_AFTER_LAST, group);
            }
        });
    }
    // The root of the tree and an element have separate library calls for counting and fetching
    // kids, so the caller says which of the two the parent is.
    std::vector<std::string> kid_types(CosObj parent, bool root) {
        std::vector<std::string> out;
        FolioErrorFrame([&] {
            int32_t n = root ? PDSTreeRootGetNumKids(parent) : PDSElementGetNumKids(parent);
            for (int32_t i = 0; i < n; ++i) {
                PDSElement kid{};
                if (root)
                    PDSTreeRootGetKid(parent, i, &kid);
                else
                    PDSElementGetKid(parent, i, &kid, nullptr, nullptr);
                out.push_back(AtomGetString(PDSElementGetType(kid)));
            }
        });
        return out;
    }
    PDSElement root_kid(int32_t i) {
        PDSElement kid{};
        FolioErrorFrame([&] { PDSTreeRootGetKid(s_->structTreeRoot, i, &kid); });
        return kid;
    }
    // Returns the group's underlying object, because that is what AddGroupToOCOrder takes and what
    // the order array is compared with.
    CosObj new_group(const char* name) {
        CosObj group = CosNewNull();
        FolioErrorFrame([&] {
            LSText text = LSTextFromCString(name);
            group = PDOCGGetCosObj(PDOCGCreate(s_->pdDoc, text));
            LSTextDestroy(text);
        });
        return group;
    }
    // Reads the default configuration's Order array from the catalog. dict_entry answers null when
    // the object it is given is no dictionary, so a missing level passes down the chain as null.
    std::vector<CosObj> order() {
        std::vector<CosObj> out;
        CosObj array = dict_entry(dict_entry(dict_entry(catalog_of(s_->pdDoc), "OCProperties"), "D"), "Order");
        FolioErrorFrame([&] {
            for (int32_t i = 0; i < CosArrayLength(array); ++i) out.push_back(CosArrayGet(array, i));
        });
        return out;
    }

    CScribex* s_ = nullptr;
    ProductFakes fakes_;
    std::unique_ptr<CPresentationDoc> doc_;
};

TEST_F(DocumentPassTest, TopLevelElementsGoUnderOneDocumentInOrder) {
    make_structure({"Slide", "Slide", "Figure", "Slide"});
    // Fetched before the call, while the Figure is still the root's kid at index 2; afterwards the
    // root has the single Document kid.
    PDSElement third = root_kid(2);
    ASSERT_EQ(doc_->WriteStructureRoot(), 0);
    ASSERT_EQ(kid_types(s_->structTreeRoot, true), std::vector<std::string>{"Document"});
    PDSElement document = root_kid(0);
    EXPECT_EQ(kid_types(document, false), (std::vector<std::string>{"Slide", "Slide", "Figure", "Slide"}));
    CosObj kid{};
    FolioErrorFrame([&] { PDSElementGetKid(document, 2, &kid, nullptr, nullptr); });
    // The same object must turn up under Document with its own Group kid, so the elements are
    // moved with their subtrees and not rebuilt as copies.
    EXPECT_TRUE(CosObjEqual(kid, third));
    EXPECT_EQ(kid_types(kid, false), std::vector<std::string>{"Group"});
}

// The two steps answer a missing root differently: gathering the elements is a success with
// nothing to do, while the role map reports -13. Neither may create a tree as a side effect.
TEST_F(DocumentPassTest, WithoutAStructureRootNothingIsMade) {
    EXPECT_EQ(doc_->WriteStructureRoot(), 0);
    EXPECT_EQ(doc_->WriteRoleMap(), -13);
    EXPECT_TRUE(is_null(dict_entry(catalog_of(s_->pdDoc), "StructTreeRoot")));
}

TEST_F(DocumentPassTest, RoleMapAndMarkInformationOnThePrintRoute) {
    make_structure({"Slide"});
    // Accepts positive results as well, since steps of the pass use them for work skipped by an
    // option, as WriteMarkInfo does with 1. Negative values are errors.
    ASSERT_GE(doc_->PostProcessDocument(), 0);
    CosObj catalog = catalog_of(s_->pdDoc);
    CosObj roles = dict_entry(dict_entry(catalog, "StructTreeRoot"), "RoleMap");
    const std::pair<const char*, const char*> expected[] = {
        {"Slide", "Sect"}, {"Group", "Div"}, {"TextBox", "Art"}, {"Shape", "Figure"}};
    FolioErrorFrame([&] {
        for (auto [type, role] : expected) EXPECT_EQ(CosNameValue(dict_entry(roles, type)), AtomFromString(role));
        CosObj markInfo = dict_entry(catalog, "MarkInfo");
        EXPECT_TRUE(CosBooleanValue(dict_entry(markInfo, "Marked")));
        EXPECT_EQ(CosIntegerValue(dict_entry(markInfo, "LetterspaceFlags")), 0);
        EXPECT_EQ(CosNameValue(dict_entry(catalog, "PageLayout")), AtomFromString("SinglePage"));
    });
    std::u16string date = pdf_text(
        dict_entry(dict_entry(dict_entry(catalog, "PieceInfo"), "MarkedPDF"), "LastModified"));
    // A PDF date to the second without a time zone: "D:" and the fourteen digits of YYYYMMDDHHMMSS
    // make 16 characters. The catalog and the MarkedPDF entry must carry the same string, so both
    // have to come from one reading of the clock.
    EXPECT_EQ(date.size(), 16u);
    EXPECT_EQ(date.substr(0, 2), u"D:");
    EXPECT_EQ(pdf_text(dict_entry(catalog, "LastModified")), date);
}

// Strict structure leaves LetterspaceFlags out, where the ordinary print route writes it as 0.
// With tagging switched off the step returns 1, meaning skipped and not failed.
TEST_F(DocumentPassTest, StrictStructureAndTheEngineRoute) {
    make_structure({"Slide"});
    s_->options.strictStructure = 1;
    ASSERT_EQ(doc_->WriteMarkInfo(), 0);
    EXPECT_TRUE(is_null(dict_entry(dict_entry(catalog_of(s_->pdDoc), "MarkInfo"), "LetterspaceFlags")));
    s_->options.createTaggedPdf = 0;
    EXPECT_EQ(doc_->WriteMarkInfo(), 1);

    // The engine made the root and its slides; the pass only gathers them.
    close_pdf(*s_);
    // A new PDF keeps the MarkInfo written above out of the second half. The conversion's
    // structure root still refers to the closed document until make_structure replaces it, so that
    // call has to come before the pass.
    s_->pdDoc = new_pdf(1);
    s_->options.createTaggedPdf = 1;
    s_->options.conversionRoute = 1;
    make_structure({"Slide"});
    ASSERT_GE(doc_->PostProcessDocument(), 0);
    CosObj catalog = catalog_of(s_->pdDoc);
    // On this route the pass adds neither PieceInfo nor a role map, yet it still gathers the
    // slides under one Document element.
    EXPECT_TRUE(is_null(dict_entry(catalog, "PieceInfo")));
    EXPECT_TRUE(is_null(dict_entry(dict_entry(catalog, "StructTreeRoot"), "RoleMap")));
    EXPECT_EQ(kid_types(s_->structTreeRoot, true), std::vector<std::string>{"Document"});
}

// Position 0 puts a group first and -1 puts it last. "Other" is never passed to the method but
// keeps its place between the two, and the length of 3 shows that no group is listed twice. A null
// group is skipped with 1.
TEST_F(DocumentPassTest, GroupsTakeTheirPlaceInTheOrderOnce) {
    EXPECT_EQ(doc_->AddGroupToOCOrder(CosNewNull(), 0), 1);
    CosObj other = new_group("Other");
    CosObj background = new_group("Background");
    CosObj comments = new_group("Comments");
    EXPECT_EQ(doc_->AddGroupToOCOrder(background, 0), 0);
    EXPECT_EQ(doc_->AddGroupToOCOrder(comments, -1), 0);
    std::vector<CosObj> groups = order();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_TRUE(CosObjEqual(groups[0], background));
    EXPECT_TRUE(CosObjEqual(groups[1], other));
    EXPECT_TRUE(CosObjEqual(groups[2], comments));

    // A missing Order is made for the group.
    FolioErrorFrame([&] {
        CosDictRemove(dict_entry(dict_entry(catalog_of(s_->pdDoc), "OCProperties"), "D"), AtomFromString("Order"));
    });
    EXPECT_EQ(doc_->AddGroupToOCOrder(comments, -1), 0);
    // The new array holds the one group that was passed; the other two are not brought back into
    // it.
    ASSERT_EQ(order().size(), 1u);
    EXPECT_TRUE(CosObjEqual(order()[0], comments));

    s_->options.useOptionalContent = 0;
    EXPECT_EQ(doc_->AddGroupToOCOrder(comments, 0), 1);
}

// The stray dictionary is not null, so the call gets past the case answered with 1. No group was
// created in this PDF, so it has no OCProperties to hold an order, and the result is -11.
TEST_F(DocumentPassTest, WithoutOptionalContentPropertiesNoOrder) {
    CosObj stray = CosNewNull();
    FolioErrorFrame([&] { stray = CosNewDict(PDDocGetCosDoc(s_->pdDoc), true, 1); });
    EXPECT_EQ(doc_->AddGroupToOCOrder(stray, 0), -11);
}

// Runs the pass with the archive, strict and PDF/UA options together, then judges the saved file
// by outside tools, so that an error shared by the writing code and this library's reading code
// cannot hide. Here the pass must return exactly 0.
TEST_F(DocumentPassTest, WholePassReadsBackWithTheCheckingTools) {
    make_structure({"Slide", "Slide", "Slide"});
    s_->options.pdfStandard = 4;
    s_->options.strictStructure = 1;
    s_->options.pdfUaIdentification = 1;
    // The extension is a complete rdf:Description element, so it is well-formed only inside
    // rdf:RDF; the "ext" line of the report checks that it comes before the closing tag.
    fakes_.product().xmpExtension = u"<rdf:Description rdf:about=\"\" xmlns:sx=\"http://ns.example/sx/\"/>";
    powerpoint::om::host_settings().language_id = 2057;
    ASSERT_EQ(doc_->PostProcessDocument(), 0);

    std::string file = path("pass.pdf");
    // The tools read from disk, so the document has to be saved before either of them runs.
    ASSERT_EQ(save_pdf(s_->pdDoc, file), 0);
    std::string out;
    EXPECT_EQ(pdf_test::run("qpdf --check '" + file + "'", &out), 0) << out;
    int status = 0;
    // The script prints labelled lines that are searched for below. K may be a single dictionary
    // or an array, so it is made a list first. Python's index raises when a text is missing, which
    // makes the status non-zero instead of printing a wrong answer.
    std::string report = pdf_test::python(
        "import pikepdf\n"
        "pdf = pikepdf.open('" +
            file +
            "')\n"
            "root = pdf.Root\n"
            "kids = root.StructTreeRoot.K\n"
            "kids = [kids] if isinstance(kids, pikepdf.Dictionary) else list(kids)\n"
            "print('top', [str(k.S) for k in kids])\n"
            "print('slides', [str(k.S) for k in kids[0].K])\n"
            "print('lang', str(root.Lang), 'layout', root.PageLayout)\n"
            "print('creator', str(pdf.docinfo.Creator), 'title', str(pdf.docinfo.Title))\n"
            "xmp = root.Metadata.read_bytes().decode()\n"
            "print('part', pdf.open_metadata()['pdfaid:part'], pdf.open_metadata()['pdfaid:conformance'])\n"
            "print('ua', pdf.open_metadata()['{http://www.aiim.org/pdfua/ns/id/}part'])\n"
            "print('ext', xmp.index('xmlns:sx=') < xmp.index('</rdf:RDF>'))\n"
            "print('dc', pdf.open_metadata()['dc:title'], root.ViewerPreferences.DisplayDocTitle)\n",
        &status);
    ASSERT_EQ(status, 0) << report;
    EXPECT_NE(report.find("top ['/Document']"), std::string::npos) << report;
    EXPECT_NE(report.find("slides ['/Slide', '/Slide', '/Slide']"), std::string::npos) << report;
    // Language 2057 set above comes out as EN-GB.
    EXPECT_NE(report.find("lang EN-GB layout /SinglePage"), std::string::npos) << report;
    EXPECT_NE(report.find("title Fixture Deck"), std::string::npos) << report;
    // The value 4 of pdfStandard appears in the metadata as part 2, conformance B.
    EXPECT_NE(report.find("part 2 B"), std::string::npos) << report;
    EXPECT_NE(report.find("ua 1"), std::string::npos) << report;
    EXPECT_NE(report.find("ext True"), std::string::npos) << report;
    // PDF/UA: the title in the XMP, and shown by the viewer.
    EXPECT_NE(report.find("dc Fixture Deck True"), std::string::npos) << report;
}

}  // namespace
