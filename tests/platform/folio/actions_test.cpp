// Actions by type and file specifications made from paths, through the
// tables, read back by pikepdf and poppler.
#include <poppler.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <fstream>

#include "folio_fixture.h"

using folio_test::in_frame;
using folio_test::run;

namespace {

// Adds path helpers to the shared fixture. The tests call both inside in_frame, where an error
// raised by a call becomes a code that can be compared with 0.
class Actions : public folio_test::FolioTest {
protected:
    // Takes a Windows path in UTF-16 and hands back a path that the caller releases with
    // LSFileSysReleasePath.
    LSPathName wide_path(const std::u16string& w) {
        return LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("WinUnicodePath"), w.c_str(), nullptr);
    }
    std::string di_path(PDFileSpec filespec) {
        // A null buffer asks for the size, which counts the closing null: "a.pptx" gives 7. The
        // second call fills the string and the resize to n - 1 drops that null again. The filespec
        // must be valid, so that there is a size to work with.
        int32_t n = PDFileSpecGetDIPath(filespec, nullptr, 0);
        std::string s(size_t(n), '\0');
        PDFileSpecGetDIPath(filespec, s.data(), n);
        s.resize(size_t(n - 1));
        return s;
    }
};

TEST_F(Actions, LaunchLinkPointsRelativeToThePdfsFolder) {
    std::filesystem::create_directories(path("deck"));
    std::filesystem::create_directories(path("out"));
    // The target has to exist on disk, because the Python check below resolves the link and asks
    // whether it leads to a file.
    std::ofstream(path("deck/Talk 1.pptx")) << "deck";
    std::string in = make_pdf("in.pdf", 1), out = path("out/result.pdf");
    PDDoc doc = open(in);
    ASSERT_EQ(in_frame([&] {
                  LSPathName target = wide_path(windows_path("deck\\Talk 1.pptx"));
                  LSPathName pdf = wide_path(windows_path("out\\result.pdf"));
                  // The last argument is the PDF that the path is made relative to. From out the
                  // way leads one folder up and then down into deck, hence "../deck/Talk 1.pptx".
                  PDFileSpec filespec = PDFileSpecNewFromPath(doc, LSGetDefaultFileSys(), target, pdf);
                  ASSERT_TRUE(PDFileSpecIsValid(filespec));
                  EXPECT_EQ(di_path(filespec), "../deck/Talk 1.pptx");
                  char small[4];
                  // A buffer that is too small gets a cut but terminated string, while the return
                  // value still tells the full size. The path has 19 characters, so 20 comes back,
                  // and the four bytes hold "../" and the null.
                  EXPECT_EQ(PDFileSpecGetDIPath(filespec, small, sizeof small), int32_t(di_path(filespec).size() + 1));
                  EXPECT_STREQ(small, "../");
                  LSFileSysReleasePath(LSGetDefaultFileSys(), target);
                  LSFileSysReleasePath(LSGetDefaultFileSys(), pdf);

                  // As the link writer does: /S and /F put into a dictionary of its own.
                  CosDoc cos = PDDocGetCosDoc(doc);
                  CosObj dict = CosNewDict(cos, true, 2);
                  CosDictPut(dict, AtomFromString("S"), CosNewName(cos, false, AtomFromString("Launch")));
                  CosDictPut(dict, AtomFromString("F"), PDFileSpecGetCosObj(filespec));
                  PDAction launch = PDActionNewFromCosObj(dict);
                  EXPECT_EQ(PDActionGetSubtype(launch), AtomFromString("Launch"));
                  EXPECT_TRUE(PDActionIsValid(launch));
                  // The filespec read back out of the action must give the same path, which shows
                  // that the action wraps the dictionary's own /F entry.
                  EXPECT_EQ(di_path(PDActionGetFileSpec(launch)), "../deck/Talk 1.pptx");

                  PDPage page = PDDocAcquirePage(doc, 0);
                  // Coordinates are 16.16 fixed point in the order left, top, right, bottom.
                  // Poppler must report the same rectangle below, with 72 as x1 and 730 as y2.
                  FixedRect r{72 << 16, 730 << 16, 200 << 16, 690 << 16};
                  PDAnnot link = PDPageAddNewAnnot(page, FOLIO_AFTER_LAST_ANNOT, AtomFromString("Link"), &r);
                  CosDictPut(PDAnnotGetCosObj(link), AtomFromString("A"), PDActionGetCosObj(launch));
                  PDPageRelease(page);
              }),
              0);
    // The document is saved to the path that the filespec was made relative to. Saved in another
    // folder, the link would resolve to the wrong place.
    save(doc, out);
    PDDocClose(doc);

    std::string read;
    // The script joins /UF to the folder of the saved PDF and tests for the file there, so it
    // follows the link as a reader would. It also checks that /F and /UF hold the same text.
    ASSERT_EQ(run(std::string(PYTHON3) + " -c \"import pikepdf, os; f='" + out +
                      "'; p=pikepdf.open(f); a=p.pages[0].Annots[0].A; s=a.F; "
                      "t=os.path.normpath(os.path.join(os.path.dirname(f), str(s.UF))); "
                      "print(a.S, s.Type, bytes(s.F).decode() == str(s.UF), os.path.isfile(t), os.path.basename(t))\"",
                  &read),
              0)
        << read;
    EXPECT_EQ(read, "/Launch /Filespec True True Talk 1.pptx\n");
    // poppler's own reading of the link (pdftohtml leaves Launch targets out).
    PopplerDocument* pd = poppler_document_new_from_file(("file://" + out).c_str(), nullptr, nullptr);
    ASSERT_NE(pd, nullptr);
    PopplerPage* page = poppler_document_get_page(pd, 0);
    GList* links = poppler_page_get_link_mapping(page);
    ASSERT_EQ(g_list_length(links), 1u);
    auto* mapping = static_cast<PopplerLinkMapping*>(links->data);
    ASSERT_EQ(mapping->action->type, POPPLER_ACTION_LAUNCH);
    EXPECT_STREQ(mapping->action->launch.file_name, "../deck/Talk 1.pptx");
    EXPECT_NEAR(mapping->area.x1, 72, 0.01);
    EXPECT_NEAR(mapping->area.y2, 730, 0.01);
    poppler_page_free_link_mapping(links);
    g_object_unref(page);
    g_object_unref(pd);
}

