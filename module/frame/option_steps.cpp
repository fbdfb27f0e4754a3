// The conversion object's option steps and request start-up, handing the
// options record and the request to their own operations with a context
// made from this object's fields at the moment of the call.
#include "frame/conversion_options_population.h"
#include "frame/conversion_options_reconciliation.h"
#include "frame/conversion_options_validation.h"
#include "frame/request_settings.h"
#include "frame/sharing_services.h"
#include "frame/starter.h"
#include "support/analytics_reporter.h"
#include "support/scribex.h"

namespace {

// noPromptCopy and errorShown go in as addresses, so what a step writes there lands in the
// conversion object itself. The context also holds a lambda that refers to scribex and must not
// outlive it; the callers below pass it as a temporary.
ConversionOptionsContext context_of(CScribex& scribex) {
    ConversionOptionsContext context;
    context.settingsObject = scribex.settingsObject;
    context.powerPointVersion = scribex.pptMajorVersion;
    context.presentation = scribex.presentation;
    context.boxes = scribex.MessageOwner();
    context.noPromptCopy = &scribex.noPromptCopy;
    context.errorShown = &scribex.errorShown;
    context.startConversionTiming = [&scribex] {
        // The reporter is created on first use; a later call sets the mark on the same object.
        if (!scribex.analyticsReporter) scribex.analyticsReporter = new CAnalyticsReporter();
        scribex.analyticsReporter->SetFirstMark();
    };
    return context;
}

}  // namespace

// The leading :: is needed: without it the lookup stops at this member, which takes no arguments.
int CScribex::PopulatePreConversionOptions() { return ::PopulatePreConversionOptions(options, context_of(*this)); }

int CScribex::PopulateStartConversionOptions() {
    int rc = ::PopulateStartConversionOptions(options, context_of(*this));
    // Copied whatever rc says, so the copy agrees with the options even after a failed step.
    conversionRouteCopy = options.conversionRoute;
    return rc;
}

int CScribex::PopulateConversionOptions() { return ::PopulateConversionOptions(options, context_of(*this)); }

int CScribex::ReconcileConversionOptions() { return ::ReconcileConversionOptions(options, context_of(*this)); }

int CScribex::ValidateConversionOptions() { return ::ValidateConversionOptions(options, context_of(*this)); }

int Starter::ApplySettings(CScribex& scribex, IUnknown* settings) {
    // Most fields are addresses, through which ApplyRequestSettings can write into the conversion
    // object. isShareAllowed is a callable, so the question is answered when it is asked, not
    // here.
    RequestSettingsTarget target;
    target.options = &scribex.options;
    target.settingsObject = scribex.settingsObject;
    target.silentRequest = &scribex.silentRequest;
    target.actionTarget = &scribex.actionTarget;
    target.requestRecord = &scribex.requestRecord;
    target.isShareAllowed = [] { return IsShareAllowed(); };
    return ApplyRequestSettings(target, settings);
}
