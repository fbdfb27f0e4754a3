// The options record of one conversion. The conversion object embeds it and
// gives every field its default at construction; the workflow fills it from
// the product's conversion-settings object by dispatch id, the request's own
// settings set what the request asks for, and the reconciliation narrows it to
// what PowerPoint's print settings, the tagging choice and the PDF standard
// allow. After that it is read-only.
//
// Flags read from the settings object hold the VARIANT_BOOL sign-extended
// (true is -1); the fields marked 0/1 hold exactly 0 or 1. Every consumer
// tests flags against zero.
#pragma once

#include <cstdint>

#include <atlstr.h>

#include <comdef.h>
#include "support/conversion_route.h"

struct ConversionOptions {
    int32_t noPrompt = 1;              // 78
    int32_t engineStatusHooks = 0;     // 79
    int32_t promptForFileName = 1;     // 4
    int32_t shareRequestAllowed = 0;   // 0/1, the request
    int32_t instantLinkFlag = 0;       // the request
    int32_t saveWithoutAsking = 0;     // 44
    int32_t limitShapeCount = 0;       // 113
    int32_t maxShapeCount = 100;       // 114
    int32_t limitGradientRasters = 1;  // 121
    // 0 none, 1 PDF/A-1a, 2 PDF/A-1b, 3 PDF/A-2a, 4 PDF/A-2b, 5 PDF/A-3a,
    // 6 PDF/A-3b, 7 PDF/X-1, 8 PDF/X-3
    int32_t pdfStandard = 0;                // 108
    int32_t groupColorModel = 0;            // 84; 4 = CMYK, other RGB
    _bstr_t rgbOutputCondition;             // 119
    _bstr_t cmykOutputCondition;            // 120
    int32_t collectEffectShapes = 0;        // 0/1
    int32_t conversionRoute = kRoutePrint;  // 124
    int32_t viewResult = 1;                 // 7
    int32_t shareRequest = 0;               // the request
    int32_t reviewRequest = 0;              // the request
    int32_t signRequest = 0;                // the request
    int32_t convertDocumentInfo = 1;        // 12
    int32_t createTaggedPdf = 1;            // 41
    int32_t createBookmarks = 1;            // 42
    int32_t attachSourceFile = 0;           // 47
    int32_t convertTransitions = 1;         // 48
    int32_t keepPrintOutputType = 1;        // 0/1, 49
    int32_t convertMultimedia = 1;          // 54
    int32_t convertHiddenSlides = 0;        // 64
    int32_t renderEffects = 1;              // 74
    int32_t convertAnimations = 0;          // 85
    int32_t convertComments = 0;            // 106
    int32_t convert3D = 1;                  // 0/1
    int32_t forceFitToPage = 0;
    int32_t setPageBoxes = 1;
    int32_t addFullSlideLine = 1;  // 0/1
    int32_t slidesOutput = 1;      // 0/1
    _bstr_t jobOptionsName;        // 18
    int32_t attachmentsAsAnnotations = 0;
    int32_t strictStructure = 0;  // 0/1
    int32_t useOptionalContent = 1;
    int32_t allowLaunchActions = 1;
    int32_t standardRestrictedA = 1;
    int32_t standardRestrictedB = 1;
    _bstr_t hyperlinkBase;
    int32_t convertExternalLinks = 1;  // 15
    // The constructor of the conversion object leaves these to the
    // population; they start at zero here rather than undefined.
    int32_t convertInternalLinks = 0;          // 16
    int32_t linkBorderWidth = 0;               // 22
    int32_t linkBorderStyle = 0;               // 23
    int32_t linkHighlightMode = 0;             // 24
    int32_t linkColor = 0;                     // 25
    int32_t linkDestinationFit = 0;            // 14
    int32_t extraSaveFlag = 0;                 // 45
    int32_t saveMode = 0;                      // 58
    _bstr_t permissionsPassword;               // 40
    _bstr_t openPassword;                      // 39
    int32_t requireOpenPassword = 0;           // 37
    int32_t restrictPermissions = 0;           // 38
    int32_t allowPrinting = 0;                 // 28
    int32_t allowChanges = 0;                  // 30
    int32_t allowAnnotationChanges = 0;        // 31
    int32_t allowFormFilling = 0;              // 32
    int32_t securityLevel = 0;                 // 36
    int32_t allowHighQualityPrinting = 0;      // 29
    int32_t allowAssembly = 0;                 // 33
    int32_t allowAccessibilityExtraction = 0;  // 34
    int32_t ExtractFromDoc = 0;                // by name
    int32_t AllowPlainTextMetaData = 0;        // by name
    int32_t applySecurity = 0;                 // 0/1, derived
    int32_t compatibilityLevel = 0;            // 60
    _bstr_t finalPdfName;                      // 46, then the output-name step
    _bstr_t tempPdfName;
    int32_t rangeStart = -1;          // 103
    int32_t rangeEnd = -1;            // 104
    _variant_t slideRanges;           // settings method 100, range mode 3 only
    int32_t slideRangeMode = 0;       // 128; 0 all, 1 current, 2 selection, 3 ranges
    int32_t timeConversion = 0;       // 135
    int32_t attachJobOptions = 0;     // 0/1, 136
    int32_t pdfUaIdentification = 0;  // 145
};

// The name of a PDF standard as the warnings show it: "PDF/A-1" for 1 and 2,
// "PDF/A-2" for 3 and 4, "PDF/A-3" for 5 and 6, "PDF/X-1" for 7, "PDF/X-3"
// for 8, empty otherwise.
CStringW GetPdfStandardName(int standard);

// 1 when the 3D control is registered and its class factory can be had.
int IsL3DControlRegistered();
