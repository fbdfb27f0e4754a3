// Print jobs are told apart by their title, "<application> - <document>",
// and so is their entry under PrinterJobControl. One PowerPoint never holds
// two presentations of one name open; with one PowerPoint per process, the
// processes that share a registry store take turns instead: a presentation
// holds its name from open to close, and a second process opening a
// presentation of that name (in any folder, with or without the file
// extension, in any case) waits until the first closes it. Within one
// process the hold is shared.
#pragma once

#include <memory>
#include <string_view>

namespace powerpoint::print {

class JobTitleHold;

// Waits for and takes the hold on a document name. Answers null when no
// lock can be made (no folder for it): the job then runs unguarded, as a
// single conversion does.
std::shared_ptr<JobTitleHold> hold_job_title(std::u16string_view document_name);

}  // namespace powerpoint::print