TEST_F(Actions, FileSpecsAreRelativeWithinOneRootAndAbsoluteAcrossRoots) {
    // The test folder in Windows form, ending in a separator, so that names can be appended
    // directly.
    std::u16string z = windows_path("");
    // A relative path needs a common root. From e\f to d\a.pptx it climbs two folders, giving
    // "../../d/a.pptx", while another drive or a share gives no valid filespec. Roots are compared
    // without regard to case: c:\docs\x and C:\Docs give "x/a.pptx". In absolute form the drive
    // letter becomes an upper-case first folder and the other names keep their case, as in
    // "/C/docs/x/a.pptx". A null absolute is not compared; that path would contain the test
    // folder's own name.
    struct Case {
        const char* name;
        std::u16string file, pdf;
        const char* relative;  // null: not valid
        const char* absolute;
    } cases[] = {
        {"same folder", z + u"a.pptx", z + u"a.pdf", "a.pptx", nullptr},
        {"below", z + u"d\\e\\a.pptx", z + u"a.pdf", "d/e/a.pptx", nullptr},
        {"beside", z + u"d\\a.pptx", z + u"e\\f\\a.pdf", "../../d/a.pptx", nullptr},
        {"beyond ASCII", z + u"d\\Säle.pptx", z + u"a.pdf", "d/Säle.pptx", nullptr},
        {"another drive", u"C:\\Docs\\a.pptx", z + u"a.pdf", nullptr, "/C/Docs/a.pptx"},
        {"one drive, names without case", u"c:\\docs\\x\\a.pptx", u"C:\\Docs\\out.pdf", "x/a.pptx", "/C/docs/x/a.pptx"},
        {"a share", u"\\\\srv\\share\\a.pptx", u"C:\\a.pdf", nullptr, "/srv/share/a.pptx"},
    };
    PDDoc doc = PDDocCreate();
    for (const auto& c : cases) {
        EXPECT_EQ(in_frame([&] {
                      LSPathName file = wide_path(c.file), pdf = wide_path(c.pdf);
                      ASSERT_NE(file, nullptr) << c.name;
                      PDFileSpec rel = PDFileSpecNewFromPath(doc, LSGetDefaultFileSys(), file, pdf);
                      EXPECT_EQ(PDFileSpecIsValid(rel), c.relative != nullptr) << c.name;
                      if (c.relative) {
                          EXPECT_EQ(di_path(rel), c.relative) << c.name;
                      }
                      // What the link writer falls back to.
                      PDFileSpec abs = PDFileSpecNewFromPath(doc, LSGetDefaultFileSys(), file, nullptr);
                      // Without a PDF to start from, the absolute form must work for each case,
                      // including those that have no relative one.
                      EXPECT_TRUE(PDFileSpecIsValid(abs)) << c.name;
                      if (c.absolute) {
                          EXPECT_EQ(di_path(abs), c.absolute) << c.name;
                      }
                      LSFileSysReleasePath(LSGetDefaultFileSys(), file);
                      LSFileSysReleasePath(LSGetDefaultFileSys(), pdf);
                  }),
                  0);
    }
    EXPECT_EQ(in_frame([&] {
                  LSPathName here = wide_path(z + u"x\\a.pptx");
                  PDFileSpec abs = PDFileSpecNewFromPath(doc, LSGetDefaultFileSys(), here, nullptr);
                  // On the drive that holds the test folder, the absolute form is the real path of
                  // the file, with no drive folder in front as C: gets above.
                  EXPECT_EQ(di_path(abs), (dir_ / "x" / "a.pptx").string());
                  // A path with no folder to start from, and no path, make nothing.
                  LSPathName loose = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"),
                                                             "docs/a.pptx", nullptr);
                  // The loose path "docs/a.pptx" has no root. It fails as the target and as the
                  // PDF to start from, and a null target fails as well.
                  EXPECT_FALSE(PDFileSpecIsValid(PDFileSpecNewFromPath(doc, LSGetDefaultFileSys(), loose, nullptr)));
                  EXPECT_FALSE(PDFileSpecIsValid(PDFileSpecNewFromPath(doc, LSGetDefaultFileSys(), here, loose)));
                  EXPECT_FALSE(PDFileSpecIsValid(PDFileSpecNewFromPath(doc, LSGetDefaultFileSys(), nullptr, here)));
                  // Launching from an invalid filespec gives an action that says so.
                  PDAction none = PDActionNewFromFileSpec(doc, AtomFromString("Launch"), PDFileSpec{});
                  EXPECT_EQ(PDActionGetSubtype(none), AtomFromString("Launch"));
                  EXPECT_FALSE(PDActionIsValid(none));
                  EXPECT_TRUE(PDActionIsValid(PDActionNewFromFileSpec(doc, AtomFromString("Launch"), abs)));
                  LSFileSysReleasePath(LSGetDefaultFileSys(), here);
                  LSFileSysReleasePath(LSGetDefaultFileSys(), loose);
              }),
              0);
    PDDocClose(doc);
}

