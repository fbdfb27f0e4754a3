/*
 * Checks how a slide's notes text becomes a Text annotation on its PDF page. The fixture builds a
 * two-page document and fills a CScribex and two CSlide objects by hand, so no deck is read for
 * the text. Each test sets the options it needs, calls WriteCommentAnnot and reads the annotation
 * back through the library's Cos objects. The slides share one CScribex, which also carries the
 * optional content group from one note to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/folio_tables.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"
#include "win/dispatch_table.h"
#include "win/unicode.h"

namespace {

// The product's strings object: method 1 answers "S<id>".
class FakeStrings : public win::DispatchObject<FakeStrings> {
public:
    // The answer contains the requested id, so a test can tell from "S599" or "S600" which string
    // was used for an entry.
    static const win::DispatchTable<FakeStrings>& dispatch_table() {
        static const win::DispatchTable<FakeStrings> table{
            {u"Item", 1, win::method([](FakeStrings&, long id) {
                 return _bstr_t((u"S" + win::to_utf16(std::to_string(id))).c_str());
             })},
        };
        return table;
    }
};

// The text of a Cos string: UTF-16BE after its byte-order mark, else the
// bytes one by one (the ASCII part of PDFDocEncoding).
std::u16string TextOf(CosObj string) {
    int64_t length = 0;
    const char* bytes = CosStringValue(string, &length);
    std::u16string text;
    // A string shorter than two bytes can't hold the byte-order mark, so it is read byte by byte
    // too.
    if (length < 2 || uint8_t(bytes[0]) != 0xFE || uint8_t(bytes[1]) != 0xFF) {
        // The cast to uint8_t comes first because char may be signed: byte 0xE9 would otherwise
        // widen to 0xFFE9.
        for (int64_t i = 0; i < length; ++i) text += char16_t(uint8_t(bytes[i]));
        return text;
    }
    // Joins two bytes, high one first: 0x00 0xE9 gives U+00E9. A single byte left at the end is
    // ignored.
    for (int64_t i = 2; i + 1 < length; i += 2) text += char16_t((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1]));
    return text;
}

class CommentsAnnotTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        doc_ = PDDocCreate();
        const FixedRect media{0, FloatToFixed(540), FloatToFixed(720), 0};
        // The position is the page to insert after: -1 while the document is empty, then 0, so the
        // pages end up in array order.
        for (PDPage& page : pages_) page = PDDocCreatePage(doc_, PDDocGetNumPages(doc_) - 1, &media);
        scribex_.pdDoc = doc_;
        scribex_.cosDoc = PDDocGetCosDoc(doc_);
        scribex_.stringsObject = strings_;
        scribex_.slideOrientation = 2;
        // At scale 1, with a page as large as the slide, slide points equal PDF points and only
        // the y axis is turned.
        scribex_.pageScale = 1;
        scribex_.slideWidth = 720;
        scribex_.slideHeight = 540;
        scribex_.slideBox = media;
        // Null means that no group has been made yet; the first note that needs one stores it
        // here.
        scribex_.commentOCGs = CosNewNull();
        for (CSlide& slide : slides_) {
            slide.owner = &scribex_;
            slide.settings = &scribex_.options;
            // Marks the notes as already read, so the text set below is the one used.
            slide.commentsRead = 1;
            slide.commentsText = u"Speaker notes \u00e9";
        }
        slides_[0].page = pages_[0];
        slides_[1].page = pages_[1];
    }
    void TearDown() override {
        // The slides let go of their pages before these are released, and the pages are released
        // before the document is closed.
        for (CSlide& slide : slides_) slide.page = nullptr;
        for (PDPage page : pages_) PDPageRelease(page);
        PDDocClose(doc_);
        // Cleared before the release, so scribex_, which is destroyed later, isn't left with a
        // dangling pointer. The fixture releases through strings_, which works even if a test has
        // already cleared stringsObject.
        scribex_.stringsObject = nullptr;
        strings_->Release();
        LoadedPresentationTest::TearDown();
    }
    // Sets the three options together: a PDF/A level here goes with strict structure and without
    // optional content.
    void SetPdfA(int32_t standard) {
        scribex_.options.pdfStandard = standard;
        scribex_.options.strictStructure = 1;
        scribex_.options.useOptionalContent = 0;
    }
    CosObj FirstAnnot(int page) { return PDAnnotGetCosObj(PDPageGetAnnot(pages_[page], 0)); }
    CosObj Entry(CosObj dict, const char* key) { return CosDictGet(dict, AtomFromString(key)); }
    float Number(CosObj number) { return FixedToFloat(CosFixedValue(number)); }
    std::string NameOf(CosObj name) { return AtomGetString(CosNameValue(name)); }

    CScribex scribex_;
    FakeStrings* strings_ = new FakeStrings;
    PDDoc doc_ = nullptr;
    PDPage pages_[2]{};
    CSlide slides_[2];
};

TEST_F(CommentsAnnotTest, NotesBecomeAHalfTransparentOrangeNoteFirstOnThePage) {
    // An annotation is already on the page, so finding the note at index 0 proves that it is
    // inserted in front and not appended.
    PDPageAddNewAnnot(pages_[0], FOLIO_AFTER_LAST_ANNOT, AtomFromString("Square"), &scribex_.slideBox);
    ASSERT_EQ(slides_[0].WriteCommentAnnot(), 0);
    ASSERT_EQ(PDPageGetNumAnnots(pages_[0]), 2);
    CosObj annot = FirstAnnot(0);
    EXPECT_EQ(NameOf(Entry(annot, "Subtype")), "Text");
    EXPECT_EQ(TextOf(Entry(annot, "Contents")), u"Speaker notes \u00e9");
    EXPECT_EQ(TextOf(Entry(annot, "T")), u"S599");
    EXPECT_EQ(TextOf(Entry(annot, "Subj")), u"S600");
    EXPECT_EQ(NameOf(Entry(annot, "Name")), "Comment");
    EXPECT_FLOAT_EQ(Number(Entry(annot, "CA")), 0.5f);
    CosObj color = Entry(annot, "C");
    ASSERT_EQ(CosArrayLength(color), 3);
    EXPECT_FLOAT_EQ(Number(CosArrayGet(color, 1)), 0.5f);
    // The slide's top-left corner, (1, 1)-(20, 20) in slide points.
    FixedRect rect{};
    PDAnnotGetRect(PDPageGetAnnot(pages_[0], 0), &rect);
    EXPECT_FLOAT_EQ(FixedToFloat(rect.left), 1.0f);
    // The y values are counted from the page's height of 540: 540 - 1 = 539 for the top and 540 -
    // 20 = 520 for the bottom.
    EXPECT_FLOAT_EQ(FixedToFloat(rect.right), 20.0f);
    EXPECT_FLOAT_EQ(FixedToFloat(rect.top), 539.0f);
    EXPECT_FLOAT_EQ(FixedToFloat(rect.bottom), 520.0f);
    EXPECT_EQ(CosObjGetType(Entry(annot, "AP")), kCosNull);
}

TEST_F(CommentsAnnotTest, EveryNoteOfTheDocumentSharesOneOptionalContentGroup) {
    ASSERT_EQ(slides_[0].WriteCommentAnnot(), 0);
    ASSERT_EQ(slides_[1].WriteCommentAnnot(), 0);
    CosObj first = Entry(FirstAnnot(0), "OC");
    ASSERT_EQ(CosObjGetType(first), kCosDict);
    EXPECT_TRUE(CosObjEqual(first, Entry(FirstAnnot(1), "OC")));
    // The second note must reuse the group stored by the first, not create another one with the
    // same name.
    EXPECT_TRUE(CosObjEqual(first, scribex_.commentOCGs));
    EXPECT_EQ(TextOf(Entry(first, "Name")), u"S600");
}

TEST_F(CommentsAnnotTest, PdfA1IsOpaqueAndPrintableWithoutAppearanceOrGroup) {
    SetPdfA(2);
    ASSERT_EQ(slides_[0].WriteCommentAnnot(), 0);
    CosObj annot = FirstAnnot(0);
    // Compared with the ordinary note, the colour is left out and the opacity rises from 0.5 to 1.
    EXPECT_EQ(CosObjGetType(Entry(annot, "C")), kCosNull);
    EXPECT_FLOAT_EQ(Number(Entry(annot, "CA")), 1.0f);
    // 0x1C is 4 + 8 + 16, in PDF's annotation flags Print, NoZoom and NoRotate.
    EXPECT_EQ(PDAnnotGetFlags(PDPageGetAnnot(pages_[0], 0)), 0x1Cu);
    EXPECT_EQ(CosObjGetType(Entry(annot, "AP")), kCosNull);
    EXPECT_EQ(CosObjGetType(Entry(annot, "OC")), kCosNull);
}

TEST_F(CommentsAnnotTest, PdfA2AndPdfA3GetTheNoteIconAppearance) {
    // All four rounds write to the same page. Each new note goes in front of the earlier ones, so
    // FirstAnnot reads the one just written.
    for (int32_t standard : {3, 4, 5, 6}) {
        SCOPED_TRACE(standard);
        SetPdfA(standard);
        ASSERT_EQ(slides_[0].WriteCommentAnnot(), 0);
        CosObj normal = Entry(Entry(FirstAnnot(0), "AP"), "N");
        ASSERT_EQ(CosObjGetType(normal), kCosStream);
        CosObj form = CosStreamDict(normal);
        EXPECT_EQ(NameOf(Entry(form, "Subtype")), "Form");
        CosObj box = Entry(form, "BBox");
        ASSERT_EQ(CosArrayLength(box), 4);
        EXPECT_FLOAT_EQ(Number(CosArrayGet(box, 2)), 18.0f);
        EXPECT_FLOAT_EQ(Number(CosArrayGet(box, 3)), 20.0f);
        CosObj state = Entry(Entry(Entry(form, "Resources"), "ExtGState"), "R0");
        // The number is stored as fixed point, which can't hold 0.3 exactly, so a small tolerance
        // is needed.
        EXPECT_NEAR(Number(Entry(state, "ca")), 0.3f, 1e-4);
    }
}

// Empty notes count as success and leave the page alone. Without the strings object the call
// throws, and it must do so before an annotation is added, so that no half-filled note remains.
TEST_F(CommentsAnnotTest, SlidesWithoutNotesGetNothingAndMissingStringsRaise) {
    slides_[0].commentsText = u"";
    EXPECT_EQ(slides_[0].WriteCommentAnnot(), 0);
    EXPECT_EQ(PDPageGetNumAnnots(pages_[0]), 0);

    scribex_.stringsObject = nullptr;
    EXPECT_THROW(slides_[1].WriteCommentAnnot(), _com_error);
    EXPECT_EQ(PDPageGetNumAnnots(pages_[1]), 0);
}

}  // namespace
