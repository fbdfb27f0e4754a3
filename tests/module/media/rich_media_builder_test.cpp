// The RichMedia annotation and its appearance, written into a one-page
// document and read back with pikepdf.
#include "media/rich_media_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "media_test_support.h"
#include "pdf/folio_tables.h"

namespace {

// Fixture that sets up a builder on the page of the base class and runs WriteAnnotation inside an
// error frame. Tests fill in the file paths, call write, then save the document and compare what a
// Python script prints from it. The return value tells the outcome: 1 when the annotation was
// written, 0 when nothing was.
class RichMediaBuilderTest : public media_test::MediaPdfTest {
protected:
    // A builder over a 300 x 200 point rectangle at (72, 72) of the page.
    CRichMediaBuilder& builder() {
        // The new builder replaces the previous one, so a reference from an earlier call dangles
        // afterwards. The rectangle measures 310 - 10 = 300 by 220 - 20 = 200, the same size as
        // pageRect.
        builder_ = std::make_unique<CRichMediaBuilder>(10.f, 20.f, 310.f, 220.f);
        builder_->cosDoc = cos_;
        builder_->page = page_;
        // Fixed point with 16 fraction bits, in the order left, top, right, bottom. Page y grows
        // upwards, so the top, 272, is greater than the bottom, 72.
        builder_->pageRect = {72 << 16, 272 << 16, 372 << 16, 72 << 16};
        return *builder_;
    }
    int write() {
        // Stays -1 if an error leaves the frame before the assignment, which keeps that case apart
        // from the results 0 and 1.
        int rc = -1;
        EXPECT_EQ(FolioErrorFrame([&] { rc = builder_->WriteAnnotation(); }), 0);
        return rc;
    }
    std::unique_ptr<CRichMediaBuilder> builder_;
};

// Names is a flat list that alternates a name with its file specification, hence the steps of two
// and a length of 6 for three files. The abs makes a negative zero print as 0.0, but it also hides
// signs, so the rotation test prints its matrix without it.
const char* kAnnotScript = R"(
a = pdf.pages[0].Annots[0]
print(a.Subtype, a.F, str(a.NM))
c = a.RichMediaContent
names = c.Assets.Names
print(len(names), [str(names[i]) for i in range(0, len(names), 2)])
for i in range(1, len(names), 2):
    s = names[i].EF.F
    print(str(names[i].UF), s.get('/Subtype'), len(s.read_bytes()))
cfg = c.Configurations[0]
inst = cfg.Instances[0]
print(cfg.Subtype, str(inst.Asset.UF), inst.Params.Binding, str(inst.Params.get('/VividVars')))
act = a.RichMediaSettings.Activation
print(act.Condition, act.View.UID, act.Presentation.Style, a.RichMediaSettings.Deactivation.Condition)
print([float(v) for v in a.Rect])
n = a.AP.N
print([float(v) for v in n.BBox], [abs(float(v)) for v in n.Matrix])
)";

TEST_F(RichMediaBuilderTest, EmbedsMediaPlayerAndSkinInTheirOrder) {
    CRichMediaBuilder& b = builder();
    b.mediaPath = _bstr_t(write_file("Song.MP3", std::string(1000, 'm')).c_str());
    b.playerPath = _bstr_t(write_file("AudioPlayer.swf", "FWS player").c_str());
    b.skinPath = _bstr_t(write_file("Skin.swf", "FWS skin").c_str());
    // Reading the number does not use it up. The annotation written next carries it in its name,
    // and only that write moves it on by one.
    uint32_t number = NextRichMediaNumber();
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(NextRichMediaNumber(), number + 1);
    EXPECT_EQ(b.mediaKind, CRichMediaBuilder::kSound);
    std::string out = inspect(save("rm.pdf"), kAnnotScript);
    EXPECT_NE(out.find("/RichMedia 68 RM" + std::to_string(number)), std::string::npos) << out;
    EXPECT_NE(out.find("6 ['Song.MP3', 'AudioPlayer.swf', 'Skin.swf']"), std::string::npos) << out;
    // The upper-case extension of Song.MP3 still selects the audio type and the sound kind, while
    // the embedded name keeps its case.
    EXPECT_NE(out.find("Song.MP3 /audio/mp3 1000"), std::string::npos) << out;
    EXPECT_NE(out.find("AudioPlayer.swf /application/x-vividwave 10"), std::string::npos) << out;
    EXPECT_NE(out.find("/Sound AudioPlayer.swf /Background source=Song.MP3&skin=Skin.swf&skinAutoHide=true&"
                       "skinBackgroundAlpha=0.75"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("/XA /VIEW000 /Embedded /XD"), std::string::npos) << out;
    EXPECT_NE(out.find("[72.0, 72.0, 372.0, 272.0]"), std::string::npos) << out;
    EXPECT_NE(out.find("[0.0, 0.0, 300.0, 200.0] [1.0, 0.0, 0.0, 1.0, 0.0, 0.0]"), std::string::npos) << out;
}

TEST_F(RichMediaBuilderTest, AMissingSkinIsNeitherEmbeddedNorNamed) {
    CRichMediaBuilder& b = builder();
    b.mediaPath = _bstr_t(write_file("clip", "video").c_str());
    b.playerPath = _bstr_t(write_file("VideoPlayer.swf", "FWS").c_str());
    // This file is never created. The write still succeeds, and the skin variable is left empty
    // instead of naming a file that is not in the assets.
    b.skinPath = _bstr_t((pdf_test::windows_path(path("gone.swf"))).c_str());
    ASSERT_EQ(write(), 1);
    std::string out = inspect(save("noskin.pdf"), kAnnotScript);
    EXPECT_NE(out.find("4 ['clip', 'VideoPlayer.swf']"), std::string::npos) << out;
    EXPECT_NE(out.find("clip None 5"), std::string::npos) << out;  // no extension: no Subtype
    EXPECT_NE(out.find("/Video VideoPlayer.swf /Background source=clip&skin=&skinAutoHide"), std::string::npos) << out;
}

TEST_F(RichMediaBuilderTest, NothingIsWrittenWithoutMediaOrWhenAFileIsMissing) {
    CRichMediaBuilder& b = builder();
    b.playerPath = _bstr_t(write_file("VideoPlayer.swf", "FWS").c_str());
    uint32_t number = NextRichMediaNumber();
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(b.mediaKind, CRichMediaBuilder::kNoMedia);

    // This destroys the first builder, so b must not be used from here on.
    CRichMediaBuilder& c = builder();
    c.playerPath = _bstr_t(write_file("VideoPlayer.swf", "FWS").c_str());
    c.mediaPath = _bstr_t(pdf_test::windows_path(path("gone.mp4")).c_str());
    EXPECT_EQ(write(), 0);
    // Neither attempt used up a number, and the page below has no annotation, so a refused write
    // leaves no trace in the numbering or on the page.
    EXPECT_EQ(NextRichMediaNumber(), number);
    int32_t annots = -1;
    ASSERT_EQ(FolioErrorFrame([&] { annots = PDPageGetNumAnnots(page_); }), 0);
    EXPECT_EQ(annots, 0);
}

TEST_F(RichMediaBuilderTest, PlayerNameFollowsTheLastSlash) {
    CRichMediaBuilder& b = builder();
    b.mediaPath = _bstr_t(write_file("a.mp4", "v").c_str());
    b.playerPath = _bstr_t(write_file("p1", "FWS").c_str());
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(b.playerAssetName)), u"p1");
    // The name starts after the last forward slash, and a backslash behind that slash stays part
    // of it: C:/Players/x\p2.swf gives x\p2.swf.
    std::u16string slashed = u"C:/Players/x\\p2.swf";
    CRichMediaBuilder named(0, 0, 1, 1);
    named.playerPath = _bstr_t(slashed.c_str());
    // Only the name is decided here: with no media nothing else happens.
    EXPECT_EQ(named.WriteAnnotation(), 0);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(named.playerAssetName)), u"x\\p2.swf");
}

