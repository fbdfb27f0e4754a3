/*
 * Checks how VARIANT values are converted, copied and cleared, and how dates pass between
 * SYSTEMTIME and a double that counts days. Most conversions are rows of one table run through
 * VariantChangeType; the tests after it cover what a row cannot express, such as flags,
 * by-reference sources, converting in place and objects. The helpers at the top build variants of
 * types that a plain C++ value would not select. Raw VARIANT locals are filled by hand where a
 * test needs a tag or an ownership that _variant_t would manage itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "comdef.h"
#include "win/dispatch_table.h"

namespace {

// CY is a 64-bit integer scaled by 10,000, so cy(15000) is 1.5 and cy(25000) is 2.5.
_variant_t cy(LONGLONG scaled) {
    CY c;
    c.int64 = scaled;
    return _variant_t(c);
}

// Without the explicit type a double would become VT_R8. The value counts days from 30 December
// 1899 with the time in the fraction: 36526.5 is noon on 1 January 2000.
_variant_t date(double d) { return _variant_t(d, VT_DATE); }

_variant_t error(SCODE sc) { return _variant_t(long(sc), VT_ERROR); }

// VT_NULL carries no payload, so changing the tag of an empty variant is enough. It is not the
// same as VT_EMPTY: the table expects empty to convert to 0 and null to be refused.
_variant_t null_variant() {
    _variant_t v;
    v.vt = VT_NULL;
    return v;
}

// Takes the length from the BSTR rather than from a terminator, so embedded NULs would be kept. It
// does not look at vt; the caller must know that the variant holds a string.
std::u16string text_of(const VARIANT& v) { return std::u16string(v.bstrVal, SysStringLen(v.bstrVal)); }

// One conversion and its outcome. Rows that fail give {} as the expected value, which the loop
// does not look at.
struct Coercion {
    const char* name;
    _variant_t from;
    VARTYPE to;
    HRESULT hr;
    _variant_t expected;  // compared by type and value when hr is S_OK
};

// Rounding goes to the even neighbour and the range is checked afterwards: 127.5 becomes 128, one
// past the top of VT_I1. Currency keeps four decimals, so 12.34567 is stored as 123457. True is
// -1, all bits set, which reads as 255 in a VT_UI1.
TEST(VariantChangeType, CoercionTable) {
    // In the date rows, day 45322 is 31 January 2024 and .75 adds 18 hours, giving 6:00 PM. A
    // whole day is written without a time, while day zero is written as a time alone.
    const Coercion cases[] = {
        {"round half to even down", 2.5, VT_I4, S_OK, long(2)},
        {"round half to even up", 3.5, VT_I4, S_OK, long(4)},
        {"negative half", -2.5, VT_I2, S_OK, short(-2)},
        {"I1 overflow after rounding", 127.5, VT_I1, DISP_E_OVERFLOW, {}},
        {"unsigned from negative", long(-1), VT_UI1, DISP_E_OVERFLOW, {}},
        {"UI1 top", long(255), VT_UI1, S_OK, BYTE(255)},
        {"double beyond I4", 1e10, VT_I4, DISP_E_OVERFLOW, {}},
        {"I8 exact", u"9223372036854775807", VT_I8, S_OK, 9223372036854775807LL},
        {"I8 one beyond", u"9223372036854775808", VT_I8, DISP_E_OVERFLOW, {}},
        {"text with blanks and thousands", u" 1,234.5 ", VT_R8, S_OK, 1234.5},
        {"text rounds half to even", u"4.5", VT_I4, S_OK, long(4)},
        {"hex text", u"&H1F", VT_I4, S_OK, long(31)},
        {"exponent text", u"-1.5e3", VT_I4, S_OK, long(-1500)},
        {"junk text", u"12abc", VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"empty text", u"", VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"huge text", u"1e400", VT_R8, DISP_E_OVERFLOW, {}},
        {"bool from True", u"true", VT_BOOL, S_OK, true},
        {"bool from number text", u"0", VT_BOOL, S_OK, false},
        {"bool from junk", u"yes", VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"true is -1", true, VT_I4, S_OK, long(-1)},
        {"true is all bits unsigned", true, VT_UI1, S_OK, BYTE(255)},
        {"nonzero is true", 0.25, VT_BOOL, S_OK, true},
        {"double text", 1.5, VT_BSTR, S_OK, u"1.5"},
        {"large double text", 1e20, VT_BSTR, S_OK, u"1E+20"},
        {"small double text", 1.5e-7, VT_BSTR, S_OK, u"1.5E-07"},
        {"15 significant digits", 0.1 + 0.2, VT_BSTR, S_OK, u"0.3"},
        {"single keeps 7 digits", 0.1f, VT_BSTR, S_OK, u"0.1"},
        {"integer text", long(-42), VT_BSTR, S_OK, u"-42"},
        {"currency text", cy(15000), VT_BSTR, S_OK, u"1.5"},
        {"currency from text", u"12.34567", VT_CY, S_OK, cy(123457)},
        {"currency to integer", cy(25000), VT_I4, S_OK, long(2)},
        {"empty to number", _variant_t(), VT_I4, S_OK, long(0)},
        {"empty to text", _variant_t(), VT_BSTR, S_OK, u""},
        {"empty to null", _variant_t(), VT_NULL, S_OK, null_variant()},
        {"null to number", null_variant(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"null to text", null_variant(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {"missing argument to number", error(DISP_E_PARAMNOTFOUND), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"anything to empty", u"x", VT_EMPTY, S_OK, _variant_t()},
        {"midnight of day zero", date(0), VT_BSTR, S_OK, u"12:00:00 AM"},
        {"date and time text", date(36526.5), VT_BSTR, S_OK, u"1/1/2000 12:00:00 PM"},
        {"whole day text", date(45322), VT_BSTR, S_OK, u"1/31/2024"},
        {"ISO date", u"2024-01-31", VT_DATE, S_OK, date(45322)},
        {"US date and time", u"1/31/2024 6:00 PM", VT_DATE, S_OK, date(45322.75)},
        {"bad date", u"2/30/2024", VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"date to double", date(1.25), VT_R8, S_OK, 1.25},
        {"scalar to object", long(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
        {"empty to object is null", _variant_t(), VT_UNKNOWN, S_OK, _variant_t(static_cast<IUnknown*>(nullptr))},
    };
    for (const Coercion& c : cases) {
        // All rows share the same assertions, so the name is what tells a failing row apart.
        SCOPED_TRACE(c.name);
        _variant_t out;
        HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.hr);
        // The value is compared only if success was both expected and returned; otherwise the
        // HRESULT check above has already reported the mismatch.
        if (SUCCEEDED(c.hr) && SUCCEEDED(hr)) {
            EXPECT_EQ(out.vt, c.expected.vt);
            EXPECT_TRUE(out == c.expected) << (out.vt == VT_BSTR ? win::to_utf8(text_of(out)) : "");
        }
    }
}

// Booleans turn into their number as text unless VARIANT_ALPHABOOL asks for words. Each call
// replaces the string that the previous one left in out.
TEST(VariantChangeType, BoolTextFollowsFlags) {
    _variant_t t(true), f(false), out;
    ASSERT_EQ(VariantChangeType(&out, &t, 0, VT_BSTR), S_OK);
    EXPECT_EQ(text_of(out), u"-1");
    ASSERT_EQ(VariantChangeType(&out, &f, 0, VT_BSTR), S_OK);
    EXPECT_EQ(text_of(out), u"0");
    ASSERT_EQ(VariantChangeType(&out, &t, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(text_of(out), u"True");
    ASSERT_EQ(VariantChangeType(&out, &f, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(text_of(out), u"False");
}

TEST(VariantChangeType, FollowsReferences) {
    LONG seven = 7;
    // A by-reference variant only points at the caller's storage, so it owns nothing and needs no
    // VariantClear.
    VARIANT ref;
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &seven;
    _variant_t out;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(text_of(out), u"7");

    // This adds a second hop: var_ref leads to inner, whose 2.5 then rounds to the even 2.
    _variant_t inner(2.5);
    VARIANT var_ref;
    var_ref.vt = VT_VARIANT | VT_BYREF;
    var_ref.pvarVal = &inner;
    ASSERT_EQ(VariantChangeType(&out, &var_ref, 0, VT_I4), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 2);
}

TEST(VariantChangeType, InPlaceAndUnchangedOnFailure) {
    _variant_t v(u"41");
    // Source and destination are one variant, so the text has to be read before the string is
    // released to make room for 41.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 41);

    // The 5 is there to show that a failed conversion neither clears nor overwrites the
    // destination.
    _variant_t junk(u"junk"), dest(long(5));
    EXPECT_EQ(VariantChangeType(&dest, &junk, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(dest.vt, VT_I4);
    EXPECT_EQ(dest.lVal, 5);

    VARIANT bad;
    bad.vt = 15;  // no such type
    EXPECT_EQ(VariantChangeType(&dest, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

// An automation object whose default property, DISPID_VALUE, answers 42. A conversion to a plain
// type reads that property in place of the object.
class Valued : public win::DispatchObject<Valued> {
public:
    static const win::DispatchTable<Valued>& dispatch_table() {
        // Built on the first call and shared by all instances, so the returned reference stays
        // valid.
        static const win::DispatchTable<Valued> table{
            {u"Value", DISPID_VALUE, win::getter([](Valued&) { return 42; })},
        };
        return table;
    }
};

TEST(VariantChangeType, ObjectsConvertThroughTheirValueProperty) {
    // Passing false makes the smart pointer adopt the reference that new created instead of adding
    // another, which would leak the object.
    IDispatchPtr object(new Valued, false);
    _variant_t v(static_cast<IDispatch*>(object)), out;
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(text_of(out), u"42");
    // With the value property ruled out, nothing in the object can become a number.
    EXPECT_EQ(VariantChangeType(&out, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(out.vt, VT_UNKNOWN);
    EXPECT_NE(out.punkVal, nullptr);

    // A null object has no property to read, so it is a type mismatch and not 0 as for an empty
    // variant.
    _variant_t none(static_cast<IDispatch*>(nullptr));
    EXPECT_EQ(VariantChangeType(&out, &none, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

TEST(Variant, CopyIsDeepAndCopyIndDereferences) {
    _variant_t s(u"text");
    VARIANT copy;
    // VariantCopy clears its destination first, so the destination must already be a valid
    // variant.
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &s), S_OK);
    EXPECT_NE(copy.bstrVal, s.bstrVal);
    EXPECT_EQ(text_of(copy), u"text");
    // Besides freeing the string, this leaves copy as VT_EMPTY, ready to be the next destination.
    VariantClear(&copy);

    BSTR target = SysAllocString(u"by ref");
    VARIANT ref;
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &target;
    ASSERT_EQ(VariantCopyInd(&copy, &ref), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, target);
    EXPECT_EQ(text_of(copy), u"by ref");
    VariantClear(&copy);
    // The by-reference variant never owned this string, so the test still has to free it.
    SysFreeString(target);
}

TEST(Variant, ClearRefusesALockedArray) {
    VARIANT v;
    v.vt = VT_ARRAY | VT_I4;
    v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    ASSERT_EQ(SafeArrayLock(v.parray), S_OK);
    // The refusal leaves tag and array in place, which is why the same variant can be cleared once
    // it is unlocked.
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
    SafeArrayUnlock(v.parray);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(VariantTime, RoundTripsAndRefusesBadDates) {
    // Before day zero the fraction still counts forward from midnight: 6:00 on 29 December 1899 is
    // day -1 plus a quarter, written -1.25 and not -0.75. The last two rows are the ends of the
    // range, years 100 and 9999.
    struct Case {
        WORD y, m, d, h, mi, s;
        double date;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},    {2000, 1, 1, 12, 0, 0, 36526.5},    {1899, 12, 29, 6, 0, 0, -1.25},
        {100, 1, 1, 0, 0, 0, -657434.0}, {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const Case& c : cases) {
        // The third field is the day of the week, left at 0 because the date follows from the
        // other fields.
        SYSTEMTIME st{c.y, c.m, 0, c.d, c.h, c.mi, c.s, 0};
        double d = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &d));
        EXPECT_DOUBLE_EQ(d, c.date);
        SYSTEMTIME back{};
        ASSERT_TRUE(VariantTimeToSystemTime(d, &back));
        EXPECT_EQ(back.wYear, c.y);
        EXPECT_EQ(back.wMonth, c.m);
        EXPECT_EQ(back.wDay, c.d);
        EXPECT_EQ(back.wHour, c.h);
    }
    SYSTEMTIME saturday{};
    ASSERT_TRUE(VariantTimeToSystemTime(0.0, &saturday));
    // Day zero, 30 December 1899, was a Saturday; weekdays count from Sunday as 0.
    EXPECT_EQ(saturday.wDayOfWeek, 6);

    // 2023 is not a leap year, so 29 February must be refused and not rolled over into March.
    SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
    double d;
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &d));
    SYSTEMTIME out;
    // 3,000,000 lies beyond 2958465, the last day of year 9999.
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &out));
}

}  // namespace
