// Narrowing the options record, once the PDF production starts, to what
// PowerPoint's print settings, the tagging choice and the chosen PDF
// standard allow. The security decision is taken here, after the standard
// has cleared the password options, so PDF/A and PDF/X output is never
// encrypted.
#pragma once

#include "frame/conversion_options_context.h"
#include "support/conversion_options.h"

// What PowerPoint's print options say of the output.
struct PrintOutputSettings {
    int outputType = 1;  // PpPrintOutputType: 1 slides, 5 notes pages, 10 one-slide handouts ...
    bool fitToPage = false;
};

// The warning shown when tagging cannot be applied to the output.
int TaggingWarningId(int powerPointVersion, bool oneSlidePerPage, int pdfStandard);

// 0, or -2 when the user cancels a warning.
int ReconcileConversionOptions(ConversionOptions& options, const PrintOutputSettings& print,
                               const ConversionOptionsContext& context);

// The same with the print options read from the context's presentation;
// a failure to reach them raises the COM error to the caller.
int ReconcileConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context);
