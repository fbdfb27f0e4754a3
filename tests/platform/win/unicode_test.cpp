/*
 * These tests check the conversions between UTF-8 and UTF-16, comparison without case, and GUID
 * parsing, mostly on short literals with known results.
 */
#include <gtest/gtest.h>

#include <windows.h>

TEST(Unicode, Utf8RoundTripAndInvalidInput) {
    EXPECT_EQ(win::to_utf16("h\xC3\xA9llo \xF0\x9F\x98\x80"), u"h\u00e9llo \U0001F600");
    EXPECT_EQ(win::to_utf8(u"h\u00e9llo \U0001F600"), "h\xC3\xA9llo \xF0\x9F\x98\x80");
    // Truncated sequence, overlong encoding and a lone surrogate all become U+FFFD.
    EXPECT_EQ(win::to_utf16("a\xE2\x82"), u"a\uFFFD");
    // Both bytes of the overlong form together give one replacement character, not two.
    EXPECT_EQ(win::to_utf16("\xC0\xAF"), u"\uFFFD");
    EXPECT_EQ(win::to_utf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Unicode, CaseInsensitiveCompare) {
    EXPECT_TRUE(win::equal_no_case(u"Software\\Torvane", u"SOFTWARE\\torvane"));
    // Folding also covers letters outside ASCII.
    EXPECT_TRUE(win::equal_no_case(u"\u00c9t\u00e9", u"\u00e9T\u00c9"));
    EXPECT_LT(win::compare_no_case(u"abc", u"ABD"), 0);
    EXPECT_FALSE(win::equal_no_case(u"abc", u"abcd"));
}

TEST(Guid, ParsesTextWithAndWithoutBraces) {
    // Parsing in a constant expression lets the static_asserts check the fields at compile time.
    constexpr GUID g = win::guid_from_string("{91493442-5A91-11CF-8700-00AA0060263B}");
    static_assert(g.Data1 == 0x91493442 && g.Data2 == 0x5A91 && g.Data3 == 0x11CF);
    static_assert(g.Data4[0] == 0x87 && g.Data4[7] == 0x3B);
    // Braces and the case of the hex digits make no difference to the value.
    EXPECT_EQ(g, win::guid_from_string("91493442-5a91-11cf-8700-00aa0060263b"));
}
