// Filling the options record from the product's conversion-settings object,
// by dispatch id, in the three steps of the workflow. Each returns 0, or -1
// when a read fails; the fields read before the failure keep their values.
#pragma once

#include "frame/conversion_options_context.h"
#include "support/conversion_options.h"

// The no-prompt setting and the PDF/UA identification, before the feature
// checks.
int PopulatePreConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context);

// What the start checks need: the save-dialog flag, the job options, the
// final name and the route. The caller copies the route where the marker
// test reads it.
int PopulateStartConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context);

// Everything else, once the output name is known.
int PopulateConversionOptions(ConversionOptions& options, const ConversionOptionsContext& context);
