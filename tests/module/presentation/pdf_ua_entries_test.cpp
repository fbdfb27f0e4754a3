// What PDF/UA asks of the document and its annotations, on a two-page
// document made by the PDF library with a "Slide" element per page and the
// annotations a conversion leaves: links of each kind, a comment, a file
// attachment, a sound's Screen annotation, a Popup, and a link the tagging
// has already put under its Link element. Read back with pikepdf.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document_pass_fakes.h"
#include "presentation/presentation_doc.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

using namespace presentation_test;

// The fixture lays out what WritePdfUaEntries expects to find: a structure tree root, one element
// for each slide and pages in the same order as the slides. make_annotations then adds the
// annotations in a fixed order, on which the tests rely when they look one up by its number.
class PdfUaEntriesTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        s_ = &start_conversion("basic");
        fakes_.install(*s_, false);
        // The pattern for the description of a link to another slide. Without it such a link would
        // have no wording to check.
        fakes_.strings().texts[574] = u"Slide %d";
        s_->pdDoc = new_pdf(2);
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->owner = s_;
        doc_->options = &s_->options;
        s_->options.pdfUaIdentification = 1;
        FolioErrorFrame([&] {
            cos_ = PDDocGetCosDoc(s_->pdDoc);
            PDDocCreateStructTreeRoot(s_->pdDoc, &s_->structTreeRoot);
            for (int i = 0; i < 2; ++i) {
                auto* slide = new CSlide();
                slide->owner = s_;
                // The slides are numbered 5 and 6 although the pages are the first and the second,
                // so a description made from the page number would differ from one made from the
                // slide's number.
                slide->slideIndex = 5 + i;
                PDSElementCreate(s_->pdDoc, &slide->element);
                PDSElementSetType(slide->element, AtomFromString("Slide"));
                PDSTreeRootInsertKid(s_->structTreeRoot, FOLIO_AFTER_LAST, slide->element);
                // The position in this list ties a slide to its page: annotations on the first
                // page belong under the element of slides[0].
                doc_->slides.push_back(slide);
            }
        });
    }
    void TearDown() override {
        // The document object and its slides refer to the open PDF and the conversion, so they are
        // released before the PDF is closed.
        doc_.reset();
        close_pdf(*s_);
        LoadedPresentationTest::TearDown();
    }

    CosObj str(const std::string& text) { return CosNewString(cos_, false, text.data(), int64_t(text.size())); }
    CosObj name(const char* n) { return CosNewName(cos_, false, AtomFromString(n)); }
    CosObj dict(std::initializer_list<std::pair<const char*, CosObj>> entries) {
        CosObj d = CosNewDict(cos_, false, int32_t(entries.size()));
        for (const auto& [key, value] : entries) CosDictPut(d, AtomFromString(key), value);
        return d;
    }
    // An annotation of the subtype on page 1 with the given entries.
    CosObj annot(const char* subtype, std::initializer_list<std::pair<const char*, CosObj>> entries) {
        // The annotation is an indirect object, unlike the small dictionaries above, because the
        // structure tree has to refer to it and the check compares object numbers.
        CosObj a = CosNewDict(cos_, true, 8);
        CosDictPut(a, AtomFromString("Type"), name("Annot"));
        CosDictPut(a, AtomFromString("Subtype"), name(subtype));
        CosObj rect = CosNewArray(cos_, false, 4);
        // Gives the corners 10, 30, 50 and 70, a rectangle with some area. Its place does not
        // matter to the tests.
        for (int32_t i = 0; i < 4; ++i) CosArrayPut(rect, i, CosNewInteger(cos_, false, 10 + 20 * i));
        CosDictPut(a, AtomFromString("Rect"), rect);
        for (const auto& [key, value] : entries) CosDictPut(a, AtomFromString(key), value);
        PDPage page = PDDocAcquirePage(s_->pdDoc, 0);
        PDPageAddAnnot(page, FOLIO_AFTER_LAST_ANNOT, PDAnnotFromCosObj(a));
        // The page was acquired for this one call and must be released again; the annotation
        // belongs to the document and can still be used.
        PDPageRelease(page);
        return a;
    }
    void make_annotations() {
        // An error raised by the PDF library ends the block and comes out as a code other than 0,
        // so a half-built page stops the test here.
        ASSERT_EQ(
            FolioErrorFrame([&] {
                PDPage second = PDDocAcquirePage(s_->pdDoc, 1);
                CosObj target = PDPageGetCosObj(second);
                PDPageRelease(second);
                // A destination is an array of the page object and the way to show it. The link
                // leads to the second page, so its description has to be found by way of the page.
                CosObj dest = CosNewArray(cos_, false, 2);
                CosArrayPut(dest, 0, target);
                CosArrayPut(dest, 1, name("Fit"));
                annot("Link", {{"A", dict({{"S", name("URI")}, {"URI", str("https://example.org/")}})}});
                annot("Link", {{"A", dict({{"S", name("GoTo")}, {"D", dest}})}});
                annot("Link", {{"A", dict({{"S", name("Named")}, {"N", name("NextPage")}})}});
                annot("Text", {{"Contents", str("Speak slowly")}});
                annot("FileAttachment",
                      {{"FS", dict({{"F", str("Embedded object 1.xlsx")}, {"UF", str("Embedded object 1.xlsx")}})}});
                // The sound's file name sits deep inside the action: the rendition holds a media
                // clip, and the clip's data holds the name. The description is expected to be
                // taken from there.
                CosObj clip = dict({{"S", name("MCD")}, {"D", dict({{"UF", str("chime.wav")}})}});
                annot("Screen", {{"A", dict({{"S", name("Rendition")}, {"R", dict({{"C", clip}})}})}});
                annot("Popup", {});
                // Tagged by the conversion already, with a text of its own.
                CosObj tagged = annot("Link", {{"Contents", str("Our guide")}});
                PDSElement link{};
                PDSElementCreate(s_->pdDoc, &link);
                PDSElementSetType(link, AtomFromString("Link"));
                PDSElementInsertKid(doc_->slides[0]->element, FOLIO_AFTER_LAST, link);
                PDSElementInsertOBJRKid(link, target, tagged, FOLIO_AFTER_LAST);
                CosObj config = dict({{"Name", str("")}});
                // Must come before the next line: making a layer is what puts the OCProperties
                // dictionary into the catalog, which is then read and given a second
                // configuration. Both configurations need a name in the end.
                PDOCGCreate(s_->pdDoc, LSTextFromCString("Comments"));
                CosObj properties = CosDictGet(CosDocGetRoot(cos_), AtomFromString("OCProperties"));
                CosObj configs = CosNewArray(cos_, false, 1);
                CosArrayPut(configs, 0, config);
                CosDictPut(properties, AtomFromString("Configs"), configs);
            }),
            0);
    }

    CScribex* s_ = nullptr;
    CosDoc cos_ = nullptr;
    ProductFakes fakes_;
    std::unique_ptr<CPresentationDoc> doc_;
};

