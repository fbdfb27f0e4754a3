// GUID text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex.
#include <cstring>
#include <random>

#include "objbase.h"

namespace {

int hex_value(OLECHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Exactly the braced 38-character form.
bool parse_braced(LPCOLESTR s, GUID* out) {
    // Drives the loop below: an 'x' takes one hex digit of either case, any other character must
    // match exactly.
    static constexpr char kShape[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    uint8_t bytes[16];
    int nibble = 0;
    for (int i = 0; i < 38; ++i) {
        // Stopping at the terminator keeps a short string from being read past its end.
        if (!s[i]) return false;
        if (kShape[i] != 'x') {
            if (s[i] != OLECHAR(kShape[i])) return false;
            continue;
        }
        int v = hex_value(s[i]);
        if (v < 0) return false;
        // An even nibble assigns the whole byte, which was uninitialised until then, and an odd
        // one fills the low half: "4F" gives 0x40, then 0x4F.
        if (nibble % 2 == 0)
            bytes[nibble / 2] = uint8_t(v << 4);
        else
            bytes[nibble / 2] |= uint8_t(v);
        ++nibble;
    }
    // Text after the closing brace is refused as well. Reading s[38] is in bounds because the 38
    // characters before it were not NUL.
    if (s[38]) return false;
    // The text runs from the most significant byte down, so the fields are assembled by shifts,
    // whatever the byte order of the host. Nothing is stored in *out before the whole text has
    // matched, so a failed parse leaves it as it was.
    out->Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    out->Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    out->Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(out->Data4, bytes + 8, 8);
    return true;
}

// Writes 38 characters and a terminator, so out needs room for 39.
void format(REFGUID g, OLECHAR* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    uint8_t bytes[16] = {
        uint8_t(g.Data1 >> 24), uint8_t(g.Data1 >> 16), uint8_t(g.Data1 >> 8), uint8_t(g.Data1),
        uint8_t(g.Data2 >> 8),  uint8_t(g.Data2),       uint8_t(g.Data3 >> 8), uint8_t(g.Data3),
    };
    std::memcpy(bytes + 8, g.Data4, 8);
    int k = 0;
    out[k++] = u'{';
    for (int i = 0; i < 16; ++i) {
        // Hyphens go in front of bytes 4, 6, 8 and 10, which yields the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) out[k++] = u'-';
        out[k++] = OLECHAR(kDigits[bytes[i] >> 4]);
        out[k++] = OLECHAR(kDigits[bytes[i] & 15]);
    }
    out[k++] = u'}';
    out[k] = 0;
}

HRESULT to_task_string(REFGUID g, LPOLESTR* out) {
    if (!out) return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(CHARS_IN_GUID * sizeof(OLECHAR)));
    if (!*out) return E_OUTOFMEMORY;
    format(g, *out);
    return S_OK;
}

}  // namespace

extern "C" {

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    if (!lpsz || cchMax < CHARS_IN_GUID) return 0;
    format(rguid, lpsz);
    return CHARS_IN_GUID;
}

HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) { return to_task_string(rclsid, lplpsz); }

HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return to_task_string(rclsid, lplpsz); }

// A null or empty text is CLSID_NULL; text that is not a braced GUID is
// taken as a ProgID, as on Windows.
HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    *pclsid = CLSID_NULL;
    if (!lpsz || !*lpsz) return S_OK;
    if (parse_braced(lpsz, pclsid)) return S_OK;
    // An opening brace marks a malformed GUID, so such text is never looked up as a ProgID.
    if (lpsz[0] == u'{') return CO_E_CLASSSTRING;
    HRESULT hr = CLSIDFromProgID(lpsz, pclsid);
    return FAILED(hr) ? CO_E_CLASSSTRING : hr;
}

HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
    if (!lpiid) return E_INVALIDARG;
    if (!lpsz) {
        *lpiid = IID_NULL;
        return S_OK;
    }
    GUID g;
    // On this failure *lpiid keeps its old value, whereas CLSIDFromString has already reset its
    // output to CLSID_NULL.
    if (!parse_braced(lpsz, &g)) return E_INVALIDARG;
    *lpiid = g;
    return S_OK;
}

// A random (version 4, RFC 4122 variant) GUID.
HRESULT WINAPI CoCreateGuid(GUID* pguid) {
    if (!pguid) return E_INVALIDARG;
    // Each thread seeds its own engine on its first call, so the generator state is not shared and
    // needs no lock.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    uint64_t a = engine(), b = engine();
    uint8_t bytes[16];
    std::memcpy(bytes, &a, 8);
    std::memcpy(bytes + 8, &b, 8);
    // The high nibble of byte 6 becomes the version and the top two bits of byte 8 the variant:
    // 0xAB turns into 0x4B, and 0xFF into 0xBF.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    pguid->Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    pguid->Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    pguid->Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(pguid->Data4, bytes + 8, 8);
    return S_OK;
}

}  // extern "C"
