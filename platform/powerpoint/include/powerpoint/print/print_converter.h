// The "Torvane PDF" printer's converter: what happens when PowerPoint prints
// on it. The job's settings come from the registry entry the add-in wrote
// before printing, under
//
//   HKCU\SOFTWARE\Torvane\Lumora Smelter\PrinterJobControl\<job title, at most 200 characters>
//     "OutFile"            REG_SZ      the PDF to write (a Windows path)
//     "JobOptions"         REG_SZ      the conversion settings' job-options name (read, not used here)
//     "ViewPrintOutput", "AskForPdfFileName", "DeleteLogOnSuccess", "IgnoreSecuritySettings"  REG_BINARY
//
// The converter paints the selected slides into an untagged PDF, one page per
// slide on the printer's paper, writes it beside OutFile and renames it into
// place, then deletes the job entry: that is how the product learns the job
// is complete. A failed job leaves OutFile and the entry as they were.
#pragma once

#include <string>
#include <vector>

#include "powerpoint/model/presentation.h"
#include "powerpoint/paint/slide_painter.h"
#include "powerpoint/print/page_placement.h"
#include "windows.h"

namespace powerpoint::print {

inline constexpr char16_t kPdfPrinterName[] = u"Torvane PDF";
inline constexpr char16_t kJobControlKey[] = u"SOFTWARE\\Torvane\\Lumora Smelter\\PrinterJobControl";
inline constexpr size_t kMaxJobTitle = 200;

struct PrintJobSettings {
    std::u16string printer = kPdfPrinterName;
    // The spooler's job title: PowerPoint's application name, " - " and the
    // document name (what the add-in's job entry is named after).
    std::u16string title;
    // 1-based slide indexes in print order. Empty: every slide, hidden ones
    // only with print_hidden.
    std::vector<int> slides;
    bool print_hidden = false;
    bool fit_to_page = false;
    bool frame_slides = false;
    long output_type = 1;  // PpPrintOutputType; every type prints its slides, one per page
    long color_type = 1;   // PpPrintColorType
    // Engine mode's hook for structure tags; the print route leaves it null.
    paint::PaintListener* listener = nullptr;
};

enum class PrintError {
    None = 0,
    PrinterNotFound,  // the spooler does not know the printer
    NoJobEntry,       // no PrinterJobControl entry for the job title
    NoOutFile,        // the entry has no usable OutFile
    CannotWrite,      // the PDF could not be written or put in place
    NothingToPrint,   // the selection has no slide
};

struct PrintResult {
    PrintError error = PrintError::None;
    std::string message;
    std::string out_file;  // Linux path written
    int pages = 0;

    bool ok() const { return error == PrintError::None; }
    // The HRESULT PrintOut reports for it.
    HRESULT hresult() const;
};

// The printer's whole job: job entry, paper, PDF, entry removed.
PrintResult print_presentation(const model::Presentation& deck, const PrintJobSettings& job);

// The painting step alone: the selected slides as an untagged PDF at a
// Linux path (written to a temporary beside it, then renamed).
PrintResult write_print_pdf(const model::Presentation& deck, const PrintJobSettings& job, const Paper& paper,
                            const std::string& path);

// The job title PowerPoint gives a print job: "<application> - <document>".
std::u16string job_title(std::u16string_view application_name, std::u16string_view document_name);

// The slides a job prints (1-based), after its selection and hidden flag.
std::vector<int> selected_slides(const model::Presentation& deck, const PrintJobSettings& job);

}  // namespace powerpoint::print
