/*
 * Feeds MP4File with movies built in memory and checks what the parse leaves in its public fields,
 * from track tables and codec flags to tags, chapters and download hints. Parsed() runs the bytes
 * through one parse and hands back the model whatever the result, with the answer in an optional
 * flag. Many cases change one part of the default Movie and leave the rest intact, so a difference
 * can be traced to that part. A sample entry of an unknown format still parses and only leaves its
 * flags unset, while a structural error makes the parse answer false.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "media/mp4_file.h"
#include "mp4_box_writer.h"

namespace {

using namespace mp4test;

// The model is large: the tests keep it on the heap.
std::unique_ptr<MP4File> Parsed(const std::string& bytes, bool* result = nullptr) {
    auto file = std::make_unique<MP4File>();
    bool ok = ParseBytes(*file, bytes);
    if (result) *result = ok;
    return file;
}

TEST(Mp4File, AnH264MovieFillsTheModel) {
    Movie m;
    // The entry count 2 is followed by sample numbers, which stss counts from 1.
    m.extraStbl = FullBox("stss", 0, 0, U32(2) + U32(1) + U32(3));
    bool ok = false;
    auto f = Parsed(MakeMovie(m), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(f->malformed);
    EXPECT_TRUE(f->moovParsed);
    EXPECT_TRUE(f->avcConfigFound);
    EXPECT_TRUE(f->h264EntryFound);
    EXPECT_EQ(f->avcProfile, 66);
    EXPECT_EQ(f->avcLevel, 30);
    EXPECT_EQ(f->videoWidth, 320);
    EXPECT_EQ(f->videoHeight, 240);
    EXPECT_EQ(f->movieTimeScale, 1000);
    EXPECT_EQ(f->movieDuration, 2000);
    ASSERT_EQ(f->trackCount, 1u);
    const MP4TrackRecord& t = f->tracks[0];
    // MakeMovie writes stsd, stts, stsc, stsz and stco, and the stss added above is the sixth.
    EXPECT_EQ(t.tableCount, 6u);
    EXPECT_TRUE(t.usable);
    EXPECT_TRUE(t.hasVideoEntry);
    EXPECT_EQ(t.language, 0x55C4);
    ASSERT_EQ(t.sampleEntries.size(), 1u);
    EXPECT_GT(t.sampleEntries[0].configPosition, 0);
    ASSERT_EQ(t.stsc.size(), 2u);  // the entry and the closing record
    // The box counts chunks from 1, the model from 0. The closing record starts at the largest
    // 32-bit value, so the last run also has a following record to end it.
    EXPECT_EQ(t.stsc[0].firstChunk, 0);
    EXPECT_EQ(t.stsc[1].firstChunk, 0xFFFFFFFF);
    EXPECT_EQ(t.sampleSizes.size(), 4u);
    // Four samples in two chunks, plus 2 for the avcC.
    EXPECT_EQ(f->totalSamples, 6);
    // Sync samples 1 and 3: the first of each chunk.
    ASSERT_EQ(t.stss.size(), 2u);
    EXPECT_EQ(t.stss[0].decodeTime, 0);
    // Each sample lasts 500 units, so sample 3 starts after two of them, at 1000. With (4 + 1) / 2
    // = 2 samples per chunk it opens the second chunk, so its offset is the chunk's own with no
    // sample size added.
    EXPECT_EQ(t.stss[1].decodeTime, 1000);
    EXPECT_EQ(t.stss[1].fileOffset, t.chunkOffsets[1]);
    EXPECT_EQ(t.stss[0].fileOffset, t.chunkOffsets[0]);
}

TEST(Mp4File, MoovAfterA64BitMdatParses) {
    Movie m;
    m.mdatFirst = true;
    // The payload is 4 * 16 + 200000 = 200064 bytes behind a 16-byte header. The 32-bit size field
    // holds only the marker 1, so moov is reached only by using the 64-bit size.
    m.mdatPadding = 200000;
    bool ok = false;
    auto f = Parsed(MakeMovie(m), &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(f->avcConfigFound);
}

TEST(Mp4File, SampleEntriesDecideTheFlags) {
    struct Case {
        const char* name;
        std::string entry;
        bool parses, avcConfig, h264Entry;
    } cases[] = {
        {"avcC version 0", VisualEntry("avc1", 320, 240, AvcC(0)), true, false, false},
        {"h264 without avcC", VisualEntry("h264", 320, 240, ""), true, false, true},
        {"avc1 without avcC", VisualEntry("avc1", 320, 240, Box("btrt", Zeros(12))), true, false, false},
        {"two frames per sample", VisualEntry("avc1", 320, 240, AvcC(), 2), true, false, false},
        {"unknown format", Box("mp4v", Zeros(80)), true, false, false},
    };
    // An entry that can't be played is no parse error. The two flags are separate: h264 without
    // avcC sets only h264EntryFound, and an avcC doesn't count if its version is 0 or its entry
    // has two frames per sample.
    for (const Case& c : cases) {
        Movie m;
        m.entry = c.entry;
        bool ok = false;
        auto f = Parsed(MakeMovie(m), &ok);
        EXPECT_EQ(ok, c.parses) << c.name;
        EXPECT_EQ(bool(f->avcConfigFound), c.avcConfig) << c.name;
        EXPECT_EQ(bool(f->h264EntryFound), c.h264Entry) << c.name;
    }
}

TEST(Mp4File, TheTrackMatrixScalesTheDisplaySize) {
    Movie m;
    // The factors are 16.16 fixed point: 0x20000 is 2.0 and 0x8000 is 0.5, so 320 by 240 becomes
    // 640 by 120.
    m.matrix = Matrix(0x20000, 0, 0, 0x8000);
    auto f = Parsed(MakeMovie(m));
    EXPECT_EQ(f->videoWidth, 640);
    EXPECT_EQ(f->videoHeight, 120);
}

TEST(Mp4File, AConstantSampleSizeIsStoredOnce) {
    Movie m;
    m.sampleSize = 1024;
    auto f = Parsed(MakeMovie(m));
    ASSERT_TRUE(f->moovParsed);
    // Four samples share this one value, so code that reads sampleSizes can't index it by sample
    // number without first checking for the constant form.
    ASSERT_EQ(f->tracks[0].sampleSizes.size(), 1u);
    EXPECT_EQ(f->tracks[0].sampleSizes[0], 1024);
}

TEST(Mp4File, AacConfigurationsGiveRateAndChannels) {
    struct Case {
        std::string config;
        double rate;
        int64_t channels, objectType;
    } cases[] = {
        {U8(0x11) + U8(0x90), 48000, 2, 2},                                   // AAC LC, index 3, stereo
        {U8(0x12) + U8(0x08), 44100, 1, 2},                                   // index 4, mono
        {U8(0x16) + U8(0x10), 0, 2, 2},                                       // index 12: reserved
        {U8(0x17) + U8(0x80) + U8(0x3E) + U8(0x80) + U8(0x10), 32000, 2, 2},  // explicit rate
    };
    // The config is read as bits: 5 for the object type, 4 for the rate index, 4 for the channels.
    // 0x11 0x90 is 00010 0011 0010, giving type 2, index 3 (48000) and 2 channels. Index 15 puts a
    // 24-bit rate before the channels, here 0x007D00 = 32000.
    for (const Case& c : cases) {
        Movie m;
        m.entry = AudioEntry("mp4a", Esds(c.config));
        auto f = Parsed(MakeMovie(m));
        ASSERT_TRUE(f->moovParsed);
        EXPECT_TRUE(f->aacConfigFound);
        EXPECT_TRUE(f->audioFound);
        EXPECT_EQ(f->aacObjectType, c.objectType);
        const MP4SampleEntry& e = f->tracks[0].sampleEntries[0];
        // AudioEntry writes 44100 and two channels in each case, so 48000, 32000 and the mono
        // result show that the config wins. A reserved index gives rate 0, without falling back to
        // the entry's 44100 and without failing the parse.
        EXPECT_DOUBLE_EQ(e.sampleRate, c.rate);
        EXPECT_EQ(e.channels, c.channels);
        EXPECT_EQ(e.configSize, int64_t(c.config.size()));
    }
}

TEST(Mp4File, OtherEntriesMarkTheirKinds) {
    struct Case {
        std::string entry;
        uint8_t MP4File::*flag;
    } cases[] = {
        {AudioEntry(".mp3", ""), &MP4File::audioFound},
        {Box("amf0", Zeros(8)), &MP4File::amfFound},
        {Box("png ", Zeros(8)), &MP4File::imageFound},
        {Box("text", Zeros(8)), &MP4File::textFound},
        {Box("tx3g", Zeros(8) + U32(0x20) + U8(1) + U8(2) + U32(0xFF) + Zeros(14) + U8(1) + U8(18) + U32(0xFFFFFFFF)),
         &MP4File::textFound},
    };
    for (const Case& c : cases) {
        Movie m;
        m.entry = c.entry;
        auto f = Parsed(MakeMovie(m));
        EXPECT_TRUE(f->moovParsed);
        EXPECT_TRUE((*f).*(c.flag));
        EXPECT_TRUE(f->tracks[0].usable);
    }
    Movie m;
    // Index 4 is the tx3g case; a case added before it in the table would shift this.
    m.entry = cases[4].entry;
    auto f = Parsed(MakeMovie(m));
    EXPECT_EQ(f->tracks[0].sampleEntries[0].fontSize, 18);
    EXPECT_EQ(f->tracks[0].sampleEntries[0].displayFlags, 0x20);
}

// Each of these is a structural error: the parse answers false, never hangs
// and never reads outside the input.
TEST(Mp4File, BadStructuresFail) {
    const std::string ftyp = Box("ftyp", "isom" + U32(0));
    // Starting from a movie that parses, each change adds or replaces one piece, which ties the
    // failure to that piece.
    auto movie = [](std::function<void(Movie&)> change) {
        Movie m;
        change(m);
        return MakeMovie(m);
    };
    std::string nested = Box("free", "");
    // Each layer is a well-formed box whose size fits its content, so no size check can stop this
    // before the depth does.
    for (int i = 0; i < 40; ++i) nested = Box("udta", nested);
    std::string tracks;
    for (int i = 0; i < 65; ++i) tracks += Box("trak", "");
    // The ftyp takes 28 bytes, so this keeps the first 100 bytes of a moov whose size field
    // promises more.
    std::string truncated = MakeMovie().substr(0, 28 + 100);

    // Some cases pass a check on each value and fail on the whole: the stsc counts 0xFFFFF0 and
    // 0x20 are both below 0x1000000, but their sum, 0x1000010, is not. The stss count of 600000 is
    // followed by a single 4-byte entry, so a count has to be checked against the bytes left in
    // its box.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no moov", ftyp + Box("mdat", Zeros(64))},
        {"only ftyp", ftyp},
        {"empty", ""},
        {"negative 64-bit size", ftyp + U32(1) + "moov" + U64(0x8000000000000000ull) + Zeros(16)},
        {"size below its header", ftyp + U32(4) + "free" + Zeros(32)},
        {"64-bit size below its header", ftyp + U32(1) + "free" + U64(12) + Zeros(32)},
        {"child past its parent", ftyp + Box("moov", U32(200) + "udta" + Zeros(16))},
        {"nesting too deep", ftyp + Box("moov", nested)},
        {"65 tracks", ftyp + Box("moov", Mvhd() + tracks)},
        {"moov cut short", truncated},
        {"moov beyond the file", ftyp + U32(500) + "moov" + Mvhd()},
        {"two mvhd", ftyp + Box("moov", Mvhd() + Mvhd())},
        {"tkhd without a track", ftyp + Box("moov", Mvhd() + Tkhd())},
        {"two mdhd", ftyp + Box("moov", Box("trak", Mdhd() + Mdhd()))},
        {"ctts without entries", movie([](Movie& m) { m.extraStbl = FullBox("ctts", 0, 0, U32(0)); })},
        {"table count beyond its box",
         movie([](Movie& m) { m.extraStbl = FullBox("stss", 0, 0, U32(600000) + U32(1)); })},
        {"table count above its limit",
         movie([](Movie& m) { m.extraStbl = FullBox("ctts", 0, 0, U32(700000) + Zeros(16)); })},
        {"second stss", movie([](Movie& m) {
             // A single stss is accepted in the first test, so the repeat is what fails here.
             m.extraStbl = FullBox("stss", 0, 0, U32(1) + U32(1)) + FullBox("stss", 0, 0, U32(1) + U32(1));
         })},
        {"stsd count 0",
         ftyp + Box("moov", Box("trak", Box("mdia", Box("minf", Box("stbl", FullBox("stsd", 0, 0, U32(0)))))))},
        {"stsd entry past the box", movie([](Movie& m) { m.entry = U32(5000) + "avc1" + Zeros(80); })},
        {"stsz of nothing", ftyp + Box("moov", Box("trak", FullBox("stsz", 0, 0, U32(0) + U32(0))))},
        {"second stsz", movie([](Movie& m) { m.extraStbl = FullBox("stsz", 0, 0, U32(8) + U32(1)); })},
        {"stsz constant size too large",
         ftyp + Box("moov", Box("trak", FullBox("stsz", 0, 0, U32(0x1000000) + U32(1))))},
        {"stsc samples too many", ftyp + Box("moov", Box("trak", FullBox("stsc", 0, 0,
                                                                         U32(2) + U32(1) + U32(0xFFFFF0) + U32(1) +
                                                                             U32(2) + U32(0x20) + U32(1))))},
        {"negative co64 offset", ftyp + Box("moov", Box("trak", FullBox("co64", 0, 0, U32(1) + U64(~0ull))))},
        {"esds without a track", ftyp + Box("moov", Esds(U8(0x11) + U8(0x90)))},
        {"chpl without a track", ftyp + Box("moov", Box("udta", FullBox("chpl", 0, 0, U8(0))))},
        {"two pdin", ftyp + FullBox("pdin", 0, 0, U32(1) + U32(2)) + FullBox("pdin", 0, 0, U32(1) + U32(2)) +
                         MakeMovie().substr(28)},
        {"pdin of nothing", ftyp + FullBox("pdin", 0, 0, "") + Box("moov", Mvhd())},
    };
    for (const Case& c : cases) {
        bool ok = true;
        Parsed(c.bytes, &ok);
        EXPECT_FALSE(ok) << c.name;
    }
}

TEST(Mp4File, AnEndlessStreamOfEmptyBoxesEnds) {
    // Boxes of size 0 end their container instead of repeating.
    std::string bytes = Box("ftyp", "isom") + Box("moov", Mvhd() + U32(0) + "free" + Zeros(64));
    // ParseBytes keeps its stream to itself, so this test makes its own to read the counter
    // afterwards.
    MemoryIO io(bytes);
    auto f = std::make_unique<MP4File>();
    EXPECT_TRUE(f->Parse(io, int64_t(bytes.size()), -1));
    // The input is 200 bytes long, so the bound leaves room for reading it byte by byte several
    // times over, but not for a loop that keeps returning to the same box.
    EXPECT_LT(io.reads(), 2000);
}

TEST(Mp4File, ItemListsStoreTheirValues) {
    auto item = [](const char* type, uint32_t dataType, const std::string& value) {
        return Box(type, Box("data", U32(dataType) + U32(0) + value));
    };
    // Of the six items here and the two boxes in udta, xxxx and the version 1 cprt leave no
    // record, which gives the count of 6 below. The trkn value holds four 16-bit numbers, of which
    // the middle two, 3 and 12, are kept.
    std::string ilst = item("\xA9nam", 1, "A title") + item("trkn", 0, U16(0) + U16(3) + U16(12) + U16(0)) +
                       item("purl", 0, "http://example.invalid/") + item("tmpo", 21, U16(120)) +
                       item("covr", 13, std::string(0x400010, 'j')) + item("xxxx", 99, "skipped");
    std::string udta = Box("udta", Box("meta", U32(0) + Box("ilst", ilst)) +
                                       FullBox("titl", 0, 0, U16(0x15C7) + "Asset title") +
                                       FullBox("cprt", 1, 0, U16(0) + "not read"));
    Movie m;
    m.extraMoov = udta;
    auto f = Parsed(MakeMovie(m));
    ASSERT_TRUE(f->moovParsed);
    ASSERT_EQ(f->tagCount, 6u);
    EXPECT_STREQ(f->tags[0].text.get(), "A title");
    EXPECT_EQ(f->tags[1].intCount, 2);
    EXPECT_EQ(f->tags[1].ints[0], 3);
    EXPECT_EQ(f->tags[1].ints[1], 12);
    // purl was written with data type 0 and comes back as 1, the type the title item uses for
    // text.
    EXPECT_EQ(f->tags[2].dataType, 1);
    EXPECT_STREQ(f->tags[2].text.get(), "http://example.invalid/");
    EXPECT_EQ(f->tags[3].intCount, 1);
    EXPECT_EQ(f->tags[3].ints[0], 120);
    // The cover has 0x400010 bytes and the last 16 are dropped: an oversized blob is cut to the
    // limit and does not fail the parse.
    EXPECT_EQ(f->tags[4].blobSize, 0x400000);
    EXPECT_EQ(f->tags[5].itemType, int64_t(0x7469746C));  // titl
    EXPECT_EQ(f->tags[5].language, 0x15C7);
    EXPECT_STREQ(f->tags[5].text.get(), "Asset title");
}

TEST(Mp4File, ItemListsStopAt256Records) {
    std::string ilst;
    // The literal is split after \xA9 because a hex escape takes as many hex digits as follow, and
    // the c of cmt is one.
    for (int i = 0; i < 300; ++i)
        ilst += Box(
            "\xA9"
            "cmt",
            Box("data", U32(1) + U32(0) + "c"));
    Movie m;
    m.extraMoov = Box("udta", Box("meta", U32(0) + Box("ilst", ilst)));
    auto f = Parsed(MakeMovie(m));
    ASSERT_TRUE(f->moovParsed);
    // The 44 records past the limit are dropped, and the parse still succeeds.
    EXPECT_EQ(f->tagCount, 256u);
}

TEST(Mp4File, ChaptersAndDownloadInformation) {
    std::string chpl = FullBox("chpl", 1, 0, "");  // a version other than 0 is passed over
    // After the count of 2, each chapter is a 64-bit start time, a length byte and that many
    // characters, with no terminator. The titles must be terminated in the model, since they are
    // compared as C strings.
    std::string chapters = U8(2) + U64(0) + U8(5) + "Intro" + U64(50000000) + U8(4) + "Main";
    Movie m;
    // Nero writes chpl into moov/udta; it must follow a track.
    m.extraMoov = Box("udta", chpl + FullBox("chpl", 0, 0, chapters));
    std::string movie = MakeMovie(m);
    std::string ftyp = movie.substr(0, 28);
    std::string pdin = FullBox("pdin", 0, 0, U32(1000) + U32(5) + U32(2000) + U32(2));
    // The pdin goes between ftyp and moov and moves the mdat by 28 bytes, while the chunk offsets
    // stay as built. Use this movie for chapters and pdin, not for sample positions.
    auto f = Parsed(ftyp + pdin + movie.substr(28));
    ASSERT_TRUE(f->moovParsed);
    ASSERT_EQ(f->chapterCount, 2);
    EXPECT_STREQ(f->chapters[0].title, "Intro");
    EXPECT_EQ(f->chapters[1].startTime, 50000000);
    EXPECT_STREQ(f->chapters[1].title, "Main");
    ASSERT_EQ(f->pdinCount, 2);
    EXPECT_EQ(f->pdinEntries[1].rate, 2000);
    EXPECT_EQ(f->pdinEntries[1].initialDelay, 2);
}

TEST(Mp4File, ResetClearsTheModelForTheNextParse) {
    auto f = Parsed(MakeMovie());
    ASSERT_TRUE(f->moovParsed);
    // An ftyp without a moov fails, and the track and avcC flag of the first movie must be gone.
    // ParseBytes calls nothing but Parse, so the clearing has to happen inside it.
    EXPECT_FALSE(ParseBytes(*f, Box("ftyp", "isom")));
    EXPECT_TRUE(f->malformed);
    EXPECT_EQ(f->trackCount, 0u);
    EXPECT_FALSE(f->avcConfigFound);
    // The failure must not stick either: malformed, set by the parse before, has to be cleared
    // again.
    EXPECT_TRUE(ParseBytes(*f, MakeMovie()));
    EXPECT_FALSE(f->malformed);
}

}  // namespace
