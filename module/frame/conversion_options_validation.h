// The checks run right after the options are read. Each shows its own
// message and marks the error as shown, so the export shows no second one.
#pragma once

#include "frame/conversion_options_context.h"
#include "support/conversion_options.h"

// 0, or -1 when the presentation has no slide to convert or FIPS mode
// forbids the security settings.
int ValidateConversionOptions(const ConversionOptions& options, const ConversionOptionsContext& context);

// 0 when some slide is not hidden in the slide show; else message 209 and -1.
int VerifyVisibleSlides(const ConversionOptionsContext& context);

// With security applied: -1 after message 947 (953 from PowerPoint 12 on)
// when the product runs in FIPS mode, whose ciphers exclude the PDF
// standard security handler's.
int VerifyFipsMode(const ConversionOptions& options, const ConversionOptionsContext& context);
