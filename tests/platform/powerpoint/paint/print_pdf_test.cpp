// The printed pages: slide placement on the paper, marker lines as separate
// two-point paths where the model puts them, hairlines, the white background
// as the first filled path, and the text in reading order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "deck_fixture.h"
#include "pdf_probe.h"
#include "powerpoint/model/edits.h"
#include "powerpoint/model/load.h"
#include "powerpoint/print/print_converter.h"

using namespace powerpoint;
using namespace powerpoint::model;

namespace {

// Bounds hold the top-left corner and a size that is not negative, so the direction survives only
// in the flips: (136, 100) to (100, 100) becomes left 100, top 100, width 36, height 0 with flip_h
// set. The returned reference is to the shape in the sheet, so a test can still change it before
// printing.
Shape& add_line(Presentation& deck, SlideBase& sheet, double x1, double y1, double x2, double y2, double weight) {
    auto s = std::make_unique<Shape>();
    s->kind = ShapeKind::Connector;
    s->preset_geometry = "line";
    Transform t;
    t.bounds = {points_to_emu(std::min(x1, x2)), points_to_emu(std::min(y1, y2)), points_to_emu(std::abs(x2 - x1)),
                points_to_emu(std::abs(y2 - y1))};
    t.flip_h = x2 < x1;
    t.flip_v = y2 < y1;
    s->xfrm = t;
    s->line.present = true;
    Fill black;
    black.kind = Fill::Kind::Solid;
    black.color = Color::from_rgb(0);
    s->line.fill = black;
    s->line.width = points_to_emu(weight);
    return add_shape(deck, sheet, std::move(s));
}

// Turns slide points, measured from the top left with y down, into PDF points, measured from the
// bottom left with y up, so that tests can state positions as the slide has them.
struct Mapping {
    print::PagePlacement place;
    // Slide point to PDF page space, as the add-in maps it back: orientation 1
    // puts slide x up the page and slide y to the right.
    std::pair<double, double> operator()(double x, double y) const {
        // A 720 x 540 slide fitted on Letter has scale 1.1, left 9 and bottom 0, so slide point
        // (100, 50) lands at (9 + 55, 0 + 110) = (64, 110). Neither axis is reversed here because
        // the page's 90 degree rotation turns the slide upright.
        if (place.orientation == 1) return {place.left + place.scale * y, place.bottom + place.scale * x};
        return {place.left + place.scale * x, place.bottom + place.height - place.scale * y};
    }
};

bool near(std::pair<double, double> a, std::pair<double, double> b, double tol = 0.02) {
    return std::abs(a.first - b.first) < tol && std::abs(a.second - b.second) < tol;
}

// The stroked two-point paths from `from` to `to` (either direction).
std::vector<probe::PaintedPath> lines_between(const probe::Page& page, std::pair<double, double> from,
                                              std::pair<double, double> to) {
    // Collects all matches instead of stopping at the first, so that a caller can require exactly
    // one and catch a marker drawn twice. A line merged into a longer path has more than two
    // points and does not match.
    std::vector<probe::PaintedPath> out;
    for (const auto& p : page.paths) {
        if (p.op != "S" || p.points.size() != 2) continue;
        if ((near(p.points[0], from) && near(p.points[1], to)) || (near(p.points[0], to) && near(p.points[1], from)))
            out.push_back(p);
    }
    return out;
}

// sw() and sh() read the deck at each call, so they follow a test that changes slide_size or
// replaces the deck; a value kept from before the change would map points wrongly.
struct PrintPdf : ::testing::Test {
    std::unique_ptr<Presentation> deck = load_presentation(fixtures::build_deck("basic"));
    std::string pdf = fixtures::temp_dir() + "/out.pdf";
    double sw() const { return emu_to_points(deck->slide_size.cx); }
    double sh() const { return emu_to_points(deck->slide_size.cy); }
};

TEST_F(PrintPdf, MarkerLinesAreSeparateTwoPointPathsWhereTheModelPutsThem) {
    struct Case {
        const char* name;
        print::Paper paper;
        Size slide;
        bool fit;
    };
    // 960 x 540 pt on Letter is turned and limited by its long side: min(612 / 540, 792 / 960) =
    // 0.825. The other two keep scale 1, one turned and one upright, so both branches of Mapping
    // are used.
    const Case cases[] = {
        {"16:9 on Letter, fitted", {612, 792}, {12192000, 6858000}, true},
        {"4:3 on A4, unscaled", {595.276, 841.89}, {9144000, 6858000}, false},
        {"portrait on Letter, unscaled", {612, 792}, {6858000, 9144000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded again on each pass because the markers are added to the deck; with the last
        // pass's markers still there, the search for exactly one line would find two. The slide
        // reference is taken afterwards because the assignment destroys the old deck.
        deck = load_presentation(fixtures::build_deck("basic"));
        deck->slide_size = c.slide;
        Slide& slide = *deck->slides[0];
        // The add-in's markers: begin (36 pt horizontal, weight 0), end (36 pt
        // vertical), the 72 pt master marker, and the full-slide diagonal.
        add_line(*deck, slide, 100, 100, 136, 100, 0);
        add_line(*deck, slide, 150, 100, 150, 136, 0.75);
        add_line(*deck, slide, 10, 20, 82, 20, 0);
        add_line(*deck, slide, 0, 0, sw(), sh(), 0);
        print::PrintJobSettings job;
        job.slides = {1};
        job.fit_to_page = c.fit;
        ASSERT_TRUE(print::write_print_pdf(*deck, job, c.paper, pdf).ok());
        auto pages = probe::pages(pdf);
        ASSERT_EQ(pages.size(), 1u);
        Mapping map{print::place_slide(c.paper, sw(), sh(), c.fit)};
        EXPECT_EQ(map.place.orientation, c.slide.cx >= c.slide.cy ? 1 : 2);
        const struct {
            double x1, y1, x2, y2;
            bool hairline;
        } markers[] = {
            {100, 100, 136, 100, true}, {150, 100, 150, 136, false}, {10, 20, 82, 20, true}, {0, 0, sw(), sh(), true}};
        // The "Next Button" rectangle fills exactly the box its bounds give.
        auto a = map(10, 20), b = map(110, 70);
        bool button = false;
        for (const auto& p : pages[0].paths) {
            if ((p.op != "f" && p.op != "B") || p.points.size() < 4)
                continue;  // cairo joins a fill and its stroke into B
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (auto [x, y] : p.points)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            // Mapping can swap which corner is lower, so the corners are sorted before comparing.
            // At scale 0.825 with left 83.25 and bottom 0, (10, 20) maps to (99.75, 8.25) and
            // (110, 70) to (141, 90.75); in the upright case y runs the other way.
            button |= near({x0, y0}, {std::min(a.first, b.first), std::min(a.second, b.second)}) &&
                      near({x1, y1}, {std::max(a.first, b.first), std::max(a.second, b.second)});
        }
        EXPECT_TRUE(button);
        for (const auto& m : markers) {
            auto found = lines_between(pages[0], map(m.x1, m.y1), map(m.x2, m.y2));
            ASSERT_EQ(found.size(), 1u) << "marker from (" << m.x1 << ", " << m.y1 << ")";
            EXPECT_EQ(found[0].kinds, (std::vector<std::string>{"m", "l"}));
            // In PDF a width of 0 asks for the thinnest line the device can draw, so a hairline
            // must have a small width above 0.
            if (m.hairline) {
                EXPECT_GT(found[0].line_width, 0.0);
                EXPECT_LT(found[0].line_width, 0.05);
            } else {
                // Line weights scale with the slide: 0.75 pt at 0.825 is 0.61875.
                EXPECT_NEAR(found[0].line_width, 0.75 * map.place.scale, 1e-3);
            }
        }
    }
}

TEST_F(PrintPdf, PagesAreThePaperWithTheSlideCentredAndTheBackgroundFirst) {
    const struct {
        print::Paper paper;
        bool fit;
    } cases[] = {{{612, 792}, true}, {{595.276, 841.89}, true}, {{612, 792}, false}};
    deck->slide_size = {9144000, 6858000};  // 720 x 540: fits a portrait page turned
    for (const auto& c : cases) {
        print::PrintJobSettings job;
        job.fit_to_page = c.fit;
        ASSERT_TRUE(print::write_print_pdf(*deck, job, c.paper, pdf).ok());
        auto pages = probe::pages(pdf);
        ASSERT_EQ(pages.size(), 2u);  // slide 2 is hidden
        print::PagePlacement place = print::place_slide(c.paper, sw(), sh(), c.fit);
        // The turned slide has its 540 pt side across the paper and its 720 pt side along it.
        // Letter gives min(1.133, 1.1) = 1.1, limited by the height; A4 gives min(1.102, 1.169) =
        // 1.102, limited by the width.
        if (c.fit)
            EXPECT_NEAR(place.scale, std::min(c.paper.width / 540, c.paper.height / 720), 1e-9);
        else
            EXPECT_EQ(place.scale, 1.0);
        EXPECT_NEAR(place.left, (c.paper.width - place.width) / 2, 1e-9);
        EXPECT_NEAR(place.bottom, (c.paper.height - place.height) / 2, 1e-9);
        for (const auto& page : pages) {
            EXPECT_NEAR(page.width, c.paper.width, 0.01);
            EXPECT_NEAR(page.height, c.paper.height, 0.01);
            // The white background: a filled path over the slide box, before anything else is painted.
            ASSERT_FALSE(page.paths.empty());
            const auto& bg = page.paths.front();
            EXPECT_EQ(bg.op, "f");
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (auto [x, y] : bg.points)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            EXPECT_NEAR(x0, place.left, 0.01);
            EXPECT_NEAR(y0, place.bottom, 0.01);
            EXPECT_NEAR(x1, place.left + place.width, 0.01);
            EXPECT_NEAR(y1, place.bottom + place.height, 0.01);
        }
    }
    // Each pass writes the same file, so this looks at the last case, Letter unscaled.
    std::string info = probe::run("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    // The turned slide is shown upright.
    EXPECT_NE(info.find("Page rot:        90"), std::string::npos) << info;
}

TEST_F(PrintPdf, TextComesOutInReadingOrderPerSlide) {
    print::PrintJobSettings job;
    // With hidden slide 2 printed, PDF page 3 is slide 3; otherwise the table's slide would be
    // page 2.
    job.print_hidden = true;
    job.fit_to_page = true;
    ASSERT_TRUE(print::write_print_pdf(*deck, job, {612, 792}, pdf).ok());
    // The slide is turned on the page: raw order, one word to a line, so compare words.
    std::string first = probe::words(probe::run("pdftotext -raw -f 1 -l 1 '" + pdf + "' -"));
    size_t title = first.find("Quarterly Review"), body = first.find("Revenue grew see report"),
           costs = first.find("Costs fell");
    // npos is the largest size_t, so a missing text would pass as a late one in the order checks
    // below.
    ASSERT_NE(title, std::string::npos) << first;
    ASSERT_NE(body, std::string::npos) << first;
    ASSERT_NE(costs, std::string::npos) << first;
    EXPECT_LT(title, body);
    EXPECT_LT(body, costs);
    EXPECT_NE(first.find("fell 3"), std::string::npos) << "the slide number field counts from firstSlideNum";
    std::string third = probe::words(probe::run("pdftotext -raw -f 3 -l 3 '" + pdf + "' -"));
    for (const char* cell : {"Merged", "C", "Tall", "E", "F", "H", "I"})
        EXPECT_NE(third.find(cell), std::string::npos) << cell;
}

TEST_F(PrintPdf, SelectionAndHiddenSlidesChooseThePages) {
    // An empty selection means the visible slides, or all three with hidden set. Naming a slide
    // prints it even when hidden, so {2} gives one page, while {7} matches no slide in the deck.
    const struct {
        std::vector<int> slides;
        bool hidden;
        size_t pages;
    } cases[] = {{{}, false, 2}, {{}, true, 3}, {{3, 1}, false, 2}, {{2}, false, 1}, {{7}, false, 0}};
    for (const auto& c : cases) {
        print::PrintJobSettings job;
        job.slides = c.slides;
        job.print_hidden = c.hidden;
        job.fit_to_page = true;
        print::PrintResult r = print::write_print_pdf(*deck, job, {612, 792}, pdf);
        // Checked before the PDF is opened, as the file may still hold the pages of the case
        // before.
        if (c.pages == 0) {
            EXPECT_EQ(r.error, print::PrintError::NothingToPrint);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(probe::pages(pdf).size(), c.pages);
    }
}

TEST_F(PrintPdf, ArrowheadsAreTheirOwnPathsAfterTheLine) {
    Shape& arrow = add_line(*deck, *deck->slides[0], 300, 300, 400, 300, 2);
    arrow.line.tail.type = "triangle";
    print::PrintJobSettings job;
    job.slides = {1};
    job.fit_to_page = true;
    ASSERT_TRUE(print::write_print_pdf(*deck, job, {612, 792}, pdf).ok());
    auto pages = probe::pages(pdf);
    Mapping map{print::place_slide({612, 792}, sw(), sh(), true)};
    // The line must still reach (400, 300) itself; one shortened to make room for the head would
    // not be found.
    auto line = lines_between(pages[0], map(300, 300), map(400, 300));
    ASSERT_EQ(line.size(), 1u);
    bool head = false;
    // The size check comes first so that points[1] exists; the head's second point is taken as its
    // tip, which touches the end of the line.
    for (const auto& p : pages[0].paths)
        if (p.op == "f" && p.points.size() >= 3 && near(p.points[1], map(400, 300))) head = true;
    EXPECT_TRUE(head);
}

TEST_F(PrintPdf, ColourTypeAndFramesChangeTheInk) {
    // "Next Button": accent 2 fill (ED7D31), black dashed line; a frame is one more rectangle.
    const struct {
        long color_type;
        double fill[3];
        double line[3];
    } cases[] = {{1, {0.929, 0.490, 0.192}, {0, 0, 0}},
                 {2, {0.588, 0.588, 0.588}, {0, 0, 0}},  // BT.601 luma of ED7D31: 150
                 {3, {1, 1, 1}, {0, 0, 0}}};
    for (const auto& c : cases) {
        print::PrintJobSettings job;
        job.slides = {1};
        job.fit_to_page = true;
        job.frame_slides = true;
        job.color_type = c.color_type;
        ASSERT_TRUE(print::write_print_pdf(*deck, job, {612, 792}, pdf).ok());
        auto pages = probe::pages(pdf);
        ASSERT_EQ(pages.size(), 1u);
        const auto& paths = pages[0].paths;
        auto button = std::find_if(paths.begin(), paths.end(), [](const probe::PaintedPath& p) { return p.op == "B"; });
        ASSERT_NE(button, paths.end()) << c.color_type;
        for (int i = 0; i < 3; ++i) {
            // The tolerance is about half a colour level, 1 / 255 = 0.0039, so a result one level
            // off fails.
            EXPECT_NEAR(button->fill[i], c.fill[i], 0.002) << c.color_type;
            EXPECT_NEAR(button->stroke[i], c.line[i], 0.002) << c.color_type;
        }
        // The frame: the last path, a stroked rectangle on the slide's edge.
        const auto& frame = paths.back();
        EXPECT_EQ(frame.op, "S");
        Mapping map{print::place_slide({612, 792}, sw(), sh(), true)};
        // Four corners and the return to the start make five points; the path may begin at any
        // corner.
        ASSERT_EQ(frame.points.size(), 5u);
        EXPECT_TRUE(near(frame.points[0], map(0, 0)) || near(frame.points[0], map(sw(), sh())) ||
                    near(frame.points[0], map(0, sh())) || near(frame.points[0], map(sw(), 0)));
    }
}

// Shapes no editor would make still print: the page is a valid PDF and the
// well-formed shapes around them are all there.
TEST_F(PrintPdf, OddShapesPrintWithoutHarm) {
    Slide& slide = *deck->slides[0];
    // Starts from a plain solid rectangle and applies change before the shape joins the slide, so
    // each case below shows only what is odd about it.
    auto add = [&](auto&& change) {
        auto s = std::make_unique<Shape>();
        s->preset_geometry = "rect";
        s->xfrm = Transform{};
        s->fill_written = true;
        s->fill.kind = Fill::Kind::Solid;
        s->fill.color = Color::from_rgb(0x123456);
        change(*s);
        add_shape(*deck, slide, std::move(s));
    };
    add([](Shape& s) { s.xfrm->bounds = {0, 0, 0, 0}; });                        // no size
    add([](Shape& s) { s.xfrm->bounds = {1000, 1000, -5000, -5000}; });          // negative size
    // The cast precedes the shift because 1 << 40 overflows a 32-bit int; the side is about 86.6
    // million points.
    add([](Shape& s) { s.xfrm->bounds = {0, 0, Emu(1) << 40, Emu(1) << 40}; });  // far beyond the slide
    // One turn is 360 * 60000 = 21600000, so this is seven full turns backwards.
    add([](Shape& s) { s.xfrm->bounds = {0, 0, 12700, 12700}, s.xfrm->rotation = -7 * 21600000; });
    add([](Shape& s) { s.preset_geometry = "noSuchPreset", s.xfrm->bounds = {0, 0, 12700, 12700}; });
    add([](Shape& s) { s.custom_geometry = true, s.preset_geometry.clear(), s.xfrm->bounds = {0, 0, 12700, 12700}; });
    add([](Shape& s) {
        s.xfrm->bounds = {0, 0, 127000, 127000};
        s.fill.kind = Fill::Kind::Gradient;  // no stops
    });
    add([](Shape& s) {
        s.xfrm->bounds = {0, 0, 127000, 127000};
        s.fill.kind = Fill::Kind::Picture;
        s.fill.picture_target = "/ppt/media/missing.png";
    });
    add([](Shape& s) {
        s.kind = ShapeKind::Picture;
        s.picture.target = "/ppt/media/image1.png";  // not a decodable image
        s.picture.crop_left = 150000;                // more than all of it
        s.xfrm->bounds = {0, 0, 127000, 127000};
    });
    add([](Shape& s) {
        s.kind = ShapeKind::GraphicFrame;
        s.graphic = GraphicKind::Table;
        s.xfrm->bounds = {0, 0, 127000, 127000};
        // The grid disagrees with itself: two columns, one of zero and one of negative width,
        // against five cells in the first row, none in the others, a span far past the last column
        // and a negative row span.
        s.table.columns = {0, -127000};
        s.table.rows.resize(3);
        s.table.rows[0].cells.resize(5);
        s.table.rows[0].cells[0].grid_span = 1000;
        s.table.rows[0].cells[1].row_span = -3;
    });
    add([](Shape& s) {
        s.kind = ShapeKind::Connector;
        s.preset_geometry = "line";
        s.xfrm->bounds = {0, 0, 0, 0};  // a line of no length with arrowheads
        s.line.present = true;
        s.line.fill = Fill{};
        s.line.fill->kind = Fill::Kind::Solid;
        s.line.head.type = "oval", s.line.tail.type = "stealth";
    });
    // Added last and well formed, so finding it at its place below shows that no odd shape before
    // it stopped the page or left a changed transformation behind.
    add_line(*deck, slide, 100, 100, 136, 100, 0);
    print::PrintJobSettings job;
    job.slides = {1};
    job.fit_to_page = true;
    ASSERT_TRUE(print::write_print_pdf(*deck, job, {612, 792}, pdf).ok());
    EXPECT_EQ(probe::run("qpdf --check '" + pdf + "' >/dev/null 2>&1; echo $?"), "0\n");
    auto pages = probe::pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    Mapping map{print::place_slide({612, 792}, sw(), sh(), true)};
    EXPECT_EQ(lines_between(pages[0], map(100, 100), map(136, 100)).size(), 1u);
    EXPECT_NE(probe::words(probe::run("pdftotext -raw '" + pdf + "' -")).find("Quarterly Review"), std::string::npos);
}

}  // namespace
