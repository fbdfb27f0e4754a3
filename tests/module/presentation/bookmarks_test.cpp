// Bookmarks and the document information dictionary, from the fixture deck
// "basic" (its properties rewritten where a test needs other ones) into a
// document made by the PDF library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "deck_fixture.h"
#include "document_pass_fakes.h"
#include "powerpoint/om/host.h"
#include "presentation/presentation_doc.h"
#include "presentation/slide.h"
#include "presentation_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace presentation_test;

// Both heads leave their root element open; start() appends the properties and the closing tag.
constexpr const char* kCoreHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
constexpr const char* kCustomHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";

// The value is pasted in as it is, so callers pass a complete typed element such as
// <vt:bool>true</vt:bool>, with any special characters already escaped.
std::string custom_property(int pid, const std::string& name, const std::string& value) {
    return "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid) + "\" name=\"" +
           name + "\">" + value + "</property>";
}

// A test calls start() or start_basic() itself instead of relying on SetUp, because the deck's
// properties must be settled before it is opened. Both end in start_with(), which prepares the
// conversion and calls Init on the document object.
class DocumentInfoTest : public LoadedPresentationTest {
protected:
    void TearDown() override {
        doc_.reset();
        // s_ is still null if the test stopped before a conversion was started.
        if (s_) close_pdf(*s_);
        LoadedPresentationTest::TearDown();
    }

    // The deck "basic" with its core and custom properties replaced.
    void start(const std::string& core, const std::string& custom) {
        // Works on a copy, so the shared fixture stays as it is. Only the core and custom parts
        // are replaced; the deck's other properties, such as its company, keep the fixture's
        // values.
        fs::path folder = fs::path(fixtures::temp_dir()) / "deck";
        fs::copy(fixtures::decks_dir() + "/basic", folder, fs::copy_options::recursive);
        // Each stream is a temporary that closes with its statement, so both parts are complete
        // before the folder is zipped.
        std::ofstream(folder / "docProps" / "core.xml", std::ios::trunc) << kCoreHead << core << "</cp:coreProperties>";
        std::ofstream(folder / "docProps" / "custom.xml", std::ios::trunc) << kCustomHead << custom << "</Properties>";
        std::string deck = (folder.parent_path() / "props.pptx").string();
        fixtures::zip_folder(folder.string(), deck);
        start_with(powerpoint::om::application()->GetPresentations()->Open(
            _bstr_t(pdf_test::windows_path(deck).c_str()), Office::msoFalse, Office::msoFalse, Office::msoFalse));
    }
    void start_basic() { start_with(nullptr); }

    void start_with(PowerPoint::_PresentationPtr deck) {
        s_ = &start_conversion("basic");
        if (deck) {
            // The conversion arrives with the "basic" deck open. Its reference is released and
            // Detach hands over the new deck's reference, so the smart pointer doesn't release it
            // as well.
            s_->presentation->Release();
            s_->presentation = deck.Detach();
        }
        fakes_.install(*s_);
        // The leading space and the line break are there to be trimmed: the Creator entry must
        // come out as "Scribex 25 Converter".
        fakes_.strings().texts[3428] = u" Scribex %d Converter\n";
        s_->pdDoc = new_pdf(3);
        doc_ = std::make_unique<CPresentationDoc>();
        doc_->Init(s_, &s_->options);
    }

    std::u16string info(const char* key) { return pdf_text(dict_entry(info_of(s_->pdDoc), key)); }
    // Tells a missing entry from one that is present but empty, which info() alone doesn't make
    // clear.
    bool has_info(const char* key) { return !is_null(dict_entry(info_of(s_->pdDoc), key)); }

    CScribex* s_ = nullptr;
    ProductFakes fakes_;
    std::unique_ptr<CPresentationDoc> doc_;
};

