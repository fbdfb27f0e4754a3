// Shared helpers of the object-model members.
#include "automation.h"

#include <cstdio>

#include "win/unicode.h"

namespace powerpoint::om {

void fail_range(std::u16string_view member, long index, long count) {
    std::u16string text = std::u16string(member) + u" : Integer out of range. " + win::to_utf16(std::to_string(index)) +
                          u" is not in the valid range of 1 to " + win::to_utf16(std::to_string(count)) + u".";
    fail(E_INVALIDARG, text);
}

// Null gives an empty list and a lone value gives a list of one, so callers can loop over either.
// Array elements keep their order and duplicates; 16-bit and 32-bit integers both come out as
// VT_I4.
std::vector<_variant_t> index_list(const VARIANT* arg) {
    std::vector<_variant_t> out;
    if (!arg) return out;
    const VARIANT* v = arg;
    while (v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (!(v->vt & VT_ARRAY)) {
        out.emplace_back(*v);
        return out;
    }
    // A by-reference array sits one pointer further away. A null pointer on that path is refused
    // by the next check.
    SAFEARRAY* array = (v->vt & VT_BYREF) ? (v->pparray ? *v->pparray : nullptr) : v->parray;
    if (!array || SafeArrayGetDim(array) != 1) fail(DISP_E_TYPEMISMATCH, u"Range: the index array is not a list.");
    // These starting bounds, like those of an empty array, make the loop run zero times.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    VARTYPE element = v->vt & VT_TYPEMASK;
    for (LONG i = lower; i <= upper; ++i) {
        _variant_t item;
        HRESULT hr = S_OK;
        if (element == VT_VARIANT) {
            hr = SafeArrayGetElement(array, &i, &item);
        } else if (element == VT_I4 || element == VT_INT) {
            LONG n = 0;
            hr = SafeArrayGetElement(array, &i, &n);
            item = _variant_t(long(n));
        } else if (element == VT_I2) {
            SHORT n = 0;
            hr = SafeArrayGetElement(array, &i, &n);
            item = _variant_t(long(n));
        } else if (element == VT_BSTR) {
            BSTR s = nullptr;
            hr = SafeArrayGetElement(array, &i, &s);
            // SafeArrayGetElement allocates a copy of the string; passing false hands that copy to
            // _bstr_t, which frees it.
            item = _variant_t(_bstr_t(s, false));
        } else {
            fail(DISP_E_TYPEMISMATCH, u"Range: the index array holds neither numbers nor names.");
        }
        if (FAILED(hr)) fail(hr, u"Range: the index array cannot be read.");
        out.push_back(item);
    }
    return out;
}

double automation_date(const std::string& iso, bool* ok) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    *ok = std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec) >= 3 && mo >= 1 && mo <= 12;
    if (!*ok) return 0;
    // Days from the civil date (proleptic Gregorian), then from 1970 to 1899-12-30.
    y -= mo <= 2;
    // January and February were moved to the previous year, so a leap day ends its year. For
    // 2024-02-03 the year becomes 2023, era 5 and yoe 23; doy is 339, doe 8739 and days 19756,
    // giving 45325 once 25569 is added.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days = era * 146097 + doe - 719468;
    // A date without a time leaves the three time fields at zero, which is midnight; 10:00:00 adds
    // 36000 / 86400, about 0.4167.
    return double(days + 25569) + (h * 3600 + mi * 60 + sec) / 86400.0;
}

std::u16string u16(const std::string& s) { return win::to_utf16(s); }
std::string u8(std::u16string_view s) { return win::to_utf8(s); }

}  // namespace powerpoint::om
