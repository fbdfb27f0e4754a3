/*
 * Reads an MP4-style file from a seekable stream into the fields of one MP4File. Parse starts
 * Walk, which reads box headers and passes each box to HandleBox; containers call Walk again one
 * level deeper, while leaf boxes go to a Parse method that fills the model. Handlers share state
 * through the object: CurrentTrack is the track added last, and currentEntry is the sample entry
 * being read, so the order of boxes matters. Handlers may stop anywhere inside a box, because the
 * walk seeks to the box's end afterwards. The parse ends once moov is complete, and damaged
 * structure is recorded in malformed.
 */
#include "media/mp4_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Packs four characters, first one highest, in the byte order ReadBigEndian uses, so types read
// from the file compare directly: "moov" is 0x6D6F6F76. Being constexpr lets the results serve as
// case labels, and the array reference accepts only literals of exactly four characters.
constexpr uint64_t FourCC(const char (&s)[5]) {
    return (uint64_t(uint8_t(s[0])) << 24) | (uint64_t(uint8_t(s[1])) << 16) | (uint64_t(uint8_t(s[2])) << 8) |
           uint64_t(uint8_t(s[3]));
}

// MPEG-4 audio sampling frequencies by index (ISO/IEC 14496-3, 1.6.3.4).
constexpr int64_t kAacSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                         16000, 12000, 11025, 8000,  0,     0,     0,     0};

// The search for a codec configuration box inside a sample entry reads at
// most this much of the entry: the box follows the entry's fixed fields.
constexpr int64_t kMaxConfigSearch = 1 << 20;

void Skip(BaseIO& io, int64_t n) {
    if (n > 0) io.Seek(n, 0);
}

// Takes the low 32 bits as a two's complement number: 0xFFFF0000 gives -65536, which is -1.0 in
// 16.16 fixed point.
int64_t Signed32(uint64_t v) { return int64_t(int32_t(uint32_t(v))); }

// Bytes left before end; 0 when the position is unknown or already past it, so a count checked
// against the result is then refused unless it is 0.
int64_t Remaining(BaseIO& io, int64_t end) {
    int64_t p = io.Tell();
    return p < 0 || p > end ? 0 : end - p;
}

}  // namespace

MP4File::MP4File() { Reset(); }

MP4File::~MP4File() { Reset(); }

// The two loops use the old counts to clear only the slots in use, so they must run before the
// counts are zeroed. currentEntry points into a track's sampleEntries and is dropped with them.
// fileSize is left alone; a top-level Walk sets it after calling this.
void MP4File::Reset() {
    for (uint32_t i = 0; i < trackCount && i < kMaxTracks; ++i) tracks[i].Clear();
    for (uint32_t i = 0; i < tagCount && i < kMaxTags; ++i) tags[i] = MP4TagRecord();
    chapters.reset();
    pdinEntries.reset();
    pdinCount = chapterCount = 0;
    malformed = moovParsed = aacConfigFound = avcConfigFound = h264EntryFound = 0;
    audioFound = amfFound = textFound = imageFound = 0;
    avcProfile = avcLevel = 0;
    aacObjectType = 0;
    videoWidth = videoHeight = 0;
    tagCount = trackCount = 0;
    movieTimeScale = movieDuration = 0;
    totalSamples = 0;
    moovPosition = 0;
    currentEntry = nullptr;
    pdinSeen_ = false;
}

// The error flag is only ever set here, never cleared, so a handler can make several reads and
// test it once. Bytes 00 00 01 02 give 258. A failed read also returns 0, which callers must tell
// from a real zero by the flag.
uint64_t MP4File::ReadBigEndian(BaseIO& io, int n, bool& error) {
    if (n < 1) return 0;
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t byte = 0;
        if (io.Read(&byte, 1) != 1) {
            error = true;
            return 0;
        }
        value = (value << 8) | byte;
    }
    return value;
}

// The track whose boxes are being read, or null before the first trak. Boxes carry no track number
// here, so each table goes to the track added last.
MP4TrackRecord* MP4File::CurrentTrack() { return trackCount ? &tracks[trackCount - 1] : nullptr; }

