// The clipboard PNG taken apart: alpha planes, resolution, opaque re-encoding.
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/png_alpha.h"
#include "pdf_test_support.h"

using namespace pdf_test;

namespace {

// Builds PNG pictures in memory with libpng and checks what the alpha decoder, the resolution
// reader and the opaque PNG writer make of them. A PngSpec gives the format, and Encode turns it
// and raw samples into PNG bytes; Rgba is the short way to 8-bit RGBA pictures. Decode wraps the
// decoder call, and the plane it answers is the caller's to release with std::free. The tests that
// write files use a fixture with a temporary folder and read the result back with libpng.
struct PngSpec {
    uint32_t width = 8, height = 8;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    int physUnit = -1;  // -1: no pHYs
    std::vector<png_color> palette;
    std::vector<png_byte> trns;
    const char* text = nullptr;
};

// libpng calls this for each piece of output; the vector arrives as the io pointer given to
// png_set_write_fn.
void WriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes rows of packed samples as given (16-bit samples big-endian).
std::vector<uint8_t> Encode(const PngSpec& s, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp, which lands here. The test is marked as failed and gets an
    // empty vector, so the cause shows up as a bad fixture rather than as a decoder fault.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "fixture PNG not encoded";
        return {};
    }
    png_set_write_fn(png, &out, &WriteToVector, nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS are written only when their vectors are filled, so a spec copied from a
    // palette one must clear both before it changes colour type.
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
    // 3780 pixels per unit is about 96 dpi when the unit is the metre (3780 x 0.0254 = 96.01).
    if (s.physUnit >= 0) png_set_pHYs(png, info, 3780, 3780, s.physUnit);
    png_text text{};
    if (s.text) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Title");
        text.text = const_cast<char*>(s.text);
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    // Asked of libpng after the header is set, so it follows depth and colour type: 3 pixels of
    // 16-bit grey with alpha take 3 x 4 = 12 bytes. The samples must hold this many bytes times
    // the height, without padding between rows.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(s.height);
    for (uint32_t y = 0; y < s.height; ++y) rows[y] = const_cast<uint8_t*>(samples.data()) + y * rowBytes;
    // Takes whole rows even for an interlaced picture; libpng splits them into the Adam7 passes
    // itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA picture, opaque but for the pixels set transparent.
struct Rgba {
    uint32_t w, h;
    std::vector<uint8_t> px;
    // Fills colour and alpha with 200 first; the loop then raises every fourth byte, the alpha, to
    // 255.
    Rgba(uint32_t w_, uint32_t h_) : w(w_), h(h_), px(size_t(w_) * h_ * 4, 200) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    // Changes the alpha and leaves the colour at 200. At width 5, pixel (1, 0) is byte (0 x 5 + 1)
    // x 4 + 3 = 7. The coordinates are not checked and must lie inside the picture. Answering
    // *this lets calls be chained.
    Rgba& clear(uint32_t x, uint32_t y, uint8_t alpha = 0) {
        px[(size_t(y) * w + x) * 4 + 3] = alpha;
        return *this;
    }
    std::vector<uint8_t> png(int physUnit = -1) const {
        PngSpec s;
        s.width = w;
        s.height = h;
        s.physUnit = physUnit;
        return Encode(s, px);
    }
};

uint8_t* Decode(const std::vector<uint8_t>& png, int version, int renderFlag, PngImageInfo* info,
                size_t* bytes = nullptr) {
    PngRenderContext c{version, renderFlag};
    return DecodePngAlpha(png.data(), png.size(), &c, info, bytes);
}

TEST(PngAlpha, ThePlaneHoldsOneAlphaBytePerPixel) {
    Rgba picture(5, 4);
    // In a plane 5 wide these pixels are entries 0 x 5 + 1 = 1 and 3 x 5 + 4 = 19.
    picture.clear(1, 0, 10).clear(4, 3, 128);
    PngImageInfo info{};
    size_t bytes = 0;
    uint8_t* plane = Decode(picture.png(PNG_RESOLUTION_METER), 16, 1, &info, &bytes);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 4u);
    EXPECT_EQ(info.xPixelsPerMetre, 3780u);
    // 5 x 4 pixels at one byte each: the rows are packed without padding.
    EXPECT_EQ(bytes, 20u);
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(plane[i], i == 1 ? 10 : i == 19 ? 128 : 255) << i;
    std::free(plane);
}

TEST(PngAlpha, OtherColourTypesReachTheSamePlane) {
    struct Case {
        const char* name;
        PngSpec format;
        std::vector<uint8_t> samples;
        std::vector<uint8_t> want;  // empty: no plane
    };
    PngSpec palette;
    palette.width = 2;
    palette.height = 1;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 255, 0}};
    palette.trns = {255, 40};
    // Copied for its size of 2 x 1; the palette and tRNS that come along are cleared below, since
    // this colour type has no use for them.
    PngSpec grayAlpha16 = palette;
    grayAlpha16.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    grayAlpha16.bitDepth = 16;
    grayAlpha16.palette.clear();
    grayAlpha16.trns.clear();
    PngSpec rgb = grayAlpha16;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.bitDepth = 8;
    PngSpec interlaced;
    interlaced.width = 9;
    interlaced.height = 9;
    interlaced.interlaced = true;
    std::vector<uint8_t> lace(9 * 9 * 4, 255);
    // The middle pixel (4, 4) is number 4 x 9 + 4 = 40 in the plane. Adam7 sends it in the third
    // pass, so it reaches its place only if the passes are put together correctly.
    lace[(4 * 9 + 4) * 4 + 3] = 7;
    std::vector<uint8_t> laceWant(81, 255);
    laceWant[40] = 7;
    Case cases[] = {
        {"palette with tRNS", palette, {0, 1}, {255, 40}},
        {"16-bit grey with alpha", grayAlpha16, {0x12, 0x34, 0x80, 0x00, 0, 0, 0xFF, 0xFF}, {0x80, 255}},
        {"RGB without tRNS", rgb, {1, 2, 3, 4, 5, 6}, {}},
        {"interlaced RGBA", interlaced, lace, laceWant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PngImageInfo info{};
        uint8_t* plane = Decode(Encode(c.format, c.samples), 16, 1, &info);
        // Without an alpha channel or tRNS there is no transparency to report, so null is the
        // right answer and there is nothing to free.
        if (c.want.empty()) {
            EXPECT_EQ(plane, nullptr);
            continue;
        }
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(plane, plane + c.want.size()), c.want);
        std::free(plane);
    }
}

