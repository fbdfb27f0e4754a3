// The Screen annotation of a text's sound, read back with pikepdf.
#include "media/screen_annotation.h"

#include <gtest/gtest.h>

#include "media_test_support.h"
#include "pdf/folio_tables.h"

namespace {

// Fixture that adds a sound's annotation to the page of the base class inside an error frame and
// hands back the result code. The rectangle goes in as slide coordinates and comes out, through
// the optional out pointer, as the fixed-point page rectangle. The count of annotations shows
// whether a refused sound left something behind.
class ScreenAnnotationTest : public media_test::MediaPdfTest {
protected:
    int add(const std::u16string& path, FixedRect* out) {
        SlidePageMapping mapping;
        mapping.slideOrientation = 2;
        mapping.slideWidth = 612;
        mapping.slideHeight = 792;
        // The box has the size of the slide, so the scale is 1 and the 100 units between 100 and
        // 200 become 100 points.
        mapping.slideBox = {0, 792 << 16, 612 << 16, 0};
        const SlideRect rect{100, 100, 200, 150};
        int rc = -1;
        EXPECT_EQ(FolioErrorFrame(
                      [&] { rc = AddScreenAnnotationToPage(doc_, page_, _bstr_t(path.c_str()), rect, mapping, out); }),
                  0);
        return rc;
    }
    int32_t annots() {
        int32_t n = -1;
        EXPECT_EQ(FolioErrorFrame([&] { n = PDPageGetNumAnnots(page_); }), 0);
        return n;
    }
};

TEST_F(ScreenAnnotationTest, PlaysTheEmbeddedSoundThroughARendition) {
    FixedRect rect{};
    ASSERT_EQ(add(write_file("ding.wav", std::string(500, 'w')), &rect), kScreenAdded);
    std::string out = inspect(save("screen.pdf"), R"(
a = pdf.pages[0].Annots[0]
act = a.A
r = act.R
clip = r.C
s = clip.D.EF.F
print(a.Subtype, [float(v) for v in a.C], [round(float(v)) for v in a.Rect])
print(act.S, int(act.OP), act.AN.objgen == a.objgen, r.S, int(r.SP.W))
print(clip.S, str(clip.CT), str(clip.P.TF), s.Subtype, s.Type, len(s.read_bytes()), 'bytes')
print('/AP' in a, '/F' in a)
)");
    EXPECT_NE(out.find("/Screen [1.0, 1.0, 0.0]"), std::string::npos) << out;
    EXPECT_NE(out.find("/Rendition 0 True /MR 3"), std::string::npos) << out;
    EXPECT_NE(out.find("/MCD audio/x-wav TEMPACCESS /audio/x-wav /EmbeddedFile "), std::string::npos) << out;
    EXPECT_NE(out.find(" 500 bytes"), std::string::npos) << out;
    EXPECT_NE(out.find("False False"), std::string::npos) << out;
    EXPECT_EQ(rect.right - rect.left, 100 << 16);
    // A PDF Rect lists left and bottom first, so these two numbers stand side by side in the
    // printed list. This ties the reported rectangle to the one in the file.
    EXPECT_NE(out.find(std::to_string(rect.left >> 16) + ", " + std::to_string(rect.bottom >> 16)), std::string::npos)
        << out;
}

TEST_F(ScreenAnnotationTest, NoAnnotationForAnUnknownKindOrAnUnreadableFile) {
    // The text file exists and is still refused for its kind, whereas the missing .wav passes that
    // check and fails on reading. Both calls pass null for the rectangle.
    EXPECT_EQ(add(write_file("notes.txt", "t"), nullptr), kScreenNotMedia);
    EXPECT_EQ(add(pdf_test::windows_path(path("gone.wav")), nullptr), kScreenUnreadable);
    EXPECT_EQ(annots(), 0);
}

}  // namespace
