// Footer, date and slide-number content leaves the structure tree as
// Pagination artifacts and stays on the page.
#include "presentation/pagination_artifacts.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/folio_tables.h"
#include "presentation_test_support.h"
#include "support/scribex.h"

namespace {

// Sets up a conversion whose current page and content are those of a new one-page document, which
// is where WritePaginationArtifact has to find the marked content, since the tests pass it only
// the element.
class PaginationArtifactTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        CScribex& s = start_conversion("basic");
        doc_ = PDDocCreate();
        const FixedRect media{0, 540 << 16, 960 << 16, 0};
        // The handle from the creation is given back at once and the page acquired again by its
        // index, so that TearDown has one page handle to release.
        PDPageRelease(PDDocCreatePage(doc_, -1, &media));
        page_ = PDDocAcquirePage(doc_, 0);
        // The fixture's address names the holder of the content; the release and the write-back
        // have to pass the same one.
        content_ = PDPageAcquirePDEContent(page_, this);
        s.pdDoc = doc_;
        s.cosDoc = PDDocGetCosDoc(doc_);
        s.currentPage = page_;
        s.pageContent = content_;
    }
    void TearDown() override {
        // The document is still null if SetUp stopped early. Otherwise content, page and document
        // are released in this order, from the inside out.
        if (doc_) {
            PDPageReleasePDEContent(page_, this);
            PDPageRelease(page_);
            PDDocClose(doc_);
        }
        LoadedPresentationTest::TearDown();
    }

    // The new element belongs to no parent yet; the caller inserts it under the root or another
    // element.
    PDSElement element(const char* type) {
        PDSElement e{};
        PDSElementCreate(doc_, &e);
        PDSElementSetType(e, AtomFromString(type));
        return e;
    }
    // One marked-content sequence of a line at height y under the element.
    void add_marked_line(PDSElement e, int y) {
        PDEContainer mc = PDEContainerCreate(AtomFromString("P"), nullptr, false);
        PDEContent inner = PDEContentCreate();
        PDEPath path = PDEPathCreate();
        // Whole points are shifted by 16 bits into fixed point, so 20 becomes 1310720.
        PDEPathAddSegment(path, kPDEMoveTo, 20 << 16, y << 16, 0, 0, 0, 0);
        PDEPathAddSegment(path, kPDELineTo, 200 << 16, y << 16, 0, 0, 0, 0);
        PDEPathSetPaintOp(path, kPDEStroke);
        PDEContentAddElem(inner, FOLIO_AFTER_LAST, path);
        PDEContainerSetContent(mc, inner);
        PDEContentAddElem(content_, FOLIO_AFTER_LAST, mc);
        PDSElementInsertMCKid(e, PDPageGetCosObj(page_), mc, FOLIO_AFTER_LAST);
        // Path, inner content and container are each held by what they were added to, so the
        // references from their creation can go.
        PDERelease(path);
        PDERelease(inner);
        PDERelease(mc);
    }
    // Gives an empty string when the key is missing or is not a name, so a comparison fails with a
    // readable message.
    static std::string name_at(CosObj dict, const char* key) {
        CosObj v = CosDictGet(dict, AtomFromString(key));
        return CosObjGetType(v) == kCosName ? AtomGetString(CosNameValue(v)) : std::string();
    }

    PDDoc doc_ = nullptr;
    PDPage page_ = nullptr;
    PDEContent content_ = nullptr;
};

