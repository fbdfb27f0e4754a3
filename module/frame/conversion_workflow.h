// The conversion workflow's own helpers: the sensitivity-label policy, the
// font log, and the seam where the PDF production joins the workflow.
#pragma once

#include <functional>

class CScribex;

// The machine policy "bMIPLabelling" decides when present, else the user's
// "bMIPLabellingUser"; off when both are missing.
bool IsMIPLabellingEnabled();
// "bEnableMIPExportToPDF" above 0, or missing.
bool IsMIPExportToPdfAllowed();

// One line "<ticks> : <text>" appended to ScribexFontLogs.txt in the
// temporary folder, in UTF-8.
void AppendFontLog(const char* text);

// The PDF production and the hand-off of its result, as the workflow runs
// them; a test may put its own steps in.
struct ProductionSteps {
    std::function<int(CScribex&)> convertToPdf;
    std::function<int(CScribex&)> handOffResult;
};
void SetProductionStepsForTesting(ProductionSteps steps);
const ProductionSteps& ProductionStepsInForce();
