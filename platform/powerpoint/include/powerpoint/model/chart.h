// A chart part (c:chartSpace, ECMA-376 Part 1, 21.2) as far as painting it
// needs: the chart types of its plot area with their series and the cached
// values they show (c:numCache, c:strCache), the axes, the title, the legend,
// the data labels, and the formatting the part gives each piece (c:spPr,
// c:txPr). The workbook behind the chart is never opened: what PowerPoint
// draws from the part alone is what the cache holds.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "powerpoint/model/fill.h"
#include "powerpoint/model/package.h"

namespace powerpoint::model {

// c:spPr of a chart element: what is written; unset pieces take the
// chart's automatic formatting.
struct ChartFormat {
    std::optional<Fill> fill;
    std::optional<Line> line;
};

// c:txPr (its first a:defRPr) of a chart element.
struct ChartTextFormat {
    std::optional<double> size;  // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<Color> color;
    std::optional<std::string> font;
};

struct ChartTitle {
    bool present = false;
    std::u16string text;  // rich text joined, or the c:strRef cache
    ChartTextFormat format;
    ChartFormat shape;
};

struct ChartDataLabels {
    bool present = false;
    bool deleted = false;
    bool show_value = false, show_category = false, show_series = false;
    bool show_percent = false, show_bubble_size = false;
    std::string position;       // c:dLblPos: ctr, inEnd, inBase, outEnd, t, b, l, r, bestFit
    std::string number_format;  // empty: the values' own
    std::string separator;
    ChartTextFormat format;
    bool any() const {
        return present && !deleted && (show_value || show_category || show_series || show_percent || show_bubble_size);
    }
};

struct ChartMarker {
    std::string symbol;  // c:symbol: none, circle, square, diamond, triangle, x, star, dot, dash, plus, auto
    int size = 5;        // points
    ChartFormat format;
};

struct ChartSeries {
    int index = 0;  // c:idx: picks the automatic colour
    int order = 0;
    std::u16string name;
    std::vector<std::u16string> categories;       // by point index
    std::vector<std::optional<double>> values;    // c:val or c:yVal
    std::vector<std::optional<double>> x_values;  // c:xVal (scatter, bubble)
    std::vector<std::optional<double>> bubble_sizes;
    std::string format_code;  // the values' c:formatCode
    ChartFormat format;
    std::map<int, ChartFormat> points;   // c:dPt by index
    std::map<int, int> point_explosion;  // c:dPt/c:explosion, percent of the radius
    int explosion = 0;
    std::optional<ChartMarker> marker;
    bool smooth = false;
    ChartDataLabels labels;
};

enum class ChartType { Bar, Line, Pie, Doughnut, Area, Scatter, Bubble, Radar, Other };

// One chart-type element of the plot area (c:barChart, c:pieChart...).
struct ChartPlot {
    ChartType type = ChartType::Other;
    std::string element;                 // its local name
    bool horizontal = false;             // c:barDir bar
    std::string grouping = "clustered";  // clustered, stacked, percentStacked, standard
    bool vary_colors = false;
    int gap_width = 150;  // percent of a bar's width
    int overlap = 0;
    int hole_size = 50;         // doughnut, percent
    int first_slice_angle = 0;  // degrees clockwise from twelve o'clock
    std::string style;          // radar c:radarStyle, scatter c:scatterStyle
    bool markers = true;        // c:lineChart/c:marker
    std::vector<ChartSeries> series;
    ChartDataLabels labels;
    std::vector<long long> axis_ids;
};

struct ChartAxis {
    enum class Kind { Category, Value, Date, Series };
    Kind kind = Kind::Value;
    long long id = 0;
    long long cross_id = 0;
    std::string position = "b";  // c:axPos: b, l, r, t
    bool deleted = false;
    bool reversed = false;  // c:orientation maxMin
    std::optional<double> min, max, major_unit;
    bool major_gridlines = false, minor_gridlines = false;
    ChartFormat gridline_format;
    std::string number_format;  // c:numFmt formatCode
    bool source_linked = true;
    std::string tick_label_position = "nextTo";  // none, low, high, nextTo
    std::string major_tick_mark = "out";
    std::string crosses = "autoZero";
    bool between = true;  // c:crossBetween between (the categories sit between ticks)
    ChartTitle title;
    ChartFormat format;
    ChartTextFormat text;
};

struct ChartLegend {
    bool present = false;
    std::string position = "r";  // r, l, t, b, tr
    bool overlay = false;
    ChartTextFormat text;
    ChartFormat shape;
};

struct Chart {
    std::string part;
    ChartTitle title;
    bool auto_title_deleted = false;
    std::vector<ChartPlot> plots;
    std::vector<ChartAxis> axes;
    ChartLegend legend;
    ChartFormat space;  // the chart space's c:spPr
    ChartFormat plot_area;
    ChartTextFormat text;  // the chart space's c:txPr
    int style = 2;         // c:style

    const ChartAxis* axis(long long id) const;
    // The title as drawn: its own text, or the only series' name when the
    // chart has one series and the title names nothing.
    std::u16string title_text() const;
    bool has_title() const { return title.present && !auto_title_deleted; }
};

// Reads the chart part; nullopt when the part is missing or not a chart.
std::optional<Chart> read_chart(const Package& package, const std::string& part);

}  // namespace powerpoint::model
