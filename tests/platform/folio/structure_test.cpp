// The structure tree through the tables, checked by poppler and pikepdf.
#include <fstream>

#include "folio_fixture.h"

using folio_test::in_frame;
using folio_test::run;

namespace {

// Every MCID in a page's content maps, through the parent tree, to an
// element that lists it once; every parent-tree entry has its MCID in the
// content; every OBJR's object points back to its element.
const char* kTreeCheck = R"(
import sys, pikepdf
pdf = pikepdf.open(sys.argv[1])
root = pdf.Root.StructTreeRoot
problems = []
# The parent tree as a number tree: keys ascending within and across nodes,
# each node's /Limits its first and last key, every leaf at one depth, no
# node over 64 entries or kids.
tree, depths = {}, set()
def walk(node, depth, is_root):
    if '/Kids' in node:
        kids = list(node.Kids)
        if len(kids) > 64: problems.append('node of %d kids' % len(kids))
        keys = [walk(k, depth + 1, False) for k in kids]
        for k in kids:
            if not k.is_indirect: problems.append('kid not indirect')
        lo, hi = keys[0][0], keys[-1][1]
        if any(keys[i][1] >= keys[i + 1][0] for i in range(len(keys) - 1)): problems.append('kids out of order')
    else:
        nums = node.Nums
        ks = [int(nums[i]) for i in range(0, len(nums), 2)]
        if len(ks) > 64: problems.append('leaf of %d entries' % len(ks))
        if ks != sorted(set(ks)): problems.append('leaf keys out of order')
        for i in range(0, len(nums), 2): tree[int(nums[i])] = nums[i + 1]
        depths.add(depth)
        lo, hi = (ks[0], ks[-1]) if ks else (0, -1)
    if not is_root and [int(x) for x in node.Limits] != [lo, hi]: problems.append('wrong limits')
    return lo, hi
walk(root.ParentTree, 0, True)
if len(depths) > 1: problems.append('leaves at depths %s' % sorted(depths))
if tree and int(root.ParentTreeNextKey) <= max(tree): problems.append('next key in use')
def kid_mcids(elem, page):
    out = []
    kids = elem.get('/K')
    kids = kids if isinstance(kids, pikepdf.Array) else [kids]
    for k in kids:
        if isinstance(k, int) and elem.get('/Pg') is not None and elem.Pg.objgen == page.objgen:
            out.append(int(k))
        elif isinstance(k, pikepdf.Dictionary) and k.get('/Type') == '/MCR' and k.Pg.objgen == page.objgen:
            out.append(int(k.MCID))
    return out
used = 0
for n, page in enumerate(pdf.pages):
    mcids = []
    for operands, op in pikepdf.parse_content_stream(page):
        if str(op) == 'BDC' and isinstance(operands[1], pikepdf.Dictionary) and '/MCID' in operands[1]:
            mcids.append(int(operands[1].MCID))
    if not mcids:
        continue
    arr = tree[int(page.obj.StructParents)]
    used += 1
    for m in mcids:
        elem = arr[m]
        if kid_mcids(elem, page.obj).count(m) != 1:
            problems.append('page %d mcid %d not listed once by its element' % (n, m))
    for m in range(len(arr)):
        if not isinstance(arr[m], pikepdf.Dictionary):
            continue
        if m not in mcids:
            problems.append('page %d parent tree entry %d has no marked content' % (n, m))
for key, value in tree.items():
    if isinstance(value, pikepdf.Dictionary):
        objs = [k for k in (value.K if isinstance(value.K, pikepdf.Array) else [value.K])
                if isinstance(k, pikepdf.Dictionary) and k.get('/Type') == '/OBJR']
        if not any(int(o.Obj.StructParent) == key for o in objs):
            problems.append('parent tree key %d is no OBJR of its element' % key)
print('pages', used, 'problems', problems)
)";

