// A deck for the text tests: the "basic" fixture deck with its first slide
// replaced by the given shapes (p:sp elements of PresentationML).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "deck_fixture.h"
#include "pdf_test_support.h"
#include "powerpoint/om/host.h"
#include "powerpoint/om/msppt.h"

namespace text_deck {

// Places the shapes as raw XML in the slide. Id 1 is taken by the tree's group, so they start at
// id 2.
inline PowerPoint::_PresentationPtr open(const std::string& shapes) {
    namespace fs = std::filesystem;
    // Counts calls, so that every deck of a run gets its own folder and file: text-deck-1,
    // text-deck-2 and so on.
    static int counter = 0;
    const fs::path folder = fs::path(fixtures::temp_dir()) / ("text-deck-" + std::to_string(++counter));
    // Works on a copy, which keeps the shared fixture unchanged for other tests.
    fs::copy(fs::path(fixtures::decks_dir()) / "basic", folder, fs::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the slide is completely written
    // before the folder is zipped.
    std::ofstream(folder / "ppt" / "slides" / "slide1.xml", std::ios::trunc)
        << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        << R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        << R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        << R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
        << R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)" << shapes
        << R"(</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>)";
    const std::string pptx = folder.string() + ".pptx";
    fixtures::zip_folder(folder.string(), pptx);
    PowerPoint::_ApplicationPtr app = powerpoint::om::application();
    // The three msoFalse mean not read-only, not untitled and without a window.
    return app->GetPresentations()->Open(_bstr_t(pdf_test::windows_path(pptx).c_str()), Office::msoFalse,
                                         Office::msoFalse, Office::msoFalse);
}

}  // namespace text_deck
