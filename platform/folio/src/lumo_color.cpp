// LumoColorHFT: ICC colour profiles through lcms2.
//
// Names resolve to a profile of the same kind when the exact one is not
// installed: sRGB is built by lcms2; the CMYK output conditions a
// conversion names (SWOP, FOGRA, Japan Color ...) take an installed file
// of that name, else the CMYK profile Debian's libgs-common installs;
// grey takes a gamma 2.2 profile built by lcms2.
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include "internal.h"

// Turns profile names or ICC bytes into handles and converts 8-bit samples between two of them.
// Names and byte blocks both end in adopt, which opens the bytes with lcms2 and registers a new
// record in the live set under live_lock. A handle coming back from a caller goes through checked,
// which raises unless that set holds it; a null release is simply ignored. A record owns its bytes
// and its lcms2 handle until release deletes it.
struct LCProfileRec {
    std::string data;  // the ICC bytes
    cmsHPROFILE handle = nullptr;
    ~LCProfileRec() {
        if (handle) cmsCloseProfile(handle);
    }
};

namespace folio {
namespace {

std::mutex live_lock;
// Allocated once and never destroyed, so a release that runs during static destruction at exit
// still finds the set. Hold live_lock around every access.
std::unordered_set<LCProfileRec*>& live() {
    static auto* s = new std::unordered_set<LCProfileRec*>;
    return *s;
}
// Looks the pointer up without dereferencing it, so a null, unknown or already released handle
// raises instead of being read.
LCProfileRec* checked(LCProfile p) {
    bool ok;
    {
        std::lock_guard g(live_lock);
        ok = p && live().count(p);
    }
    if (!ok) raise(kFolioErrBadParameter);
    return p;
}

// Gives null when lcms2 cannot open the bytes. lcms2 keeps its own copy of a block opened for
// reading, so moving the string into the record afterwards leaves the handle valid.
LCProfile adopt(std::string data) {
    cmsHPROFILE h = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
    if (!h) return nullptr;
    auto* p = new LCProfileRec{std::move(data), h};
    std::lock_guard g(live_lock);
    live().insert(p);
    return p;
}
// Takes over h and closes it on every path; a null h gives an empty string.
std::string bytes_of(cmsHPROFILE h) {
    cmsUInt32Number n = 0;
    std::string out;
    if (h && cmsSaveProfileToMem(h, nullptr, &n) && n > 0) {
        out.resize(n);
        cmsSaveProfileToMem(h, out.data(), &n);
    }
    if (h) cmsCloseProfile(h);
    return out;
}
std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}
bool names_cmyk(const std::string& n) {
    for (const char* k :
         {"cmyk", "swop", "fogra", "japan color", "coated", "uncoated", "sheetfed", "euroscale", "gracol", "isocoated"})
        if (n.find(k) != std::string::npos) return true;
    return false;
}

// An installed profile whose file is named as asked.
std::string installed(const std::string& name) {
    const std::string want = lower(name);
    for (const char* dir : {"/usr/share/color/icc", "/usr/local/share/color/icc"}) {
        // With the error_code forms a missing directory ends the loop for that root instead of
        // throwing, and the next root is still searched.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::string stem = lower(it->path().stem().string());
            if (stem == want) return file_bytes(it->path());
        }
    }
    return {};
}