// Starts the depth count at 0. Nested walks inside the parser call Walk with their own depth, so
// that kMaxDepth holds across the whole nesting.
bool MP4File::Parse(BaseIO& io, int64_t fileSize, int64_t end) { return Walk(io, fileSize, end, 0); }

bool MP4File::Walk(BaseIO& io, int64_t fileSize, int64_t end, int depth) {
    const bool top = end == -1;
    // A top-level call starts a fresh model, so an earlier bad file does
    // not poison the next parse; nested calls stop once anything is bad.
    if (!top && malformed) return false;
    // fileSize is the full length the caller states, while GetSize is what the stream holds now;
    // the two can differ for a file that is only partly there. The member copy is needed before
    // any box is handled, since nested walks are given it.
    if (top) {
        Reset();
        io.Seek(0, 1);
        end = io.GetSize();
        this->fileSize = fileSize;
        if (end < 0) return false;
    } else if (depth > kMaxDepth) {
        malformed = 1;
        return false;
    }
    // Reaching the end of a container is success for a nested walk; the top level succeeds only if
    // moov was parsed.
    auto stopped = [&] { return top ? moovParsed != 0 : true; };
    bool error = false;
    while (true) {
        const int64_t p = io.Tell();
        if (p < 0) return false;
        if (p >= fileSize - 1 && moovPosition == 0) {
            malformed = 1;
            break;
        }
        if (p == end) break;
        if (p > end) {
            malformed = 1;
            return false;
        }
        uint64_t size = ReadBigEndian(io, 4, error);
        // Size 0 means the box runs to the end of its container, so nothing can follow it. A
        // failed read also yields 0 and ends the walk the same way.
        if (size == 0) {
            io.Seek(end, 1);
            break;
        }
        uint64_t type = ReadBigEndian(io, 4, error);
        if (error) return false;
        int64_t header = 8;
        // Size 1 announces a 64-bit size after the type, which makes the header 16 bytes long.
        // Values beyond int64_t are refused because positions are signed.
        if (size == 1) {
            size = ReadBigEndian(io, 8, error);
            if (error) return false;
            if (size > uint64_t(std::numeric_limits<int64_t>::max())) {
                malformed = 1;
                return false;
            }
            header = 16;
        }
        // A box smaller than its header would not move the walk on, and one
        // reaching past its container would walk into its neighbours.
        if (size < uint64_t(header) || size > uint64_t(std::numeric_limits<int64_t>::max() - p) ||
            (!top && p + int64_t(size) > end)) {
            malformed = 1;
            return false;
        }
        // Handlers read within the box as far as the stream holds it: a box
        // reaching past the end of a cut file has no more bytes than that.
        const int64_t streamSize = io.GetSize();
        // The size check above keeps p + size from overflowing. At the top level a box may pass
        // the stream's end, and its end is cut back: at position 900 with size 500 in a 1000-byte
        // stream it ends at 1000. The inner max keeps the end from falling before the payload.
        Box box{type, p, p + header, std::min(p + int64_t(size), std::max(streamSize, p + header))};
        // A moov the stream does not fully hold is not parsed at all. Its payload position is kept
        // and the answer is false; malformed is set only when the box also passes the stated file
        // size, so a caller can tell an incomplete stream from a bad file.
        if (type == FourCC("moov") && p + int64_t(size) > streamSize) {
            moovPosition = p + header;
            if (p + int64_t(size) > fileSize) malformed = 1;
            return false;
        }
        switch (HandleBox(io, box, depth, error)) {
            case Outcome::kFail:
                return false;
            case Outcome::kMoovDone:
                return true;
            case Outcome::kEndCall:
                return stopped();
            case Outcome::kNext:
                break;
        }
        // An absolute seek, independent of how much the handler read. This is what lets handlers
        // return early on an unknown version.
        io.Seek(box.end, 1);
        if (error) return stopped();
    }
    return stopped();
}

