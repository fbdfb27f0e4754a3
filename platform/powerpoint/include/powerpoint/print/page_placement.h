// Where a printed slide sits on the paper, as a printer driver places it:
// the paper is the printer's DEVMODE paper, portrait; the slide is centred;
// a landscape (or square) slide is turned a quarter turn counterclockwise
// (its top edge along the left of its box, slide x running up the page);
// fit to page scales the slide to the paper, otherwise a slide point is a
// page point.
#pragma once

#include <cairo.h>

#include <string>

#include "winspool.h"

namespace powerpoint::print {

struct Paper {
    double width = 612;  // points, portrait
    double height = 792;
};

// The paper of a DEVMODE: Letter and A4 (and the other sizes the spooler
// knows) exactly, a custom size from dmPaperWidth/Length (0.1 mm).
Paper paper_of(const DEVMODEW& dm);

// The paper of the printer's default DEVMODE (DocumentPropertiesW); false
// when the spooler does not know the printer.
bool printer_paper(const std::u16string& printer, Paper& out);

struct PagePlacement {
    int orientation = 2;  // 1: turned a quarter turn counterclockwise, 2: upright
    double scale = 1;     // page points per slide point
    // The slide's box on the page in PDF space (y up, origin bottom-left).
    double left = 0, bottom = 0, width = 0, height = 0;
};

PagePlacement place_slide(const Paper& paper, double slide_width, double slide_height, bool fit_to_page);

// The cairo matrix from slide points to the page's device space (y down).
cairo_matrix_t slide_to_page_matrix(const Paper& paper, const PagePlacement& place);

}  // namespace powerpoint::print