// The order of the tests decides: names_cmyk is asked before the grey words, so "Coated Gray"
// takes the CMYK profile. A null name raises, while an empty or unknown one gives null.
LCProfile from_name(const char16_t* name) {
    if (!name) raise(kFolioErrBadParameter);
    std::string n = utf16_to_utf8(name);
    std::string l = lower(n);
    if (l.empty()) return nullptr;
    if (l.rfind("srgb", 0) == 0) return adopt(bytes_of(cmsCreate_sRGBProfile()));
    std::string exact = installed(n);
    // An installed file that lcms2 cannot open gives null here; the fallbacks below are not tried.
    if (!exact.empty()) return adopt(exact);
    if (names_cmyk(l)) {
        std::string cmyk = file_bytes("/usr/share/color/icc/ghostscript/default_cmyk.icc");
        return cmyk.empty() ? nullptr : adopt(cmyk);
    }
    if (l.find("gray") != std::string::npos || l.find("grey") != std::string::npos ||
        l.find("dot gain") != std::string::npos) {
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        std::string g = bytes_of(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
        cmsFreeToneCurve(gamma);
        return adopt(g);
    }
    if (l.find("adobe rgb") != std::string::npos) {
        std::string a = file_bytes("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
        if (a.empty()) a = file_bytes("/usr/share/color/icc/ghostscript/a98.icc");
        return a.empty() ? nullptr : adopt(a);
    }
    return nullptr;
}

// 0, or kFolioErrBadParameter when the bytes are no ICC profile.
int32_t from_data(const void* data, size_t size, LCProfile* out) {
    if (!data || !size || !out) raise(kFolioErrBadParameter);
    *out = adopt(std::string(static_cast<const char*>(data), size));
    return *out ? 0 : kFolioErrBadParameter;
}
size_t data_size(LCProfile p) { return checked(p)->data.size(); }
size_t copy_data(LCProfile p, void* buffer, size_t size) {
    LCProfileRec* r = checked(p);
    // A null buffer asks for the full size. A short buffer gets a truncated copy, and the result
    // counts the bytes written.
    if (!buffer) return r->data.size();
    size_t n = std::min(size, r->data.size());
    std::memcpy(buffer, r->data.data(), n);
    return n;
}
int32_t num_comps(LCProfile p) { return int32_t(cmsChannelsOf(cmsGetColorSpace(checked(p)->handle))); }
void release(LCProfile p) {
    if (!p) return;
    LCProfileRec* r = checked(p);
    {
        std::lock_guard g(live_lock);
        // Leaving the set before the delete is what makes a second release of the same handle
        // raise in checked.
        live().erase(r);
    }
    delete r;
}

cmsUInt32Number format_of(cmsHPROFILE h) {
    switch (cmsGetColorSpace(h)) {
        case cmsSigGrayData:
            return TYPE_GRAY_8;
        case cmsSigRgbData:
            return TYPE_RGB_8;
        case cmsSigCmykData:
            return TYPE_CMYK_8;
        default:
            return 0;
    }
}
// Interleaved 8-bit samples; intent as ISO 32000 8.6.5.8 numbers them
// (0 perceptual, 1 relative, 2 saturation, 3 absolute). 0 or an error code.
int32_t convert(LCProfile source, LCProfile target, int32_t intent, const uint8_t* in, uint8_t* out, int32_t pixels) {
    LCProfileRec *s = checked(source), *t = checked(target);
    if (!in || !out || pixels < 0) raise(kFolioErrBadParameter);
    // Rows are packed and no lengths are passed, so the caller sizes both buffers: 10 pixels from
    // RGB to CMYK read 30 bytes and write 40.
    cmsUInt32Number fi = format_of(s->handle), fo = format_of(t->handle);
    if (!fi || !fo) return kFolioErrBadParameter;
    cmsHTRANSFORM x = cmsCreateTransform(s->handle, fi, t->handle, fo, cmsUInt32Number(std::clamp(intent, 0, 3)), 0);
    if (!x) return kFolioErrGeneral;
    cmsDoTransform(x, in, out, cmsUInt32Number(pixels));
    cmsDeleteTransform(x);
    return 0;
}

LumoColorHFTRec make() {
    LumoColorHFTRec t{};
    init_header(t, "LumoColorHFT", kFolioLumoColorHFTVersion, kLumoColorEntryCount);
    t.LCProfileFromName = &from_name;
    t.LCProfileFromData = &from_data;
    t.LCProfileGetDataSize = &data_size;
    t.LCProfileCopyData = &copy_data;
    t.LCProfileGetNumComps = &num_comps;
    t.LCProfileRelease = &release;
    t.LCConvertSamples = &convert;
    return t;
}

}  // namespace

const LumoColorHFTRec* lumo_color_table() {
    static const LumoColorHFTRec t = make();
    return &t;
}

}  // namespace folio