TEST_F(PaginationArtifactTest, EveryPieceOfMarkedContentBecomesAnArtifact) {
    PDSTreeRoot root{};
    PDDocCreateStructTreeRoot(doc_, &root);
    PDSElement footer = element("TextBox");
    PDSTreeRootInsertKid(root, FOLIO_AFTER_LAST, footer);
    // Three pieces of marked content in all: two directly under the footer and one a level deeper,
    // which is reached only if the nested element is visited too.
    add_marked_line(footer, 20);
    add_marked_line(footer, 30);
    PDSElement nested = element("P");
    PDSElementInsertKid(footer, FOLIO_AFTER_LAST, nested);
    add_marked_line(nested, 40);
    PDAnnot annot = PDPageAddNewAnnot(page_, FOLIO_AFTER_LAST_ANNOT, AtomFromString("Link"), &scribex_->pageBox);
    // The link annotation adds a kid that is an object reference and not marked content. It has to
    // leave the structure as well, or the footer would not end up with no kids.
    PDSElementInsertOBJRKid(footer, PDPageGetCosObj(page_), PDAnnotGetCosObj(annot), FOLIO_AFTER_LAST);

    ASSERT_EQ(WritePaginationArtifact(nullptr, footer), 0);
    EXPECT_EQ(PDSElementGetNumKids(footer), 0);
    EXPECT_EQ(PDSElementGetNumKids(nested), 0);

    // The elements stay in the page content at their old places; only their marking changes.
    ASSERT_EQ(PDEContentGetNumElems(content_), 3);
    for (int i = 0; i < 3; ++i) {
        PDEContainer mc = PDEContentGetElem(content_, i);
        ASSERT_EQ(PDEObjectGetType(mc), kPDEContainer);
        EXPECT_EQ(std::string(AtomGetString(PDEContainerGetMCTag(mc))), "Artifact");
        // An MCID of -1 means that the container has none, so no structure element can point at
        // it.
        EXPECT_EQ(PDEContainerGetMCID(mc), -1);
        CosObj dict{};
        bool isInline = false;
        ASSERT_TRUE(PDEContainerGetDict(mc, &dict, &isInline));
        EXPECT_EQ(name_at(dict, "Type"), "Pagination");
        EXPECT_EQ(name_at(dict, "Subtype"), "Footer");
        CosObj box = CosDictGet(dict, AtomFromString("BBox"));
        ASSERT_EQ(CosArrayLength(box), 4);
        // The box has to enclose the drawn line, which runs from 20 to 200; one point of slack
        // covers the width of the stroke.
        EXPECT_NEAR(CosFixedValue(CosArrayGet(box, 0)) / 65536.0, 20, 1.0);
        EXPECT_NEAR(CosFixedValue(CosArrayGet(box, 2)) / 65536.0, 200, 1.0);
        // The drawing itself stays.
        EXPECT_EQ(PDEContentGetNumElems(PDEContainerGetContent(mc)), 1);
    }

    // Written out, the page marks three artifacts and the structure tree
    // reaches none of its content.
    const std::string file = path("footer.pdf");
    ASSERT_EQ(FolioErrorFrame([&] {
                  // The changed content is set back into the page before saving, since the file is
                  // written from the page.
                  PDPageSetPDEContent(page_, this);
                  PDDocSaveParams params{};
                  params.size = sizeof params;
                  params.saveFlags = PDSaveFull;
                  params.newPath = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"),
                                                           file.c_str(), nullptr);
                  PDDocSave(doc_, &params);
                  LSFileSysReleasePath(LSGetDefaultFileSys(), params.newPath);
              }),
              0);
    EXPECT_EQ(pdf_test::run("qpdf --check '" + file + "' >/dev/null"), 0);
    int status = 0;
    // The script counts the artifacts in the page's content stream and looks for any MCID left
    // there. The Nums array of the parent tree alternates keys and values, so only the odd
    // positions are searched for references that are not null. The expected output is three
    // artifacts, no MCID and no references.
    const std::string out = pdf_test::python(
        "import pikepdf, re\n"
        "pdf = pikepdf.open('" +
            file +
            "')\n"
            "data = pdf.pages[0].Contents.read_bytes()\n"
            "print(len(re.findall(rb'/Artifact\\s*<<[^>]*/Pagination', data)), b'/MCID' in data)\n"
            "tree = pdf.Root.StructTreeRoot.get('/ParentTree')\n"
            "nums = [] if tree is None else list(tree.get('/Nums', []))\n"
            "refs = [x for i, a in enumerate(nums) if i % 2 for x in a if x is not None]\n"
            "print(len(refs))\n",
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "3 False\n0\n");
}

TEST_F(PaginationArtifactTest, LibraryErrorIsReported) {
    // An integer is no structure element, so the library raises an error, which comes back as -11.
    // A null object, in contrast, counts as nothing to do and gives 0.
    const CosObj notAnElement = CosNewInteger(PDDocGetCosDoc(doc_), false, 3);
    EXPECT_EQ(WritePaginationArtifact(nullptr, notAnElement), -11);
    EXPECT_EQ(WritePaginationArtifact(nullptr, CosObj{}), 0);
}

}  // namespace