// Whether a plane comes back depends on where the transparent pixels lie. With render flag 1,
// version 12 ignores a one-pixel frame that version 16 counts, while version 10 ignores the last
// row and column but counts the first row. With render flag 0 the central part decides.
TEST(PngAlpha, TransparencyCountsOnlyInsideTheRegionOfTheVersion) {
    auto frame = [](uint32_t n) {
        Rgba p(n, n);
        for (uint32_t i = 0; i < n; ++i) p.clear(i, 0).clear(i, n - 1).clear(0, i).clear(n - 1, i);
        return p;
    };
    auto lastRowAndColumn = [](uint32_t n) {
        Rgba p(n, n);
        for (uint32_t i = 0; i < n; ++i) p.clear(i, n - 1).clear(n - 1, i);
        return p;
    };
    auto firstRow = [](uint32_t n) {
        Rgba p(n, n);
        for (uint32_t i = 0; i < n; ++i) p.clear(i, 0);
        return p;
    };
    Rgba ring(16, 16);  // transparent outside the central quarter only
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            if (x < 6 || x >= 10 || y < 6 || y >= 10) ring.clear(x, y);
    Rgba centre(16, 16);
    // A corner of the central block, which spans 6 to 9 both ways: last column, first row. It
    // checks that the block's edges belong to it.
    centre.clear(9, 6);
    Rgba low(16, 3);
    // The whole middle row is transparent, yet a picture of 3 rows is expected to give no plane
    // with render flag 0.
    for (uint32_t x = 0; x < 16; ++x) low.clear(x, 1);
    struct Case {
        const char* name;
        Rgba picture;
        int version, renderFlag;
        bool plane;
    } cases[] = {
        {"opaque", Rgba(8, 8), 16, 1, false},
        {"frame, version 12", frame(8), 12, 1, false},
        {"frame, version 16", frame(8), 16, 1, true},
        {"last row and column, version 10", lastRowAndColumn(8), 10, 1, false},
        {"first row, version 10", firstRow(8), 10, 1, true},
        {"outside the centre, gradient", ring, 12, 0, false},
        {"in the centre, gradient", centre, 12, 0, true},
        {"under 4 rows, gradient", low, 16, 0, false},
    };
    for (const Case& c : cases) {
        PngImageInfo info{};
        uint8_t* plane = Decode(c.picture.png(), c.version, c.renderFlag, &info);
        EXPECT_EQ(plane != nullptr, c.plane) << c.name;
        // Also reached with null, which std::free accepts.
        std::free(plane);
    }
}

