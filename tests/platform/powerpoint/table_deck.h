// A deck whose third slide holds one table with rows too short for their
// text: the "basic" fixture deck with that slide's table replaced. The rows,
// each in three 2000000 EMU columns, default margins unless said:
//   1  h="0"        "Header"; "Roomy" with marT 21.6 pt and marB 36 pt; empty
//   2  h="127000"   two paragraphs; "B"; "C"
//   3  h="1270000"  (100 pt, more than its text needs) "Tall enough"
//   4  h="370840"   (29.2 pt) five paragraphs spanning rows 4 and 5; "x"; "y"
//   5  h="370840"   covered; "z"; "w"
// Every cell is 18 pt text with no paragraph spacing, so with one line of L
// points a row needs n * L + its margins.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "deck_fixture.h"

namespace table_deck {

inline constexpr const char* kTableName = "Table 3";
inline constexpr double kFrameLeft = 1000000 / 12700.0, kFrameTop = 1000000 / 12700.0;

inline std::string cell(const std::vector<std::string>& paragraphs, const std::string& attrs = "",
                        const std::string& tc_pr = "") {
    std::string x = "<a:tc" + attrs + "><a:txBody><a:bodyPr/><a:lstStyle/>";
    for (const auto& p : paragraphs)
        x += p.empty() ? "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>"
                       : "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + p + "</a:t></a:r></a:p>";
    return x + "</a:txBody><a:tcPr" + tc_pr + "/></a:tc>";
}

inline std::string row(const std::string& h, const std::string& cells) {
    return "<a:tr h=\"" + h + "\">" + cells + "</a:tr>";
}

inline std::string slide_xml() {
    std::string rows = row("0",
                           cell({"Header"}) + cell({"Roomy"}, "", " marT=\"274320\" marB=\"457200\"") + cell({""})) +
                       row("127000", cell({"First line", "Second line"}) + cell({"B"}) + cell({"C"})) +
                       row("1270000", cell({"Tall enough"}) + cell({""}) + cell({""})) +
                       row("370840",
                           cell({"p1", "p2", "p3", "p4", "p5"}, " rowSpan=\"2\"") + cell({"x"}) + cell({"y"})) +
                       row("370840", cell({""}, " vMerge=\"1\"") + cell({"z"}) + cell({"w"}));
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>
<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="4" name="Table 3"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x="1000000" y="1000000"/><a:ext cx="6000000" cy="1110000"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w="2000000"/><a:gridCol w="2000000"/><a:gridCol w="2000000"/></a:tblGrid>)" +
           rows + R"(</a:tbl></a:graphicData></a:graphic></p:graphicFrame>
</p:spTree></p:cSld></p:sld>)";
}

// Builds the deck in a temporary folder and returns the .pptx path.
inline std::string build() {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(fixtures::temp_dir()) / "table_rows";
    fs::copy(fs::path(fixtures::decks_dir()) / "basic", folder, fs::copy_options::recursive);
    std::ofstream(folder / "ppt/slides/slide3.xml", std::ios::binary | std::ios::trunc) << slide_xml();
    std::string out = fixtures::temp_dir() + "/table_rows.pptx";
    fixtures::zip_folder(folder.string(), out);
    return out;
}

// The rows' heights in points for a line height of L points.
inline std::vector<double> expected_rows(double L) {
    return {L + 21.6 + 36, 2 * L + 7.2, 100, 29.2, 5 * L + 7.2 - 29.2};
}

}  // namespace table_deck
