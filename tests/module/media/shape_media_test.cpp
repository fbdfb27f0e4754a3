// A shape's media collection and player annotation on the fixture deck
// placeholders_media, whose second slide holds an embedded video.
#include "presentation/shape_media.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../frame/fake_settings.h"
#include "deck_fixture.h"
#include "media/media_info.h"
#include "mp4_box_writer.h"
#include "pdf/folio_tables.h"
#include "powerpoint/om/host.h"
#include "presentation/shape.h"
#include "presentation/shape_container.h"
#include "presentation_test_support.h"
#include "support/scribex.h"
#include "win/unicode.h"

namespace {

// An empty _bstr_t converts to a null pointer, which is read here as an empty string.
std::u16string Text(const _bstr_t& b) {
    const char16_t* s = static_cast<const char16_t*>(b);
    return s ? s : u"";
}

// The least a shape needs as its container: it hands out the slide with a reference that the
// caller must release, or null if no slide is set, and it accepts no shapes.
struct TestSlide : CShapeContainer {
    PowerPoint::_SlidePtr slide;
    void GetPptObject(IDispatch** out) override {
        *out = slide;
        if (*out) (*out)->AddRef();
    }
    int AddShape(PowerPoint::Shape*, bool* made) override {
        if (made) *made = false;
        return 0;
    }
};

// Fixture for the steps from a shape on a slide to an annotation in a PDF. video starts a
// conversion and ties shape_ to the deck's video, CollectMediaInfo fills the media record, and
// WriteRichMedia writes to the page that open_page made. close_page saves the document so that it
// can be read back. The conversion must have started before open_page, which stores the document
// and page in it.
class ShapeMediaTest : public presentation_test::LoadedPresentationTest {
protected:
    void SetUp() override {
        LoadedPresentationTest::SetUp();
        // PowerPoint's thread has COM running; the package's XML parser is
        // created through it.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // The lambda reads mediaSetting_ at the time of the call, so a test can change the setting
        // after the conversion has started. Other ids leave the result untouched.
        settings_.on_method = [this](DISPID id, DISPPARAMS*, VARIANT* result) {
            if (id == 98 && result) {
                result->vt = VT_I4;
                result->lVal = mediaSetting_;
            }
        };
    }
    // The video shape of slide 2 as a CShape of a slide container; the deck
    // is the fixture, or the fixture with its media part replaced.
    CShape& video(const std::string* mediaPart = nullptr) {
        // Without a replacement the fixture deck is used as it is. With one, a changed copy of the
        // deck is opened instead.
        CScribex& s = mediaPart ? start_conversion(deck_with_media(*mediaPart))
                                : start_conversion("placeholders_media");
        s.settingsObject = &settings_;
        container_.slide = slide(2);
        container_.kind = kContainerSlide;
        PowerPoint::ShapesPtr shapes = container_.slide->GetShapes();
        // PowerPoint collections count from 1. If no shape has the name, m_pptShape stays null,
        // which the tests that go on to use the shape's media assert first.
        for (long i = 1; i <= shapes->GetCount(); ++i) {
            PowerPoint::ShapePtr shape = shapes->Item(_variant_t(i));
            if (Text(shape->GetName()) != u"clip.mp4") continue;
            shape_.m_pptShape = shape;
            shape_.m_shapeType = int32_t(shape->GetType());
            shape_.m_container = &container_;
            // PowerPoint gives a position and a size, while the bounds hold the edges: left, top,
            // right, bottom.
            shape_.m_bounds = {shape->GetLeft(), shape->GetTop(), shape->GetLeft() + shape->GetWidth(),
                               shape->GetTop() + shape->GetHeight()};
        }
        return shape_;
    }
    static PowerPoint::_PresentationPtr deck_with_media(const std::string& bytes) {
        namespace fs = std::filesystem;
        // The deck is copied first so that the shared fixture keeps its own media. Only the bytes
        // of the media part change; its name stays the same, so the package's references to it
        // still hold.
        const fs::path dir = fs::path(fixtures::temp_dir()) / "deck";
        fs::copy(fs::path(fixtures::decks_dir()) / "placeholders_media", dir, fs::copy_options::recursive);
        std::ofstream(dir / "ppt" / "media" / "media1.mp4", std::ios::binary | std::ios::trunc) << bytes;
        // The package is written next to the folder, not inside it, so it cannot become part of
        // its own contents.
        const std::string out = (dir.parent_path() / "media.pptx").string();
        fixtures::zip_folder(dir.string(), out);
        return powerpoint::om::application()->GetPresentations()->Open(
            _bstr_t(pdf_test::windows_path(out).c_str()), Office::msoFalse, Office::msoFalse, Office::msoFalse);
    }
    // The product's players in a folder of the test, named by the registry
    // as the install names its own; answers the folder.
    std::filesystem::path install_players() {
        namespace fs = std::filesystem;
        fs::path install = dir_ / "install";
        fs::create_directories(install / "Multimedia Skins" / "Players");
        for (const char* f : {"Multimedia Skins/Players/VideoPlayer.swf", "Multimedia Skins/SkinOverlayMinimal.swf"})
            std::ofstream(install / f) << "FWS";
        // A .reg file needs each backslash in a string value doubled: C:\a is written as C:\\a.
        std::string escaped;
        for (char c : win::to_utf8(pdf_test::windows_path(install.string())))
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        import_reg(
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe]\n"
            "\"Path\"=\"" +
            escaped + "\"\n");
        return install;
    }
    // A new PDF with one page as the conversion's current page.
    void open_page(CScribex& s) {
        // The PDF calls report errors by leaving the frame, which then answers something other
        // than 0. ASSERT_EQ returns from open_page only, so the calling test runs on after a
        // failure.
        ASSERT_EQ(FolioErrorFrame([&] {
                      s.pdDoc = PDDocCreate();
                      s.cosDoc = PDDocGetCosDoc(s.pdDoc);
                      FixedRect box{0, 540 << 16, 720 << 16, 0};
                      s.currentPage = PDDocCreatePage(s.pdDoc, -1, &box);
                  }),
                  0);
        s.slideOrientation = 2;
        s.pageScale = 1;
        // The slide box equals the page and the scale is 1, so x carries over unchanged and y is
        // flipped: a slide y of 100 becomes 540 - 100 = 440.
        s.slideBox = {0, 540 << 16, 720 << 16, 0};
    }
    // Saves and closes the conversion's PDF; answers its path.
    std::string close_page(CScribex& s) {
        std::string file = path("out.pdf");
        EXPECT_EQ(FolioErrorFrame([&] {
                      PDDocSaveParams params{};
                      params.size = sizeof params;
                      params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
                      params.newPath = LSFileSysCreatePathName(LSGetDefaultFileSys(), AtomFromString("Cstring"),
                                                               file.c_str(), nullptr);
                      PDDocSave(s.pdDoc, &params);
                      // The path is released only after the save has used it, and the page is
                      // released before its document closes.
                      LSFileSysReleasePath(LSGetDefaultFileSys(), params.newPath);
                      PDPageRelease(s.currentPage);
                      PDDocClose(s.pdDoc);
                  }),
                  0);
        // Cleared because the page and document are gone; later code would otherwise find dangling
        // pointers in the conversion.
        s.currentPage = nullptr;
        s.pdDoc = nullptr;
        s.cosDoc = nullptr;
        return file;
    }
    void TearDown() override {
        // The conversion holds a plain pointer to a member of this fixture, so it is cut before
        // the base class tears down. The test may not have started a conversion, hence the check.
        if (scribex_) scribex_->settingsObject = nullptr;
        // The PowerPoint shape is let go and the record deleted while COM is still running. Tests
        // that collected nothing, or deleted the record themselves, pass null here.
        shape_.m_pptShape = nullptr;
        DeleteMediaInfo(shape_.m_media);
        shape_.m_media = nullptr;
        CoUninitialize();
        LoadedPresentationTest::TearDown();
    }
    support_test::FakeSettings settings_;
    long mediaSetting_ = 2;
    TestSlide container_;
    CShape shape_;
};

