// The document's language: the catalog's Lang entry (ISO 32000 14.9.2), a
// language tag of RFC 5646 (BCP 47) taken from Office's install language,
// so that assistive technology reads the text in the language of the
// installation.
#include "presentation/presentation_doc.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "folio/folio.h"
#include "pdf/folio_tables.h"
#include "powerpoint/om/msppt.h"
#include "support/module_log.h"
#include "support/scribex.h"
#include "support/scribex_ret_vals.h"

using namespace SCRIBEXAPILib;

namespace {

struct LanguageTag {
    uint16_t lcid;
    const char* tag;
};

// Windows LCIDs and their tags, in ascending LCID order. Upper case, as the
// product has always written them: RFC 5646 2.1.1 makes tags
// case-insensitive. Where Windows' own short names are not BCP 47
// subtags (its "SB", "SX", "SM", "CB", "ZR") the registered subtags stand:
// hsb for Upper Sorbian, st for Sesotho, se for Northern Sami, ga for
// Irish, 029 for the Caribbean (UN M.49) and CD for the Congo, which ISO
// 3166 renamed from Zaire.
constexpr LanguageTag kLanguageTags[] = {
    {1025, "AR-SA"},   {1026, "BG"},      {1027, "CA"},     {1028, "ZH-HANT"}, {1029, "CS"},      {1030, "DA"},
    {1031, "DE-DE"},   {1032, "EL"},      {1033, "EN-US"},  {1034, "ES"},      {1035, "FI"},      {1036, "FR-FR"},
    {1037, "HE"},      {1038, "HU"},      {1039, "IS"},     {1040, "IT-IT"},   {1041, "JA"},      {1042, "KO"},
    {1043, "NL-NL"},   {1044, "NB-NO"},   {1045, "PL"},     {1046, "PT-BR"},   {1047, "RM"},      {1048, "RO"},
    {1049, "RU"},      {1050, "HR-HR"},   {1051, "SK"},     {1052, "SQ"},      {1053, "SV-SE"},   {1054, "TH"},
    {1055, "TR"},      {1056, "UR"},      {1057, "ID"},     {1058, "UK"},      {1059, "BE"},      {1060, "SL"},
    {1061, "ET"},      {1062, "LV"},      {1063, "LT"},     {1064, "TG"},      {1065, "FA"},      {1066, "VI"},
    {1067, "HY"},      {1068, "AZ-LATN"}, {1069, "EU"},     {1070, "HSB"},     {1071, "MK"},      {1072, "ST"},
    {1073, "TS"},      {1074, "TN"},      {1075, "VE"},     {1076, "XH"},      {1077, "ZU"},      {1078, "AF"},
    {1079, "KA"},      {1080, "FO"},      {1081, "HI"},     {1082, "MT"},      {1083, "SE"},      {1084, "GD-GB"},
    {1086, "MS"},      {1087, "KK"},      {1088, "KY"},     {1089, "SW"},      {1090, "TK"},      {1091, "UZ-LATN"},
    {1092, "TT"},      {1093, "BN"},      {1094, "PA"},     {1095, "GU"},      {1096, "OR"},      {1097, "TA"},
    {1098, "TE"},      {1099, "KN"},      {1100, "ML-IN"},  {1101, "AS"},      {1102, "MR"},      {1103, "SA"},
    {1104, "MN"},      {1105, "BO"},      {1106, "CY"},     {1107, "KM"},      {1108, "LO"},      {1109, "MY"},
    {1110, "GL"},      {1113, "SD"},      {1120, "KS"},     {1121, "NE"},      {2049, "AR-IQ"},   {2052, "ZH-HANS"},
    {2055, "DE-CH"},   {2057, "EN-GB"},   {2058, "ES-MX"},  {2060, "FR-BE"},   {2064, "IT-CH"},   {2067, "NL-BE"},
    {2068, "NN-NO"},   {2070, "PT-PT"},   {2072, "RO-MD"},  {2073, "RU-MD"},   {2074, "SR-LATN"}, {2077, "SV-FI"},
    {2092, "AZ-CYRL"}, {2108, "GA-IE"},   {2110, "MS-BN"},  {2115, "UZ-CYRL"}, {3073, "AR-EG"},   {3076, "ZH-HK"},
    {3079, "DE-AT"},   {3081, "EN-AU"},   {3082, "ES"},     {3084, "FR-CA"},   {3098, "SR-CYRL"}, {4097, "AR-LY"},
    {4100, "ZH-SG"},   {4103, "DE-LU"},   {4105, "EN-CA"},  {4106, "ES-GT"},   {4108, "FR-CH"},   {5121, "AR-DZ"},
    {5124, "ZH-MO"},   {5127, "DE-LI"},   {5129, "EN-NZ"},  {5130, "ES-CR"},   {5132, "FR-LU"},   {6145, "AR-MA"},
    {6153, "EN-IE"},   {6154, "ES-PA"},   {6156, "FR-MC"},  {7169, "AR-TN"},   {7177, "EN-ZA"},   {7178, "ES-DO"},
    {7180, "FR"},      {8193, "AR-OM"},   {8201, "EN-JM"},  {8202, "ES-VE"},   {8204, "FR-RE"},   {9217, "AR-YE"},
    {9225, "EN-029"},  {9226, "ES-CO"},   {9228, "FR-CD"},  {10241, "AR-SY"},  {10249, "EN-BZ"},  {10250, "ES-PE"},
    {10252, "FR-SN"},  {11265, "AR-JO"},  {11273, "EN-TT"}, {11274, "ES-AR"},  {11276, "FR-CM"},  {12289, "AR-LB"},
    {12297, "EN-ZW"},  {12298, "ES-EC"},  {12300, "FR-CI"}, {13313, "AR-KW"},  {13321, "EN-PH"},  {13322, "ES-CL"},
    {13324, "FR-ML"},  {14337, "AR-AE"},  {14346, "ES-UY"}, {15361, "AR-BH"},  {15370, "ES-PY"},  {16385, "AR-QA"},
    {16394, "ES-BO"},  {17418, "ES-SV"},  {18442, "ES-HN"}, {19466, "ES-NI"},  {20490, "ES-PR"},
};

static_assert(std::size(kLanguageTags) == 167);
static_assert(std::is_sorted(std::begin(kLanguageTags), std::end(kLanguageTags),
                             [](const LanguageTag& a, const LanguageTag& b) { return a.lcid < b.lcid; }));

}  // namespace

