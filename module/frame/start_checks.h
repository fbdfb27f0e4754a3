// The checks that gate a conversion before anything is converted: a
// presentation with slides, saved to a file, valid job options, a print
// selection PowerPoint can report, slides that fit the PDF printer's paper,
// and (on the EMF route) the product's locale file.
#pragma once

#include <string>

#include <windows.h>

// The paper size of a printer in points. Null names select the product's
// PDF printer "Torvane PDF" on "Torvane PDF Port".
HRESULT GetPdfPrinterPaperSize(float* width, float* height, LPCWSTR printer, LPCWSTR port);

// A known paper code of the PDF printer in points; E_INVALIDARG otherwise.
HRESULT LookUpPaperSize(short paperCode, float* width, float* height);

// The ".ppt" copy of a ".pptx" for PowerPoint before 12: <name>_pptx.ppt,
// or <name>_pptx(n).ppt for the first n whose file does not exist yet.
std::u16string FreePptCopyName(const std::u16string& fullName);

// Forgets a successful locale validation, so the next conversion checks again.
void ResetLocaleValidationForTesting();