MP4File::Outcome MP4File::HandleBox(BaseIO& io, const Box& box, int depth, bool& error) {
    // Walks the children from the given position to the box's end. The explicit seek is needed
    // because meta starts its children four bytes into the payload, after its version and flags.
    auto container = [&](int64_t from) {
        io.Seek(from, 1);
        return Walk(io, fileSize, box.end, depth + 1) ? Outcome::kNext : Outcome::kFail;
    };
    switch (box.type) {
        case FourCC("moov"): {
            // A moov reaching past the stream was refused by the walk.
            moovPosition = box.payload;
            // The track tables can be computed only after all children of moov are read, and
            // moovParsed is set last so that it marks a finished model. kMoovDone ends the walk,
            // so boxes placed after moov are not read.
            if (container(box.payload) == Outcome::kFail) return Outcome::kFail;
            ComputeTrackTables();
            moovParsed = 1;
            return Outcome::kMoovDone;
        }
        case FourCC("trak"): {
            // A track beyond the limit ends the parse with false but leaves malformed unset.
            if (trackCount >= kMaxTracks) return Outcome::kFail;
            MP4TrackRecord& track = tracks[trackCount++];
            track.Clear();
            // The movie's time scale serves until mdhd supplies the track's own; it is 0 if mvhd
            // has not been read yet.
            track.timeScale = movieTimeScale;
            return container(box.payload);
        }
        case FourCC("mdia"):
        case FourCC("minf"):
        case FourCC("stbl"):
        case FourCC("udta"):
            return container(box.payload);
        case FourCC("meta"):
            if (box.end - box.payload < 4) return Outcome::kNext;
            return container(box.payload + 4);
        case FourCC("mvhd"):
            return ParseMvhd(io, error);
        case FourCC("tkhd"):
            return ParseTkhd(io, error);
        case FourCC("mdhd"):
            return ParseMdhd(io, error);
        case FourCC("stsd"):
            return ParseStsd(io, box, depth, error);
        case FourCC("stts"):
        case FourCC("ctts"):
        case FourCC("stsc"):
        case FourCC("stss"):
        case FourCC("stco"):
        case FourCC("co64"):
            return ParseTable(io, box, error);
        case FourCC("stsz"):
            return ParseStsz(io, box, error);
        case FourCC("avcC"):
            // The configuration belongs to a sample entry, so an avcC met while none is open is
            // passed over. ParseAvcC and ParseEsds rely on this check and use currentEntry without
            // testing it.
            if (!currentEntry) return Outcome::kNext;
            return ParseAvcC(io, box, error);
        case FourCC("esds"):
            if (!CurrentTrack()) {
                malformed = 1;
                return Outcome::kFail;
            }
            if (!currentEntry) return Outcome::kNext;
            return ParseEsds(io, error);
        case FourCC("ilst"):
            return ParseIlst(io, box, error);
        case FourCC("dscp"):
        case FourCC("auth"):
        case FourCC("cprt"):
        case FourCC("titl"):
            return ParseAssetString(io, box, error);
        case FourCC("chpl"):
            return ParseChpl(io, box, error);
        case FourCC("pdin"):
            return ParsePdin(io, box, error);
        default:
            return Outcome::kNext;
    }
}

// A second mvhd is refused once a time scale is set. The skips pass the flags and two dates: 3 + 4
// + 4 = 11 bytes in version 0, 3 + 8 + 8 = 19 in version 1. With a time scale of 0 the duration is
// not read and stays 0.
MP4File::Outcome MP4File::ParseMvhd(BaseIO& io, bool& error) {
    if (movieTimeScale != 0) {
        malformed = 1;
        return Outcome::kFail;
    }
    uint64_t version = ReadBigEndian(io, 1, error);
    if (version == 0) {
        Skip(io, 11);
        movieTimeScale = int64_t(ReadBigEndian(io, 4, error));
        if (movieTimeScale != 0) movieDuration = int64_t(ReadBigEndian(io, 4, error));
    } else if (version == 1) {
        Skip(io, 19);
        movieTimeScale = int64_t(ReadBigEndian(io, 4, error));
        if (movieTimeScale != 0) {
            int64_t duration = int64_t(ReadBigEndian(io, 8, error));
            if (duration < 0) {
                malformed = 1;
                return Outcome::kFail;
            }
            movieDuration = duration;
        }
    }
    return Outcome::kNext;
}

