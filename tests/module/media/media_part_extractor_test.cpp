/*
 * Builds small packages on disk and checks how CPptxMediaExtractor gets from a slide id and shape
 * id to a media part name, and from that name to a copy in the temporary folder. The fixture zips
 * a hand-written deck and points TMPDIR at a folder of its own, so a test can list exactly what an
 * extraction leaves there. A lookup runs from the slide list through the presentation's
 * relationships to the slide, then from the picture through the slide's relationships to the media
 * file. Failures show as false or an empty path. The last test calls the static name checks
 * directly and needs no deck.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <objbase.h>
#include <windows.h>

#include "media/media_part_extractor.h"
#include "pdf_test_support.h"
#include "pkg/zip/zip_package_factory.h"
#include "win/files.h"
#include "win/unicode.h"

namespace {

namespace fs = std::filesystem;

// The explicit length 12 is needed because the text starts with zero bytes and would otherwise end
// at once. The literal is split after \x18 because the f of ftyp is a hex digit and would be read
// as part of the escape.
const std::string kVideo = std::string(
                               "\0\0\0\x18"
                               "ftypmp42",
                               12) +
                           std::string(500, 'v');

std::string Rels(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           body + "</Relationships>";
}

// Nothing is escaped, so callers must pass text that is valid inside a double-quoted XML
// attribute.
std::string Rel(const std::string& id, const std::string& target) {
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.microsoft.com/office/2007/relationships/media\" "
           "Target=\"" +
           target + "\"/>";
}

// A picture shape with a media reference, as PowerPoint 14 writes a video.
std::string Picture(int id, const std::string& rid) {
    // The link rId99 has no relationship in the deck, so only the embed id of the p14:media
    // element can lead to a part. The prefixes p, a and r must be declared by the slide around it.
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"media" + std::to_string(id) +
           "\"/><p:cNvPicPr/><p:nvPr><a:videoFile r:link=\"rId99\"/><p:extLst>"
           "<p:ext uri=\"{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}\">"
           "<p14:media xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" r:embed=\"" +
           rid + "\"/></p:ext></p:extLst></p:nvPr></p:nvPicPr><p:blipFill/><p:spPr/></p:pic>";
}

// Gives each test its own temporary folder and a newly zipped deck, and puts the old TMPDIR back
// afterwards.
class MediaPartExtractor : public pdf_test::PdfTest {
protected:
    void SetUp() override {
        pdf_test::PdfTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        temp_ = dir_ / "temp";
        fs::create_directories(temp_);
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        // Keeps a variable that was set but empty apart from one that was not set, so TearDown can
        // restore either state.
        hadTmp_ = old != nullptr;
        setenv("TMPDIR", temp_.c_str(), 1);
        deck_ = MakeDeck();
    }
    void TearDown() override {
        if (hadTmp_) {
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        CoUninitialize();
        pdf_test::PdfTest::TearDown();
    }

    void Put(const fs::path& root, const std::string& name, const std::string& bytes) {
        fs::path p = root / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // Writes the parts of the deck as files, zips them and returns the Windows path. Several ids
    // and targets are wrong on purpose, and each is built so that accepting it would lead to real
    // media or to a path outside the file names.
    std::u16string MakeDeck() {
        fs::path root = dir_ / "deck";
        Put(root, "[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>");
        Put(root, "ppt/presentation.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<p:presentation xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:sldIdLst>"
            "<p:sldId id=\"256\" r:id=\"rId7\"/><p:sldId id=\"300\" r:id=\"rId8' or '1'='1\"/>"
            "</p:sldIdLst></p:presentation>");
        // Slide 300 carries the id rId8' or '1'='1. Both relationships lead to slide3.xml, so if
        // that text reached a query unchecked, slide 300 would be found and the test would notice.
        Put(root, "ppt/_rels/presentation.xml.rels",
            Rels(Rel("rId7", "slides/slide3.xml") + Rel("rId8", "slides/slide3.xml")));
        std::string group = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"10\" name=\"g\"/></p:nvGrpSpPr>" + Picture(5, "rId2") +
                            "</p:grpSp>";
        // Shape 5 sits inside a group and the others directly in the shape tree. Shape 6 has a
        // quote in its id that would turn a query for rId2 into one that matches rId3 too.
        Put(root, "ppt/slides/slide3.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>" +
                group + Picture(4, "rId2") + Picture(6, "rId2' or @Id='rId3") + Picture(7, "rId3") +
                Picture(8, "rId4") + Picture(9, "rId5") + "</p:spTree></p:cSld></p:sld>");
        // The target of rId5 ends in two dots, so its last segment is a folder step and not a file
        // name.
        Put(root, "ppt/slides/_rels/slide3.xml.rels",
            Rels(Rel("rId2", "../media/media1.mp4") + Rel("rId3", "../media/media2") +
                 Rel("rId4", "../media/media3.mp4") + Rel("rId5", "../media/..")));
        Put(root, "ppt/media/media1.mp4", kVideo);
        Put(root, "ppt/media/media2", "sound");
        Put(root, "ppt/media/media3.mp4", "");
        fs::path pptx = dir_ / "deck.pptx";
        std::string out;
        // Zipping from inside the root makes the entry names relative to it, as in
        // ppt/presentation.xml. The check is an EXPECT because a function that returns a value
        // cannot use ASSERT.
        EXPECT_EQ(pdf_test::run("cd '" + root.string() + "' && zip -q -X -r '" + pptx.string() + "' .", &out), 0)
            << out;
        return win::to_windows_path(pptx.string());
    }

    // Returns an empty string for an empty or unconvertible path, which the callers test before
    // they use it.
    static std::string Linux(const _bstr_t& path) {
        std::string out;
        const WCHAR* p = static_cast<const WCHAR*>(path);
        if (!p || !win::to_linux_path(std::u16string_view(p, path.length()), out)) return {};
        return out;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> TempFiles() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(temp_)) names.insert(e.path().filename().string());
        return names;
    }

    fs::path temp_;
    std::u16string deck_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(MediaPartExtractor, FindsTheMediaOfTopLevelPictureShapes) {
    struct Case {
        uint32_t slide, shape;
        const char16_t* part;  // null: not found
    } cases[] = {
        {256, 4, u"media1.mp4"},                     // slide target slides/slide3.xml, media ../media/media1.mp4
        {256, 7, u"media2"},     {256, 5, nullptr},  // inside a group
        {256, 6, nullptr},                           // a relationship id that would change the query
        {256, 9, nullptr},                           // a target naming no file of the media folder
        {256, 99, nullptr},      {257, 4, nullptr},
        {300, 4, nullptr},  // the slide's own relationship id is checked too
    };
    for (const Case& c : cases) {
        CPptxMediaExtractor extractor(_bstr_t(deck_.c_str()));
        // Starts with old text, so a lookup that fails must also clear the output and not just
        // return false.
        _bstr_t part(u"stale");
        bool found = extractor.FindMediaPart(c.slide, c.shape, part);
        EXPECT_EQ(found, c.part != nullptr) << c.slide << "/" << c.shape;
        EXPECT_EQ(std::u16string(part.length() ? static_cast<const WCHAR*>(part) : u""),
                  std::u16string(c.part ? c.part : u""))
            << c.slide << "/" << c.shape;
    }
}

TEST_F(MediaPartExtractor, ExtractsCopiesThatLeaveNothingElseBehind) {
    _bstr_t first, second;
    {
        // The extractor is gone before the copy is read, so the file must outlive the object that
        // made it.
        CPptxMediaExtractor extractor(_bstr_t(deck_.c_str()));
        first = extractor.ExtractToTempFile(_bstr_t(u"media1.mp4"));
    }
    {
        CPptxMediaExtractor extractor(_bstr_t(deck_.c_str()));
        second = extractor.ExtractToTempFile(_bstr_t(u"media1.mp4"));
    }
    std::string a = Linux(first), b = Linux(second);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Two extractions of one part must not share a file, or the second would replace the copy the
    // first caller still uses.
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).extension(), ".mp4");
    EXPECT_EQ(fs::path(a).parent_path(), temp_);
    EXPECT_EQ(Read(a), kVideo);
    EXPECT_EQ(Read(b), kVideo);

    CPptxMediaExtractor extractor(_bstr_t(deck_.c_str()));
    std::string c = Linux(extractor.ExtractToTempFile(_bstr_t(u"media2")));
    ASSERT_FALSE(c.empty());
    // The part media2 has no extension, so the copy's name ends in tmp with no dot before it.
    EXPECT_EQ(c.substr(c.size() - 3), "tmp");
    EXPECT_NE(c.substr(c.size() - 4), ".tmp");
    EXPECT_EQ(Read(c), "sound");
    // The copies only: no reserved names of the temporary folder stay.
    EXPECT_EQ(TempFiles(), (std::set<std::string>{fs::path(a).filename().string(), fs::path(b).filename().string(),
                                                  fs::path(c).filename().string()}));
}

TEST_F(MediaPartExtractor, FailuresGiveAnEmptyPathAndNoFile) {
    // A part whose size fields claim 2 GiB over 16 stored bytes (the zip
    // APPNOTE 4.4.9: the local and central uncompressed sizes).
    fs::path liar = dir_ / "liar.pptx";
    // Writes an ordinary stored zip and then patches the uncompressed size in the last local
    // header (offset 22) and the last central entry (offset 24). Both belong to big.mp4 because it
    // was added second.
    std::string script =
        "import zipfile, struct\n"
        "p = '" +
        liar.string() +
        "'\n"
        "with zipfile.ZipFile(p, 'w', zipfile.ZIP_STORED) as z:\n"
        "    z.writestr('ppt/presentation.xml', '<p:presentation/>')\n"
        "    z.writestr('ppt/media/big.mp4', b'0123456789abcdef')\n"
        "b = bytearray(open(p, 'rb').read())\n"
        "local = b.rfind(b'PK\\x03\\x04')\n"
        "central = b.rfind(b'PK\\x01\\x02')\n"
        "b[local + 22:local + 26] = struct.pack('<I', 0x7FFFFFF0)\n"
        "b[central + 24:central + 28] = struct.pack('<I', 0x7FFFFFF0)\n"
        "open(p, 'wb').write(b)\n";
    int status = 0;
    pdf_test::python(script, &status);
    ASSERT_EQ(status, 0);
    {
        // The package believes the size fields: only the bound stands
        // between them and a 2 GiB buffer.
        pkg::PackagePtr package = pkg::zip::GetZipPackageFactory().OpenPackagePath(win::to_utf16(liar.string()),
                                                                                   std::ios_base::in);
        ASSERT_TRUE(package);
        pkg::FilePtr big = package->GetFile(u"ppt/media/big.mp4", true);
        ASSERT_TRUE(big);
        // Shows that the package passes on the claimed 2147483632 bytes, so the empty result for
        // big.mp4 below comes from the extractor and not from the zip reader.
        EXPECT_EQ(big->GetSize(), 0x7FFFFFF0u);
        package->Close();
    }
    fs::path notZip = dir_ / "old.ppt";
    std::ofstream(notZip, std::ios::binary) << "\xD0\xCF\x11\xE0 not a zip";
    struct Case {
        std::u16string deck;
        const char16_t* part;
    } cases[] = {
        {deck_, u"media3.mp4"},  // an empty part
        {deck_, u"missing.mp4"},
        {deck_, u"../slides/slide3.xml"},
        {deck_, u"..\\presentation.xml"},
        {deck_, u".."},
        {deck_, u""},
        {win::to_windows_path(notZip.string()), u"media1.mp4"},
        {win::to_windows_path(liar.string()), u"big.mp4"},
        {win::to_windows_path((dir_ / "absent.pptx").string()), u"media1.mp4"},
    };
    for (const Case& c : cases) {
        CPptxMediaExtractor extractor(_bstr_t(c.deck.c_str()));
        EXPECT_EQ(extractor.ExtractToTempFile(_bstr_t(c.part)).length(), 0u) << win::to_utf8(c.part);
    }
    // Checked once after all the rows, so a reserved or half-written file from any of them would
    // show.
    EXPECT_TRUE(TempFiles().empty());
}

TEST(MediaPartExtractorNames, RelationshipIdsAndPartNamesAreChecked) {
    // Ids go into a query, so letters, digits, underscore, hyphen and dot pass, while quotes,
    // spaces, brackets, slashes and equals signs are refused.
    for (const char16_t* id : {u"rId1", u"rId_2", u"R-3.a"}) EXPECT_TRUE(CPptxMediaExtractor::IsSafeRelationshipId(id));
    for (const char16_t* id : {u"", u"rId1'", u"rId\"1", u"rId 1", u"a]", u"a/b", u"a=b"})
        EXPECT_FALSE(CPptxMediaExtractor::IsSafeRelationshipId(id));
    // A name may begin with dots: ..mp4 is a plain file name, and only the exact names . and ..
    // are folder steps.
    for (const char16_t* name : {u"media1.mp4", u"media2", u"..mp4"})
        EXPECT_TRUE(CPptxMediaExtractor::IsSafePartName(name));
    // Slashes of either kind and the colon are refused because they would let a name reach beyond
    // one file in the media folder.
    for (const char16_t* name : {u"", u".", u"..", u"a/b", u"a\\b", u"c:x"})
        EXPECT_FALSE(CPptxMediaExtractor::IsSafePartName(name));
}

}  // namespace
