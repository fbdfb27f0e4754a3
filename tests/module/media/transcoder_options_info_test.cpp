// The options object the video-settings dialog fills: its defaults, how it
// classifies a media file by name and content, SWF frame sizes from the
// header, its ownership of the poster bitmap and its interfaces.
#include "media/transcoder_options_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "mp4_box_writer.h"
#include "pdf_test_support.h"
#include "win/files.h"

namespace {

// An SWF header whose frame rectangle has n-bit fields (MSB first).
std::string Swf(char signature, int n, int xmin, int xmax, int ymin, int ymax) {
    // The signature, a version byte of 10 and four zero bytes for the file length make eight
    // bytes, so the frame rectangle starts at offset 8.
    std::string bytes = {signature, 'W', 'S', 10, 0, 0, 0, 0};
    std::string bits;
    // The field width goes in front of the fields as a five-bit number, so n can be at most 31.
    for (int b = 4; b >= 0; --b) bits += (n >> b) & 1 ? '1' : '0';
    // The cast to unsigned gives two's complement, so a negative edge keeps its sign in n bits:
    // -2000 in 14 bits is 11100000110000. A value outside the signed n-bit range would lose its
    // top bits silently.
    for (int v : {xmin, xmax, ymin, ymax})
        for (int b = n - 1; b >= 0; --b) bits += (static_cast<unsigned>(v) >> b) & 1 ? '1' : '0';
    while (bits.size() % 8) bits += '0';
    // Works on whole octets because of the padding above: with n = 15 the 5 + 4 * 15 = 65 bits
    // grow to 72, which gives nine bytes.
    for (size_t i = 0; i < bits.size(); i += 8) bytes += char(std::stoi(bits.substr(i, 8), nullptr, 2));
    return bytes;
}

class TranscoderOptions : public pdf_test::LoadedPdfTest {
protected:
    std::u16string Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is used.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return win::to_windows_path(path(name));
    }
    struct Kind {
        int kind, width, height, hasVideo;
    };
    // Takes the path to read and the name to classify apart from each other, which lets a test
    // store content under one name and present it under another.
    Kind Detect(const std::u16string& file, const std::u16string& name) {
        CTranscoderOptionsInfo* o = new CTranscoderOptionsInfo();
        o->SetMediaFiles(file.c_str(), name.c_str());
        // A braced list is evaluated left to right, so detection runs before the sizes and the
        // video flag are read.
        Kind k{o->DetectMediaKind(), o->GetPlayerWidth(), o->GetPlayerHeight(), o->GetHasVideo()};
        EXPECT_EQ(o->GetMediaKind(), k.kind);
        o->Release();
        return k;
    }
};

TEST_F(TranscoderOptions, AFreshObjectHoldsTheDialogsDefaults) {
    // A new object carries one reference, so the single Release at the end returns 0.
    CTranscoderOptionsInfo* o = new CTranscoderOptionsInfo();
    EXPECT_EQ(o->GetPlayerHeight(), 240);
    EXPECT_EQ(o->GetPlayerWidth(), 320);
    EXPECT_EQ(o->GetMediaKind(), 3);
    EXPECT_EQ(o->GetHasVideo(), 1);
    EXPECT_EQ(o->GetDuration(), 0);
    EXPECT_EQ(o->GetSlideWidthPx(), 500);
    EXPECT_EQ(o->GetSlideHeightPx(), 400);
    EXPECT_EQ(o->GetOptionWord(), 0x40003);
    EXPECT_EQ(o->GetText(), nullptr);
    EXPECT_EQ(o->Release(), 0u);
}

// SWF edges are in twips, 20 to a pixel: 6400 / 20 = 320 and 4800 / 20 = 240. The frame that
// starts at -2000 has the same width, 4400 + 2000 = 6400. A .swf name whose header gives no size
// keeps kind 4 but gets 340 by 240.
TEST_F(TranscoderOptions, MediaKindsAndPlayerSizes) {
    struct Case {
        const char* what;
        std::string bytes;
        const char16_t* name;
        Kind want;
    } cases[] = {
        {"uncompressed SWF", Swf('F', 15, 0, 6400, 0, 4800), u"movie.swf", {4, 320, 240, 1}},
        {"SWF starting left of 0", Swf('F', 14, -2000, 4400, 0, 4800), u"left.SWF", {4, 320, 240, 1}},
        {"compressed SWF", Swf('C', 15, 0, 6400, 0, 4800), u"packed.swf", {4, 340, 240, 1}},
        {"not an SWF", "GIF89a", u"fake.swf", {4, 340, 240, 1}},
        {"MP3, upper case", "ID3", u"SONG.MP3", {4, 442, 49, 0}},
        {"H.264 MP4", mp4test::MakeMovie(), u"clip.mp4", {5, 320, 240, 1}},
        {"no extension, not MP4", "plain text", u"README", {3, 320, 240, 1}},
    };
    for (const Case& c : cases) {
        // The description doubles as the file name on disk and has no media extension, so the
        // extension can come from c.name alone.
        Kind got = Detect(Write(c.what, c.bytes), c.name);
        EXPECT_EQ(got.kind, c.want.kind) << c.what;
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
        EXPECT_EQ(got.hasVideo, c.want.hasVideo) << c.what;
    }
    // This file is not written, so the size is the same 340 by 240 as for an unreadable header.
    Kind missing = Detect(win::to_windows_path(path("absent.swf")), u"absent.swf");
    EXPECT_EQ(missing.width, 340);
    EXPECT_EQ(missing.height, 240);
}

