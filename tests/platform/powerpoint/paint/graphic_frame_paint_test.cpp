// Graphic frames other than tables paint what they hold, inside their own
// frame: charts from their cached values, a SmartArt diagram from its cached
// drawing, an object from its preview picture, an equation from its
// fallback picture, and a chart of a type not drawn as its frame and title.
// Slides are rendered at one pixel per point and their pixels counted.
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <functional>

#include "deck_fixture.h"
#include "pdf_probe.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/slide_base.h"
#include "powerpoint/paint/slide_painter.h"

using namespace powerpoint;

namespace {

struct Box {
    int left, top, right, bottom;  // pixels, right and bottom excluded
};

struct Image {
    cairo_surface_t* surface = nullptr;
    ~Image() {
        if (surface) cairo_surface_destroy(surface);
    }
    std::uint32_t at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
    }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
};

bool close_to(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

// Pixels of `rgb` in the box (the whole image when none), and their extent.
struct Count {
    int pixels = 0;
    Box extent{1 << 20, 1 << 20, -1, -1};
};

Count count(const Image& img, std::uint32_t rgb, std::optional<Box> box = {}) {
    Box b = box.value_or(Box{0, 0, img.width(), img.height()});
    Count c;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (close_to(img.at(x, y), rgb)) {
                ++c.pixels;
                c.extent = {std::min(c.extent.left, x), std::min(c.extent.top, y), std::max(c.extent.right, x + 1),
                            std::max(c.extent.bottom, y + 1)};
            }
    return c;
}

struct GraphicFrames : ::testing::Test {
    static inline std::unique_ptr<model::Presentation> deck;
    static void SetUpTestSuite() { deck = model::load_presentation(fixtures::build_deck("graphic_frames")); }
    static void TearDownTestSuite() { deck.reset(); }

    // Slide `n` (1-based) at 1 px per point.
    Image render(int n, paint::PaintListener* listener = nullptr) {
        Image img;
        img.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 960, 540);
        cairo_t* cr = cairo_create(img.surface);
        paint::PaintOptions options;
        options.listener = listener;
        paint::SlidePainter painter(*deck, options);
        painter.paint_slide(cr, *deck->slides[size_t(n - 1)]);
        cairo_destroy(cr);
        cairo_surface_flush(img.surface);
        return img;
    }

    // The text pdftotext reads from slide `n` painted into a PDF.
    std::string text_of(int n) {
        const std::string pdf = fixtures::temp_dir() + "/slide" + std::to_string(n) + ".pdf";
        cairo_surface_t* s = cairo_pdf_surface_create(pdf.c_str(), 960, 540);
        cairo_t* cr = cairo_create(s);
        paint::SlidePainter painter(*deck);
        painter.paint_slide(cr, *deck->slides[size_t(n - 1)]);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return probe::run("pdftotext -layout '" + pdf + "' - 2>&1");
    }
};

constexpr std::uint32_t kRed = 0xFF0000, kAccent2 = 0xED7D31, kGreen = 0x00FF00, kBlue = 0x0000FF;
// Every chart frame of the deck stands at (100, 100), 400 x 300 pt; its
// legend takes the bottom 30 pt.
constexpr Box kFrame{100, 100, 500, 400};
constexpr Box kPlot{100, 100, 500, 370};

Box inset(const Box& b, int by) { return {b.left + by, b.top + by, b.right - by, b.bottom - by}; }
int area(const Box& b) { return (b.right - b.left) * (b.bottom - b.top); }

TEST_F(GraphicFrames, ColumnChartDrawsEachSeriesInItsColourAndHeightWithinItsFrame) {
    Image img = render(1);
    // The first series takes its own red, the second the theme's second accent.
    const Count red = count(img, kRed), orange = count(img, kAccent2);
    ASSERT_GT(red.pixels, 500);
    ASSERT_GT(orange.pixels, 500);
    for (const Count& c : {red, orange}) {
        EXPECT_GE(c.extent.left, kFrame.left);
        EXPECT_LE(c.extent.right, kFrame.right);
        EXPECT_GE(c.extent.top, kFrame.top);
        EXPECT_LE(c.extent.bottom, kFrame.bottom);
    }
    // North (left half) holds red 4 beside orange 1, South the other way round;
    // the red column comes first in its band.
    const Box north{kPlot.left, kPlot.top, 300, kPlot.bottom}, south{300, kPlot.top, kPlot.right, kPlot.bottom};
    const Count red_north = count(img, kRed, north), orange_north = count(img, kAccent2, north);
    EXPECT_GT(red_north.pixels, 3 * count(img, kRed, south).pixels);
    EXPECT_GT(count(img, kAccent2, south).pixels, 3 * orange_north.pixels);
    EXPECT_LT(red_north.extent.left, orange_north.extent.left);
    // Both columns stand on one baseline, the taller four times the shorter.
    EXPECT_NEAR(red_north.extent.bottom, orange_north.extent.bottom, 1);
    const double tall = red_north.extent.bottom - red_north.extent.top;
    const double short_ = orange_north.extent.bottom - orange_north.extent.top;
    EXPECT_NEAR(tall / short_, 4.0, 0.2);

    const std::string text = text_of(1);
    for (const char* word : {"Sales", "North", "South", "Red", "Orange"})
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
}