// Fixture for the structure tree tests. A test builds or edits a tree through the tables, saves
// it, and then has two independent readers judge the file: check_tree for the links between
// content, elements and parent tree, expect_poppler_clean for the tree as poppler prints it.
class Structure : public folio_test::FolioTest {
protected:
    void SetUp() override {
        FolioTest::SetUp();
        gPagePDEContentHFT = static_cast<PagePDEContentHFT>(GetHFT(AtomFromString("PagePDEContent"), 0xD0000));
        gPDFEditWriteHFT = static_cast<PDFEditWriteHFT>(GetHFT(AtomFromString("PDFEditWrite"), 0xD0000));
        gPDSReadHFT = static_cast<PDSReadHFT>(GetHFT(AtomFromString("PDSRead"), 0xD0000));
        gPDSWriteHFT = static_cast<PDSWriteHFT>(GetHFT(AtomFromString("PDSWrite"), 0xD0000));
        // A missing table ends SetUp here with a fatal failure, and GoogleTest then skips the test
        // body.
        ASSERT_TRUE(gPagePDEContentHFT && gPDFEditWriteHFT && gPDSReadHFT && gPDSWriteHFT);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // it, so the script is complete before Python runs it.
        std::ofstream(path("check.py")) << kTreeCheck;
    }
    // Runs the script on a saved file and returns what it printed. Problems found do not change
    // the exit status, which is nonzero only if the script itself breaks off, so a caller has to
    // compare the text. A clean result reads "pages 2 problems []", where the number counts the
    // pages with at least one MCID.
    std::string check_tree(const std::string& file) {
        std::string out;
        EXPECT_EQ(run(std::string(PYTHON3) + " '" + path("check.py") + "' '" + file + "'", &out), 0) << out;
        return out;
    }
    // Has poppler print the structure tree and fails if the words Warning or Error occur in the
    // output. The strings in shows are matched with their line breaks and indentation, so one
    // string can pin the order and nesting of several elements.
    void expect_poppler_clean(const std::string& file, const std::vector<std::string>& shows) {
        std::string out;
        EXPECT_EQ(run("pdfinfo -struct '" + file + "'", &out), 0);
        EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
        // The whole output is added to the message, since a failed match over several lines says
        // little alone.
        for (const auto& s : shows) EXPECT_NE(out.find(s), std::string::npos) << s << " in\n" << out;
    }
};