TEST_F(PdfUaEntriesTest, DocumentAndAnnotationsMeetPdfUa) {
    make_annotations();
    // The title is used twice below: it is shown in place of the file name, and it becomes the
    // name of the layer configurations.
    ASSERT_EQ(doc_->PutInfoEntry(_bstr_t(u"Title"), _bstr_t(u"Road trip")), 0);
    ASSERT_EQ(doc_->WritePdfUaEntries(), 0);

    std::string file = path("ua.pdf");
    ASSERT_EQ(save_pdf(s_->pdDoc, file), 0);
    int status = 0;
    // The script walks the structure tree and notes for each annotation the element that refers to
    // it. It then goes the other way, from the annotation's StructParent through the parent tree,
    // and prints True if both ways meet at the same element.
    std::string report = pdf_test::python(
        "import pikepdf\n"
        "pdf = pikepdf.open('" +
            file +
            "')\n"
            "root = pdf.Root\n"
            "print('display', root.ViewerPreferences.DisplayDocTitle)\n"
            "print('names', str(root.OCProperties.D.Name), [str(c.Name) for c in root.OCProperties.Configs])\n"
            "print('tabs', [str(p.get('/Tabs')) for p in pdf.pages])\n"
            "owner = {}\n"
            "def walk(e):\n"
            "    k = e.get('/K')\n"
            "    for kid in (k if isinstance(k, pikepdf.Array) else [k] if k is not None else []):\n"
            "        if isinstance(kid, pikepdf.Dictionary) and kid.get('/Type') == '/OBJR':\n"
            "            owner[kid.Obj.objgen] = e\n"
            "        elif isinstance(kid, pikepdf.Dictionary):\n"
            "            walk(kid)\n"
            "walk(root.StructTreeRoot)\n"
            "tree = dict(pikepdf.NumberTree(root.StructTreeRoot.ParentTree).items())\n"
            "for a in pdf.pages[0].Annots:\n"
            "    e, sp = owner.get(a.objgen), a.get('/StructParent')\n"
            "    where = (str(e.S), str(e.P.S)) if e is not None else None\n"
            "    back = e is not None and sp is not None and tree[int(sp)].objgen == e.objgen\n"
            "    print(str(a.Subtype), repr(str(a.get('/Contents', ''))), where, back)\n"
            "clip = pdf.pages[0].Annots[5].A.R.C\n"
            "print('alt', [str(x) for x in clip.Alt])\n",
        &status);
    ASSERT_EQ(status, 0) << report;
    EXPECT_NE(report.find("display True"), std::string::npos) << report;
    EXPECT_NE(report.find("names Road trip ['Road trip']"), std::string::npos) << report;
    // The first page has annotations and gets the tab order by structure; the second has none and
    // is left alone.
    EXPECT_NE(report.find("tabs ['/S', 'None']"), std::string::npos) << report;
    // Links go under a Link element and the other kinds under Annot, each directly below its
    // slide. The link to the second page reads "Slide 6", since 5 + 1 is that slide's number. A
    // text that was there already is kept, and the Popup gets neither an element nor a text.
    const char* lines[] = {
        "/Link 'https://example.org/' ('/Link', '/Slide') True",
        "/Link 'Slide 6' ('/Link', '/Slide') True",
        "/Link 'Next slide' ('/Link', '/Slide') True",
        "/Text 'Speak slowly' ('/Annot', '/Slide') True",
        "/FileAttachment 'Embedded object 1.xlsx' ('/Annot', '/Slide') True",
        "/Screen 'chime.wav' ('/Annot', '/Slide') True",
        "/Popup '' None False",
        "/Link 'Our guide' ('/Link', '/Slide') True",
        "alt ['', 'chime.wav']",
    };
    for (const char* line : lines) EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // The link that was tagged keeps its one element.
    EXPECT_EQ(report.find("('/Link', '/Link')"), std::string::npos) << report;
}

