#include "powerpoint/print/page_placement.h"

#include <algorithm>

namespace powerpoint::print {

Paper paper_of(const DEVMODEW& dm) {
    // The points of the papers a PDF printer is mostly set to (ISO 216 sizes in
    // millimetres, ANSI sizes in inches).
    switch (dm.dmPaperSize) {
        case DMPAPER_LETTER:
            return {612, 792};
        case DMPAPER_LEGAL:
            return {612, 1008};
        case DMPAPER_A4:
            return {595.276, 841.89};
        case DMPAPER_A3:
            return {841.89, 1190.551};
        case DMPAPER_A5:
            return {419.528, 595.276};
        case DMPAPER_TABLOID:
            return {792, 1224};
        default:
            break;
    }
    if ((dm.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) || (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)) {
        double w = dm.dmPaperWidth / 254.0 * 72, h = dm.dmPaperLength / 254.0 * 72;
        if (w > 0 && h > 0) return {std::min(w, h), std::max(w, h)};
    }
    return {};
}

bool printer_paper(const std::u16string& printer, Paper& out) {
    std::u16string name = printer;
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
    LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
    bool ok = false;
    if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
        std::vector<unsigned char> buffer(static_cast<size_t>(size));
        auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
        if (DocumentPropertiesW(nullptr, h, name.data(), dm, nullptr, DM_OUT_BUFFER) == IDOK) {
            out = paper_of(*dm);
            ok = true;
        }
    }
    ClosePrinter(h);
    return ok;
}

PagePlacement place_slide(const Paper& paper, double slide_width, double slide_height, bool fit_to_page) {
    PagePlacement p;
    p.orientation = slide_width >= slide_height ? 1 : 2;
    // On the page the turned slide's width runs up the page.
    double across = p.orientation == 1 ? slide_height : slide_width;
    double up = p.orientation == 1 ? slide_width : slide_height;
    if (fit_to_page && across > 0 && up > 0) p.scale = std::min(paper.width / across, paper.height / up);
    p.width = across * p.scale;
    p.height = up * p.scale;
    p.left = (paper.width - p.width) / 2;
    p.bottom = (paper.height - p.height) / 2;
    return p;
}

cairo_matrix_t slide_to_page_matrix(const Paper& paper, const PagePlacement& p) {
    cairo_matrix_t m;
    const double s = p.scale;
    if (p.orientation == 1) {
        // Slide (x, y) -> PDF (left + s y, bottom + s x) -> device (left + s y, H - bottom - s x).
        cairo_matrix_init(&m, 0, -s, s, 0, p.left, paper.height - p.bottom);
    } else {
        // Slide (x, y) -> device (left + s x, H - top + s y), top being bottom + height.
        cairo_matrix_init(&m, s, 0, 0, s, p.left, paper.height - p.bottom - p.height);
    }
    return m;
}

}  // namespace powerpoint::print
