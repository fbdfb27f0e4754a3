// A printed table whose rows grow to fit their text: the cells' fills and
// the words land in the grown rows, read back with poppler's pdftotext and
// the content-stream probe. The slide is upright and as large as the paper,
// so a slide point is a page point measured from the top.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "pdf_probe.h"
#include "powerpoint/layout/text_layout.h"
#include "powerpoint/model/load.h"
#include "powerpoint/print/print_converter.h"
#include "table_deck.h"

using namespace powerpoint;
using namespace powerpoint::model;

namespace {

struct Word {
    std::string text;
    double top = 0, bottom = 0;
};

std::vector<Word> words_of(const std::string& pdf) {
    std::string html = probe::run("pdftotext -bbox '" + pdf + "' -");
    std::regex word(R"re(<word xMin="[^"]*" yMin="([^"]*)" xMax="[^"]*" yMax="([^"]*)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        out.push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    return out;
}

TEST(TableRowsPrint, FillsAndTextFollowTheGrownRows) {
    std::unique_ptr<Presentation> deck = load_presentation(table_deck::build());
    deck->slide_size = {9144000, 12192000};  // 720 x 960 pt
    const print::Paper paper{720, 960};
    const Shape& frame = *deck->slides[2]->find_shape(4);
    const double L = layout::layout_cell_text(frame, 1, 1).lines.at(0).box.height;
    const std::vector<double> rows = table_deck::expected_rows(L);
    std::vector<double> tops{table_deck::kFrameTop};
    for (double h : rows) tops.push_back(tops.back() + h);

    std::string pdf = fixtures::temp_dir() + "/table.pdf";
    print::PrintJobSettings job;
    job.slides = {3};
    ASSERT_TRUE(print::write_print_pdf(*deck, job, paper, pdf).ok());
    auto pages = probe::pages(pdf);
    ASSERT_EQ(pages.size(), 1u);

    // Each row's fills span exactly the grown row (page y runs up).
    auto filled = [&](double top, double bottom) {
        const double left = table_deck::kFrameLeft, right = left + 2000000 / 12700.0;
        for (const auto& p : pages[0].paths) {
            if ((p.op != "f" && p.op != "B") || p.points.size() != 5) continue;
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (auto [x, y] : p.points)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            if (std::abs(x0 - left) < 0.02 && std::abs(x1 - right) < 0.02 && std::abs(960 - y1 - top) < 0.02 &&
                std::abs(960 - y0 - bottom) < 0.02)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(filled(tops[0], tops[1])) << "header row";
    EXPECT_TRUE(filled(tops[1], tops[2])) << "short row";
    EXPECT_TRUE(filled(tops[2], tops[3])) << "tall row";
    EXPECT_TRUE(filled(tops[3], tops[5])) << "merge over the last two rows";

    // Each word inside the row it belongs to, none over the rows below.
    const struct {
        const char* word;
        int row;  // 0-based; a merge counts from its first row to its last
        int last_row;
    } cases[] = {{"Header", 0, 0}, {"Roomy", 0, 0}, {"First", 1, 1}, {"Second", 1, 1},
                 {"Tall", 2, 2},   {"p1", 3, 4},    {"p5", 3, 4},    {"w", 4, 4}};
    std::vector<Word> words = words_of(pdf);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto it = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == c.word; });
        ASSERT_NE(it, words.end());
        EXPECT_GE(it->top, tops[size_t(c.row)] + 3.6 - 0.5);
        EXPECT_LE(it->bottom, tops[size_t(c.last_row) + 1] - 3.6 + 0.5);
    }
}

}  // namespace
