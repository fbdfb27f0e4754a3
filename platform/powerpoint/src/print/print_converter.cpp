#include "powerpoint/print/print_converter.h"

#include <cairo-pdf.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "win/files.h"
#include "win/registry.h"
#include "win/unicode.h"

namespace powerpoint::print {

namespace {

PrintResult fail(PrintError e, std::string message) {
    PrintResult r;
    r.error = e;
    r.message = std::move(message);
    return r;
}

std::u16string entry_path(const std::u16string& title) {
    return std::u16string(kJobControlKey) + u"\\" + title.substr(0, kMaxJobTitle);
}

bool read_string(HKEY key, const char16_t* name, std::u16string& out) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::u16string buf(size / sizeof(char16_t) + 1, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
        return false;
    buf.resize(size / sizeof(char16_t));
    while (!buf.empty() && buf.back() == u'\0') buf.pop_back();
    out = std::move(buf);
    return true;
}

void paint_frame(cairo_t* cr, double w, double h) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

}  // namespace

HRESULT PrintResult::hresult() const {
    switch (error) {
        case PrintError::None:
            return S_OK;
        case PrintError::PrinterNotFound:
            return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
        case PrintError::NoJobEntry:
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        case PrintError::NoOutFile:
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        case PrintError::CannotWrite:
            return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
        case PrintError::NothingToPrint:
            return E_INVALIDARG;
    }
    return E_FAIL;
}

std::u16string job_title(std::u16string_view application_name, std::u16string_view document_name) {
    std::u16string t(application_name);
    t += u" - ";
    t += document_name;
    return t;
}

std::vector<int> selected_slides(const model::Presentation& deck, const PrintJobSettings& job) {
    std::vector<int> out;
    const int count = static_cast<int>(deck.slides.size());
    if (!job.slides.empty()) {
        for (int i : job.slides)
            if (i >= 1 && i <= count) out.push_back(i);
        return out;
    }
    for (int i = 1; i <= count; ++i)
        if (job.print_hidden || !deck.slides[static_cast<size_t>(i - 1)]->hidden) out.push_back(i);
    return out;
}

PrintResult write_print_pdf(const model::Presentation& deck, const PrintJobSettings& job, const Paper& paper,
                            const std::string& path) {
    std::vector<int> slides = selected_slides(deck, job);
    if (slides.empty()) return fail(PrintError::NothingToPrint, "the job selects no slide");
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path temp = target;
    temp += ".~print" + std::to_string(getpid());
    cairo_surface_t* surface = cairo_pdf_surface_create(temp.c_str(), paper.width, paper.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return fail(PrintError::CannotWrite, "cannot create " + temp.string());
    }
    // A printer driver knows the document only by its job title.
    if (!job.title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, win::to_utf8(job.title).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, win::to_utf8(job.printer).c_str());
    const double sw = model::emu_to_points(deck.slide_size.cx), sh = model::emu_to_points(deck.slide_size.cy);
    PagePlacement place = place_slide(paper, sw, sh, job.fit_to_page);
    cairo_matrix_t m = slide_to_page_matrix(paper, place);
    paint::PaintOptions options;
    options.color = job.color_type == 2   ? paint::ColorMode::Grayscale
                    : job.color_type == 3 ? paint::ColorMode::PureBlackWhite
                                          : paint::ColorMode::Color;
    options.listener = job.listener;
    // The paper outside the slide shows nothing of it, as a printer clips to the slide.
    options.clip_to_slide = true;
    paint::SlidePainter painter(deck, options);
    cairo_t* cr = cairo_create(surface);
    for (int index : slides) {
        cairo_save(cr);
        cairo_transform(cr, &m);
        painter.paint_slide(cr, *deck.slides[static_cast<size_t>(index - 1)]);
        if (job.frame_slides) paint_frame(cr, sw, sh);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    std::error_code ec;
    if (status != CAIRO_STATUS_SUCCESS) {
        fs::remove(temp, ec);
        return fail(PrintError::CannotWrite, std::string("cannot write the PDF: ") + cairo_status_to_string(status));
    }
    // A slide turned onto the paper is shown upright: the page turns a quarter
    // turn clockwise for display (ISO 32000 /Rotate), as a PDF printer's
    // converter rotates landscape pages.
    if (place.orientation == 1) {
        fs::path turned = temp;
        turned += ".rot";
        try {
            QPDF pdf;
            pdf.processFile(temp.c_str());
            for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages())
                page.getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
            QPDFWriter writer(pdf, turned.c_str());
            writer.write();
        } catch (const std::exception& e) {
            fs::remove(temp, ec);
            fs::remove(turned, ec);
            return fail(PrintError::CannotWrite, std::string("cannot turn the pages: ") + e.what());
        }
        fs::rename(turned, temp, ec);
        if (ec) {
            fs::remove(temp, ec);
            fs::remove(turned, ec);
            return fail(PrintError::CannotWrite, "cannot turn the pages of " + path);
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return fail(PrintError::CannotWrite, "cannot put the PDF in place at " + path);
    }
    PrintResult r;
    r.out_file = path;
    r.pages = static_cast<int>(slides.size());
    return r;
}

PrintResult print_presentation(const model::Presentation& deck, const PrintJobSettings& job) {
    Paper paper;
    if (!printer_paper(job.printer, paper))
        return fail(PrintError::PrinterNotFound, "no printer named " + win::to_utf8(job.printer));
    const std::u16string key_path = entry_path(job.title);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fail(PrintError::NoJobEntry, "no job entry for \"" + win::to_utf8(job.title) + "\"");
    std::u16string out_file;
    bool have = read_string(key, u"OutFile", out_file);
    RegCloseKey(key);
    std::string linux_path;
    if (!have || out_file.empty() || !win::to_linux_path(out_file, linux_path))
        return fail(PrintError::NoOutFile, "the job entry has no usable OutFile");
    PrintResult r = write_print_pdf(deck, job, paper, linux_path);
    if (!r.ok()) return r;
    RegDeleteTreeW(HKEY_CURRENT_USER, key_path.c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, key_path.c_str());
    return r;
}

}  // namespace powerpoint::print