TEST_F(ShapeMediaTest, MediaIsCollectedOnlyWhenTheProductAsksForIt) {
    CShape& shape = video();
    ASSERT_TRUE(shape.m_pptShape);
    mediaSetting_ = 1;
    uint32_t flags = kShapeMedia | kShapeStructElem;
    // With the setting at 1 the call answers 1 and makes no record. It also leaves the incoming
    // flags alone, so kShapeMedia stays set if the caller had set it.
    EXPECT_EQ(shape.CollectMediaInfo(&flags), 1);
    EXPECT_EQ(flags, kShapeMedia | kShapeStructElem);
    EXPECT_EQ(shape.m_media, nullptr);
    EXPECT_EQ(shape.WriteRichMedia(), 1);
}

TEST_F(ShapeMediaTest, EmbeddedVideoIsFoundInThePackageAndExtractedWhenWritten) {
    CShape& shape = video();
    ASSERT_TRUE(shape.m_pptShape);
    EXPECT_EQ(shape.m_shapeType, 16);
    uint32_t flags = 0;
    ASSERT_EQ(shape.CollectMediaInfo(&flags), 0);
    EXPECT_EQ(flags, kShapeMedia);
    ASSERT_NE(shape.m_media, nullptr);
    EXPECT_EQ(shape.m_media->isEmbedded, 1);
    // For an embedded video this is only the name of the part in the package, not a path on disk.
    // The file appears when WriteRichMedia extracts it, and extractedCopy then holds its path.
    EXPECT_EQ(Text(shape.m_media->mediaPath), u"media1.mp4");
    EXPECT_TRUE(Text(shape.m_media->playerPath).ends_with(u"\\Multimedia Skins\\Players\\VideoPlayer.swf"));

    // The fixture's media part is an MP4 without H.264 video: extracted,
    // refused by the probe, and its temporary copy goes with the record.
    EXPECT_EQ(shape.WriteRichMedia(), 1);
    // Kept in a string of its own because the path is needed once more after the record that holds
    // it is deleted.
    std::u16string copy = Text(shape.m_media->extractedCopy);
    ASSERT_TRUE(copy.ends_with(u".mp4"));
    EXPECT_EQ(GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    DeleteMediaInfo(shape.m_media);
    // Without this TearDown would delete the record a second time.
    shape.m_media = nullptr;
    EXPECT_EQ(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(shape.m_richMedia, nullptr);
}

TEST_F(ShapeMediaTest, ALayoutShapeHasNoPackageMedia) {
    CShape& shape = video();
    container_.kind = kContainerMaster;
    EXPECT_EQ(LoadEmbeddedMediaInfo(shape), -14);
    // The container is still a master here, yet the answer changes from -14 to -23, so the version
    // decides before the kind of container does.
    scribex_->pptMajorVersion = 12;
    EXPECT_EQ(LoadEmbeddedMediaInfo(shape), -23);
}

TEST_F(ShapeMediaTest, LinkedVideoBecomesARichMediaAnnotationOnTheCurrentPage) {
    CScribex& s = start_conversion("placeholders_media");
    s.settingsObject = &settings_;
    const std::filesystem::path install = install_players();
    // Unlike the fixture's MP4, which the probe refuses, this three-byte .flv is accepted and
    // embedded.
    std::ofstream(install / "clip.flv") << "FLV";
    open_page(s);

    CShape shape;
    shape.m_bounds = {100, 100, 300, 250};
    // The record is filled in by hand, which leaves out the collection step and the PowerPoint
    // shape: writing needs only the bounds and the two paths set here.
    shape.m_media = new MediaInfo;
    shape.m_media->mediaPath = _bstr_t(pdf_test::windows_path((install / "clip.flv").string()).c_str());
    shape.m_media->playerPath = _bstr_t(
        pdf_test::windows_path((install / "Multimedia Skins/Players/VideoPlayer.swf").string()).c_str());
    EXPECT_EQ(shape.WriteRichMedia(), 0);
    EXPECT_EQ(s.richMediaWritten, 1);
    ASSERT_NE(shape.m_richMedia, nullptr);
    EXPECT_EQ(shape.m_bbox.left, 100 << 16);
    EXPECT_EQ(shape.m_bbox.top, 440 << 16);
    EXPECT_EQ(shape.WriteRichMedia(), 0);  // once per shape
    int32_t annots = 0;
    bool isAnnotation = false;
    // The objects are compared while the document is open, since they belong to it and close_page
    // ends it.
    ASSERT_EQ(FolioErrorFrame([&] {
                  annots = PDPageGetNumAnnots(s.currentPage);
                  isAnnotation = CosObjEqual(RichMediaAnnotationOf(&shape),
                                             PDAnnotGetCosObj(PDPageGetAnnot(s.currentPage, 0)));
              }),
              0);
    close_page(s);
    // WriteRichMedia ran twice and answered 0 both times, but the page holds a single annotation.
    EXPECT_EQ(annots, 1);
    EXPECT_TRUE(isAnnotation);
    // The test never set a skin; WriteRichMedia found it in the install folder and stored its path
    // in the record.
    EXPECT_TRUE(Text(shape.m_media->skinPath).ends_with(u"\\Multimedia Skins\\SkinOverlayMinimal.swf"));
}

// The whole road of an embedded H.264 video: collected from the package,
// extracted, probed, embedded with the product's player and skin.
TEST_F(ShapeMediaTest, EmbeddedH264VideoBecomesARichMediaAnnotation) {
    // The player and skin must be on disk by the time WriteRichMedia embeds them.
    install_players();
    const std::string movie = mp4test::MakeMovie();
    CShape& shape = video(&movie);
    ASSERT_TRUE(shape.m_pptShape);
    open_page(*scribex_);
    uint32_t flags = 0;
    ASSERT_EQ(shape.CollectMediaInfo(&flags), 0);
    ASSERT_EQ(flags, kShapeMedia);
    EXPECT_EQ(shape.WriteRichMedia(), 0);
    EXPECT_EQ(scribex_->richMediaWritten, 1);
    const std::string pdf = close_page(*scribex_);
    int status = 0;
    // The path goes into a raw Python string, so backslashes in it are not read as escapes.
    std::string out = pdf_test::python("import pikepdf\npdf = pikepdf.open(r\"\"\"" + pdf + "\"\"\")\n" + R"(
a = pdf.pages[0].Annots[0]
names = a.RichMediaContent.Assets.Names
print(a.Subtype, a.RichMediaContent.Configurations[0].Subtype, len(names))
s = names[1].EF.F
print(s.Subtype, len(s.read_bytes()))
print(str(names[2]), str(names[4]))
)",
                                       &status);
    ASSERT_EQ(status, 0) << out;
    // Six entries are three pairs of name and file: entry 1 is the video's file, and entries 2 and
    // 4 are the names of the player and the skin.
    EXPECT_NE(out.find("/RichMedia /Video 6"), std::string::npos) << out;
    // The embedded stream is as long as the generated movie, so the video came through extraction
    // and embedding at its full length.
    EXPECT_NE(out.find("/video/mp4 " + std::to_string(movie.size())), std::string::npos) << out;
    EXPECT_NE(out.find("VideoPlayer.swf SkinOverlayMinimal.swf"), std::string::npos) << out;
}

}  // namespace
