// A printed table drawn by its table style: the parts its flags turn on
// give each row its fill and each edge its rule, every row's own, the
// heavier of two parts winning on an edge they share, nothing inside a
// merge; a style the deck does not define is PowerPoint's default. Read
// back with the content-stream probe (page y runs up; the slide is the page).
#include <gtest/gtest.h>

#include <cmath>

#include "pdf_probe.h"
#include "powerpoint/layout/table_grid.h"
#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/load.h"
#include "powerpoint/print/print_converter.h"
#include "table_deck.h"

using namespace powerpoint;
using namespace powerpoint::model;

namespace {

std::string ln(int w, const char* rgb) {
    return std::string("<a:ln w=\"") + std::to_string(w) + "\"><a:solidFill><a:srgbClr val=\"" + rgb +
           "\"/></a:solidFill></a:ln>";
}

// Blue 2 pt outer rules, red 1 pt rules between rows, green 0.5 pt between
// columns; the header filled grey with a 3 pt black rule under it; the
// first band yellow, bold white header text.
std::string styles_xml() {
    return std::string(
               R"(<?xml version="1.0"?><a:tblStyleLst xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
               R"(<a:tblStyle styleId="{0000TEST}" styleName="Test"><a:wholeTbl><a:tcStyle><a:tcBdr>)") +
           "<a:left>" + ln(25400, "0000FF") + "</a:left><a:right>" + ln(25400, "0000FF") + "</a:right><a:top>" +
           ln(25400, "0000FF") + "</a:top><a:bottom>" + ln(25400, "0000FF") + "</a:bottom><a:insideH>" +
           ln(12700, "FF0000") + "</a:insideH><a:insideV>" + ln(6350, "00FF00") +
           "</a:insideV></a:tcBdr><a:fill><a:noFill/></a:fill></a:tcStyle></a:wholeTbl>"
           "<a:band1H><a:tcStyle><a:fill><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill></a:fill></a:tcStyle></a:band1H>"
           "<a:firstRow><a:tcTxStyle b=\"on\"><a:srgbClr val=\"FFFFFF\"/></a:tcTxStyle><a:tcStyle><a:tcBdr><a:bottom>" +
           ln(38100, "000000") +
           "</a:bottom></a:tcBdr><a:fill><a:solidFill><a:srgbClr val=\"808080\"/></a:solidFill></a:fill></a:tcStyle>"
           "</a:firstRow></a:tblStyle></a:tblStyleLst>";
}

struct TableStylePrint : ::testing::Test {
    std::unique_ptr<Presentation> deck = load_presentation(table_deck::build());
    Shape& frame = *deck->slides[2]->find_shape(4);
    std::vector<double> rows;  // row edges, slide points from the top
    std::vector<double> cols;

