/*
 * Checks the BSTR functions: a string is a pointer to its characters, with a byte count stored in
 * front and a terminator behind. The tests cover that layout, null against empty, byte strings,
 * and reallocation; each frees what it allocates.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "oleauto.h"

namespace {

uint32_t prefix_of(BSTR s) {
    uint32_t n;
    // The count is in the four bytes before the pointer, so s must not be null. It counts bytes
    // without the terminator: "abc" gives 6.
    std::memcpy(&n, reinterpret_cast<const char*>(s) - 4, 4);
    return n;
}

TEST(Bstr, LengthPrefixAndTerminator) {
    BSTR s = SysAllocString(u"abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(prefix_of(s), 6u);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[3], u'\0');
    SysFreeString(s);

    // Embedded NULs count: the prefix, not the terminator, gives the length.
    BSTR embedded = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    EXPECT_EQ(embedded[2], u'b');
    SysFreeString(embedded);
}

TEST(Bstr, NullReadsAsEmptyButEmptyIsAllocated) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);

    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], u'\0');
    SysFreeString(empty);
}

TEST(Bstr, ByteLengthStringsKeepOddLengths) {
    BSTR s = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringByteLen(s), 3u);
    // Three bytes hold one whole 16-bit character, so the length in characters rounds down.
    EXPECT_EQ(SysStringLen(s), 1u);
    EXPECT_EQ(std::memcmp(s, "abc", 4), 0);  // NUL-terminated as bytes too
    SysFreeString(s);

    // A null source only reserves room for four characters, so the length is checked but not the
    // contents.
    BSTR blank = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(SysStringLen(blank), 4u);
    SysFreeString(blank);
}

TEST(Bstr, ReallocFromInsideItself) {
    BSTR s = SysAllocString(u"hello world");
    // The source lies inside the string being replaced, so it must be copied before the old block
    // is released. Offset 6 is the w of "world".
    ASSERT_TRUE(SysReAllocStringLen(&s, s + 6, 5));
    EXPECT_EQ(std::u16string(s, SysStringLen(s)), u"world");
    ASSERT_TRUE(SysReAllocString(&s, u"x"));
    EXPECT_EQ(std::u16string(s), u"x");
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
    SysFreeString(s);
}

}  // namespace