MP4File::Outcome MP4File::ParseTkhd(BaseIO& io, bool& error) {
    MP4TrackRecord* track = CurrentTrack();
    if (!track) {
        malformed = 1;
        return Outcome::kFail;
    }
    // Version and flags are read together and the shift keeps the version. The next skip covers
    // dates, track id, a reserved field and duration: 5 * 4 = 20 bytes, or 8 + 8 + 4 + 4 + 8 = 32
    // in version 1.
    uint64_t version = ReadBigEndian(io, 4, error) >> 24;
    if (version == 1) {
        Skip(io, 32);
    } else if (version == 0) {
        Skip(io, 20);
    } else {
        return Outcome::kNext;
    }
    Skip(io, 16);
    // Read into a local first, so a cut box leaves the track's identity matrix whole instead of
    // half replaced.
    std::array<int64_t, 9> matrix{};
    for (int64_t& m : matrix) m = Signed32(ReadBigEndian(io, 4, error));
    if (!error) track->matrix = matrix;
    return Outcome::kNext;
}

MP4File::Outcome MP4File::ParseMdhd(BaseIO& io, bool& error) {
    MP4TrackRecord* track = CurrentTrack();
    // A non-zero duration means this track already had its mdhd. A zero duration returns early
    // below without storing anything or counting the table.
    if (!track || track->duration != 0) {
        malformed = 1;
        return Outcome::kFail;
    }
    uint64_t version = ReadBigEndian(io, 1, error);
    int64_t timeScale = 0, duration = 0;
    if (version == 1) {
        Skip(io, 19);
        timeScale = int64_t(ReadBigEndian(io, 4, error));
        duration = int64_t(ReadBigEndian(io, 8, error));
        if (duration < 0) {
            malformed = 1;
            return Outcome::kFail;
        }
        if (duration == 0) return Outcome::kNext;
    } else if (version == 0) {
        Skip(io, 11);
        timeScale = int64_t(ReadBigEndian(io, 4, error));
        if (timeScale == 0) return Outcome::kNext;
        duration = int64_t(ReadBigEndian(io, 4, error));
        if (duration == 0) return Outcome::kNext;
    } else {
        return Outcome::kNext;
    }
    int64_t language = int64_t(ReadBigEndian(io, 2, error));
    // The three values are stored together or not at all, and only then does the box count towards
    // tableCount.
    if (error) return Outcome::kNext;
    track->timeScale = timeScale;
    track->duration = duration;
    track->language = language;
    ++track->tableCount;
    return Outcome::kNext;
}

MP4File::Outcome MP4File::ParseStsd(BaseIO& io, const Box& box, int depth, bool& error) {
    MP4TrackRecord* track = CurrentTrack();
    if (!track || !track->sampleEntries.empty()) {
        malformed = 1;
        return Outcome::kFail;
    }
    if (ReadBigEndian(io, 1, error) != 0) return Outcome::kNext;
    Skip(io, 3);
    int64_t count = int64_t(ReadBigEndian(io, 4, error));
    if (error) return Outcome::kNext;
    // Each entry has at least its 16-byte header.
    if (count == 0 || count > kMaxSampleEntries || count > Remaining(io, box.end) / 16) {
        malformed = 1;
        return Outcome::kFail;
    }
    track->sampleEntries.reserve(size_t(count));
    for (int64_t i = 0; i < count && !error && !malformed; ++i) {
        ParseSampleEntry(io, *track, box.end, depth, error);
    }
    // Closes the entry, so that later avcC or esds boxes outside a description are ignored.
    // ParseSampleEntry returns nothing, so its failures are seen through malformed.
    currentEntry = nullptr;
    if (malformed) return Outcome::kFail;
    ++track->tableCount;
    return Outcome::kNext;
}

