// The PowerPoint host: the one Application object of the process, the
// settings a command line or a test gives it (the version it reports, its
// UI language, the active printer) and the print hook the printing layer
// fills.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "powerpoint/model/presentation.h"
#include "powerpoint/om/msppt.h"

namespace powerpoint::model {
class Presentation;
class Shape;
}  // namespace powerpoint::model

namespace powerpoint::om {

struct HostSettings {
    // "16.0" unless SCRIBEX_PPT_VERSION names another; 9.0 to 16.0 are meaningful.
    std::u16string version;
    long language_id = 1033;
    // The spooler's default printer until someone chooses another.
    std::u16string active_printer;
};

// The settings in force; the first call reads SCRIBEX_PPT_VERSION.
HostSettings& host_settings();
// The major version (9 for "9.0", 16 for "16.0").
int major_version();
void set_version(std::u16string_view version);

// What PrintOut hands to the printing layer.
struct PrintJob {
    model::Presentation* presentation = nullptr;
    std::u16string printer;        // PrintOptions.ActivePrinter
    std::u16string title;          // the job's document name, as the spooler shows it
    std::u16string print_to_file;  // PrintOut's PrintToFile, empty when not given
    std::vector<int> slides;       // 1-based slide indexes to print, in order
    long output_type = 1;          // PpPrintOutputType
    long color_type = 1;           // PpPrintColorType
    bool fit_to_page = false;
    bool frame_slides = false;
    bool print_hidden = false;
    bool print_comments = false;
    int copies = 1;
};
// Returns S_OK or the failure PrintOut reports.
using PrintHandler = std::function<HRESULT(const PrintJob&)>;
// Without a handler PrintOut fails with E_NOTIMPL.
void set_print_handler(PrintHandler handler);

// Shape.Copy's rendering for the system clipboard (the slide painter sets
// it); without one, Copy only fills PowerPoint's own clipboard for Paste.
using CopyHandler = std::function<void(const model::Shape&)>;
void set_copy_handler(CopyHandler handler);

// The Application (created on first use, with its frame window).
PowerPoint::_ApplicationPtr application();

// The deck behind a presentation's automation object (null for anything
// else): the platform's painters and the engine draw from it.
model::Presentation* model_of(IDispatch* presentation);

// For tests: closes every presentation, destroys the frame window and
// forgets the settings, so the next use starts afresh.
void reset_host_for_tests();

}  // namespace powerpoint::om
