// The PDF production and the hand-off as the workflow reaches them until
// their own code joins the module: the run stops before the production and
// tells the user which step is missing, so nothing pretends to convert.
// The production's own code replaces this file (keeping the test hook).
#include "frame/conversion_workflow.h"
#include "frame/module_log.h"
#include "frame/output_name.h"
#include "frame/scribex.h"

using namespace SCRIBEXAPILib;

namespace {

ProductionSteps gProductionSteps;

int production_not_built(CScribex& s) {
    LogInfoLine("Scribex::ConvertToPDF: the PDF production is not part of this build; the workflow stopped before "
                "it with return value -11 .");
    ShowMessageBoxWithText(_bstr_t(u"The presentation passed every check, but this build cannot produce the PDF "
                                   u"yet: the conversion stopped before the PDF production."),
                           3003, MB_ICONHAND, IDOK, s);
    s.errorShown = 1;
    return kScbxErrorGeneric;
}

}  // namespace

void SetProductionStepsForTesting(ProductionSteps steps) { gProductionSteps = std::move(steps); }

int CScribex::ConvertToPDF() {
    if (gProductionSteps.convertToPdf) return gProductionSteps.convertToPdf(*this);
    return production_not_built(*this);
}

int CScribex::HandOffResult() {
    if (gProductionSteps.handOffResult) return gProductionSteps.handOffResult(*this);
    return 0;
}