// Reads one entry from the current position and moves to its end. The size counts from start and
// includes the 16 header bytes just read. While the body is read, currentEntry names this entry,
// which is how the configuration handlers find where to store their results.
void MP4File::ParseSampleEntry(BaseIO& io, MP4TrackRecord& track, int64_t boxEnd, int depth, bool& error) {
    const int64_t start = io.Tell();
    int64_t size = int64_t(ReadBigEndian(io, 4, error));
    uint64_t format = ReadBigEndian(io, 4, error);
    Skip(io, 4);
    uint64_t reference = ReadBigEndian(io, 4, error);
    if (error) return;
    const int64_t end = start + size;
    if (size < 16 || end > boxEnd) {
        malformed = 1;
        return;
    }
    track.sampleEntries.emplace_back();
    MP4SampleEntry& entry = track.sampleEntries.back();
    entry.format = int64_t(format);
    entry.reference = int64_t(reference);
    currentEntry = &entry;

    switch (format) {
        case FourCC("avc1"):
        case FourCC("h264"):
        case FourCC("H264"): {
            Skip(io, 16);
            track.hasVideoEntry = 1;
            int64_t width = int64_t(ReadBigEndian(io, 2, error));
            int64_t height = int64_t(ReadBigEndian(io, 2, error));
            // Applies the track matrix to the coded size, adding 0x8000 to round 16.16 to the
            // nearest pixel: scale 0.5 (0x8000) on width 1921 gives 960.5, shown as 961. tkhd must
            // come before stsd, or the identity matrix is used.
            const auto& m = track.matrix;
            int64_t shownWidth = (m[0] * width + m[3] * height + 0x8000) / 0x10000;
            int64_t shownHeight = (m[1] * width + m[4] * height + 0x8000) / 0x10000;
            videoWidth = entry.width = shownWidth;
            videoHeight = entry.height = shownHeight;
            Skip(io, 8);
            // Checks fixed fields to confirm the expected layout before looking for avcC. The
            // fixed part is 16 + 16 + 4 + 8 + 4 + 2 + 34 + 2 = 86 bytes. On a mismatch the entry
            // stays without configuration, but the parse goes on.
            bool reservedOk = ReadBigEndian(io, 4, error) == 0;
            bool framesOk = ReadBigEndian(io, 2, error) == 1;
            Skip(io, 34);
            bool predefinedOk = ReadBigEndian(io, 2, error) == 0xFFFF;
            if (error || !reservedOk || !framesOk || !predefinedOk) break;
            int64_t rest = size - 86;
            // The h264 forms make the track usable at once; avc1 does so only when ParseAvcC
            // accepts its configuration box.
            if (format != FourCC("avc1")) {
                track.usable = 1;
                h264EntryFound = 1;
            } else if (rest >= 8) {
                ParseConfigBox(io, "avcC", start + 86, end, depth);
            }
            break;
        }
        case FourCC("mp4a"):
        case FourCC(".mp3"): {
            track.hasAudioEntry = 1;
            uint64_t soundVersion = ReadBigEndian(io, 2, error);
            Skip(io, 6);
            entry.channels = int64_t(ReadBigEndian(io, 2, error));
            entry.sampleBits = int64_t(ReadBigEndian(io, 2, error));
            Skip(io, 4);
            // The rate is 16.16 fixed point: 0xAC440000 gives 44100 Hz. For AAC, ParseEsds may
            // replace it with the rate from the decoder configuration.
            entry.sampleRate = double(ReadBigEndian(io, 4, error)) / 65536.0;
            if (error) break;
            if (format == FourCC(".mp3")) {
                // ParseEsds sets audioFound too, so an .mp3 entry that follows accepted audio of
                // either kind does not make its track usable.
                if (!audioFound) {
                    audioFound = 1;
                    track.usable = 1;
                }
                break;
            }
            // The fixed fields end 36 bytes into the entry (16 + 2 + 6 + 2 + 2 + 4 + 4); sound
            // version 1 adds 16 more, so the search then starts at 52.
            int64_t from = start + 36 + (soundVersion == 1 ? 16 : 0);
            if (end - from >= 8) ParseConfigBox(io, "esds", from, end, depth);
            break;
        }
        case FourCC("amf0"):
        case FourCC("amf3"):
            if (!amfFound) {
                amfFound = 1;
                track.usable = 1;
            }
            break;
        case FourCC("jpeg"):
        case FourCC("png "):
        case FourCC("gif "):
            track.usable = 1;
            imageFound = 1;
            break;
        case FourCC("text"):
            track.hasTextEntry = track.usable = 1;
            textFound = 1;
            break;
        case FourCC("tx3g"):
            track.hasTextEntry = track.usable = 1;
            textFound = 1;
            // The fields must be read in file order, where the box is top, left, bottom, right,
            // unlike the order of the struct's members.
            entry.displayFlags = int64_t(ReadBigEndian(io, 4, error));
            entry.horizontalJustification = int64_t(ReadBigEndian(io, 1, error));
            entry.verticalJustification = int64_t(ReadBigEndian(io, 1, error));
            entry.backgroundColor = int64_t(ReadBigEndian(io, 4, error));
            entry.boxTop = int64_t(ReadBigEndian(io, 2, error));
            entry.boxLeft = int64_t(ReadBigEndian(io, 2, error));
            entry.boxBottom = int64_t(ReadBigEndian(io, 2, error));
            entry.boxRight = int64_t(ReadBigEndian(io, 2, error));
            entry.styleStart = int64_t(ReadBigEndian(io, 2, error));
            entry.styleEnd = int64_t(ReadBigEndian(io, 2, error));
            entry.fontId = int64_t(ReadBigEndian(io, 2, error));
            entry.faceStyle = int64_t(ReadBigEndian(io, 1, error));
            entry.fontSize = int64_t(ReadBigEndian(io, 1, error));
            entry.textColor = int64_t(ReadBigEndian(io, 4, error));
            break;
        default:
            break;
    }
    // Places the next entry correctly whatever was read above, including by the configuration
    // search, which moves the stream.
    io.Seek(end, 1);
}

