// PrintOut's way into the converter: the object model hands over its print
// job (om::PrintJob) and gets the HRESULT back. Header-only, so the painter
// does not link against the object model; the object model installs it with
// om::set_print_handler(powerpoint::print::print_out_hook).
#pragma once

#include "powerpoint/om/host.h"
#include "powerpoint/print/print_converter.h"
#include "win/unicode.h"

namespace powerpoint::print {

// The spooler names a job "<application name> - <window caption>"; the
// caption is the presentation's name.
inline constexpr char16_t kApplicationName[] = u"Microsoft PowerPoint";

inline PrintJobSettings settings_of(const om::PrintJob& job) {
    PrintJobSettings s;
    s.printer = job.printer;
    s.title = job_title(kApplicationName, job.title);
    s.slides = job.slides;
    s.print_hidden = job.print_hidden;
    s.fit_to_page = job.fit_to_page;
    s.frame_slides = job.frame_slides;
    s.output_type = job.output_type;
    s.color_type = job.color_type;
    return s;
}

inline HRESULT print_out_hook(const om::PrintJob& job) {
    if (!job.presentation) return E_POINTER;
    // Only the PDF printer has a converter behind it; printing elsewhere goes nowhere.
    if (win::compare_no_case(job.printer, kPdfPrinterName) != 0) return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
    // The object model has applied the ranges and the hidden flag: an empty
    // list is a selection of nothing, not "every slide".
    if (job.slides.empty()) return E_INVALIDARG;
    return print_presentation(*job.presentation, settings_of(job)).hresult();
}

}  // namespace powerpoint::print
