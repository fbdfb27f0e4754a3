/*
 * These tests cover text handling with UTF-16 wide characters: code page conversion, wide printf
 * and scanf, number parsing, case folding, bounded copies and path splitting. Most of them compare
 * the result, the return value and the error report of a call, because the functions differ in
 * whether they count the terminator and in what they leave in a buffer that is too small. The ANSI
 * code page is expected to behave as Windows-1252 throughout.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// One row of the conversion table. When result is 0 the error is checked and text is not;
// otherwise it is the other way round.
struct Conversion {
    const char* name;
    UINT code_page;
    DWORD flags;
    std::string bytes;
    int result;  // units written, 0 for failure
    DWORD error;
    std::u16string text;
};

TEST(CodePages, MultiByteToWideChar) {
    // Literals such as "a\xFF" "b" are split because a hex escape takes every hex digit that
    // follows, so the b would become part of it. In the first row h and é take one unit each and
    // the emoji takes a surrogate pair, which makes 4.
    const Conversion cases[] = {
        {"utf8 valid", CP_UTF8, 0, "h\xC3\xA9\xF0\x9F\x98\x80", 4, 0, u"h\u00e9\U0001F600"},
        {"utf8 invalid replaced", CP_UTF8, 0,
         "a\xFF"
         "b",
         3, 0, u"a\uFFFDb"},
        {"utf8 invalid refused", CP_UTF8, MB_ERR_INVALID_CHARS,
         "a\xFF"
         "b",
         0, ERROR_NO_UNICODE_TRANSLATION, u""},
        {"utf8 encoded surrogate refused", CP_UTF8, MB_ERR_INVALID_CHARS, "\xED\xA0\x80", 0,
         ERROR_NO_UNICODE_TRANSLATION, u""},
        {"utf8 truncated refused", CP_UTF8, MB_ERR_INVALID_CHARS, "\xE2\x82", 0, ERROR_NO_UNICODE_TRANSLATION, u""},
        {"ansi high range", CP_ACP, 0, "\x80\x9F\xE9", 3, 0, u"\u20AC\u0178\u00E9"},
        {"ansi undefined bytes keep their value", CP_ACP, MB_ERR_INVALID_CHARS, "\x81\x8D\x8F\x90\x9D", 5, 0,
         u"\u0081\u008D\u008F\u0090\u009D"},
        {"utf8 rejects other flags", CP_UTF8, MB_PRECOMPOSED, "a", 0, ERROR_INVALID_FLAGS, u""},
        {"unknown code page", 1251, 0, "a", 0, ERROR_INVALID_PARAMETER, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char16_t out[16] = {};
        // Clearing the last error first ensures that the code checked below was set by this call.
        SetLastError(0);
        // The byte count is passed explicitly, so no terminator is converted or counted in the
        // result.
        int n = MultiByteToWideChar(c.code_page, c.flags, c.bytes.data(), int(c.bytes.size()), out, 16);
        EXPECT_EQ(n, c.result);
        if (n) {
            EXPECT_EQ(std::u16string(out, size_t(n)), c.text);
        } else {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

TEST(CodePages, WideCharToMultiByteDefaultCharAndStrictUtf8) {
    char out[16] = {};
    BOOL used = FALSE;
    // U+4E2D has no Windows-1252 byte; a surrogate pair is one character, one default byte.
    int n = WideCharToMultiByte(CP_ACP, 0, u"\u20AC\u4E2Dx\U0001F600", -1, out, 16, "#", &used);
    // The euro sign, the default character for U+4E2D, the x, one default character for the
    // surrogate pair, and the terminator make 5. The terminator counts because the length was
    // given as -1.
    ASSERT_EQ(n, 5);
    EXPECT_STREQ(out, "\x80#x#");
    EXPECT_TRUE(used);
    // The flag is still TRUE from the call above, so the check below proves that it is written
    // even when no character had to be replaced.
    n = WideCharToMultiByte(CP_ACP, 0, u"plain", -1, out, 16, nullptr, &used);
    EXPECT_EQ(n, 6);
    EXPECT_FALSE(used);
    // With an explicit length of 1 no terminator is added. Without a default character from the
    // caller, '?' is used.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E2D", 1, out, 16, nullptr, nullptr), 1);
    EXPECT_EQ(out[0], '?');

    // A high surrogate with no low one after it is not valid UTF-16. Strict mode refuses it, while
    // the default mode writes U+FFFD in three bytes: 1 + 3 + 1 plus the terminator is 6.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, out, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, out, 16, nullptr, nullptr), 6);
    EXPECT_STREQ(out,
                 "a\xEF\xBF\xBD"
                 "b");
    // UTF-8 has no default character.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 16, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(CodePages, SizeQueryAndShortBuffer) {
    // A null buffer of size 0 asks for the size needed. Each é takes two bytes, so 2 + 1 + 2 plus
    // the terminator is 6, while the way back needs 4 units.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9t\u00e9", -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", -1, nullptr, 0), 4);
    char small[3];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00e9t\u00e9", -1, small, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // A source length of 0 is an error, not an empty conversion; only -1 means up to the
    // terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Forwards its variable arguments to the formatter and returns a string, so that the table below
// can hold calls and expectations side by side. The compiler does not check the argument types
// against the format, so each must match its specifier.
std::u16string fmt(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string s = win::vformat_wide(format, args);
    va_end(args);
    return s;
}

TEST(WidePrintf, FormatTable) {
    const char* narrow = "caf\xE9";  // ANSI text for %S and %hs
    // In a wide format %s takes a wide string and %S a narrow one, while the l and h prefixes fix
    // the width explicitly. Narrow text is read as ANSI, so the byte E9 becomes é. A null string
    // prints as (null).
    const struct {
        std::u16string got, want;
    } cases[] = {
        {fmt(u"%d|%i|%5d|%-5d|%05d", -42, 7, 42, 42, -42), u"-42|7|   42|42   |-0042"},
        {fmt(u"%ld %lu", LONG(-2147483647 - 1), ULONG(4294967295u)), u"-2147483648 4294967295"},
        {fmt(u"%lld %I64d %I64u", -9000000000LL, 9000000000LL, 18446744073709551615ULL),
         u"-9000000000 9000000000 18446744073709551615"},
        {fmt(u"%x %X %08x %#x %o", 255u, 255u, 0xBEEFu, 255u, 8u), u"ff FF 0000beef 0xff 10"},
        {fmt(u"%u %+d % d %.3d", 3000000000u, 5, 5, 7), u"3000000000 +5  5 007"},
        {fmt(u"[%s] [%ls] [%S] [%hs]", u"w\u00e9", u"ls", narrow, narrow), u"[w\u00e9] [ls] [caf\u00e9] [caf\u00e9]"},
        {fmt(u"[%-6s] [%6s] [%.2s] [%*s]", u"ab", u"ab", u"abcdef", 4, u"x"), u"[ab    ] [    ab] [ab] [   x]"},
        {fmt(u"%c%lc%c", u'A', u'\u00e9', 'z'), u"A\u00e9z"},
        {fmt(u"%f %.2f %g %e", 1.5, 2.345, 0.0001, 12345.0), u"1.500000 2.35 0.0001 1.234500e+04"},
        {fmt(u"100%% %s", static_cast<const char16_t*>(nullptr)), u"100% (null)"},
        {fmt(u"%sTorvaneFnt%02d.lst", u"Z:\\c\\", 0), u"Z:\\c\\TorvaneFnt00.lst"},
        {fmt(u"%c%02d'%02d'", '+', 5, 30), u"+05'30'"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(WidePrintf, BufferLimits) {
    char16_t buf[8];
    // Seven characters and the terminator fill the 8 units exactly. One character more gives -1.
    EXPECT_EQ(swprintf(buf, 8, u"%s", u"1234567"), 7);
    EXPECT_EQ(std::u16string(buf), u"1234567");
    EXPECT_EQ(swprintf(buf, 8, u"%s", u"12345678"), -1);
    EXPECT_EQ(std::u16string(buf), u"1234567");  // cut and terminated
    // _snwprintf leaves a text of exactly count units unterminated.
    buf[4] = u'!';
    EXPECT_EQ(_snwprintf(buf, 4, u"%d", 1234), 4);
    // The mark placed behind the four digits must survive, which shows that no terminator was
    // written past the count.
    EXPECT_EQ(buf[4], u'!');
    EXPECT_EQ(_snwprintf(buf, 4, u"%d", 12345), -1);
    // With _TRUNCATE the text is cut to seven units and terminated, though the result is still -1.
    // The plain swprintf_s below empties the buffer instead.
    EXPECT_EQ(_snwprintf_s(buf, 8, _TRUNCATE, u"%s", u"0123456789"), -1);
    EXPECT_EQ(std::u16string(buf), u"0123456");
    EXPECT_EQ(swprintf_s(buf, u"%s", u"0123456789"), -1);
    EXPECT_EQ(buf[0], 0);
    char16_t ver[7];
    EXPECT_EQ(swprintf(ver, u"p%ld", LONG(16)), 3);  // array form
    EXPECT_EQ(std::u16string(ver), u"p16");
    // The copy is cut to three characters plus the terminator, and the error code reports the
    // loss.
    EXPECT_EQ(StringCchPrintfW(buf, 4, u"%s", u"abcdef"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buf), u"abc");
}

TEST(WideScanf, Conversions) {
    LONG major = 0;
    EXPECT_EQ(swscanf(u"16.0", u"%ld", &major), 1);
    EXPECT_EQ(major, 16);
    int a = 0, b = 0;
    char16_t name[8] = {};
    // The width of 7 leaves room for the terminator in the 8-unit array.
    EXPECT_EQ(swscanf(u"3,-4,slide one", u"%d,%d,%7s", &a, &b, name), 3);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, -4);
    EXPECT_EQ(std::u16string(name), u"slide");  // stops at white space
    ULONG u = 0;
    unsigned x = 0;
    // Leading blanks are skipped, and 4000000000 fits only in an unsigned 32-bit value.
    EXPECT_EQ(swscanf(u"  4000000000 ff", u"%lu %x", &u, &x), 2);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(x, 0xFFu);
    EXPECT_EQ(swscanf(u"abc", u"%d", &a), 0);
    // Input that ends before the first conversion gives -1, while input that does not match gives
    // 0.
    EXPECT_EQ(swscanf(u"", u"%d", &a), -1);
}

TEST(WideStrings, NumbersAndCase) {
    EXPECT_EQ(_wtol(u"  -12abc"), -12);
    EXPECT_EQ(_wtol(u"\t7"), 7);
    EXPECT_EQ(_wtol(u"x"), 0);
    EXPECT_EQ(_wtol(u"99999999999"), 2147483647);  // LONG is 32 bits and clamps
    EXPECT_EQ(_wtoi64(u"99999999999"), 99999999999LL);
    char16_t* end = nullptr;
    // Base 0 takes the base from the prefix, so 0x1F is read as 31. The end pointer stops at the
    // first character that is not part of the number.
    EXPECT_EQ(wcstol(u"0x1F;", &end, 0), 31);
    EXPECT_EQ(*end, u';');
    // The negative value wraps around in 32 bits.
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 0xFFFFFFFFu);
    char16_t digits[12];
    EXPECT_EQ(_itow_s(-255, digits, 12, 10), 0);
    EXPECT_EQ(std::u16string(digits), u"-255");
    EXPECT_EQ(_itow_s(255, digits, 12, 16), 0);
    EXPECT_EQ(std::u16string(digits), u"ff");
    // Six digits and a terminator do not fit in 4 units.
    EXPECT_EQ(_itow_s(123456, digits, 4, 10), ERANGE);

    EXPECT_EQ(_wcsicmp(u".MP4", u".mp4"), 0);
    EXPECT_LT(_wcsicmp(u".avi", u".FLV"), 0);
    EXPECT_LT(_wcsicmp(u"_", u"A"), 0);  // folds to lower case, where '_' sorts before 'a'
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
    char16_t s[] = u"\u00c9t\u00c9 Word";
    EXPECT_EQ(_wcslwr_s(s, 10), 0);
    EXPECT_EQ(std::u16string(s), u"\u00e9t\u00e9 word");
    // The upper-case form of U+00FF lies outside Latin-1, so a fixed offset between cases would
    // not find it.
    EXPECT_EQ(towupper(u'\u00ff'), u'\u0178');
}

TEST(WideStrings, SafeCopiesAndSearch) {
    char16_t buf[6];
    EXPECT_EQ(wcscpy_s(buf, u"abcde"), 0);
    // The buffer is already full with five characters and the terminator. The failed append
    // empties it rather than leaving the old text.
    EXPECT_EQ(wcscat_s(buf, u"f"), ERANGE);
    EXPECT_EQ(buf[0], 0);
    // With _TRUNCATE the copy keeps what fits, five characters and the terminator, and returns
    // STRUNCATE to report the cut.
    EXPECT_EQ(wcsncpy_s(buf, 6, u"abcdefgh", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    const char16_t* path = u"a\\b.c\\d.pptx";
    EXPECT_EQ(wcsrchr(path, u'.'), path + 7);
    EXPECT_EQ(wcschr(path, u'z'), nullptr);
    EXPECT_EQ(wcsstr(path, u"b.c"), path + 2);
    EXPECT_EQ(wcslen(path), 12u);
    EXPECT_EQ(wcsnlen(path, 4), 4u);
    // The wide functions are the platform's, beside libc's wchar_t ones.
    EXPECT_EQ(std::wcslen(L"abc"), 3u);
}

TEST(WideStrings, SplitAndMakePath) {
    const struct {
        const char16_t* path;
        const char16_t *drive, *dir, *name, *ext;
    } cases[] = {
        {u"C:\\deck\\My.Talk.pptx", u"C:", u"\\deck\\", u"My.Talk", u".pptx"},
        {u"Z:/tmp/file", u"Z:", u"/tmp/", u"file", u""},
        {u"name.", u"", u"", u"name", u"."},
        {u"\\a.b\\c", u"", u"\\a.b\\", u"c", u""},
    };
    for (const auto& c : cases) {
        char16_t drive[3], dir[256], name[256], ext[256];
        ASSERT_EQ(_wsplitpath_s(c.path, drive, 3, dir, 256, name, 256, ext, 256), 0);
        EXPECT_EQ(std::u16string(drive), c.drive);
        EXPECT_EQ(std::u16string(dir), c.dir);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(std::u16string(ext), c.ext);
    }
    char16_t small[4];
    // Parts passed as null with size 0 are skipped, so the error comes from the name alone: 8
    // characters do not fit in 4 units.
    EXPECT_EQ(_wsplitpath_s(u"C:\\x\\longname", nullptr, 0, nullptr, 0, small, 4, nullptr, 0), ERANGE);
    char16_t out[260];
    // The missing colon, the backslash after the directory and the dot before the extension are
    // added. The second call shows that separators already present are not doubled and that null
    // parts are left out.
    EXPECT_EQ(_wmakepath_s(out, u"C", u"\\deck", u"talk", u"pdf"), 0);
    EXPECT_EQ(std::u16string(out), u"C:\\deck\\talk.pdf");
    EXPECT_EQ(_wmakepath_s(out, u"C:", u"\\deck\\", nullptr, nullptr), 0);
    EXPECT_EQ(std::u16string(out), u"C:\\deck\\");
}

TEST(WideStrings, CRuntimeMultibyteIsAnsi) {
    char out[8];
    // The count leaves out the terminator, and the euro sign takes a single byte, 0x80.
    EXPECT_EQ(wcstombs(out, u"\u20ACx", 8), 2u);
    EXPECT_STREQ(out, "\x80x");
    char16_t back[8];
    EXPECT_EQ(mbstowcs(back, "\x80x", 8), 2u);
    EXPECT_EQ(std::u16string(back), u"\u20ACx");
}

}  // namespace