TEST(PngAlpha, BrokenInputAnswersNothing) {
    std::vector<uint8_t> good = Rgba(8, 8).clear(3, 3).png(PNG_RESOLUTION_METER);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> corrupt = good;
    // Flips all eight bits of one byte in the middle, keeping the length unchanged.
    corrupt[good.size() / 2] ^= 0xFF;
    std::vector<uint8_t> garbage(64, 'x');
    for (const std::vector<uint8_t>* bytes : {&truncated, &corrupt, &garbage}) {
        // Nonzero values beforehand, so that a width still at 1 shows the failed call left it
        // alone.
        PngImageInfo info{1, 2, 3, 4};
        PngRenderContext c{16, 1};
        EXPECT_EQ(DecodePngAlpha(bytes->data(), bytes->size(), &c, &info), nullptr);
        EXPECT_EQ(info.width, 1u);
    }
    PngImageInfo info{1, 2, 3, 4};
    EXPECT_EQ(ReadPngResolution(garbage.data(), garbage.size(), nullptr, &info), 0);
    // 20 bytes hold the signature (8), the length and type of IHDR (8) and the width (4), so the
    // header breaks off before the height.
    EXPECT_EQ(ReadPngResolution(truncated.data(), 20, nullptr, &info), 0);
    EXPECT_EQ(info.width, 1u);
}