// Builds a tree over two pages, reads it back in memory, saves it, then removes one marked-content
// kid and the object kid and saves again. Both files go through both checkers.
TEST_F(Structure, TreeWithMarkedContentObjectsAndAttributesStaysValid) {
    std::string in = make_pdf("plain.pdf", 2), out = path("tagged.pdf"), out2 = path("removed.pdf");
    PDDoc doc = open(in);
    CosDoc cos = PDDocGetCosDoc(doc);
    // Filled in the order P, Span for each page, so index 3 is the Span of the second page. These
    // handles and link are set in the first frame and used again in the second, while the document
    // stays open.
    std::vector<PDSElement> paragraphs;
    PDSElement link{};
    ASSERT_EQ(
        in_frame([&] {
            PDSTreeRoot root;
            // A document without a tree answers false here and raises nothing.
            EXPECT_FALSE(PDDocGetStructTreeRoot(doc, &root));
            PDDocCreateStructTreeRoot(doc, &root);
            PDSRoleMap map;
            PDSTreeRootCreateRoleMap(root, &map);
            // With this mapping poppler prints the slides as Sect, which the expected output
            // further down relies on, although the elements keep the type Slide.
            PDSRoleMapMap(map, AtomFromString("Slide"), AtomFromString("Sect"));
            EXPECT_TRUE(PDSRoleMapDoesMap(map, AtomFromString("Slide"), AtomFromString("Sect")));
            EXPECT_EQ(PDSRoleMapGetDirectMap(map, AtomFromString("Slide")), AtomFromString("Sect"));
            // Mapping a type to itself is refused. The nested frame takes the error, so the outer
            // one goes on and can still return 0.
            EXPECT_EQ(in_frame([&] { PDSRoleMapMap(map, AtomFromString("P"), AtomFromString("P")); }),
                      kFolioErrBadParameter);

            PDSElement document;
            PDSElementCreate(doc, &document);
            PDSElementSetType(document, AtomFromString("Document"));
            // The element is hung into the tree before it gets any kids; the slides and their
            // contents are added below it afterwards.
            PDSTreeRootInsertKid(root, FOLIO_AFTER_LAST, document);
            for (int i = 0; i < 2; ++i) {
                PDPage page = PDDocAcquirePage(doc, i);
                PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                PDSElement slide;
                PDSElementCreate(doc, &slide);
                PDSElementSetType(slide, AtomFromString("Slide"));
                PDSElementInsertKid(document, FOLIO_AFTER_LAST, slide);
                // Wrap the page's text into a P container, then tag it twice
                // over: a second container for a Span before it.
                PDEElement text = PDEContentGetElem(c, 0);
                // Each round puts its container before the first element, and its element at
                // position 0 of the slide. After P and then Span, the page holds Span, P, bare
                // text, and the slide holds Span, P: the same order in both.
                for (const char* tag : {"P", "Span"}) {
                    PDEContainer mc = PDEContainerCreate(AtomFromString(tag), nullptr, true);
                    // A copy goes into each container because the original still belongs to the
                    // page's content, from which it is removed only after the loop.
                    PDEContentAddElem(PDEContainerGetContent(mc), FOLIO_AFTER_LAST, PDEElementCopy(text, 0));
                    PDEContentAddElem(c, FOLIO_BEFORE_FIRST, mc);
                    PDSElement e;
                    PDSElementCreate(doc, &e);
                    PDSElementSetType(e, AtomFromString(tag));
                    PDSElementInsertKid(slide, 0, e);
                    // Ties the container to the element: the container gets an MCID and the page's
                    // parent-tree entry leads back to the element. The checks that follow look at
                    // both directions.
                    PDSElementInsertMCKid(e, PDPageGetCosObj(page), mc, FOLIO_AFTER_LAST);
                    EXPECT_GE(PDEContainerGetMCID(mc), 0);
                    PDSElement parent;
                    EXPECT_TRUE(PDSMCGetParent(mc, PDPageGetCosObj(page), &parent));
                    // Compared with CosObjEqual because the parent is looked up afresh and must be
                    // the same object as e, not merely one of the same type.
                    EXPECT_TRUE(CosObjEqual(parent, e));
                    paragraphs.push_back(e);
                    PDERelease(mc);
                }
                PDEContentRemoveElem(c, 2);  // the bare text, now inside the containers
                // MCIDs have to differ within a page, or one parent-tree entry would have to stand
                // for two elements.
                EXPECT_NE(PDEContainerGetMCID(PDEContentGetElem(c, 0)), PDEContainerGetMCID(PDEContentGetElem(c, 1)));
                PDPageSetPDEContent(page, nullptr);
                PDPageReleasePDEContent(page, nullptr);
                // Only the first page gets an annotation, so its slide ends with three kids, Span,
                // P and Link, and the second one's with two.
                if (i == 0) {
                    // Left, top, right and bottom in points, as fixed-point numbers with 16
                    // fraction bits: 128 wide and 30 high.
                    FixedRect r{72 << 16, 720 << 16, 200 << 16, 690 << 16};
                    PDAnnot a = PDPageAddNewAnnot(page, FOLIO_AFTER_LAST_ANNOT, AtomFromString("Link"), &r);
                    PDSElementCreate(doc, &link);
                    PDSElementSetType(link, AtomFromString("Link"));
                    PDSElementInsertKid(slide, FOLIO_AFTER_LAST, link);
                    // An annotation is not marked content and has no MCID. It is linked by a
                    // StructParent key in its own dictionary instead, which the reading part below
                    // looks for.
                    PDSElementInsertOBJRKid(link, PDPageGetCosObj(page), PDAnnotGetCosObj(a), 0);
                    PDSAttrObj layout;
                    PDSAttrObjCreate(doc, AtomFromString("Layout"), true, &layout);
                    CosDictPut(layout, AtomFromString("Placement"), CosNewName(cos, false, AtomFromString("Inline")));
                    PDSElementAddAttrObj(link, layout);
                    // UTF-16 text in big-endian order behind its byte order mark: 2 + 4 * 2 = 10
                    // bytes. The length is passed because the zero bytes would end an ordinary C
                    // string.
                    PDSElementSetAlt(link, "\xFE\xFF\x00L\x00i\x00n\x00k", 10);
                    EXPECT_EQ(PDSElementGetNumAttrObjs(link), 1);
                }
                PDPageRelease(page);
            }

            // Reading back.
            EXPECT_EQ(PDSTreeRootGetNumKids(root), 1);
            PDSElement first_slide;
            CosObj kid, page_obj;
            PDEContainer mc = nullptr;
            // The return value names the kind of kid: StructElem, MC or OBJR in this test. Outputs
            // that are not wanted are passed as null.
            EXPECT_EQ(PDSElementGetKid(document, 0, &first_slide, nullptr, nullptr), AtomFromString("StructElem"));
            EXPECT_EQ(PDSElementGetType(first_slide), AtomFromString("Slide"));
            EXPECT_EQ(PDSElementGetNumKids(first_slide), 3);
            PDSElement span;
            PDSElementGetKid(first_slide, 0, &span, nullptr, nullptr);
            // For marked content the container and the page are filled in as well; this is the
            // first slide's Span, which was inserted at position 0.
            EXPECT_EQ(PDSElementGetKid(span, 0, &kid, &mc, &page_obj), AtomFromString("MC"));
            ASSERT_NE(mc, nullptr);
            EXPECT_EQ(PDEContainerGetMCTag(mc), AtomFromString("Span"));
            EXPECT_EQ(PDSElementGetKid(link, 0, &kid, nullptr, &page_obj), AtomFromString("OBJR"));
            // For an object kid the result is the annotation's own dictionary, as it holds the
            // StructParent key.
            EXPECT_EQ(CosObjGetType(CosDictGet(kid, AtomFromString("StructParent"))), kCosInteger);
            CosObj parent;
            EXPECT_EQ(PDSElementGetParent(first_slide, &parent), AtomFromString("StructElem"));
            EXPECT_EQ(PDSElementGetParent(document, &parent), AtomFromString("StructTreeRoot"));
            // GetAlt is given no buffer size, so the array has to be large enough for the 10 bytes
            // written by SetAlt.
            char alt[16];
            EXPECT_EQ(PDSElementGetAlt(link, alt), 10);

            // A kid inserted elsewhere leaves its old parent; removed, it has none.
            PDSElement moved;
            PDSElementCreate(doc, &moved);
            PDSElementInsertKid(first_slide, FOLIO_AFTER_LAST, moved);
            // The first slide goes from 3 kids to 4 and back to 3, and the document from 2 to 3,
            // as an element has one parent at a time.
            EXPECT_EQ(PDSElementGetNumKids(first_slide), 4);
            PDSElementInsertKid(document, 0, moved);
            EXPECT_EQ(PDSElementGetNumKids(first_slide), 3);
            EXPECT_EQ(PDSElementGetNumKids(document), 3);
            PDSElementRemoveKid(document, moved);
            EXPECT_EQ(PDSElementGetParent(moved, &parent), FOLIO_NULL_ATOM);
            // Removing an element that is no longer a kid raises an error and does not pass
            // silently.
            EXPECT_EQ(in_frame([&] { PDSElementRemoveKid(document, moved); }), kPDSErrBadKid);
            // An element placed below itself would make a cycle, so this is refused with the same
            // error.
            EXPECT_EQ(in_frame([&] { PDSElementInsertKid(moved, 0, moved); }), kPDSErrBadKid);
            PDSTreeRootInsertKid(root, FOLIO_AFTER_LAST, moved);
            EXPECT_EQ(PDSTreeRootGetNumKids(root), 2);
            // With moved taken out again, the tree is as it was before these steps, and the saved
            // file is expected to show no trace of it.
            PDSTreeRootRemoveKid(root, moved);
            EXPECT_EQ(PDSTreeRootGetNumKids(root), 1);
        }),
        0);
    save(doc, out);
    std::string result = check_tree(out);
    // Both pages carry marked content, so both are counted.
    EXPECT_EQ(result, "pages 2 problems []\n");
    // One string covers the first slide from its parent down to the annotation, so a wrong order
    // or depth breaks the match. "Object" is the line for the annotation.
    expect_poppler_clean(
        out,
        {"Document\n  Sect\n    Span (inline)\n    P (block)\n    Link (inline):\n       /Placement /Inline\n      Object"});

    // Removing an MC kid and the OBJR kid leaves nothing dangling.
    ASSERT_EQ(in_frame([&] {
                  PDPage page = PDDocAcquirePage(doc, 1);
                  PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                  CosObj kid, pg;
                  PDEContainer mc = nullptr;
                  // The Span of the second page was placed before its P, so its container is
                  // element 0 of that content.
                  PDSElementGetKid(paragraphs[3], 0, &kid, &mc, &pg);
                  ASSERT_NE(mc, nullptr);
                  // The same pointer is required, not an equal copy: the removal below changes the
                  // container, and the change has to be in the content that is set on the page
                  // afterwards.
                  EXPECT_EQ(mc, PDEContentGetElem(c, 0)) << "the page's own container";
                  PDSElementRemoveMCKid(paragraphs[3], pg, mc);
                  EXPECT_EQ(PDSElementGetNumKids(paragraphs[3]), 0);
                  // -1 means that the container has no MCID. It stays on the page, and the element
                  // stays in the tree without kids.
                  EXPECT_EQ(PDEContainerGetMCID(mc), -1);
                  // A second removal finds no such kid and raises an error.
                  EXPECT_EQ(in_frame([&] { PDSElementRemoveMCKid(paragraphs[3], pg, mc); }), kPDSErrBadKid);
                  PDPageSetPDEContent(page, nullptr);
                  PDPageReleasePDEContent(page, nullptr);
                  PDPageRelease(page);
                  CosObj annot;
                  PDSElementGetKid(link, 0, &annot, nullptr, &pg);
                  PDSElementRemoveOBJRKid(link, pg, annot);
                  // A key left behind would still name a parent-tree entry that no longer belongs
                  // to this annotation.
                  EXPECT_FALSE(CosDictKnown(annot, AtomFromString("StructParent")));
              }),
              0);
    save(doc, out2);
    PDDocClose(doc);
    // Still two pages, because the second one keeps the MCID of its P.
    EXPECT_EQ(check_tree(out2), "pages 2 problems []\n");
    // The next Sect now follows directly after the attribute, where the first file had an Object
    // line in between.
    expect_poppler_clean(out2, {"       /Placement /Inline\n  Sect"});
}

