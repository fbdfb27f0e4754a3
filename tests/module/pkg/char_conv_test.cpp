/*
 * Checks the conversions between UTF-8 and UTF-16 with tables of input and expected text, then
 * their errors and the separator constants. Ill-formed text never raises: it is replaced by
 * U+FFFD, while a null pointer raises PackageException.
 */
#include <gtest/gtest.h>

#include "pkg/char_conv.h"
#include "pkg/package_exception.h"
#include "pkg/package_path.h"
#include "pkg/zip/zip_package_factory.h"

namespace {

using pkg::CharConv::FromUtf8;
using pkg::CharConv::ToUtf8;

TEST(CharConv, FromUtf8ReplacesIllFormedSequences) {
    // C0 can start no sequence and AF is a stray continuation byte, so they give two U+FFFD, while
    // E4 B8 is the valid start of a longer sequence and gives one. Some literals are split before
    // "b" because a hex escape would swallow that letter as a further digit.
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"ppt/slide1.xml", u"ppt/slide1.xml"},
        {"\xC3\xBC\xE4\xB8\xAD", u"\u00FC\u4E2D"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
        {"a\xFF"
         "b",
         u"a\uFFFDb"},  // never a lead byte
        {"a\xC0\xAF"
         "b",
         u"a\uFFFD\uFFFDb"},                      // overlong "/"
        {"cut\xE4\xB8", u"cut\uFFFD"},            // one U+FFFD for the cut sequence
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {std::string("a\0b", 3), u"a"},           // the text ends at its NUL
    };
    for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.utf8), c.utf16) << c.utf8;
}

TEST(CharConv, ToUtf8ReplacesUnpairedSurrogates) {
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"\u00FC\u4E2D\U0001F600", "\xC3\xBC\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},
        {u"x" + std::u16string(1, char16_t(0xDC00)), "x\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
}

TEST(CharConv, ReportedFailuresRaise) {
    try {
        // The cast picks the pointer overload; a bare nullptr would not say which one is meant.
        FromUtf8(static_cast<const char*>(nullptr));
        FAIL();
    } catch (const pkg::PackageException& e) {
        EXPECT_STREQ(e.what(), "string is not UTF8");
    }
    try {
        ToUtf8(static_cast<const char16_t*>(nullptr));
        FAIL();
    } catch (const pkg::PackageException& e) {
        EXPECT_STREQ(e.what(), "string cannot be converted to UTF8");
    }
}

TEST(CharConv, FactorySeparatorsAreThoseOfPathHandling) {
    const auto& factory = pkg::zip::GetZipPackageFactory();
    EXPECT_EQ(factory.path_separator, pkg::kPathSeparator);
    EXPECT_EQ(factory.dot, pkg::kDot);
    EXPECT_EQ(factory.scheme_separator, pkg::kSchemeSeparator);
    EXPECT_EQ(factory.fragment_mark, pkg::kFragmentMark);
}

}  // namespace