TEST_F(TranscoderOptions, SwfHeaderReadsAndItsFailures) {
    // Starting at -1 makes a written zero visible. Height comes before width in the argument list.
    int height = -1, width = -1, spare = -1;
    EXPECT_EQ(
        ReadSwfFrameSize(_bstr_t(Write("a.swf", Swf('F', 15, 0, 6400, 0, 4800)).c_str()), &height, &width, &spare), 0);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(spare, 0);
    EXPECT_EQ(ReadSwfFrameSize(_bstr_t(win::to_windows_path(path("none.swf")).c_str()), &height, &width, &spare), 1);
    EXPECT_EQ(ReadSwfFrameSize(_bstr_t(Write("b.swf", "FXS").c_str()), &height, &width, &spare), 2);
    EXPECT_EQ(ReadSwfFrameSize(_bstr_t(Write("c.swf", Swf('C', 15, 0, 1, 0, 1)).c_str()), &height, &width, &spare), 5);
    // A file shorter than the rectangle reads as zeros.
    EXPECT_EQ(ReadSwfFrameSize(_bstr_t(Write("d.swf", "FWS").c_str()), &height, &width, &spare), 0);
    EXPECT_EQ(width, 0);

    // Bits count from the most significant end and the first one read is the sign: 1011 is 11 - 16
    // = -5, while 011 from offset 1 stays 3.
    const unsigned char bytes[] = {0b10110000, 0xFF};
    EXPECT_EQ(ReadSwfBits(bytes, 0, 4), -5);  // 1011
    EXPECT_EQ(ReadSwfBits(bytes, 1, 3), 3);   // 011
    EXPECT_EQ(ReadSwfBits(bytes, 0, 0), 0);
}

TEST_F(TranscoderOptions, ThePosterBitmapIsOwnedAndReplaced) {
    CTranscoderOptionsInfo* o = new CTranscoderOptionsInfo();
    HBITMAP first = CreateBitmap(4, 4, 1, 32, nullptr);
    // Both bitmaps exist before the first is deleted, so the second cannot reuse the first one's
    // handle value and mislead the check below.
    HBITMAP second = CreateBitmap(4, 4, 1, 32, nullptr);
    BITMAP info{};
    o->SetPosterBitmap(first);
    o->SetPosterBitmap(first);  // the held one again: nothing is deleted
    // GetObjectW returns 0 for a handle that no longer names an object, which makes it a test for
    // deletion.
    EXPECT_NE(GetObjectW(first, sizeof info, &info), 0);
    o->SetPosterBitmap(second);
    EXPECT_EQ(GetObjectW(first, sizeof info, &info), 0) << "the replaced bitmap is deleted";
    EXPECT_EQ(o->GetPosterBitmap(), second);
    o->Release();
    EXPECT_EQ(GetObjectW(second, sizeof info, &info), 0) << "the last release deletes the held bitmap";
}

TEST_F(TranscoderOptions, QueryInterfaceAnswersItsOwnInterfaceOnly) {
    CTranscoderOptionsInfo* o = new CTranscoderOptionsInfo();
    void* out = nullptr;
    EXPECT_EQ(o->QueryInterface(uuid_of<ITranscoderOptionsInfo>(), &out), S_OK);
    EXPECT_EQ(out, static_cast<ITranscoderOptionsInfo*>(o));
    EXPECT_EQ(o->QueryInterface(IID_IUnknown, &out), S_OK);
    // A refused interface also clears the out pointer, which still held the object from the call
    // before.
    EXPECT_EQ(o->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(o->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // One reference from construction and two from the successful queries make three; the refused
    // and the null-pointer calls added none.
    EXPECT_EQ(o->Release(), 2u);
    EXPECT_EQ(o->Release(), 1u);
    EXPECT_EQ(o->Release(), 0u);
}

}  // namespace