// A tree over many pages is saved as a number tree of several levels; read
// back from the file it still answers every MCID, keeps its entries when
// added to and saves valid again.
TEST_F(Structure, ParentTreeOfManyPagesIsBalancedAndReadsBack) {
    // Chosen against the script's limit of 64 entries for a node: half of the pages, 75, already
    // need more than one leaf.
    constexpr int kPages = 150;
    std::string in = make_pdf("many.pdf", kPages), out = path("many_tagged.pdf"), out2 = path("many_again.pdf");
    // Tags one page: its text moves into a marked P container, linked to a new P element at the
    // end of parent. The text has to be element 0 of the content. It can raise errors, so it is
    // called inside a frame; made may be null when the element is not needed.
    auto tag_page = [](PDDoc doc, PDSElement parent, int i, PDSElement* made) {
        PDPage page = PDDocAcquirePage(doc, i);
        PDEContent c = PDPageAcquirePDEContent(page, nullptr);
        PDEElement text = PDEContentGetElem(c, 0);
        PDEContainer mc = PDEContainerCreate(AtomFromString("P"), nullptr, true);
        PDEContentAddElem(PDEContainerGetContent(mc), FOLIO_AFTER_LAST, PDEElementCopy(text, 0));
        PDEContentAddElem(c, FOLIO_AFTER_LAST, mc);
        // The container was added after the text, so index 0 is still the bare original. Removing
        // it leaves the container as element 0, where the later lookup expects it.
        PDEContentRemoveElem(c, 0);
        PDSElement e;
        PDSElementCreate(doc, &e);
        PDSElementSetType(e, AtomFromString("P"));
        PDSElementInsertKid(parent, FOLIO_AFTER_LAST, e);
        PDSElementInsertMCKid(e, PDPageGetCosObj(page), mc, FOLIO_AFTER_LAST);
        if (made) *made = e;
        PDERelease(mc);
        // Setting the content comes before releasing it and the page, since the MCID given above
        // has to end up in the page.
        PDPageSetPDEContent(page, nullptr);
        PDPageReleasePDEContent(page, nullptr);
        PDPageRelease(page);
    };
    PDDoc doc = open(in);
    ASSERT_EQ(in_frame([&] {
                  PDSTreeRoot root;
                  PDDocCreateStructTreeRoot(doc, &root);
                  PDSElement document;
                  PDSElementCreate(doc, &document);
                  PDSElementSetType(document, AtomFromString("Document"));
                  PDSTreeRootInsertKid(root, FOLIO_AFTER_LAST, document);
                  // Every other page: the keys of untagged pages stay unused.
                  for (int i = 0; i < kPages; i += 2) tag_page(doc, document, i, nullptr);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    // Pages 0, 2, 4 up to 148 are tagged, which makes 75.
    EXPECT_EQ(check_tree(out), "pages 75 problems []\n");
    std::string depth;
    // Asks for the shape of the root node, which the script accepts in either form: a small tree
    // may keep its entries in the root itself.
    ASSERT_EQ(run(std::string(PYTHON3) +
                      " -c \"import pikepdf,sys; t=pikepdf.open(sys.argv[1]).Root.StructTreeRoot.ParentTree; "
                      "print('/Kids' in t, '/Nums' in t)\" '" +
                      out + "'",
                  &depth),
              0);
    // The root has kids and no entries of its own, so the tree really has more than one level.
    EXPECT_EQ(depth, "True False\n");

    // The first document is closed, so nothing obtained from it is used again; the root and the
    // elements are fetched anew from the file.
    doc = open(out);
    ASSERT_EQ(in_frame([&] {
                  PDSTreeRoot root;
                  ASSERT_TRUE(PDDocGetStructTreeRoot(doc, &root));
                  PDSElement document, first, added;
                  PDSTreeRootGetKid(root, 0, &document);
                  // The first kid is the P of page 0, as the pages were tagged in rising order and
                  // each element was added at the end.
                  PDSElementGetKid(document, 0, &first, nullptr, nullptr);
                  PDPage page = PDDocAcquirePage(doc, 0);
                  PDEContent c = PDPageAcquirePDEContent(page, nullptr);
                  PDSElement parent;
                  // The container is now one read back from the page's content stream, so the
                  // lookup tests both its stored MCID and the parent tree loaded from the file.
                  ASSERT_TRUE(PDSMCGetParent(PDEContentGetElem(c, 0), PDPageGetCosObj(page), &parent));
                  EXPECT_TRUE(CosObjEqual(parent, first));
                  PDPageReleasePDEContent(page, nullptr);
                  PDPageRelease(page);
                  // Adds the 75 odd pages to the tree that was read. Their elements come after
                  // those of the even pages, so the kids of the document are no longer in page
                  // order.
                  for (int i = 1; i < kPages; i += 2) tag_page(doc, document, i, &added);
                  EXPECT_EQ(PDSElementGetNumKids(document), kPages);
              }),
              0);
    save(doc, out2);
    PDDocClose(doc);
    // The script looks up each MCID of all 150 pages, so this also shows that the 75 entries from
    // the first save were kept.
    EXPECT_EQ(check_tree(out2), "pages 150 problems []\n");
}

}  // namespace