TEST_F(Actions, EachKindReportsItsTypeAndWhetherItCanBeCarriedOut) {
    // Each dictionary is read as an action; the invalid ones lack what their type needs or hold it
    // in the wrong form. Named needs /N, a /State list has to begin with a known state name, /URI
    // has to be a string, and an explicit GoTo target has to refer to a page object, not a page
    // number. A wrong /Type or a missing /S means no action at all, so the type is empty. In the
    // text @G stands for the layer group and @P for the page.
    struct Case {
        const char* dict;
        const char* type;  // "" for no action
        bool valid;
    } cases[] = {
        {"<< /S /Named /N /NextPage >>", "Named", true},
        {"<< /S /Named >>", "Named", false},
        {"<< /PreserveRB false /S /SetOCGState /State [/OFF @G /ON @G] >>", "SetOCGState", true},
        {"<< /S /SetOCGState /State [@G] >>", "SetOCGState", false},
        {"<< /S /SetOCGState /State [/Maybe] >>", "SetOCGState", false},
        {"<< /S /Trans /Trans << /S /Dissolve /D 1 >> >>", "Trans", true},
        {"<< /S /Trans >>", "Trans", false},
        {"<< /Type /Action /S /URI /URI (https://example.org) >>", "URI", true},
        {"<< /S /URI /URI /NotAString >>", "URI", false},
        {"<< /S /GoTo /D [@P /Fit] >>", "GoTo", true},
        {"<< /S /GoTo /D (chapter) >>", "GoTo", true},
        {"<< /S /GoTo /D [0 /Fit] >>", "GoTo", false},
        {"<< /S /Launch /F (a.pptx) >>", "Launch", true},
        {"<< /S /Launch /F << /Type /Filespec /F () >> >>", "Launch", false},
        {"<< /S /Launch /Win << /F (notepad.exe) >> >>", "Launch", true},
        {"<< /S /JavaScript /JS (1) >>", "JavaScript", true},
        {"<< /Type /Annot /S /URI /URI (x) >>", "", false},
        {"<< /URI (x) >>", "", false},
    };
    std::string file = make_pdf("kinds.pdf", 1);
    {
        QPDF q;
        q.processFile(file.c_str());
        // The group is made indirect so that it has an object number for the action texts to refer
        // to.
        QPDFObjectHandle group = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (g) >>"));
        QPDFObjectHandle list = QPDFObjectHandle::newArray();
        for (const auto& c : cases) {
            std::string text = c.dict;
            // Each pass replaces one mark with a reference such as "5 0 R". The replacement
            // contains no mark, so the loop ends when none is left.
            for (size_t at; (at = text.find("@G")) != std::string::npos;)
                text.replace(at, 2, std::to_string(group.getObjectID()) + " 0 R");
            for (size_t at; (at = text.find("@P")) != std::string::npos;)
                text.replace(at, 2, std::to_string(q.getAllPages()[0].getObjectID()) + " 0 R");
            // Parsing with q as context is what allows references inside the text. Appending in
            // table order keeps entry i of the array in step with cases[i] below.
            list.appendItem(q.makeIndirectObject(QPDFObjectHandle::parse(&q, text)));
        }
        q.getRoot().replaceKey("/TestActions", list);
        // The result goes to a second file, because q still reads objects from the first one while
        // writing.
        std::string out = path("kinds2.pdf");
        QPDFWriter w(q, out.c_str());
        w.write();
    }
    PDDoc doc = open(path("kinds2.pdf"));
    EXPECT_EQ(in_frame([&] {
                  CosObj list = CosDictGet(CosDocGetRoot(PDDocGetCosDoc(doc)), AtomFromString("TestActions"));
                  for (int32_t i = 0; i < CosArrayLength(list); ++i) {
                      PDAction a = PDActionNewFromCosObj(CosArrayGet(list, i));
                      const Case& c = cases[i];
                      // An empty type stands for no action, whose subtype is the null atom.
                      EXPECT_EQ(PDActionGetSubtype(a), *c.type ? AtomFromString(c.type) : FOLIO_NULL_ATOM) << c.dict;
                      EXPECT_EQ(PDActionIsValid(a), c.valid) << c.dict;
                  }
                  // Made by type, an action is valid once what its type needs is there.
                  CosDoc cos = PDDocGetCosDoc(doc);
                  PDAction uri = PDActionNew(doc, AtomFromString("URI"));
                  EXPECT_FALSE(PDActionIsValid(uri));
                  // Two characters are enough here: the check wants a string under /URI, not a
                  // complete address.
                  CosDictPut(PDActionGetCosObj(uri), AtomFromString("URI"), CosNewString(cos, false, "x:", 2));
                  EXPECT_TRUE(PDActionIsValid(uri));
              }),
              0);
    PDDocClose(doc);
}

}  // namespace
