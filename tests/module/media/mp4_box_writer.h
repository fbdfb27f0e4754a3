// A minimal writer of ISO base media boxes for the tests, and a byte stream
// over memory for the parser. The movie it makes is a real H.264 MP4 as far
// as the container goes: one video track with an avc1 entry and its avcC,
// the sample tables and an mdat holding the (tiny) samples.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/mp4_file.h"

namespace mp4test {

using namespace std::string_literals;

inline std::string U8(uint32_t v) { return std::string(1, char(v & 0xFF)); }
inline std::string U16(uint32_t v) { return U8(v >> 8) + U8(v); }
inline std::string U32(uint32_t v) { return U16(v >> 16) + U16(v); }
inline std::string U64(uint64_t v) { return U32(uint32_t(v >> 32)) + U32(uint32_t(v)); }
inline std::string Zeros(size_t n) { return std::string(n, '\0'); }

inline std::string Box(const std::string& type, const std::string& payload) {
    return U32(uint32_t(8 + payload.size())) + type + payload;
}
// A box whose size sits in the 64-bit field (size field 1).
inline std::string LargeBox(const std::string& type, const std::string& payload) {
    return U32(1) + type + U64(16 + payload.size()) + payload;
}
inline std::string FullBox(const std::string& type, uint8_t version, uint32_t flags, const std::string& payload) {
    return Box(type, U8(version) + U8(flags >> 16) + U16(flags) + payload);
}

inline std::string Mvhd(uint32_t timeScale = 1000, uint32_t duration = 2000) {
    return FullBox("mvhd", 0, 0, Zeros(8) + U32(timeScale) + U32(duration) + Zeros(80));
}

inline std::string Matrix(int32_t a = 0x10000, int32_t b = 0, int32_t c = 0, int32_t d = 0x10000) {
    return U32(uint32_t(a)) + U32(uint32_t(b)) + U32(0) + U32(uint32_t(c)) + U32(uint32_t(d)) + U32(0) + U32(0) +
           U32(0) + U32(0x40000000);
}

inline std::string Tkhd(const std::string& matrix = Matrix()) {
    return FullBox("tkhd", 0, 7, Zeros(20) + Zeros(16) + matrix + U32(320 << 16) + U32(240 << 16));
}

inline std::string Mdhd(uint32_t timeScale = 1000, uint32_t duration = 2000) {
    return FullBox("mdhd", 0, 0, Zeros(8) + U32(timeScale) + U32(duration) + U16(0x55C4) + U16(0));
}

inline std::string AvcC(uint8_t version = 1, uint8_t profile = 66, uint8_t level = 30) {
    // One SPS and one PPS of a baseline stream, enough for a decoder's probe.
    std::string sps =
        "\x67\x42\xC0\x1E\xDA\x02\x80\xBF\xE5\x84\x00\x00\x03\x00\x04\x00\x00\x03\x00\xF0\x3C\x58\xB9\x20"s;
    std::string pps = "\x68\xCE\x3C\x80"s;
    return Box("avcC", U8(version) + U8(profile) + U8(0xC0) + U8(level) + U8(0xFF) + U8(0xE1) +
                           U16(uint32_t(sps.size())) + sps + U8(1) + U16(uint32_t(pps.size())) + pps);
}

// A visual sample entry (ISO/IEC 14496-12 12.1.3) of 86 bytes and its boxes.
inline std::string VisualEntry(const std::string& format, uint16_t width, uint16_t height, const std::string& boxes,
                               uint16_t frames = 1) {
    std::string body = Zeros(6) + U16(1) + Zeros(16) + U16(width) + U16(height) + U32(0x00480000) + U32(0x00480000) +
                       U32(0) + U16(frames) + Zeros(32) + U16(0x18) + U16(0xFFFF) + boxes;
    return Box(format, body);
}

// An AudioSpecificConfig in an esds (ISO/IEC 14496-1 and 14496-3).
inline std::string Esds(const std::string& audioConfig) {
    std::string decoderSpecific = U8(5) + U8(uint32_t(audioConfig.size())) + audioConfig;
    std::string decoderConfig = U8(4) + U8(uint32_t(13 + decoderSpecific.size())) + U8(0x40) + U8(0x15) + Zeros(3) +
                                U32(128000) + U32(128000) + decoderSpecific;
    std::string es = U8(3) + U8(uint32_t(3 + decoderConfig.size())) + U16(1) + U8(0) + decoderConfig;
    return FullBox("esds", 0, 0, es);
}
inline std::string AudioEntry(const std::string& format, const std::string& boxes, uint32_t rate = 44100) {
    return Box(format, Zeros(6) + U16(1) + U16(0) + Zeros(6) + U16(2) + U16(16) + Zeros(4) + U32(rate << 16) + boxes);
}

inline std::string Stsd(const std::vector<std::string>& entries) {
    std::string body = U32(uint32_t(entries.size()));
    for (const auto& e : entries) body += e;
    return FullBox("stsd", 0, 0, body);
}

struct Movie {
    std::string entry = VisualEntry("avc1", 320, 240, AvcC());
    std::string matrix = Matrix();
    std::string extraStbl;    // boxes added to stbl (stss, ctts ...)
    std::string extraMoov;    // boxes added to moov after the track (udta ...)
    uint32_t samples = 4;     // in two chunks
    uint32_t sampleSize = 0;  // 0: one size per sample, 10 + index
    bool mdatFirst = false;   // the mdat before moov, with a 64-bit size
    size_t mdatPadding = 0;
};

inline std::string Sizes(const Movie& m) {
    if (m.sampleSize) return FullBox("stsz", 0, 0, U32(m.sampleSize) + U32(m.samples));
    std::string sizes;
    for (uint32_t i = 0; i < m.samples; ++i) sizes += U32(10 + i);
    return FullBox("stsz", 0, 0, U32(0) + U32(m.samples) + sizes);
}

inline std::string MakeMovie(const Movie& m = Movie()) {
    std::string ftyp = Box("ftyp", "isom" + U32(0x200) + "isomavc1mp41");
    uint32_t perChunk = (m.samples + 1) / 2;
    std::string samples = Zeros(size_t(m.samples) * 16 + m.mdatPadding);
    // The chunk offsets point into the mdat; its place depends on the order.
    auto moovWith = [&](uint32_t mdatPayload) {
        std::string stbl = Stsd({m.entry}) + FullBox("stts", 0, 0, U32(1) + U32(m.samples) + U32(500)) +
                           FullBox("stsc", 0, 0, U32(1) + U32(1) + U32(perChunk) + U32(1)) + Sizes(m) +
                           FullBox("stco", 0, 0, U32(2) + U32(mdatPayload) + U32(mdatPayload + 64)) + m.extraStbl;
        std::string hdlr = FullBox("hdlr", 0, 0, U32(0) + "vide" + Zeros(12) + "Video" + U8(0));
        std::string minf = Box("minf", FullBox("vmhd", 0, 1, Zeros(8)) + Box("stbl", stbl));
        std::string trak = Box("trak", Tkhd(m.matrix) + Box("mdia", Mdhd() + hdlr + minf));
        return Box("moov", Mvhd() + trak + m.extraMoov);
    };
    if (m.mdatFirst) {
        uint32_t payload = uint32_t(ftyp.size() + 16);
        return ftyp + LargeBox("mdat", samples) + moovWith(payload);
    }
    std::string moov = moovWith(0);
    uint32_t payload = uint32_t(ftyp.size() + moov.size() + 8);
    return ftyp + moovWith(payload) + Box("mdat", samples);
}

// The parser's stream over bytes in memory; seeks clamp to the size.
class MemoryIO : public BaseIO {
public:
    explicit MemoryIO(std::string bytes) : bytes_(std::move(bytes)) {}
    bool Open() override { return true; }
    void Close() override {}
    int64_t Seek(int64_t offset, int32_t whence) override {
        int64_t base = whence == 0 ? pos_ : whence == 2 ? Size() : 0;
        int64_t target = 0;
        if (__builtin_add_overflow(offset, base, &target)) target = offset < 0 ? 0 : Size();
        pos_ = std::max<int64_t>(0, std::min(target, Size()));
        return pos_;
    }
    int64_t Read(void* buffer, int64_t count) override {
        if (count <= 0) return pos_;
        int64_t n = std::min(count, Size() - pos_);
        std::memcpy(buffer, bytes_.data() + pos_, size_t(n));
        pos_ += n;
        ++reads_;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return -1; }
    int64_t Tell() override { return pos_; }
    int64_t GetSize() override { return Size(); }
    bool IsOpen() override { return true; }
    int64_t reads() const { return reads_; }

private:
    int64_t Size() const { return int64_t(bytes_.size()); }
    std::string bytes_;
    int64_t pos_ = 0;
    int64_t reads_ = 0;
};

inline bool ParseBytes(MP4File& file, const std::string& bytes) {
    MemoryIO io(bytes);
    return file.Parse(io, int64_t(bytes.size()), -1);
}

}  // namespace mp4test
