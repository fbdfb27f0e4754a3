// OLE objects as attachments: embedded Excel and Word documents saved by
// their servers to temporary copies, linked objects by their source file,
// and nothing recorded, nor left behind, when there is no file to attach.
#include "presentation/ole_attachments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "custom_deck.h"
#include "deck_fixture.h"
#include "presentation/presentation_doc.h"
#include "presentation_test_support.h"
#include "support/scribex.h"
#include "win/unicode.h"

namespace {

namespace fs = std::filesystem;

// The two differ, so a copy saved from the wrong object fails the byte comparison. The space after
// \x04 ends the hex escape, which would otherwise take in any hex digits that follow.
const std::string kWorkbookBytes = "PK\x03\x04 the workbook of the embedding";
const std::string kDocumentBytes = "PK\x03\x04 the document of the embedding";

// A missing file reads as an empty string, not as an error; binary mode keeps the bytes as they
// are.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Turns a recorded Windows path back into one the file system here understands: Z:\tmp\a becomes
// /tmp/a. A path on another drive keeps its letter and so fails the comparisons.
std::string linux_path_of(const _bstr_t& path) {
    std::u16string text(static_cast<const char16_t*>(path), path.length());
    std::string utf8 = win::to_utf8(text);
    if (utf8.rfind("Z:", 0) == 0) utf8 = utf8.substr(2);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

// An OLE object frame at (x, y) of w x h points.
std::string ole_frame(int id, const std::string& progId, const std::string& relId, double x, double y, double w,
                      double h, bool linked) {
    // Frames are written in EMU, 12700 to the point: 100 pt becomes 1270000.
    auto emu = [](double pt) { return std::to_string(static_cast<long long>(pt * 12700)); };
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Object " +
           std::to_string(id) + "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"" + emu(x) +
           "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
           "\"/></p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
           "<p:oleObj progId=\"" +
           progId + "\" r:id=\"" + relId + "\">" + (linked ? "<p:link updateAutomatic=\"1\"/>" : "<p:embed/>") +
           "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
}

std::string relationship(const std::string& id, const std::string& type, const std::string& target,
                         bool external = false) {
    // An external target is a URL; without TargetMode it would be taken as a part inside the
    // package.
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type + "\" Target=\"" +
           target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

// A link target as a Windows deck writes it: file:///Z:/tmp/...
std::string file_url(const fs::path& path) {
    std::string windows = win::to_utf8(pdf_test::windows_path(path.string()));
    for (char& c : windows)
        if (c == '\\') c = '/';
    return "file:///" + windows;
}

// Points TMPDIR at a folder of its own, so that temporary files can be counted, and opens a deck
// whose slide 3 holds the five objects. Attachments are recorded in doc_, which belongs to the
// fixture; the conversion just points to it.
class OleAttachmentsTest : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        // Copied into a string at once, because setenv may invalidate the pointer from getenv. The
        // flag tells an unset variable from an empty one, so TearDown can restore either.
        if (old) savedTmpDir_ = old;
        hadTmpDir_ = old != nullptr;
        temp_ = dir_ / "tmp";
        fs::create_directories(temp_);
        setenv("TMPDIR", temp_.c_str(), 1);

        // The deck's link relationship is written from this path, so it must be set before
        // open_ole_deck runs.
        linkedBook_ = dir_ / "book.xlsx";
        std::ofstream(linkedBook_, std::ios::binary) << kWorkbookBytes;
        start_conversion(open_ole_deck());
        doc_.owner = scribex_.get();
        doc_.options = &scribex_->options;
        scribex_->presentationDoc = &doc_;
    }
    void TearDown() override {
        // doc_ is a fixture member that the conversion does not own, so the link is cut before the
        // base teardown runs.
        scribex_->presentationDoc = nullptr;
        if (hadTmpDir_)
            setenv("TMPDIR", savedTmpDir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        PresentationTest::TearDown();
    }

    // The basic deck with slide 3 holding: an embedded workbook, an
    // embedded Word document, an embedded bitmap, a link to an existing
    // workbook and a link to a file that is not there.
    PowerPoint::_PresentationPtr open_ole_deck() {
        const fs::path deck = dir_ / "deck";
        // Edits go to a private copy, leaving the shared deck folder as it was for other tests.
        fs::copy(fs::path(fixtures::decks_dir()) / "basic", deck, fs::copy_options::recursive);
        fs::create_directories(deck / "ppt" / "embeddings");
        std::ofstream(deck / "ppt/embeddings/Microsoft_Excel_Worksheet.xlsx", std::ios::binary) << kWorkbookBytes;
        std::ofstream(deck / "ppt/embeddings/Microsoft_Word_Document.docx", std::ios::binary) << kDocumentBytes;
        std::ofstream(deck / "ppt/embeddings/oleObject1.bin", std::ios::binary) << "bitmap";

        std::string types = read_file(deck / "[Content_Types].xml");
        const std::string defaults =
            "<Default Extension=\"xlsx\" ContentType=\"application/vnd.openxmlformats-officedocument."
            "spreadsheetml.sheet\"/><Default Extension=\"docx\" ContentType=\"application/vnd.openxmlformats-"
            "officedocument.wordprocessingml.document\"/><Default Extension=\"bin\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/>";
        // Each extension added to the package needs a content type. The new entries go before the
        // first existing Default; without one, find gives npos and insert throws.
        types.insert(types.find("<Default"), defaults);
        std::ofstream(deck / "[Content_Types].xml", std::ios::binary | std::ios::trunc) << types;

        // The order here fixes the index used by object(): 1 workbook, 2 Word document, 3 bitmap,
        // 4 existing link, 5 missing link. The XML ids run one higher than that, the relationship
        // ids two higher.
        const std::string shapes = ole_frame(2, "Excel.Sheet.12", "rId3", 100, 50, 200, 100, false) +
                                   ole_frame(3, "Word.Document.12", "rId4", 10, 200, 80, 40, false) +
                                   ole_frame(4, "Paint.Picture", "rId5", 400, 50, 50, 50, false) +
                                   ole_frame(5, "Excel.Sheet.12", "rId6", 400, 200, 60, 30, true) +
                                   ole_frame(6, "Excel.Sheet.12", "rId7", 500, 200, 60, 30, true);
        std::ofstream(deck / "ppt/slides/slide3.xml", std::ios::binary | std::ios::trunc)
            << presentation_test::slide_xml(shapes);
        // The relationships file is replaced whole, so the slide's layout has to be listed again
        // beside the five objects.
        const std::string rels =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
            relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
            relationship("rId3", "package", "../embeddings/Microsoft_Excel_Worksheet.xlsx") +
            relationship("rId4", "package", "../embeddings/Microsoft_Word_Document.docx") +
            relationship("rId5", "oleObject", "../embeddings/oleObject1.bin") +
            relationship("rId6", "oleObject", file_url(linkedBook_), true) +
            relationship("rId7", "oleObject", file_url(dir_ / "missing.xlsx"), true) + "</Relationships>";
        std::ofstream(deck / "ppt/slides/_rels/slide3.xml.rels", std::ios::binary | std::ios::trunc) << rels;

        const fs::path out = dir_ / "ole.pptx";
        fixtures::zip_folder(deck.string(), out.string());
        return powerpoint::om::application()->GetPresentations()->Open(
            _bstr_t(pdf_test::windows_path(out.string()).c_str()), Office::msoFalse, Office::msoFalse,
            Office::msoFalse);
    }

    PowerPoint::ShapePtr object(long index) { return slide(3)->GetShapes()->Item(_variant_t(index)); }

    int temp_file_count() {
        int n = 0;
        // Counts regular files directly in the folder; those in subfolders are not seen.
        for (const auto& entry : fs::directory_iterator(temp_)) n += entry.is_regular_file();
        return n;
    }

    fs::path temp_;
    fs::path linkedBook_;
    std::string savedTmpDir_;
    bool hadTmpDir_ = false;
    CPresentationDoc doc_;
};

TEST_F(OleAttachmentsTest, EmbeddedDocumentsAreSavedToTemporaryCopies) {
    struct Case {
        long index;
        const char* extension;
        const std::string& bytes;
        // The edges are those of the frames in open_ole_deck: 200 wide at x 100 gives 100 and 300,
        // 100 high at y 50 gives 50 and 150.
        float left, right, top, bottom;
    } cases[] = {
        {1, ".xlsx", kWorkbookBytes, 100, 300, 50, 150},
        {2, ".docx", kDocumentBytes, 10, 90, 200, 240},
    };
    for (const Case& c : cases) {
        doc_.attachments.clear();
        // The 4 is handed through to record.page; it need not match the slide the object came
        // from, which is slide 3.
        AttachEmbeddedOleObject(context_, object(c.index), 4);
        ASSERT_EQ(doc_.attachments.size(), 1u) << c.index;
        const AttachmentRecord& record = doc_.attachments[0];
        const fs::path copy = linux_path_of(record.path);
        EXPECT_EQ(copy.parent_path(), temp_) << c.index;
        EXPECT_EQ(copy.extension().string(), c.extension);
        EXPECT_EQ(copy.stem().string().rfind("Emb", 0), 0u) << copy;
        // Emb1.tmp.xlsx would have the stem Emb1.tmp and thus the extension .tmp; Emb1.xlsx leaves
        // an empty one.
        EXPECT_EQ(copy.stem().extension().string(), "") << "the reserved .tmp name is not kept: " << copy;
        EXPECT_EQ(read_file(copy), c.bytes);
        // Kind 1 marks a saved copy, which RemoveSavedOleCopies deletes; a linked source has kind
        // 0 and stays.
        EXPECT_EQ(record.kind, 1);
        EXPECT_EQ(record.page, 4);
        EXPECT_FLOAT_EQ(record.left, c.left);
        EXPECT_FLOAT_EQ(record.right, c.right);
        EXPECT_FLOAT_EQ(record.top, c.top);
        EXPECT_FLOAT_EQ(record.bottom, c.bottom);
        // Only the copy: the reserved name went again.
        EXPECT_EQ(temp_file_count(), 1);
        // Needed for the next round too: a copy left here would make its file count 2.
        RemoveSavedOleCopies(doc_.attachments);
        EXPECT_FALSE(fs::exists(copy));
    }
}

TEST_F(OleAttachmentsTest, NoFileToAttachMeansNoRecordAndNothingLeftBehind) {
    AttachEmbeddedOleObject(context_, object(3), 0);   // another server: a bitmap
    AttachLinkedOleSource(context_, object(5), 0);     // a link to a file that is not there
    AttachEmbeddedOleObject(context_, object(1), -1);  // a master's object: no page of its own
    AttachEmbeddedOleObject(context_, nullptr, 0);
    AttachLinkedOleSource(context_, nullptr, 0);
    EXPECT_TRUE(doc_.attachments.empty());
    // A saved copy or a reserved name left by one of the five calls would show here.
    EXPECT_EQ(temp_file_count(), 0);
}

TEST_F(OleAttachmentsTest, LinkedObjectAttachesItsSourceWhichIsNeverRemoved) {
    AttachLinkedOleSource(context_, object(4), 2);
    ASSERT_EQ(doc_.attachments.size(), 1u);
    const AttachmentRecord& record = doc_.attachments[0];
    EXPECT_EQ(fs::path(linux_path_of(record.path)), linkedBook_);
    EXPECT_EQ(record.kind, 0);
    EXPECT_EQ(record.page, 2);
    EXPECT_FLOAT_EQ(record.left, 400);
    EXPECT_FLOAT_EQ(record.right, 460);

    // Run on a linked record to show that cleanup goes by kind: this file is the link's source,
    // not a copy.
    RemoveSavedOleCopies(doc_.attachments);
    EXPECT_TRUE(fs::exists(linkedBook_));
    EXPECT_EQ(doc_.attachments[0].path, record.path);
}

TEST_F(OleAttachmentsTest, SavedCopyIsFoundByItsExactName) {
    // In the first case Emb1A2F.tmp is a longer name and Emb1A2.old.xlsx has an extra part, so
    // Emb1A2.xlsx is chosen. The second has near misses alone and gives nothing; the third shows
    // that a name without an extension counts.
    struct Case {
        std::vector<std::string> files;
        std::string found;  // empty: none
    } cases[] = {
        {{"Emb1A2F.tmp", "Emb1A2.old.xlsx", "Emb1A2.xlsx"}, "Emb1A2.xlsx"},
        {{"Emb1A2F.xlsx", "Emb1A2.old.xlsx", "Emb1A23"}, ""},
        {{"Emb1A2"}, "Emb1A2"},
    };
    for (const Case& c : cases) {
        // The case's position in the array, 0 to 2, names its folder, so files of one case cannot
        // match in another.
        const fs::path folder = temp_ / std::to_string(&c - cases);
        fs::create_directories(folder);
        for (const std::string& name : c.files) std::ofstream(folder / name) << "x";
        const std::u16string stem = pdf_test::windows_path((folder / "Emb1A2").string());
        // The search is given a full path without extension; no match comes back as an empty
        // string.
        const std::u16string found = FindSavedOleCopy(stem);
        const std::u16string expected = c.found.empty() ? std::u16string()
                                                        : pdf_test::windows_path((folder / c.found).string());
        EXPECT_EQ(win::to_utf8(found), win::to_utf8(expected)) << (&c - cases);
    }
}

}  // namespace