// Searches the bytes instead of walking boxes, so other data may come before the wanted box. The
// box start is four bytes before the match: a match at k = 4 means the box begins at from. Only
// the first match is tried. The walk's answer is dropped; damage shows through malformed, and an
// absent box or short read leaves the entry as it was.
void MP4File::ParseConfigBox(BaseIO& io, const char* fourcc, int64_t from, int64_t to, int depth) {
    int64_t length = std::min(to - from, kMaxConfigSearch);
    if (length < 8) return;
    std::vector<char> bytes(static_cast<size_t>(length));
    io.Seek(from, 1);
    if (io.Read(bytes.data(), length) != length) return;
    // The box's size field sits before its type: a match needs four bytes
    // before it inside the entry's rest.
    for (int64_t k = 4; k + 4 <= length; ++k) {
        if (std::memcmp(&bytes[size_t(k)], fourcc, 4) != 0) continue;
        io.Seek(from + k - 4, 1);
        Walk(io, fileSize, to, depth + 1);
        return;
    }
}

MP4File::Outcome MP4File::ParseTable(BaseIO& io, const Box& box, bool& error) {
    MP4TrackRecord* track = CurrentTrack();
    if (!track) {
        malformed = 1;
        return Outcome::kFail;
    }
    // Only version 0 tables are read; another version is passed over without an error.
    if (ReadBigEndian(io, 1, error) != 0) return Outcome::kNext;
    Skip(io, 3);
    int64_t count = int64_t(ReadBigEndian(io, 4, error));
    if (error) return Outcome::kNext;
    int64_t recordBytes = 8;
    bool present = false;
    switch (box.type) {
        case FourCC("stts"):
            present = !track->stts.empty();
            break;
        case FourCC("ctts"):
            present = !track->ctts.empty();
            break;
        case FourCC("stsc"):
            present = !track->stsc.empty();
            recordBytes = 12;
            break;
        case FourCC("stss"):
            present = !track->stss.empty();
            recordBytes = 4;
            break;
        case FourCC("stco"):
            present = !track->chunkOffsets.empty();
            recordBytes = 4;
            break;
        // stco and co64 fill the same vector, so a track with both counts as having a duplicate.
        // An 8-byte record is the preset.
        default:
            present = !track->chunkOffsets.empty();
            break;  // co64
    }
    // The count must hold within its limit and within the box itself, so
    // that a table is never read from its neighbours or allocated beyond
    // what the file holds.
    if (count < 1 || count > kMaxTableEntries || present || count > Remaining(io, box.end) / recordBytes) {
        malformed = 1;
        return Outcome::kFail;
    }
    switch (box.type) {
        case FourCC("stts"):
            track->stts.resize(size_t(count));
            for (auto& r : track->stts) {
                if (error) break;
                r.sampleCount = int64_t(ReadBigEndian(io, 4, error));
                uint64_t delta = ReadBigEndian(io, 4, error);
                // A delta that would be negative as a signed 32-bit number is stored as 0, so no
                // sample steps back in time.
                r.delta = delta > 0x7FFFFFFF ? 0 : int64_t(delta);
            }
            ++track->tableCount;
            break;
        // ctts and stss are optional in a track, so neither raises tableCount.
        case FourCC("ctts"):
            track->ctts.resize(size_t(count));
            for (auto& r : track->ctts) {
                if (error) break;
                r.sampleCount = int64_t(ReadBigEndian(io, 4, error));
                r.offset = int64_t(ReadBigEndian(io, 4, error));
            }
            break;
        case FourCC("stsc"): {
            track->stsc.resize(size_t(count));
            int64_t sum = 0;
            for (auto& r : track->stsc) {
                if (error) break;
                // The file counts chunks from 1, the model from 0.
                r.firstChunk = int64_t(ReadBigEndian(io, 4, error)) - 1;
                r.samplesPerChunk = int64_t(ReadBigEndian(io, 4, error));
                r.descriptionIndex = int64_t(ReadBigEndian(io, 4, error));
                sum += r.samplesPerChunk;
                // Checked after each record, so the running sum stops close to the limit and
                // cannot overflow.
                if (sum > kMaxSamplesPerChunkSum) {
                    malformed = 1;
                    return Outcome::kFail;
                }
            }
            // The closing record gives the last run an end: first chunks 1 and 5 are stored as 0,
            // 4 and 0xFFFFFFFF, so the first run covers chunks 0 to 3 and the second all from 4
            // on.
            track->stsc.push_back({0xFFFFFFFF, 0, 0});
            ++track->tableCount;
            break;
        }
        case FourCC("stss"):
            track->stss.resize(size_t(count));
            for (auto& r : track->stss) {
                if (error) break;
                // The file holds only sample numbers; decode time and file offset start at 0.
                r = {int64_t(ReadBigEndian(io, 4, error)), 0, 0};
            }
            break;
        case FourCC("stco"):
            track->chunkOffsets.resize(size_t(count));
            for (auto& o : track->chunkOffsets) {
                if (error) break;
                o = int64_t(ReadBigEndian(io, 4, error));
            }
            ++track->tableCount;
            break;
        default:  // co64
            track->chunkOffsets.resize(size_t(count));
            for (auto& o : track->chunkOffsets) {
                if (error) break;
                o = int64_t(ReadBigEndian(io, 8, error));
                if (o < 0) {
                    malformed = 1;
                    return Outcome::kFail;
                }
            }
            ++track->tableCount;
            break;
    }
    return Outcome::kNext;
}

