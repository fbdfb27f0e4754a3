// The box structure of an ISO base media file (MP4, F4V and QuickTime-style
// files, ISO/IEC 14496-12) read into one in-memory model: the movie header,
// tracks with their sample tables and sample descriptions, metadata items,
// chapters and progressive-download information. Read only.
//
// The input is untrusted: every box must advance the walk, nesting is
// bounded, and every table is read within its own box and count, so a bad
// file ends the parse with false (and `malformed` set), never a hang.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The byte stream the parser reads. Whence codes of Seek: 0 relative to the
// current position, 1 absolute, 2 relative to the size.
class BaseIO {
public:
    virtual ~BaseIO() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The new position, -1 when not open.
    virtual int64_t Seek(int64_t offset, int32_t whence) = 0;
    // Bytes delivered; the position when count is 0; -1 when not open.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t GetSize() = 0;
    virtual bool IsOpen() = 0;
};

struct MP4FontRecord {
    int64_t id;
    char name[2048];
};

struct MP4SampleEntry {
    int64_t format = 0;
    int64_t reference = 0;  // two reserved bytes and the data reference index
    int64_t channels = 0;
    int64_t sampleBits = 0;
    double sampleRate = 0;  // Hz
    int64_t width = 0;
    int64_t height = 0;
    int64_t configPosition = 0;
    int64_t configSize = 0;
    int64_t displayFlags = 0;
    int64_t horizontalJustification = 0;
    int64_t verticalJustification = 0;
    int64_t backgroundColor = 0;
    int64_t boxTop = 0;
    int64_t boxLeft = 0;
    int64_t boxRight = 0;
    int64_t boxBottom = 0;
    int64_t styleStart = 0;
    int64_t styleEnd = 0;
    int64_t fontId = 0;
    int64_t faceStyle = 0;
    int64_t fontSize = 0;
    int64_t textColor = 0;
    int64_t fontCount = 0;
    std::vector<MP4FontRecord> fontTable;  // not read: tx3g font tables stay empty
};

struct MP4StscRecord {
    int64_t firstChunk;  // 0-based
    int64_t samplesPerChunk;
    int64_t descriptionIndex;
};
struct MP4SttsRecord {
    int64_t sampleCount;
    int64_t delta;
};
struct MP4CttsRecord {
    int64_t sampleCount;
    int64_t offset;
};
struct MP4StssRecord {
    int64_t sampleNumber;  // 1-based
    int64_t decodeTime;
    int64_t fileOffset;
};

struct MP4TrackRecord {
    uint8_t hasVideoEntry = 0;
    uint8_t hasAudioEntry = 0;
    uint8_t hasTextEntry = 0;
    uint8_t usable = 0;
    // The tkhd matrix a, b, u, c, d, v, x, y, w (16.16, the last three 2.30).
    std::array<int64_t, 9> matrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    // How many of mdhd, stsd, stts, stsc, stsz and the chunk-offset box were read.
    uint32_t tableCount = 0;
    std::vector<MP4SampleEntry> sampleEntries;
    std::vector<MP4StscRecord> stsc;   // closed by a record whose first chunk is 0xFFFFFFFF
    std::vector<int64_t> sampleSizes;  // one value when the size is constant
    std::vector<int64_t> chunkOffsets;
    std::vector<MP4SttsRecord> stts;
    std::vector<MP4CttsRecord> ctts;
    std::vector<MP4StssRecord> stss;
    int64_t timeScale = 0;
    int64_t duration = 0;
    int64_t language = 0;  // the 16-bit packed ISO 639-2 code

    void Clear() { *this = MP4TrackRecord(); }
};

struct MP4TagRecord {
    int64_t itemType = 0;  // fourcc of the ilst item or of the 3GPP box
    int64_t dataType = 0;  // 1 text, 13 and 14 picture, 21 integer, 0 implicit
    int64_t intCount = 0;
    std::array<int64_t, 64> ints{};
    std::unique_ptr<char[]> text;  // NUL-terminated, at most kMaxTagText bytes before it
    int64_t blobSize = 0;
    std::unique_ptr<uint8_t[]> blob;
    int64_t language = 0;
};

struct MP4ChapterRecord {
    int64_t startTime;
    char title[256];
};

struct MP4ProgressiveEntry {
    int64_t rate;
    int64_t initialDelay;
};