TEST_F(PdfUaEntriesTest, WithoutPdfUaNothingChanges) {
    make_annotations();
    s_->options.pdfUaIdentification = 0;
    // As with the XMP information, 1 means that the standard was not asked for. The same
    // annotations are used as in the full case, so there would have been work to do.
    EXPECT_EQ(doc_->WritePdfUaEntries(), 1);
    FolioErrorFrame([&] {
        EXPECT_TRUE(is_null(dict_entry(catalog_of(s_->pdDoc), "ViewerPreferences")));
        PDPage page = PDDocAcquirePage(s_->pdDoc, 0);
        CosObj annots = dict_entry(PDPageGetCosObj(page), "Annots");
        EXPECT_TRUE(is_null(dict_entry(PDPageGetCosObj(page), "Tabs")));
        PDPageRelease(page);
        // The eighth annotation is left out, as the fixture tagged it and gave it a text itself.
        // Number 3 is the comment, which came with its own Contents, so its text is not checked.
        for (int32_t i = 0; i < 7; ++i) {
            CosObj a = CosArrayGet(annots, i);
            EXPECT_TRUE(is_null(dict_entry(a, "StructParent"))) << i;
            if (i != 3) {
                EXPECT_TRUE(is_null(dict_entry(a, "Contents"))) << i;
            }
        }
    });
}

}  // namespace
