/*
 * Checks IsH264Mp4File, which answers yes or no for a path, and ReadFileIO, the seekable byte
 * stream over a file. Each test writes its own input through the fixture, with the movies built by
 * MakeMovie. The stream answers -1 until it is opened, and the path name it was given has to
 * outlive it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "media/mp4_file_input.h"
#include "mp4_box_writer.h"
#include "pdf/folio_tables.h"
#include "pdf/pdf_document_io.h"
#include "pdf_test_support.h"
#include "win/files.h"

namespace {

using namespace mp4test;

class Mp4FileInput : public pdf_test::LoadedPdfTest {
protected:
    std::u16string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return win::to_windows_path(path(name));
    }
};

TEST_F(Mp4FileInput, ProbesH264MoviesOnly) {
    Movie f4v;
    f4v.entry = VisualEntry("h264", 320, 240, "");
    Movie audio;
    audio.entry = AudioEntry("mp4a", Esds(U8(0x11) + U8(0x90)));
    Movie late;
    late.mdatFirst = true;
    struct Case {
        const char* name;
        std::string bytes;
        bool h264;
    } cases[] = {
        {"avc1 with avcC", MakeMovie(), true},
        {"moov after mdat", MakeMovie(late), true},
        {"cut before the end of moov", MakeMovie().substr(0, 300), false},
        {"h264 entry without avcC", MakeMovie(f4v), false},
        {"audio only", MakeMovie(audio), false},
        {"ftyp only", Box("ftyp", "mp42" + U32(0) + "mp42isom"), false},
        {"empty", "", false},
    };
    // An h264 entry is not enough without its avcC. The cut at 300 bytes falls inside moov, so a
    // movie that starts well is still refused when its moov is incomplete.
    for (const Case& c : cases) {
        EXPECT_EQ(IsH264Mp4File(Write(std::string(c.name) + ".mp4", c.bytes).c_str()), c.h264) << c.name;
    }
    EXPECT_FALSE(IsH264Mp4File(win::to_windows_path(path("absent.mp4")).c_str()));
    EXPECT_FALSE(IsH264Mp4File(u""));
    EXPECT_FALSE(IsH264Mp4File(nullptr));
}

TEST_F(Mp4FileInput, ReadFileIOSeeksWithinTheFile) {
    std::u16string file = Write("bytes.bin", "0123456789");
    LSPathName name = nullptr;
    ASSERT_EQ(FolioErrorFrame([&] { name = CreateUnicodePathName(file.c_str()); }), 0);
    ASSERT_NE(name, nullptr);
    {
        // The inner scope destroys io before its path name is released below.
        ReadFileIO io(LSGetDefaultFileSys(), name);
        EXPECT_EQ(io.Tell(), -1);
        EXPECT_EQ(io.GetSize(), -1);
        EXPECT_EQ(io.Seek(0, 1), -1);
        char b[4] = {};
        EXPECT_EQ(io.Read(b, 1), -1);
        ASSERT_TRUE(io.Open());
        EXPECT_EQ(io.GetSize(), 10);
        EXPECT_EQ(io.Seek(10, 2), 10);  // clamped to the size
        // Here whence 1 is absolute and 0 is relative, unlike SEEK_SET and SEEK_CUR: the position
        // becomes 3, then 3 + 2 = 5.
        EXPECT_EQ(io.Seek(3, 1), 3);
        EXPECT_EQ(io.Seek(2, 0), 5);
        // A count of 0 answers the position, not a number of bytes.
        EXPECT_EQ(io.Read(b, 0), 5);
        EXPECT_EQ(io.Read(b, 4), 4);
        EXPECT_EQ(std::string(b, 4), "5678");
        EXPECT_EQ(io.Tell(), 9);
        // One byte is left after position 9, so the request for 4 yields 1.
        EXPECT_EQ(io.Read(b, 4), 1);
        EXPECT_EQ(io.Seek(100, 7), 10);  // an unknown whence is absolute
        EXPECT_EQ(io.Write(b, 1), -1);
        io.Close();
        EXPECT_FALSE(io.IsOpen());
    }
    FolioErrorFrame([&] { LSFileSysReleasePath(LSGetDefaultFileSys(), name); });

    ReadFileIO missing(LSGetDefaultFileSys(), nullptr);
    EXPECT_FALSE(missing.Open());
}

}  // namespace
