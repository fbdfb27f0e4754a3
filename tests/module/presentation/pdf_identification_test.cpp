// The PDF/A identification and the product's XMP extension in the XMP
// packet of a document made by the PDF library.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document_pass_fakes.h"
#include "presentation/presentation_doc.h"
#include "presentation_test_support.h"

namespace {

using namespace presentation_test;

// Each test works on a document object put together by hand, with just its owner and options set,
// and an empty one-page PDF. The results are read back through the PDF library as the whole packet
// or as one property, so the checks do not rely on the code that wrote them.
class PdfIdentificationTest : public LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        s_ = &start_conversion("basic");
        fakes_.install(*s_, false);
        s_->pdDoc = new_pdf(1);
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->owner = s_;
        doc_->options = &s_->options;
    }
    void TearDown() override {
        // The document object points to the conversion, so it goes first, then the PDF, and the
        // conversion's own teardown comes last.
        doc_.reset();
        close_pdf(*s_);
        LoadedPresentationTest::TearDown();
    }
    std::u16string xmp() {
        std::u16string text;
        FolioErrorFrame([&] {
            LSText packet = PDDocGetXAPMetadata(s_->pdDoc);
            // Leaves the lambda and not the function, so a document without a packet gives an
            // empty string. Tests use that to tell that nothing was written.
            if (!packet) return;
            auto* units = static_cast<char16_t*>(LSTextGetUnicodeCopy(packet, LSUnicodeUTF16Host));
            if (units) text = units;
            // Two things are to be freed: the copy of the characters with LSFree and the text
            // object with LSTextDestroy. The string has taken its own copy by then.
            LSFree(units);
            LSTextDestroy(packet);
        });
        return text;
    }
    std::u16string property(const char* name) {
        std::u16string text;
        FolioErrorFrame([&] {
            // The namespace of the PDF/A identification, in which part and conformance are kept. A
            // property that is missing is returned as an empty string.
            LSText ns = LSTextFromCString("http://www.aiim.org/pdfa/ns/id/");
            LSText n = LSTextFromCString(name);
            LSText value = PDDocGetXAPMetadataProperty(s_->pdDoc, ns, n);
            if (value) {
                auto* units = static_cast<char16_t*>(LSTextGetUnicodeCopy(value, LSUnicodeUTF16Host));
                if (units) text = units;
                LSFree(units);
                LSTextDestroy(value);
            }
            LSTextDestroy(ns);
            LSTextDestroy(n);
        });
        return text;
    }

    CScribex* s_ = nullptr;
    ProductFakes fakes_;
    std::unique_ptr<CPresentationDoc> doc_;
};

TEST_F(PdfIdentificationTest, PartAndConformanceOfEveryMode) {
    // The modes run in pairs, one pair for each part, with A before B: mode 4 is entry 3, part 2
    // with conformance B. All six are written to the same document, so each call must replace the
    // values of the one before and not add to them.
    const std::pair<const char16_t*, const char16_t*> expected[] = {{u"1", u"A"}, {u"1", u"B"}, {u"2", u"A"},
                                                                    {u"2", u"B"}, {u"3", u"A"}, {u"3", u"B"}};
    for (int mode = 1; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        s_->options.pdfStandard = mode;
        ASSERT_EQ(doc_->WritePdfaIdentification(), 0);
        EXPECT_EQ(property("part"), expected[mode - 1].first);
        EXPECT_EQ(property("conformance"), expected[mode - 1].second);
    }
}

TEST_F(PdfIdentificationTest, OtherModesLeaveThePacketAlone) {
    // An extension is on offer, so an empty packet shows that the mode kept it out and not that
    // there was nothing to insert. The modes tried lie on both sides of the valid range from 1 to
    // 6.
    fakes_.product().xmpExtension = u"<x:extension/>";
    for (int mode : {0, 7, 8, -1}) {
        s_->options.pdfStandard = mode;
        EXPECT_EQ(doc_->WritePdfaIdentification(), 0);
        EXPECT_EQ(doc_->InsertXmpExtension(), 0);
        EXPECT_EQ(xmp(), u"");
    }
}

TEST_F(PdfIdentificationTest, ExtensionStandsDirectlyBeforeTheEndOfRdf) {
    s_->options.pdfStandard = 5;
    fakes_.product().xmpExtension = u"<x:extension/>";
    // No packet yet: nothing to extend.
    EXPECT_EQ(doc_->InsertXmpExtension(), 0);
    EXPECT_EQ(xmp(), u"");

    ASSERT_EQ(doc_->WritePdfaIdentification(), 0);
    std::u16string before = xmp();
    ASSERT_EQ(doc_->InsertXmpExtension(), 0);
    std::u16string after = xmp();
    EXPECT_NE(after.find(u"<x:extension/></rdf:RDF>"), std::u16string::npos);
    // The extension is 14 characters long, so a growth of 14 shows that it was inserted once and
    // that the rest of the packet kept its length.
    EXPECT_EQ(after.size(), before.size() + 14);

    // An empty extension leaves the packet as it is, and the one inserted earlier is not taken
    // out.
    fakes_.product().xmpExtension.clear();
    ASSERT_EQ(doc_->InsertXmpExtension(), 0);
    EXPECT_EQ(xmp(), after);
}