const char* LanguageTagForLcid(int lcid) {
    auto end = std::end(kLanguageTags);
    auto it = std::lower_bound(std::begin(kLanguageTags), end, lcid,
                               [](const LanguageTag& row, int id) { return row.lcid < id; });
    return it != end && it->lcid == lcid ? it->tag : "";
}

int CPresentationDoc::WriteLanguage() {
    int lcid = 0;
    try {
        if (!owner || !owner->application) _com_issue_error(E_POINTER);
        lcid = owner->application->GetLanguageSettings()->GetLanguageID(Office::msoLanguageIDInstall);
    } catch (const _com_error&) {
        LogInfoLine("CPresentationDoc::WriteLanguage: the install language could not be read; no Lang is written.");
        return kScbxErrorGeneric;
    }
    if (lcid == 0) return 0;
    const char* tag = LanguageTagForLcid(lcid);
    FolioError error = FolioErrorFrame([&] {
        CosDoc cos = PDDocGetCosDoc(owner->pdDoc);
        CosObj catalog = CosDocGetRoot(cos);
        if (CosObjGetType(catalog) != kCosDict) return;
        CosDictPut(catalog, AtomFromString("Lang"), CosNewString(cos, false, tag, int64_t(std::strlen(tag))));
    });
    return error ? -11 : 0;
}