// Custom properties whose names clash with standard entries are dropped, whether the standard
// value comes from the core part (Title, Author), from the rest of the deck (Company) or from the
// PDF side (Producer). Names that don't clash are written: the boolean Final becomes "Yes" and
// Project loses its tabs.
TEST_F(DocumentInfoTest, CustomPropertiesNeverOverwriteTheStandardEntries) {
    start("<dc:title>Deck Title</dc:title><dc:creator>Ana Lima</dc:creator>",
          custom_property(2, "Title", "<vt:lpwstr>Custom Title</vt:lpwstr>") +
              custom_property(3, "Author", "<vt:lpwstr>Mallory</vt:lpwstr>") +
              custom_property(4, "Producer", "<vt:lpwstr>Forged</vt:lpwstr>") +
              custom_property(5, "Company", "<vt:lpwstr>Other Corp</vt:lpwstr>") +
              custom_property(6, "Final", "<vt:bool>true</vt:bool>") +
              custom_property(7, "Project", "<vt:lpwstr>\tFalcon\t</vt:lpwstr>"));
    ASSERT_EQ(doc_->WriteDocumentInfo(), 0);
    EXPECT_EQ(info("Creator"), u"Scribex 25 Converter");
    EXPECT_EQ(info("Title"), u"Deck Title");
    EXPECT_EQ(info("Author"), u"Ana Lima");
    EXPECT_EQ(info("Company"), u"Acme");
    EXPECT_NE(info("Producer"), u"Forged");
    EXPECT_EQ(info("Final"), u"Yes");
    EXPECT_EQ(info("Project"), u"Falcon");
}

TEST_F(DocumentInfoTest, ValuesAreTrimmedAndTheTitleAlwaysWritten) {
    // The title consists of tabs only, so trimming leaves nothing, yet the entry must still be
    // written. &#13; is a carriage return, which is trimmed like the tab. There is no creator, so
    // Author must be missing rather than empty.
    start("<dc:title>\t\t</dc:title><dc:subject>\tTopic&#13;</dc:subject>", "");
    ASSERT_EQ(doc_->WriteDocumentInfo(), 0);
    EXPECT_TRUE(has_info("Title"));
    EXPECT_EQ(info("Title"), u"");
    EXPECT_EQ(info("Subject"), u"Topic");
    // The trimmed subject is also kept on the document object, where AttachSourcePresentation
    // picks it up as the description.
    EXPECT_EQ(doc_->subjectText, _bstr_t(u"Topic"));
    EXPECT_FALSE(has_info("Author"));
}

TEST_F(DocumentInfoTest, StrictStructureKeepsToTheInfoDictionarysOwnEntries) {
    start_basic();
    // With this option on, Company and the custom properties are left out, while Title, Author and
    // Keywords are still written.
    s_->options.strictStructure = 1;
    ASSERT_EQ(doc_->WriteDocumentInfo(), 0);
    EXPECT_EQ(info("Title"), u"Fixture Deck");
    EXPECT_EQ(info("Author"), u"Ana Lima");
    EXPECT_EQ(info("Keywords"), u"test");
    EXPECT_FALSE(has_info("Company"));
    EXPECT_FALSE(has_info("Project"));
}

TEST_F(DocumentInfoTest, WithoutDocumentPropertiesOnlyTheCreator) {
    start_basic();
    s_->options.convertDocumentInfo = 0;
    // The text is filled, never used as a printf format.
    fakes_.strings().texts[3428] = u"Scribex %d %s %n %ls %%";
    ASSERT_EQ(doc_->WriteDocumentInfo(), 0);
    EXPECT_EQ(info("Creator"), u"Scribex 25 %s %n %ls %");
    EXPECT_FALSE(has_info("Title"));
    EXPECT_FALSE(has_info("Project"));
}

// A cancel at the document information's status text skips the properties;
// the per-document pass goes on and the PDF is still finished.
TEST_F(DocumentInfoTest, CancelAtTheStatusTextSkipsOnlyTheProperties) {
    start_basic();
    // Cancels at the first status text. WriteDocumentInfo answers -2, but the Creator entry is
    // written all the same.
    fakes_.status().cancelAt = 1;
    EXPECT_EQ(doc_->WriteDocumentInfo(), -2);
    EXPECT_FALSE(has_info("Title"));
    EXPECT_FALSE(info("Creator").empty());
    // Bookmarks are switched off so that the second part is about the document information alone.
    s_->options.createBookmarks = 0;
    fakes_.status().cancelAt = 1;
    // The -2 from the properties step must not end the pass: it returns 0, and the PageLayout
    // entry shows that the catalog was still written.
    EXPECT_EQ(doc_->PostProcessDocument(), 0);
    EXPECT_FALSE(has_info("Title"));
    EXPECT_FALSE(is_null(dict_entry(catalog_of(s_->pdDoc), "PageLayout")));
}

