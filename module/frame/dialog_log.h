// A silent request must not stop on a question, yet the warnings a user
// would have seen should not vanish: the workflow collects their texts and,
// after a successful conversion, appends them to "Dialogs.txt" beside the
// final PDF. The log is UTF-8, so no character of a localized text is lost.
#pragma once

#include <string>

#include <atlstr.h>
#include <comdef.h>

// Adds one suppressed warning: "Title: " caption "\nMessage: " text.
void AppendDialogLogEntry(std::string& log, const _bstr_t& caption, const _bstr_t& text);

// Appends the collected text and a line end to "Dialogs.txt" in the folder
// of the final PDF. Best effort: an empty path, a path without a folder or
// a file that cannot be written is passed over without a report.
void WriteDialogLog(std::string text, CStringW finalPdfPath);
