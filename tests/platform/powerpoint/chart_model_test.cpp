// The chart part as read for painting, and numbers as its formats show them.
#include <gtest/gtest.h>

#include "deck_fixture.h"
#include "powerpoint/model/chart.h"
#include "powerpoint/model/diagram.h"
#include "powerpoint/model/load.h"
#include "powerpoint/model/number_format.h"

using namespace powerpoint::model;

namespace {

// The size checks are ASSERTs because the lines after them index into the lists; a wrong count
// ends the test there instead of reading past the end.
TEST(ChartModel, ReadsTypesSeriesCachesAndFormats) {
    auto deck = load_presentation(fixtures::build_deck("graphic_frames"));
    const Shape& frame = *deck->slides[0]->shapes[0];
    ASSERT_EQ(frame.graphic, GraphicKind::Chart);
    auto chart = read_chart(deck->package, frame.payload.target);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->plots.size(), 1u);
    const ChartPlot& bars = chart->plots[0];
    EXPECT_EQ(bars.type, ChartType::Bar);
    EXPECT_FALSE(bars.horizontal);
    EXPECT_EQ(bars.gap_width, 100);
    ASSERT_EQ(bars.series.size(), 2u);
    EXPECT_EQ(bars.series[0].name, u"Red");
    EXPECT_EQ(bars.series[0].categories, (std::vector<std::u16string>{u"North", u"South"}));
    EXPECT_EQ(bars.series[1].values, (std::vector<std::optional<double>>{1.0, 4.0}));
    ASSERT_TRUE(bars.series[0].format.fill);
    EXPECT_EQ(bars.series[0].format.fill->color.rgb, 0xFF0000u);
    // A series without a fill of its own comes back with none, not with a default colour.
    EXPECT_FALSE(bars.series[1].format.fill);
    EXPECT_EQ(chart->title_text(), u"Sales");
    EXPECT_EQ(chart->legend.position, "b");
    ASSERT_EQ(chart->axes.size(), 2u);
    EXPECT_TRUE(chart->axis(2)->major_gridlines);

    // A part that is missing or is no chart reads as none.
    EXPECT_FALSE(read_chart(deck->package, "/ppt/charts/none.xml"));
    EXPECT_FALSE(read_chart(deck->package, "/ppt/presentation.xml"));
}

TEST(ChartModel, ACacheIsReadByItsPointsNotByTheCountItClaims) {
    Package p;
    // The claimed count would need terabytes if it were allocated. Of the indexes, -4 and
    // 99999999999 must be dropped, which leaves 3 as the highest and so at least four values.
    // Index 0 has no point, 1 holds NaN and 3 holds -inf, so only index 2 carries a number.
    p.parts["/c.xml"] =
        R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>
      <c:lineChart><c:ser><c:idx val="0"/><c:val><c:numRef><c:numCache><c:ptCount val="999999999999"/>
      <c:pt idx="2"><c:v>7</c:v></c:pt><c:pt idx="-4"><c:v>1</c:v></c:pt><c:pt idx="99999999999"><c:v>1</c:v></c:pt>
      <c:pt idx="1"><c:v>NaN</c:v></c:pt><c:pt idx="3"><c:v>-inf</c:v></c:pt>
      </c:numCache></c:numRef></c:val>
      <c:cat><c:numRef><c:numCache><c:formatCode>d-mmm</c:formatCode><c:pt idx="0"><c:v>45292</c:v></c:pt></c:numCache></c:numRef></c:cat>
      </c:ser></c:lineChart></c:plotArea></c:chart></c:chartSpace>)";
    auto chart = read_chart(p, "/c.xml");
    ASSERT_TRUE(chart);
    const ChartSeries& s = chart->plots.at(0).series.at(0);
    EXPECT_LE(s.values.size(), 100000u);
    ASSERT_GE(s.values.size(), 4u);
    EXPECT_EQ(s.values[2], 7.0);
    // Missing points and values that are no numbers are gaps.
    EXPECT_FALSE(s.values[0]);
    EXPECT_FALSE(s.values[1]);
    EXPECT_FALSE(s.values[3]);
    // Numeric categories show as their format says: a date here.
    EXPECT_EQ(s.categories.at(0), u"1-Jan");
    // The only series names an untitled chart.
    EXPECT_EQ(chart->title_text(), u"Chart Title");
}

// Halves round away from zero: 2.5 gives 3 and -1234.5 gives -1,235. Rounding happens once, so
// 2.345 gives 2.3 and not 2.4 by way of 2.35. A second section replaces the minus sign, as in (5),
// and a negative that rounds to zero loses its sign. Dates count days: 45292 is 1 January 2024,
// and 37261 is 5 January 2002. In the euro case the bracket adds only the symbol; the decimal
// point stays a point.
TEST(ChartModel, NumbersShowAsTheirFormatSays) {
    const struct {
        double value;
        const char* format;
        const char16_t* shown;
    } cases[] = {
        {4.3, "General", u"4.3"},         {1234567.0, "General", u"1234567"},
        {0.1 + 0.2, "General", u"0.3"},   {2.5, "0", u"3"},
        {2.345, "0.0", u"2.3"},           {1234.5, "#,##0.00", u"1,234.50"},
        {-1234.5, "#,##0", u"-1,235"},    {0.256, "0%", u"26%"},
        {0.256, "0.0%", u"25.6%"},        {1500, "\"$\"#,##0", u"$1,500"},
        {-1500, "$#,##0", u"-$1,500"},    {-5, "0;(0)", u"(5)"},
        {12345, "0.00E+00", u"1.23E+04"}, {3, "0\" units\"", u"3 units"},
        {37261, "m/d/yy", u"1/5/02"},     {45292, "mmm yyyy", u"Jan 2024"},
        {7, "[$€-407]0.0", u"€7.0"},      {-0.0001, "0.0", u"0.0"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports all wrong formats, each with
    // its format and value.
    for (const auto& c : cases) EXPECT_EQ(format_number(c.value, c.format), c.shown) << c.format << " " << c.value;
}

// The frame points at the diagram's data part, not at its drawing. The drawing is looked up from
// the frame's own part and that target, and then read as ordinary shapes.
TEST(DiagramDrawing, FoundThroughTheDataPartAndReadAsShapesWithTheirTextBoxes) {
    auto deck = load_presentation(fixtures::build_deck("graphic_frames"));
    const Shape& frame = *deck->slides[2]->shapes[0];
    ASSERT_EQ(frame.graphic, GraphicKind::Diagram);
    const std::string part = diagram_drawing_part(deck->package, frame.origin_part, frame.payload.target);
    EXPECT_EQ(part, "/ppt/diagrams/drawing1.xml");
    auto shapes = read_diagram_drawing(deck->package, part);
    // The rectangle without its text, then the text alone in its own box.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_FALSE(shapes[0]->text);
    // There are 12700 EMU to a point, so this is a square of 100 pt placed 50 pt from the left and
    // the top.
    EXPECT_EQ(shapes[0]->xfrm->bounds, (Rect{50 * 12700, 50 * 12700, 100 * 12700, 100 * 12700}));
    ASSERT_TRUE(shapes[1]->text);
    EXPECT_EQ(shapes[1]->text->text(), u"Node");
    // The text box is the later shape and has no fill, so it does not cover the rectangle.
    EXPECT_EQ(shapes[1]->fill.kind, Fill::Kind::None);
    EXPECT_TRUE(read_diagram_drawing(deck->package, "/ppt/diagrams/none.xml").empty());
}

}  // namespace
