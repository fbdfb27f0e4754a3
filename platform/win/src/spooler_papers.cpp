// The papers of the printers, and the DEVMODEW defaults and merging.
#include <algorithm>
#include <cstring>

#include "spooler_printers.h"
#include "win/unicode.h"

namespace win::spooler {

// Width comes before length, in tenths of a millimetre, so A4 is 2100 by 2970. The list is built
// once and never changes, which keeps the pointers returned by the two lookups below valid. The
// Custom entry's measures are not used by merge, which takes the caller's instead.
const std::vector<Paper>& papers() {
    static const std::vector<Paper> list = {
        {DMPAPER_LETTER, u"Letter", 2159, 2794}, {DMPAPER_LEGAL, u"Legal", 2159, 3556},
        {DMPAPER_A4, u"A4", 2100, 2970},         {DMPAPER_A3, u"A3", 2970, 4200},
        {DMPAPER_A5, u"A5", 1480, 2100},         {DMPAPER_B4, u"B4 (JIS)", 2570, 3640},
        {DMPAPER_B5, u"B5 (JIS)", 1820, 2570},   {DMPAPER_TABLOID, u"Tabloid", 2794, 4318},
        {DMPAPER_LEDGER, u"Ledger", 4318, 2794}, {DMPAPER_EXECUTIVE, u"Executive", 1842, 2667},
        {DMPAPER_A2, u"A2", 4200, 5940},         {DMPAPER_USER, u"Custom", 2159, 2794},
    };
    return list;
}

// Returns null for an id that isn't listed; merge then tries a custom size or the form name.
const Paper* paper_by_id(short id) {
    for (const Paper& p : papers())
        if (p.id == id) return &p;
    return nullptr;
}

const Paper* paper_by_name(std::u16string_view name) {
    for (const Paper& p : papers())
        if (equal_no_case(p.name, name)) return &p;
    return nullptr;
}

namespace {

// Cuts the name to 31 characters and clears the rest, so the field always ends in a NUL. It also
// serves dmFormName, which has the same 32 characters as dmDeviceName.
void set_name(WCHAR* field, std::u16string_view name) {
    size_t n = std::min(name.size(), size_t(CCHDEVICENAME - 1));
    std::memset(field, 0, CCHDEVICENAME * sizeof(WCHAR));
    std::memcpy(field, name.data(), n * sizeof(WCHAR));
}

constexpr DWORD kSupportedFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE |
                                   DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX |
                                   DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE | DM_FORMNAME;

// True if the caller's structure reaches the end of the field. Older, shorter devmodes are valid,
// and bytes beyond dmSize must not be read even if a flag claims them.
bool within(const DEVMODEW& in, size_t field_end) { return size_t(in.dmSize) >= field_end; }

}  // namespace

// Starts from fixed defaults, Letter portrait at 600 dpi, and lays the printer's stored devmode
// over them. The result has no driver data after it, so dmDriverExtra is 0.
DEVMODEW default_devmode(const Printer& printer) {
    DEVMODEW dm{};
    set_name(dm.dmDeviceName, printer.name);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = 0x0100;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = 0;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR |
                  DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION | DM_COLLATE | DM_FORMNAME;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_LETTER;
    dm.dmPaperLength = 2794;
    dm.dmPaperWidth = 2159;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = DMBIN_AUTO;
    dm.dmPrintQuality = 600;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmYResolution = 600;
    dm.dmTTOption = DMTT_DOWNLOAD;
    dm.dmCollate = DMCOLLATE_TRUE;
    set_name(dm.dmFormName, u"Letter");
    // A stored value too short to reach the end of dmFields can't say which fields it sets, so it
    // is ignored.
    if (printer.default_devmode.size() >= offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
        DEVMODEW stored{};
        std::memcpy(&stored, printer.default_devmode.data(), std::min(sizeof stored, printer.default_devmode.size()));
        // The stored dmSize may claim more than was stored. With 100 bytes claiming 220 it becomes
        // 100, so merge still reads dmTTOption, which ends at byte 100, but not dmCollate after
        // it.
        stored.dmSize = WORD(std::min<size_t>({stored.dmSize, printer.default_devmode.size(), sizeof stored}));
        merge(dm, stored);
    }
    return dm;
}

// Copies only fields that are flagged, inside dmSize and within range; others keep their value
// without an error. False means dmSize doesn't reach past dmFields, and then nothing has been
// changed. A dmSize of 76 passes, yet covers no field after dmFields.
bool merge(DEVMODEW& into, const DEVMODEW& in) {
    if (in.dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return false;
    DWORD f = in.dmFields & kSupportedFields;
    auto has = [&](DWORD flag, size_t end) { return (f & flag) && within(in, end); };
#define END_OF(field) (offsetof(DEVMODEW, field) + sizeof(in.field))
    if (has(DM_ORIENTATION, END_OF(dmOrientation)) &&
        (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
        into.dmOrientation = in.dmOrientation;
    // Both measures must be present and positive; one alone is ignored.
    bool custom_size = has(DM_PAPERLENGTH, END_OF(dmPaperLength)) && has(DM_PAPERWIDTH, END_OF(dmPaperWidth)) &&
                       in.dmPaperLength > 0 && in.dmPaperWidth > 0;
    const Paper* paper = nullptr;
    if (has(DM_PAPERSIZE, END_OF(dmPaperSize))) paper = paper_by_id(in.dmPaperSize);
    // The form name is the last resort, used only when neither a listed id nor a full custom size
    // was given.
    if (!paper && !custom_size && has(DM_FORMNAME, END_OF(dmFormName))) {
        // One extra character keeps the copy terminated when the caller filled all of dmFormName
        // without a NUL.
        WCHAR name[CCHFORMNAME + 1] = {};
        std::memcpy(name, in.dmFormName, sizeof in.dmFormName);
        paper = paper_by_name(name);
    }
    // A listed paper wins over explicit measures. DMPAPER_USER has no size of its own, so it falls
    // through to the custom size, and without one the paper stays as it was.
    if (paper && paper->id != DMPAPER_USER) {
        into.dmPaperSize = paper->id;
        into.dmPaperWidth = paper->width;
        into.dmPaperLength = paper->length;
        // The length and width bits are cleared so that the fields name the paper alone, though
        // both measures are still filled in.
        into.dmFields = (into.dmFields | DM_PAPERSIZE | DM_FORMNAME) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        set_name(into.dmFormName, paper->name);
    } else if (custom_size) {
        into.dmPaperSize = DMPAPER_USER;
        into.dmPaperWidth = in.dmPaperWidth;
        into.dmPaperLength = in.dmPaperLength;
        into.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
        set_name(into.dmFormName, u"Custom");
    }
    if (has(DM_SCALE, END_OF(dmScale)) && in.dmScale >= 1 && in.dmScale <= 1000) into.dmScale = in.dmScale;
    if (has(DM_COPIES, END_OF(dmCopies)) && in.dmCopies >= 1 && in.dmCopies <= 999) into.dmCopies = in.dmCopies;
    if (has(DM_DEFAULTSOURCE, END_OF(dmDefaultSource)) &&
        (in.dmDefaultSource == DMBIN_AUTO || in.dmDefaultSource == DMBIN_FORMSOURCE))
        into.dmDefaultSource = in.dmDefaultSource;
    // Accepts the named qualities from DMRES_HIGH (-4) to -1, and resolutions from 1 to 2400; 0
    // and -5 are ignored.
    if (has(DM_PRINTQUALITY, END_OF(dmPrintQuality)) && in.dmPrintQuality != 0 &&
        (in.dmPrintQuality >= DMRES_HIGH || in.dmPrintQuality > 0) && in.dmPrintQuality <= 2400)
        into.dmPrintQuality = in.dmPrintQuality;
    if (has(DM_COLOR, END_OF(dmColor)) && (in.dmColor == DMCOLOR_COLOR || in.dmColor == DMCOLOR_MONOCHROME))
        into.dmColor = in.dmColor;
    if (has(DM_DUPLEX, END_OF(dmDuplex)) && in.dmDuplex >= DMDUP_SIMPLEX && in.dmDuplex <= DMDUP_HORIZONTAL)
        into.dmDuplex = in.dmDuplex;
    if (has(DM_YRESOLUTION, END_OF(dmYResolution)) && in.dmYResolution > 0 && in.dmYResolution <= 2400)
        into.dmYResolution = in.dmYResolution;
    if (has(DM_TTOPTION, END_OF(dmTTOption)) && in.dmTTOption >= DMTT_BITMAP && in.dmTTOption <= DMTT_DOWNLOAD_OUTLINE)
        into.dmTTOption = in.dmTTOption;
    if (has(DM_COLLATE, END_OF(dmCollate)) && (in.dmCollate == DMCOLLATE_TRUE || in.dmCollate == DMCOLLATE_FALSE))
        into.dmCollate = in.dmCollate;
#undef END_OF
    return true;
}

}  // namespace win::spooler
