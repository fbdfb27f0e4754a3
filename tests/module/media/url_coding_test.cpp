// Percent coding of the paths in a player control's movie URL: encoding
// escapes what would break the query, decoding turns exactly that back.
#include "media/url_coding.h"

#include <gtest/gtest.h>

#include <string>

#include "win/text.h"
#include "win/unicode.h"

namespace {

// A _bstr_t can hold a null pointer, which is turned into an empty string so that null and empty
// compare equal.
std::u16string Text(const _bstr_t& b) {
    const char16_t* s = static_cast<const char16_t*>(b);
    return s ? s : u"";
}

// The percent sign must be escaped too, or a file really named a%26.flv would decode to a&.flv.
// Encoded, it is a%2526.flv and comes back intact. Spaces, backslashes and non-ASCII letters pass
// through.
TEST(UrlCoding, EncodesQueryCharactersAndPercent) {
    struct Case {
        const char16_t* in;
        const char16_t* encoded;
    } cases[] = {
        {u"a&b+c=d.flv", u"a%26b%2Bc%3Dd.flv"},
        {u"C:\\My Clips\\a b.flv", u"C:\\My Clips\\a b.flv"},
        {u"100%.mp4", u"100%25.mp4"},
        {u"?#\\", u"?#\\"},
        {u"\u00e4\u4e2d\U0001F3B5.mp3", u"\u00e4\u4e2d\U0001F3B5.mp3"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        _bstr_t encoded = UrlEncodeBstr(_bstr_t(c.in));
        EXPECT_EQ(Text(encoded), std::u16string(c.encoded));
        EXPECT_EQ(Text(UrlDecodeBstr(encoded)), std::u16string(c.in));
    }
}

// A plus stays a plus and does not become a space. An escaped zero is kept as text, because
// decoded it would end the string after a.txt.
TEST(UrlCoding, DecodesEscapesAndKeepsWhatIsNoEscape) {
    struct Case {
        const char16_t* in;
        const char16_t* decoded;
    } cases[] = {
        {u"a%26b%2bc%3Dd", u"a&b+c=d"},
        {u"%C3%A4", u"\u00e4"},
        {u"a+b", u"a+b"},
        {u"end%4", u"end%4"},  // no two digits: kept as it stands
        {u"end%", u"end%"},
        {u"%zz", u"%zz"},
        {u"a.txt%00.flv", u"a.txt%00.flv"},
        {u"%e4%C3", u"%e4%C3"},  // bytes that are no UTF-8: the input back
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(UrlDecodeBstr(_bstr_t(c.in))), std::u16string(c.decoded)) << win::to_utf8(c.in);
}

TEST(UrlCoding, InvalidUtf16ComesBackUnchanged) {
    // A high surrogate with no low one after it. The whole input comes back, so even the ampersand
    // stays unescaped, while the strict converters throw.
    const char16_t lone[] = {u'a', char16_t(0xD800), u'&', 0};
    EXPECT_EQ(Text(UrlEncodeBstr(_bstr_t(lone))), std::u16string(lone));
    EXPECT_EQ(Text(UrlDecodeBstr(_bstr_t(lone))), std::u16string(lone));
    EXPECT_THROW(WideToUtf8Strict(lone), _com_error);
    EXPECT_THROW(Utf8ToWideStrict("\xE4\xC3"), _com_error);
}

TEST(UrlCoding, HexDigits) {
    EXPECT_EQ(win::hex_digit_value('0'), 0);
    EXPECT_EQ(win::hex_digit_value('9'), 9);
    EXPECT_EQ(win::hex_digit_value('a'), 10);
    EXPECT_EQ(win::hex_digit_value('F'), 15);
    EXPECT_EQ(win::hex_digit_value('g'), -1);
    // The explicit length covers all six bytes. The last, 0xFF, is not valid UTF-8, so this pair
    // must work on bytes without checking the encoding.
    EXPECT_EQ(PercentDecodeUtf8(PercentEncodeUtf8(std::string("\x01%&+=\xff", 6))), std::string("\x01%&+=\xff", 6));
}

}  // namespace