// ISO 19005-1 6.7.3: each entry of the document information has its XMP
// twin, read back by pikepdf.
TEST_F(PdfIdentificationTest, XmpRepeatsTheDocumentInformation) {
    // Mode 2 is part 1 with conformance B, which is why the report ends with part 1. It also shows
    // that writing the information after the identification does not lose the latter.
    s_->options.pdfStandard = 2;
    const std::pair<const char16_t*, const char16_t*> info[] = {
        {u"Title", u"Road trip"},
        {u"Author", u"Ana Lima"},
        {u"Subject", u"Tagged PDF"},
        {u"Keywords", u"tagging, access"},
        {u"Creator", u"Scribex"},
        {u"Producer", u"cairo"},
        {u"CreationDate", u"D:20261229073324+01'00'"},
        {u"Company", u"Not in XMP"},
    };
    for (const auto& [key, value] : info) ASSERT_EQ(doc_->PutInfoEntry(_bstr_t(key), _bstr_t(value)), 0);
    ASSERT_EQ(doc_->WritePdfaIdentification(), 0);
    ASSERT_EQ(doc_->WriteXmpDocumentInfo(), 0);

    std::string file = path("info.pdf");
    ASSERT_EQ(save_pdf(s_->pdDoc, file), 0);
    int status = 0;
    std::string report = pdf_test::python(
        "import pikepdf\n"
        "m = pikepdf.open('" +
            file +
            "').open_metadata()\n"
            "for k in ['dc:title', 'dc:creator', 'dc:description', 'pdf:Keywords',\n"
            "          'xmp:CreatorTool', 'pdf:Producer', 'xmp:CreateDate', 'pdfaid:part']:\n"
            "    print(k, m.get(k))\n",
        &status);
    ASSERT_EQ(status, 0) << report;
    // The author comes back as a list because dc:creator is an ordered array in XMP. The date
    // changes its form as well: the PDF offset +01'00' is written as +01:00.
    EXPECT_EQ(report,
              "dc:title Road trip\ndc:creator ['Ana Lima']\ndc:description Tagged PDF\n"
              "pdf:Keywords tagging, access\nxmp:CreatorTool Scribex\npdf:Producer cairo\n"
              "xmp:CreateDate 2026-12-29T07:33:24+01:00\npdfaid:part 1\n");
}

TEST_F(PdfIdentificationTest, TitleUnderPdfUaAndNoClaim) {
    // Neither PDF/A nor PDF/UA: no XMP and the information as it was.
    ASSERT_EQ(doc_->PutInfoEntry(_bstr_t(u"Title"), _bstr_t(u"\t")), 0);
    EXPECT_EQ(doc_->WriteXmpDocumentInfo(), 1);
    EXPECT_EQ(xmp(), u"");
    EXPECT_EQ(pdf_text(dict_entry(info_of(s_->pdDoc), "Title")), u"\t");

    // PDF/UA wants a title: a blank one becomes the file's name, in both.
    s_->options.pdfUaIdentification = 1;
    ASSERT_EQ(doc_->WriteXmpDocumentInfo(), 0);
    // The name comes from the presentation the fixture converts, without its extension. The title
    // is changed in the document information too, as the two places have to agree.
    EXPECT_EQ(pdf_text(dict_entry(info_of(s_->pdDoc), "Title")), u"basic");
    EXPECT_NE(xmp().find(u"<rdf:li xml:lang=\"x-default\">basic</rdf:li>"), std::u16string::npos);

    // A title of the presentation's own stays.
    ASSERT_EQ(doc_->PutInfoEntry(_bstr_t(u"Title"), _bstr_t(u"Road trip")), 0);
    ASSERT_EQ(doc_->WriteXmpDocumentInfo(), 0);
    EXPECT_EQ(pdf_text(dict_entry(info_of(s_->pdDoc), "Title")), u"Road trip");
    EXPECT_NE(xmp().find(u">Road trip</rdf:li>"), std::u16string::npos);
    // The new title must replace the earlier one in the packet. A second entry beside it would
    // still hold the file's name.
    EXPECT_EQ(xmp().find(u"basic"), std::u16string::npos);
}

}  // namespace