TEST_F(GraphicFrames, StackedBarsRunFromTheAxisOneAfterAnother) {
    Image img = render(5);
    const Count red = count(img, kRed, kPlot), orange = count(img, kAccent2, kPlot);
    ASSERT_GT(red.pixels, 200);
    ASSERT_GT(orange.pixels, 200);
    // Red 1 then orange 3 on a 0..4 axis: the orange bar starts where red ends
    // and is three times as long, on the same row.
    EXPECT_NEAR(orange.extent.left, red.extent.right, 1.5);
    EXPECT_NEAR(double(orange.extent.right - orange.extent.left) / (red.extent.right - red.extent.left), 3.0, 0.15);
    EXPECT_EQ(red.extent.top, orange.extent.top);
    EXPECT_EQ(red.extent.bottom, orange.extent.bottom);
    // The second series labels its value in the label's own number format.
    EXPECT_NE(text_of(5).find("3.0"), std::string::npos) << text_of(5);
}

TEST_F(GraphicFrames, ALineOnASecondAxisIsScaledByThatAxis) {
    Image img = render(6);
    const Count columns = count(img, kRed, kPlot), line = count(img, kBlue, kPlot);
    ASSERT_GT(columns.pixels, 200);
    ASSERT_GT(line.pixels, 50);
    // Columns of 100 and 200 on the left axis (0 to 250), the line from 100 %
    // down to 50 % on the right one (0 to 100 %): it starts above the taller
    // column and ends well clear of the columns' baseline.
    const double height = columns.extent.bottom - columns.extent.top;
    EXPECT_LT(line.extent.top, columns.extent.top - height * 0.1);
    EXPECT_LT(line.extent.bottom, columns.extent.bottom - height * 0.4);
    const std::string text = text_of(6);
    for (const char* label : {"250", "100%", "50%"})
        EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
}

TEST_F(GraphicFrames, PieSlicesGoClockwiseFromTwelveInTheirPointColours) {
    Image img = render(2);
    const Count first = count(img, kGreen, kPlot), second = count(img, kBlue, kPlot);
    ASSERT_GT(first.pixels, 1000);
    // Two equal slices: the first on the right of twelve o'clock, the second on the left.
    EXPECT_NEAR(double(first.pixels) / second.pixels, 1.0, 0.05);
    EXPECT_GE(first.extent.left, second.extent.right - 2);
    EXPECT_NE(text_of(2).find("A"), std::string::npos);
}

TEST_F(GraphicFrames, SmartArtDrawsItsCachedDrawingRelativeToTheFrame) {
    Image img = render(3);
    const Count green = count(img, kGreen);
    // The drawing's shape at (50, 50) in the frame at (100, 100), 100 pt square.
    EXPECT_EQ(green.extent.left, 150);
    EXPECT_EQ(green.extent.top, 150);
    EXPECT_EQ(green.extent.right, 250);
    EXPECT_EQ(green.extent.bottom, 250);
    EXPECT_NE(text_of(3).find("Node"), std::string::npos);
}

TEST_F(GraphicFrames, ObjectsEquationsAndInkShowTheirPicturesAndAnUndrawnChartItsFrameAndTitle) {
    Image img = render(4);
    // The object's preview fills its frame, the equation's and the ink's
    // fallback pictures their own (their edges blend with the white around them).
    const Box object{100, 100, 300, 200}, equation{400, 100, 500, 150}, ink{600, 100, 700, 150};
    int inside = 0;
    for (const Box& b : {object, equation, ink}) {
        EXPECT_EQ(count(img, kBlue, inset(b, 2)).pixels, area(inset(b, 2)));
        inside += count(img, kBlue, b).pixels;
    }
    EXPECT_EQ(count(img, kBlue).pixels, inside);
    // The surface chart: not nothing, its title in its frame.
    EXPECT_GT(count(img, 0xFFFFFF, Box{100, 300, 400, 500}).pixels, 0);
    EXPECT_LT(count(img, 0xFFFFFF, Box{100, 300, 400, 500}).pixels, 300 * 200);
    EXPECT_NE(text_of(4).find("Surface"), std::string::npos);
}

// What a frame holds is painted between its begin_shape and end_shape, as
// any shape's paint is, and the shapes and text inside it are not reported
// as shapes or paragraphs of the slide. (The master's own shapes are left out.)
struct Recorder : paint::PaintListener {
    std::function<int()> ink;
    std::vector<std::string> events;
    int before = 0, inside = 0;
    bool on_slide = false;
    void begin_shape(cairo_t*, const model::Shape& s) override {
        on_slide = s.owner && s.owner->kind == model::SheetKind::Slide;
        if (!on_slide) return;
        before = ink();
        events.push_back("shape " + std::string(s.name.begin(), s.name.end()));
    }
    void end_shape(cairo_t*, const model::Shape&) override {
        if (on_slide) inside = ink() - before;
    }
    void begin_paragraph(cairo_t*, const model::Shape&, int) override {
        if (on_slide) events.push_back("paragraph");
    }
};

TEST_F(GraphicFrames, AFramesContentIsPaintedAsPartOfItsShape) {
    for (int n : {1, 3, 4}) {
        Image img;
        img.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 960, 540);
        Recorder rec;
        auto ink = [&] {
            cairo_surface_flush(img.surface);
            return img.width() * img.height() - count(img, 0xFFFFFF).pixels;
        };
        rec.ink = ink;
        cairo_t* cr = cairo_create(img.surface);
        paint::PaintOptions options;
        options.listener = &rec;
        paint::SlidePainter(*deck, options).paint_slide(cr, *deck->slides[size_t(n - 1)]);
        cairo_destroy(cr);
        for (const auto& e : rec.events) EXPECT_EQ(e.rfind("shape ", 0), 0u) << "slide " << n << ": " << e;
        EXPECT_EQ(rec.events.size(), deck->slides[size_t(n - 1)]->shapes.size()) << n;
        // The last shape's paint is what its frame drew: all of the slide's ink after it began.
        EXPECT_GT(rec.inside, 0) << n;
        EXPECT_EQ(ink() - rec.before, rec.inside) << n;
    }
}

}  // namespace