class MP4File {
public:
    static constexpr uint32_t kMaxTracks = 64;
    static constexpr uint32_t kMaxTags = 256;
    static constexpr int64_t kMaxSampleEntries = 83886;
    static constexpr int64_t kMaxTableEntries = 699050;
    static constexpr int64_t kMaxSamplesPerChunkSum = 0xFFFFFF;
    static constexpr int64_t kMaxSampleSizeCount = 0x400000;
    static constexpr int64_t kMaxConstantSampleSize = 0xFFFFFF;
    static constexpr int64_t kMaxAacConfigSize = 0x100000;
    static constexpr int64_t kMaxTagText = 65535;
    static constexpr int64_t kMaxTagBlob = 0x400000;
    static constexpr int64_t kMaxPdinEntries = 0x100000;
    // Deeper than any real file nests (moov/trak/mdia/minf/stbl/stsd/entry/
    // avcC is eight); the bound keeps a box of nested containers from
    // exhausting the stack.
    static constexpr int kMaxDepth = 16;

    MP4File();
    virtual ~MP4File();
    MP4File(const MP4File&) = delete;
    MP4File& operator=(const MP4File&) = delete;

    void Reset();
    // The top-level call passes end = -1: the model is reset and the whole
    // stream is walked; the answer is whether moov was parsed completely.
    // A nested call walks the boxes up to end.
    bool Parse(BaseIO& io, int64_t fileSize, int64_t end);
    // n bytes as a big-endian number; 0 and the error flag set when the
    // stream does not deliver them.
    static uint64_t ReadBigEndian(BaseIO& io, int n, bool& error);
    void ComputeTrackTables();

    int64_t pdinCount = 0;
    std::unique_ptr<MP4ProgressiveEntry[]> pdinEntries;
    int64_t chapterCount = 0;
    std::unique_ptr<MP4ChapterRecord[]> chapters;
    uint8_t malformed = 0;
    uint8_t moovParsed = 0;
    uint8_t aacConfigFound = 0;
    uint8_t avcConfigFound = 0;
    uint8_t h264EntryFound = 0;
    uint8_t audioFound = 0;
    uint8_t amfFound = 0;
    uint8_t textFound = 0;
    uint8_t imageFound = 0;
    int32_t avcProfile = 0;
    int32_t avcLevel = 0;
    int64_t aacObjectType = 0;
    int64_t videoWidth = 0;
    int64_t videoHeight = 0;
    std::array<MP4TagRecord, kMaxTags> tags;
    std::array<MP4TrackRecord, kMaxTracks> tracks;
    uint32_t tagCount = 0;
    uint32_t trackCount = 0;
    int64_t movieTimeScale = 0;
    int64_t movieDuration = 0;
    int64_t totalSamples = 0;
    int64_t moovPosition = 0;
    int64_t fileSize = 0;
    MP4SampleEntry* currentEntry = nullptr;

private:
    // What a box handler asks of the walk that called it.
    enum class Outcome {
        kNext,      // go on after the box
        kFail,      // the walk answers false
        kEndCall,   // the walk ends: true nested, moovParsed at the top
        kMoovDone,  // moov is complete: the walk answers true
    };
    struct Box {
        uint64_t type;
        int64_t start;    // of the header
        int64_t payload;  // of the payload
        int64_t end;
    };

    bool Walk(BaseIO& io, int64_t fileSize, int64_t end, int depth);
    Outcome HandleBox(BaseIO& io, const Box& box, int depth, bool& error);
    MP4TrackRecord* CurrentTrack();

    Outcome ParseMvhd(BaseIO& io, bool& error);
    Outcome ParseTkhd(BaseIO& io, bool& error);
    Outcome ParseMdhd(BaseIO& io, bool& error);
    Outcome ParseStsd(BaseIO& io, const Box& box, int depth, bool& error);
    void ParseSampleEntry(BaseIO& io, MP4TrackRecord& track, int64_t boxEnd, int depth, bool& error);
    // Looks for the fourcc in [from, to) and walks the box that starts four
    // bytes before it, up to to.
    void ParseConfigBox(BaseIO& io, const char* fourcc, int64_t from, int64_t to, int depth);
    Outcome ParseTable(BaseIO& io, const Box& box, bool& error);
    Outcome ParseStsz(BaseIO& io, const Box& box, bool& error);
    Outcome ParseAvcC(BaseIO& io, const Box& box, bool& error);
    Outcome ParseEsds(BaseIO& io, bool& error);

    // The metadata boxes.
    Outcome ParseIlst(BaseIO& io, const Box& box, bool& error);
    void ParseIlstData(BaseIO& io, uint64_t itemType, int64_t childEnd, bool& error);
    Outcome ParseAssetString(BaseIO& io, const Box& box, bool& error);
    Outcome ParseChpl(BaseIO& io, const Box& box, bool& error);
    Outcome ParsePdin(BaseIO& io, const Box& box, bool& error);

    bool pdinSeen_ = false;
};
