// Pictures of one shape, read back with Pillow (Debian's python3-pil): the
// size covers the shape's paint, the pHYs chunk gives its physical size,
// the pixels are the shape's.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "deck_fixture.h"
#include "pdf_probe.h"
#include "picture_samples.h"
#include "powerpoint/model/load.h"
#include "powerpoint/paint/clipboard_copy.h"
#include "powerpoint/paint/shape_picture.h"
#include "powerpoint/paint/slide_painter.h"
#include "win/clipboard.h"
#include "win/memory.h"

using namespace powerpoint;

namespace {

// "width height dpi_x centre_rgba bottom_rgba" of a PNG file (bottom: 3 pixels above the middle of the last row).
std::string describe(const std::string& file) {
    return probe::run(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "c = im.convert('RGBA'); w, h = im.size; "
        "print(w, h, round(im.info.get('dpi', (0, 0))[0]), c.getpixel((w // 2, h // 2)), c.getpixel((w // 2, h - 3)))\" '" +
        file + "' 2>&1");
}

struct ShapePicture : ::testing::Test {
    std::unique_ptr<model::Presentation> deck = model::load_presentation(fixtures::build_deck("basic"));
    std::string dir = fixtures::temp_dir();
    // "Next Button": 100 x 50 pt at (10, 20), accent 2 fill (ED7D31), a 1 pt dashed line.
    model::Shape& button = *deck->slides[0]->shapes[2];
};

TEST_F(ShapePicture, CopyPngCoversThePaintAndSaysItsPhysicalSize) {
    std::string png = paint::shape_png(*deck, button);
    ASSERT_FALSE(png.empty());
    std::ofstream(dir + "/copy.png", std::ios::binary) << png;
    // 101 x 51 pt with the line's outer half, at 96 dpi.
    EXPECT_EQ(describe(dir + "/copy.png"), "135 68 96 (237, 125, 49, 255) (237, 125, 49, 255)\n");

    // An outer shadow straight down: the picture grows by its offset and blur.
    const struct {
        double distance, blur;
        const char* expected;
    } shadows[] = {{6, 0, "135 76 96 (237, 125, 49, 255) (0, 0, 0, 255)\n"},
                   // The blur's reach is in the picture but left clear: shadows print as sharp copies.
                   {6, 3, "143 80 96 (237, 125, 49, 255) (0, 0, 0, 0)\n"}};
    for (const auto& c : shadows) {
        button.effects.shadow.present = true;
        button.effects.shadow.distance = model::points_to_emu(c.distance);
        button.effects.shadow.blur = model::points_to_emu(c.blur);
        button.effects.shadow.direction = 90 * 60000;
        button.effects.shadow.color = model::Color::from_rgb(0);
        std::ofstream(dir + "/shadow.png", std::ios::binary | std::ios::trunc) << paint::shape_png(*deck, button);
        EXPECT_EQ(describe(dir + "/shadow.png"), c.expected) << c.blur;
    }
}

// A path gradient starts from the middle of its focus rectangle: white at
// the focus, black at the farthest corner.
TEST_F(ShapePicture, PathGradientsGrowFromTheirFocus) {
    button.fill = model::Fill{};
    button.fill.kind = model::Fill::Kind::Gradient;
    button.fill.gradient_path = "circle";
    button.fill.stops = {{0, model::Color::from_rgb(0xFFFFFF)}, {100000, model::Color::from_rgb(0x000000)}};
    const struct {
        int top, bottom;
        bool centre_brighter;
    } cases[] = {{0, 0, true}, {100000, 0, false}};
    for (const auto& c : cases) {
        button.fill.focus_left = button.fill.focus_right = 50000;
        button.fill.focus_top = c.top;
        button.fill.focus_bottom = c.bottom;
        std::ofstream(dir + "/gradient.png", std::ios::binary | std::ios::trunc) << paint::shape_png(*deck, button);
        std::istringstream said(describe(dir + "/gradient.png"));
        int w = 0, h = 0, dpi = 0, centre = 0, bottom = 0;
        char skip = 0;
        said >> w >> h >> dpi >> skip >> centre >> skip;
        said.ignore(64, '(');
        said >> bottom;
        EXPECT_EQ(centre > bottom, c.centre_brighter) << c.top << ": centre " << centre << ", bottom " << bottom;
    }
}

TEST_F(ShapePicture, ExportWritesTheAskedSizeKeepingTheAspect) {
    const struct {
        int w, h;
        const char* size;
    } cases[] = {{0, 0, "135 68"}, {404, 0, "404 204"}, {0, 102, "202 102"}, {50, 50, "50 50"}};
    for (const auto& c : cases) {
        std::string file = dir + "/export.png";
        ASSERT_TRUE(paint::export_shape_png(*deck, button, file, c.w, c.h));
        EXPECT_EQ(describe(file).substr(0, std::string(c.size).size()), c.size);
    }
    // A range: the button and the title's text box (10 x 20 .. 110 x 70 and the title placeholder) together.
    const model::Shape& title = *deck->slides[0]->shapes[0];
    paint::SlidePainter painter(*deck);
    model::RectPt t = painter.painted_extent(title);
    double l = std::min(9.5, t.left), r = std::max(110.5, t.left + t.width);
    ASSERT_TRUE(paint::export_shapes_png(*deck, {&button, &title}, dir + "/range.png"));
    std::string range = describe(dir + "/range.png");
    EXPECT_EQ(range.substr(0, range.find(' ')), std::to_string(static_cast<int>(std::ceil((r - l) * 96 / 72))));
    EXPECT_FALSE(paint::export_shape_png(*deck, button, dir + "/no/such/folder/x.png"));
    model::Shape empty;
    EXPECT_FALSE(paint::export_shape_png(*deck, empty, dir + "/empty.png"));
    EXPECT_TRUE(paint::shape_png(*deck, empty).empty());
}

TEST_F(ShapePicture, CopyPutsThePngOnTheClipboard) {
    ASSERT_TRUE(paint::copy_shape_to_clipboard(button));
    UINT png = RegisterClipboardFormatW(u"PNG");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(png);
    ASSERT_NE(data, nullptr);
    std::string bytes(static_cast<const char*>(GlobalLock(data)), GlobalSize(data));
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(bytes, paint::shape_png(*deck, button));

    model::Shape orphan;  // no presentation to read its pictures from
    EXPECT_FALSE(paint::copy_shape_to_clipboard(orphan));
}

// A shape that names theme styles (p:style) takes the theme's fill, line and
// effect styles, phClr standing for the reference's colour.
TEST_F(ShapePicture, StyleReferencesTakeTheThemesFormatScheme) {
    const model::Theme* theme = deck->slides[0]->theme();
    ASSERT_NE(theme, nullptr);
    std::string& part = deck->package.parts[theme->part_name];
    const std::string fmt =
        "<a:fmtScheme name=\"T\"><a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
        "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:noFill/></a:fillStyleLst>"
        "<a:lnStyleLst><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
        "<a:effectStyleLst><a:effectStyle><a:effectLst><a:outerShdw dist=\"76200\" dir=\"5400000\">"
        "<a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst></a:effectStyle></a:effectStyleLst>"
        "<a:bgFillStyleLst/></a:fmtScheme>";
    size_t at = part.find("<a:fmtScheme"), end = part.find("</a:fmtScheme>");
    ASSERT_NE(at, std::string::npos);
    part.replace(at, end + 14 - at, fmt);

    button.fill_written = false;
    button.line = {};
    button.style.fill = {1, model::Color::from_rgb(0x336699), true};
    button.style.line = {1, model::Color::from_rgb(0x000000), true};
    const struct {
        int fill, effect;
        const char* expected;
    } cases[] = {
        // 3 pt line: 103 x 53 pt; the centre is the reference's colour.
        {1, 0, "138 71 96 (51, 102, 153, 255)"},
        {2, 0, "138 71 96 (0, 255, 0, 255)"},
        {3, 0, "138 71 96 (0, 0, 0, 0)"},
        // The effect style's shadow, 6 pt down.
        {1, 1, "138 79 96 (51, 102, 153, 255)"},
    };
    for (const auto& c : cases) {
        button.style.fill.index = c.fill;
        button.style.effect = {c.effect, model::Color::from_rgb(0), c.effect > 0};
        std::ofstream(dir + "/styled.png", std::ios::binary | std::ios::trunc) << paint::shape_png(*deck, button);
        EXPECT_EQ(describe(dir + "/styled.png").substr(0, std::string(c.expected).size()), c.expected) << c.fill;
    }
}

// A picture shows the part of its image its crop leaves, recoloured as its
// blip says.
TEST_F(ShapePicture, PicturesShowTheirCropAndRecolouring) {
    std::string file = dir + "/split.png";
    probe::run(
        "/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGB', (40, 20), (255, 0, 0)); "
        "im.paste((0, 0, 255), (20, 0, 40, 20)); im.save('" +
        file + "')\"");
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    deck->package.parts["/ppt/media/split.png"] = bytes.str();
    model::Shape& picture = *deck->slides[1]->shapes[1];  // "Picture 7", 3000000 x 2000000 EMU
    picture.picture.target = "/ppt/media/split.png";
    picture.picture.crop_top = 0;
    const struct {
        int crop_left;
        int brightness;
        bool grayscale;
        const char* quarter;  // the pixel a quarter of the way across
    } cases[] = {{0, 0, false, "(255, 0, 0, 255)"},
                 {50000, 0, false, "(0, 0, 255, 255)"},
                 {50000, 0, true, "(29, 29, 29, 255)"},
                 {0, 50000, false, "(255, 128, 128, 255)"}};
    for (const auto& c : cases) {
        picture.picture.crop_left = c.crop_left;
        picture.picture.brightness = c.brightness;
        picture.picture.grayscale = c.grayscale;
        std::string png = paint::shape_png(*deck, picture);
        std::ofstream(dir + "/pic.png", std::ios::binary | std::ios::trunc) << png;
        std::string px = probe::run(
            "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + dir +
            "/pic.png').convert('RGBA'); w, h = im.size; print(im.getpixel((w // 4, h // 2)))\"");
        EXPECT_EQ(px, std::string(c.quarter) + "\n") << c.crop_left << " " << c.grayscale;
    }
}

// A picture of every format fills its frame the right way round (red left,
// blue right); its SVG is drawn in place of its PNG fallback; bytes that do
// not decode paint a visible placeholder instead of nothing.
TEST_F(ShapePicture, PicturesOfEveryFormatPaintInTheirFrame) {
    model::Shape& picture = *deck->slides[1]->shapes[1];  // "Picture 7", 3000000 x 2000000 EMU
    picture.picture.crop_left = picture.picture.crop_top = picture.picture.crop_right = picture.picture.crop_bottom = 0;
    picture.picture.brightness = 0;
    auto quarters = [&](const std::string& part, const std::string& bytes, const std::string& svg) {
        deck->package.parts[part] = bytes;
        picture.picture.target = part;
        picture.picture.svg_target.clear();
        if (!svg.empty()) {
            deck->package.parts[part + ".svg"] = svg;
            picture.picture.svg_target = part + ".svg";
        }
        std::ofstream(dir + "/pic.png", std::ios::binary | std::ios::trunc) << paint::shape_png(*deck, picture);
        return probe::run("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + dir +
                          "/pic.png').convert('RGB'); w, h = im.size; print(im.getpixel((w // 4, h // 2)), "
                          "im.getpixel((3 * w // 4, h // 2)), im.getpixel((w // 8, h // 2)))\"");
    };
    const std::string split = "(255, 0, 0) (0, 0, 255) ";
    const struct {
        const char* name;
        std::string bytes, svg, expected;
    } cases[] = {
        {"gif", samples::pillow_split("GIF"), "", split + "(255, 0, 0)\n"},
        {"tiff", samples::pillow_split("TIFF"), "", split + "(255, 0, 0)\n"},
        {"bmp", samples::pillow_split("BMP"), "", split + "(255, 0, 0)\n"},
        {"webp", samples::pillow_split("WEBP"), "", split + "(255, 0, 0)\n"},
        {"svg", samples::svg_split(), "", split + "(255, 0, 0)\n"},
        {"emf", samples::emf_split(), "", split + "(255, 0, 0)\n"},
        {"wmf", samples::wmf_split(), "", split + "(255, 0, 0)\n"},
        {"svg over its png", samples::pillow_split("PNG"), samples::svg_split("#00ff00", "#00ff00"),
         "(0, 255, 0) (0, 255, 0) (0, 255, 0)\n"},
        {"svg that does not draw, its png", samples::pillow_split("PNG"), "<svg", split + "(255, 0, 0)\n"},
        // The placeholder: light gray, crossed corner to corner (the points are off the cross).
        {"undecodable", "not a picture at all", "", "(242, 242, 242) (242, 242, 242) (242, 242, 242)\n"},
    };
    int n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(quarters("/ppt/media/sample" + std::to_string(++n), c.bytes, c.svg), c.expected) << c.name;
}

// A picture fill draws its SVG in place of its PNG too.
TEST_F(ShapePicture, PictureFillsPreferTheirSvg) {
    deck->package.parts["/ppt/media/fill.png"] = samples::pillow_split("PNG");
    deck->package.parts["/ppt/media/fill.svg"] = samples::svg_split("#00ff00", "#00ff00");
    button.fill_written = true;
    button.fill.kind = model::Fill::Kind::Picture;
    button.fill.picture_target = "/ppt/media/fill.png";
    for (const char* svg : {"/ppt/media/fill.svg", ""}) {
        button.fill.picture_svg_target = svg;
        std::ofstream(dir + "/fill.png", std::ios::binary | std::ios::trunc) << paint::shape_png(*deck, button);
        std::string px = probe::run(
            "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + dir +
            "/fill.png').convert('RGB'); w, h = im.size; print(im.getpixel((w // 4, h // 2)))\"");
        EXPECT_EQ(px, *svg ? "(0, 255, 0)\n" : "(255, 0, 0)\n") << svg;
    }
}

}  // namespace
