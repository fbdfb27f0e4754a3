/*
 * Checks the helpers that read strings and numbers from the registry, each against values imported
 * as .reg text after the product keys are cleared. The helpers must cope with values of the wrong
 * type or size and with strings stored without a final NUL. What they leave behind on failure
 * differs: the string helpers empty their result, while the number reader keeps the caller's
 * value.
 */
#include "support/registry_helpers.h"

#include <gtest/gtest.h>

#include "support/prog_id.h"
#include "support_test_support.h"

namespace {

constexpr const char* kAppPath =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumoDist.exe]\n";

// An empty _bstr_t may hold a null pointer, so the length is tested before a string is built from
// it.
std::u16string text(const _bstr_t& b) { return b.length() ? std::u16string(static_cast<const WCHAR*>(b)) : u""; }

struct DirCase {
    const char* what;
    std::string reg;
    std::u16string expected;
};

class SmelterInstallDir : public ::testing::TestWithParam<DirCase> {};

// The directory starts as "stale", so a read that finds nothing must clear it to match the empty
// expectation.
TEST_P(SmelterInstallDir, Reads) {
    support_test::clear_product_keys();
    if (!GetParam().reg.empty()) support_test::import_reg(GetParam().reg);
    _bstr_t dir(u"stale");
    GetSmelterInstallDir(dir);
    EXPECT_EQ(text(dir), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmelterInstallDir,
    ::testing::Values(
        DirCase{"trailing backslash cut", std::string(kAppPath) + "\"Path\"=\"C:\\\\Smelter\\\\\"\n", u"C:\\Smelter"},
        DirCase{"no trailing backslash", std::string(kAppPath) + "\"Path\"=\"C:\\\\Smelter\"\n", u"C:\\Smelter"},
        DirCase{"missing key", "", u""}, DirCase{"missing value", std::string(kAppPath) + "\"Other\"=\"x\"\n", u""},
        DirCase{"not a string", std::string(kAppPath) + "\"Path\"=dword:00000001\n", u""},
        DirCase{"only a backslash", std::string(kAppPath) + "\"Path\"=\"\\\\\"\n", u""},
        // REG_SZ bytes "C:" with no terminating NUL.
        DirCase{"unterminated string", std::string(kAppPath) + "\"Path\"=hex(1):43,00,3a,00\n", u"C:"}));

TEST(RegQueryDefaultValue, TerminatesAStringStoredWithoutNul) {
    support_test::clear_product_keys();
    // The bytes are the UTF-16 letters A and B, low byte first, with no NUL after them.
    support_test::import_reg("[HKEY_CURRENT_USER\\Software\\Torvane\\T]\n@=hex(1):41,00,42,00\n");
    WCHAR buffer[8];
    // Filled with a visible character, so that a terminator the function fails to write would show
    // up as trailing # signs.
    for (WCHAR& c : buffer) c = u'#';
    DWORD type = 0, size = sizeof(buffer);
    ASSERT_EQ(
        RegQueryDefaultValue(HKEY_CURRENT_USER, u"Software\\Torvane\\T", &type, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(std::u16string(buffer), u"AB");
    // The size counts the added terminator too: two letters and a NUL make 6 bytes, though only 4
    // are stored.
    EXPECT_EQ(size, 3 * sizeof(WCHAR));

    // No room for the terminator: the caller learns it must ask again.
    size = 2 * sizeof(WCHAR);
    EXPECT_EQ(
        RegQueryDefaultValue(HKEY_CURRENT_USER, u"Software\\Torvane\\T", &type, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(RegQueryDefaultValue(HKEY_CURRENT_USER, u"Software\\Torvane\\Missing", &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

struct DwordCase {
    const char* what;
    const char* value;  // .reg text of "V", or null for none
    bool read;
    DWORD expected;
};

// Runs each case through both overloads, the one that opens the key from a root and path and the
// one that takes an open key.
class RegistryDword : public ::testing::TestWithParam<DwordCase> {};

// Only a REG_DWORD of exactly four bytes is read; anything else leaves the
// caller's value as it was.
TEST_P(RegistryDword, ReadsOnlyAFourByteDword) {
    const DwordCase& c = GetParam();
    support_test::clear_product_keys();
    std::string reg = "[HKEY_CURRENT_USER\\Software\\Torvane\\D]\n";
    if (c.value) reg += std::string("\"V\"=") + c.value + "\n";
    // The key is created even when the case has no value, so "missing" tests an absent value; an
    // absent key has its own test below.
    support_test::import_reg(reg);
    // 77 appears in none of the stored values, so finding it afterwards proves that nothing was
    // written.
    DWORD value = 77;
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, u"Software\\Torvane\\D", u"V", value), c.read) << c.what;
    EXPECT_EQ(value, c.expected) << c.what;

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Torvane\\D", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Set back because the first overload may have changed it.
    value = 77;
    EXPECT_EQ(ReadRegistryDword(key, u"V", value), c.read) << c.what;
    EXPECT_EQ(value, c.expected) << c.what;
    RegCloseKey(key);
}

// The type alone is not enough: hex(4) is a REG_DWORD, but with two bytes it is refused. hex(b)
// has eight bytes and another type.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryDword,
                         ::testing::Values(DwordCase{"a dword", "dword:00000005", true, 5},
                                           DwordCase{"missing", nullptr, false, 77},
                                           DwordCase{"a string", "\"5\"", false, 77},
                                           DwordCase{"a dword of two bytes", "hex(4):05,00", false, 77},
                                           DwordCase{"a qword", "hex(b):05,00,00,00,00,00,00,00", false, 77}));

TEST(ReadRegistryDword, MissingKey) {
    support_test::clear_product_keys();
    DWORD value = 77;
    EXPECT_FALSE(ReadRegistryDword(HKEY_CURRENT_USER, u"Software\\Torvane\\Missing", u"V", value));
    EXPECT_EQ(value, 77u);
}

// Goes through an absent key, a string and a number in turn, with the same result variable. The
// bytes spell F.7 without a final NUL, so the string has to be ended by the reader.
TEST(GetCurVerProgID, StringOrEmpty) {
    support_test::clear_product_keys();
    _bstr_t result;
    GetCurVerProgID(result, u"Frame.Test");
    EXPECT_EQ(text(result), u"");
    support_test::import_reg("[HKEY_CLASSES_ROOT\\Frame.Test\\CurVer]\n@=hex(1):46,00,2e,00,37,00\n");
    GetCurVerProgID(result, u"Frame.Test");
    EXPECT_EQ(text(result), u"F.7");
    // Replaces the string by a number. The result still holds F.7 from the call before and must be
    // emptied, not kept.
    support_test::import_reg("[HKEY_CLASSES_ROOT\\Frame.Test\\CurVer]\n@=dword:00000001\n");
    GetCurVerProgID(result, u"Frame.Test");
    EXPECT_EQ(text(result), u"");
}

}  // namespace
