// The descriptive boxes of an MP4: iTunes-style metadata items (ilst), the
// 3GPP asset strings (3GPP TS 26.244: dscp, auth, cprt, titl), Nero-style
// chapters (chpl) and progressive-download information (pdin, ISO/IEC
// 14496-12 8.1.3). Every read stays inside the box it belongs to.
#include <algorithm>
#include <cstring>

#include "media/mp4_file.h"

namespace {

// Packs the characters high byte first, the order ReadBigEndian gives a type in, so the two
// compare directly: "data" becomes 0x64617461.
constexpr uint64_t FourCC(const char (&s)[5]) {
    return (uint64_t(uint8_t(s[0])) << 24) | (uint64_t(uint8_t(s[1])) << 16) | (uint64_t(uint8_t(s[2])) << 8) |
           uint64_t(uint8_t(s[3]));
}

// A failed Tell (-1) or a position past the end counts as nothing left, so the loops built on this
// stop without a check of their own.
int64_t Remaining(BaseIO& io, int64_t end) {
    int64_t p = io.Tell();
    return p < 0 || p > end ? 0 : end - p;
}

// Whence 0 moves from the current position, unlike in stdio; whence 1, used by the walks below, is
// absolute.
void Skip(BaseIO& io, int64_t n) {
    if (n > 0) io.Seek(n, 0);
}

// Up to limit bytes of the stream, NUL-terminated; the stream's own count
// decides how many were read.
std::unique_ptr<char[]> ReadText(BaseIO& io, int64_t available, int64_t limit) {
    int64_t n = std::clamp<int64_t>(available, 0, limit);
    std::unique_ptr<char[]> text(new char[size_t(n) + 1]);
    int64_t got = n ? io.Read(text.get(), n) : 0;
    // The extra byte allocated above leaves room for the terminator after a full read; a failed
    // read's -1 is raised to 0 and gives an empty string.
    text[size_t(std::max<int64_t>(got, 0))] = '\0';
    return text;
}

}  // namespace

// Walks the items and, inside each, its children; the item's type names the tag and a "data" child
// carries the value. An item with several data children can fill several records. A broken size
// ends the walk but keeps the tags gathered so far, as the outcome is kNext either way.
MP4File::Outcome MP4File::ParseIlst(BaseIO& io, const Box& box, bool& error) {
    while (tagCount < kMaxTags && Remaining(io, box.end) >= 8 && !error) {
        const int64_t itemStart = io.Tell();
        int64_t itemSize = int64_t(ReadBigEndian(io, 4, error));
        uint64_t itemType = ReadBigEndian(io, 4, error);
        // An item must hold its own header, or the walk would not advance.
        if (error || itemSize < 8 || itemSize > box.end - itemStart) break;
        const int64_t itemEnd = itemStart + itemSize;
        while (tagCount < kMaxTags && Remaining(io, itemEnd) >= 8 && !error) {
            const int64_t childStart = io.Tell();
            int64_t childSize = int64_t(ReadBigEndian(io, 4, error));
            uint64_t childType = ReadBigEndian(io, 4, error);
            if (error || childSize > itemEnd - childStart) break;
            if (childSize == 0) continue;  // passed over: the walk is past its header
            if (childSize < 8) break;
            const int64_t childEnd = childStart + childSize;
            if (childType == FourCC("data")) ParseIlstData(io, itemType, childEnd, error);
            // The absolute seek makes the next child start in the right place however much
            // ParseIlstData consumed. An item at 100 of size 40 ends at 140; its first child
            // starts at 108 and, with size 32, ends there too.
            io.Seek(childEnd, 1);
        }
        io.Seek(itemEnd, 1);
    }
    return Outcome::kNext;
}