TEST_F(RichMediaBuilderTest, AppearanceTurnsWithTheRotatedPage) {
    CRichMediaBuilder& b = builder();
    b.pageRotation = 90;
    b.mediaPath = _bstr_t(write_file("a.mp4", "v").c_str());
    b.playerPath = _bstr_t(write_file("VideoPlayer.swf", "FWS").c_str());
    ASSERT_EQ(write(), 1);
    std::string out = inspect(save("rot.pdf"), R"(
n = pdf.pages[0].Annots[0].AP.N
print([float(v) for v in n.BBox], [round(float(v), 3) for v in n.Matrix])
print(len(n.Resources.XObject), b're' in n.read_bytes())
)");
    // The box swaps its sides to 200 x 300 and the matrix maps (x, y) to (-y, x), a quarter turn.
    // The turned box is 300 wide and 200 high again, which matches the annotation's rectangle.
    EXPECT_NE(out.find("[0.0, 0.0, 200.0, 300.0] [0.0, 1.0, -1.0, 0.0, 0.0, 0.0]"), std::string::npos) << out;
    EXPECT_NE(out.find("1 True"), std::string::npos) << out;
}

// A bottom-up 24-bit BMP whose pixel (x, y from the top) is R = x, G = y, B = 9.
std::string Bmp(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored in 12,
    // while 200 pixels take exactly 600.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::string pixels(size_t(stride * height), '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The top row is stored last: with a height of 100, y = 0 lands in stored row 99.
            // Coordinates are kept in single bytes, so sizes above 256 would repeat values.
            char* p = &pixels[size_t((height - 1 - y) * stride + x * 3)];
            p[0] = 9;
            p[1] = char(y);
            p[2] = char(x);
        }
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The pixels start at 54, after a file header of 14 bytes and an info header of 40.
    std::string file = "BM" + u32(uint32_t(54 + pixels.size())) + u32(0) + u32(54);
    file += u32(40) + u32(uint32_t(width)) + u32(uint32_t(height)) + u16(1) + u16(24) + u32(0) +
            u32(uint32_t(pixels.size())) + u32(2835) + u32(2835) + u32(0) + u32(0);
    return file + pixels;
}

TEST_F(RichMediaBuilderTest, PosterBitmapFillsTheAppearance) {
    CRichMediaBuilder& b = builder();
    b.mediaPath = _bstr_t(write_file("a.mp4", "v").c_str());
    b.playerPath = _bstr_t(write_file("VideoPlayer.swf", "FWS").c_str());
    b.posterPath = _bstr_t(write_file("poster.bmp", Bmp(200, 100)).c_str());
    ASSERT_EQ(write(), 1);
    std::string out = inspect(save("poster.pdf"), R"(
n = pdf.pages[0].Annots[0].AP.N
xo = n.Resources.XObject
img = [xo[k] for k in xo.keys() if xo[k].Subtype == '/Image'][0]
data = img.read_bytes()
print(int(img.Width), int(img.Height), len(data), list(data[0:3]), list(data[(199 + 99 * 200) * 3:][:3]))
)");
    // The image keeps the bitmap's 200 x 100 pixels, 60000 bytes at three each. The second sample
    // starts at (199 + 99 * 200) * 3 = 59997, the last pixel. The two corners together show that
    // the rows were turned top-down and blue, green, red became red, green, blue.
    EXPECT_NE(out.find("200 100 60000 [0, 0, 9] [199, 99, 9]"), std::string::npos) << out;
}

}  // namespace