MP4File::Outcome MP4File::ParseStsz(BaseIO& io, const Box& box, bool& error) {
    MP4TrackRecord* track = CurrentTrack();
    if (!track || !track->sampleSizes.empty()) {
        malformed = 1;
        return Outcome::kFail;
    }
    if (ReadBigEndian(io, 1, error) != 0) return Outcome::kNext;
    Skip(io, 3);
    int64_t sampleSize = int64_t(ReadBigEndian(io, 4, error));
    int64_t count = int64_t(ReadBigEndian(io, 4, error));
    if (error) return Outcome::kNext;
    // A count larger than the box can hold is cut, not refused: 1000 declared sizes with 400 bytes
    // left become 100. With a constant size no list follows, so the count usually becomes 0 here,
    // which the next check allows when sampleSize is set.
    count = std::min(count, Remaining(io, box.end) / 4);
    if ((count == 0 && sampleSize == 0) || count > kMaxSampleSizeCount || sampleSize > kMaxConstantSampleSize) {
        malformed = 1;
        return Outcome::kFail;
    }
    if (sampleSize != 0) {
        track->sampleSizes.assign(1, sampleSize);
    } else {
        track->sampleSizes.resize(size_t(count));
        for (auto& s : track->sampleSizes) {
            if (error) break;
            s = int64_t(ReadBigEndian(io, 4, error));
        }
    }
    ++track->tableCount;
    return Outcome::kNext;
}

