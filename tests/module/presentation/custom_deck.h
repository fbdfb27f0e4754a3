// Decks made for one test: the "basic" fixture deck with some of its parts
// replaced by the test's own XML, zipped into a temporary .pptx and opened.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "deck_fixture.h"
#include "pdf_test_support.h"
#include "powerpoint/om/host.h"
#include "powerpoint/om/msppt.h"

namespace presentation_test {

// parts: path inside the package ("ppt/slides/slide3.xml") -> its XML.
inline PowerPoint::_PresentationPtr open_custom_deck(const std::map<std::string, std::string>& parts) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(fixtures::temp_dir()) / "deck";
    fs::copy(fs::path(fixtures::decks_dir()) / "basic", dir, fs::copy_options::recursive);
    for (const auto& [name, xml] : parts) std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << xml;
    const std::string out = (dir.parent_path() / "custom.pptx").string();
    fixtures::zip_folder(dir.string(), out);
    return powerpoint::om::application()->GetPresentations()->Open(
        _bstr_t(pdf_test::windows_path(out).c_str()), Office::msoFalse, Office::msoFalse, Office::msoFalse);
}

// A slide part whose shape tree holds the given shapes.
inline std::string slide_xml(const std::string& shapes) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
           "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld></p:sld>";
}

// An auto shape at (x, y) of w x h points; props go into its spPr after the
// geometry (fills, lines, effects), text (paragraph XML) into a text body.
inline std::string auto_shape(int id, const std::string& name, double x, double y, double w, double h,
                              const std::string& props, const std::string& text = "",
                              const std::string& geometry = "rect", const std::string& xfrmAttrs = "") {
    auto emu = [](double pt) { return std::to_string(static_cast<long long>(pt * 12700)); };
    std::string xml = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
                      "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm" + xfrmAttrs + "><a:off x=\"" + emu(x) +
                      "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
                      "\"/></a:xfrm><a:prstGeom prst=\"" + geometry + "\"><a:avLst/></a:prstGeom>" + props +
                      "</p:spPr>";
    if (!text.empty()) xml += "<p:txBody><a:bodyPr/><a:lstStyle/>" + text + "</p:txBody>";
    return xml + "</p:sp>";
}

// A text box (txBox) at (x, y) of w x h points.
inline std::string text_box(int id, const std::string& name, double x, double y, double w, double h,
                            const std::string& paragraphs, const std::string& props = "") {
    auto emu = [](double pt) { return std::to_string(static_cast<long long>(pt * 12700)); };
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + emu(x) + "\" y=\"" + emu(y) +
           "\"/><a:ext cx=\"" + emu(w) + "\" cy=\"" + emu(h) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + props +
           "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" + paragraphs + "</p:txBody></p:sp>";
}

}  // namespace presentation_test