    std::vector<probe::PaintedPath> print() {
        deck->slide_size = {9144000, 12192000};  // 720 x 960 pt, as the paper
        layout::TableGrid grid = layout::table_grid(frame);
        for (Emu y : grid.row_y) rows.push_back(y / 12700.0);
        for (Emu x : grid.column_x) cols.push_back(x / 12700.0);
        std::string pdf = fixtures::temp_dir() + "/styled.pdf";
        print::PrintJobSettings job;
        job.slides = {3};
        EXPECT_TRUE(print::write_print_pdf(*deck, job, {720, 960}, pdf).ok());
        auto pages = probe::pages(pdf);
        return pages.empty() ? std::vector<probe::PaintedPath>{} : pages[0].paths;
    }
};

// The last stroke drawn along the horizontal edge at slide y over column c.
const probe::PaintedPath* rule_at(const std::vector<probe::PaintedPath>& paths, double y, double x0, double x1) {
    const probe::PaintedPath* last = nullptr;
    for (const auto& p : paths) {
        if (p.op != "S" || p.points.size() != 2) continue;
        auto [ax, ay] = p.points[0];
        auto [bx, by] = p.points[1];
        if (std::abs(960 - ay - y) < 0.02 && std::abs(960 - by - y) < 0.02 && std::abs(std::min(ax, bx) - x0) < 0.02 &&
            std::abs(std::max(ax, bx) - x1) < 0.02)
            last = &p;
    }
    return last;
}

bool filled(const std::vector<probe::PaintedPath>& paths, double top, double bottom, double left, double right,
            double r, double g, double b) {
    for (const auto& p : paths) {
        if (p.op != "f" || p.points.size() != 5) continue;
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (auto [x, y] : p.points)
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        if (std::abs(x0 - left) < 0.02 && std::abs(x1 - right) < 0.02 && std::abs(960 - y1 - top) < 0.02 &&
            std::abs(960 - y0 - bottom) < 0.02 && std::abs(p.fill[0] - r) < 0.01 && std::abs(p.fill[1] - g) < 0.01 &&
            std::abs(p.fill[2] - b) < 0.01)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(TableStylePrint, EveryRowTakesItsPartsFillsAndRules) {
    deck->package.parts["/ppt/tableStyles.xml"] = styles_xml();
    frame.table.style_id = "{0000TEST}";
    const auto paths = print();
    ASSERT_EQ(rows.size(), 6u);
    ASSERT_EQ(cols.size(), 4u);
    // Header grey; body rows 1 and 3 (the first and third band) yellow.
    EXPECT_TRUE(filled(paths, rows[0], rows[1], cols[1], cols[2], 0.502, 0.502, 0.502));
    EXPECT_TRUE(filled(paths, rows[1], rows[2], cols[1], cols[2], 1, 1, 0));
    EXPECT_FALSE(filled(paths, rows[2], rows[3], cols[1], cols[2], 1, 1, 0));
    EXPECT_TRUE(filled(paths, rows[3], rows[4], cols[1], cols[2], 1, 1, 0));
    const struct {
        int edge, col;
        double width;  // 0: no rule
        double r, g, b;
    } cases[] = {
        {0, 0, 2, 0, 0, 1}, {0, 2, 2, 0, 0, 1},  // the table's top
        {1, 0, 3, 0, 0, 0}, {1, 1, 3, 0, 0, 0},  // under the header: its 3 pt rule over the band's 1 pt
        {2, 1, 1, 1, 0, 0}, {3, 2, 1, 1, 0, 0},  // between body rows, each row its own
        {4, 0, 0, 0, 0, 0},                      // inside the merge of the first column's last two rows
        {4, 1, 1, 1, 0, 0}, {5, 1, 2, 0, 0, 1},  // beside it, and the table's bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("edge " + std::to_string(c.edge) + " column " + std::to_string(c.col));
        const probe::PaintedPath* p = rule_at(paths, rows[static_cast<size_t>(c.edge)],
                                              cols[static_cast<size_t>(c.col)], cols[static_cast<size_t>(c.col) + 1]);
        if (c.width == 0) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->line_width, c.width, 0.01);
        EXPECT_NEAR(p->stroke[0], c.r, 0.01);
        EXPECT_NEAR(p->stroke[1], c.g, 0.01);
        EXPECT_NEAR(p->stroke[2], c.b, 0.01);
    }
}

// An id the deck does not define draws as PowerPoint's default style: white
// rules on every row, the header in accent 1, a heavier rule under it. An
// empty id draws no style at all.
TEST_F(TableStylePrint, AStyleTheDeckDoesNotDefineIsTheDefault) {
    deck->package.parts.erase("/ppt/tableStyles.xml");
    frame.table.style_id = "{FFFFFFFF-0000-0000-0000-000000000000}";
    auto paths = print();
    for (int edge = 1; edge < 4; ++edge) {
        SCOPED_TRACE(edge);
        const probe::PaintedPath* p = rule_at(paths, rows[static_cast<size_t>(edge)], cols[1], cols[2]);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->line_width, edge == 1 ? 3 : 1, 0.01);
        EXPECT_NEAR(p->stroke[0] + p->stroke[1] + p->stroke[2], 3, 0.01);  // white
    }
    frame.table.style_id.clear();
    rows.clear(), cols.clear();
    paths = print();
    EXPECT_EQ(rule_at(paths, rows[2], cols[1], cols[2]), nullptr);
}

// The header's text is measured and drawn bold and white, as its part
// says, where its runs set neither; a run's own colour stands; the body
// keeps the text's own look.
TEST_F(TableStylePrint, TheStylesTextIsTheCellsDefault) {
    deck->package.parts["/ppt/tableStyles.xml"] = styles_xml();
    frame.table.style_id = "{0000TEST}";
    frame.table.rows[0].cells[1].text.paragraphs[0].runs[0].props.color = Color::from_rgb(0x00FF00);
    const struct {
        int row, col;
        bool bold;
        std::uint32_t color;
    } cases[] = {{0, 0, true, 0xFFFFFF}, {0, 1, true, 0x00FF00}, {1, 0, false, 0x000000}};
    for (const auto& c : cases) {
        layout::TextLayout l = layout::layout_cell_text(frame, c.row, c.col);
        ASSERT_FALSE(l.runs.empty()) << c.row << "," << c.col;
        EXPECT_EQ(l.runs[0].bold, c.bold) << c.row << "," << c.col;
        EXPECT_EQ(l.runs[0].color, c.color) << c.row << "," << c.col;
    }
}