TEST(PngAlpha, ResolutionOnlyInMetres) {
    struct Case {
        int unit;
        int32_t found;
        uint32_t x;
    } cases[] = {{PNG_RESOLUTION_METER, 1, 3780}, {PNG_RESOLUTION_UNKNOWN, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        // The one transparent pixel makes the decoder answer a plane further down. Unit -1 leaves
        // pHYs out, whereas PNG_RESOLUTION_UNKNOWN writes it with a bare aspect ratio; neither
        // gives a resolution.
        std::vector<uint8_t> png = Rgba(4, 4).clear(0, 0).png(c.unit);
        PngImageInfo info{};
        EXPECT_EQ(ReadPngResolution(png.data(), png.size(), nullptr, &info), c.found) << c.unit;
        EXPECT_EQ(info.xPixelsPerMetre, c.x);
        PngImageInfo decoded{};
        uint8_t* plane = Decode(png, 16, 1, &decoded);
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(decoded.xPixelsPerMetre, c.x);
        EXPECT_EQ(decoded.width, 4u);
        std::free(plane);
    }
}

// Adds a reader that reports a PNG file as it is stored: no colour or depth conversion is asked
// for, so depth and colour type are those the writer chose.
class OpaquePngTest : public PdfTest {
protected:
    struct Read {
        png_uint_32 width = 0, height = 0;
        int depth = 0, colorType = -1, interlace = -1;
        bool phys = false;
        std::string text;
        std::vector<uint8_t> firstRow;
    };
    static Read ReadFile(const std::string& file) {
        Read r;
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return r;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            std::fclose(f);
            // A fresh Read drops whatever was filled in before the error. Its zero size and colour
            // type -1 then fail the comparisons in the test.
            return Read{};
        }
        png_init_io(png, f);
        png_read_info(png, info);
        // Has to come before png_read_update_info, so that png_read_image can merge the Adam7
        // passes into full rows.
        png_set_interlace_handling(png);
        png_get_IHDR(png, info, &r.width, &r.height, &r.depth, &r.colorType, &r.interlace, nullptr, nullptr);
        r.phys = png_get_valid(png, info, PNG_INFO_pHYs);
        png_textp text;
        int count = 0;
        // Copied here because libpng owns the text and frees it along with the info struct.
        if (png_get_text(png, info, &text, &count) > 0) r.text = text[0].text;
        png_read_update_info(png, info);
        std::vector<uint8_t> all(png_get_rowbytes(png, info) * r.height);
        std::vector<png_bytep> rows(r.height);
        for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = all.data() + y * png_get_rowbytes(png, info);
        png_read_image(png, rows.data());
        r.firstRow.assign(all.begin(), all.begin() + long(png_get_rowbytes(png, info)));
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return r;
    }
};

TEST_F(OpaquePngTest, SixteenBitGreyWithAlphaBecomesEightBitRgb) {
    PngSpec s;
    s.width = 3;
    s.height = 2;
    s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    s.bitDepth = 16;
    s.interlaced = true;
    s.physUnit = PNG_RESOLUTION_METER;
    s.text = "slide art";
    std::vector<uint8_t> samples(3 * 2 * 4, 0);
    // Each pixel is 40 00 10 00: grey 0x4000, alpha 0x1000. The low alpha tells dropping from
    // blending: blended on white the grey would come out near 0xF3, on black near 0x04.
    for (size_t i = 0; i < samples.size(); i += 4) samples[i] = 0x40, samples[i + 2] = 0x10;  // grey 0x40xx, alpha low
    std::string out = path("opaque.png");
    std::vector<uint8_t> source = Encode(s, samples);
    ASSERT_EQ(WriteOpaquePngFile(source.data(), source.size(), windows_path(out).c_str()), 0);
    Read r = ReadFile(out);
    EXPECT_EQ(r.width, 3u);
    EXPECT_EQ(r.height, 2u);
    EXPECT_EQ(r.depth, 8);
    EXPECT_EQ(r.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(r.interlace, PNG_INTERLACE_ADAM7);
    EXPECT_TRUE(r.phys);
    EXPECT_EQ(r.text, "slide art");
    // Three pixels of three bytes; grey 0x40 is repeated in red, green and blue, untouched by the
    // alpha.
    EXPECT_EQ(r.firstRow, std::vector<uint8_t>(9, 0x40));
}

TEST_F(OpaquePngTest, AFailureLeavesTheExistingFileAlone) {
    std::string out = path("keep.png");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // writer runs.
    std::ofstream(out) << "earlier";
    std::vector<uint8_t> good = Rgba(8, 8).png();
    // The last 20 bytes are the IEND chunk (12), the CRC of the image data (4) and its last 4
    // bytes. Header and most of the data stay readable, so the error comes late.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() - 20));
    EXPECT_EQ(WriteOpaquePngFile(truncated.data(), truncated.size(), windows_path(out).c_str()), 1);
    std::ifstream in(out);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "earlier");
    // A failed write must not leave a partial file behind either.
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    EXPECT_EQ(WriteOpaquePngFile(good.data(), good.size(), windows_path(path("no/such/dir.png")).c_str()), 1);
}

}  // namespace
