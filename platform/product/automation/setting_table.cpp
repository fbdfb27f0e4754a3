#include "setting_table.h"

namespace product {

namespace {

using T = SettingType;

// Where the options record reads a setting, the name is the record's field.
const std::vector<SettingInfo> kTable = {
    {4, "promptForFileName", T::flag, 1, u""},
    {5, "shareLink", T::flag, 0, u""},
    {7, "viewResult", T::flag, 1, u""},
    {9, "embedFonts", T::flag, 1, u""},
    {11, "convertFootnotes", T::flag, 1, u""},
    {12, "convertDocumentInfo", T::flag, 1, u""},
    {13, "convertCrossReferences", T::flag, 1, u""},
    {14, "linkDestinationFit", T::integer, 0, u""},
    {15, "convertExternalLinks", T::flag, 1, u""},
    {16, "convertInternalLinks", T::flag, 1, u""},
    {17, "convertComments17", T::flag, 0, u""},
    {18, "jobOptionsName", T::text, 0, u"Standard"},
    {22, "linkBorderWidth", T::integer, 0, u""},
    {23, "linkBorderStyle", T::integer, 0, u""},
    {24, "linkHighlightMode", T::integer, 2, u""},
    {25, "linkColor", T::integer, 1, u""},
    {28, "allowPrinting", T::flag, 1, u""},
    {29, "allowHighQualityPrinting", T::flag, 1, u""},
    {30, "allowChanges", T::flag, 1, u""},
    {31, "allowAnnotationChanges", T::flag, 1, u""},
    {32, "allowFormFilling", T::flag, 1, u""},
    {33, "allowAssembly", T::flag, 1, u""},
    {34, "allowAccessibilityExtraction", T::flag, 1, u""},
    {35, "allowCopy", T::flag, 1, u""},
    {36, "securityLevel", T::integer, 16, u""},
    {37, "requireOpenPassword", T::flag, 0, u""},
    {38, "restrictPermissions", T::flag, 0, u""},
    {39, "openPassword", T::password, 0, u""},
    {40, "permissionsPassword", T::password, 0, u""},
    {41, "createTaggedPdf", T::flag, 1, u""},
    {42, "createBookmarks", T::flag, 1, u""},
    {43, "convertTextBoxes", T::flag, 1, u""},
    {44, "saveWithoutAsking", T::flag, 0, u""},
    {45, "extraSaveFlag", T::flag, 0, u""},
    {46, "finalPdfName", T::text, 0, u""},
    {47, "attachSourceFile", T::flag, 0, u""},
    {48, "convertTransitions", T::flag, 1, u""},
    {49, "keepPrintOutputType", T::flag, 1, u""},
    {52, "convertSmartArt", T::flag, 1, u""},
    {53, "convertSpeakerNotes", T::flag, 0, u""},
    {54, "convertMultimedia", T::flag, 1, u""},
    {55, "convertHandouts", T::flag, 0, u""},
    {56, "convertOutline", T::flag, 0, u""},
    {57, "convertCustomProperties", T::flag, 1, u""},
    {58, "saveMode", T::integer, 0, u""},
    {59, "encryptMetadata", T::flag, 1, u""},
    {60, "compatibilityLevel", T::integer, 7, u""},
    {61, "convertSlideTitles", T::flag, 1, u""},
    {64, "convertHiddenSlides", T::flag, 0, u""},
    {73, "useSystemSettings", T::flag, 0, u""},
    {74, "renderEffects", T::flag, 1, u""},
    {75, "certificateSecurity", T::flag, 0, u""},
    {77, "detectLanguage", T::flag, 1, u""},
    {78, "noPrompt", T::flag, 0, u""},
    {79, "engineStatusHooks", T::flag, 0, u""},
    {82, "policySecurity", T::flag, 0, u""},
    {83, "securityPolicyName", T::text, 0, u""},
    {84, "groupColorModel", T::integer, 0, u""},
    {85, "convertAnimations", T::flag, 0, u""},
    {86, "convertSlideNumbers", T::flag, 1, u""},
    {89, "convertHeadersFooters", T::flag, 1, u""},
    {103, "rangeStart", T::integer, -1, u""},
    {104, "rangeEnd", T::integer, -1, u""},
    {106, "convertComments", T::flag, 0, u""},
    {108, "pdfStandard", T::integer, 0, u""},
    {110, "dontAskCommentsAgain", T::flag, 0, u""},
    {111, "pdfStandardChosen", T::flag, 0, u""},
    {113, "limitShapeCount", T::flag, 0, u""},
    {114, "maxShapeCount", T::integer, 100, u""},
    {119, "rgbOutputCondition", T::text, 0, u""},
    {120, "cmykOutputCondition", T::text, 0, u""},
    {121, "limitGradientRasters", T::flag, 1, u""},
    {124, "conversionRoute", T::integer, 0, u""},
    {128, "slideRangeMode", T::integer, 0, u""},
    {132, "convertAltText", T::flag, 1, u""},
    {135, "timeConversion", T::flag, 0, u""},
    {136, "attachJobOptions", T::flag, 0, u""},
    {141, "checkAccessibility", T::flag, 0, u""},
    {142, "actionTargetRequested", T::flag, 0, u""},
    {145, "pdfUaIdentification", T::flag, 0, u""},
    {146, "mediaAnnotationKind", T::integer, 2, u""},
    {147, "slideRanges", T::text, 0, u""},
    {150, "ExtractFromDoc", T::flag, 0, u""},
    {151, "AllowPlainTextMetaData", T::flag, 0, u""},
};

}  // namespace

const std::vector<SettingInfo>& setting_table() { return kTable; }

const SettingInfo* find_setting(DISPID id) {
    for (const SettingInfo& s : kTable)
        if (s.id == id) return &s;
    return nullptr;
}

const SettingInfo* find_setting(std::string_view name) {
    for (const SettingInfo& s : kTable)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace product
