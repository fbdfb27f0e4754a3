// DeviceCapabilitiesW: what the printers can do. With a null output buffer
// a list capability answers its count; -1 means an unknown printer or
// capability.
#include <cstring>

#include "spooler_printers.h"
#include "win/unicode.h"

using namespace win;

namespace {

// The highest entry matches the limit of 2400 that merge sets on dmPrintQuality and dmYResolution.
constexpr POINT kResolutions[] = {{300, 300}, {600, 600}, {1200, 1200}, {2400, 2400}};
constexpr WORD kBins[] = {DMBIN_AUTO};
constexpr const char16_t* kBinNames[] = {u"Automatically Select"};

// Copies `count` names into fixed-width slots, NUL-padded.
int names(LPWSTR out, size_t width, const std::vector<const char16_t*>& list) {
    if (out) {
        std::memset(out, 0, list.size() * width * sizeof(WCHAR));
        for (size_t i = 0; i < list.size(); ++i) {
            std::u16string_view n(list[i]);
            std::memcpy(out + i * width, n.data(), std::min(n.size(), width) * sizeof(WCHAR));
        }
    }
    return int(list.size());
}

}  // namespace

// No output size is passed in, so callers ask with a null pOutput first, then allocate count times
// the element size. The element type depends on the capability: WORD, POINT, DWORD or a
// fixed-width name.
extern "C" int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* pDevMode) {
    auto printer = pDevice ? spooler::find(pDevice) : std::nullopt;
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    const auto& papers = spooler::papers();
    DEVMODEW dm = spooler::default_devmode(*printer);
    // The result is not checked: a devmode too short for merge to read leaves the printer's
    // defaults in place.
    if (pDevMode) spooler::merge(dm, *pDevMode);
    switch (fwCapability) {
        case DC_FIELDS:
            // default_devmode leaves the length and width bits clear although merge accepts both
            // fields, so they are added here.
            return int(dm.dmFields | DM_PAPERLENGTH | DM_PAPERWIDTH);
        // Ids, sizes and names are all written in the order of papers(), so index i means the same
        // paper in all three answers.
        case DC_PAPERS:
            if (pOutput)
                for (size_t i = 0; i < papers.size(); ++i) reinterpret_cast<WORD*>(pOutput)[i] = WORD(papers[i].id);
            return int(papers.size());
        case DC_PAPERSIZE:
            if (pOutput)
                for (size_t i = 0; i < papers.size(); ++i)
                    reinterpret_cast<POINT*>(pOutput)[i] = POINT{papers[i].width, papers[i].length};
            return int(papers.size());
        // Each name has a slot of 64 characters, so the 12 papers need 12 * 64 * 2 = 1536 bytes.
        case DC_PAPERNAMES: {
            std::vector<const char16_t*> list;
            for (const auto& p : papers) list.push_back(p.name);
            return names(pOutput, 64, list);
        }
        case DC_MINEXTENT:
            // The width goes in the low word and the length in the high word.
            return int(MAKELONG(254, 254));  // 1 inch, in tenths of a millimetre
        case DC_MAXEXTENT:
            // 32767 is the largest value the signed 16-bit dmPaperWidth and dmPaperLength can
            // hold.
            return int(MAKELONG(32767, 32767));
        case DC_BINS:
            if (pOutput) std::memcpy(pOutput, kBins, sizeof kBins);
            return int(std::size(kBins));
        case DC_BINNAMES:
            return names(pOutput, 24, {std::begin(kBinNames), std::end(kBinNames)});
        case DC_ENUMRESOLUTIONS:
            if (pOutput) std::memcpy(pOutput, kResolutions, sizeof kResolutions);
            return int(std::size(kResolutions));
        case DC_ORIENTATION:
            return 90;  // landscape turns the page a quarter turn counterclockwise
        case DC_DUPLEX:
            return 0;
        case DC_SIZE:
            return sizeof(DEVMODEW);
        case DC_EXTRA:
            return 0;
        case DC_VERSION:
            return DM_SPECVERSION;
        case DC_DRIVER:
            return dm.dmDriverVersion;
        case DC_TRUETYPE:
            return DCTT_DOWNLOAD;
        case DC_COPIES:
            // The same ceiling as in merge, which ignores a dmCopies above 999; change both
            // together.
            return 999;
        case DC_COLLATE:
        case DC_COLORDEVICE:
        case DC_EMF_COMPLIANT:
            return 1;
        case DC_STAPLE:
        case DC_PRINTERMEM:
        case DC_PRINTRATE:
        case DC_PRINTRATEPPM:
            return 0;
        case DC_NUP:
            if (pOutput) reinterpret_cast<DWORD*>(pOutput)[0] = 1;
            return 1;
        // These are known capabilities with nothing to list, so they answer 0 rather than the -1
        // and error of an unknown one.
        case DC_MEDIATYPES:
        case DC_MEDIATYPENAMES:
        case DC_MEDIAREADY:
        case DC_PERSONALITY:
        case DC_FILEDEPENDENCIES:
            return 0;
        default:
            SetLastError(ERROR_NOT_SUPPORTED);
            return -1;
    }
}
