// Picture bytes to surfaces: PNG and JPEG (made by Pillow) decode, damaged
// or foreign bytes give null, never a crash; a JPEG keeps its bytes for the
// PDF; every other format comes out the right way round.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "deck_fixture.h"
#include "pdf_probe.h"
#include "picture_samples.h"
#include "powerpoint/paint/image_decoder.h"

using namespace powerpoint::paint;

namespace {

std::string pillow_image(const std::string& format, const std::string& mode) {
    std::string file = fixtures::temp_dir() + "/img";
    probe::run("/usr/bin/python3 -c \"from PIL import Image; Image.new('" + mode + "', (40, 30), " +
               (mode == "CMYK" ? "(0, 255, 255, 0)" : "(255, 0, 0)") + ").save('" + file + "', '" + format + "')\"");
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ImageDecoder, DecodesPngAndJpegAndRefusesTheRest) {
    const std::string png = pillow_image("PNG", "RGB"), jpeg = pillow_image("JPEG", "RGB"),
                      cmyk = pillow_image("JPEG", "CMYK");
    ASSERT_GT(png.size(), 8u);
    ASSERT_GT(jpeg.size(), 100u);
    const struct {
        const char* name;
        std::string bytes;
        bool decodes;
        bool keeps_jpeg;
    } cases[] = {
        {"png", png, true, false},
        {"jpeg", jpeg, true, true},
        {"cmyk jpeg", cmyk, true, false},
        {"truncated png", png.substr(0, png.size() / 2), false, false},
        {"truncated jpeg header", jpeg.substr(0, 20), false, false},
        {"empty", "", false, false},
        {"gif", "GIF89a\x01\x00\x01\x00", false, false},
    };
    for (const auto& c : cases) {
        cairo_surface_t* s = decode_image(c.bytes);
        EXPECT_EQ(s != nullptr, c.decodes) << c.name;
        if (!s) continue;
        EXPECT_EQ(cairo_image_surface_get_width(s), 40) << c.name;
        EXPECT_EQ(cairo_image_surface_get_height(s), 30) << c.name;
        const unsigned char* data = nullptr;
        unsigned long length = 0;
        cairo_surface_get_mime_data(s, CAIRO_MIME_TYPE_JPEG, &data, &length);
        EXPECT_EQ(length == c.bytes.size(), c.keeps_jpeg) << c.name;
        cairo_surface_flush(s);
        auto pixel = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s)) & 0xFFFFFF;
        EXPECT_GT(pixel >> 16, 0xF0u) << c.name;  // red
        EXPECT_LT(pixel & 0xFFFF, 0x1010u) << c.name;
        cairo_surface_destroy(s);
    }
}

std::uint32_t pixel_at(cairo_surface_t* s, double fx, double fy) {
    cairo_surface_flush(s);
    int x = static_cast<int>(cairo_image_surface_get_width(s) * fx),
        y = static_cast<int>(cairo_image_surface_get_height(s) * fy);
    return *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                   y * cairo_image_surface_get_stride(s) + x * 4);
}

// Each format of a 40 x 20 picture, red left and blue right: told by its
// bytes, drawn with its aspect, halves in place; damaged copies give null.
TEST(ImageDecoder, EveryFormatDecodesTheRightWayRound) {
    const struct {
        const char* name;
        std::string bytes;
        PictureFormat format;
    } cases[] = {
        {"gif", samples::pillow_split("GIF"), PictureFormat::Gif},
        {"tiff", samples::pillow_split("TIFF"), PictureFormat::Tiff},
        {"bmp", samples::pillow_split("BMP"), PictureFormat::Bmp},
        {"webp", samples::pillow_split("WEBP"), PictureFormat::Webp},
        {"svg", samples::svg_split(), PictureFormat::Svg},
        {"emf", samples::emf_split(), PictureFormat::Emf},
        {"wmf", samples::wmf_split(), PictureFormat::Wmf},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picture_format(c.bytes), c.format) << c.name;
        cairo_surface_t* s = decode_image(c.bytes);
        ASSERT_NE(s, nullptr) << c.name;
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        EXPECT_NEAR(static_cast<double>(w) / h, 2.0, 0.1) << c.name << " " << w << "x" << h;
        EXPECT_EQ(pixel_at(s, 0.25, 0.5), 0xFFFF0000u) << c.name;
        EXPECT_EQ(pixel_at(s, 0.75, 0.5), 0xFF0000FFu) << c.name;
        cairo_surface_destroy(s);
        cairo_surface_t* broken = decode_image(c.bytes.substr(0, c.bytes.size() / 3));
        EXPECT_EQ(broken, nullptr) << c.name << " truncated";
        if (broken) cairo_surface_destroy(broken);
    }
}

// A few bytes claiming a canvas of gigabytes are refused before anything
// is allocated for it.
TEST(ImageDecoder, PicturesClaimingHugeCanvasesAreRefused) {
    samples::Bytes gif;
    gif.s = "GIF89a";
    gif.u16(0xFFFF).u16(0xFFFF);
    gif.s += std::string("\0\0\0;", 4);
    samples::Bytes bmp;
    bmp.s = "BM";
    bmp.u32(58).u32(0).u32(54).u32(40).u32(30000).u32(30000).u16(1).u16(24);
    bmp.s.resize(58, '\0');
    for (const auto& [name, bytes] : {std::pair{"gif", gif.s}, std::pair{"bmp", bmp.s}}) {
        cairo_surface_t* s = decode_image(bytes);
        EXPECT_EQ(s, nullptr) << name;
        if (s) cairo_surface_destroy(s);
    }
}

TEST(ImageDecoder, PngEncodingWritesPhysicalSize) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    std::string png = encode_png(s, 300);
    cairo_surface_destroy(s);
    // pHYs right after IHDR: length 9, 11811 pixels per metre both ways, unit metre.
    ASSERT_GT(png.size(), 54u);
    EXPECT_EQ(png.substr(37, 4), "pHYs");
    EXPECT_EQ(png.substr(41, 9), std::string("\x00\x00\x2e\x23\x00\x00\x2e\x23\x01", 9));
    cairo_surface_t* back = decode_image(png);
    ASSERT_NE(back, nullptr);  // the CRC is right, or cairo would refuse it
    cairo_surface_destroy(back);
}

}  // namespace