// With an index, the name is an output and receives the property's name. With -1, the name is the
// input to search by. A name that isn't found gives an empty text, not an error.
TEST_F(DocumentInfoTest, PropertyTextsByNameAndByIndex) {
    start_basic();
    IDispatchPtr custom = s_->presentation->GetCustomDocumentProperties();
    _bstr_t name;
    EXPECT_EQ(doc_->GetDocumentPropertyText(&name, 2, custom), _bstr_t(u"42"));
    EXPECT_EQ(name, _bstr_t(u"Build"));
    name = _bstr_t(u"Final");
    EXPECT_EQ(doc_->GetDocumentPropertyText(&name, -1, custom), _bstr_t(u"Yes"));
    name = _bstr_t(u"No Such Property");
    EXPECT_EQ(doc_->GetDocumentPropertyText(&name, -1, custom), _bstr_t(u""));
    // An empty key is refused with -11.
    EXPECT_EQ(doc_->PutInfoEntry(_bstr_t(u""), _bstr_t(u"x")), -11);
}

TEST_F(DocumentInfoTest, OneBookmarkPerSlideInListOrder) {
    start_basic();
    s_->options.convertHiddenSlides = 1;
    s_->options.slideRangeMode = 3;
    // The platform's print ranges take slide positions.
    s_->presentation->GetPageSetup()->PutFirstSlideNumber(1);
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
    for (LONG i = 0; i < 2; ++i) {
        int32_t v = i == 0 ? 2 : 0;
        SafeArrayPutElement(array, &i, &v);
    }
    VARIANT ranges;
    VariantInit(&ranges);
    ranges.vt = VT_ARRAY | VT_I4;
    ranges.parray = array;
    // Passing false makes the variant take over the array instead of copying it, so ranges must
    // not be cleared here.
    s_->options.slideRanges = _variant_t(ranges, false);
    // The slide list has to exist before the bookmarks, which are written from it.
    ASSERT_EQ(doc_->BuildSlideList(), 0);
    ASSERT_EQ(doc_->WriteBookmarks(), 0);

    // The expected titles come from the slides themselves, in list order, so the test checks order
    // and count without depending on the deck's texts.
    std::vector<_bstr_t> expected;
    for (CSlide* slide : doc_->slides) {
        _bstr_t title;
        slide->GetBookmarkTitle(&title);
        expected.push_back(title);
    }
    CosObj outlines = dict_entry(catalog_of(s_->pdDoc), "Outlines");
    // Follows the outline's linked list from First through Next.
    CosObj item = dict_entry(outlines, "First");
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Stops the test if there are fewer bookmarks than slides, since the checks below need a
        // real item.
        ASSERT_FALSE(is_null(item));
        EXPECT_EQ(pdf_text(dict_entry(item, "Title")), std::u16string(static_cast<const char16_t*>(expected[i])));
        CosObj dest = dict_entry(dict_entry(item, "A"), "D");
        CosObj page = CosNewNull();
        FolioErrorFrame([&] {
            // Bookmark i must open output page i: the position in the converted list counts, not
            // the slide's position in the deck. The page is released once its Cos object has been
            // taken.
            PDPage p = PDDocAcquirePage(s_->pdDoc, int32_t(i));
            page = PDPageGetCosObj(p);
            PDPageRelease(p);
            EXPECT_TRUE(CosObjEqual(CosArrayGet(dest, 0), page));
            EXPECT_EQ(CosNameValue(CosArrayGet(dest, 1)), AtomFromString("Fit"));
        });
        item = dict_entry(item, "Next");
    }
    // Nothing may follow the last expected bookmark.
    EXPECT_TRUE(is_null(item));
}

}  // namespace
