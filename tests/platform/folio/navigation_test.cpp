// Annotations, actions, bookmarks, optional content and the transparency
// test through the tables, read back by pikepdf and poppler.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstring>

#include "folio_fixture.h"

using folio_test::in_frame;
using folio_test::run;

namespace {

class Navigation : public folio_test::FolioTest {
protected:
    // Opens the file as p before the script runs. The same quoting rule applies as for any text
    // inside the shell's double quotes: the script uses single quotes only.
    std::string py(const std::string& file, const std::string& script) {
        std::string out;
        EXPECT_EQ(
            run(std::string(PYTHON3) + " -c \"import pikepdf; p=pikepdf.open('" + file + "'); " + script + "\"", &out),
            0)
            << out;
        return out;
    }
};

TEST_F(Navigation, BookmarksDestinationsAnnotationsAndGroupsReadBack) {
    std::string in = make_pdf("nav.pdf", 3), out = path("nav_out.pdf");
    PDDoc doc = open(in);
    ASSERT_EQ(in_frame([&] {
                  CosDoc cos = PDDocGetCosDoc(doc);
                  PDPage p1 = PDDocAcquirePage(doc, 0), p3 = PDDocAcquirePage(doc, 2);

                  // A link with a URI action, another made from a Cos dictionary, one removed.
                  FixedRect r{72 << 16, 720 << 16, 300 << 16, 690 << 16};
                  PDAnnot link = PDPageAddNewAnnot(p1, FOLIO_AFTER_LAST_ANNOT, AtomFromString("Link"), &r);
                  CosObj uri = CosNewDict(cos, false, 2);
                  CosDictPut(uri, AtomFromString("S"), CosNewName(cos, false, AtomFromString("URI")));
                  const char* url = "https://example.org/a";
                  CosDictPut(uri, AtomFromString("URI"), CosNewString(cos, false, url, int64_t(std::strlen(url))));
                  CosDictPut(PDAnnotGetCosObj(link), AtomFromString("A"), uri);
                  PDAnnotSetFlags(link, 4);
                  // This annotation starts as a bare dictionary with no rectangle, which
                  // PDAnnotSetRect has to add.
                  CosObj text = CosNewDict(cos, true, 3);
                  CosDictPut(text, AtomFromString("Subtype"), CosNewName(cos, false, AtomFromString("Text")));
                  PDAnnot note = PDAnnotFromCosObj(text);
                  PDAnnotSetRect(note, &r);
                  PDPageAddAnnot(p1, -1, note);  // before the first
                  // The order is now Text, Link, Square. Removing index 2 takes the square away
                  // again, and the link, added first, is found at index 1 with its flags intact.
                  PDPageAddNewAnnot(p1, FOLIO_AFTER_LAST_ANNOT, AtomFromString("Square"), &r);
                  EXPECT_EQ(PDPageGetNumAnnots(p1), 3);
                  PDPageRemoveAnnot(p1, 2);
                  EXPECT_EQ(PDAnnotGetSubtype(PDPageGetAnnot(p1, 0)), AtomFromString("Text"));
                  EXPECT_EQ(PDAnnotGetFlags(PDPageGetAnnot(p1, 1)), 4u);

                  // Bookmarks: two at the top, one under the first; destinations of each fit.
                  PDBookmark root = PDDocGetBookmarkRoot(doc);
                  LSText t1 = LSTextFromWide(u"Erste Folie"), t2 = LSTextFromCString("Last"),
                         t3 = LSTextFromCString("Inner");
                  PDBookmark first = PDBookmarkAddNewChild(root, t1);
                  PDBookmark last = PDBookmarkAddNewChild(root, t2);
                  PDBookmark inner = PDBookmarkAddNewChild(first, t3);
                  // The bookmarks stay in use after their titles are destroyed, so they must have
                  // taken the text over.
                  for (LSText t : {t1, t2, t3}) LSTextDestroy(t);
                  // FOLIO_FIXED_MIN as the left edge and 0 as the zoom stand for "leave
                  // unchanged". Both come back as null in the saved destination, with just the
                  // top, 500, as a number.
                  FixedRect at{FOLIO_FIXED_MIN, 500 << 16, 0, 0};
                  PDBookmarkSetAction(
                      first, PDActionNewFromDest(doc, PDViewDestCreate(doc, p1, AtomFromString("XYZ"), &at, 0)));
                  PDBookmarkSetAction(
                      last, PDActionNewFromDest(doc, PDViewDestCreate(doc, p3, AtomFromString("Fit"), nullptr, 0)));
                  // Given as left 10, top 300, right 200, bottom 100. FitR in the file wants left,
                  // bottom, right, top, hence [10, 100, 200, 300] below.
                  FixedRect box{10 << 16, 300 << 16, 200 << 16, 100 << 16};
                  PDBookmarkSetAction(
                      inner, PDActionNewFromDest(doc, PDViewDestCreate(doc, p3, AtomFromString("FitR"), &box, 0)));
                  // An open bookmark adds its children to the visible count: two at the top plus
                  // one inside makes 3 for the outline and 1 for this entry. Closed, it would have
                  // a negative count of its own.
                  PDBookmarkSetOpen(first, true);
                  // An unknown kind of fit must raise, not produce a destination. The nested frame
                  // lets the rest of the body run.
                  EXPECT_EQ(in_frame([&] { PDViewDestCreate(doc, p1, AtomFromString("Zoomy"), nullptr, 0); }),
                            kFolioErrBadParameter);

                  // Optional content: registered as it is made.
                  EXPECT_EQ(CosObjGetType(PDDocGetOCProperties(doc, false)), kCosNull);
                  LSText name = LSTextFromCString("Step 1");
                  PDOCG group = PDOCGCreate(doc, name);
                  LSTextDestroy(name);
                  EXPECT_EQ(CosObjGetType(PDOCGGetCosObj(group)), kCosDict);
                  EXPECT_EQ(CosObjGetType(PDDocGetOCProperties(doc, false)), kCosDict);

                  PDPageRelease(p1);
                  PDPageRelease(p3);
              }),
              0);
    save(doc, out);
    PDDocClose(doc);
    std::string check;
    EXPECT_EQ(run("qpdf --check '" + out + "'", &check), 0) << check;
    // The last line of output shows that the group is listed in both OCGs and the default
    // configuration's ON array, as the same object and not a copy.
    EXPECT_EQ(
        py(out,
           "o=p.open_outline(); r=o.root; print([str(b.title) for b in r], [str(b.title) for b in r[0].children]); "
           "print(int(p.Root.Outlines.Count), int(r[0].obj.Count)); "
           "d=r[0].obj.A.D; print(d[1], d[2], int(d[3]), d[4]); f=r[0].children[0].obj.A.D; print(r[1].obj.A.D[1], f[1], [int(x) for x in list(f)[2:]]); "
           "a=p.pages[0].Annots; print([str(x.Subtype) for x in a], str(a[1].A.URI), a[1].P.objgen == p.pages[0].obj.objgen); "
           "oc=p.Root.OCProperties; print(str(oc.OCGs[0].Name), oc.D.ON[0].objgen == oc.OCGs[0].objgen)"),
        "['Erste Folie', 'Last'] ['Inner']\n"
        "3 1\n"
        "/XYZ None 500 None\n"
        "/Fit /FitR [10, 100, 200, 300]\n"
        "['/Text', '/Link'] https://example.org/a True\n"
        "Step 1 True\n");
    std::string xml;
    EXPECT_EQ(run("pdftohtml -xml -stdout -i '" + out + "'", &xml), 0);
    EXPECT_NE(xml.find("Erste Folie"), std::string::npos) << "poppler reads the outline";
    EXPECT_NE(xml.find("Inner"), std::string::npos);
}

TEST_F(Navigation, PageTransparencyIsFoundWhereverItHides) {
    // The two flags are the answers expected from PDPageHasTransparency without and with
    // annotations counted. The "normal blend" row sets the keys to values that change nothing, so
    // their mere presence must not count; the annotation row must differ between the two answers.
    struct Case {
        const char* name;
        const char* resources;
        const char* annots;
        bool without_annots, with_annots;
    } cases[] = {
        {"opaque", "<< >>", "[]", false, false},
        {"fill opacity", "<< /ExtGState << /G << /ca 0.5 >> >> >>", "[]", true, true},
        {"blend mode", "<< /ExtGState << /G << /BM /Multiply >> >> >>", "[]", true, true},
        {"normal blend", "<< /ExtGState << /G << /BM /Normal /CA 1 >> >> >>", "[]", false, false},
        {"soft-masked image", "<< /XObject << /I << /Type /XObject /Subtype /Image /SMask << /Length 0 >> >> >> >>",
         "[]", true, true},
        {"annotation appearance", "<< >>", "[<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /CA 0.3 >>]", false,
         true},
    };
    for (const auto& c : cases) {
        std::string file = make_pdf("t.pdf", 1);
        {
            QPDF q;
            q.processFile(file.c_str());
            QPDFObjectHandle page = q.getAllPages()[0];
            QPDFObjectHandle res = QPDFObjectHandle::parse(c.resources);
            // Parsing text gives only dictionaries, but an image and its soft mask have to be
            // streams. The entries are therefore copied to a real stream, with a second one as its
            // mask.
            if (res.getKey("/XObject").isDictionary()) {
                QPDFObjectHandle img = q.newStream("");
                for (auto& k : std::vector<std::string>{"/Type", "/Subtype"})
                    img.getDict().replaceKey(k, res.getKey("/XObject").getKey("/I").getKey(k));
                img.getDict().replaceKey("/SMask", q.newStream(""));
                res.getKey("/XObject").replaceKey("/I", img);
            }
            page.replaceKey("/Resources", res);
            page.replaceKey("/Annots", QPDFObjectHandle::parse(c.annots));
            // A second name, because qpdf may still be reading from the first file while it
            // writes.
            std::string out = path("t2.pdf");
            QPDFWriter w(q, out.c_str());
            w.write();
        }
        PDDoc doc = open(path("t2.pdf"));
        EXPECT_EQ(in_frame([&] {
                      PDPage p = PDDocAcquirePage(doc, 0);
                      EXPECT_EQ(PDPageHasTransparency(p, false), c.without_annots) << c.name;
                      EXPECT_EQ(PDPageHasTransparency(p, true), c.with_annots) << c.name;
                      PDPageRelease(p);
                  }),
                  0);
        PDDocClose(doc);
    }

    // A page group, and a form's, go once the page has been flattened.
    std::string file = make_pdf("g.pdf", 1);
    {
        QPDF q;
        q.processFile(file.c_str());
        QPDFObjectHandle page = q.getAllPages()[0];
        page.replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency /CS /DeviceRGB >>"));
        // The form is only listed in the page's resources; the page's content does not draw it.
        // Its group is still expected to count.
        QPDFObjectHandle form = q.newStream("0 0 1 1 re f");
        form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        form.getDict().replaceKey("/Group", QPDFObjectHandle::parse("<< /S /Transparency >>"));
        page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::newDictionary({{"/Fm", form}}));
        std::string out = path("g2.pdf");
        QPDFWriter w(q, out.c_str());
        w.write();
    }
    PDDoc doc = open(path("g2.pdf"));
    EXPECT_EQ(in_frame([&] {
                  PDPage p = PDDocAcquirePage(doc, 0);
                  EXPECT_TRUE(PDPageHasTransparency(p, false));
                  // With false only the page's own group goes, so the form still makes the page
                  // transparent. With true the form's group goes as well, and the answer has to
                  // turn to false.
                  PDPageRemoveTransparencyGroup(p, false);
                  EXPECT_TRUE(PDPageHasTransparency(p, false)) << "the form's group is still there";
                  PDPageRemoveTransparencyGroup(p, true);
                  EXPECT_FALSE(PDPageHasTransparency(p, false));
                  PDPageRelease(p);
              }),
              0);
    PDDocClose(doc);
}

}  // namespace
