/*
 * Sends lines to the one installed sink; setting null returns to stderr.
 */
#include "pdf/pdf_log.h"

#include <cstdio>

namespace {
PdfLogSink gSink = nullptr;
}

void SetPdfLogSink(PdfLogSink sink) { gSink = sink; }

void LogPdfLine(const std::string& line) {
    if (gSink)
        gSink(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}
