// Where the PDF helpers report what they skip. The frame's module log takes
// the lines once it is set up; until then they go to stderr.
#pragma once

#include <string>

using PdfLogSink = void (*)(const std::string& line);
void SetPdfLogSink(PdfLogSink sink);
void LogPdfLine(const std::string& line);