// Fills the slot at tagCount, which the caller has checked to be below kMaxTags. The count moves
// only at the end, so an abandoned record is overwritten by the next one.
void MP4File::ParseIlstData(BaseIO& io, uint64_t itemType, int64_t childEnd, bool& error) {
    int64_t dataType = int64_t(ReadBigEndian(io, 4, error));
    // These two items are read as text whatever type they declare.
    if (itemType == FourCC("purl") || itemType == FourCC("egid")) dataType = 1;
    Skip(io, 4);  // locale
    int64_t rest = Remaining(io, childEnd);
    if (error || rest <= 0) return;
    MP4TagRecord& tag = tags[tagCount];
    tag = MP4TagRecord();
    tag.itemType = int64_t(itemType);
    tag.dataType = dataType;
    // Big-endian values of four bytes, at most 64 of them, the last one shorter if need be: 10
    // bytes give values of 4, 4 and 2 bytes.
    auto readInts = [&] {
        while (tag.intCount < 64) {
            int64_t left = Remaining(io, childEnd);
            if (left <= 0) break;
            int n = int(std::min<int64_t>(left, 4));
            tag.ints[size_t(tag.intCount++)] = int64_t(ReadBigEndian(io, n, error));
            if (error) break;
        }
    };
    switch (dataType) {
        case 1:
            tag.text = ReadText(io, rest, kMaxTagText);
            break;
        case 13:
        case 14: {
            int64_t n = std::min(rest, kMaxTagBlob);
            tag.blob.reset(new uint8_t[size_t(n)]);
            int64_t got = io.Read(tag.blob.get(), n);
            tag.blobSize = std::max<int64_t>(got, 0);
            break;
        }
        case 21:
            readInts();
            break;
        case 0:
            // Two bytes are passed over, then come two 16-bit numbers: 00 00 00 03 00 0C gives 3
            // and 12. A disk value under 6 bytes goes to the general reader instead.
            if (itemType == FourCC("trkn") || (itemType == FourCC("disk") && rest >= 6)) {
                Skip(io, 2);
                tag.ints[0] = int64_t(ReadBigEndian(io, 2, error));
                tag.ints[1] = int64_t(ReadBigEndian(io, 2, error));
                tag.intCount = 2;
            } else {
                readInts();
            }
            break;
        default:
            // An unhandled type leaves the slot empty and uncounted.
            tag = MP4TagRecord();
            return;
    }
    ++tagCount;
}

// Stores the string in the same tags array as the ilst items, with data type 1 marking it as text.
// A full array or a nonzero version byte skips the box without failing the parse.
MP4File::Outcome MP4File::ParseAssetString(BaseIO& io, const Box& box, bool& error) {
    if (tagCount >= kMaxTags || ReadBigEndian(io, 1, error) != 0 || error) return Outcome::kNext;
    Skip(io, 3);
    MP4TagRecord& tag = tags[tagCount];
    tag = MP4TagRecord();
    tag.itemType = int64_t(box.type);
    tag.dataType = 1;
    tag.language = int64_t(ReadBigEndian(io, 2, error));
    tag.text = ReadText(io, Remaining(io, box.end), kMaxTagText);
    ++tagCount;
    return Outcome::kNext;
}

MP4File::Outcome MP4File::ParseChpl(BaseIO& io, const Box& box, bool& error) {
    if (!CurrentTrack()) {
        malformed = 1;
        return Outcome::kFail;
    }
    // The first chapter list is kept; a later box is passed over.
    if (chapters || ReadBigEndian(io, 1, error) != 0 || error) return Outcome::kNext;
    Skip(io, 3);
    int64_t count = int64_t(ReadBigEndian(io, 1, error));
    if (error) return Outcome::kNext;
    // At least one record is allocated, so a list of zero chapters still leaves chapters set.
    chapters.reset(new MP4ChapterRecord[size_t(count ? count : 1)]());
    chapterCount = 0;
    for (int64_t i = 0; i < count; ++i) {
        // A chapter is at least its start time and title length.
        if (Remaining(io, box.end) < 9) break;
        MP4ChapterRecord& chapter = chapters[size_t(i)];
        int64_t start = int64_t(ReadBigEndian(io, 8, error));
        // A 64-bit start time with its top bit set shows up as negative here.
        if (start < 0) {
            malformed = 1;
            return Outcome::kFail;
        }
        chapter.startTime = start;
        int64_t length = std::min<int64_t>(int64_t(ReadBigEndian(io, 1, error)), Remaining(io, box.end));
        int64_t got = length ? io.Read(chapter.title, length) : 0;
        chapter.title[std::clamp<int64_t>(got, 0, 255)] = '\0';
        if (error) break;
        // Counted only once the whole entry is read, so a chapter cut short by an error stays out.
        chapterCount = i + 1;
    }
    return Outcome::kNext;
}

MP4File::Outcome MP4File::ParsePdin(BaseIO& io, const Box& box, bool& error) {
    if (pdinSeen_) {
        malformed = 1;
        return Outcome::kNext;
    }
    // Set before the version check, so a second box is flagged even when the first was skipped.
    pdinSeen_ = true;
    if (ReadBigEndian(io, 1, error) != 0 || error) return Outcome::kNext;
    Skip(io, 3);
    int64_t rest = Remaining(io, box.end);
    // Each entry is a pair of 4-byte numbers: 24 bytes make 3 entries, while 20 bytes leave the
    // box ignored.
    if (rest % 8 != 0) return Outcome::kNext;
    int64_t count = rest / 8;
    if (count == 0 || count >= kMaxPdinEntries) {
        malformed = 1;
        return Outcome::kFail;
    }
    pdinEntries.reset(new MP4ProgressiveEntry[size_t(count)]());
    pdinCount = count;
    for (int64_t i = 0; i < count; ++i) {
        pdinEntries[size_t(i)].rate = int64_t(ReadBigEndian(io, 4, error));
        pdinEntries[size_t(i)].initialDelay = int64_t(ReadBigEndian(io, 4, error));
    }
    return Outcome::kNext;
}