// Position and size are recorded first, then the header is checked. Profile and level come from
// the latest accepted avcC, but only the first one in the file marks its track usable. An unknown
// version fails just the nested walk, so the parse continues. kEndCall stops that walk, as nothing
// after the configuration is needed.
MP4File::Outcome MP4File::ParseAvcC(BaseIO& io, const Box& box, bool& error) {
    currentEntry->configPosition = io.Tell();
    currentEntry->configSize = box.end - box.payload;
    uint64_t version = ReadBigEndian(io, 1, error);
    uint64_t profile = ReadBigEndian(io, 1, error);
    ReadBigEndian(io, 1, error);  // profile compatibility
    uint64_t level = ReadBigEndian(io, 1, error);
    if (error || version != 1) return Outcome::kFail;
    avcProfile = int32_t(profile);
    avcLevel = int32_t(level);
    if (!avcConfigFound) {
        if (MP4TrackRecord* track = CurrentTrack()) track->usable = 1;
        avcConfigFound = 1;
        h264EntryFound = 1;
    }
    return Outcome::kEndCall;
}

MP4File::Outcome MP4File::ParseEsds(BaseIO& io, bool& error) {
    // The descriptor sizes of ISO/IEC 14496-1 (8.3.3): up to four bytes of
    // seven bits each, the high bit announcing another.
    auto descriptorSize = [&] {
        int64_t size = 0;
        for (int i = 0; i < 4; ++i) {
            uint64_t b = ReadBigEndian(io, 1, error);
            size = (size << 7) | int64_t(b & 0x7F);
            if (!(b & 0x80)) break;
        }
        return size;
    };
    if (ReadBigEndian(io, 1, error) != 0) return Outcome::kEndCall;
    Skip(io, 3);
    // The descriptors nest: tag 3, then 4, then 5, which holds the AAC configuration. After tag 3
    // come a 2-byte id and a flags byte; after tag 4 come 13 fixed bytes. Any other order ends the
    // search without marking the file malformed.
    if (ReadBigEndian(io, 1, error) == 3) {
        descriptorSize();
        Skip(io, 3);
    } else {
        Skip(io, 2);
    }
    if (ReadBigEndian(io, 1, error) != 4) return Outcome::kEndCall;
    descriptorSize();
    Skip(io, 13);
    if (ReadBigEndian(io, 1, error) != 5) return Outcome::kEndCall;
    int64_t size = descriptorSize();
    if (error || size >= kMaxAacConfigSize) return Outcome::kEndCall;
    currentEntry->configPosition = io.Tell();
    currentEntry->configSize = size;
    uint64_t b0 = ReadBigEndian(io, 1, error);
    uint64_t b1 = ReadBigEndian(io, 1, error);
    if (error) return Outcome::kEndCall;
    // The configuration packs 5 bits of object type, 4 of rate index and 4 of channels. Bytes 12
    // 10 give type 2, index 4 (44100 Hz) and 2 channels.
    aacObjectType = int64_t(b0 >> 3);
    if (aacObjectType == 1 || aacObjectType == 2 || aacObjectType == 5) {
        uint64_t index = ((b0 & 7) << 1) | (b1 >> 7);
        int64_t rate = 0;
        if (index == 15) {
            uint64_t c1 = ReadBigEndian(io, 1, error);
            uint64_t c2 = ReadBigEndian(io, 1, error);
            uint64_t c3 = ReadBigEndian(io, 1, error);
            rate = int64_t((((((b1 & 63) << 7) | c1) << 8 | c2) * 2) | (c3 >> 7));
            currentEntry->channels = int64_t((c3 >> 3) & 15);
        } else {
            rate = kAacSampleRates[index];
            currentEntry->channels = int64_t((b1 >> 3) & 15);
        }
        currentEntry->sampleRate = double(rate);
    }
    // Only the first AAC configuration makes its track usable; later ones still fill in their own
    // entry.
    if (!aacConfigFound) {
        if (MP4TrackRecord* track = CurrentTrack()) track->usable = 1;
        aacConfigFound = 1;
        audioFound = 1;
    }
    return Outcome::kEndCall;
}
